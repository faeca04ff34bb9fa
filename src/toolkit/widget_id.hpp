// Widget identifiers: unique values from one process-wide atomic counter,
// given to widgets that a task (focus) must be able to find.
#pragma once

#include <atomic>
#include <cstdint>

namespace razavov::toolkit {

struct WidgetId {
    std::uint64_t value = 0;

    static WidgetId unique()
    {
        static std::atomic<std::uint64_t> counter{0};
        return WidgetId{counter.fetch_add(1, std::memory_order_relaxed) + 1};
    }

    bool operator==(const WidgetId&) const = default;
};

} // namespace razavov::toolkit

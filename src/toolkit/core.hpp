// The toolkit state that the program may touch: the context-drawer flag, the
// per-window title table and the main window's id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace razavov::toolkit {

using WindowId = std::uint64_t;

struct Core {
    bool context_drawer_visible = false;
    std::unordered_map<WindowId, std::string> window_titles;
    std::optional<WindowId> main_window_id;

    bool operator==(const Core&) const = default;
};

} // namespace razavov::toolkit

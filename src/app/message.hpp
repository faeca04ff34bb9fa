// The messages of the program: every control and task sends one of these to
// handle_message. The variant's index is the message's number, so the order
// of the alternatives is fixed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "catalogue/autostart.hpp"
#include "platform/desktop_entry.hpp"

namespace razavov {

// The copy of an entry that a message carries. It is made once, when the
// view builds the control that sends it, and never changed after, so copies
// of the message share it: a message stays small and cheap to copy however
// large the entry.
class SharedEntry {
public:
    SharedEntry() : entry_(empty()) {}
    SharedEntry(const EntryRecord& entry) : entry_(std::make_shared<const EntryRecord>(entry)) {} // NOLINT: a copy
    SharedEntry(EntryRecord&& entry) : entry_(std::make_shared<const EntryRecord>(std::move(entry))) {} // NOLINT

    const EntryRecord& operator*() const { return *entry_; }
    const EntryRecord* operator->() const { return entry_.get(); }

    bool operator==(const SharedEntry& other) const { return entry_ == other.entry_ || *entry_ == *other.entry_; }

private:
    static const std::shared_ptr<const EntryRecord>& empty()
    {
        static const auto record = std::make_shared<const EntryRecord>();
        return record;
    }

    std::shared_ptr<const EntryRecord> entry_;
};

struct ToggleContextDrawer {
    bool operator==(const ToggleContextDrawer&) const = default;
};
struct InstalledSearchChanged {
    std::string text;
    bool operator==(const InstalledSearchChanged&) const = default;
};
struct OpenAddApplication {
    AutostartLocation location;
    bool operator==(const OpenAddApplication&) const = default;
};
struct AddApplication {
    SharedEntry entry;
    bool operator==(const AddApplication&) const = default;
};
struct RequestRemoval {
    SharedEntry entry;
    AutostartLocation location;
    bool operator==(const RequestRemoval&) const = default;
};
struct ConfirmRemoval {
    bool operator==(const ConfirmRemoval&) const = default;
};
struct CancelRemoval {
    bool operator==(const CancelRemoval&) const = default;
};
struct OpenSearch {
    bool operator==(const OpenSearch&) const = default;
};
struct SearchChanged {
    std::string text;
    bool operator==(const SearchChanged&) const = default;
};
struct CloseSearch {
    bool operator==(const CloseSearch&) const = default;
};
struct AddScript {
    AutostartLocation location;
    bool operator==(const AddScript&) const = default;
};
struct Noop {
    bool operator==(const Noop&) const = default;
};
struct ReloadList {
    AutostartLocation location;
    bool operator==(const ReloadList&) const = default;
};
// Row indices count every entry of the unfiltered User list.
struct TogglePopover {
    std::uint32_t row;
    bool operator==(const TogglePopover&) const = default;
};
struct ViewInFiles {
    std::uint32_t row;
    bool operator==(const ViewInFiles&) const = default;
};

using Message = std::variant<ToggleContextDrawer, InstalledSearchChanged, OpenAddApplication, AddApplication,
                             RequestRemoval, ConfirmRemoval, CancelRemoval, OpenSearch, SearchChanged, CloseSearch,
                             AddScript, Noop, ReloadList, TogglePopover, ViewInFiles>;

} // namespace razavov

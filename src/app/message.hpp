// The messages of the program: every control and task sends one of these to
// handle_message. The variant's index is the message's number, so the order
// of the alternatives is fixed.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "apps/autostart.hpp"
#include "platform/desktop_entry.hpp"

namespace razavov {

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
    EntryRecord entry;
    bool operator==(const AddApplication&) const = default;
};
struct RequestRemoval {
    EntryRecord entry;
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

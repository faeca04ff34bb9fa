// The application state: everything the program holds while it runs, and
// launch, which builds the first one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/message.hpp"
#include "catalogue/autostart.hpp"
#include "platform/desktop_entry.hpp"
#include "toolkit/core.hpp"
#include "toolkit/task.hpp"
#include "toolkit/widget_id.hpp"

namespace razavov {

struct AppState {
    toolkit::Core toolkit_core;
    std::string installed_search;                 // the drawer's search, as typed
    LocaleList locales;                           // read once; copied into every catalogue load
    std::optional<std::vector<EntryRecord>> installed; // loaded on the drawer's first opening
    std::optional<EntryRecord> pending_removal;   // the removal dialog shows while present
    std::optional<std::string> header_search;     // absent: the search is closed
    toolkit::WidgetId header_search_id;
    std::optional<std::uint32_t> open_popover;    // the User row whose menu is open
    std::unordered_map<AutostartLocation, std::vector<EntryRecord>> autostart_lists;
    std::optional<AutostartLocation> target_location; // shared by add, add script and removal

    bool operator==(const AppState&) const = default;
};

// Reads the locale list and both autostart lists, and gives the main window
// its title. Starts no task.
std::pair<AppState, toolkit::Task<Message>> launch(toolkit::Core core);

} // namespace razavov

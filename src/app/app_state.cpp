// Start-up of the application state.
#include "app/app_state.hpp"

#include "i18n/translation.hpp"

namespace razavov {

// Reads the locales from the environment and loads both autostart lists. It names the main window,
// if there is one, and starts no task.
std::pair<AppState, toolkit::Task<Message>> launch(toolkit::Core core)
{
    LocaleList locales = environment_locales();

    std::unordered_map<AutostartLocation, std::vector<EntryRecord>> lists;
    // One bucket for each of the two locations loaded below.
    lists.reserve(2);
    // User before System, each load with its own copy of the locales.
    lists.emplace(AutostartLocation::User, load_autostart_entries(AutostartLocation::User, locales));
    lists.emplace(AutostartLocation::System, load_autostart_entries(AutostartLocation::System, locales));

    AppState state{
        .toolkit_core = std::move(core),
        .installed_search = {},
        .locales = std::move(locales),
        .installed = std::nullopt,
        .pending_removal = std::nullopt,
        .header_search = std::nullopt,
        .header_search_id = toolkit::WidgetId::unique(),
        .open_popover = std::nullopt,
        .autostart_lists = std::move(lists),
        .target_location = std::nullopt,
    };

    std::string title = translate("app-title");
    // Without a main window id, the translated title is dropped.
    if (const auto& window = state.toolkit_core.main_window_id) {
        state.toolkit_core.window_titles[*window] = std::move(title);
    }
    return {std::move(state), toolkit::Task<Message>::none()};
}

} // namespace razavov

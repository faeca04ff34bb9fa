// handle_message: the only place where the application state changes after
// launch. One arm per message; each returns at most one task.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/app_state.hpp"
#include "app/message.hpp"
#include "platform/portal.hpp"
#include "toolkit/task.hpp"

namespace razavov {

toolkit::Task<Message> handle_message(AppState& state, Message message);

// The file chooser request that AddScript makes: its title, the home
// directory to start in and the three script filters.
FileChooserRequest script_chooser();

// The file that "View in files" shows for a User row: the entry's path as
// recorded, when the row exists and the path has a parent directory.
std::optional<std::filesystem::path> file_to_show(const AppState& state, std::uint32_t row);

} // namespace razavov

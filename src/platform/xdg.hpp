// The XDG base-directory lookup: the few directories the program needs.
// Every path it gives is absolute; a relative value in the environment is
// never used, so nothing below the working directory is ever touched.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace razavov::xdg {

// "HOME" when it is an absolute path, else the password database's home of
// the real user id when that is absolute; nullopt when neither gives one.
std::optional<std::filesystem::path> home_directory();

// "XDG_CONFIG_HOME" when it begins with a slash, else home/.config.
std::optional<std::filesystem::path> config_home();

// "XDG_DATA_HOME" when it begins with a slash, else home/.local/share.
std::optional<std::filesystem::path> data_home();

// The absolute pieces of "XDG_DATA_DIRS", or /usr/local/share then /usr/share.
std::vector<std::filesystem::path> data_dirs();

// The application directories: the data home, then each data directory,
// each with "applications" appended.
std::vector<std::filesystem::path> default_application_directories();

} // namespace razavov::xdg

/*
 * Resolves the per-user and system XDG directories from the environment, using a value only when
 * it starts with a slash. The home directory comes from HOME, or else from the password database
 * entry of the real user id, and the config and data homes fall back to paths under it. The
 * application directories combine the data home and the data directories in that order.
 */
#include "platform/xdg.hpp"

#include "platform/text.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include <pwd.h>
#include <unistd.h>

namespace razavov::xdg {

namespace {

bool absolute(const char* value) { return value != nullptr && value[0] == '/'; }

std::optional<std::filesystem::path> password_database_home()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 1024U, '\0');
    passwd entry{};
    passwd* found = nullptr;
    for (;;) {
        const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        // On ERANGE the buffer doubles until it reaches 1 MiB: 1024 goes to 2048 and so on up to
        // 1048576. A further ERANGE at that size fails the size check and returns nullopt.
        if (error == ERANGE && buffer.size() < (1U << 20U)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr || !absolute(found->pw_dir)) {
            return std::nullopt;
        }
        return std::filesystem::path(found->pw_dir);
    }
}

// The variable when it names an absolute directory, else `fallback`
// below the home directory.
std::optional<std::filesystem::path> base_directory(const char* variable, const char* fallback)
{
    if (const char* value = std::getenv(variable); absolute(value)) {
        return std::filesystem::path(value);
    }
    auto home = home_directory();
    if (!home) {
        return std::nullopt;
    }
    return *home / fallback;
}

} // namespace

std::optional<std::filesystem::path> home_directory()
{
    if (const char* home = std::getenv("HOME"); absolute(home)) {
        return std::filesystem::path(home);
    }
    return password_database_home();
}

std::optional<std::filesystem::path> config_home() { return base_directory("XDG_CONFIG_HOME", ".config"); }

std::optional<std::filesystem::path> data_home() { return base_directory("XDG_DATA_HOME", ".local/share"); }

std::vector<std::filesystem::path> data_dirs()
{
    std::vector<std::filesystem::path> dirs;
    if (const char* value = std::getenv("XDG_DATA_DIRS")) {
        for (const auto piece : split_at(value, ':')) {
            // Empty pieces (from "a::b") and relative ones are dropped; if none are left, the two
            // system defaults below are used.
            if (piece.starts_with('/')) {
                dirs.emplace_back(piece);
            }
        }
    }
    if (dirs.empty()) {
        dirs.emplace_back("/usr/local/share");
        dirs.emplace_back("/usr/share");
    }
    return dirs;
}

std::vector<std::filesystem::path> default_application_directories()
{
    std::vector<std::filesystem::path> directories;
    // When no home can be found, only the system data directories are listed.
    if (auto home = data_home()) {
        directories.push_back(*home / "applications");
    }
    for (const auto& dir : data_dirs()) {
        directories.push_back(dir / "applications");
    }
    return directories;
}

} // namespace razavov::xdg

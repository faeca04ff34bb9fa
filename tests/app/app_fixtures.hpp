// Fixtures for the application's tests: entry records built in memory, a
// state holding given lists, a sandbox of XDG directories for the message
// handling, and small readers for tasks and element trees.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_state.hpp"
#include "app/message.hpp"
#include "support/fixtures.hpp"
#include "toolkit/element.hpp"
#include "toolkit/task.hpp"

namespace razavov::test {

using El = toolkit::Element<Message>;
using AppTask = toolkit::Task<Message>;

struct EntryKeys {
    std::optional<std::string> name;
    std::optional<std::string> exec;
    std::optional<std::string> icon;
};

// A record as the reader would give it for a file in the user's autostart
// directory; keys left out are missing from "Desktop Entry".
inline EntryRecord make_entry(const std::string& app_id, EntryKeys keys)
{
    EntryRecord entry;
    entry.app_id = app_id;
    entry.path = "/home/user/.config/autostart/" + app_id + ".desktop";
    EntryGroup group;
    group["Type"] = KeyEntry{"Application", {}};
    if (keys.name) {
        group["Name"] = KeyEntry{*keys.name, {}};
    }
    if (keys.exec) {
        group["Exec"] = KeyEntry{*keys.exec, {}};
    }
    if (keys.icon) {
        group["Icon"] = KeyEntry{*keys.icon, {}};
    }
    entry.groups = EntryGroupMap{{"Desktop Entry", std::move(group)}};
    return entry;
}

// A state as launch leaves it, with the lists given instead of read.
inline AppState make_state(std::vector<EntryRecord> user, std::vector<EntryRecord> system = {})
{
    AppState state;
    state.locales = {"C"};
    state.header_search_id = toolkit::WidgetId::unique();
    state.autostart_lists[AutostartLocation::User] = std::move(user);
    state.autostart_lists[AutostartLocation::System] = std::move(system);
    return state;
}

// True when an update leaves the runtime nothing more to do.
inline bool asks_nothing(const AppTask& task) { return std::holds_alternative<AppTask::None>(task.action); }

inline std::optional<Message> task_message(const AppTask& task)
{
    if (const auto* message = std::get_if<AppTask::Message>(&task.action)) {
        return message->message;
    }
    return std::nullopt;
}

// A sandbox for everything the catalogue reads: the configuration home, the
// system configuration directory, the data home and data directory, the home
// directory, and the locale variables, all set for one test.
class Sandbox : public ::testing::Test {
protected:
    Sandbox()
        : env_{{"XDG_CONFIG_HOME", (dir_ / "config").string()},
               {"XDG_CONFIG_DIRS", (dir_ / "xdg").string()},
               {"XDG_DATA_HOME", (dir_ / "data").string()},
               {"XDG_DATA_DIRS", (dir_ / "share").string()},
               {"HOME", (dir_ / "home").string()},
               {"LANG", "C"},
               {"LANGUAGES", std::nullopt},
               {"XDG_SESSION_DESKTOP", std::nullopt},
               {"XDG_CURRENT_DESKTOP", std::nullopt}}
    {
        dir_.mkdir("home");
    }

    std::filesystem::path user_autostart() const { return dir_ / "config/autostart"; }
    std::filesystem::path system_autostart() const { return dir_ / "xdg/autostart"; }
    std::filesystem::path applications() const { return dir_ / "data/applications"; }

    static std::string desktop_file(const std::string& name, const std::string& exec)
    {
        return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n";
    }

    // Writes an entry file at `relative` below the sandbox.
    std::filesystem::path write_entry(const std::filesystem::path& relative, const std::string& name,
                                      const std::string& exec = "/usr/bin/true") const
    {
        return dir_.write(relative, desktop_file(name, exec));
    }

    TempDir dir_;
    ScopedEnv env_;
};

inline std::vector<std::string> app_ids(const std::vector<EntryRecord>& entries)
{
    std::vector<std::string> ids;
    for (const auto& entry : entries) {
        ids.push_back(entry.app_id);
    }
    return ids;
}

} // namespace razavov::test

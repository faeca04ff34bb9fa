// The work that leaves the process: asking the file manager to show a file,
// and the script chooser with the writing of the script's entry. The update
// function reaches both only through this header, so the clients behind it
// can change in one place.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/message.hpp"
#include "apps/autostart.hpp"

namespace razavov::effects {

// Asks the file manager on the session bus to show `path`. Blocks until the
// exchange is over; every failure is silent.
void show_in_file_manager(const std::filesystem::path& path);

struct ChooserFilter {
    std::string label;
    std::string glob;
    bool operator==(const ChooserFilter&) const = default;
};

// What the file chooser is asked for a script.
struct ScriptChooser {
    std::string title;
    std::optional<std::filesystem::path> folder; // where the chooser starts
    std::vector<ChooserFilter> filters;
    bool operator==(const ScriptChooser&) const = default;
};

// The job that runs the chooser and writes the script's entry into the
// location's first autostart directory: ReloadList on success, else Noop.
std::function<Message()> add_script_job(ScriptChooser request, AutostartLocation location);

} // namespace razavov::effects

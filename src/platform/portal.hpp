// The desktop-portal client: the file chooser's "OpenFile" request of the
// XDG Desktop Portal, made and awaited on the calling thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace razavov {

struct FileFilter {
    std::string label;
    std::vector<std::string> globs;

    bool operator==(const FileFilter&) const = default;
};

struct FileChooserRequest {
    std::string title;
    // Kept for the caller's sake; the request does not send it.
    std::optional<std::filesystem::path> current_folder;
    std::vector<FileFilter> filters;
    bool modal = true;
    bool multiple = false;
    bool directory = false;

    bool operator==(const FileChooserRequest&) const = default;
};

struct FileChooserAnswer {
    std::vector<std::string> uris;
    // The chooser's choices, as (choice id, selected option) pairs.
    std::vector<std::pair<std::string, std::string>> choices;

    bool operator==(const FileChooserAnswer&) const = default;
};

// Asks the portal to let the user pick files and blocks until the portal
// answers. It runs its own main context and its own connection to the session
// bus, so call it on a worker thread: the caller's main loop is not touched.
// nullopt when the user cancels, the portal answers with an error or any
// other code, the portal is missing or goes away, or the bus connection breaks.
std::optional<FileChooserAnswer> open_file(const FileChooserRequest& request);

} // namespace razavov

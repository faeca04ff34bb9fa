// The walk over directories that yields desktop files, in the order the
// catalogue relies on.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

namespace razavov {

// Yields the desktop files under a list of directories, one at a time: each
// directory's entries in byte order of their names, a subdirectory walked
// where it stands, and no directory twice.
class DesktopFileWalk {
public:
    explicit DesktopFileWalk(std::vector<std::filesystem::path> directories);

    // The next desktop file, or nullopt once the walk has ended.
    std::optional<std::filesystem::path> next();

private:
    void list_front_directory();

    std::deque<std::filesystem::path> queue_;
    std::set<std::filesystem::path> seen_directories_;
    std::deque<std::filesystem::path> pending_files_;
};

DesktopFileWalk walk_desktop_files(std::vector<std::filesystem::path> directories);

} // namespace razavov

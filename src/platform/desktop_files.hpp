// Finding desktop files: the walk over directories that yields them, in the
// order the catalogue relies on, and reading one whole.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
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

// The largest desktop file that is read. Entries as shipped are about 6 KB,
// and even those translated into every language stay far below 100 KB; a
// larger file is no entry anyone wrote, and its parse costs a few dozen
// times its size in memory.
inline constexpr std::size_t max_desktop_file_size = std::size_t{1} << 20;

// Reads the whole regular file at `file` into `text`, reusing its storage.
// False when the file cannot be opened or read, is not a regular file, or
// holds more than `limit` bytes (also one whose size its status leaves out).
bool read_whole_file(const std::filesystem::path& file, std::string& text,
                     std::size_t limit = max_desktop_file_size);

} // namespace razavov

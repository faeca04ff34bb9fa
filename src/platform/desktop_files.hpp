// Finding desktop files: the walk over directories that yields them, in the
// order the catalogue relies on, and reading one whole.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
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
    // An open directory whose subdirectories wait in the queue, so that each
    // is opened by its name alone.
    class Descriptor;

    struct Queued {
        std::filesystem::path path; // as the files below it are recorded
        bool given = false;         // given as written, not yet resolved
        std::shared_ptr<const Descriptor> parent; // null: opened by its path
        std::string name;                         // its name in `parent`
    };

    void list_front_directory();
    std::shared_ptr<const Descriptor> keep_descriptor(int fd);

    std::deque<Queued> queue_;
    std::set<std::filesystem::path> seen_directories_;
    std::deque<std::filesystem::path> pending_files_;
    // How many descriptors the queue holds open; shared with them, so that
    // each can count itself off wherever the walk has moved to.
    std::shared_ptr<std::size_t> kept_descriptors_ = std::make_shared<std::size_t>(0);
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

// The walk over directories that yields desktop files, and reading one.
#include "platform/desktop_files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace razavov {


namespace {

// x.desktop and .x.desktop have the extension; .desktop, x.Desktop and
// x.desktop.bak do not.
bool has_desktop_extension(std::string_view name)
{
    const auto dot = name.rfind('.');
    return dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == "desktop";
}

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

// `directory / name` for a plain file name, without copying the directory's
// parsed components first.
std::filesystem::path child_path(const std::filesystem::path& directory, std::string_view name)
{
    const std::string& base = directory.native();
    std::string joined;
    joined.reserve(base.size() + 1 + name.size());
    joined += base;
    if (!joined.empty() && joined.back() != '/') {
        joined += '/';
    }
    joined += name;
    return std::filesystem::path(std::move(joined));
}

std::optional<std::filesystem::path> canonical_path(const std::filesystem::path& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) {
        return std::nullopt;
    }
    return std::filesystem::path(resolved.get());
}

} // namespace

DesktopFileWalk::DesktopFileWalk(std::vector<std::filesystem::path> directories)
    : queue_(std::make_move_iterator(directories.begin()), std::make_move_iterator(directories.end()))
{
}

std::optional<std::filesystem::path> DesktopFileWalk::next()
{
    while (pending_files_.empty()) {
        if (queue_.empty()) {
            return std::nullopt;
        }
        list_front_directory();
    }
    auto file = std::move(pending_files_.front());
    pending_files_.pop_front();
    return file;
}

void DesktopFileWalk::list_front_directory()
{
    const std::filesystem::path directory = std::move(queue_.front());
    queue_.pop_front();

    const std::unique_ptr<DIR, DirectoryCloser> listing(::opendir(directory.c_str()));
    if (!listing) {
        return;
    }
    struct Item {
        std::string name;
        unsigned char type;
    };
    std::vector<Item> items;
    while (const dirent* item = ::readdir(listing.get())) {
        const std::string_view name(item->d_name);
        if (name != "." && name != "..") {
            items.push_back({std::string(name), item->d_type});
        }
    }
    // std::string orders by unsigned bytes, a prefix first.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.name < b.name; });

    const int directory_fd = ::dirfd(listing.get());
    // The listing's type of an entry that is not a link is what its status
    // would say; the status of a plain file can then only fail where the
    // directory may not be searched, which the first one read tells.
    bool searchable = false;
    for (const auto& [name, type] : items) {
        const bool plain_file = type == DT_REG;
        if (type != DT_REG && type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN) {
            continue; // pipes, sockets, devices
        }
        if (plain_file && !has_desktop_extension(name)) {
            continue;
        }
        if (plain_file && searchable) {
            pending_files_.push_back(child_path(directory, name));
            continue;
        }
        struct stat status {};
        if (::fstatat(directory_fd, name.c_str(), &status, 0) != 0) {
            continue; // dangling link, no permission, or gone meanwhile
        }
        searchable = true;
        if (S_ISDIR(status.st_mode)) {
            auto canonical = canonical_path(child_path(directory, name));
            if (canonical && seen_directories_.insert(*canonical).second) {
                queue_.push_front(std::move(*canonical));
            }
        } else if (S_ISREG(status.st_mode) && has_desktop_extension(name)) {
            pending_files_.push_back(child_path(directory, name));
        }
    }
}

DesktopFileWalk walk_desktop_files(std::vector<std::filesystem::path> directories)
{
    return DesktopFileWalk(std::move(directories));
}

bool read_whole_file(const std::filesystem::path& file, std::string& text, std::size_t limit)
{
    // Not cleared first: growing a reused buffer only fills what it did not
    // hold before, and shrinking it costs nothing.
    std::size_t used = 0;
    // Non-blocking, so that a pipe put in the place of a file cannot hang us
    // before fstat tells us what it is.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat status {};
    bool ok = fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
              static_cast<std::uintmax_t>(status.st_size) <= limit;
    if (ok) {
        // One read is enough for a file that keeps its size; a size of zero
        // (as some virtual files report) means reading until the end, but
        // never further than one byte past the limit.
        const auto expected = static_cast<std::size_t>(status.st_size);
        const std::size_t wanted = expected > 0 ? expected : limit + 1;
        if (text.size() < std::max<std::size_t>(expected, 1)) {
            text.resize(expected > 0 ? expected : std::min<std::size_t>(4096, wanted));
        }
        while (used < wanted) {
            if (used == text.size()) {
                text.resize(std::min(text.size() * 2, wanted));
            }
            const ssize_t got = ::read(fd, text.data() + used, text.size() - used);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                ok = false;
                break;
            }
            if (got == 0) {
                break;
            }
            used += static_cast<std::size_t>(got);
        }
        ok = ok && used <= limit;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    text.resize(ok ? used : 0);
    return ok;
}

} // namespace razavov

// The walk over directories that yields desktop files, and reading one.
#include "platform/desktop_files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <climits>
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

class DesktopFileWalk::Descriptor {
public:
    Descriptor(int fd, std::shared_ptr<std::size_t> count) : fd_(fd), count_(std::move(count)) { ++*count_; }
    ~Descriptor()
    {
        ::close(fd_);
        --*count_;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int fd() const { return fd_; }

private:
    int fd_;
    std::shared_ptr<std::size_t> count_;
};

DesktopFileWalk::DesktopFileWalk(std::vector<std::filesystem::path> directories)
{
    for (auto& directory : directories) {
        queue_.push_back({.path = std::move(directory), .given = true, .parent = nullptr, .name = {}});
    }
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

std::shared_ptr<const DesktopFileWalk::Descriptor> DesktopFileWalk::keep_descriptor(int fd)
{
    // A deep tree with waiting siblings on every level would hold one
    // descriptor a level; past this many, the deeper ones open by path.
    constexpr std::size_t most_kept = 128;
    if (*kept_descriptors_ >= most_kept) {
        return nullptr;
    }
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return copy < 0 ? nullptr : std::make_shared<const Descriptor>(copy, kept_descriptors_);
}

void DesktopFileWalk::list_front_directory()
{
    Queued directory = std::move(queue_.front());
    queue_.pop_front();

    // Opening a subdirectory by its name in its open parent costs the same
    // at any depth; its whole path would be looked up component by
    // component.
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;
    const int fd = directory.parent ? ::openat(directory.parent->fd(), directory.name.c_str(), flags)
                                    : ::open(directory.path.c_str(), flags);
    directory.parent.reset();
    if (fd < 0) {
        return;
    }
    const std::unique_ptr<DIR, DirectoryCloser> listing(::fdopendir(fd));
    if (!listing) {
        ::close(fd);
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

    // Subdirectories are recorded by their canonical paths. Below a resolved
    // directory, a subdirectory that is no link has its parent's path and
    // its name; a given directory is resolved once, here.
    const std::optional<std::filesystem::path> resolved =
        directory.given ? canonical_path(directory.path) : std::optional(directory.path);
    std::shared_ptr<const Descriptor> kept;
    const int directory_fd = ::dirfd(listing.get());
    // The listing's type of an entry that is not a link is what its status
    // would say; the status of a plain file can then only fail where the
    // directory may not be searched, which the first one read tells.
    bool searchable = false;
    for (auto& [name, type] : items) {
        const bool plain_file = type == DT_REG;
        if (type != DT_REG && type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN) {
            continue; // pipes, sockets, devices
        }
        if (plain_file && !has_desktop_extension(name)) {
            continue;
        }
        if (plain_file && searchable) {
            pending_files_.push_back(child_path(directory.path, name));
            continue;
        }
        struct stat status {};
        if (::fstatat(directory_fd, name.c_str(), &status, 0) != 0) {
            continue; // dangling link, no permission, or gone meanwhile
        }
        searchable = true;
        if (S_ISDIR(status.st_mode)) {
            struct stat own {};
            const bool link = type == DT_LNK || (type == DT_UNKNOWN &&
                                                 (::fstatat(directory_fd, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0 ||
                                                  S_ISLNK(own.st_mode)));
            auto canonical = link ? canonical_path(child_path(directory.path, name))
                         : resolved ? std::optional(child_path(*resolved, name))
                                    : std::nullopt;
            // A longer path could not be opened, nor its files read.
            if (canonical && canonical->native().size() < PATH_MAX &&
                seen_directories_.insert(*canonical).second) {
                if (!kept) {
                    kept = keep_descriptor(directory_fd);
                }
                queue_.push_front({.path = std::move(*canonical), .given = false, .parent = kept, .name = std::move(name)});
            }
        } else if (S_ISREG(status.st_mode) && has_desktop_extension(name)) {
            pending_files_.push_back(child_path(directory.path, name));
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

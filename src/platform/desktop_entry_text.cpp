#include "platform/desktop_entry_text.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace razavov {

namespace {

bool continuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

} // namespace

bool valid_utf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
        // Most of a desktop file is ASCII: skip it a word at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if ((word & 0x8080808080808080ULL) != 0) {
                break;
            }
            p += 8;
        }
        if (p == end) {
            break;
        }
        const unsigned char lead = *p;
        if (lead < 0x80U) {
            ++p;
            continue;
        }
        const auto left = end - p;
        if (lead < 0xC2U) {
            return false; // a stray continuation byte or an overlong two-byte form
        }
        if (lead < 0xE0U) {
            if (left < 2 || !continuation(p[1])) {
                return false;
            }
            p += 2;
            continue;
        }
        if (lead < 0xF0U) {
            if (left < 3 || !continuation(p[1]) || !continuation(p[2])) {
                return false;
            }
            if ((lead == 0xE0U && p[1] < 0xA0U) || (lead == 0xEDU && p[1] >= 0xA0U)) {
                return false; // overlong, or a surrogate
            }
            p += 3;
            continue;
        }
        if (lead < 0xF5U) {
            if (left < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3])) {
                return false;
            }
            if ((lead == 0xF0U && p[1] < 0x90U) || (lead == 0xF4U && p[1] >= 0x90U)) {
                return false; // overlong, or above U+10FFFF
            }
            p += 4;
            continue;
        }
        return false;
    }
    return true;
}

std::vector<std::string_view> split_at(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    for (;;) {
        const auto at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) {
            return pieces;
        }
        text.remove_prefix(at + 1);
    }
}

bool read_whole_file(const std::filesystem::path& file, std::string& text)
{
    text.clear();
    // Non-blocking, so that a pipe put in the place of a file cannot hang us
    // before fstat tells us what it is.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (ok) {
        // One read is enough for a file that keeps its size; a size of zero
        // (as some virtual files report) means reading until the end.
        const auto expected = static_cast<std::size_t>(status.st_size);
        text.resize(expected > 0 ? expected : 4096);
        std::size_t used = 0;
        while (expected == 0 || used < expected) {
            if (used == text.size()) {
                text.resize(text.size() * 2);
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
        text.resize(ok ? used : 0);
    }
    ::close(fd);
    return ok;
}

} // namespace razavov

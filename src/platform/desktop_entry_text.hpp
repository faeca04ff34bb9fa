// Reading desktop entry files whole, and the UTF-8 check that every text
// taken from such files and from the environment must pass.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace razavov {

// True when `text` is well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool valid_utf8(std::string_view text);

namespace detail {
// The byte-at-a-time check, which valid_utf8 falls back to where the
// processor has no wide vectors.
bool valid_utf8_bytewise(std::string_view text);
} // namespace detail

// Every piece of `text` between separators, empty ones included: "a::b:"
// gives a, "", b and "".
std::vector<std::string_view> split_at(std::string_view text, char separator);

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

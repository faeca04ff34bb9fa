// Reading desktop entry files whole, and the UTF-8 check that every text
// taken from such files and from the environment must pass.
#pragma once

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

// Reads the whole regular file at `file` into `text`, reusing its storage.
// False when the file cannot be opened or read, or is not a regular file.
bool read_whole_file(const std::filesystem::path& file, std::string& text);

} // namespace razavov

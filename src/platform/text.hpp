// Text rules every layer shares: the one UTF-8 check that every text taken
// from files, the environment and the bus must pass, and splitting lists.
#pragma once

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

} // namespace razavov

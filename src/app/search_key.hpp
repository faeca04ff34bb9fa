// The search key of the two searches, and the case folding its matches use:
// white space trimmed by the Unicode White_Space property and text
// lower-cased by the full Unicode mapping (so a final capital sigma becomes
// a final small sigma), compared as UTF-8 bytes.
#pragma once

#include <string>
#include <string_view>

namespace razavov {

// `text` lower-cased by the full Unicode mapping, as UTF-8. Bytes that are
// not valid UTF-8 come out as U+FFFD.
std::string lower_case(std::string_view text);

// `text` without White_Space characters at either end, then lower-cased.
std::string search_key(std::string_view text);

// True when `key` occurs in `lowered` as a contiguous byte sequence.
bool contains_key(std::string_view lowered, std::string_view key);

} // namespace razavov

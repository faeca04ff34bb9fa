// Search keys over ICU: GLib's case mapping knows no special casing.
#include "app/search_key.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace razavov {

namespace {

// The length of the leading run of White_Space characters; an invalid
// sequence ends the run.
int32_t leading_white_space(std::string_view text)
{
    const auto length = static_cast<int32_t>(text.size());
    int32_t offset = 0;
    while (offset < length) {
        int32_t next = offset;
        UChar32 c = 0;
        U8_NEXT(text.data(), next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) {
            break;
        }
        offset = next;
    }
    return offset;
}

// Where the trailing run of White_Space characters begins.
int32_t trailing_white_space(std::string_view text)
{
    int32_t end = static_cast<int32_t>(text.size());
    while (end > 0) {
        int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(text.data(), 0, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) {
            break;
        }
        end = previous;
    }
    return end;
}

} // namespace

std::string lower_case(std::string_view text)
{
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string lowered;
    unicode.toUTF8String(lowered);
    return lowered;
}

std::string search_key(std::string_view text)
{
    const std::size_t begin = static_cast<std::size_t>(leading_white_space(text));
    const std::size_t end = static_cast<std::size_t>(trailing_white_space(text.substr(begin))) + begin;
    return lower_case(text.substr(begin, end - begin));
}

bool contains_key(std::string_view lowered, std::string_view key)
{
    return lowered.find(key) != std::string_view::npos;
}

} // namespace razavov

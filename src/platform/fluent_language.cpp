// Language identifiers, the locale environment's request and negotiation.
#include <glib.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/fluent.hpp"
#include "platform/text.hpp"

namespace razavov::fluent {
namespace {

// The character tests are ASCII-only, so the process locale never changes which subtags match.
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_alpha(c) || is_digit(c); }

bool all_of(std::string_view text, bool (*predicate)(char))
{
    return std::all_of(text.begin(), text.end(), predicate);
}

// GLib's ASCII case mapping leaves bytes outside ASCII unchanged and ignores the current C locale.
std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), g_ascii_tolower);
    return out;
}

std::string upper(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), g_ascii_toupper);
    return out;
}

// Script subtags take title case: "LATN" and "latn" both become "Latn".
std::string title(std::string_view text)
{
    std::string out = lower(text);
    if (!out.empty()) {
        out[0] = g_ascii_toupper(out[0]);
    }
    return out;
}

// A four-letter first subtag is refused, since that length is a script's.
bool is_language(std::string_view s)
{
    return ((s.size() >= 2 && s.size() <= 3) || (s.size() >= 5 && s.size() <= 8)) && all_of(s, is_alpha);
}
bool is_script(std::string_view s) { return s.size() == 4 && all_of(s, is_alpha); }
bool is_region(std::string_view s)
{
    // For example "CZ" or "419".
    return (s.size() == 2 && all_of(s, is_alpha)) || (s.size() == 3 && all_of(s, is_digit));
}
bool is_variant(std::string_view s)
{
    // Five to eight alphanumerics, or four starting with a digit such as "1996"; "euro" fails
    // both.
    return ((s.size() >= 5 && s.size() <= 8) || (s.size() == 4 && is_digit(s[0]))) && all_of(s, is_alnum);
}

// The glibc locale modifiers that name a script.
std::optional<std::string> script_of_modifier(std::string_view modifier)
{
    // The caller lowers the modifier first, so "@Latin" maps here as well.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> scripts{{
        {"cyrillic", "Cyrl"},
        {"devanagari", "Deva"},
        {"latin", "Latn"},
    }};
    for (const auto& [name, script] : scripts) {
        if (modifier == name) {
            return std::string(script);
        }
    }
    return std::nullopt;
}

// A variable that is set but empty counts as unset, so an empty LC_ALL falls through to
// LC_MESSAGES as the gettext precedence needs.
std::optional<std::string_view> non_empty_env(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string_view(value);
}

} // namespace

std::optional<LanguageIdentifier> LanguageIdentifier::parse(std::string_view text)
{
    // POSIX locale names: language[_territory][.codeset][@modifier].
    std::optional<std::string_view> modifier;
    // The modifier is cut off before the codeset: "de_DE.UTF-8@euro" gives modifier "euro", then
    // "de_DE.UTF-8", then "de_DE".
    if (const auto at = text.find('@'); at != std::string_view::npos) {
        modifier = text.substr(at + 1);
        text = text.substr(0, at);
    }
    if (const auto dot = text.find('.'); dot != std::string_view::npos) {
        text = text.substr(0, dot);
    }
    if (text == "C" || text == "POSIX") {
        return std::nullopt;
    }

    std::vector<std::string_view> subtags;
    std::size_t start = 0;
    // This always yields at least one subtag, an empty one for empty text, so the first one can be
    // dereferenced; doubled separators give empty subtags, which every test refuses.
    while (true) {
        const auto end = text.find_first_of("-_", start);
        subtags.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }

    LanguageIdentifier id;
    auto subtag = subtags.begin();
    if (!is_language(*subtag)) {
        return std::nullopt;
    }
    id.language = lower(*subtag++);
    // Script, then region, each taken at most once: in "cs-CZ", "CZ" is too short for a script and
    // becomes the region.
    if (subtag != subtags.end() && is_script(*subtag)) {
        id.script = title(*subtag++);
    }
    if (subtag != subtags.end() && is_region(*subtag)) {
        id.region = upper(*subtag++);
    }
    // Every subtag left over must be a variant, or the whole identifier is refused, as "en-US-x"
    // is.
    for (; subtag != subtags.end(); ++subtag) {
        if (!is_variant(*subtag)) {
            return std::nullopt;
        }
        id.variants.push_back(lower(*subtag));
    }

    // A modifier that names a script or is a variant keeps its meaning; others
    // ("euro") say nothing about the language.
    if (modifier) {
        // A script from the modifier never replaces one written in the name itself.
        if (auto script = script_of_modifier(lower(*modifier))) {
            if (!id.script) {
                id.script = std::move(script);
            }
        } else if (is_variant(*modifier)) {
            id.variants.push_back(lower(*modifier));
        }
    }
    return id;
}

// Writes the hyphenated form: "sr_RS@latin" parses to sr, Latn, RS and writes "sr-Latn-RS".
std::string LanguageIdentifier::to_string() const
{
    std::string out = language;
    for (const auto& part : {script, region}) {
        if (part) {
            out += '-';
            out += *part;
        }
    }
    for (const auto& variant : variants) {
        out += '-';
        out += variant;
    }
    return out;
}

std::vector<LanguageIdentifier> desktop_requested_languages()
{
    std::optional<std::string_view> locale = non_empty_env("LC_ALL");
    if (!locale) {
        locale = non_empty_env("LC_MESSAGES");
    }
    if (!locale) {
        locale = non_empty_env("LANG");
    }
    if (!locale || *locale == "C" || *locale == "POSIX") {
        return {};
    }

    std::vector<LanguageIdentifier> requested;
    const auto add = [&requested](std::string_view item) {
        if (auto id = LanguageIdentifier::parse(item)) {
            requested.push_back(std::move(*id));
        }
    };
    // "fr:de::en" yields fr, de and en; empty items are skipped, and add drops items that do not
    // parse.
    if (const auto list = non_empty_env("LANGUAGE")) {
        for (const auto item : split_at(*list, ':')) {
            if (!item.empty()) {
                add(item);
            }
        }
    } else {
        add(*locale);
    }
    return requested;
}

std::vector<LanguageIdentifier> negotiate_languages(const std::vector<LanguageIdentifier>& requested,
                                                    const std::vector<LanguageIdentifier>& available,
                                                    const LanguageIdentifier& fallback)
{
    std::vector<LanguageIdentifier> chosen;
    const auto is_chosen = [&chosen](const LanguageIdentifier& id) {
        return std::find(chosen.begin(), chosen.end(), id) != chosen.end();
    };
    // Request order comes first, then available order within a request; only the language subtag
    // is compared, so a request for "de-AT" picks both "de" and "de-DE" when they are available.
    for (const auto& request : requested) {
        for (const auto& candidate : available) {
            if (candidate.language == request.language && !is_chosen(candidate)) {
                chosen.push_back(candidate);
            }
        }
    }
    // With requested [cs], available [en, cs] and fallback en, the result is [cs, en].
    if (!is_chosen(fallback)) {
        chosen.push_back(fallback);
    }
    return chosen;
}

} // namespace razavov::fluent

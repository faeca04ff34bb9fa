// The desktop-entry reader: parsing one file into a record, and the lookups
// into records.
#include "platform/desktop_entry.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include <libintl.h>

#include "platform/entry_table.hpp"
#include "platform/text.hpp"

namespace razavov {

namespace {

constexpr std::string_view desktop_suffix = ".desktop";
constexpr std::string_view applications_marker = "/applications/";
constexpr std::string_view gettext_domain_key = "X-Ubuntu-Gettext-Domain";

// Blank, tab, vertical tab, form feed and carriage return.
constexpr std::array<bool, 256> spaces = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {' ', '\t', '\v', '\f', '\r'}) {
        table[c] = true;
    }
    return table;
}();

inline bool is_space(char c) { return spaces[static_cast<unsigned char>(c)]; }

std::string_view trim(std::string_view text)
{
    while (!text.empty() && is_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Calls `visit` with each locale a lookup for `locale` tries, in order,
// until it answers true: the text exactly as written, then the order that
// desktop entry files define for localised keys, lang_COUNTRY@MODIFIER,
// lang_COUNTRY, lang@MODIFIER and lang, with any encoding dropped, so that
// "sr_RS.UTF-8@latin" reaches a value written for sr@latin. A form the text
// lacks a part for, or that repeats the text itself, is not tried.
template <typename Visit>
bool for_each_locale_form(std::string_view locale, Visit visit)
{
    if (visit(locale)) {
        return true;
    }
    // The parts in the order a locale text holds them, as the C library
    // writes them: lang, then "_COUNTRY", ".ENCODING" and "@MODIFIER".
    constexpr auto npos = std::string_view::npos;
    const auto underscore = locale.find('_');
    const auto dot = locale.find('.', underscore == npos ? 0 : underscore);
    const auto at = locale.find('@', dot != npos ? dot : underscore == npos ? 0 : underscore);
    const std::string_view language = locale.substr(0, std::min({underscore, dot, at}));
    if (language.empty()) {
        return false;
    }
    const std::string_view country =
        underscore == npos ? std::string_view() : locale.substr(underscore, std::min(dot, at) - underscore);
    const std::string_view modifier = at == npos ? std::string_view() : locale.substr(at);

    std::string form;
    const auto try_form = [&](std::string_view with_country, std::string_view with_modifier) {
        form.assign(language).append(with_country).append(with_modifier);
        return form != locale && visit(std::string_view(form));
    };
    return (!country.empty() && !modifier.empty() && try_form(country, modifier)) ||
           (!country.empty() && try_form(country, {})) || (!modifier.empty() && try_form({}, modifier)) ||
           try_form({}, {});
}

// The locales whose values a lookup with the list can reach: every form of
// each locale that the lookup tries. Asked once for each translated line,
// dozens per file, nearly always to say no.
class ReachableLocales {
public:
    explicit ReachableLocales(const LocaleList& locales)
    {
        for (const auto& locale : locales) {
            for_each_locale_form(locale, [this](std::string_view form) {
                add(form);
                return false;
            });
        }
    }

    bool contains(std::string_view locale) const
    {
        for (std::size_t i = 0; i < few_count_; ++i) {
            if (same(few_[i], locale)) {
                return true;
            }
        }
        for (const auto& wanted : more_) {
            if (same(wanted, locale)) {
                return true;
            }
        }
        return false;
    }

private:
    // Most locales differ in length or first byte, which is all that is
    // looked at before the bytes are compared.
    static bool same(std::string_view wanted, std::string_view locale)
    {
        return wanted.size() == locale.size() && (locale.empty() || wanted.front() == locale.front()) &&
               std::char_traits<char>::compare(wanted.data(), locale.data(), locale.size()) == 0;
    }

    void add(std::string_view locale)
    {
        if (few_count_ < few_.size()) {
            few_[few_count_++] = locale;
        } else {
            more_.emplace_back(locale);
        }
    }

    // Forms are short enough to be held without allocating.
    std::array<std::string, 6> few_{};
    std::size_t few_count_ = 0;
    std::vector<std::string> more_;
};


// The desktop file id of a path: what follows the last "/applications/"
// with slashes made hyphens, else the file name; the ".desktop" dropped.
std::optional<std::string> app_id_of(std::string_view path)
{
    if (!path.ends_with(desktop_suffix)) {
        return std::nullopt;
    }
    const auto stem = path.substr(0, path.size() - desktop_suffix.size());
    std::string id;
    if (const auto marker = stem.rfind(applications_marker); marker != std::string_view::npos) {
        id.assign(stem.substr(marker + applications_marker.size()));
        std::replace(id.begin(), id.end(), '/', '-');
    } else {
        const auto slash = stem.rfind('/');
        id.assign(slash == std::string_view::npos ? stem : stem.substr(slash + 1));
    }
    // An empty id would name the file ".desktop" itself, which no walk yields.
    if (id.empty() || !valid_utf8(id)) {
        return std::nullopt;
    }
    return id;
}

// The key of a line, split into its name and, for a localised value, the
// locale between the square brackets that end it.
struct KeyName {
    std::string_view name;
    std::optional<std::string_view> locale;
};

KeyName split_key(std::string_view key)
{
    if (key.ends_with(']')) {
        // Keys are short: a plain loop beats a library search here.
        for (std::size_t bracket = 0; bracket < key.size(); ++bracket) {
            if (key[bracket] == '[') {
                return {std::string_view(key.data(), bracket),
                        std::string_view(key.data() + bracket + 1, key.size() - bracket - 2)};
            }
        }
    }
    return {key, std::nullopt};
}

std::string translated(const std::string& domain, const std::string& raw)
{
    // gettext answers an empty message id with the catalogue's header, and
    // a NUL would cut either text short: keep the raw value then.
    if (raw.empty() || raw.find('\0') != std::string::npos || domain.find('\0') != std::string::npos) {
        return raw;
    }
    // The C locale is the one the program set from the environment at
    // start-up: setting it here could race with other threads.
    // The result goes into UTF-8 text whatever the locale's own encoding.
    ::bind_textdomain_codeset(domain.c_str(), "UTF-8");
    std::string result = ::dgettext(domain.c_str(), raw.c_str());
    return valid_utf8(result) ? result : raw;
}

} // namespace
LocaleList environment_locales()
{
    LocaleList locales;
    if (const char* lang = std::getenv("LANG"); lang != nullptr && valid_utf8(lang)) {
        locales.emplace_back(lang);
    }
    if (const char* languages = std::getenv("LANGUAGES"); languages != nullptr && valid_utf8(languages)) {
        for (const auto piece : split_at(languages, ':')) {
            locales.emplace_back(piece);
        }
    }
    return locales;
}

std::optional<EntryRecord> parse_entry(const std::filesystem::path& path, std::string_view text,
                                       const LocaleList& locales)
{
    if (!valid_utf8(text)) {
        return std::nullopt;
    }
    auto app_id = app_id_of(path.native());
    if (!app_id) {
        return std::nullopt;
    }
    EntryRecord record{.app_id = std::move(*app_id), .path = path.native()};
    const ReachableLocales reachable(locales);
    // Its storage is kept from one file to the next.
    thread_local EntryTableBuilder builder;
    builder.clear();
    bool in_group = false; // keys before the first header are an error

    // False when the key line is not one a key file may hold.
    const auto take_key = [&](KeyName key, std::string_view value) {
        if (key.name.empty() || !in_group) {
            return false;
        }
        if (key.locale && !reachable.contains(*key.locale)) {
            return true; // a translation no lookup will ask for
        }
        if (value.starts_with(' ')) {
            value.remove_prefix(1);
        }
        if (key.name == gettext_domain_key) {
            if (!key.locale) {
                append_decoded(value, record.gettext_domain.emplace());
            }
        } else {
            builder.add_value(key.name, key.locale, value);
        }
        return true;
    };

    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t start = 0;
    while (start < size) {
        const auto* feed = static_cast<const char*>(std::memchr(data + start, '\n', size - start));
        const std::size_t end = feed != nullptr ? static_cast<std::size_t>(feed - data) : size;
        std::string_view line(data + start, end - start);
        start = feed != nullptr ? end + 1 : size;
        if (feed != nullptr && line.ends_with('\r')) {
            line.remove_suffix(1);
        }

        const char lead = line.empty() ? ' ' : line.front();
        if (lead == '#' || is_space(lead)) {
            const auto first = std::find_if_not(line.begin(), line.end(), [](char c) { return is_space(c); });
            if (first == line.end() || *first == '#') {
                continue; // blank or comment
            }
        } else if (lead == '[') {
            const auto close = line.find(']');
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            in_group = true;
            builder.add_group(std::string_view(line.data() + 1, close - 1));
            continue;
        }
        const auto* equals = static_cast<const char*>(std::memchr(line.data(), '=', line.size()));
        if (equals == nullptr) {
            return std::nullopt;
        }
        const std::string_view written(line.data(), static_cast<std::size_t>(equals - line.data()));
        const std::string_view value(equals + 1, static_cast<std::size_t>(line.data() + line.size() - equals - 1));
        if (!take_key(split_key(trim(written)), value)) {
            return std::nullopt;
        }
    }
    record.groups = builder.build();
    return record;
}

namespace {

// The value a localised lookup finds in the record itself: the first form
// of the first locale of the list that has one, else the raw value.
struct HeldValue {
    std::string_view text;
    bool localized = false;
};

std::optional<HeldValue> held_value(const EntryRecord& entry, std::string_view group, std::string_view key,
                                    const LocaleList& locales)
{
    const auto found = entry.groups.find(group, key);
    if (!found) {
        return std::nullopt;
    }
    for (const auto& locale : locales) {
        std::optional<std::string_view> hit;
        const auto look_up = [&](std::string_view form) { return (hit = found->localized(form)).has_value(); };
        if (for_each_locale_form(locale, look_up)) {
            return HeldValue{*hit, true};
        }
    }
    return HeldValue{found->raw(), false};
}

} // namespace

std::optional<std::string> localized_value(const EntryRecord& entry, std::string_view group, std::string_view key,
                                           const LocaleList& locales)
{
    const auto held = held_value(entry, group, key, locales);
    if (!held) {
        return std::nullopt;
    }
    std::string value(held->text);
    if (!held->localized && entry.gettext_domain) {
        return translated(*entry.gettext_domain, value);
    }
    return value;
}

std::optional<std::string_view> held_localized_value(const EntryRecord& entry, std::string_view group,
                                                     std::string_view key, const LocaleList& locales)
{
    if (const auto held = held_value(entry, group, key, locales)) {
        return held->text;
    }
    return std::nullopt;
}

std::optional<std::string_view> raw_value(const EntryRecord& entry, std::string_view group, std::string_view key)
{
    const auto found = entry.groups.find(group, key);
    if (!found) {
        return std::nullopt;
    }
    return found->raw();
}

} // namespace razavov

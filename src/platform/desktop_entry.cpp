#include "platform/desktop_entry.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <libintl.h>
#include <locale.h>
#include <sys/stat.h>

#include "platform/desktop_entry_text.hpp"
#include "platform/xdg.hpp"

namespace razavov {

namespace {

constexpr std::string_view desktop_suffix = ".desktop";
constexpr std::string_view applications_marker = "/applications/";
constexpr std::string_view gettext_domain_key = "X-Ubuntu-Gettext-Domain";

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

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

// The part of a locale before its first underscore, when it has one.
std::optional<std::string_view> language_of(std::string_view locale)
{
    const auto underscore = locale.find('_');
    if (underscore == std::string_view::npos) {
        return std::nullopt;
    }
    return locale.substr(0, underscore);
}

// The locales whose values a lookup with the list can reach: each locale,
// and the language part of those that have one. Asked once for each
// translated line, dozens per file, nearly always to say no.
class ReachableLocales {
public:
    explicit ReachableLocales(const LocaleList& locales)
    {
        for (const auto& locale : locales) {
            add(locale);
            if (auto language = language_of(locale)) {
                add(*language);
            }
        }
    }

    bool contains(std::string_view locale) const
    {
        const auto matches = [&](std::string_view wanted) {
            return wanted.size() == locale.size() && (locale.empty() || wanted.front() == locale.front()) &&
                   wanted == locale;
        };
        return std::any_of(few_.begin(), few_.begin() + static_cast<std::ptrdiff_t>(few_count_), matches) ||
               std::any_of(more_.begin(), more_.end(), matches);
    }

private:
    void add(std::string_view locale)
    {
        if (few_count_ < few_.size()) {
            few_[few_count_++] = locale;
        } else {
            more_.push_back(locale);
        }
    }

    std::array<std::string_view, 6> few_{};
    std::size_t few_count_ = 0;
    std::vector<std::string_view> more_;
};

// Decodes \s, \n, \t, \r and \\ into `out`; any other backslash stays.
void decode_value(std::string_view value, std::string& out)
{
    const auto first = value.find('\\');
    if (first == std::string_view::npos) {
        out.assign(value);
        return;
    }
    out.assign(value.substr(0, first));
    for (std::size_t i = first; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '\\' || i + 1 == value.size()) {
            out.push_back(c);
            continue;
        }
        switch (value[i + 1]) {
        case 's': out.push_back(' '); break;
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case '\\': out.push_back('\\'); break;
        default: out.push_back('\\'); continue;
        }
        ++i;
    }
}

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
                return {key.substr(0, bracket), key.substr(bracket + 1, key.size() - bracket - 2)};
            }
        }
    }
    return {key, std::nullopt};
}

EntryGroup::iterator find_or_add(EntryGroup& group, std::string_view key, bool& added)
{
    auto at = group.lower_bound(key);
    added = at == group.end() || at->first != key;
    if (added) {
        at = group.emplace_hint(at, std::string(key), KeyEntry{});
    }
    return at;
}

std::string translated(const std::string& domain, const std::string& raw)
{
    // gettext answers an empty message id with the catalogue's header, and
    // a NUL would cut either text short: keep the raw value then.
    if (raw.empty() || raw.find('\0') != std::string::npos || domain.find('\0') != std::string::npos) {
        return raw;
    }
    ::setlocale(LC_ALL, "");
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
    return parse_entry(std::filesystem::path(path), text, locales);
}

std::optional<EntryRecord> parse_entry(std::filesystem::path&& path, std::string_view text, const LocaleList& locales)
{
    if (!valid_utf8(text)) {
        return std::nullopt;
    }
    auto app_id = app_id_of(path.native());
    if (!app_id) {
        return std::nullopt;
    }
    EntryRecord record{.app_id = std::move(*app_id), .path = std::move(path)};
    const ReachableLocales reachable(locales);

    EntryGroup* group = nullptr;
    // Keys met so far only with a locale. A key exists through its plain
    // line; localised lines of a key that has none are dropped at the end.
    std::vector<std::pair<EntryGroup*, EntryGroup::iterator>> without_plain;

    std::size_t start = 0;
    while (start < text.size()) {
        const auto feed = text.find('\n', start);
        std::string_view line = text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
        start = feed == std::string_view::npos ? text.size() : feed + 1;
        if (feed != std::string_view::npos && line.ends_with('\r')) {
            line.remove_suffix(1);
        }

        const auto first = std::find_if_not(line.begin(), line.end(), [](char c) { return is_space(c); });
        if (first == line.end() || *first == '#') {
            continue; // blank or comment
        }
        if (line.front() == '[') {
            const auto close = line.find(']');
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            const auto name = line.substr(1, close - 1);
            auto at = record.groups.lower_bound(name);
            if (at == record.groups.end() || at->first != name) {
                at = record.groups.emplace_hint(at, std::string(name), EntryGroup{});
            }
            group = &at->second; // a repeated group goes on where it left off
            continue;
        }

        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        const auto key = split_key(trim(line.substr(0, equals)));
        if (key.name.empty() || group == nullptr) {
            return std::nullopt;
        }
        auto value = line.substr(equals + 1);
        if (value.starts_with(' ')) {
            value.remove_prefix(1);
        }

        if (key.name == gettext_domain_key) {
            if (!key.locale) {
                decode_value(value, record.gettext_domain.emplace());
            }
            continue;
        }
        if (key.locale) {
            if (!reachable.contains(*key.locale)) {
                continue;
            }
            bool added = false;
            const auto at = find_or_add(*group, key.name, added);
            if (added) {
                without_plain.emplace_back(group, at);
            }
            auto& localized = at->second.localized;
            auto slot = localized.find(*key.locale);
            if (slot == localized.end()) {
                slot = localized.emplace(std::string(*key.locale), std::string()).first;
            }
            decode_value(value, slot->second);
            continue;
        }
        bool added = false;
        const auto at = find_or_add(*group, key.name, added);
        if (!added && !without_plain.empty()) {
            std::erase_if(without_plain, [&](const auto& pending) { return pending.first == group && pending.second == at; });
        }
        decode_value(value, at->second.raw);
    }

    for (const auto& [owner, at] : without_plain) {
        owner->erase(at);
    }
    return record;
}

std::optional<std::string> localized_value(const EntryRecord& entry, std::string_view group, std::string_view key,
                                           const LocaleList& locales)
{
    const auto found_group = entry.groups.find(group);
    if (found_group == entry.groups.end()) {
        return std::nullopt;
    }
    const auto found_key = found_group->second.find(key);
    if (found_key == found_group->second.end()) {
        return std::nullopt;
    }
    const KeyEntry& value = found_key->second;
    for (const auto& locale : locales) {
        if (const auto hit = value.localized.find(locale); hit != value.localized.end()) {
            return hit->second;
        }
        if (const auto language = language_of(locale)) {
            if (const auto hit = value.localized.find(*language); hit != value.localized.end()) {
                return hit->second;
            }
        }
    }
    if (entry.gettext_domain) {
        return translated(*entry.gettext_domain, value.raw);
    }
    return value.raw;
}

const std::string* raw_value(const EntryRecord& entry, std::string_view group, std::string_view key)
{
    const auto found_group = entry.groups.find(group);
    if (found_group == entry.groups.end()) {
        return nullptr;
    }
    const auto found_key = found_group->second.find(key);
    return found_key == found_group->second.end() ? nullptr : &found_key->second.raw;
}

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
            pending_files_.push_back(directory / name);
            continue;
        }
        struct stat status {};
        if (::fstatat(directory_fd, name.c_str(), &status, 0) != 0) {
            continue; // dangling link, no permission, or gone meanwhile
        }
        searchable = true;
        if (S_ISDIR(status.st_mode)) {
            auto canonical = canonical_path(directory / name);
            if (canonical && seen_directories_.insert(*canonical).second) {
                queue_.push_front(std::move(*canonical));
            }
        } else if (S_ISREG(status.st_mode) && has_desktop_extension(name)) {
            pending_files_.push_back(directory / name);
        }
    }
}

DesktopFileWalk walk_desktop_files(std::vector<std::filesystem::path> directories)
{
    return DesktopFileWalk(std::move(directories));
}

std::vector<std::filesystem::path> default_application_directories()
{
    std::vector<std::filesystem::path> directories;
    if (auto home = xdg::data_home()) {
        directories.push_back(*home / "applications");
    }
    for (const auto& dir : xdg::data_dirs()) {
        directories.push_back(dir / "applications");
    }
    return directories;
}

} // namespace razavov

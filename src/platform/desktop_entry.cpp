#include "platform/desktop_entry.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <span>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <libintl.h>
#include <sys/stat.h>

#include "platform/desktop_entry_text.hpp"
#include "platform/xdg.hpp"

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

// Appends `value` to `out` with \s, \n, \t, \r and \\ decoded; any other
// backslash stays.
void append_decoded(std::string_view value, std::string& out)
{
    const auto first = value.find('\\');
    if (first == std::string_view::npos) {
        out.append(value);
        return;
    }
    out.append(value.substr(0, first));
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

// The table is three arrays of slots over one text: groups by name, each
// naming its run of keys; keys by name within their group, each naming its
// run of localised values; localised values by locale within their key.
// All four live in one block of memory.
struct EntryGroups::Table {
    struct Span {
        std::size_t offset = 0;
        std::size_t size = 0;
    };
    struct Group {
        Span name;
        std::size_t first_key = 0;
        std::size_t end_key = 0;
    };
    struct Key {
        Span name;
        Span raw;
        std::size_t first_localized = 0;
        std::size_t end_localized = 0;
    };
    struct Localized {
        Span locale;
        Span value;
    };

    // The same arrays while they are being filled.
    struct Layout {
        std::string text; // every name and value, back to back
        std::vector<Group> groups;
        std::vector<Key> keys;
        std::vector<Localized> localized;

        Span append(std::string_view piece)
        {
            const Span span{text.size(), piece.size()};
            text.append(piece);
            return span;
        }
        void clear()
        {
            text.clear();
            groups.clear();
            keys.clear();
            localized.clear();
        }
    };

    Table() = default;
    explicit Table(const Layout& layout)
        : group_count_(layout.groups.size()), key_count_(layout.keys.size()),
          localized_count_(layout.localized.size()), text_size_(layout.text.size()),
          block_(std::make_unique_for_overwrite<std::byte[]>(group_count_ * sizeof(Group) + key_count_ * sizeof(Key) +
                                                             localized_count_ * sizeof(Localized) + text_size_))
    {
        std::uninitialized_copy(layout.groups.begin(), layout.groups.end(), storage<Group>(0));
        std::uninitialized_copy(layout.keys.begin(), layout.keys.end(), storage<Key>(keys_offset()));
        std::uninitialized_copy(layout.localized.begin(), layout.localized.end(),
                                storage<Localized>(localized_offset()));
        std::uninitialized_copy(layout.text.begin(), layout.text.end(), storage<char>(text_offset()));
    }

    std::span<const Group> groups() const { return {at<Group>(0), group_count_}; }
    std::span<const Key> keys() const { return {at<Key>(keys_offset()), key_count_}; }
    std::span<const Localized> localized() const { return {at<Localized>(localized_offset()), localized_count_}; }
    std::string_view view(Span span) const { return {at<char>(text_offset() + span.offset), span.size}; }

    // The index of the slot in [first, end) whose name is `name`, if any.
    template <typename Slot, typename NameOf>
    std::optional<std::size_t> find(std::span<const Slot> slots, std::size_t first, std::size_t end,
                                    std::string_view name, NameOf name_of) const
    {
        const auto begin = slots.begin() + static_cast<std::ptrdiff_t>(first);
        const auto stop = slots.begin() + static_cast<std::ptrdiff_t>(end);
        const auto found = std::lower_bound(begin, stop, name, [&](const Slot& slot, std::string_view wanted) {
            return view(name_of(slot)) < wanted;
        });
        if (found == stop || view(name_of(*found)) != name) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(found - slots.begin());
    }

    std::optional<std::size_t> find_group(std::string_view name) const
    {
        return find(groups(), 0, group_count_, name, [](const Group& slot) { return slot.name; });
    }

private:
    std::size_t keys_offset() const { return group_count_ * sizeof(Group); }
    std::size_t localized_offset() const { return keys_offset() + key_count_ * sizeof(Key); }
    std::size_t text_offset() const { return localized_offset() + localized_count_ * sizeof(Localized); }

    // Where the objects of the block are made, and then where they are.
    template <typename T>
    T* storage(std::size_t offset)
    {
        return reinterpret_cast<T*>(block_.get() + offset);
    }
    template <typename T>
    const T* at(std::size_t offset) const
    {
        return block_ ? std::launder(reinterpret_cast<T*>(block_.get() + offset)) : nullptr;
    }

    std::size_t group_count_ = 0;
    std::size_t key_count_ = 0;
    std::size_t localized_count_ = 0;
    std::size_t text_size_ = 0;
    std::unique_ptr<std::byte[]> block_;
};

// Collects the groups and keys of one file in the order they come, then
// packs them: a repeated group carries on the first, the later of two
// values for the same key (or the same key and locale) wins, and a key
// exists only through its plain line.
class EntryTableBuilder {
public:
    void clear()
    {
        // One huge file must not pin its storage for the rest of the run.
        constexpr std::size_t kept = std::size_t{1} << 20;
        const std::size_t held = values_.capacity() + packed_.text.capacity() + lines_.capacity() * sizeof(Line) +
                                 packed_.groups.capacity() * sizeof(EntryGroups::Table::Group) +
                                 packed_.keys.capacity() * sizeof(EntryGroups::Table::Key) +
                                 packed_.localized.capacity() * sizeof(EntryGroups::Table::Localized);
        if (held > kept) {
            *this = EntryTableBuilder();
        }
        headers_.clear();
        lines_.clear();
        values_.clear();
    }

    void add_group(std::string_view name)
    {
        headers_.push_back(name);
        lines_.push_back({.group = headers_.size() - 1, .header = true});
    }

    // `value` as written, escapes still in it, in the group of the last
    // header added.
    void add_value(std::string_view key, std::optional<std::string_view> locale, std::string_view value)
    {
        const std::size_t offset = values_.size();
        append_decoded(value, values_);
        lines_.push_back({.group = headers_.size() - 1,
                          .key_prefix = prefix_of(key),
                          .key = key,
                          .locale = locale.value_or(std::string_view()),
                          .localized = locale.has_value(),
                          .order = lines_.size(),
                          .value = {offset, values_.size() - offset}});
    }

    EntryGroups build()
    {
        // Each header's rank among the distinct group names, so that lines
        // compare their groups as numbers: a repeated group shares the rank.
        header_order_.resize(headers_.size());
        std::iota(header_order_.begin(), header_order_.end(), std::size_t{0});
        std::stable_sort(header_order_.begin(), header_order_.end(),
                         [&](std::size_t a, std::size_t b) { return headers_[a] < headers_[b]; });
        ranks_.resize(headers_.size());
        std::size_t rank = 0;
        for (std::size_t i = 0; i < header_order_.size(); ++i) {
            if (i > 0 && headers_[header_order_[i]] != headers_[header_order_[i - 1]]) {
                ++rank;
            }
            ranks_[header_order_[i]] = rank;
        }
        for (auto& line : lines_) {
            line.rank = ranks_[line.group];
        }

        std::sort(lines_.begin(), lines_.end(), [](const Line& a, const Line& b) {
            if (a.rank != b.rank) {
                return a.rank < b.rank;
            }
            if (a.header != b.header) {
                return a.header;
            }
            if (a.key_prefix != b.key_prefix) {
                return a.key_prefix < b.key_prefix;
            }
            if (const int order = a.key.compare(b.key); order != 0) {
                return order < 0;
            }
            if (a.localized != b.localized) {
                return !a.localized;
            }
            if (const int order = a.locale.compare(b.locale); order != 0) {
                return order < 0;
            }
            return a.order < b.order;
        });

        // Laid out in the builder's own storage, then copied into one block.
        EntryGroups::Table::Layout& table = packed_;
        table.clear();

        const std::string_view values(values_);
        const auto value_of = [&](const Line& line) { return values.substr(line.value.offset, line.value.size); };
        const std::size_t count = lines_.size();
        std::size_t i = 0;
        while (i < count) {
            const std::size_t group = lines_[i].rank;
            EntryGroups::Table::Group slot{.name = table.append(headers_[lines_[i].group]),
                                           .first_key = table.keys.size()};
            while (i < count && lines_[i].rank == group && lines_[i].header) {
                ++i;
            }
            while (i < count && lines_[i].rank == group) {
                const auto key = lines_[i].key;
                std::size_t end = i;
                while (end < count && lines_[end].rank == group && lines_[end].key == key) {
                    ++end;
                }
                std::size_t plain_end = i;
                while (plain_end < end && !lines_[plain_end].localized) {
                    ++plain_end;
                }
                if (plain_end > i) {
                    EntryGroups::Table::Key key_slot{.name = table.append(key),
                                                     .raw = table.append(value_of(lines_[plain_end - 1])),
                                                     .first_localized = table.localized.size()};
                    for (std::size_t j = plain_end; j < end;) {
                        std::size_t same = j;
                        while (same < end && lines_[same].locale == lines_[j].locale) {
                            ++same;
                        }
                        table.localized.push_back(
                            {table.append(lines_[j].locale), table.append(value_of(lines_[same - 1]))});
                        j = same;
                    }
                    key_slot.end_localized = table.localized.size();
                    table.keys.push_back(key_slot);
                }
                i = end;
            }
            slot.end_key = table.keys.size();
            table.groups.push_back(slot);
        }
        return EntryGroups(std::make_shared<const EntryGroups::Table>(table));
    }

    static EntryGroups pack(const EntryGroupMap& groups)
    {
        EntryGroups::Table::Layout table;
        for (const auto& [group_name, group] : groups) {
            EntryGroups::Table::Group slot{.name = table.append(group_name), .first_key = table.keys.size()};
            for (const auto& [key_name, key] : group) {
                EntryGroups::Table::Key key_slot{.name = table.append(key_name),
                                                 .raw = table.append(key.raw),
                                                 .first_localized = table.localized.size()};
                for (const auto& [locale, value] : key.localized) {
                    table.localized.push_back({table.append(locale), table.append(value)});
                }
                key_slot.end_localized = table.localized.size();
                table.keys.push_back(key_slot);
            }
            slot.end_key = table.keys.size();
            table.groups.push_back(slot);
        }
        return EntryGroups(std::make_shared<const EntryGroups::Table>(table));
    }

private:
    // The first eight bytes of a name as a number, zeros after its end:
    // names whose numbers differ are ordered as the numbers are.
    static std::uint64_t prefix_of(std::string_view name)
    {
        std::uint64_t prefix = 0;
        std::memcpy(&prefix, name.data(), std::min<std::size_t>(name.size(), sizeof prefix));
        if constexpr (std::endian::native == std::endian::little) {
            prefix = __builtin_bswap64(prefix);
        }
        return prefix;
    }

    struct Line {
        std::size_t group = 0; // the header it follows
        std::size_t rank = 0;  // that header's rank by name
        bool header = false;   // the header line itself, which holds no key
        std::uint64_t key_prefix = 0;
        std::string_view key;
        std::string_view locale;
        bool localized = false;
        std::size_t order = 0;
        EntryGroups::Table::Span value; // in values_
    };

    std::vector<std::string_view> headers_; // every group header, in file order
    std::vector<std::size_t> header_order_;
    std::vector<std::size_t> ranks_;
    std::vector<Line> lines_;
    std::string values_; // decoded values, back to back
    EntryGroups::Table::Layout packed_;
};

EntryGroups::EntryGroups(const EntryGroupMap& groups) : EntryGroups(EntryTableBuilder::pack(groups)) {}

bool EntryGroups::contains(std::string_view group) const
{
    return table_ && table_->find_group(group).has_value();
}

std::optional<EntryGroups::Key> EntryGroups::find(std::string_view group, std::string_view key) const
{
    if (!table_) {
        return std::nullopt;
    }
    const auto found_group = table_->find_group(group);
    if (!found_group) {
        return std::nullopt;
    }
    const auto& slot = table_->groups()[*found_group];
    const auto found_key =
        table_->find(table_->keys(), slot.first_key, slot.end_key, key, [](const Table::Key& k) { return k.name; });
    if (!found_key) {
        return std::nullopt;
    }
    return Key(*table_, *found_key);
}

std::string_view EntryGroups::Key::raw() const
{
    return table_->view(table_->keys()[index_].raw);
}

std::optional<std::string_view> EntryGroups::Key::localized(std::string_view locale) const
{
    const auto& slot = table_->keys()[index_];
    const auto found = table_->find(table_->localized(), slot.first_localized, slot.end_localized, locale,
                                    [](const Table::Localized& l) { return l.locale; });
    if (!found) {
        return std::nullopt;
    }
    return table_->view(table_->localized()[*found].value);
}

EntryGroupMap EntryGroups::unpacked() const
{
    EntryGroupMap groups;
    if (!table_) {
        return groups;
    }
    const Table& table = *table_;
    for (const auto& group : table.groups()) {
        auto& keys = groups[std::string(table.view(group.name))];
        for (std::size_t k = group.first_key; k < group.end_key; ++k) {
            const auto& key = table.keys()[k];
            auto& entry = keys[std::string(table.view(key.name))];
            entry.raw = table.view(key.raw);
            for (std::size_t l = key.first_localized; l < key.end_localized; ++l) {
                const auto& localized = table.localized()[l];
                entry.localized.emplace(table.view(localized.locale), table.view(localized.value));
            }
        }
    }
    return groups;
}

bool EntryGroups::operator==(const EntryGroups& other) const
{
    if (table_ == other.table_) {
        return true;
    }
    static const Table empty;
    const Table& a = table_ ? *table_ : empty;
    const Table& b = other.table_ ? *other.table_ : empty;
    // Tables are laid out by their content alone, so equal content means
    // equal slots, whatever the offsets into the text.
    const auto same = [&](Table::Span x, Table::Span y) { return a.view(x) == b.view(y); };
    const auto a_groups = a.groups(), b_groups = b.groups();
    const auto a_keys = a.keys(), b_keys = b.keys();
    const auto a_localized = a.localized(), b_localized = b.localized();
    return std::equal(a_groups.begin(), a_groups.end(), b_groups.begin(), b_groups.end(),
                      [&](const Table::Group& x, const Table::Group& y) {
                          return same(x.name, y.name) && x.first_key == y.first_key && x.end_key == y.end_key;
                      }) &&
           std::equal(a_keys.begin(), a_keys.end(), b_keys.begin(), b_keys.end(),
                      [&](const Table::Key& x, const Table::Key& y) {
                          return same(x.name, y.name) && same(x.raw, y.raw) &&
                                 x.first_localized == y.first_localized && x.end_localized == y.end_localized;
                      }) &&
           std::equal(a_localized.begin(), a_localized.end(), b_localized.begin(), b_localized.end(),
                      [&](const Table::Localized& x, const Table::Localized& y) {
                          return same(x.locale, y.locale) && same(x.value, y.value);
                      });
}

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
            pending_files_.push_back(child_path(directory, name));
            continue;
        }
        struct stat status {};
        if (::fstatat(directory_fd, name.c_str(), &status, 0) != 0) {
            continue; // dangling link, no permission, or gone meanwhile
        }
        searchable = true;
        if (S_ISDIR(status.st_mode)) {
            auto canonical = canonical_path(child_path(directory, name));
            if (canonical && seen_directories_.insert(*canonical).second) {
                queue_.push_front(std::move(*canonical));
            }
        } else if (S_ISREG(status.st_mode) && has_desktop_extension(name)) {
            pending_files_.push_back(child_path(directory, name));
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

// The desktop-entry reader: desktop entry files parsed into records, the
// localised and raw lookups, and the locale list of the environment.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace razavov {

// Locales, most wanted first: "LANG", then each piece of "LANGUAGES".
using LocaleList = std::vector<std::string>;

// One key of a group, unpacked: its raw value, escapes decoded, and the
// localised values the locale list can reach, by locale.
struct KeyEntry {
    std::string raw;
    std::map<std::string, std::string, std::less<>> localized;

    bool operator==(const KeyEntry&) const = default;
};

using EntryGroup = std::map<std::string, KeyEntry, std::less<>>;
using EntryGroupMap = std::map<std::string, EntryGroup, std::less<>>;

// The groups of an entry, ordered by name, each holding its keys ordered by
// name. The reader packs them into one table that never changes once built
// and that every copy of the record shares, so records are cheap to hold
// and to copy.
class EntryGroups {
    struct Table;

public:
    // A key of one group, as the table holds it; it and the texts it gives
    // are valid while some copy of these groups lives.
    class Key {
    public:
        std::string_view raw() const;
        // The value for exactly `locale`, when the table kept one.
        std::optional<std::string_view> localized(std::string_view locale) const;

    private:
        friend class EntryGroups;
        Key(const Table& table, std::size_t index) : table_(&table), index_(index) {}
        const Table* table_;
        std::size_t index_;
    };

    EntryGroups() = default;
    // Packs groups built in memory.
    EntryGroups(const EntryGroupMap& groups); // NOLINT(google-explicit-constructor): a map is a set of groups

    bool contains(std::string_view group) const;
    std::optional<Key> find(std::string_view group, std::string_view key) const;
    // Every group and key again as maps, for looking at the whole.
    EntryGroupMap unpacked() const;

    bool operator==(const EntryGroups& other) const;

private:
    friend class EntryTableBuilder;
    explicit EntryGroups(std::shared_ptr<const Table> table) : table_(std::move(table)) {}

    std::shared_ptr<const Table> table_;
};

// One parsed desktop entry file.
struct EntryRecord {
    std::string app_id;                        // the desktop file id, UTF-8
    // As the walk found it, not canonical; its bytes only, since a
    // std::filesystem::path also keeps a list of its components (48 bytes
    // each), in every record and in every copy a message makes of one.
    std::string path;
    std::optional<std::string> gettext_domain; // from "X-Ubuntu-Gettext-Domain"
    EntryGroups groups;

    bool operator==(const EntryRecord&) const = default;
};

// The locale list of the process environment.
LocaleList environment_locales();

// Parses `text`, the whole content of the file at `path`. Rejects (nullopt)
// text that is not valid UTF-8, a path that gives no UTF-8 app id, and a
// file that is not a key file: a line that is neither blank, a comment
// ('#' after optional white space), a group header ('[' first, with a
// closing ']') nor a key with '=' and a non-empty name, or a key before the
// first group. A repeated group carries on the first; a repeated key, or
// the same key and locale again, takes the later value. A key exists through
// its plain line: localised lines of a key without one are dropped.
std::optional<EntryRecord> parse_entry(const std::filesystem::path& path, std::string_view text,
                                       const LocaleList& locales);

// The localised value of `key` in `group`, with the gettext fallback.
std::optional<std::string> localized_value(const EntryRecord& entry, std::string_view group,
                                           std::string_view key, const LocaleList& locales);

// The localised value of `key` in `group` as the record holds it, without
// the gettext fallback (the same as localized_value for a record without a
// gettext domain), viewing into the record.
std::optional<std::string_view> held_localized_value(const EntryRecord& entry, std::string_view group,
                                                     std::string_view key, const LocaleList& locales);

// The raw value of `key` in `group`, viewing into the record; nullopt when
// either is missing.
std::optional<std::string_view> raw_value(const EntryRecord& entry, std::string_view group, std::string_view key);

} // namespace razavov

// The packed table of an entry's groups: building it, looking into it and
// comparing two of them.
#include "platform/entry_table.hpp"

#include <numeric>
#include <utility>

namespace razavov {

void append_decoded(std::string_view value, std::string& out)
{
    // Values without any backslash, the common case, are appended whole without the loop.
    const auto first = value.find('\\');
    if (first == std::string_view::npos) {
        out.append(value);
        return;
    }
    out.append(value.substr(0, first));
    for (std::size_t i = first; i < value.size(); ++i) {
        const char c = value[i];
        // A lone backslash at the very end of the value has nothing to escape and is kept as it
        // is.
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
        // An unknown escape keeps its backslash, and `continue` skips the `++i` below, so the next
        // character is handled on its own: "\q" stays "\q".
        default: out.push_back('\\'); continue;
        }
        // Steps past the escape's second character, which the switch has already turned into one
        // byte.
        ++i;
    }
}

EntryGroups EntryTableBuilder::build()
{
    // Each header's rank among the distinct group names, so that lines
    // compare their groups as numbers: a repeated group shares the rank.
    header_order_.resize(headers_.size());
    std::iota(header_order_.begin(), header_order_.end(), std::size_t{0});
    std::stable_sort(header_order_.begin(), header_order_.end(),
                     [&](std::size_t a, std::size_t b) { return headers_[a] < headers_[b]; });
    ranks_.resize(headers_.size());
    std::size_t rank = 0;
    // Neighbours in sorted order share a rank when their names are equal. Headers [B, A, B] sort
    // to indices [1, 0, 2], giving ranks_ = [1, 0, 1].
    for (std::size_t i = 0; i < header_order_.size(); ++i) {
        if (i > 0 && headers_[header_order_[i]] != headers_[header_order_[i - 1]]) {
            ++rank;
        }
        ranks_[header_order_[i]] = rank;
    }
    for (auto& line : lines_) {
        line.rank = ranks_[line.group];
    }

    // Lines of one group come first by rank, then its header lines, then by key, with the prefix
    // as a cheap first comparison. A key's plain lines come before its localised ones, then by
    // locale, and file order breaks the remaining ties. That last tie-break puts the later
    // duplicate last in its run, which is the one the packing below keeps.
    std::sort(lines_.begin(), lines_.end(), [](const Line& a, const Line& b) {
        if (a.rank != b.rank) {
            return a.rank < b.rank;
        }
        if (a.header != b.header) {
            // Two header lines of one rank fall through to later fields. Those fields are all
            // defaults for a header line, so neither of the two sorts before the other.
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
    // Clearing the builder's own layout keeps its capacity for the next file.
    table.clear();

    const std::string_view values(values_);
    const auto value_of = [&](const Line& line) { return values.substr(line.value.offset, line.value.size); };
    const std::size_t count = lines_.size();
    std::size_t i = 0;
    while (i < count) {
        const std::size_t group = lines_[i].rank;
        // One slot per rank, so a repeated group header yields a single group holding the keys of
        // every repetition.
        EntryGroups::Table::Group slot{.name = table.append(headers_[lines_[i].group]),
                                       .first_key = EntryGroups::Table::index(table.keys.size())};
        // Sorting put this group's header lines, one for each repetition, before its keys; they
        // carry no key and are skipped.
        while (i < count && lines_[i].rank == group && lines_[i].header) {
            ++i;
        }
        while (i < count && lines_[i].rank == group) {
            const auto key = lines_[i].key;
            std::size_t end = i;
            // [i, end) is the run of every line of this key, plain lines first and then localised
            // ones by locale.
            while (end < count && lines_[end].rank == group && lines_[end].key == key) {
                ++end;
            }
            std::size_t plain_end = i;
            while (plain_end < end && !lines_[plain_end].localized) {
                ++plain_end;
            }
            // A key that has only localised lines gets no slot, and its localised values are
            // dropped with it.
            if (plain_end > i) {
                // The last plain line in file order wins: "Name=A", "Name[de]=B", "Name=C" give
                // raw "C" and one localised value, de=B.
                EntryGroups::Table::Key key_slot{.name = table.append(key),
                                                 .raw = table.append(value_of(lines_[plain_end - 1])),
                                                 .first_localized = EntryGroups::Table::index(table.localized.size())};
                for (std::size_t j = plain_end; j < end;) {
                    std::size_t same = j;
                    // [j, same) holds one locale's lines, and the value of the last of them in
                    // file order is the one kept.
                    while (same < end && lines_[same].locale == lines_[j].locale) {
                        ++same;
                    }
                    table.localized.push_back(
                        {table.append(lines_[j].locale), table.append(value_of(lines_[same - 1]))});
                    j = same;
                }
                key_slot.end_localized = EntryGroups::Table::index(table.localized.size());
                table.keys.push_back(key_slot);
            }
            i = end;
        }
        slot.end_key = EntryGroups::Table::index(table.keys.size());
        table.groups.push_back(slot);
    }
    // The table copies the layout into its single block, so packed_ stays with the builder for
    // reuse.
    return EntryGroups(std::make_shared<const EntryGroups::Table>(table));
}

EntryGroups EntryTableBuilder::pack(const EntryGroupMap& groups)
{
    EntryGroups::Table::Layout table;
    // Lookups binary-search these slots, so they find names only if the map yields groups, keys
    // and locales in ascending byte order.
    for (const auto& [group_name, group] : groups) {
        EntryGroups::Table::Group slot{.name = table.append(group_name), .first_key = EntryGroups::Table::index(table.keys.size())};
        for (const auto& [key_name, key] : group) {
            EntryGroups::Table::Key key_slot{.name = table.append(key_name),
                                             .raw = table.append(key.raw),
                                             .first_localized = EntryGroups::Table::index(table.localized.size())};
            for (const auto& [locale, value] : key.localized) {
                table.localized.push_back({table.append(locale), table.append(value)});
            }
            key_slot.end_localized = EntryGroups::Table::index(table.localized.size());
            table.keys.push_back(key_slot);
        }
        slot.end_key = EntryGroups::Table::index(table.keys.size());
        table.groups.push_back(slot);
    }
    return EntryGroups(std::make_shared<const EntryGroups::Table>(table));
}

EntryGroups::EntryGroups(const EntryGroupMap& groups) : EntryGroups(EntryTableBuilder::pack(groups)) {}

bool EntryGroups::contains(std::string_view group) const
{
    // A null table, as held by a default EntryGroups, contains no group.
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
    // Binary search runs only within this group's run of keys [first_key, end_key).
    const auto found_key =
        table_->find(table_->keys(), slot.first_key, slot.end_key, key, [](const Table::Key& k) { return k.name; });
    if (!found_key) {
        return std::nullopt;
    }
    return Key(*table_, *found_key);
}

std::string_view EntryGroups::Key::raw() const
{
    // The view points into the table's block, not into a copy.
    return table_->view(table_->keys()[index_].raw);
}

std::optional<std::string_view> EntryGroups::Key::localized(std::string_view locale) const
{
    const auto& slot = table_->keys()[index_];
    // Only an exact locale match is found here; no fallback to a shorter locale is tried.
    const auto found = table_->find(table_->localized(), slot.first_localized, slot.end_localized, locale,
                                    [](const Table::Localized& l) { return l.locale; });
    if (!found) {
        return std::nullopt;
    }
    return table_->view(table_->localized()[*found].value);
}

EntryGroupMap EntryGroups::unpacked() const
{
    // Each view is copied into an owned string, so the map outlives the table.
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
    // Catches both a shared table and two null ones without comparing any text.
    if (table_ == other.table_) {
        return true;
    }
    // A null table compares as an empty one, so a default EntryGroups equals one that holds no
    // groups.
    static const Table empty;
    const Table& a = table_ ? *table_ : empty;
    const Table& b = other.table_ ? *other.table_ : empty;
    // Tables are laid out by their content alone, so equal content means
    // equal slots, whatever the offsets into the text.
    const auto same = [&](Table::Span x, Table::Span y) { return a.view(x) == b.view(y); };
    const auto a_groups = a.groups(), b_groups = b.groups();
    const auto a_keys = a.keys(), b_keys = b.keys();
    const auto a_localized = a.localized(), b_localized = b.localized();
    // The four-iterator std::equal also requires equal slot counts, and the run bounds are
    // compared index for index, not only the text.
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

} // namespace razavov

// The packed table of an entry's groups, and the builder that fills it from
// the lines of one file in the order they come. Only the reader and the
// table's own code look inside it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop_entry.hpp"

namespace razavov {

// Appends `value` to `out` with \s, \n, \t, \r and \\ decoded; any other
// backslash stays.
void append_decoded(std::string_view value, std::string& out);

// The table is three arrays of slots over one text: groups by name, each
// naming its run of keys; keys by name within their group, each naming its
// run of localised values; localised values by locale within their key.
// All four live in one block of memory. Offsets, sizes and slot numbers
// take 32 bits, half the slots' room, since every entry of a long list has
// a table: a table that would pass that is refused with std::length_error
// (the catalogues skip the file).
struct EntryGroups::Table {
    using Index = std::uint32_t;
    static Index index(std::size_t value)
    {
        if (value > std::numeric_limits<Index>::max()) {
            throw std::length_error("a desktop entry too large for its table");
        }
        return static_cast<Index>(value);
    }

    struct Span {
        Index offset = 0;
        Index size = 0;
    };
    struct Group {
        Span name;
        Index first_key = 0;
        Index end_key = 0;
    };
    struct Key {
        Span name;
        Span raw;
        Index first_localized = 0;
        Index end_localized = 0;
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
            const Index size = index(piece.size());
            const Index end = index(text.size() + piece.size());
            text.append(piece);
            return {end - size, size};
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
                          .value = {EntryGroups::Table::index(offset),
                                    EntryGroups::Table::index(values_.size() - offset)}});
    }

    EntryGroups build();

    static EntryGroups pack(const EntryGroupMap& groups);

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

} // namespace razavov

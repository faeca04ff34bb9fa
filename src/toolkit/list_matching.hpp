// Which rows a list keeps from one tree to the next. The items of a new tree
// are matched against the rows kept from the last ones, keys first, then
// position; the longest run of kept rows already in order stays and the
// others move. Pure logic without widgets: the GTK list applies the plan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace razavov::toolkit {

// A row a list keeps, as the trees so far have left it.
struct KeptRow {
    std::string_view key; // empty: the row goes by position
    bool shown = false;   // the last tree showed it; otherwise it waits hidden
    std::uint64_t last_shown = 0; // the number of the last tree that showed it
};

// What the next tree does to the kept rows, each told by its index among them.
struct RowPlan {
    static constexpr std::size_t made = std::numeric_limits<std::size_t>::max();

    // One row of the list after the tree: the row of item `index` of the
    // tree, or the kept row `index`, which waits hidden.
    struct Place {
        bool item;
        std::size_t index;
        bool operator==(const Place&) const = default;
    };

    std::vector<std::size_t> taken; // for each item, the kept row it takes, or `made`
    std::vector<bool> keyed;        // for each item, whether its row goes by its key
    std::vector<bool> moved;        // for each item, whether its row is new or moves
    std::vector<Place> order;       // every row after the tree, in order
    std::vector<std::size_t> dropped; // kept rows that go
};

// Matches `count` items, the first of them with the given `keys` (an empty
// key, or one met before in the same tree, goes by position), against the
// rows `kept` in the order they stand. An item with a key takes the row of
// that key; the others take the shown rows without one, in order. A row
// with a key that the tree leaves out waits hidden where it stood; a row
// without one goes. Past `most` rows in all, the hidden rows go too, those
// shown longest ago first.
RowPlan match_rows(std::span<const KeptRow> kept, std::span<const std::string> keys, std::size_t count,
                   std::size_t most);

} // namespace razavov::toolkit

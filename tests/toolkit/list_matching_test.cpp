// Matching a new tree's items against the rows a list keeps: keys first,
// then position, the longest run already in order kept and the rest moved,
// rows left out hidden or dropped within the bound.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "toolkit/list_matching.hpp"

namespace razavov::toolkit {
namespace {

// The kept rows, in the order they stand: a letter is a row with that key,
// a digit a row that goes by position (the digit names it), a row in
// brackets waits hidden, and "@n" says which tree last showed it (shown
// rows: the last tree, 10).
struct Kept {
    std::vector<std::string> names;
    std::vector<std::string> keys;
    std::vector<KeptRow> rows;
};

Kept parse_kept(const std::string& text)
{
    Kept kept;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        KeptRow row{.shown = true, .last_shown = 10};
        if (word.front() == '(') {
            row.shown = false;
            row.last_shown = 0;
            word = word.substr(1, word.size() - 2);
            if (const auto at = word.find('@'); at != std::string::npos) {
                row.last_shown = std::stoul(word.substr(at + 1));
                word.resize(at);
            }
        }
        kept.names.push_back(word);
        kept.keys.push_back(std::isdigit(static_cast<unsigned char>(word.front())) ? std::string() : word);
        kept.rows.push_back(row);
    }
    for (std::size_t k = 0; k < kept.rows.size(); ++k) {
        kept.rows[k].key = kept.keys[k];
    }
    return kept;
}

// The new tree's keys: "-" is an item without one.
std::vector<std::string> parse_items(const std::string& text)
{
    std::vector<std::string> keys;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        keys.push_back(word == "-" ? std::string() : word);
    }
    return keys;
}

// The rows after the tree, in order: a kept row by its name ("^" in front
// when it moves, in brackets when it waits hidden), a new row as "+" and
// its key ("+-" without one); then the kept rows dropped.
std::string describe(const RowPlan& plan, const Kept& kept, const std::vector<std::string>& keys)
{
    std::string text;
    for (const auto& place : plan.order) {
        text += text.empty() ? "" : " ";
        if (!place.item) {
            text += "(" + kept.names[place.index] + ")";
        } else if (plan.taken[place.index] == RowPlan::made) {
            text += "+" + (plan.keyed[place.index] ? keys[place.index] : std::string("-"));
        } else {
            text += (plan.moved[place.index] ? "^" : "") + kept.names[plan.taken[place.index]];
        }
    }
    text += " / dropped:";
    for (const std::size_t k : plan.dropped) {
        text += " " + kept.names[k];
    }
    return text;
}

struct Case {
    const char* what;
    const char* kept;
    const char* items;
    std::size_t most;
    const char* expected;
};

TEST(ListMatching, KeysFirstThenPositionTheLongestRunInOrderStays)
{
    const std::vector<Case> cases{
        {"nothing changes", "a b c", "a b c", 100, "a b c / dropped:"},
        {"a first tree", "", "a - b", 100, "+a +- +b / dropped:"},
        {"a filter hides some where they stand", "a b c d e", "b d", 100, "(a) b (c) d (e) / dropped:"},
        {"and shows them again", "(a) b (c) d (e)", "a b c d e", 100, "a b c d e / dropped:"},
        {"one moves to the front", "a b c d e", "e a b c d", 100, "^e a b c d / dropped:"},
        {"one moves to the end", "a b c d e", "b c d e a", 100, "b c d e ^a / dropped:"},
        {"they turn round", "a b c d", "d c b a", 100, "^d ^c ^b a / dropped:"},
        {"a new one and one without a key", "a b", "a - x b", 100, "a +- +x b / dropped:"},
        {"rows without a key go by position", "a 1 2 b", "- a - b", 100, "^1 a 2 b / dropped:"},
        {"a row without a key that the tree leaves out goes", "a 1 2", "a -", 100, "a 1 / dropped: 2"},
        {"a key met twice: the second goes by position", "a b", "a a b", 100, "a +- b / dropped:"},
        {"and drawn again keeps both", "a 1 b", "a a b", 100, "a 1 b / dropped:"},
        {"a key met twice, moved", "a 1 b", "b a a", 100, "^b a 1 / dropped:"},
        {"a hidden row takes its key back before a repeat", "(a) 1 b", "a a b", 100, "a 1 b / dropped:"},
        {"a search keeps every row within the most", "a b c d", "b", 4, "(a) b (c) (d) / dropped:"},
        {"past the most, the row shown longest ago goes", "a (b@3) (c@1) (d@2)", "a e", 4,
         "a (b) (d) +e / dropped: c"},
        {"a tree of the most items hides nothing", "a b (c@1)", "a b d", 3, "a b +d / dropped: c"},
        {"rows left out by a tree of the most items go", "a b c", "c d e", 3, "c +d +e / dropped: a b"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const Kept kept = parse_kept(test.kept);
        const std::vector<std::string> keys = parse_items(test.items);
        const RowPlan plan = match_rows(kept.rows, keys, keys.size(), test.most);
        EXPECT_EQ(describe(plan, kept, keys), test.expected);
    }
}

// Items past the keys given go by position, as items without a key do.
TEST(ListMatching, ItemsPastTheKeysGoByPosition)
{
    const Kept kept = parse_kept("a 1");
    const std::vector<std::string> keys{"a"};
    const RowPlan plan = match_rows(kept.rows, keys, 3, 100);
    EXPECT_EQ(describe(plan, kept, {"a", "", ""}), "a 1 +- / dropped:");
}

} // namespace
} // namespace razavov::toolkit

// Matching a new tree's items against a list's kept rows: see list_matching.hpp.
#include "toolkit/list_matching.hpp"

#include <algorithm>
#include <unordered_map>

namespace razavov::toolkit {

namespace {

// The items whose kept rows stay where they are: the longest run of them
// whose rows already stand in the tree's order.
std::vector<bool> longest_run_in_order(const std::vector<std::size_t>& taken)
{
    // tails[n] is the item that ends the best run of n + 1 found so far;
    // before[i] the item before i in the run that ends at i.
    std::vector<std::size_t> tails;
    std::vector<std::size_t> before(taken.size(), RowPlan::made);
    for (std::size_t i = 0; i < taken.size(); ++i) {
        if (taken[i] == RowPlan::made) {
            continue;
        }
        const auto at = std::lower_bound(tails.begin(), tails.end(), taken[i],
                                         [&](std::size_t tail, std::size_t row) { return taken[tail] < row; });
        if (at != tails.begin()) {
            before[i] = *(at - 1);
        }
        if (at == tails.end()) {
            tails.push_back(i);
        } else {
            *at = i;
        }
    }
    std::vector<bool> stays(taken.size(), false);
    for (std::size_t i = tails.empty() ? RowPlan::made : tails.back(); i != RowPlan::made; i = before[i]) {
        stays[i] = true;
    }
    return stays;
}

} // namespace

RowPlan match_rows(std::span<const KeptRow> kept, std::span<const std::string> keys, std::size_t count,
                   std::size_t most)
{
    RowPlan plan;
    plan.taken.assign(count, RowPlan::made);
    plan.keyed.assign(count, false);

    // A key maps to its kept row, or to `made` once a new row took it.
    std::unordered_map<std::string_view, std::size_t> by_key;
    by_key.reserve(kept.size() + count);
    std::vector<std::size_t> by_position;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (!kept[k].key.empty()) {
            by_key.emplace(kept[k].key, k);
        } else if (kept[k].shown) {
            by_position.push_back(k);
        }
    }
    std::vector<std::size_t> item_of(kept.size(), RowPlan::made);
    std::size_t next_by_position = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view key = i < keys.size() ? std::string_view(keys[i]) : std::string_view();
        if (!key.empty()) {
            const auto [at, unseen] = by_key.try_emplace(key, RowPlan::made);
            if (unseen) {
                plan.keyed[i] = true;
            } else if (at->second != RowPlan::made && item_of[at->second] == RowPlan::made) {
                plan.keyed[i] = true;
                plan.taken[i] = at->second;
            }
        }
        // A key met twice in one tree counts once: the others go by position.
        if (!plan.keyed[i] && next_by_position < by_position.size()) {
            plan.taken[i] = by_position[next_by_position++];
        }
        if (plan.taken[i] != RowPlan::made) {
            item_of[plan.taken[i]] = i;
        }
    }

    // What the tree leaves out: rows by position go, rows with a key wait
    // hidden, as long as the list stays within `most` rows.
    std::vector<std::size_t> hidden;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (item_of[k] != RowPlan::made) {
            continue;
        }
        if (kept[k].key.empty()) {
            plan.dropped.push_back(k);
        } else {
            hidden.push_back(k);
        }
    }
    std::vector<bool> waits(kept.size(), false);
    const std::size_t room = most > count ? most - count : 0;
    if (hidden.size() > room) {
        std::stable_sort(hidden.begin(), hidden.end(),
                         [&](std::size_t a, std::size_t b) { return kept[a].last_shown < kept[b].last_shown; });
        plan.dropped.insert(plan.dropped.end(), hidden.begin(), hidden.end() - static_cast<std::ptrdiff_t>(room));
        hidden.erase(hidden.begin(), hidden.end() - static_cast<std::ptrdiff_t>(room));
        std::sort(plan.dropped.begin(), plan.dropped.end());
    }
    for (const std::size_t k : hidden) {
        waits[k] = true;
    }

    // Walking the kept rows in order: a hidden row stays where it was, and
    // before each row that stays come the new and moved ones before it.
    const std::vector<bool> stays = longest_run_in_order(plan.taken);
    plan.moved.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        plan.moved[i] = !stays[i];
    }
    plan.order.reserve(count + hidden.size());
    std::size_t next = 0;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (waits[k]) {
            plan.order.push_back({false, k});
        } else if (item_of[k] != RowPlan::made && stays[item_of[k]]) {
            for (; next <= item_of[k]; ++next) {
                plan.order.push_back({true, next});
            }
        }
    }
    for (; next < count; ++next) {
        plan.order.push_back({true, next});
    }
    return plan;
}

} // namespace razavov::toolkit

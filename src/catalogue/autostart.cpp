#include "catalogue/autostart.hpp"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "catalogue/entry_files.hpp"
#include "platform/text.hpp"
#include "platform/xdg.hpp"

namespace razavov {

namespace {

const std::filesystem::path system_fallback = "/etc/xdg/autostart";

// Byte order as unsigned bytes, the shorter of a prefix pair first: what
// std::string_view's comparison gives.
bool bytes_before(std::string_view a, std::string_view b) { return a.compare(b) < 0; }

} // namespace

std::vector<std::filesystem::path> autostart_directories(AutostartLocation location)
{
    if (location == AutostartLocation::User) {
        auto home = xdg::config_home();
        if (!home) {
            return {};
        }
        return {*home / "autostart"};
    }
    std::vector<std::filesystem::path> directories;
    const char* value = std::getenv("XDG_CONFIG_DIRS");
    if (value != nullptr && valid_utf8(value)) {
        // Empty and relative pieces would name directories below the
        // working directory; they are left out.
        for (const auto piece : split_at(value, ':')) {
            if (piece.starts_with('/')) {
                directories.push_back(std::filesystem::path(piece) / "autostart");
            }
        }
    }
    if (directories.empty()) {
        directories.push_back(system_fallback);
    }
    return directories;
}

std::vector<EntryRecord> load_autostart_entries(AutostartLocation location, LocaleList locales)
{
    std::vector<EntryRecord> entries;
    for_each_entry(autostart_directories(location), locales, [&](EntryRecord&& entry) {
        entries.push_back(std::move(entry));
    });
    // The state keeps the list for the whole run: not the room its growth left.
    entries.shrink_to_fit();
    if (entries.size() < 2) {
        return entries;
    }

    // Each name once, not twice per comparison: a name may cost a gettext
    // lookup. Only those are copied; the others are read in the records.
    struct Sorted {
        std::string_view name;
        std::size_t index;
    };
    std::vector<std::string> translated;
    translated.reserve(entries.size()); // views into its strings must stay put
    std::vector<Sorted> order;
    order.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const EntryRecord& entry = entries[i];
        std::string_view name;
        if (entry.gettext_domain) {
            name = translated.emplace_back(display_name(entry, locales));
        } else {
            name = held_localized_value(entry, "Desktop Entry", "Name", locales).value_or(entry.app_id);
        }
        order.push_back({name, i});
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Sorted& a, const Sorted& b) { return bytes_before(a.name, b.name); });

    // Each record to the place the sort gave it, in the list itself: along
    // each cycle of the order, every record moves once.
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start].index == start) {
            continue;
        }
        EntryRecord first = std::move(entries[start]);
        std::size_t at = start;
        while (order[at].index != start) {
            const std::size_t from = order[at].index;
            entries[at] = std::move(entries[from]);
            order[at].index = at;
            at = from;
        }
        entries[at] = std::move(first);
        order[at].index = at;
    }
    return entries;
}

std::string display_name(const EntryRecord& entry, const LocaleList& locales)
{
    if (auto name = localized_value(entry, "Desktop Entry", "Name", locales)) {
        return std::move(*name);
    }
    return entry.app_id;
}

bool compare_display_names(const EntryRecord& a, const EntryRecord& b, const LocaleList& locales)
{
    return bytes_before(display_name(a, locales), display_name(b, locales));
}

} // namespace razavov

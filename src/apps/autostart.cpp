/*
 * Finds the autostart directories of the user or the system and loads their desktop entries sorted
 * by display name. The user location is the configuration home's autostart subdirectory alone, and
 * the system location is read from XDG_CONFIG_DIRS with a fallback. Entries come through
 * for_each_entry. Each display name is then computed once, and an index order is sorted before the
 * records move into place.
 */
#include "apps/autostart.hpp"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "apps/entry_files.hpp"
#include "platform/desktop_entry_text.hpp"
#include "platform/xdg.hpp"

namespace razavov {

namespace {

// Used only when XDG_CONFIG_DIRS yields no absolute piece, so System never returns an empty list.
const std::filesystem::path system_fallback = "/etc/xdg/autostart";

// Byte order as unsigned bytes, the shorter of a prefix pair first: what
// std::string_view's comparison gives.
bool bytes_before(std::string_view a, std::string_view b) { return a.compare(b) < 0; }

} // namespace

std::vector<std::filesystem::path> autostart_directories(AutostartLocation location)
{
    if (location == AutostartLocation::User) {
        auto home = xdg::config_home();
        // With no configuration home, the list is empty and nothing is read.
        if (!home) {
            return {};
        }
        return {*home / "autostart"};
    }
    std::vector<std::filesystem::path> directories;
    const char* value = std::getenv("XDG_CONFIG_DIRS");
    // A value that is not valid UTF-8 is ignored whole, as if unset.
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
    // Zero or one entry is already sorted, so no names are computed.
    if (entries.size() < 2) {
        return entries;
    }

    // Each name once, not twice per comparison: a name may cost a gettext
    // lookup.
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const auto& entry : entries) {
        names.push_back(display_name(entry, locales));
    }
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // stable_sort keeps equal names in walk order: names "b", "a", "b" give the order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return bytes_before(names[a], names[b]); });

    std::vector<EntryRecord> sorted;
    sorted.reserve(entries.size());
    for (const auto index : order) {
        // Each index appears once in order, so each record is moved out exactly once.
        sorted.push_back(std::move(entries[index]));
    }
    return sorted;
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
    // Computes both names on every call, unlike the cached names of the sort.
    return bytes_before(display_name(a, locales), display_name(b, locales));
}

} // namespace razavov

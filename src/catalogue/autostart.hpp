// The autostart catalogue: the user's and the system's autostart
// directories and the entries read from them, sorted by display name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop_entry.hpp"

namespace razavov {

enum class AutostartLocation : std::uint8_t { User, System };

// The directories of a location, in order. For `User` it is empty when no
// configuration home can be formed; callers then add, write and remove
// nothing. For `System` it is never empty.
std::vector<std::filesystem::path> autostart_directories(AutostartLocation location);

// Every desktop entry that could be read from the location's directories,
// in a stable sort by display name.
std::vector<EntryRecord> load_autostart_entries(AutostartLocation location, LocaleList locales);

// The localised Name of "Desktop Entry", else the app id.
std::string display_name(const EntryRecord& entry, const LocaleList& locales);

// True when a's display name sorts strictly before b's, byte by byte.
bool compare_display_names(const EntryRecord& a, const EntryRecord& b, const LocaleList& locales);

} // namespace razavov

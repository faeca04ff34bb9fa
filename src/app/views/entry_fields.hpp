// The fields of a desktop entry that the rows show: the raw command line and
// icon name, with what stands in when they are missing.
#pragma once

#include <string>

#include "platform/desktop_entry.hpp"

namespace razavov {

// The raw "Exec" of "Desktop Entry", or the empty text.
inline std::string entry_command(const EntryRecord& entry)
{
    const auto exec = raw_value(entry, "Desktop Entry", "Exec");
    return exec ? std::string(*exec) : std::string();
}

// The raw "Icon" of "Desktop Entry", or "application-default".
inline std::string entry_icon(const EntryRecord& entry)
{
    const auto icon = raw_value(entry, "Desktop Entry", "Icon");
    return icon ? std::string(*icon) : std::string("application-default");
}

} // namespace razavov

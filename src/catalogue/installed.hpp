// The installed applications that may be added to autostart.
#pragma once

#include <vector>

#include "platform/desktop_entry.hpp"

namespace razavov {

// The entries of the application directories, one per application, in walk
// order, without those that name no command, are applets, or that the
// session's desktop should not show.
std::vector<EntryRecord> installed_applications(LocaleList locales);

} // namespace razavov

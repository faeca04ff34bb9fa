#include "catalogue/installed.hpp"

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "catalogue/entry_files.hpp"
#include "platform/text.hpp"
#include "platform/xdg.hpp"

namespace razavov {

namespace {

constexpr std::string_view main_group = "Desktop Entry";

// The session's desktop name, used whole; unset, empty or not UTF-8 count
// as no desktop name.
std::optional<std::string> session_desktop()
{
    const char* value = std::getenv("XDG_SESSION_DESKTOP");
    if (value == nullptr || value[0] == '\0' || !valid_utf8(value)) {
        return std::nullopt;
    }
    return std::string(value);
}

// True when some non-empty piece of the semicolon list equals `desktop`.
bool names_desktop(std::string_view list, std::string_view desktop)
{
    for (const auto piece : split_at(list, ';')) {
        if (!piece.empty() && piece == desktop) {
            return true;
        }
    }
    return false;
}

bool shown_in(const EntryRecord& entry, std::string_view desktop)
{
    if (const auto only = raw_value(entry, main_group, "OnlyShowIn"); only && !names_desktop(*only, desktop)) {
        return false;
    }
    const auto not_in = raw_value(entry, main_group, "NotShowIn");
    return !(not_in && names_desktop(*not_in, desktop));
}

} // namespace

std::vector<EntryRecord> installed_applications(LocaleList locales)
{
    const auto desktop = session_desktop();
    std::vector<EntryRecord> result;
    std::set<std::string, std::less<>> seen; // identities of accepted entries only

    for_each_entry(xdg::default_application_directories(), locales, [&](EntryRecord&& entry) {
        const auto flatpak = raw_value(entry, main_group, "X-Flatpak");
        const std::string_view identity = flatpak ? *flatpak : std::string_view(entry.app_id);
        if (seen.contains(identity)) {
            return;
        }
        if (!raw_value(entry, main_group, "Exec") || raw_value(entry, main_group, "X-DesktopApplet")) {
            return;
        }
        if (desktop && !shown_in(entry, *desktop)) {
            return;
        }
        std::string accepted(identity);
        result.push_back(std::move(entry));
        seen.insert(std::move(accepted));
    });
    // The state keeps the list for the whole run: not the room its growth left.
    result.shrink_to_fit();
    return result;
}

} // namespace razavov

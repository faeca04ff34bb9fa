// Feeds arbitrary bytes to the desktop-entry reader. The first line of the
// input is the file's path below /usr/share/applications, the rest its
// text; every value of an accepted record is then looked up again. The two
// UTF-8 checks are held against each other on the whole input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/desktop_entry.hpp"
#include "platform/text.hpp"

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace razavov;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto feed = input.find('\n');
    const auto name = input.substr(0, feed);
    const auto text = feed == std::string_view::npos ? std::string_view() : input.substr(feed + 1);

    // The vector check and the byte-wise one must agree on every input.
    check(valid_utf8(input) == detail::valid_utf8_bytewise(input));

    static const LocaleList locales = {"de_DE.UTF-8", "sr@latin", "pt_BR", ""};
    const auto entry = parse_entry(std::string("/usr/share/applications/") + std::string(name), text, locales);
    if (!entry) {
        return 0;
    }
    check(!entry->app_id.empty() && valid_utf8(entry->app_id));
    const auto groups = entry->groups.unpacked();
    // Packing what was unpacked gives the same table.
    check(EntryGroups(groups) == entry->groups);
    for (const auto& [group_name, group] : groups) {
        check(valid_utf8(group_name) && entry->groups.contains(group_name));
        for (const auto& [key_name, key] : group) {
            check(!key_name.empty() && valid_utf8(key_name) && valid_utf8(key.raw));
            const auto raw = raw_value(*entry, group_name, key_name);
            check(raw && *raw == key.raw);
            for (const auto& [locale, value] : key.localized) {
                check(entry->groups.find(group_name, key_name)->localized(locale) == value);
            }
            // Without a domain the lookup never leaves the record.
            if (!entry->gettext_domain) {
                const auto value = localized_value(*entry, group_name, key_name, locales);
                check(value.has_value() && valid_utf8(*value));
            }
        }
    }
    return 0;
}

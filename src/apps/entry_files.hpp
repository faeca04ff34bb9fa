// The one loop both catalogues share: walk directories, read each desktop
// file whole and parse it; files that cannot be read or parsed are skipped
// here, without a word, and nowhere else.
#pragma once

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop_entry.hpp"
#include "platform/desktop_entry_text.hpp"

namespace razavov {

// One file that cannot be read or parsed, for whatever reason (memory
// running out among them), never ends the load of the others.
template <typename OnEntry>
void for_each_entry(std::vector<std::filesystem::path> directories, const LocaleList& locales, OnEntry&& on_entry)
{
    auto walk = walk_desktop_files(std::move(directories));
    std::string text; // reused: one buffer for the whole walk
    while (auto file = walk.next()) {
        std::optional<EntryRecord> entry;
        try {
            if (read_whole_file(*file, text)) {
                entry = parse_entry(std::move(*file), text, locales);
            }
        } catch (const std::exception&) {
            text = std::string(); // whatever it held is given back
            continue;
        }
        if (entry) {
            on_entry(std::move(*entry));
        }
    }
}

} // namespace razavov

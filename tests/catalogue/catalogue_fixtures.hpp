// Small helpers shared by the catalogue's tests: desktop entry text and
// what a list of records is made of.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop_entry.hpp"

namespace razavov::test {

// A file holding `lines` in its "Desktop Entry" group.
inline std::string desktop_entry(std::string_view lines) { return "[Desktop Entry]\n" + std::string(lines); }

inline std::vector<std::filesystem::path> paths_of(const std::vector<EntryRecord>& entries)
{
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : entries) {
        paths.push_back(entry.path);
    }
    return paths;
}

} // namespace razavov::test

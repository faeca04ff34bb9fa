// "View in files": asks the desktop's file manager, over the session bus,
// to show a file in its folder.
#pragma once

#include <filesystem>
#include <string>

namespace razavov {

// The "file://" URI of an absolute path, its names percent-escaped byte by
// byte; empty and "." pieces are dropped, nothing is resolved. Empty for an
// empty or relative path.
std::string file_manager_uri(const std::filesystem::path& path);

// One blocking "ShowItems" call on a connection of its own, which is closed
// before it returns. Every failure is silent; a relative path sends nothing.
void show_in_file_manager(const std::filesystem::path& path);

} // namespace razavov

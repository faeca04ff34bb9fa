// "View in files": asks the desktop's file manager, over the session bus,
// to show a file in its folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace razavov {

// The "file://" URI of an absolute path, its names percent-escaped byte by
// byte; empty and "." pieces are dropped, nothing is resolved. Empty for an
// empty or relative path.
std::string file_manager_uri(const std::filesystem::path& path);

// How long one "View in files" may hold the window, connecting, signing in
// and waiting for the answer together: long enough for the bus to start a
// file manager on demand, short enough that a bus or a file manager that
// never answers leaves the window frozen only briefly.
inline constexpr std::chrono::seconds file_manager_patience{5};

// One blocking "ShowItems" call on a connection of its own, which is closed
// before it returns, all within `file_manager_patience`. Every failure is
// silent; a relative path sends nothing.
void show_in_file_manager(const std::filesystem::path& path);

} // namespace razavov

// File URIs of local paths: the path a "file:" URI names, and the URI that
// names a path.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace razavov {

// The local path of a "file:" URI whose host is absent or "localhost", each
// segment's percent-escapes decoded; nullopt for any other URI.
std::optional<std::filesystem::path> local_path_from_file_uri(std::string_view uri);

// The "file://" URI of an absolute path, its names percent-escaped byte by
// byte; empty and "." pieces are dropped, nothing is resolved. Empty for an
// empty or relative path.
std::string file_uri(const std::filesystem::path& path);

} // namespace razavov

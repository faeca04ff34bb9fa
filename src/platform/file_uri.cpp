// File URIs: percent-escapes decoded segment by segment, and written by
// GLib byte by byte.
#include "platform/file_uri.hpp"

#include <glib.h>

#include "platform/glib_handle.hpp"
#include "platform/text.hpp"

namespace razavov {

namespace {

// The scheme is the one part of a URI compared without regard to case.
bool is_file_scheme(std::string_view scheme)
{
    return scheme.size() == 4 && g_ascii_strncasecmp(scheme.data(), "file", scheme.size()) == 0;
}

// Appends `segment` with its escapes decoded. A NUL byte could not be part of
// a path handed to the system, so it makes the URI unusable.
bool append_percent_decoded(std::string& out, std::string_view segment)
{
    for (std::size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] != '%') {
            out += segment[i];
            continue;
        }
        if (i + 2 >= segment.size()) {
            return false;
        }
        const int high = g_ascii_xdigit_value(segment[i + 1]);
        const int low = g_ascii_xdigit_value(segment[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return false;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

} // namespace

std::optional<std::filesystem::path> local_path_from_file_uri(std::string_view uri)
{
    const std::size_t colon = uri.find(':');
    if (colon == std::string_view::npos || !is_file_scheme(uri.substr(0, colon))) {
        return std::nullopt;
    }
    std::string_view rest = uri.substr(colon + 1);
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.starts_with("//")) {
        const std::size_t path_start = rest.find('/', 2);
        const std::string_view host = rest.substr(2, path_start == std::string_view::npos ? rest.npos : path_start - 2);
        if (!host.empty() && host != "localhost") {
            return std::nullopt;
        }
        if (path_start == std::string_view::npos) {
            return std::nullopt;
        }
        rest = rest.substr(path_start);
    }
    if (!rest.starts_with('/')) {
        return std::nullopt;
    }
    std::string path;
    path.reserve(rest.size());
    for (const auto segment : split_at(rest.substr(1), '/')) {
        path += '/';
        if (!append_percent_decoded(path, segment)) {
            return std::nullopt;
        }
    }
    return std::filesystem::path(path);
}

std::string file_uri(const std::filesystem::path& path)
{
    const std::string_view bytes = path.native();
    if (bytes.empty() || bytes.front() != '/') {
        return {};
    }
    // Empty and "." pieces name nothing; every byte of the others but the
    // unreserved ones is escaped.
    std::string kept;
    for (const auto piece : split_at(bytes.substr(1), '/')) {
        if (!piece.empty() && piece != ".") {
            kept += '/';
            kept += piece;
        }
    }
    const glib::Memory<> escaped(g_uri_escape_string(kept.empty() ? "/" : kept.c_str(), "/", FALSE));
    return "file://" + std::string(escaped.get());
}

} // namespace razavov

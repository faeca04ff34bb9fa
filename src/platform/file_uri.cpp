// File URIs: percent-escapes decoded segment by segment, and written byte by
// byte.
#include "platform/file_uri.hpp"

#include <algorithm>

namespace razavov {

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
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
        const int high = hex_value(segment[i + 1]);
        const int low = hex_value(segment[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return false;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

bool unreserved(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

void append_escaped(std::string& uri, std::string_view name)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (unreserved(byte)) {
            uri += c;
        } else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 0x0F];
        }
    }
}

} // namespace

std::optional<std::filesystem::path> local_path_from_file_uri(std::string_view uri)
{
    const std::size_t colon = uri.find(':');
    if (colon == std::string_view::npos || !equals_ignoring_case(uri.substr(0, colon), "file")) {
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
    std::size_t start = 1;
    while (start <= rest.size()) {
        const std::size_t end = std::min(rest.find('/', start), rest.size());
        path += '/';
        if (!append_percent_decoded(path, rest.substr(start, end - start))) {
            return std::nullopt;
        }
        start = end + 1;
    }
    return std::filesystem::path(path);
}

std::string file_uri(const std::filesystem::path& path)
{
    const std::string_view bytes = path.native();
    if (bytes.empty() || bytes.front() != '/') {
        return {};
    }
    std::string uri;
    uri.reserve(bytes.size() + 7);
    uri += "file:///";
    bool first = true;
    std::size_t start = 1;
    while (start <= bytes.size()) {
        const std::size_t end = std::min(bytes.find('/', start), bytes.size());
        const std::string_view piece = bytes.substr(start, end - start);
        if (!piece.empty() && piece != ".") {
            if (!first) {
                uri += '/';
            }
            append_escaped(uri, piece);
            first = false;
        }
        start = end + 1;
    }
    return uri;
}

} // namespace razavov

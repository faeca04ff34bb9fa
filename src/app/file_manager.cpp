// "View in files" over the session-bus client.
#include "app/file_manager.hpp"

#include <algorithm>
#include <string_view>

#include "platform/session_bus.hpp"

namespace razavov {

namespace {

// Only ASCII letters, digits and the four marks "-._~" pass through unescaped; every other byte is
// escaped, UTF-8 continuation bytes included.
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
            // High nibble first, then low, in upper case: a space (0x20) becomes "%20", and the
            // two UTF-8 bytes of "é" become "%C3%A9".
            uri += hex[byte >> 4];
            uri += hex[byte & 0x0F];
        }
    }
}

} // namespace

std::string file_manager_uri(const std::filesystem::path& path)
{
    const std::string_view bytes = path.native();
    if (bytes.empty() || bytes.front() != '/') {
        return {};
    }
    std::string uri;
    // The eight-byte prefix stands in for the path's leading slash, so this reserve covers a path
    // with nothing to escape.
    uri.reserve(bytes.size() + 7);
    uri += "file:///";
    bool first = true;
    std::size_t start = 1;
    while (start <= bytes.size()) {
        const std::size_t end = std::min(bytes.find('/', start), bytes.size());
        const std::string_view piece = bytes.substr(start, end - start);
        if (!piece.empty() && piece != ".") {
            // A slash goes only between kept pieces, so a dropped piece leaves no doubled or
            // trailing slash.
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

void show_in_file_manager(const std::filesystem::path& path)
{
    const std::string uri = file_manager_uri(path);
    if (uri.empty()) {
        return;
    }
    // The window is frozen while this runs: the whole exchange is bounded.
    const auto deadline = session_bus::Clock::now() + file_manager_patience;
    // One deadline covers both opening the connection and the call, so together they stay within
    // file_manager_patience.
    auto connection = session_bus::Connection::open(deadline);
    if (!connection) {
        return;
    }
    // The reply, method return or error, tells the user nothing: dropped.
    const session_bus::MethodCall show_items{
        .destination = "org.freedesktop.FileManager1",
        .object_path = "/org/freedesktop/FileManager1",
        .interface_name = "org.freedesktop.FileManager1",
        .member = "ShowItems",
        .body = {std::vector<std::string>{uri}, std::string()},
    };
    // The body is a one-item URI array followed by an empty string.
    connection->call(show_items, deadline);
}

} // namespace razavov

// Adding a script: from the chooser's answer to a new autostart entry.
#include "app/add_script.hpp"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "platform/desktop_entry_text.hpp"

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
bool append_decoded(std::string& out, std::string_view segment)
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

// The last name of the path: empty and "." pieces do not count, and ".."
// (or the root alone) leaves the path without one.
std::optional<std::string> last_name(std::string_view path)
{
    std::optional<std::string_view> last;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view piece = path.substr(start, end - start);
        if (!piece.empty() && piece != ".") {
            last = piece;
        }
        start = end + 1;
    }
    if (!last || *last == "..") {
        return std::nullopt;
    }
    return std::string(*last);
}

// A character no entry may hold in a value: a C0 control other than the tab,
// line feed and carriage return that string values escape, DEL, or a C1
// control (U+0080 to U+009F, two bytes in UTF-8). Such a name could only be
// written as an invalid entry, or shown as a terminal escape.
bool has_control_character(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool escaped = byte == '\t' || byte == '\n' || byte == '\r';
        const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if ((byte < 0x20 && !escaped) || byte == 0x7F || c1) {
            return true;
        }
    }
    return false;
}

// The debugging line of a chooser's answer; one line whatever the URIs hold.
std::string debug_quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            static constexpr char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string debug_line(const FileChooserAnswer& answer)
{
    std::string line = "FileChooserAnswer { uris: [";
    for (std::size_t i = 0; i < answer.uris.size(); ++i) {
        line += (i == 0 ? "" : ", ") + debug_quoted(answer.uris[i]);
    }
    line += "], choices: [";
    for (std::size_t i = 0; i < answer.choices.size(); ++i) {
        line += (i == 0 ? "(" : ", (") + debug_quoted(answer.choices[i].first) + ", " +
                debug_quoted(answer.choices[i].second) + ")";
    }
    return line + "] }";
}

bool write_all(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

FileChooserRequest script_chooser_request(std::string title, std::optional<std::filesystem::path> home)
{
    return FileChooserRequest{
        .title = std::move(title),
        .current_folder = std::move(home),
        .filters =
            {
                {.label = "*sh scripts", .globs = {"*.*sh"}},
                {.label = "Python scripts", .globs = {"*.py*"}},
                {.label = "All files", .globs = {"*.*"}},
            },
        .modal = true,
        .multiple = false,
        .directory = false,
    };
}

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
        if (!append_decoded(path, rest.substr(start, end - start))) {
            return std::nullopt;
        }
        start = end + 1;
    }
    return std::filesystem::path(path);
}

std::string desktop_string_value(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 1);
    // Readers drop the blanks that begin a value; an escaped one they keep.
    if (text.starts_with(' ')) {
        out += "\\s";
        text.remove_prefix(1);
    }
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string desktop_exec_argument(std::string_view text)
{
    static constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    const bool quoted = text.find_first_of(reserved) != std::string_view::npos;
    std::string argument;
    argument.reserve(text.size() + 2);
    if (quoted) {
        argument += '"';
    }
    for (const char c : text) {
        if (c == '%') {
            argument += "%%";
            continue;
        }
        if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            argument += '\\';
        }
        argument += c;
    }
    if (quoted) {
        argument += '"';
    }
    return desktop_string_value(argument);
}

std::string script_entry_content(std::string_view name, const std::filesystem::path& script)
{
    return "[Desktop Entry]\nType=Application\nName=" + desktop_string_value(name) +
           "\nExec=" + desktop_exec_argument(script.native());
}

bool write_new_file(const std::filesystem::path& file, std::string_view content)
{
    // O_EXCL: an existing file, or a link of any kind, makes the open fail,
    // so nothing of the user's is replaced or written through.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    bool written = write_all(fd, content);
    if (::close(fd) != 0 && errno != EINTR) {
        written = false;
    }
    // A cut-off command line must not be left to run at the next login.
    if (!written) {
        ::unlink(file.c_str());
    }
    return written;
}

ScriptOutcome handle_chooser_answer(const std::optional<FileChooserAnswer>& answer,
                                    const std::optional<std::filesystem::path>& directory, std::ostream& out)
{
    if (!answer) {
        return ScriptOutcome::NotWritten;
    }
    out << debug_line(*answer) << std::endl;
    if (answer->uris.empty()) {
        return ScriptOutcome::NotWritten;
    }
    const auto script = local_path_from_file_uri(answer->uris.front());
    if (!script) {
        return ScriptOutcome::NotWritten;
    }
    // The entry must name exactly the chosen file: a path it could only hold
    // with its bytes replaced, or not at all, gets no entry. The file name
    // is part of the path, so it passes too.
    const auto name = last_name(script->native());
    if (!name || !valid_utf8(script->native()) || has_control_character(script->native()) || !directory) {
        return ScriptOutcome::NotWritten;
    }
    const bool written = write_new_file(*directory / (*name + ".desktop"), script_entry_content(*name, *script));
    return written ? ScriptOutcome::Written : ScriptOutcome::NotWritten;
}

ScriptOutcome run_add_script(const FileChooserRequest& request, AutostartLocation location,
                             const DirectoryLookup& directories)
{
    const auto answer = open_file(request);
    const auto found = answer ? directories(location) : std::vector<std::filesystem::path>{};
    const auto directory = found.empty() ? std::nullopt : std::optional<std::filesystem::path>(found.front());
    return handle_chooser_answer(answer, directory, std::cout);
}

} // namespace razavov

// Adding a script: from the chooser's answer to a new autostart entry.
#include "app/add_script.hpp"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "platform/desktop_entry_writer.hpp"
#include "platform/file_uri.hpp"
#include "platform/text.hpp"

namespace razavov {

namespace {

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

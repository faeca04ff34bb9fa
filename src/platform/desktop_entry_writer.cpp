// The desktop-entry writer: string escapes and Exec quoting.
#include "platform/desktop_entry_writer.hpp"

namespace razavov {

// Only the first character can be a leading blank, so only it becomes "\s"; for "  a" the output
// is "\s a", and the second blank no longer begins the value.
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
    // Quoting is chosen once for the whole text, while "%" is doubled either way, so "50%" gives
    // "50%%" unquoted.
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
        // Inside the double quotes only these four characters take a backslash; a"b gives "a\"b".
        if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            argument += '\\';
        }
        argument += c;
    }
    if (quoted) {
        argument += '"';
    }
    // The quoting backslashes are themselves string-escaped here, so a\b becomes "a\\b" and then
    // "a\\\\b" in the file.
    return desktop_string_value(argument);
}

} // namespace razavov

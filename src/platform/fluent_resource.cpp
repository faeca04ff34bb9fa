// The Fluent resource parser: messages and attributes, one line each.
#include <algorithm>

#include "platform/fluent.hpp"
#include "platform/text.hpp"

namespace razavov::fluent {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_identifier_char(char c) { return is_alpha(c) || (c >= '0' && c <= '9') || c == '_' || c == '-'; }

// Only spaces count as blanks; a tab is not skipped.
std::string_view skip_blanks(std::string_view text)
{
    const auto start = text.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string_view trim_trailing_blanks(std::string_view text)
{
    const auto end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// What a message or attribute line holds after its leading blanks (and the
// "." of an attribute): an identifier, "=" between optional blanks, the text.
struct Definition {
    std::string_view identifier;
    std::string_view text;
};

std::variant<Definition, std::string> parse_definition(std::string_view line, std::string_view what)
{
    if (line.empty() || !is_alpha(line[0])) {
        return "expected the name of " + std::string(what);
    }
    // The first character is already known to be a letter; the name runs to the first other
    // character, so "title-2 = Hi" gives "title-2".
    const auto length = std::find_if_not(line.begin(), line.end(), is_identifier_char) - line.begin();
    Definition definition{line.substr(0, static_cast<std::size_t>(length)), {}};
    // Blanks may stand between the name and "=", but "title: Hi" fails here.
    auto rest = skip_blanks(line.substr(definition.identifier.size()));
    if (rest.empty() || rest[0] != '=') {
        return "expected \"=\" after the name of " + std::string(what);
    }
    // The text loses its blanks on both sides, so "a =  Hi  " gives "Hi"; an empty text passes,
    // and the callers decide about it.
    definition.text = trim_trailing_blanks(skip_blanks(rest.substr(1)));
    // Any brace in the text is refused.
    if (definition.text.find_first_of("{}") != std::string_view::npos) {
        return "placeables are not supported";
    }
    return definition;
}

} // namespace

std::variant<Resource, ParseError> parse_resource(std::string_view source)
{
    Resource resource;
    // Besides the line, a non-zero value tells that a message exists for attribute lines to join.
    std::size_t message_line = 0; // where the last message started, 0 before the first
    const auto close_message = [&]() -> std::optional<ParseError> {
        // Runs when the next message starts and at the end, so attributes that follow an empty
        // message count; the error names the line where that message began.
        if (message_line != 0 && !resource.messages.back().text && resource.messages.back().attributes.empty()) {
            return ParseError{message_line, "message \"" + resource.messages.back().key + "\" has no text"};
        }
        return std::nullopt;
    };

    std::size_t number = 0;
    std::size_t start = 0;
    // A source ending in "\n" gets no extra empty line, since start then equals the size: "a =
    // b\n" is one line.
    while (start < source.size()) {
        ++number;
        auto end = source.find('\n', start);
        if (end == std::string_view::npos) {
            end = source.size();
        }
        auto line = source.substr(start, end - start);
        start = end + 1;
        // Lines ending in CRLF are accepted.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const auto fail = [number](std::string reason) { return ParseError{number, std::move(reason)}; };

        if (!valid_utf8(line)) {
            return fail("not valid UTF-8");
        }
        // Blank lines are skipped anywhere, even between a message and its attributes.
        if (skip_blanks(line).empty()) {
            continue;
        }

        // An indented line must be an attribute; any other indented line after a message would
        // continue its text.
        if (line[0] == ' ') {
            const auto content = skip_blanks(line);
            if (content[0] != '.') {
                return fail(message_line == 0 ? "unexpected indented line" : "texts over several lines are not supported");
            }
            if (message_line == 0) {
                return fail("attribute without a message");
            }
            auto parsed = parse_definition(content.substr(1), "an attribute");
            if (auto* reason = std::get_if<std::string>(&parsed)) {
                return fail(std::move(*reason));
            }
            const auto& definition = std::get<Definition>(parsed);
            // Unlike a message, an attribute must have a text.
            if (definition.text.empty()) {
                return fail("attribute \"" + std::string(definition.identifier) + "\" has no text");
            }
            auto& attributes = resource.messages.back().attributes;
            if (std::any_of(attributes.begin(), attributes.end(),
                            [&](const Attribute& a) { return a.name == definition.identifier; })) {
                return fail("attribute \"" + std::string(definition.identifier) + "\" is defined twice");
            }
            attributes.push_back({std::string(definition.identifier), std::string(definition.text)});
            continue;
        }

        if (line[0] == '#') {
            return fail("comments are not supported");
        }
        if (line[0] == '-') {
            return fail("terms are not supported");
        }
        // For example a line starting with a digit, a tab or a "." at the first column.
        if (!is_alpha(line[0])) {
            return fail("expected a message");
        }
        // The earlier message is checked before the new line is parsed, so its error is reported
        // first.
        if (auto error = close_message()) {
            return *error;
        }
        auto parsed = parse_definition(line, "a message");
        if (auto* reason = std::get_if<std::string>(&parsed)) {
            return fail(std::move(*reason));
        }
        const auto& definition = std::get<Definition>(parsed);
        // Duplicates are checked within this source only; the loader checks keys across files.
        if (std::any_of(resource.messages.begin(), resource.messages.end(),
                        [&](const Message& m) { return m.key == definition.identifier; })) {
            return fail("message \"" + std::string(definition.identifier) + "\" is defined twice");
        }
        Message message{std::string(definition.identifier), std::nullopt, {}};
        // An empty text leaves the text unset, so "a =" alone is refused unless attributes follow.
        if (!definition.text.empty()) {
            message.text = std::string(definition.text);
        }
        resource.messages.push_back(std::move(message));
        message_line = number;
    }
    if (auto error = close_message()) {
        return *error;
    }
    return resource;
}

} // namespace razavov::fluent

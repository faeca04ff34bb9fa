// Feeds arbitrary bytes to the Fluent resource parser and to the language
// identifier parser. Neither may crash; what they accept must hold to the
// rules of what they read, and read back the same once written out again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "platform/fluent.hpp"

namespace {

using namespace razavov::fluent;

// Aborting makes the fuzzer record the input as a crash.
void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// An ASCII identifier: a letter first, then letters, digits, '-' or '_'. "a-1" passes, while "1a"
// and "" fail.
bool is_identifier(std::string_view text)
{
    if (text.empty() || !((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'))) {
        return false;
    }
    for (const char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) {
            return false;
        }
    }
    return true;
}

// A text ending in a carriage return would read back as a CRLF line end.
bool check_text(std::string_view text)
{
    check(!text.empty());
    check(text.front() != ' ' && text.back() != ' ');
    check(text.find_first_of("{}\n") == std::string_view::npos);
    // The other rules abort outright. The returned value only decides whether the text can take
    // part in the round trip.
    return text.back() != '\r';
}

// Writes messages in one fixed form, with attributes indented by four spaces, so a reparsed copy
// must write out to identical bytes.
std::string write_out(const Resource& resource)
{
    std::string out;
    for (const auto& message : resource.messages) {
        out += message.key + " =";
        if (message.text) {
            out += " " + *message.text;
        }
        out += "\n";
        for (const auto& attribute : message.attributes) {
            out += "    ." + attribute.name + " = " + attribute.text + "\n";
        }
    }
    return out;
}

void check_resource(const Resource& resource)
{
    bool writable = true;
    std::set<std::string> keys;
    for (const auto& message : resource.messages) {
        check(is_identifier(message.key));
        check(keys.insert(message.key).second);
        // A message always holds a value or at least one attribute.
        check(message.text || !message.attributes.empty());
        if (message.text) {
            // check_text stands first in the &&, so its checks still run after writable has turned
            // false.
            writable = check_text(*message.text) && writable;
        }
        std::set<std::string> names;
        for (const auto& attribute : message.attributes) {
            check(is_identifier(attribute.name));
            check(names.insert(attribute.name).second);
            writable = check_text(attribute.text) && writable;
        }
    }
    // One text that cannot be written out skips the round trip for the whole resource.
    if (writable) {
        const auto written = write_out(resource);
        const auto again = parse_resource(written);
        check(std::holds_alternative<Resource>(again));
        check(write_out(std::get<Resource>(again)) == written);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const auto parsed = parse_resource(input);
    if (const auto* resource = std::get_if<Resource>(&parsed)) {
        check_resource(*resource);
    } else {
        const auto& error = std::get<ParseError>(parsed);
        const auto lines = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n')) + 1;
        check(error.line >= 1 && error.line <= lines);
        check(!error.reason.empty() && error.reason.find('\n') == std::string::npos);
    }

    if (const auto id = LanguageIdentifier::parse(input)) {
        // An identifier that parses must survive being written out and parsed again unchanged.
        check(LanguageIdentifier::parse(id->to_string()) == id);
    }
    return 0;
}

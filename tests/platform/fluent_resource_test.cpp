// The Fluent resource parser: what it reads, and what it refuses with the line.
#include <gtest/gtest.h>

#include <string>

#include "platform/fluent.hpp"

namespace razavov::fluent {
namespace {

// One line per message: "key = text", then " .name = text" for each attribute.
std::string render(const Resource& resource)
{
    std::string out;
    for (const auto& message : resource.messages) {
        out += message.key;
        // A message with attributes only has no text and is rendered without " = ".
        if (message.text) {
            out += " = " + *message.text;
        }
        for (const auto& attribute : message.attributes) {
            out += " ." + attribute.name + " = " + attribute.text;
        }
        out += "\n";
    }
    return out;
}

TEST(ParseResource, ReadsMessagesAndAttributes)
{
    struct Case {
        const char* name;
        std::string source;
        std::string expected;
    };
    // Blanks around '=' and around the text are trimmed, while inner blanks are kept. CRLF counts
    // as a line end. Blank lines are skipped, even between a message and its attribute. After '=',
    // characters such as *, [, #, quotes and backslashes are plain text.
    const Case cases[] = {
        {"empty", "", ""},
        {"one message, no line break", "a = b", "a = b\n"},
        {"no blanks around =", "a=b", "a = b\n"},
        {"blanks around the text", "a =   spaced  text   \n", "a = spaced  text\n"},
        {"attributes", "a = x\n    .y = z\n    .w-2 = v", "a = x .y = z .w-2 = v\n"},
        {"attributes only", "a =\n    .y = z", "a .y = z\n"},
        {"CRLF line ends", "a = b\r\n    .c = d\r\ne = f\r\n", "a = b .c = d\ne = f\n"},
        {"blank lines", "\n\na = b\n   \n\nc = d\n\n", "a = b\nc = d\n"},
        {"blank line before an attribute", "a = b\n\n    .c = d", "a = b .c = d\n"},
        {"syntax characters inside a text", "a = *sh [x] .y # -z = \\n 'q' \"r\"",
         "a = *sh [x] .y # -z = \\n 'q' \"r\"\n"},
        {"identifier characters", "Key_2-x = y", "Key_2-x = y\n"},
        {"UTF-8 text", "uk = \xd0\x94\xd1\x96\xd1\x97", "uk = \xd0\x94\xd1\x96\xd1\x97\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parse_resource(c.source);
        // On a failure, the reason is printed before the assertion stops this case.
        ASSERT_TRUE(std::holds_alternative<Resource>(parsed)) << std::get<ParseError>(parsed).reason;
        EXPECT_EQ(render(std::get<Resource>(parsed)), c.expected);
    }
}

TEST(ParseResource, RefusesWhatItDoesNotReadWithTheLine)
{
    struct Case {
        std::string source;
        std::size_t line;
        std::string reason;
    };
    // Each case gives the 1-based line of the first fault. A duplicate is reported at its second
    // definition. A message with neither text nor attributes is reported at its own line, even
    // when a blank line follows it. Any brace is refused as a placeable. An indented line that is
    // not an attribute is read as a continued text. Tab-indented lines, a byte-order mark and keys
    // starting with a digit are not taken as messages. Several kinds of malformed UTF-8 are
    // refused at the line holding them.
    const Case cases[] = {
        {"# a comment", 1, "comments are not supported"},
        {"a = b\n-term = t", 2, "terms are not supported"},
        {"a = {$count} files", 1, "placeables are not supported"},
        {"a = b }", 1, "placeables are not supported"},
        {"a = b\n    .c = {d}", 2, "placeables are not supported"},
        {"a = b\n  continued", 2, "texts over several lines are not supported"},
        {"a =\n    *[one] x", 2, "texts over several lines are not supported"},
        {"  indented", 1, "unexpected indented line"},
        {"    .attr = x", 1, "attribute without a message"},
        {"a b", 1, "expected \"=\" after the name of a message"},
        {"a.b = c", 1, "expected \"=\" after the name of a message"},
        {"a = b\n    .= x", 2, "expected the name of an attribute"},
        {"a = b\n    .c d", 2, "expected \"=\" after the name of an attribute"},
        {"a = b\n    .c =", 2, "attribute \"c\" has no text"},
        {"a =", 1, "message \"a\" has no text"},
        {"x = y\na =\n\nb = c", 2, "message \"a\" has no text"},
        {"a = b\nc = d\na = e", 3, "message \"a\" is defined twice"},
        {"a = b\n    .c = d\n    .c = e", 3, "attribute \"c\" is defined twice"},
        {"\xef\xbb\xbf" "a = b", 1, "expected a message"},
        {"a = b\n\tc = d", 2, "expected a message"},
        {"a = b\n\t.c = d", 2, "expected a message"},
        {"1a = b", 1, "expected a message"},
        {"a = b\n[x] = y", 2, "expected a message"},
        {"a = \xff", 1, "not valid UTF-8"},
        {"a = b\nc = \xc0\xaf", 2, "not valid UTF-8"},
        {"a = \xed\xa0\x80", 1, "not valid UTF-8"},
        {"a = \xf4\x90\x80\x80", 1, "not valid UTF-8"},
        {"a = \xe2\x82", 1, "not valid UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.source));
        const auto parsed = parse_resource(c.source);
        ASSERT_TRUE(std::holds_alternative<ParseError>(parsed));
        EXPECT_EQ(std::get<ParseError>(parsed).line, c.line);
        EXPECT_EQ(std::get<ParseError>(parsed).reason, c.reason);
    }
}

} // namespace
} // namespace razavov::fluent

// The four embedded resources: the file format, the same entries in the same
// order, and every text the program asks for present in each language.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "i18n/translation.hpp"
#include "i18n/translation_assets.hpp"
#include "looked_up_keys.hpp"

namespace razavov {
namespace {

// The languages that have an embedded resource; each test loops over all of them.
const char* const languages[] = {"cs", "en", "it", "uk"};

// Gives an empty view unless the lookup finds exactly one file, and callers treat empty as
// missing.
std::string_view resource(const std::string& language)
{
    const auto files = TranslationAssets{}.translation_file(language + "/razavov.ftl");
    return files.size() == 1 ? files[0] : std::string_view();
}

// "key" for a message, "key.attribute" for an attribute, in file order.
std::vector<std::string> entries(std::string_view source)
{
    const auto parsed = fluent::parse_resource(source);
    // A parse error becomes a test failure with its line and reason. The empty list returned then
    // also fails any comparison against English.
    if (!std::holds_alternative<fluent::Resource>(parsed)) {
        ADD_FAILURE() << "line " << std::get<fluent::ParseError>(parsed).line << ": "
                      << std::get<fluent::ParseError>(parsed).reason;
        return {};
    }
    std::vector<std::string> out;
    for (const auto& message : std::get<fluent::Resource>(parsed).messages) {
        // Each message must carry its own text besides any attributes.
        EXPECT_TRUE(message.text.has_value()) << message.key;
        out.push_back(message.key);
        for (const auto& attribute : message.attributes) {
            out.push_back(message.key + "." + attribute.name);
        }
    }
    return out;
}

TEST(Resources, KeepTheFormat)
{
    // M: a message line, A: an attribute line, _: a blank line.
    const std::string layout = "MMMMMMMM_MA_MAAA_MA_MA_MA_MAAA";
    // A lowercase hyphenated key, one space on each side of '=', and a value with no leading or
    // trailing space. Attribute lines are the same but indented by exactly four spaces and led by
    // a dot.
    const std::regex message_line("[a-z]+(-[a-z]+)* = [^ ](.*[^ ])?");
    const std::regex attribute_line(" {4}\\.[a-z]+(-[a-z]+)* = [^ ](.*[^ ])?");

    for (const std::string language : languages) {
        SCOPED_TRACE(language);
        const auto source = resource(language);
        ASSERT_FALSE(source.empty());
        EXPECT_FALSE(source.starts_with("\xef\xbb\xbf"));
        EXPECT_EQ(source.find('\r'), std::string_view::npos);
        EXPECT_EQ(source.find('\t'), std::string_view::npos);
        // Only the Czech file ends with a newline, and no file ends with a blank line.
        EXPECT_EQ(source.ends_with('\n'), language == "cs");
        EXPECT_FALSE(source.ends_with("\n\n"));

        std::string shape;
        std::size_t start = 0;
        // Splits on '\n' without producing a final empty piece, so files with and without a
        // trailing newline give the same shape.
        while (start < source.size()) {
            auto end = source.find('\n', start);
            if (end == std::string_view::npos) {
                end = source.size();
            }
            const std::string line(source.substr(start, end - start));
            start = end + 1;
            if (line.empty()) {
                shape += '_';
            } else if (std::regex_match(line, message_line)) {
                shape += 'M';
            } else if (std::regex_match(line, attribute_line)) {
                shape += 'A';
            } else {
                shape += '?';
                // One character is added per line, so shape.size() is the 1-based number of the
                // offending line.
                ADD_FAILURE() << "line " << shape.size() << " breaks the format: " << line;
            }
        }
        EXPECT_EQ(shape, layout);
    }
}

TEST(Resources, HoldTheSameEntriesInTheSameOrder)
{
    const auto english = entries(resource("en"));
    // The layout has 14 message lines and 10 attribute lines, so 24 entries.
    EXPECT_EQ(english.size(), 24U);
    for (const std::string language : languages) {
        SCOPED_TRACE(language);
        EXPECT_EQ(entries(resource(language)), english);
    }
}

TEST(Resources, EachLanguageHasEveryTextTheProgramAsksFor)
{
    for (const char* language : languages) {
        SCOPED_TRACE(language);
        // A loader whose only language is this one: nothing can fall back.
        fluent::LanguageLoader alone("razavov", fluent::LanguageIdentifier::parse(language).value());
        // No error is returned and only one language is held, so no lookup below can come from
        // English.
        ASSERT_EQ(alone.load_fallback_language(TranslationAssets{}), std::nullopt);
        ASSERT_EQ(alone.current_languages().size(), 1U);
        for (const auto& lookup : test::looked_up_keys) {
            SCOPED_TRACE(lookup.name());
            const auto text = lookup.in(alone);
            ASSERT_TRUE(text.has_value());
            EXPECT_FALSE(text->empty());
        }
        // The app title reads the same in every language.
        EXPECT_EQ(alone.message("app-title"), "Razavov");
    }
}

} // namespace
} // namespace razavov

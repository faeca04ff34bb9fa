// The search key: Unicode White_Space trimmed at both ends, full Unicode
// lower-casing, byte containment.
#include <gtest/gtest.h>

#include "app/search_key.hpp"

namespace razavov::test {
namespace {

TEST(SearchKey, TrimsUnicodeWhiteSpaceAndLowerCasesFully)
{
    struct Case {
        const char* name;
        std::string text;
        std::string key;
    };
    const Case cases[] = {
        {"ASCII blanks", "  FOO  ", "foo"},
        {"tabs and line breaks", "\t\nFoo\r\n", "foo"},
        {"inner blanks stay", " Fire  Alarm ", "fire  alarm"},
        {"no-break space and ideographic space", "\u00a0Foo\u3000", "foo"},
        {"next line and paragraph separator", "\u0085Foo\u2029", "foo"},
        {"zero-width space is not white space", "\u200bFoo", "\u200bfoo"},
        {"only blanks", " \t\u3000 ", ""},
        {"empty", "", ""},
        {"capital sigma, final only at the end", "\u03a3\u0391\u03a3", "\u03c3\u03b1\u03c2"},
        {"dotted capital I", "İ", "i\u0307"},
        {"accented capital", "ÉCRAN", "écran"},
        {"Cyrillic", "АВТОЗАПУСК", "автозапуск"},
        {"invalid UTF-8 becomes the replacement character", "A\xff", "a\ufffd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(search_key(c.text), c.key) << c.name;
    }
}

TEST(LowerCase, EndsEveryWordWithTheFinalSigma)
{
    // ΟΔΟΣ ΣΑΣ
    EXPECT_EQ(lower_case("\u039f\u0394\u039f\u03a3 \u03a3\u0391\u03a3"),
              "\u03bf\u03b4\u03bf\u03c2 \u03c3\u03b1\u03c2");
}

TEST(ContainsKey, IsAByteSubstringTest)
{
    EXPECT_TRUE(contains_key("/usr/bin/foo", "foo"));
    EXPECT_TRUE(contains_key("fire alarm", "e a"));
    // An empty key matches any text.
    EXPECT_TRUE(contains_key("anything", ""));
    EXPECT_FALSE(contains_key("fo", "foo"));
    // The key must appear as contiguous bytes; letters separated by blanks do not match.
    EXPECT_FALSE(contains_key("f o o", "foo"));
}

} // namespace
} // namespace razavov::test

// The UTF-8 check, reading files whole and splitting lists.
#include "platform/desktop_entry_text.hpp"

#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/fixtures.hpp"

namespace razavov {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Decodes code point by code point, as the Unicode standard words it.
bool reference_valid(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(length) > text.size()) {
            return false;
        }
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            point = (point << 6U) | (next & 0x3FU);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += static_cast<std::size_t>(length);
    }
    return true;
}

TEST(ValidUtf8, AgreesWithDecodingOnEveryKindOfSequence)
{
    // Pieces that are valid alone, and pieces that break or cut sequences,
    // joined at random so that every one meets every place of a block.
    const std::vector<std::string> good = {
        "a", "Name=", " ", "\n", std::string(1, '\0'), std::string(40, 'x'), "\xc3\xa9", "\xd0\xb6", "\xe2\x82\xac",
        "\xe7\x9a\x84", "\xf0\x9f\x98\x80", "\xf4\x8f\xbf\xbf", "\xef\xbf\xbf", "\xed\x9f\xbf", "\xee\x80\x80",
    };
    const std::vector<std::string> bad = {
        "\x80", "\xbf", "\xc0\xaf", "\xc1\xbf", "\xc2", "\xe0\x9f\xbf", "\xe0\xa0", "\xed\xa0\x80", "\xed\xbf\xbf",
        "\xf0\x8f\xbf\xbf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xf8\x88\x80\x80\x80", "\xff", "\xfe",
        "\xf0\x9f\x98",
    };
    std::mt19937 random(7);
    int valid = 0;
    int invalid = 0;
    for (int round = 0; round < 20000; ++round) {
        // Two rounds in three join good pieces only, so long valid texts
        // are common too; the third mixes in bad ones.
        const bool mixed = round % 3 == 0;
        std::uniform_int_distribution<std::size_t> pick(0, good.size() + (mixed ? bad.size() : 0) - 1);
        std::string text;
        for (int i = 0; i < round % 40; ++i) {
            const auto piece = pick(random);
            text += piece < good.size() ? good[piece] : bad[piece - good.size()];
        }
        const bool expected = reference_valid(text);
        (expected ? valid : invalid) += 1;
        ASSERT_EQ(valid_utf8(text), expected) << ::testing::PrintToString(text);
        ASSERT_EQ(detail::valid_utf8_bytewise(text), expected) << ::testing::PrintToString(text);
    }
    EXPECT_GT(valid, 1000);
    EXPECT_GT(invalid, 1000);
}

TEST(ValidUtf8, FindsOneBadByteAtAnyPlaceOfALongText)
{
    const std::string clean = std::string(100, 'a') + "\xd0\xb6\xe7\x9a\x84" + std::string(100, 'b');
    for (const auto* bad : {"\xff", "\x80", "\xc3", "\xed\xa0\x80"}) {
        for (std::size_t at = 0; at <= clean.size(); ++at) {
            // Only places between characters: inside one, a byte may mend.
            if (at > 100 && at < 105 && at != 102) {
                continue;
            }
            const auto text = clean.substr(0, at) + bad + clean.substr(at);
            ASSERT_FALSE(valid_utf8(text)) << at;
            ASSERT_FALSE(detail::valid_utf8_bytewise(text)) << at;
        }
    }
    EXPECT_TRUE(valid_utf8(clean));

    // A sequence cut short by the end of the text, wherever the end falls.
    for (const std::string cut : {"\xc3", "\xe2\x82", "\xf0\x9f\x98", "\xf0"}) {
        for (std::size_t length = cut.size(); length <= 100; ++length) {
            const auto text = std::string(length - cut.size(), 'a') + cut;
            ASSERT_FALSE(valid_utf8(text)) << length;
            ASSERT_FALSE(detail::valid_utf8_bytewise(text)) << length;
        }
    }
}

TEST(ReadWholeFile, ReadsRegularFilesWholeAndNothingElse)
{
    test::TempDir dir;
    std::string text = "left over";
    EXPECT_TRUE(read_whole_file(dir.write("empty", ""), text));
    EXPECT_EQ(text, "");

    std::string big;
    for (int i = 0; big.size() < 200000; ++i) {
        big += "line " + std::to_string(i) + "\n";
    }
    EXPECT_TRUE(read_whole_file(dir.write("big", big), text));
    EXPECT_EQ(text, big);
    EXPECT_TRUE(read_whole_file(dir.write("small", "[G]\n"), text));
    EXPECT_EQ(text, "[G]\n");

    // Files that report no size are read to their end.
    EXPECT_TRUE(read_whole_file("/proc/self/status", text));
    EXPECT_THAT(text, ::testing::HasSubstr("Pid:"));

    // Nothing past the limit, whether the file's status tells its size or not.
    EXPECT_TRUE(read_whole_file(dir / "small", text, 4));
    EXPECT_EQ(text, "[G]\n");
    EXPECT_FALSE(read_whole_file(dir / "small", text, 3));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(read_whole_file("/proc/self/status", text, 16));
    EXPECT_EQ(text, "");

    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    for (const auto& other : {dir / "pipe", dir / "missing", dir.path(), fs::path("/dev/zero")}) {
        EXPECT_FALSE(read_whole_file(other, text)) << other;
        EXPECT_EQ(text, "") << other;
    }
}

TEST(SplitAt, KeepsEveryPieceEmptyOnesToo)
{
    EXPECT_THAT(split_at("", ':'), ElementsAre(""));
    EXPECT_THAT(split_at("a", ':'), ElementsAre("a"));
    EXPECT_THAT(split_at("a::b:", ':'), ElementsAre("a", "", "b", ""));
    EXPECT_THAT(split_at(":", ';'), ElementsAre(":"));
}

} // namespace
} // namespace razavov

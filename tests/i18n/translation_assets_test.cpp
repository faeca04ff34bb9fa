// The embedded resources as an asset source: lookup by path, the file-name
// sequence and the watcher.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "i18n/translation_assets.hpp"
#include "support/fixtures.hpp"

namespace razavov {
namespace {

// Reads from the source tree, so a match shows the embedded bytes equal the shipped files.
std::string source_file(const std::string& language)
{
    return test::read_file(std::string(RAZAVOV_SOURCE_DIR) + "/i18n/" + language + "/razavov.ftl");
}

// A slash or a backslash may separate the language from the file name, but matching is otherwise
// exact. A different case, a trailing space or slash, a missing part, a leading separator or an
// unknown language all give no file.
TEST(TranslationAssets, FindsAResourceByItsExactPath)
{
    struct Case {
        const char* path;
        std::optional<std::string> language; // whose resource comes back, if any
    };
    const Case cases[] = {
        {"en/razavov.ftl", "en"},
        {"en\\razavov.ftl", "en"},
        {"cs/razavov.ftl", "cs"},
        {"it\\razavov.ftl", "it"},
        {"uk/razavov.ftl", "uk"},
        {"fr/razavov.ftl", std::nullopt},
        {"EN/RAZAVOV.FTL", std::nullopt},
        {"en/razavov.ftl ", std::nullopt},
        {"razavov.ftl", std::nullopt},
        {"en", std::nullopt},
        {"", std::nullopt},
        {"en/razavov.ft", std::nullopt},
        {"en/razavov.ftl/", std::nullopt},
        {"a", std::nullopt},
        {"zz/razavov.ftl", std::nullopt},
        {"\\en/razavov.ftl", std::nullopt},
    };
    const TranslationAssets assets;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // An unknown path yields an empty list rather than an error.
        const auto found = assets.translation_file(c.path);
        if (!c.language) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1U);
        const auto expected = source_file(*c.language);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(found[0], expected);
    }
}

// Both separators lead to one embedded copy, since the returned views point at the same bytes.
TEST(TranslationAssets, HandsOutTheSameConstantBytesEveryTime)
{
    const TranslationAssets assets;
    const auto first = assets.translation_file("cs/razavov.ftl");
    const auto second = assets.translation_file("cs\\razavov.ftl");
    ASSERT_EQ(first.size(), 1U);
    ASSERT_EQ(second.size(), 1U);
    EXPECT_EQ(first[0].data(), second[0].data());
    EXPECT_EQ(first[0].size(), second[0].size());
}

// Strictly increasing paths also mean no path appears twice. The file-name sequence below walks
// this table in this order.
TEST(TranslationAssets, TableIsSortedByPath)
{
    const auto files = embedded_files();
    ASSERT_EQ(files.size(), 4U);
    for (std::size_t i = 1; i < files.size(); ++i) {
        EXPECT_LT(files[i - 1].path, files[i].path);
    }
}

TEST(FileNames, WalksTheFourPathsInTableOrder)
{
    const TranslationAssets assets;
    auto names = assets.translation_file_names();
    // The size hint gives a lower bound of 0 and no upper bound, both before and after the walk.
    EXPECT_EQ(names->file_names_size_hint(), (std::pair<std::size_t, std::optional<std::size_t>>{0, std::nullopt}));
    for (const char* expected : {"cs/razavov.ftl", "en/razavov.ftl", "it/razavov.ftl", "uk/razavov.ftl"}) {
        EXPECT_EQ(names->file_names_next(), expected);
    }
    // Once the sequence is exhausted, next keeps returning nullopt.
    EXPECT_EQ(names->file_names_next(), std::nullopt);
    EXPECT_EQ(names->file_names_next(), std::nullopt);
    EXPECT_EQ(names->file_names_size_hint(), (std::pair<std::size_t, std::optional<std::size_t>>{0, std::nullopt}));
}

// nth(n) skips n names and returns the next one. advance_by returns how many steps it could not
// take, so advancing six over four names gives 2.
TEST(FileNames, SkipsAhead)
{
    const TranslationAssets assets;
    EXPECT_EQ(assets.translation_file_names()->file_names_nth(3), "uk/razavov.ftl");
    EXPECT_EQ(assets.translation_file_names()->file_names_nth(0), "cs/razavov.ftl");
    EXPECT_EQ(assets.translation_file_names()->file_names_nth(4), std::nullopt);
    EXPECT_EQ(assets.translation_file_names()->file_names_advance_by(6), 2U);

    auto names = assets.translation_file_names();
    // Advancing 2 leaves next on the third name, it, and nth(0) on the fourth, uk. One more step
    // finds nothing left and reports 1 step short.
    EXPECT_EQ(names->file_names_advance_by(0), 0U);
    EXPECT_EQ(names->file_names_advance_by(2), 0U);
    EXPECT_EQ(names->file_names_next(), "it/razavov.ftl");
    EXPECT_EQ(names->file_names_nth(0), "uk/razavov.ftl");
    EXPECT_EQ(names->file_names_advance_by(1), 1U);
    EXPECT_EQ(names->file_names_nth(0), std::nullopt);
}

// The watcher keeps no reference to the callback. A kept copy's use count returns to 1, and a
// moved-in callback is destroyed at once. A watcher object is still returned, and the callback is
// never called.
TEST(TranslationAssets, WatchingReleasesTheCallbackAtOnce)
{
    const TranslationAssets assets;
    bool called = false;
    auto callback = std::make_shared<fluent::ChangeCallback>([&called] { called = true; });
    const std::weak_ptr<fluent::ChangeCallback> watched = callback;

    const auto kept_copy = assets.watch_translations(callback);
    EXPECT_EQ(callback.use_count(), 1);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<fluent::Watcher>>(kept_copy));
    EXPECT_NE(std::get<0>(kept_copy), nullptr);

    const auto handed_over = assets.watch_translations(std::move(callback));
    EXPECT_TRUE(watched.expired());
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<fluent::Watcher>>(handed_over));
    EXPECT_FALSE(called);
}

} // namespace
} // namespace razavov

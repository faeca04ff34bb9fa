// The language selection and the lookups, on loaders of the tests' own and
// on the process-wide one.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "i18n/translation.hpp"
#include "i18n/translation_assets.hpp"
#include "looked_up_keys.hpp"
#include "support/fixtures.hpp"

namespace razavov {
namespace {

// Parses each tag; the tests pass only tags that parse.
std::vector<fluent::LanguageIdentifier> ids(const std::vector<std::string>& texts)
{
    std::vector<fluent::LanguageIdentifier> out;
    for (const auto& text : texts) {
        out.push_back(fluent::LanguageIdentifier::parse(text).value());
    }
    return out;
}

std::vector<std::string> strings(const std::vector<fluent::LanguageIdentifier>& languages)
{
    std::vector<std::string> out;
    for (const auto& language : languages) {
        out.push_back(language.to_string());
    }
    return out;
}

// The embedded resources with the Czech one replaced.
class CzechReplaced final : public fluent::AssetSource {
public:
    // Keeps its own copy of the Czech text, so the views it hands out stay valid as long as this
    // object does.
    explicit CzechReplaced(std::string czech) : czech_(std::move(czech)) {}
    // Only the forward-slash Czech path gets the replacement. Every other path, the backslash
    // spelling included, goes to the embedded table.
    std::vector<std::string_view> translation_file(std::string_view path) const override
    {
        return path == "cs/razavov.ftl" ? std::vector<std::string_view>{czech_} : embedded_.translation_file(path);
    }
    std::unique_ptr<fluent::FileNameSequence> translation_file_names() const override
    {
        return embedded_.translation_file_names();
    }
    std::variant<std::unique_ptr<fluent::Watcher>, fluent::Error>
    watch_translations(std::shared_ptr<fluent::ChangeCallback> on_change) const override
    {
        return embedded_.watch_translations(std::move(on_change));
    }

private:
    // Serves every file except the replaced one, and also gives the name sequence and the watcher.
    TranslationAssets embedded_;
    std::string czech_;
};

// Requested tags are matched by language: cs-CZ gives cs, en-GB gives en and it_IT.UTF-8 gives it,
// while unavailable ones such as de-DE are dropped. English is appended as the fallback unless it
// was already chosen, in which case it keeps its place, as en-GB then cs shows.
TEST(ApplyLanguages, NegotiatesAgainstTheEmbeddedResources)
{
    struct Text {
        test::Lookup lookup;
        std::string expected;
    };
    struct Case {
        std::vector<std::string> requested;
        std::vector<std::string> chosen;
        std::vector<Text> texts;
    };
    const Case cases[] = {
        {{"cs-CZ"},
         {"cs", "en"},
         {{{"app-title", nullptr}, "Razavov"},
          {{"no-applications-selected", nullptr}, "Nejsou vybrány žádné aplikace"},
          {{"no-applications-caption", nullptr}, "Stiskněte tlačítko + pro přidání nové aplikace"},
          {{"user-applications", nullptr}, "Uživatelské aplikace"}}},
        {{"de-DE"}, {"en"}, {{{"window-title", nullptr}, "Startup Applications"}}},
        {{}, {"en"}, {{{"actions", "add"}, "Add"}}},
        {{"uk", "it"},
         {"uk", "it", "en"},
         {{{"app-title", nullptr}, "Razavov"},
          {{"window-title", nullptr}, "Автозапуск"},
          {{"popover-menu", "view-in-files"}, "Показати у файловому менеджері"}}},
        {{"en-GB", "cs"}, {"en", "cs"}, {{{"user-applications", "description"}, "These applications load whenever you log in to your current user."}}},
        {{"it_IT.UTF-8"},
         {"it", "en"},
         {{{"dialog-remove-application", nullptr}, "Sei sicuro?"},
          {{"dialog-remove-application", "body"}, "Sei sicuro di voler rimuovere questa applicazione?"},
          {{"actions", "yes"}, "Sì"},
          {{"actions", "no"}, "No"}}},
    };
    const TranslationAssets assets;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.requested));
        // A fresh loader per case, so no earlier case's choice carries over.
        auto loader = create_translation_loader(assets);
        apply_languages(loader, assets, ids(c.requested));
        EXPECT_EQ(strings(loader.current_languages()), c.chosen);

        // Every text the program asks for is the first chosen language's own.
        fluent::LanguageLoader first_alone("razavov", fluent::LanguageIdentifier::parse(c.chosen[0]).value());
        // With this one-language loader as reference, the comparison shows nothing the program
        // asks for falls through to a later language.
        ASSERT_EQ(first_alone.load_fallback_language(assets), std::nullopt);
        for (const auto& lookup : test::looked_up_keys) {
            SCOPED_TRACE(lookup.name());
            EXPECT_EQ(lookup.in(loader), lookup.in(first_alone));
        }
        for (const auto& text : c.texts) {
            SCOPED_TRACE(text.lookup.name());
            // The lookup's attribute decides between the attribute lookup and the message lookup.
            const auto found = text.lookup.attribute ? translate_attr(loader, text.lookup.key, text.lookup.attribute)
                                                     : translate(loader, text.lookup.key);
            EXPECT_EQ(found, text.expected);
        }
    }
}

// A resource that fails to parse leaves the loader on English alone. It prints exactly one line
// naming the file's path, the line and the reason.
TEST(ApplyLanguages, AFailureIsOneLineOnStandardErrorAndKeepsEnglish)
{
    const CzechReplaced broken("app-title = Razavov\nwindow-title = {oops}\n");
    auto loader = create_translation_loader(broken);

    ::testing::internal::CaptureStderr();
    apply_languages(loader, broken, ids({"cs-CZ"}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "error while loading fluent localizations: \"cs/razavov.ftl\", line 2: placeables are not supported\n");
    EXPECT_EQ(strings(loader.current_languages()), std::vector<std::string>{"en"});
    EXPECT_EQ(translate(loader, "window-title"), "Startup Applications");

    ::testing::internal::CaptureStderr();
    // Applying again with the embedded resources loads Czech and prints nothing.
    apply_languages(loader, TranslationAssets{}, ids({"cs-CZ"}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A missing message or attribute yields a text quoting the ids instead of failing, and a dotted
// key is not read as a key plus an attribute.
TEST(Translate, MissingKeysGiveTheirOwnTexts)
{
    const auto loader = create_translation_loader(TranslationAssets{});
    EXPECT_EQ(translate(loader, "actions"), "Actions");
    EXPECT_EQ(translate_attr(loader, "actions", "add"), "Add");
    EXPECT_EQ(translate(loader, "no-such-key"), "No localization for id: \"no-such-key\"");
    EXPECT_EQ(translate(loader, ""), "No localization for id: \"\"");
    EXPECT_EQ(translate_attr(loader, "actions", "maybe"),
              "No localization for message id: \"actions\" and attribute id: \"maybe\"");
    EXPECT_EQ(translate_attr(loader, "no-such-key", "add"),
              "No localization for message id: \"no-such-key\" and attribute id: \"add\"");
    // A message's own text is not one of its attributes, nor the other way round.
    EXPECT_EQ(translate_attr(loader, "app-title", "app-title"),
              "No localization for message id: \"app-title\" and attribute id: \"app-title\"");
    EXPECT_EQ(translate(loader, "actions.add"), "No localization for id: \"actions.add\"");
}

// Lists the four names but returns no text for any path, so loading English fails.
class EmptyAssets final : public fluent::AssetSource {
public:
    std::vector<std::string_view> translation_file(std::string_view) const override { return {}; }
    std::unique_ptr<fluent::FileNameSequence> translation_file_names() const override
    {
        return TranslationAssets{}.translation_file_names();
    }
    std::variant<std::unique_ptr<fluent::Watcher>, fluent::Error>
    watch_translations(std::shared_ptr<fluent::ChangeCallback>) const override
    {
        return std::make_unique<fluent::Watcher>();
    }
};

// A loader without English is never returned; the process exits with this message.
TEST(TranslationLoaderDeathTest, StopsWhenTheFallbackDoesNotLoad)
{
    EXPECT_DEATH(create_translation_loader(EmptyAssets{}),
                 "Error while loading fallback language: no resource for language \"en\"");
}

// The only test of the process-wide loader: the first use creates it.
TEST(TranslationLoader, IsCreatedOnceAndFollowsTheDesktopRequest)
{
    // Four threads fetch the loader at once. The inner scope ends by destroying the jthreads,
    // which joins them before the pointers are checked.
    std::vector<const fluent::LanguageLoader*> seen(4);
    {
        std::vector<std::jthread> threads;
        for (auto& slot : seen) {
            threads.emplace_back([&slot] { slot = &TRANSLATION_LOADER.get(); });
        }
    }
    // Every thread got the same object, so it was created once.
    for (const auto* loader : seen) {
        EXPECT_EQ(loader, &*TRANSLATION_LOADER);
    }
    // Before any request, only English is loaded.
    EXPECT_EQ(strings(TRANSLATION_LOADER->current_languages()), std::vector<std::string>{"en"});
    EXPECT_EQ(translate("window-title"), "Startup Applications");

    // With LC_ALL, LC_MESSAGES and LANGUAGE unset, LANG alone decides the desktop's request, so
    // cs_CZ.UTF-8 gives Czech then English.
    const test::ScopedEnv env{{"LC_ALL", std::nullopt},
                              {"LC_MESSAGES", std::nullopt},
                              {"LANG", "cs_CZ.UTF-8"},
                              {"LANGUAGE", std::nullopt}};
    // Without a loader argument, apply_languages acts on the process-wide loader, as the checks
    // after it show.
    apply_languages(fluent::desktop_requested_languages());
    EXPECT_EQ(strings(TRANSLATION_LOADER->current_languages()), (std::vector<std::string>{"cs", "en"}));
    EXPECT_EQ(translate("window-title"), "Aplikace po spuštění");
    EXPECT_EQ(translate_attr("actions", "yes"), "Ano");
    // Missing keys still give the quoting texts after the switch to Czech.
    EXPECT_EQ(translate("no-such-key"), "No localization for id: \"no-such-key\"");
    EXPECT_EQ(translate_attr("actions", "maybe"),
              "No localization for message id: \"actions\" and attribute id: \"maybe\"");
}

} // namespace
} // namespace razavov

// Language identifiers, the locale environment's request and negotiation.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fluent.hpp"
#include "support/fixtures.hpp"

namespace razavov::fluent {
namespace {

// Renders each identifier in its canonical tag form, so expectations can be written as plain
// strings.
std::vector<std::string> strings(const std::vector<LanguageIdentifier>& ids)
{
    std::vector<std::string> out;
    for (const auto& id : ids) {
        out.push_back(id.to_string());
    }
    return out;
}

// value() throws on a text that does not parse, so callers pass only texts that do.
std::vector<LanguageIdentifier> ids(const std::vector<std::string>& texts)
{
    std::vector<LanguageIdentifier> out;
    for (const auto& text : texts) {
        out.push_back(LanguageIdentifier::parse(text).value());
    }
    return out;
}

TEST(LanguageIdentifier, ParsesTagsAndLocaleNames)
{
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    };
    // Locale names are read as tags: the codeset after '.' is dropped, '_' acts as '-', @latin
    // becomes the Latn script, @valencia becomes a variant and @euro is dropped. Case is
    // normalized, e.g. EN-gb gives en-GB. C and POSIX, with or without a codeset, name no
    // language. Extensions, empty subtags, blanks, digits as the language and non-ASCII letters
    // are refused.
    const Case cases[] = {
        {"cs", "cs"},
        {"cs-CZ", "cs-CZ"},
        {"cs_CZ.UTF-8", "cs-CZ"},
        {"sr_RS@latin", "sr-Latn-RS"},
        {"uk_UA.KOI8-U", "uk-UA"},
        {"de_DE.UTF-8@euro", "de-DE"},
        {"ca_ES@valencia", "ca-ES-valencia"},
        {"EN-gb", "en-GB"},
        {"zh-hant-tw", "zh-Hant-TW"},
        {"es-419", "es-419"},
        {"de-DE-1996", "de-DE-1996"},
        {"C", std::nullopt},
        {"POSIX", std::nullopt},
        {"C.UTF-8", std::nullopt},
        {"", std::nullopt},
        {"e", std::nullopt},
        {"cs-", std::nullopt},
        {"-cs", std::nullopt},
        {"cs--CZ", std::nullopt},
        {"cs-CZ-x", std::nullopt},
        {"en-u-ca-gregory", std::nullopt},
        {"123", std::nullopt},
        {"cs CZ", std::nullopt},
        {"\xc4\x8d\x65\x73\x6b\x79", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto id = LanguageIdentifier::parse(c.text);
        ASSERT_EQ(id.has_value(), c.expected.has_value());
        if (id) {
            EXPECT_EQ(id->to_string(), *c.expected);
            // Parsing the canonical form again must give an equal identifier, so to_string loses
            // nothing.
            EXPECT_EQ(LanguageIdentifier::parse(id->to_string()), id);
        }
    }

    const auto serbian = LanguageIdentifier::parse("sr_RS@latin").value();
    EXPECT_EQ(serbian.language, "sr");
    EXPECT_EQ(serbian.script, "Latn");
    EXPECT_EQ(serbian.region, "RS");
    EXPECT_TRUE(serbian.variants.empty());
}

TEST(DesktopRequestedLanguages, FollowsGettextPrecedence)
{
    struct Case {
        const char* name;
        std::optional<std::string> lc_all, lc_messages, lang, language;
        std::vector<std::string> expected;
    };
    // An empty optional leaves a variable unset, and an empty value counts as unset. The locale is
    // the first set of LC_ALL, LC_MESSAGES and LANG. LANGUAGE, a colon-separated list, overrides
    // it only when that locale exists and is neither C nor POSIX. Its items that do not parse are
    // skipped, e.g. '::de::C:fr_FR' gives de then fr-FR. C.UTF-8 counts as a real locale yet
    // requests no language itself.
    const Case cases[] = {
        {"nothing set", {}, {}, {}, {}, {}},
        {"LANG alone", {}, {}, "cs_CZ.UTF-8", {}, {"cs-CZ"}},
        {"LC_MESSAGES over LANG", {}, "it_IT.UTF-8", "cs_CZ.UTF-8", {}, {"it-IT"}},
        {"LC_ALL over both", "uk_UA.UTF-8", "it_IT.UTF-8", "cs_CZ.UTF-8", {}, {"uk-UA"}},
        {"empty counts as unset", "", "", "cs_CZ.UTF-8", {}, {"cs-CZ"}},
        {"LANGUAGE over the locale", {}, {}, "cs_CZ.UTF-8", "uk:it", {"uk", "it"}},
        {"LANGUAGE over LC_ALL", "cs_CZ.UTF-8", {}, {}, "it_IT", {"it-IT"}},
        {"LANGUAGE empty", {}, {}, "cs_CZ.UTF-8", "", {"cs-CZ"}},
        {"LANGUAGE items that do not parse", {}, {}, "en_US.UTF-8", "::de::C:fr_FR", {"de", "fr-FR"}},
        {"LANGUAGE ignored in the C locale", {}, {}, "C", "uk:it", {}},
        {"LANGUAGE ignored in the POSIX locale", "POSIX", {}, "cs_CZ.UTF-8", "uk", {}},
        {"LANGUAGE ignored without a locale", {}, {}, {}, "uk", {}},
        {"C.UTF-8 is a locale of its own", {}, {}, "C.UTF-8", "uk:it", {"uk", "it"}},
        {"C.UTF-8 alone requests nothing", {}, {}, "C.UTF-8", {}, {}},
        {"modifier", {}, {}, "sr_RS@latin", {}, {"sr-Latn-RS"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedEnv env{{"LC_ALL", c.lc_all}, {"LC_MESSAGES", c.lc_messages}, {"LANG", c.lang}, {"LANGUAGE", c.language}};
        EXPECT_EQ(strings(desktop_requested_languages()), c.expected);
    }
}

TEST(NegotiateLanguages, ChoosesByLanguageSubtagAndAppendsTheFallback)
{
    struct Case {
        std::vector<std::string> requested;
        std::vector<std::string> available;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> ours{"en", "cs", "it", "uk"};
    // Matching goes by the language subtag: a request picks every available identifier with that
    // language, in the available order, e.g. sr gives sr-Latn then sr-Cyrl. A language already
    // chosen is not added again. The fallback en is appended unless it is already chosen, so a
    // request with no match still yields en.
    const Case cases[] = {
        {{"cs-CZ"}, ours, {"cs", "en"}},
        {{"de-DE"}, ours, {"en"}},
        {{}, ours, {"en"}},
        {{"uk", "it"}, ours, {"uk", "it", "en"}},
        {{"en-GB", "cs"}, ours, {"en", "cs"}},
        {{"cs", "cs-CZ", "it"}, ours, {"cs", "it", "en"}},
        {{"sr"}, {"en", "sr-Latn", "sr-Cyrl"}, {"sr-Latn", "sr-Cyrl", "en"}},
        {{"cs"}, {}, {"en"}},
    };
    // The fallback passed to every negotiation.
    const auto en = LanguageIdentifier::parse("en").value();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.requested));
        EXPECT_EQ(strings(negotiate_languages(ids(c.requested), ids(c.available), en)), c.expected);
    }
}

} // namespace
} // namespace razavov::fluent

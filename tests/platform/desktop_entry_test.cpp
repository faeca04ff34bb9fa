// The desktop-entry reader: the app id, raw and localised values, which
// files it rejects, and the locale list of the environment.
#include "platform/desktop_entry.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fixtures.hpp"

namespace razavov {
namespace {

using ::testing::ElementsAre;
using ::testing::Key;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

// The default locale list for these tests; as the ParseEntry cases show, it reaches the tags de,
// de_DE and de_DE.UTF-8 and no other.
const LocaleList german = {"de_DE.UTF-8"};

// Every text is read as if from one fixed autostart path, so the app id is always "t" here and
// only the text and the locale list vary between cases.
std::optional<EntryRecord> parse(std::string_view text, const LocaleList& locales = german)
{
    return parse_entry("/home/u/.config/autostart/t.desktop", text, locales);
}

// Folds the three outcomes into one string so that case tables can compare plainly: "<rejected>"
// when parsing failed, "<missing>" when the group or key is absent, and otherwise the decoded raw
// value.
std::string raw_of(const std::optional<EntryRecord>& entry, std::string_view key,
                   std::string_view group = "Desktop Entry")
{
    if (!entry) {
        return "<rejected>";
    }
    const auto raw = raw_value(*entry, group, key);
    return raw ? std::string(*raw) : "<missing>";
}

// Parts of the path after the last directory named exactly "applications" are joined with '-', for
// example /a/applications/b/applications/c/d.desktop gives "c-d". Without such a directory the
// file name alone is used, and a file merely named applications.desktop does not count. One
// ".desktop" suffix is removed, matched case-sensitively. A missing suffix, an empty stem or a
// name that is not valid UTF-8 rejects the whole file.
TEST(AppId, FollowsTheLastApplicationsDirectoryElseTheFileName)
{
    struct Case {
        std::string path;
        std::optional<std::string> app_id;
    };
    const Case cases[] = {
        {"/usr/share/applications/vendor/foo.desktop", "vendor-foo"},
        {"/usr/share/applications/org.example.App.desktop", "org.example.App"},
        {"/a/applications/b/applications/c/d.desktop", "c-d"},
        {"/home/applications/u/.config/autostart/x.desktop", "u-.config-autostart-x"},
        {"/home/u/.config/autostart/run.sh.desktop", "run.sh"},
        {"/home/u/.config/autostart/.x.desktop", ".x"},
        {"/home/u/.config/autostart/x.desktop.desktop", "x.desktop"},
        {"/home/u/applications.desktop", "applications"},
        {"/home/u/.config/autostart/notes.txt", std::nullopt},
        {"/home/u/.config/autostart/x.Desktop", std::nullopt},
        {"/usr/share/applications/.desktop", std::nullopt},
        {"/home/u/.config/autostart/\xff.desktop", std::nullopt},
        {"/usr/share/applications/\xc3\xa9t\xc3\xa9.desktop", "\xc3\xa9t\xc3\xa9"},
    };
    for (const auto& c : cases) {
        const auto entry = parse_entry(c.path, "[Desktop Entry]\nName=x\n", german);
        // Asserting first stops the test before a rejected case could reach the dereference of an
        // empty app_id.
        ASSERT_EQ(entry.has_value(), c.app_id.has_value()) << c.path;
        if (entry) {
            EXPECT_EQ(entry->app_id, *c.app_id) << c.path;
            EXPECT_EQ(entry->path, std::filesystem::path(c.path));
        }
    }
}

TEST(RawValue, DropsOneBlankAndDecodesTheFiveEscapes)
{
    struct Case {
        std::string line;
        std::string raw;
    };
    const Case cases[] = {
        {"Exec=foo", "foo"},
        {"Exec= foo", "foo"},
        {"Exec=  foo  ", " foo  "},
        {"Exec=\tfoo", "\tfoo"},
        {"  Exec \t= foo", "foo"},
        {"Exec=", ""},
        {"Exec=a=b", "a=b"},
        {R"(Exec=a\sb\nc\td\re\\f)", "a b\nc\td\re\\f"},
        {R"(Exec=\\s)", "\\s"},
        {R"(Exec=a\;b\x)", R"(a\;b\x)"},
        {R"(Exec=ends\)", "ends\\"},
        {"Exec=one\r", "one"},
        {"Exec=two\r\r", "two\r"},
        {"Exec=caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(raw_of(parse("[Desktop Entry]\n" + c.line + "\n"), "Exec"), c.raw) << c.line;
    }
    // Without a final line feed the line runs to the end of the text, and a
    // carriage return there is part of the value.
    EXPECT_EQ(raw_of(parse("[Desktop Entry]\nExec=last"), "Exec"), "last");
    EXPECT_EQ(raw_of(parse("[Desktop Entry]\nExec=last\r"), "Exec"), "last\r");
}

// Group and key names match byte for byte, case included, and a key is found only in the group
// that holds it.
TEST(RawValue, MatchesGroupAndKeyExactly)
{
    const auto entry = parse("[Desktop Entry]\nName=x\n[Other]\nExec=y\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(raw_of(entry, "Name"), "x");
    EXPECT_EQ(raw_of(entry, "name"), "<missing>");
    EXPECT_EQ(raw_of(entry, "Name", "desktop entry"), "<missing>");
    EXPECT_EQ(raw_of(entry, "Exec"), "<missing>");
    EXPECT_EQ(raw_of(entry, "Exec", "Other"), "y");
    EXPECT_EQ(raw_of(entry, "Name", "Missing"), "<missing>");
}

// A localised line is kept only if its tag is one of the forms some listed locale can reach. The
// raw value is always kept, even when the list is empty.
TEST(ParseEntry, KeepsOnlyTheLocalisedValuesTheLocalesReach)
{
    const std::string text = "[Desktop Entry]\n"
                             "Name=Plain\n"
                             "Name[de]=De\n"
                             "Name[de_DE]=DeDe\n"
                             "Name[de_DE.UTF-8]=Full\n"
                             "Name[de_AT]=At\n"
                             "Name[fr]=Fr\n"
                             "Name[sr@latin]=Latin\n"
                             "Name[sr_RS]=Rs\n"
                             "Name[sr]=Sr\n"
                             "Name[zh_CN]=Cn\n"
                             "Name[zh_TW]=Tw\n"
                             "Comment=Comment\n"
                             "Comment[de]= Kommentar\\s\n";
    struct Case {
        LocaleList locales;
        std::vector<std::string> kept;
    };
    // For example sr_RS.UTF-8@latin reaches sr@latin, sr_RS and sr, but not a tag carrying the
    // encoding, and zh_CN.UTF-8 never reaches zh_TW.
    const Case cases[] = {
        {{"de_DE.UTF-8"}, {"de", "de_DE", "de_DE.UTF-8"}},
        {{"de_DE"}, {"de", "de_DE"}},
        {{"sr@latin"}, {"sr@latin", "sr"}},
        {{"sr_RS.UTF-8@latin"}, {"sr@latin", "sr_RS", "sr"}},
        {{"zh_CN.UTF-8"}, {"zh_CN"}},
        {{"fr", "de_AT"}, {"fr", "de", "de_AT"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        const auto entry = parse(text, c.locales);
        ASSERT_TRUE(entry);
        // unpacked() turns the stored groups into nested maps from group to key to a value holding
        // raw and localized.
        const auto groups = entry->groups.unpacked();
        const auto& name = groups.at("Desktop Entry").at("Name");
        EXPECT_EQ(name.raw, "Plain");
        std::vector<std::string> kept;
        for (const auto& [locale, value] : name.localized) {
            kept.push_back(locale);
        }
        EXPECT_THAT(kept, ::testing::UnorderedElementsAreArray(c.kept)) << ::testing::PrintToString(c.locales);
    }
    // Localised values are decoded like raw ones.
    const auto entry = parse(text);
    // " Kommentar\s" loses its leading blank, and \s becomes the trailing space.
    EXPECT_THAT(entry->groups.unpacked().at("Desktop Entry").at("Comment").localized,
                ElementsAre(Pair("de", "Kommentar ")));
}

// Empty and blank-only texts, comments, an empty group name, words after the closing bracket and
// CRLF endings are all accepted. Text before the first group (even the gettext domain line), a
// line without '=', an unclosed or indented group header, an empty key, or invalid UTF-8 anywhere
// rejects the file. Invalid UTF-8 includes surrogates, overlong forms, points above U+10FFFF and
// cut sequences.
TEST(ParseEntry, RejectsWhatIsNotAKeyFile)
{
    struct Case {
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {"", true},
        {"\n\n   \n\t\n", true},
        {"# a comment before any group\n  # and an indented one\n[Desktop Entry]\nName=x\n", true},
        {"[Desktop Entry] trailing words\nName=x\n", true},
        {"[]\nName=x\n", true},
        {"[Desktop Entry]\r\nName=x\r\n", true},
        {"Name=x\n", false},
        {"X-Ubuntu-Gettext-Domain=d\n[Desktop Entry]\n", false},
        {"[Desktop Entry]\nName=x\nno equals sign\n", false},
        {"[Desktop Entry\nName=x\n", false},
        {"  [Desktop Entry]\nName=x\n", false},
        {"[Desktop Entry]\n=value\n", false},
        {"[Desktop Entry]\n  [de]=value\n", false},
        {"[Desktop Entry]\nName=caf\xe9\n", false},
        {"[Desktop Entry]\nName=\xed\xa0\x80\n", false}, // a surrogate
        {"[Desktop Entry]\nName=\xc0\xaf\n", false},     // an overlong slash
        {"[Desktop Entry]\nName=\xf4\x90\x80\x80\n", false},
        {"[Desktop Entry]\nName=\xe2\x82\n", false},      // cut short
        {"[Desktop Entry]\nName=\xf0\x9f\x98\x80\n", true}, // four bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse(c.text).has_value(), c.accepted) << ::testing::PrintToString(c.text);
    }
}

// A repeated group adds to the earlier one. A later line for the same key replaces both the raw
// value and the localised one. The ElementsAre checks show that groups and keys come out sorted by
// name, not in file order.
TEST(ParseEntry, RepeatedGroupsMergeAndTheLaterKeyWins)
{
    const auto entry = parse("[A]\n"
                             "k=1\n"
                             "k[de]=a\n"
                             "[B]\n"
                             "x=1\n"
                             "[A]\n"
                             "k=2\n"
                             "j=3\n"
                             "k[de]=b\n");
    ASSERT_TRUE(entry);
    const auto groups = entry->groups.unpacked();
    EXPECT_THAT(groups, ElementsAre(Key("A"), Key("B")));
    const auto& a = groups.at("A");
    EXPECT_THAT(a, ElementsAre(Key("j"), Key("k")));
    EXPECT_EQ(a.at("k").raw, "2");
    EXPECT_THAT(a.at("k").localized, ElementsAre(Pair("de", "b")));
    EXPECT_EQ(raw_of(entry, "x", "B"), "1");
}

// A localised line joins its key even when it comes first. In the split case it still joins,
// because the two [Desktop Entry] blocks merge into one group.
TEST(ParseEntry, LocalisedLinesNeedTheirPlainKey)
{
    // Whichever comes first, the plain line makes the key.
    const auto before = parse("[Desktop Entry]\nName[de]=De\nName=Plain\n");
    ASSERT_TRUE(before);
    EXPECT_THAT(before->groups.unpacked().at("Desktop Entry").at("Name").localized, ElementsAre(Pair("de", "De")));

    const auto split = parse("[Desktop Entry]\nName[de]=De\n[Other]\n[Desktop Entry]\nName=Plain\n");
    ASSERT_TRUE(split);
    EXPECT_EQ(localized_value(*split, "Desktop Entry", "Name", german), "De");

    // Without one there is no key, so "Exec[de]" alone names no command.
    const auto orphan = parse("[Desktop Entry]\nName=x\nExec[de]=run\n[Other]\nExec=y\n");
    ASSERT_TRUE(orphan);
    EXPECT_EQ(raw_of(orphan, "Exec"), "<missing>");
    EXPECT_EQ(localized_value(*orphan, "Desktop Entry", "Exec", german), std::nullopt);
    EXPECT_EQ(raw_of(orphan, "Exec", "Other"), "y");
}

// The last domain line wins, from whatever group it appears in, and it is decoded like any raw
// value. An empty value stays an empty string rather than no domain, and a localised domain line
// is ignored.
TEST(ParseEntry, TakesTheLastGettextDomainLineFromAnyGroup)
{
    struct Case {
        std::string text;
        std::optional<std::string> domain;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nName=x\n", std::nullopt},
        {"[Desktop Entry]\nX-Ubuntu-Gettext-Domain=first\n", "first"},
        {"[Desktop Entry]\nX-Ubuntu-Gettext-Domain=first\n[Other]\nX-Ubuntu-Gettext-Domain= second\n", "second"},
        {"[Desktop Entry]\nX-Ubuntu-Gettext-Domain=\n", ""},
        {"[Desktop Entry]\nX-Ubuntu-Gettext-Domain=a\\sb\n", "a b"},
        {"[Desktop Entry]\nX-Ubuntu-Gettext-Domain=d\nX-Ubuntu-Gettext-Domain[de]=other\n", "d"},
    };
    for (const auto& c : cases) {
        const auto entry = parse(c.text);
        ASSERT_TRUE(entry) << c.text;
        EXPECT_EQ(entry->gettext_domain, c.domain) << c.text;
        // The domain line is lifted out of the groups, so no group ever holds it as a key.
        for (const auto& [name, group] : entry->groups.unpacked()) {
            EXPECT_FALSE(group.contains("X-Ubuntu-Gettext-Domain")) << c.text;
        }
    }
}

// Locales are tried in list order, and the first one that hits decides. For each locale the tags
// are tried in this order: the exact tag, then lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER
// and lang. So for sr_RS@latin, Name[sr_RS] beats Name[sr@latin]. Tags with no language part reach
// nothing, and the answer falls back to the raw value. An empty locale matches Name[]. A missing
// key or group gives nullopt.
TEST(LocalizedValue, TriesEachLocaleExactlyThenItsFormsWithoutEncodingThenTheRawValue)
{
    struct Case {
        std::string lines;
        LocaleList locales;
        std::optional<std::string> value;
    };
    const std::string serbian = "Name=Plain\nName[sr]=Sr\nName[sr@latin]=Latin\nName[sr_RS]=Rs\n";
    const Case cases[] = {
        {"Name=Plain\nName[de]=De\n", {"de_DE.UTF-8"}, "De"},
        {"Name=Plain\nName[de_DE]=DeDe\n", {"de_DE.UTF-8"}, "DeDe"},
        {"Name=Plain\nName[de]=De\nName[de_DE]=DeDe\n", {"de_DE.UTF-8"}, "DeDe"},
        {"Name=Plain\nName[de_DE.UTF-8]=Full\nName[de]=De\n", {"de_DE.UTF-8"}, "Full"},
        {"Name=Plain\nName[de_DE.UTF-8]=Full\nName[de_DE]=DeDe\n", {"de_DE.UTF-8"}, "Full"},
        {"Name=Plain\nName[zh_CN]=Cn\nName[zh_TW]=Tw\n", {"zh_CN.UTF-8"}, "Cn"},
        {"Name=Plain\nName[pt]=Pt\nName[pt_BR]=Br\n", {"pt_BR.UTF-8"}, "Br"},
        {serbian, {"sr_RS@latin"}, "Rs"},
        {serbian, {"sr_ME.UTF-8@latin"}, "Latin"},
        {serbian + "Name[sr_RS@latin]=RsLatin\n", {"sr_RS.UTF-8@latin"}, "RsLatin"},
        {serbian, {"sr_ME"}, "Sr"},
        {"Name=Plain\nName[sr]=Sr\n", {"sr@latin"}, "Sr"},
        {"Name=Plain\nName[de]=De\nName[fr]=Fr\n", {"de_DE.UTF-8", "fr"}, "De"},
        {"Name=Plain\nName[fr]=Fr\n", {"de_DE.UTF-8", "fr"}, "Fr"},
        {"Name=Plain\nName[C]=C\n", {"C.UTF-8"}, "C"},
        {"Name=Plain\nName[de]=De\n", {"_DE.UTF-8", ".UTF-8", "@euro"}, "Plain"},
        {"Name=Plain\nName[pt]=Pt\nName[pt_BR]=Br\n", {"pt_BR"}, "Br"},
        {"Name=Plain\nName[de]=De\nName[fr]=Fr\n", {"fr_FR", "de"}, "Fr"},
        {"Name=Plain\nName[de]=De\nName[fr]=Fr\n", {"it", "de_CH"}, "De"},
        {"Name=Plain\nName[de]=De\n", {}, "Plain"},
        {"Name=Plain\nName[]=Empty\n", {"", "de"}, "Empty"},
        {"Comment=c\n", {"de"}, std::nullopt},
    };
    // The same list goes to both calls, since parse_entry has already dropped every tag the list
    // cannot reach.
    for (const auto& c : cases) {
        const auto entry = parse("[Desktop Entry]\n" + c.lines, c.locales);
        ASSERT_TRUE(entry);
        EXPECT_EQ(localized_value(*entry, "Desktop Entry", "Name", c.locales), c.value)
            << c.lines << ::testing::PrintToString(c.locales);
    }
    const auto entry = parse("[Desktop Entry]\nName=x\n");
    EXPECT_EQ(localized_value(*entry, "Other", "Name", german), std::nullopt);
}

// LANG comes first, then each ':'-separated piece of LANGUAGES, empty pieces included. A variable
// that is not valid UTF-8 is skipped whole, so "cs:\xff" adds nothing. An unset variable adds
// nothing, while an empty LANG adds one empty entry.
TEST(EnvironmentLocales, TakesLangThenEachPieceOfLanguages)
{
    struct Case {
        std::optional<std::string> lang;
        std::optional<std::string> languages;
        LocaleList locales;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, {}},
        {"de_DE.UTF-8", std::nullopt, {"de_DE.UTF-8"}},
        {"sr_RS.UTF-8@latin", "cs:en_GB", {"sr_RS.UTF-8@latin", "cs", "en_GB"}},
        {std::nullopt, "cs::en:", {"cs", "", "en", ""}},
        {"", std::nullopt, {""}},
        {"de\xff", "cs", {"cs"}},
        {"de", "cs:\xff", {"de"}},
    };
    for (const auto& c : cases) {
        test::ScopedEnv env{{"LANG", c.lang}, {"LANGUAGES", c.languages}};
        EXPECT_EQ(environment_locales(), c.locales) << c.lang.value_or("<unset>") << " / "
                                                    << c.languages.value_or("<unset>");
    }
}

// The lookups must not depend on sorted input or on prefix matching. "Desktop" and "Nam" are
// prefixes of real names and must still miss, and groups before and after the main one, plus an
// empty group, must stay reachable.
TEST(EntryGroups, LookupsFindEveryKeyWhateverTheOrderOfTheFile)
{
    // Names that share long prefixes, that are prefixes of each other, and
    // that hold bytes above 0x7f, written out of order.
    const std::vector<std::string> keys = {"X-Session-Autostart-enabled", "Name", "X-Session-Autostart-Delay", "X",
                                           "\xc3\x89" "clair", "X-Session-A", "N", "Name2", "X-Session-Autostart"};
    std::string text = "[Z]\nlast=1\n[Desktop Entry]\n";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Key i gets the raw value i and the German value "de" followed by i, so any mix-up
        // between keys shows up as a wrong number.
        text += keys[i] + "=" + std::to_string(i) + "\n" + keys[i] + "[de]=de" + std::to_string(i) + "\n";
    }
    text += "[Empty]\n[A]\nfirst=1\n";
    const auto entry = parse(text);
    ASSERT_TRUE(entry);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(raw_of(entry, keys[i]), std::to_string(i)) << keys[i];
        EXPECT_EQ(localized_value(*entry, "Desktop Entry", keys[i], german), "de" + std::to_string(i)) << keys[i];
    }
    EXPECT_EQ(raw_of(entry, "last", "Z"), "1");
    EXPECT_EQ(raw_of(entry, "first", "A"), "1");
    EXPECT_TRUE(entry->groups.contains("Empty"));
    EXPECT_FALSE(entry->groups.contains("Desktop"));
    EXPECT_EQ(raw_of(entry, "Nam"), "<missing>");
    // fr was not in the parse locale list, so no French value was kept to be found.
    const auto name = entry->groups.find("Desktop Entry", "Name");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->localized("fr"), std::nullopt);
}

// Groups built by the parser and groups built from an EntryGroupMap compare equal when their
// contents match. Equality covers the localised values and empty groups such as C.
TEST(EntryGroups, PackedFromTheReaderOrFromMapsAlike)
{
    const auto entry = parse("[B]\nk=1\n[A]\nz=2\nz[de]=zwei\na=3\n[C]\n");
    ASSERT_TRUE(entry);
    const EntryGroupMap groups = {
        {"A", {{"a", {"3", {}}}, {"z", {"2", {{"de", "zwei"}}}}}},
        {"B", {{"k", {"1", {}}}}},
        {"C", {}},
    };
    EXPECT_EQ(entry->groups.unpacked(), groups);
    EXPECT_EQ(entry->groups, EntryGroups(groups));

    // One changed localised value, or one dropped empty group, is enough to make the two unequal.
    auto changed = groups;
    changed["A"]["z"].localized["de"] = "drei";
    EXPECT_NE(entry->groups, EntryGroups(changed));
    changed = groups;
    changed.erase("C");
    EXPECT_NE(entry->groups, EntryGroups(changed));
    // A default EntryGroups equals one built from an empty map, but not one holding groups.
    EXPECT_EQ(EntryGroups(), EntryGroups(EntryGroupMap{}));
    EXPECT_NE(entry->groups, EntryGroups());

    // A copy shares the table and stays equal to it.
    const EntryRecord copy = *entry;
    EXPECT_EQ(copy, *entry);
}

} // namespace
} // namespace razavov

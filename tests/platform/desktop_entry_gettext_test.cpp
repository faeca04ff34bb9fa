// The gettext fallback of localised lookups, against a message catalogue
// compiled with msgfmt and the generated de_DE.UTF-8 locale.
#include "platform/desktop_entry.hpp"

#include <clocale>
#include <cstdlib>

#include <gtest/gtest.h>
#include <libintl.h>

#include "support/fixtures.hpp"

namespace razavov {
namespace {

using namespace std::string_literals;

constexpr const char* domain = "razavov-test-names";

class GettextFallback : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_.write("names.po", "msgid \"\"\n"
                               "msgstr \"\"\n"
                               "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                               "\n"
                               "msgid \"Files\"\n"
                               "msgstr \"Dateien\"\n"
                               "\n"
                               "msgid \"Clock\"\n"
                               "msgstr \"Uhr \xe2\x80\x93 gro\xc3\x9f\"\n");
        const auto messages = dir_.mkdir("de/LC_MESSAGES");
        const std::string command = "msgfmt -o '" + (messages / (std::string(domain) + ".mo")).string() + "' '" +
                                    (dir_ / "names.po").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << "msgfmt is needed: " << command;
        ASSERT_NE(::bindtextdomain(domain, dir_.path().c_str()), nullptr);
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "the de_DE.UTF-8 locale is not generated here; scripts/test.sh generates it";
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

    std::optional<std::string> name_of(const std::string& text, const LocaleList& locales = {"de_DE.UTF-8"})
    {
        const auto entry = parse_entry("/home/u/.config/autostart/t.desktop", text, locales);
        if (!entry) {
            return "<rejected>";
        }
        return localized_value(*entry, "Desktop Entry", "Name", locales);
    }

    test::TempDir dir_;
    test::ScopedEnv env_{{"LANG", "de_DE.UTF-8"},
                         {"LC_ALL", "de_DE.UTF-8"},
                         {"LC_MESSAGES", std::nullopt},
                         {"LANGUAGE", std::nullopt}};
};

TEST_F(GettextFallback, TranslatesTheRawValueWhenNoLocaleHits)
{
    const std::string with_domain = "[Desktop Entry]\nX-Ubuntu-Gettext-Domain="s + domain + "\n";
    struct Case {
        std::string text;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {with_domain + "Name=Files\n", "Dateien"},
        {with_domain + "Name=Clock\n", "Uhr \xe2\x80\x93 gro\xc3\x9f"},
        {with_domain + "Name=Files\nName[de]=Eigene Dateien\n", "Eigene Dateien"},
        {with_domain + "Name=Files\nName[de_DE]=Regional\n", "Regional"},
        {with_domain + "Name=Files\nName[de_AT]=Nicht erreicht\n", "Dateien"},
        {with_domain + "Name=Unknown\n", "Unknown"},
        {with_domain + "Comment=Files\n", std::nullopt},
        // An empty message id would give the catalogue's header.
        {with_domain + "Name=\n", ""},
        // gettext cannot be asked about texts that hold a NUL.
        {with_domain + "Name=Files\0tail\n"s, "Files\0tail"s},
        {"[Desktop Entry]\nX-Ubuntu-Gettext-Domain="s + domain + "\0x\nName=Files\n"s, "Files"},
        {"[Desktop Entry]\nX-Ubuntu-Gettext-Domain=no-such-domain\nName=Files\n", "Files"},
        {"[Desktop Entry]\nName=Files\n", "Files"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(name_of(c.text), c.name) << ::testing::PrintToString(c.text);
    }
}

TEST_F(GettextFallback, FollowsTheProcessLocaleWithoutEverSettingIt)
{
    const std::string text = "[Desktop Entry]\nX-Ubuntu-Gettext-Domain="s + domain + "\nName=Files\n";
    // The locale list does not pick the catalogue's language; the process's
    // C locale does, which the program sets once at start-up. A lookup must
    // not set it again, as other threads may be running by then, so a change
    // of the environment afterwards goes unseen.
    EXPECT_EQ(name_of(text, {"fr_FR.UTF-8"}), "Dateien");
    ASSERT_NE(std::setlocale(LC_ALL, "cs_CZ.UTF-8"), nullptr) << "the cs_CZ.UTF-8 locale is not generated here";
    EXPECT_EQ(name_of(text), "Files");

    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    env_.set("LC_ALL", "cs_CZ.UTF-8");
    EXPECT_EQ(name_of(text), "Dateien");
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "de_DE.UTF-8");
}

} // namespace
} // namespace razavov

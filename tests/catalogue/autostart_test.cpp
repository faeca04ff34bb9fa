// The autostart catalogue: its directories, the display names and the
// sorted entry lists.
#include "catalogue/autostart.hpp"

#include <algorithm>
#include <cstdio>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "catalogue_fixtures.hpp"
#include "support/fixtures.hpp"

namespace razavov {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Opt = std::optional<std::string>;
using test::desktop_entry;
using test::paths_of;

// Every display name in these tests is resolved for this one locale, so the cases below expect
// Name[de_DE] before Name[de] before the plain Name.
const LocaleList german = {"de_DE.UTF-8"};

// Parses `text` as though it were the file at `path`; a failed parse is reported as a test failure
// and a default EntryRecord comes back so the calling loop still runs its remaining cases.
EntryRecord record(const fs::path& path, std::string_view text)
{
    auto entry = parse_entry(path, text, german);
    EXPECT_TRUE(entry) << text;
    return entry.value_or(EntryRecord{});
}

// Keeps the entries' order, so a whole loaded list can be checked against ElementsAre in one
// expectation.
std::vector<std::string> names_of(const std::vector<EntryRecord>& entries)
{
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        names.push_back(display_name(entry, german));
    }
    return names;
}

// Each test gets its own temporary tree, with the home and both XDG variables pointing inside it,
// so no test reads the real configuration unless it points there on purpose.
class Autostart : public ::testing::Test {
protected:
    fs::path at(const fs::path& relative) const { return root_ / relative; }
    // Lands in the user autostart directory because XDG_CONFIG_HOME is set to at("config").
    fs::path user_file(const fs::path& name, std::string_view text) const
    {
        return dir_.write(fs::path("config/autostart") / name, text);
    }

    // Members are initialised in declaration order: root_ needs dir_ to exist, and env_ calls
    // at(), which needs root_, so these three must stay in this order.
    test::TempDir dir_;
    // Canonical, so paths built with at() compare equal to the canonical paths the catalogue hands
    // back.
    fs::path root_ = fs::canonical(dir_.path());
    test::ScopedEnv env_{{"HOME", at("home").string()},
                         {"XDG_CONFIG_HOME", at("config").string()},
                         {"XDG_CONFIG_DIRS", at("system").string()}};
};

// Only absolute pieces count: empty and relative pieces are dropped, duplicates are kept in order,
// and one trailing slash is absorbed ("/b/" gives "/b/autostart" while "/a//" keeps one slash); an
// unset or empty value, one with no absolute piece, or one that is not valid UTF-8 falls back
// whole to /etc/xdg.
TEST_F(Autostart, SystemDirectoriesFollowTheAbsolutePiecesOfXdgConfigDirs)
{
    const std::vector<fs::path> fallback = {"/etc/xdg/autostart"};
    struct Case {
        Opt value;
        std::vector<fs::path> dirs;
    };
    const Case cases[] = {
        {std::nullopt, fallback},
        {"/a\xff:/b", fallback},
        {"", fallback},
        {":", fallback},
        {"relative:./also", fallback},
        {"/a:/b/", {"/a/autostart", "/b/autostart"}},
        {"/a:/a", {"/a/autostart", "/a/autostart"}},
        {":/a::relative:/b:", {"/a/autostart", "/b/autostart"}},
        {"/a//", {"/a//autostart"}},
        {"/", {"/autostart"}},
    };
    for (const auto& c : cases) {
        env_.set("XDG_CONFIG_DIRS", c.value);
        EXPECT_EQ(autostart_directories(AutostartLocation::System), c.dirs) << c.value.value_or("<unset>");
    }
}

// A relative or unset XDG_CONFIG_HOME is ignored in favour of HOME/.config, so "relative" gives
// the same directory as unset.
TEST_F(Autostart, UserDirectoryIsBelowTheConfigurationHome)
{
    struct Case {
        Opt config_home;
        fs::path dir;
    };
    const Case cases[] = {
        {"/c", "/c/autostart"},
        {"/c/", "/c/autostart"},
        {std::nullopt, at("home/.config/autostart")},
        {"relative", at("home/.config/autostart")},
    };
    for (const auto& c : cases) {
        env_.set("XDG_CONFIG_HOME", c.config_home);
        EXPECT_THAT(autostart_directories(AutostartLocation::User), ElementsAre(c.dir))
            << c.config_home.value_or("<unset>");
    }
}

// An entry is planted under the working directory at each place a relative piece could resolve to;
// with only relative pieces, the system list falls back, and every entry loaded must be absolute
// and outside the test tree.
TEST_F(Autostart, NeverReadsBelowTheWorkingDirectory)
{
    for (const auto* name : {"autostart/x.desktop", ".config/autostart/x.desktop", "rel/autostart/x.desktop"}) {
        dir_.write(fs::path("cwd") / name, desktop_entry("Name=Here\n"));
    }
    const auto previous = fs::current_path();
    fs::current_path(at("cwd"));
    env_.set("XDG_CONFIG_DIRS", ":rel:");
    env_.set("XDG_CONFIG_HOME", ".");

    EXPECT_THAT(autostart_directories(AutostartLocation::System), ElementsAre("/etc/xdg/autostart"));
    for (const auto& entry : load_autostart_entries(AutostartLocation::System, german)) {
        EXPECT_TRUE(entry.path.starts_with('/') && !entry.path.starts_with(root_.native())) << entry.path;
    }

    // Only root can switch to another uid; the loop finds one with no passwd entry, so with HOME
    // unset the child has no home to fall back on.
    if (::geteuid() == 0) {
        // Without a home directory there is no user directory at all.
        uid_t uid = 54321;
        while (::getpwuid(uid) != nullptr) {
            ++uid;
        }
        env_.unset("HOME");
        // The uid change happens in a child so the test process keeps its own; the child reports
        // its verdict only through its exit status.
        const pid_t child = ::fork();
        if (child == 0) {
            const bool ok = ::setuid(uid) == 0 && autostart_directories(AutostartLocation::User).empty() &&
                            load_autostart_entries(AutostartLocation::User, german).empty();
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    fs::current_path(previous);
}

// Names compare as unsigned bytes: capitals before lower case, a prefix before its extensions,
// equal names not before each other, and "\x7f" before "\xc2\x80", which a signed comparison would
// reverse.
TEST(DisplayNames, CompareAsUnsignedBytes)
{
    struct Case {
        std::string a;
        std::string b;
        bool before;
    };
    const Case cases[] = {
        {"Banana", "apple", true},
        {"apple", "Banana", false},
        {"Zebra", "\xc3\x89mile", true},
        {"zebra", "\xc3\x89mile", true},
        {"\xc3\x89mile", "Zebra", false},
        {"abc", "abcd", true},
        {"abcd", "abc", false},
        {"same", "same", false},
        {"", "a", true},
        {"\x7f", "\xc2\x80", true},
    };
    for (const auto& c : cases) {
        const auto a = record("/x/a.desktop", desktop_entry("Name=" + c.a + "\n"));
        const auto b = record("/x/b.desktop", desktop_entry("Name=" + c.b + "\n"));
        EXPECT_EQ(compare_display_names(a, b, german), c.before) << c.a << " < " << c.b;
    }
}

// Without a usable Desktop Entry group or Name key, the name falls back to the file's stem; an
// empty Name is kept as an empty string rather than falling back.
TEST(DisplayNames, AreTheLocalisedNameElseTheAppId)
{
    struct Case {
        std::string text;
        std::string name;
    };
    const Case cases[] = {
        {desktop_entry("Name=Plain\nName[de]=Deutsch\n"), "Deutsch"},
        {desktop_entry("Name=Plain\nName[de]=Deutsch\nName[de_DE]=Regional\n"), "Regional"},
        {desktop_entry("Name=Plain\nName[de_AT]=Nicht erreicht\n"), "Plain"},
        {desktop_entry("Name=\n"), ""},
        {desktop_entry("Exec=run\n"), "org.example.Tool"},
        {"[Other]\nName=Elsewhere\n", "org.example.Tool"},
        {"", "org.example.Tool"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(display_name(record("/usr/share/applications/org.example.Tool.desktop", c.text), german), c.name)
            << c.text;
    }
}

// The three "Same" entries must keep walk order, a.desktop then b.desktop then the subdirectory's
// file, and that file's app id is its bare stem "a", not a path.
TEST_F(Autostart, ListsEntriesSortedByDisplayNameKeepingWalkOrderForEqualNames)
{
    user_file("b.desktop", desktop_entry("Name=Same\n"));
    user_file("a.desktop", desktop_entry("Name=Same\n"));
    user_file("sub/a.desktop", desktop_entry("Name=Same\n"));
    user_file("apple.desktop", desktop_entry("Name=apple\n"));
    user_file("banana.desktop", desktop_entry("Name=Banana\n"));
    user_file("zebra.desktop", desktop_entry("Name=Zebra\n"));
    user_file("emile.desktop", desktop_entry("Name=\xc3\x89mile\n"));
    user_file("noname.desktop", desktop_entry("Exec=true\n"));
    user_file("nogroup.desktop", "[Other]\nName=AAA\n");
    user_file("german.desktop", desktop_entry("Name=Zzz\nName[de]=Deutsch\n"));
    user_file("regional.desktop", desktop_entry("Name=Plain\nName[de_DE]=AAA\n"));

    const auto entries = load_autostart_entries(AutostartLocation::User, german);
    EXPECT_THAT(names_of(entries), ElementsAre("AAA", "Banana", "Deutsch", "Same", "Same", "Same", "Zebra",
                                               "apple", "nogroup", "noname", "\xc3\x89mile"));
    EXPECT_EQ(entries[3].path, at("config/autostart/a.desktop"));
    EXPECT_EQ(entries[4].path, at("config/autostart/b.desktop"));
    EXPECT_EQ(entries[5].path, at("config/autostart/sub/a.desktop"));
    EXPECT_EQ(entries[5].app_id, "a");
}

// Even names sort before Odd, so a stable sort yields every even entry in write order followed by
// every odd one.
TEST_F(Autostart, KeepsWalkOrderAmongManyEqualNames)
{
    // Enough entries that a sort which is not stable shows it.
    std::vector<fs::path> odd;
    std::vector<fs::path> even;
    for (int i = 0; i < 120; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "entry%03d.desktop", i);
        // Canonical, to compare with the paths load_autostart_entries returns.
        const auto file = user_file(name, desktop_entry(i % 2 == 0 ? "Name=Even\n" : "Name=Odd\n"));
        (i % 2 == 0 ? even : odd).push_back(fs::canonical(file));
    }
    auto expected = even;
    expected.insert(expected.end(), odd.begin(), odd.end());
    EXPECT_EQ(paths_of(load_autostart_entries(AutostartLocation::User, german)), expected);
}

// A link is listed under its own path and stem, "foo", while its name is read from the target; a
// link whose target is gone is left out, not reported.
TEST_F(Autostart, ListsLinksUnderTheLinkAndLeavesDanglingOnesOut)
{
    const auto target = dir_.write("usr/share/applications/bar.desktop", desktop_entry("Name=Bar\nExec=bar\n"));
    dir_.mkdir("config/autostart");
    fs::create_symlink(target, at("config/autostart/foo.desktop"));
    fs::create_symlink(at("usr/share/applications/gone.desktop"), at("config/autostart/gone.desktop"));

    const auto entries = load_autostart_entries(AutostartLocation::User, german);
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].app_id, "foo");
    EXPECT_EQ(entries[0].path, at("config/autostart/foo.desktop"));
    EXPECT_EQ(display_name(entries[0], german), "Bar");
}

// Kept are valid entries with a .desktop suffix, including Hidden and NoDisplay ones and a file
// found inside a directory named dir.desktop; dropped are other suffixes, a bare ".desktop",
// Latin-1 text, and text that is not a key file.
TEST_F(Autostart, SkipsFilesThatCannotBeReadOrParsedAndKeepsTheRest)
{
    user_file("good.desktop", desktop_entry("Name=Good\n"));
    user_file("latin1.desktop", desktop_entry("Name=Caf\xe9\n"));
    user_file("garbage.desktop", "this is not a key file\n");
    user_file("orphan-key.desktop", "Name=before any group\n");
    user_file("hidden.desktop", desktop_entry("Name=Hidden\nHidden=true\nExec=x\n"));
    user_file("no-exec.desktop", desktop_entry("Name=No exec\nNoDisplay=true\n"));
    user_file("notes.txt", desktop_entry("Name=Notes\n"));
    user_file("x.desktop.bak", desktop_entry("Name=Backup\n"));
    user_file(".desktop", desktop_entry("Name=Bare\n"));
    user_file("dir.desktop/inner.desktop", desktop_entry("Name=Inner\n"));

    EXPECT_THAT(names_of(load_autostart_entries(AutostartLocation::User, german)),
                ElementsAre("Good", "Hidden", "Inner", "No exec"));
}

// A missing directory is read as empty, and loading must not create it or any of its parents.
TEST_F(Autostart, ReadsAMissingDirectoryAsEmptyAndCreatesNothing)
{
    EXPECT_THAT(load_autostart_entries(AutostartLocation::User, german), IsEmpty());
    EXPECT_FALSE(fs::exists(at("config")));
    env_.set("XDG_CONFIG_DIRS", at("nowhere").string());
    EXPECT_THAT(load_autostart_entries(AutostartLocation::System, german), IsEmpty());
    EXPECT_FALSE(fs::exists(at("nowhere")));
}

// at("one") is named twice and at("two") with a trailing slash, so a.desktop is listed twice; the
// user directory's entry must not appear in the system list.
TEST_F(Autostart, ListsEachSystemDirectoryAsOftenAsItIsNamed)
{
    dir_.write("one/autostart/a.desktop", desktop_entry("Name=A\n"));
    dir_.write("two/autostart/b.desktop", desktop_entry("Name=A\n"));
    dir_.write("config/autostart/user.desktop", desktop_entry("Name=A\n"));
    env_.set("XDG_CONFIG_DIRS", at("one").string() + ":" + at("two").string() + "/:" + at("one").string());

    EXPECT_THAT(paths_of(load_autostart_entries(AutostartLocation::System, german)),
                ElementsAre(at("one/autostart/a.desktop"), at("two/autostart/b.desktop"),
                            at("one/autostart/a.desktop")));
}

} // namespace
} // namespace razavov

// The base-directory lookup and the application directories built on it.
#include "platform/xdg.hpp"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/fixtures.hpp"

namespace razavov {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using Opt = std::optional<std::string>;

// The current user's home as the password database has it, or an empty path with no entry: the
// fallback the cases expect.
fs::path password_home()
{
    const passwd* entry = ::getpwuid(::getuid());
    return entry ? fs::path(entry->pw_dir) : fs::path();
}

// Runs `check` in a child whose user id has no password-database entry, so
// no home directory can be found; gives the child's exit status.
int exit_status_without_home(const std::function<int()>& check)
{
    // Steps up from a starting id until getpwuid finds no entry, so the child gets an id with no
    // home in the database.
    uid_t uid = 54321;
    while (::getpwuid(uid) != nullptr) {
        ++uid;
    }
    // Only the forked child changes its user id; it exits with check's result, or 100 if setuid
    // fails.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(::setuid(uid) == 0 ? check() : 100);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // -1 when the child did not exit normally, for example when a signal killed it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// HOME counts only when it is absolute; it is then taken as it stands, trailing slash included.
TEST(HomeDirectory, IsAnAbsoluteHomeElseThePasswordDatabase)
{
    // Without this, the fallback cases could pass by comparing empty paths.
    ASSERT_FALSE(password_home().empty());
    struct Case {
        Opt home;
        fs::path expected;
    };
    const Case cases[] = {
        {"/home/someone", "/home/someone"},
        {"/home/someone/", "/home/someone/"},
        {"", password_home()},
        {std::nullopt, password_home()},
        {"relative/home", password_home()},
    };
    for (const auto& c : cases) {
        test::ScopedEnv env{{"HOME", c.home}};
        // A missing value stands for an unset HOME, as the message prints it.
        EXPECT_EQ(xdg::home_directory(), c.expected) << c.home.value_or("<unset>");
    }
}

TEST(BaseDirectories, TakeAbsoluteVariablesElseFallBelowHome)
{
    struct Case {
        Opt value;
        fs::path config;
        fs::path data;
    };
    const Case cases[] = {
        {"/custom", "/custom", "/custom"},
        {"/custom/", "/custom/", "/custom/"},
        {std::nullopt, "/h/.config", "/h/.local/share"},
        {"", "/h/.config", "/h/.local/share"},
        {"relative", "/h/.config", "/h/.local/share"},
        {"./dot", "/h/.config", "/h/.local/share"},
    };
    for (const auto& c : cases) {
        // Both variables get the same value, so one table covers both lookups.
        test::ScopedEnv env{{"HOME", "/h"}, {"XDG_CONFIG_HOME", c.value}, {"XDG_DATA_HOME", c.value}};
        EXPECT_EQ(xdg::config_home(), c.config) << c.value.value_or("<unset>");
        EXPECT_EQ(xdg::data_home(), c.data) << c.value.value_or("<unset>");
    }
}

TEST(DataDirs, KeepTheAbsolutePiecesElseTheDefaults)
{
    const std::vector<fs::path> defaults = {"/usr/local/share", "/usr/share"};
    struct Case {
        Opt value;
        std::vector<fs::path> dirs;
    };
    // Pieces split on ":" are kept only when absolute, in order, with duplicates and trailing
    // slashes; if none remain, the defaults apply, so ":" gives the defaults.
    const Case cases[] = {
        {std::nullopt, defaults},
        {"", defaults},
        {":", defaults},
        {"relative:also/relative", defaults},
        {"/a", {"/a"}},
        {"/a:relative::/b/:/a", {"/a", "/b/", "/a"}},
    };
    for (const auto& c : cases) {
        test::ScopedEnv env{{"XDG_DATA_DIRS", c.value}};
        EXPECT_EQ(xdg::data_dirs(), c.dirs) << c.value.value_or("<unset>");
    }
}

TEST(DefaultApplicationDirectories, AreTheDataHomeThenEachDataDirectory)
{
    // Appending to "/data/" gives "/data/applications" with no doubled slash, and the data home
    // comes before the data directories.
    test::ScopedEnv env{{"HOME", "/h"}, {"XDG_DATA_HOME", "/data/"}, {"XDG_DATA_DIRS", "/x:/y/"}};
    EXPECT_THAT(xdg::default_application_directories(),
                ElementsAre("/data/applications", "/x/applications", "/y/applications"));
    env.unset("XDG_DATA_HOME");
    env.unset("XDG_DATA_DIRS");
    EXPECT_THAT(xdg::default_application_directories(),
                ElementsAre("/h/.local/share/applications", "/usr/local/share/applications",
                            "/usr/share/applications"));
}

TEST(BaseDirectories, GiveNothingRelativeWithoutAHome)
{
    if (::geteuid() != 0) {
        // Switching to another user id needs the superuser.
        GTEST_SKIP() << "needs the superuser to run as a user without a password entry";
    }
    // The child inherits this environment through fork.
    test::ScopedEnv env{{"HOME", std::nullopt},
                        {"XDG_CONFIG_HOME", "relative"},
                        {"XDG_DATA_HOME", std::nullopt},
                        {"XDG_DATA_DIRS", "/x"}};
    EXPECT_EQ(exit_status_without_home([] {
                  // Each check sets its own bit, so a nonzero exit status tells which checks
                  // failed, for example 4 for data_home alone.
                  int failures = 0;
                  failures |= xdg::home_directory().has_value() ? 1 : 0;
                  failures |= xdg::config_home().has_value() ? 2 : 0;
                  failures |= xdg::data_home().has_value() ? 4 : 0;
                  // The data directories alone are walked.
                  failures |= xdg::default_application_directories() == std::vector<fs::path>{"/x/applications"} ? 0 : 8;
                  ::setenv("XDG_CONFIG_HOME", "/c", 1);
                  // An absolute XDG_CONFIG_HOME is still used when no home can be found.
                  failures |= xdg::config_home() == fs::path("/c") ? 0 : 16;
                  return failures;
              }),
              0);
}

} // namespace
} // namespace razavov

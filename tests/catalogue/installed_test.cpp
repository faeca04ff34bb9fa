// The installed applications offered for autostart: one per identity, in
// walk order, filtered by their keys and the session's desktop.
#include "catalogue/installed.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalogue_fixtures.hpp"
#include "support/fixtures.hpp"

namespace razavov {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Opt = std::optional<std::string>;
using test::desktop_entry;

// Each test gets a temporary tree with home, usr/local/share and usr/share below it. HOME and
// XDG_DATA_DIRS point there, and XDG_DATA_HOME and XDG_SESSION_DESKTOP are cleared, so
// installed_applications reads only this tree and the user's directory is home/.local/share.
class Installed : public ::testing::Test {
protected:
    // Built from the canonical root, so expected paths compare equal to the paths the walk returns
    // even when the temporary directory is reached through a symlink.
    fs::path at(const fs::path& relative) const { return root_ / relative; }

    // Files below the data home's, /usr/local/share's and /usr/share's
    // stand-ins.
    fs::path user_app(const fs::path& name, std::string_view text) const
    {
        return dir_.write(fs::path("home/.local/share/applications") / name, text);
    }
    fs::path system_app(const fs::path& name, std::string_view text) const
    {
        return dir_.write(fs::path("usr/share/applications") / name, text);
    }

    // Loads with a German locale list and keeps only the app ids, in the order
    // installed_applications returns them.
    std::vector<std::string> offered_ids() const
    {
        std::vector<std::string> ids;
        for (const auto& entry : installed_applications({"de_DE.UTF-8"})) {
            ids.push_back(entry.app_id);
        }
        return ids;
    }
    std::vector<fs::path> offered_paths() const { return test::paths_of(installed_applications({"de_DE.UTF-8"})); }

    test::TempDir dir_;
    // Members initialise in declaration order, so root_ must stay after dir_, and env_ after
    // root_, because at() reads root_.
    fs::path root_ = fs::canonical(dir_.path());
    // XDG_DATA_DIRS lists usr/local/share before usr/share, and that order is the order of the
    // walk checked below.
    test::ScopedEnv env_{{"HOME", at("home").string()},
                         {"XDG_DATA_HOME", std::nullopt},
                         {"XDG_DATA_DIRS", at("usr/local/share").string() + ":" + at("usr/share").string()},
                         {"XDG_SESSION_DESKTOP", std::nullopt}};
};

// The user's App shadows the system copy. The user's Broken has no Exec and is rejected, and the
// system's Broken is offered in its place, so a rejected file does not claim its id.
TEST_F(Installed, TheFirstAcceptedCopyOfAnAppIdWins)
{
    user_app("org.example.App.desktop", desktop_entry("Name=Mine\nExec=app\n"));
    system_app("org.example.App.desktop", desktop_entry("Name=System\nExec=app\n"));
    user_app("org.example.Broken.desktop", desktop_entry("Name=No command\n"));
    system_app("org.example.Broken.desktop", desktop_entry("Name=System\nExec=broken\n"));

    EXPECT_THAT(offered_paths(), ElementsAre(at("home/.local/share/applications/org.example.App.desktop"),
                                             at("usr/share/applications/org.example.Broken.desktop")));
}

// a.desktop is dropped for its applet key, so b.desktop is the first holder of org.example.Flat.
// That drops c.desktop and the system file named org.example.Flat, while org.example.flat differs
// in case and stays. The offered id is still b, the file's own. An empty X-Flatpak is an identity
// too, so d and e share it and only d, first in walk order, is offered.
TEST_F(Installed, TheFlatpakKeyIsTheIdentityWhereItIsGiven)
{
    user_app("a.desktop", desktop_entry("Exec=a\nX-Flatpak=org.example.Flat\nX-DesktopApplet=true\n"));
    user_app("b.desktop", desktop_entry("Exec=b\nX-Flatpak=org.example.Flat\n"));
    user_app("c.desktop", desktop_entry("Exec=c\nX-Flatpak=org.example.Flat\n"));
    // Identities are exact: an app id equal to another file's Flatpak key
    // is the same application.
    system_app("org.example.Flat.desktop", desktop_entry("Exec=flat\n"));
    system_app("org.example.flat.desktop", desktop_entry("Exec=flat\n"));
    system_app("d.desktop", desktop_entry("Exec=d\nX-Flatpak=\n"));
    system_app("e.desktop", desktop_entry("Exec=e\nX-Flatpak=\n"));

    EXPECT_THAT(offered_ids(), ElementsAre("b", "d", "org.example.flat"));
}

// Exec must be present in the Desktop Entry group, though it may be empty. Hidden, NoDisplay, Type
// and TryExec filter nothing, and a localized Exec does not count. Any X-DesktopApplet key
// excludes the file, even false or empty. Text that is not a key file, or that holds bytes that
// are not UTF-8, is rejected.
TEST_F(Installed, NeedsACommandAndNoAppletKey)
{
    struct Case {
        std::string text;
        bool offered;
    };
    const Case cases[] = {
        {desktop_entry("Exec=run\n"), true},
        {desktop_entry("Exec=\n"), true},
        {desktop_entry("Exec=run\nHidden=true\nNoDisplay=true\nType=Link\nTryExec=/no/such/program\n"), true},
        {desktop_entry("Name=No command\n"), false},
        {desktop_entry("Exec[de]=run\n"), false},
        {"[Other]\nExec=run\n", false},
        {desktop_entry("Exec=run\nX-DesktopApplet=false\n"), false},
        {desktop_entry("Exec=run\nX-DesktopApplet=\n"), false},
        {"not a key file", false},
        {desktop_entry("Exec=caf\xe9\n"), false},
    };
    // Every round overwrites the same case.desktop, so exactly one file exists when the list is
    // taken.
    for (const auto& c : cases) {
        system_app("case.desktop", c.text);
        EXPECT_EQ(offered_ids().size(), c.offered ? 1U : 0U) << ::testing::PrintToString(c.text);
    }
}

// The session desktop is compared whole and case-sensitively, not split at colons. When it is
// unset, empty or not UTF-8, no filter applies. A last item needs no trailing semicolon, and empty
// items never match. A match in NotShowIn excludes the file even when OnlyShowIn matches too.
TEST_F(Installed, FiltersByTheSessionDesktopWhole)
{
    struct Case {
        Opt desktop;
        Opt only;
        Opt not_in;
        bool offered;
    };
    const Case cases[] = {
        {std::nullopt, "Alpha;", std::nullopt, true},
        {std::nullopt, std::nullopt, "Beta;Alpha;", true},
        {"", "Alpha;", ";", true},
        {"\xff", "Alpha;", std::nullopt, true},
        {"Beta", "Alpha;Beta;", std::nullopt, true},
        {"Beta", "Beta", std::nullopt, true},
        {"Beta", "Alpha;", std::nullopt, false},
        {"Beta", "beta;", std::nullopt, false},
        {"Beta", "", std::nullopt, false},
        {"Beta", ";;", std::nullopt, false},
        {"Beta", std::nullopt, "Beta;", false},
        {"Beta", std::nullopt, "Alpha;;", true},
        {"Beta", std::nullopt, "", true},
        {"Alpha:Beta", "Alpha;Beta;", std::nullopt, false},
        {"Alpha:Beta", "Alpha:Beta;", std::nullopt, true},
        {"Beta", "Beta;", "Beta;", false},
        {"Beta", "Beta;", "Alpha;", true},
        {"Beta", "Alpha;", "Alpha;", false},
    };
    for (const auto& c : cases) {
        std::string lines = "Exec=run\n";
        if (c.only) {
            lines += "OnlyShowIn=" + *c.only + "\n";
        }
        if (c.not_in) {
            lines += "NotShowIn=" + *c.not_in + "\n";
        }
        system_app("case.desktop", desktop_entry(lines));
        // The variable is read on each load, so changing it between cases takes effect at once.
        env_.set("XDG_SESSION_DESKTOP", c.desktop);
        EXPECT_EQ(offered_ids().size(), c.offered ? 1U : 0U)
            << "desktop " << c.desktop.value_or("<unset>") << ", " << lines;
    }
}

// Within one directory, files come sorted by name before subdirectories, and a file in a
// subdirectory gets its relative path joined with '-' as its id. The data home comes first, then
// XDG_DATA_DIRS in the order listed.
TEST_F(Installed, KeepsWalkOrderAcrossDirectories)
{
    user_app("zz.desktop", desktop_entry("Exec=z\n"));
    user_app("aa.desktop", desktop_entry("Exec=a\n"));
    user_app("sub/inner.desktop", desktop_entry("Exec=i\n"));
    dir_.write("usr/local/share/applications/local.desktop", desktop_entry("Exec=l\n"));
    system_app("vendor/foo.desktop", desktop_entry("Exec=f\n"));
    system_app("beta.desktop", desktop_entry("Exec=b\n"));

    EXPECT_THAT(offered_ids(), ElementsAre("aa", "zz", "sub-inner", "local", "beta", "vendor-foo"));
    // Pointing XDG_DATA_HOME elsewhere takes home/.local/share out of the walk, so the three user
    // entries disappear.
    env_.set("XDG_DATA_HOME", at("elsewhere").string());
    EXPECT_THAT(offered_ids(), ElementsAre("local", "beta", "vendor-foo"));
}

// With no locales and no directories the list is empty, and loading creates no directory.
TEST_F(Installed, GivesNothingWhenNoDirectoryExists)
{
    EXPECT_THAT(installed_applications({}), IsEmpty());
    EXPECT_FALSE(fs::exists(at("home")));
}

// The offered record equals what parse_entry makes of the same file and locales. The gettext
// domain comes from X-Ubuntu-Gettext-Domain, and of the localized names only the one matching the
// German locale is kept.
TEST_F(Installed, ReturnsCompleteRecords)
{
    const auto file = system_app("org.example.Full.desktop",
                                 "[Desktop Entry]\n"
                                 "X-Ubuntu-Gettext-Domain=full\n"
                                 "Name=Full\n"
                                 "Name[de]=Voll\n"
                                 "Name[fr]=Plein\n"
                                 "Exec=full %U\n"
                                 "[Desktop Action New]\n"
                                 "Exec=full --new\n");
    const auto offered = installed_applications({"de_DE.UTF-8"});
    ASSERT_EQ(offered.size(), 1U);
    EXPECT_EQ(offered[0], parse_entry(file, test::read_file(file), {"de_DE.UTF-8"}));
    EXPECT_EQ(offered[0].gettext_domain, "full");
    EXPECT_THAT(offered[0].groups.unpacked().at("Desktop Entry").at("Name").localized, ElementsAre(::testing::Pair("de", "Voll")));
}

} // namespace
} // namespace razavov

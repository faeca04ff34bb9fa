// Adding an installed application: OpenAddApplication loads the installed
// list once, AddApplication links the desktop file into the target
// location, and both answer with the message that toggles the drawer.
#include <gtest/gtest.h>

#include "app/update.hpp"
#include "app_fixtures.hpp"

namespace razavov::test {
namespace {

namespace fs = std::filesystem;
using Location = AutostartLocation;

// The tests write desktop files under the sandbox directory `dir_` and check links in
// user_autostart().
class AddApplicationTest : public Sandbox {
protected:
    // Every handler here hands back a task carrying ToggleContextDrawer. The state's drawer flag
    // is not changed directly.
    static void expect_toggles_drawer(const AppTask& task)
    {
        EXPECT_EQ(task_message(task), Message{ToggleContextDrawer{}});
    }

    // Throws rather than returning, so a missing app id fails the test instead of yielding no
    // reference.
    static const EntryRecord& installed(const AppState& state, const std::string& app_id)
    {
        for (const auto& entry : *state.installed) {
            if (entry.app_id == app_id) {
                return entry;
            }
        }
        throw std::runtime_error("not installed: " + app_id);
    }
};

// The first OpenAddApplication reads the installed list and records the target. A later one keeps
// the first list, even with new files or the drawer shown, but sets the target again.
TEST_F(AddApplicationTest, FirstOpeningReadsTheInstalledApplicationsLaterOnesKeepThem)
{
    write_entry("data/applications/editor.desktop", "Editor", "editor");
    AppState state = make_state({});
    const bool drawer = state.toolkit_core.context_drawer_visible;

    expect_toggles_drawer(handle_message(state, OpenAddApplication{Location::User}));
    ASSERT_TRUE(state.installed);
    EXPECT_EQ(app_ids(*state.installed), std::vector<std::string>{"editor"});
    EXPECT_EQ(state.target_location, Location::User);
    EXPECT_EQ(state.toolkit_core.context_drawer_visible, drawer) << "only the task's message flips the drawer";

    // Installed later, or while the drawer shows: the first list stays.
    write_entry("data/applications/browser.desktop", "Browser", "browser");
    state.toolkit_core.context_drawer_visible = true;
    state.target_location.reset();
    expect_toggles_drawer(handle_message(state, OpenAddApplication{Location::User}));
    EXPECT_EQ(app_ids(*state.installed), std::vector<std::string>{"editor"});
    EXPECT_EQ(state.target_location, Location::User);
}

TEST_F(AddApplicationTest, NoInstalledApplicationGivesAnEmptyList)
{
    AppState state = make_state({});
    handle_message(state, OpenAddApplication{Location::User});
    // With nothing installed, `installed` becomes an empty vector, not nullopt, so the list counts
    // as loaded.
    EXPECT_EQ(state.installed, std::vector<EntryRecord>{});
}

TEST_F(AddApplicationTest, AddLinksTheRecordedPathAndShowsTheEntrySorted)
{
    write_entry("config/autostart/alpha.desktop", "Alpha");
    write_entry("config/autostart/zulu.desktop", "Zulu");
    const fs::path target = write_entry("data/applications/editor.desktop", "Editor", "editor");
    // Loads the existing autostart entries with the C locale, so that sorting can be checked
    // around the added entry.
    AppState state = make_state(load_autostart_entries(Location::User, {"C"}));
    handle_message(state, OpenAddApplication{Location::User});
    const EntryRecord editor = installed(state, "editor");
    const auto installed_before = state.installed;
    state.installed_search = "edit";

    expect_toggles_drawer(handle_message(state, AddApplication{editor}));

    const fs::path link = user_autostart() / "editor.desktop";
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), editor.path);
    EXPECT_EQ(editor.path, target);
    // The new entry is placed between alpha and zulu. Its path is the link in autostart, not the
    // installed file. The target is cleared, while the installed list and search text stay as they
    // were.
    EXPECT_EQ(app_ids(state.autostart_lists[Location::User]), (std::vector<std::string>{"alpha", "editor", "zulu"}));
    EXPECT_EQ(state.autostart_lists[Location::User][1].path, link);
    EXPECT_EQ(state.target_location, std::nullopt);
    EXPECT_EQ(state.installed, installed_before);
    EXPECT_EQ(state.installed_search, "edit");
}

TEST_F(AddApplicationTest, LinkTargetIsThePathAsRecordedEvenWhenRelative)
{
    dir_.mkdir("config/autostart");
    AppState state = make_state({});
    state.target_location = Location::User;
    EntryRecord entry = make_entry("rel", {"Rel", "rel"});
    // A relative path is written as the link target as it stands, not resolved against any
    // directory.
    entry.path = "../../data/applications/rel.desktop";

    handle_message(state, AddApplication{entry});

    EXPECT_EQ(fs::read_symlink(user_autostart() / "rel.desktop"), entry.path);
}

// Each way the destination can be taken or unreachable: nothing changes on
// disk, the list is not reloaded, the target is cleared and the drawer
// still closes.
TEST_F(AddApplicationTest, AddWithTheNameTakenOrUnreachableWritesNothing)
{
    struct Case {
        const char* name;
        // `prepare` builds the clash or missing directory in a fresh sandbox. `has_target` false
        // leaves target_location unset.
        void (*prepare)(const TempDir& dir);
        bool has_target;
    };
    const Case cases[] = {
        {"a file of that name",
         [](const TempDir& dir) { dir.write("config/autostart/editor.desktop", "[Desktop Entry]\nName=Mine\n"); },
         true},
        {"already linked",
         [](const TempDir& dir) {
             dir.mkdir("config/autostart");
             fs::create_symlink(dir / "data/applications/editor.desktop", dir / "config/autostart/editor.desktop");
         },
         true},
        {"a dangling link of that name",
         [](const TempDir& dir) {
             dir.mkdir("config/autostart");
             fs::create_symlink(dir / "nowhere.desktop", dir / "config/autostart/editor.desktop");
         },
         true},
        {"a directory of that name", [](const TempDir& dir) { dir.mkdir("config/autostart/editor.desktop"); }, true},
        {"no autostart directory", [](const TempDir&) {}, true},
        {"a file where the directory should be", [](const TempDir& dir) { dir.write("config/autostart", "x"); }, true},
        {"no target location", [](const TempDir& dir) { dir.mkdir("config/autostart"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir fresh;
        // A new TempDir with XDG_CONFIG_HOME pointing into it keeps each case apart from the
        // fixture's directory and from the other cases.
        ScopedEnv env{{"XDG_CONFIG_HOME", (fresh / "config").string()}};
        const fs::path target = fresh.write("data/applications/editor.desktop", desktop_file("Editor", "editor"));
        c.prepare(fresh);
        const fs::path autostart = fresh / "config/autostart";
        // Records each item as its link target, "directory" or the file's contents, so any write,
        // replacement or relinking changes the snapshot.
        const auto snapshot = [&] {
            std::vector<std::pair<fs::path, std::string>> items;
            if (fs::is_directory(autostart)) {
                for (const auto& item : fs::directory_iterator(autostart)) {
                    std::string content = item.is_symlink()     ? "link to " + fs::read_symlink(item.path()).string()
                                          : item.is_directory() ? "directory"
                                                                : read_file(item.path());
                    items.emplace_back(item.path(), std::move(content));
                }
            }
            return items;
        };
        // `exists` is true for a file as well, so the case with a file in the directory's place
        // also checks that nothing replaces it.
        const bool had_directory = fs::exists(autostart);
        const auto before = snapshot();

        EntryRecord editor = make_entry("editor", {"Editor", "editor"});
        editor.path = target;
        const EntryRecord stale = make_entry("stale", {"Stale"});
        // The stale entry has no file on disk. Finding it unchanged afterwards shows that the
        // autostart list was not reloaded.
        AppState state = make_state({stale});
        if (c.has_target) {
            state.target_location = Location::User;
        }

        expect_toggles_drawer(handle_message(state, AddApplication{editor}));

        EXPECT_EQ(fs::exists(autostart), had_directory) << "the directory is never created";
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(state.autostart_lists[Location::User], std::vector<EntryRecord>{stale});
        EXPECT_EQ(state.target_location, std::nullopt);
        // The installed desktop file must keep its contents, so a failed add never writes through
        // a link.
        EXPECT_EQ(read_file(target), desktop_file("Editor", "editor"));
    }
}

TEST_F(AddApplicationTest, AddingTheSameApplicationTwiceAddsItOnce)
{
    write_entry("data/applications/editor.desktop", "Editor", "editor");
    dir_.mkdir("config/autostart");
    AppState state = make_state({});
    handle_message(state, OpenAddApplication{Location::User});
    const EntryRecord editor = installed(state, "editor");
    handle_message(state, AddApplication{editor});
    const auto after_first = state.autostart_lists[Location::User];

    // Reopening keeps the loaded list. The second add meets the existing link, so the autostart
    // list stays as it was after the first add, and the editor is still offered in the drawer.
    handle_message(state, OpenAddApplication{Location::User});
    expect_toggles_drawer(handle_message(state, AddApplication{editor}));

    EXPECT_EQ(state.autostart_lists[Location::User], after_first);
    EXPECT_EQ(app_ids(after_first), std::vector<std::string>{"editor"});
    EXPECT_EQ(app_ids(*state.installed), std::vector<std::string>{"editor"}) << "still offered in the drawer";
}

} // namespace
} // namespace razavov::test

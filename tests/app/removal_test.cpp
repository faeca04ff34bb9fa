// Removing an entry: RequestRemoval, ConfirmRemoval and CancelRemoval over a
// sandbox of autostart directories.
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "app/update.hpp"
#include "app_fixtures.hpp"

namespace razavov::test {
namespace {

namespace fs = std::filesystem;
using Location = AutostartLocation;

class RemovalTest : public Sandbox {
protected:
    // The state with the User and System lists read from the sandbox.
    AppState loaded_state() const
    {
        AppState state = make_state(load_autostart_entries(Location::User, {"C"}),
                                    load_autostart_entries(Location::System, {"C"}));
        return state;
    }

    // Request, then confirm, the removal of `entry` from `location`.
    static void remove(AppState& state, const EntryRecord& entry, Location location)
    {
        EXPECT_TRUE(handle_message(state, RequestRemoval{entry, location}).is_none());
        EXPECT_TRUE(handle_message(state, ConfirmRemoval{}).is_none());
        EXPECT_EQ(state.pending_removal, std::nullopt);
        EXPECT_EQ(state.target_location, std::nullopt);
    }

    static const EntryRecord& find(const AppState& state, Location location, const std::string& app_id)
    {
        for (const auto& entry : state.autostart_lists.at(location)) {
            if (entry.app_id == app_id) {
                return entry;
            }
        }
        throw std::runtime_error("no entry " + app_id);
    }
};

TEST_F(RemovalTest, RequestRemembersEntryAndLocationWithoutTouchingTheDisk)
{
    const fs::path file = write_entry("config/autostart/alpha.desktop", "Alpha");
    AppState state = loaded_state();
    const EntryRecord alpha = find(state, Location::User, "alpha");
    const EntryRecord other = make_entry("other", {"Other"});

    EXPECT_TRUE(handle_message(state, RequestRemoval{other, Location::System}).is_none());
    EXPECT_TRUE(handle_message(state, RequestRemoval{alpha, Location::User}).is_none());
    EXPECT_EQ(state.pending_removal, alpha) << "a second request replaces the first";
    EXPECT_EQ(state.target_location, Location::User);
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(RemovalTest, ConfirmRemovesTheFileAndReloadsTheList)
{
    write_entry("config/autostart/alpha.desktop", "Alpha");
    const fs::path beta = write_entry("config/autostart/beta.desktop", "Beta");
    AppState state = loaded_state();
    state.open_popover = 1;

    remove(state, find(state, Location::User, "beta"), Location::User);

    EXPECT_FALSE(fs::exists(fs::symlink_status(beta)));
    EXPECT_EQ(app_ids(state.autostart_lists[Location::User]), std::vector<std::string>{"alpha"});
    EXPECT_EQ(state.open_popover, 1U) << "a reload leaves the menu where it was";
}

TEST_F(RemovalTest, ConfirmRemovesALinkAndKeepsItsTarget)
{
    const fs::path target = write_entry("data/applications/editor.desktop", "Editor");
    dir_.mkdir("config/autostart");
    fs::create_symlink(target, user_autostart() / "editor.desktop");
    AppState state = loaded_state();

    remove(state, find(state, Location::User, "editor"), Location::User);

    EXPECT_FALSE(fs::exists(fs::symlink_status(user_autostart() / "editor.desktop")));
    EXPECT_EQ(read_file(target), desktop_file("Editor", "/usr/bin/true"));
    EXPECT_TRUE(state.autostart_lists[Location::User].empty());
}

TEST_F(RemovalTest, ConfirmOnTheSystemLocationUsesItsFirstDirectory)
{
    const fs::path file = write_entry("xdg/autostart/sys.desktop", "Sys");
    AppState state = loaded_state();

    remove(state, find(state, Location::System, "sys"), Location::System);

    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(state.autostart_lists[Location::System].empty());
}

// Every way a confirmation can find nothing to remove: the disk stays as it
// was, the (stale) list is not reloaded, and the dialog closes.
TEST_F(RemovalTest, ConfirmWithNothingToRemoveChangesNothingButClosesTheDialog)
{
    struct Case {
        const char* name;
        void (*prepare)(const TempDir& dir);
        std::string app_id;
    };
    const Case cases[] = {
        {"dangling link",
         [](const TempDir& dir) {
             dir.mkdir("config/autostart");
             fs::create_symlink(dir / "gone.desktop", dir / "config/autostart/ghost.desktop");
         },
         "ghost"},
        {"file deleted since the list was read", [](const TempDir& dir) { dir.mkdir("config/autostart"); }, "vanished"},
        {"a directory in the file's place", [](const TempDir& dir) { dir.mkdir("config/autostart/folder.desktop"); },
         "folder"},
        {"no autostart directory at all", [](const TempDir&) {}, "alpha"},
        {"a file where the directory should be", [](const TempDir& dir) { dir.write("config/autostart", "x"); },
         "alpha"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir fresh;
        ScopedEnv env{{"XDG_CONFIG_HOME", (fresh / "config").string()}};
        c.prepare(fresh);
        const auto listing_before = [&] {
            std::vector<fs::path> names;
            if (fs::is_directory(fresh / "config/autostart")) {
                for (const auto& item : fs::directory_iterator(fresh / "config/autostart")) {
                    names.push_back(item.path());
                }
            }
            return names;
        };
        const auto before = listing_before();
        const EntryRecord stale = make_entry(c.app_id, {"Stale"});
        AppState state = make_state({stale});

        remove(state, stale, Location::User);

        EXPECT_EQ(listing_before(), before);
        EXPECT_EQ(state.autostart_lists[Location::User], std::vector<EntryRecord>{stale});
    }
}

TEST_F(RemovalTest, TargetComesFromTheAppIdNotFromThePath)
{
    // Below a directory called "applications" the app id is everything after
    // it, slashes made hyphens: the entry's own file is not its app id's file.
    ScopedEnv env{{"XDG_CONFIG_HOME", (dir_ / "applications/config").string()}};
    const fs::path file = write_entry("applications/config/autostart/foo.desktop", "Foo");
    AppState state = loaded_state();
    ASSERT_EQ(app_ids(state.autostart_lists[Location::User]), std::vector<std::string>{"config-autostart-foo"});
    const auto before = state.autostart_lists[Location::User];

    remove(state, before.front(), Location::User);

    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(state.autostart_lists[Location::User], before);
}

TEST_F(RemovalTest, ConfirmWithoutTargetLocationRemovesNothing)
{
    const fs::path file = write_entry("config/autostart/alpha.desktop", "Alpha");
    AppState state = loaded_state();
    handle_message(state, RequestRemoval{find(state, Location::User, "alpha"), Location::User});
    state.target_location.reset(); // as an AddApplication in between leaves it

    EXPECT_TRUE(handle_message(state, ConfirmRemoval{}).is_none());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(state.pending_removal, std::nullopt);
    EXPECT_EQ(state.target_location, std::nullopt);
}

TEST_F(RemovalTest, ConfirmWithoutPendingEntryRemovesNothing)
{
    const fs::path file = write_entry("config/autostart/alpha.desktop", "Alpha");
    AppState state = loaded_state();
    state.target_location = Location::User;

    EXPECT_TRUE(handle_message(state, ConfirmRemoval{}).is_none());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(state.target_location, std::nullopt);
}

// Failures of the existence test other than "not found", made so that they
// bind root too: a removal target whose directory is a regular file
// (ENOTDIR), and a link that leads to itself (ELOOP), which unlink alone
// would remove.
TEST_F(RemovalTest, ConfirmWhenTheTargetCannotBeTestedRemovesNothing)
{
    struct Case {
        const char* failure;
        std::function<fs::path(ScopedEnv&)> arrange; // after the lists are read; gives what must stay
    };
    const std::vector<Case> cases{
        {"ENOTDIR",
         [this](ScopedEnv& env) {
             const fs::path file = dir_.write("file-home", "not a directory");
             env.set("XDG_CONFIG_HOME", file.string());
             return file;
         }},
        {"ELOOP",
         [this](ScopedEnv&) {
             const fs::path link = user_autostart() / "alpha.desktop";
             fs::remove(link);
             fs::create_symlink("alpha.desktop", link);
             return link;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        ScopedEnv env;
        write_entry("config/autostart/alpha.desktop", "Alpha");
        write_entry("config/autostart/beta.desktop", "Beta");
        AppState state = loaded_state();
        const auto before = state.autostart_lists[Location::User];
        const EntryRecord alpha = find(state, Location::User, "alpha");
        const fs::path left = c.arrange(env);

        remove(state, alpha, Location::User);

        EXPECT_TRUE(fs::exists(fs::symlink_status(left)));
        EXPECT_EQ(state.autostart_lists[Location::User], before) << "nothing removed, so nothing reloaded";
        fs::remove_all(dir_ / "config");
        fs::remove(dir_ / "file-home");
    }
}

TEST_F(RemovalTest, CancelForgetsTheEntrySoALaterAddWritesNothing)
{
    const fs::path file = write_entry("config/autostart/alpha.desktop", "Alpha");
    const fs::path editor = write_entry("data/applications/editor.desktop", "Editor");
    AppState state = loaded_state();
    handle_message(state, OpenAddApplication{Location::User});
    handle_message(state, RequestRemoval{find(state, Location::User, "alpha"), Location::User});

    EXPECT_TRUE(handle_message(state, CancelRemoval{}).is_none());
    EXPECT_EQ(state.pending_removal, std::nullopt);
    EXPECT_EQ(state.target_location, std::nullopt);
    EXPECT_TRUE(fs::exists(file));

    ASSERT_TRUE(state.installed && !state.installed->empty());
    handle_message(state, AddApplication{state.installed->front()});
    EXPECT_FALSE(fs::exists(fs::symlink_status(user_autostart() / "editor.desktop")));
}

} // namespace
} // namespace razavov::test

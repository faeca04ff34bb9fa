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

// The helpers drive removals through handle_message against files the Sandbox fixture writes.
class RemovalTest : public Sandbox {
protected:
    // The state with the User and System lists read from the sandbox.
    AppState loaded_state() const
    {
        // The lists are read by the real loader, so each entry carries the path the loader
        // recorded, and ConfirmRemoval acts on that path.
        AppState state = make_state(load_autostart_entries(Location::User, {"C"}),
                                    load_autostart_entries(Location::System, {"C"}));
        return state;
    }

    // Request, then confirm, the removal of `entry` from `location`.
    static void remove(AppState& state, const EntryRecord& entry, Location location)
    {
        EXPECT_TRUE(asks_nothing(handle_message(state, RequestRemoval{entry, location})));
        // Each test in this file removes through this helper, including those where nothing can be
        // removed. So confirming must clear both the pending entry and the target location
        // whatever the outcome on disk.
        EXPECT_TRUE(asks_nothing(handle_message(state, ConfirmRemoval{})));
        EXPECT_EQ(state.pending_removal, std::nullopt);
        EXPECT_EQ(state.target_location, std::nullopt);
    }

    // The returned reference points into a list that a reload replaces. Callers that use the entry
    // after a removal copy it first, as the tests do with const EntryRecord.
    static const EntryRecord& find(const AppState& state, Location location, const std::string& app_id)
    {
        for (const auto& entry : state.autostart_lists.at(location)) {
            if (entry.app_id == app_id) {
                return entry;
            }
        }
        // Throwing makes a missing entry fail the test instead of returning a reference to
        // nothing.
        throw std::runtime_error("no entry " + app_id);
    }
};

TEST_F(RemovalTest, RequestRemembersEntryAndLocationWithoutTouchingTheDisk)
{
    const fs::path file = write_entry("config/autostart/alpha.desktop", "Alpha");
    AppState state = loaded_state();
    const EntryRecord alpha = find(state, Location::User, "alpha");
    const EntryRecord other = make_entry("other", {"Other"});

    // The first request names an entry and location that exist nowhere. Only the second one
    // survives in the state.
    EXPECT_TRUE(asks_nothing(handle_message(state, RequestRemoval{other, Location::System})));
    EXPECT_TRUE(asks_nothing(handle_message(state, RequestRemoval{alpha, Location::User})));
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

    // symlink_status is used so that a leftover link, even one whose target is gone, still counts
    // as existing.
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
    // The link's target keeps exactly the content that write_entry gave it.
    EXPECT_EQ(read_file(target), desktop_file("Editor", "/usr/bin/true"));
    // The link was the only User entry, so the reloaded list is empty.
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
        // Each case gets its own fresh directory, with XDG_CONFIG_HOME pointed at it, so no case
        // sees another's files or the fixture's dir_.
        TempDir fresh;
        ScopedEnv env{{"XDG_CONFIG_HOME", (fresh / "config").string()}};
        c.prepare(fresh);
        // The listing is empty when the autostart path is not a directory. This covers the cases
        // with no directory and with a file in its place.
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
        EntryRecord stale = make_entry(c.app_id, {"Stale"});
        stale.path = fresh / "config/autostart" / (c.app_id + ".desktop");
        AppState state = make_state({stale});

        remove(state, stale, Location::User);

        // The listing is unchanged, so in the dangling-link case the link itself also stays.
        EXPECT_EQ(listing_before(), before);
        // A reload would read the disk and drop the stale entry, so keeping it shows that no
        // reload happened.
        EXPECT_EQ(state.autostart_lists[Location::User], std::vector<EntryRecord>{stale});
    }
}

TEST_F(RemovalTest, TargetIsTheEntrysOwnFileEvenWhereItsAppIdSaysOtherwise)
{
    // Below a directory called "applications" the app id is everything after
    // it, slashes made hyphens, and names no file at all.
    ScopedEnv env{{"XDG_CONFIG_HOME", (dir_ / "applications/config").string()}};
    const fs::path file = write_entry("applications/config/autostart/foo.desktop", "Foo");
    AppState state = loaded_state();
    // The app id here names no file, so removing foo.desktop below shows the file comes from the
    // entry's recorded path.
    ASSERT_EQ(app_ids(state.autostart_lists[Location::User]), std::vector<std::string>{"config-autostart-foo"});

    remove(state, state.autostart_lists[Location::User].front(), Location::User);

    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(state.autostart_lists[Location::User].empty());
}

// Entries below the first directory are listed, but only those directly in
// it can be removed: removing one in a subdirectory must not take the entry
// of the same file name beside it, nor itself.
TEST_F(RemovalTest, EntriesOutsideTheFirstDirectoryAreNeverRemoved)
{
    const fs::path alpha = write_entry("config/autostart/alpha.desktop", "Alpha");
    const fs::path nested = write_entry("config/autostart/sub/alpha.desktop", "Beta Sub");
    const fs::path other_system = write_entry("xdg2/autostart/alpha.desktop", "Second System");
    // XDG_CONFIG_DIRS names xdg first, so xdg/autostart is the first system directory and xdg2's
    // alpha.desktop lies outside it.
    ScopedEnv env{{"XDG_CONFIG_DIRS", (dir_ / "xdg").string() + ":" + (dir_ / "xdg2").string()}};
    write_entry("xdg/autostart/alpha.desktop", "First System");
    AppState state = loaded_state();
    const auto& user = state.autostart_lists[Location::User];
    // The User list holds both alpha files: the direct one first and the one in sub second.
    ASSERT_EQ(user.size(), 2U);
    ASSERT_EQ(fs::path(user[1].path).filename(), "alpha.desktop");
    ASSERT_EQ(fs::path(user[1].path).parent_path().filename(), "sub");
    const auto user_before = user;
    const auto system_before = state.autostart_lists[Location::System];
    ASSERT_EQ(system_before.size(), 2U);
    ASSERT_EQ(system_before[1].path, other_system);

    remove(state, user_before[1], Location::User);
    remove(state, system_before[1], Location::System);

    EXPECT_TRUE(fs::exists(alpha));
    EXPECT_TRUE(fs::exists(nested));
    EXPECT_TRUE(fs::exists(other_system));
    // The first system directory's alpha.desktop shares the removed entry's file name and must
    // still stay.
    EXPECT_TRUE(fs::exists(system_autostart() / "alpha.desktop"));
    // Nothing was removed, so both lists stay exactly as they were read.
    EXPECT_EQ(state.autostart_lists[Location::User], user_before);
    EXPECT_EQ(state.autostart_lists[Location::System], system_before);
}

TEST_F(RemovalTest, ConfirmWithoutTargetLocationRemovesNothing)
{
    const fs::path file = write_entry("config/autostart/alpha.desktop", "Alpha");
    AppState state = loaded_state();
    handle_message(state, RequestRemoval{find(state, Location::User, "alpha"), Location::User});
    state.target_location.reset(); // as an AddApplication in between leaves it

    EXPECT_TRUE(asks_nothing(handle_message(state, ConfirmRemoval{})));
    EXPECT_TRUE(fs::exists(file));
    // Even though nothing was removed, confirming still clears the pending entry.
    EXPECT_EQ(state.pending_removal, std::nullopt);
    EXPECT_EQ(state.target_location, std::nullopt);
}

TEST_F(RemovalTest, ConfirmWithoutPendingEntryRemovesNothing)
{
    const fs::path file = write_entry("config/autostart/alpha.desktop", "Alpha");
    AppState state = loaded_state();
    state.target_location = Location::User;

    EXPECT_TRUE(asks_nothing(handle_message(state, ConfirmRemoval{})));
    EXPECT_TRUE(fs::exists(file));
    // With no pending entry, confirming still clears the location that was set by hand.
    EXPECT_EQ(state.target_location, std::nullopt);
}

// Failures of the existence test other than "not found", made so that they
// bind root too: an autostart directory that became a regular file
// (ENOTDIR), and a link that leads to itself (ELOOP), which unlink alone
// would remove.
TEST_F(RemovalTest, ConfirmWhenTheTargetCannotBeTestedRemovesNothing)
{
    struct Case {
        const char* failure;
        std::function<fs::path()> arrange; // after the lists are read; gives what must stay
    };
    const std::vector<Case> cases{
        {"ENOTDIR",
         [this] {
             // The real directory is moved aside so that a regular file can take its name.
             // Reaching alpha.desktop then fails with ENOTDIR.
             fs::rename(user_autostart(), dir_ / "moved");
             return dir_.write("config/autostart", "not a directory");
         }},
        {"ELOOP",
         [this] {
             const fs::path link = user_autostart() / "alpha.desktop";
             fs::remove(link);
             // A relative target equal to the link's own name makes the link resolve to itself.
             fs::create_symlink("alpha.desktop", link);
             return link;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        write_entry("config/autostart/alpha.desktop", "Alpha");
        write_entry("config/autostart/beta.desktop", "Beta");
        AppState state = loaded_state();
        const auto before = state.autostart_lists[Location::User];
        const EntryRecord alpha = find(state, Location::User, "alpha");
        // The lists are read before arranging, so the state still holds an entry for the file that
        // can no longer be tested.
        const fs::path left = c.arrange();

        remove(state, alpha, Location::User);

        // symlink_status lets the self-referencing link count as present; following it would fail.
        EXPECT_TRUE(fs::exists(fs::symlink_status(left)));
        EXPECT_EQ(state.autostart_lists[Location::User], before) << "nothing removed, so nothing reloaded";
        // Both trees are removed between cases. Otherwise the next case's write_entry would meet
        // the file left at config/autostart, and its lists would include leftovers.
        fs::remove_all(dir_ / "config");
        fs::remove_all(dir_ / "moved");
    }
}

TEST_F(RemovalTest, CancelForgetsTheEntrySoALaterAddWritesNothing)
{
    const fs::path file = write_entry("config/autostart/alpha.desktop", "Alpha");
    const fs::path editor = write_entry("data/applications/editor.desktop", "Editor");
    AppState state = loaded_state();
    // Opening the add drawer sets a target location; the request then sets it again, to User.
    handle_message(state, OpenAddApplication{Location::User});
    handle_message(state, RequestRemoval{find(state, Location::User, "alpha"), Location::User});

    EXPECT_TRUE(asks_nothing(handle_message(state, CancelRemoval{})));
    EXPECT_EQ(state.pending_removal, std::nullopt);
    EXPECT_EQ(state.target_location, std::nullopt);
    EXPECT_TRUE(fs::exists(file));

    // The installed list must hold the sandbox's editor entry, so that the add below has an entry
    // to write.
    ASSERT_TRUE(state.installed && !state.installed->empty());
    handle_message(state, AddApplication{state.installed->front()});
    // Cancelling cleared the target location, so the add finds no directory to link into and
    // writes nothing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(user_autostart() / "editor.desktop")));
}

} // namespace
} // namespace razavov::test

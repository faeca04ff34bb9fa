// The two arms that reach the session bus, against peers of the test's own:
// "View in files" calls the file manager only for a real row with a parent
// directory, and AddScript's job answers ReloadList or Noop from the
// chooser's answer.
#include <gtest/gtest.h>

#include "app/update.hpp"
#include "app_fixtures.hpp"
#include "support/bus_fixture.hpp"

namespace razavov::test {
namespace {

namespace fs = std::filesystem;
using Location = AutostartLocation;

class BusMessagesTest : public Sandbox {
protected:
    // The bus is declared before the environment override, so its address exists when
    // DBUS_SESSION_BUS_ADDRESS is set.
    PrivateBus bus_;
    ScopedEnv bus_env_{{"DBUS_SESSION_BUS_ADDRESS", bus_.address()}};
};

TEST_F(BusMessagesTest, ViewInFilesShowsOnlyTheFileOfAnExistingRowWithAParent)
{
    FakeFileManager file_manager(bus_.address());
    EntryRecord root = make_entry("root", {"Root"});
    root.path = "/";
    EntryRecord empty = make_entry("empty", {"Empty"});
    empty.path = "";
    AppState state = make_state({make_entry("alpha", {"Alpha"}), root, empty, make_entry("my app", {"My App"})},
                                {make_entry("sys-a", {}), make_entry("sys-b", {}), make_entry("sys-c", {}),
                                 make_entry("sys-d", {}), make_entry("sys-e", {})});
    state.header_search = "my"; // hides rows, changes no index

    // Row 1 is the root path, which has no parent, and row 2 has an empty path. Row 4 lies just
    // past the four user rows and sends nothing, even though there are five system entries. Only
    // row 3 reaches the file manager.
    for (const std::uint32_t row : {1U, 2U, 4U, 3U}) {
        state.open_popover = row;
        // Every row closes the popover whether or not a call is made.
        EXPECT_TRUE(asks_nothing(handle_message(state, ViewInFiles{row})));
        EXPECT_EQ(state.open_popover, std::nullopt) << "row " << row;
    }

    ASSERT_TRUE(file_manager.calls.wait_for(1));
    const auto calls = file_manager.calls.all();
    ASSERT_EQ(calls.size(), 1U) << "the root, the empty path and row 4 send nothing";
    EXPECT_EQ(calls[0].member, "ShowItems");
    // The entry file's own URI is sent, with its blank percent-encoded.
    EXPECT_EQ(calls[0].uris, std::vector<std::string>{"file:///home/user/.config/autostart/my%20app.desktop"});
}

TEST_F(BusMessagesTest, ViewInFilesWithoutAFileManagerStillClosesTheMenu)
{
    // No file manager is on the bus here, and the failed call must not stop the menu from closing.
    AppState state = make_state({make_entry("alpha", {"Alpha"})});
    state.open_popover = 0;
    EXPECT_TRUE(asks_nothing(handle_message(state, ViewInFiles{0})));
    EXPECT_EQ(state.open_popover, std::nullopt);
}

TEST_F(BusMessagesTest, AddScriptJobWritesTheEntryAndAnswersReloadList)
{
    dir_.mkdir("config/autostart");
    const fs::path script = dir_.write("bin/run.sh", "#!/bin/sh\n");
    FakePortal portal(bus_.address(), {PortalPlan{.uris = std::vector<std::string>{"file://" + script.string()}}});
    AppState state = make_state({});

    const AppTask task = handle_message(state, AddScript{Location::User});
    ASSERT_TRUE(std::holds_alternative<AppTask::Job>(task.action));
    // The job runs here on the test's thread.
    const Message answer = std::get<AppTask::Job>(task.action).run();

    EXPECT_EQ(answer, Message(ReloadList{Location::User}));
    ASSERT_TRUE(portal.calls.wait_for(1));
    EXPECT_EQ(portal.calls.all()[0].title, "Choose a Script");
    EXPECT_EQ(read_file(user_autostart() / "run.sh.desktop"),
              "[Desktop Entry]\nType=Application\nName=run.sh\nExec=" + script.string());

    // Handling the answer rereads the user directory; the new entry's id is its file name without
    // ".desktop".
    handle_message(state, answer);
    EXPECT_EQ(app_ids(state.autostart_lists[Location::User]), std::vector<std::string>{"run.sh"});
    EXPECT_EQ(state.target_location, Location::User) << "the answer leaves the target as it was";
}

TEST_F(BusMessagesTest, AddScriptJobAnswersNoopWhenTheChooserIsCancelled)
{
    dir_.mkdir("config/autostart");
    FakePortal portal(bus_.address(), {PortalPlan{.code = 1}});
    AppState state = make_state({});

    const AppTask task = handle_message(state, AddScript{Location::User});
    // Code 1 yields Noop and leaves the directory empty.
    EXPECT_EQ(std::get<AppTask::Job>(task.action).run(), Message(Noop{}));
    EXPECT_TRUE(fs::is_empty(user_autostart()));
}

} // namespace
} // namespace razavov::test

// The arms of handle_message that only change the state: the drawer flag,
// the header search, the row menu, reloads, the script chooser request and
// "View in files".
#include <gtest/gtest.h>

#include "app/update.hpp"
#include "app_fixtures.hpp"

namespace razavov::test {
namespace {

using Location = AutostartLocation;

// Every test starts from this state. Its installed search, installed list and target location are
// set to values that are not the defaults, so a whole-state comparison catches any handler arm
// that clears or rewrites them. The first list passed to make_state is the User list, with two
// rows; the second is the System list, with one row.
AppState sample_state()
{
    AppState state = make_state({make_entry("alpha", {"Alpha", "/usr/bin/alpha"}),
                                 make_entry("beta", {"Beta", "/usr/bin/foo"})},
                                {make_entry("gamma", {"Gamma", "/usr/bin/gamma"})});
    state.installed_search = "fire";
    state.installed = std::vector<EntryRecord>{make_entry("editor", {"Editor", "editor"})};
    state.target_location = Location::User;
    return state;
}

// Pins each alternative's position in the Message variant. Inserting or reordering an alternative
// changes what index() returns and fails here.
TEST(Message, VariantIndexIsTheMessageNumber)
{
    const std::pair<Message, std::size_t> numbers[] = {
        {ToggleContextDrawer{}, 0}, {InstalledSearchChanged{}, 1}, {OpenAddApplication{}, 2},
        {AddApplication{}, 3},      {RequestRemoval{}, 4},         {ConfirmRemoval{}, 5},
        {CancelRemoval{}, 6},       {OpenSearch{}, 7},             {SearchChanged{}, 8},
        {CloseSearch{}, 9},         {AddScript{}, 10},             {Noop{}, 11},
        {ReloadList{}, 12},         {TogglePopover{}, 13},         {ViewInFiles{}, 14},
    };
    for (const auto& [message, number] : numbers) {
        EXPECT_EQ(message.index(), number);
    }
}

TEST(Message, CarriesItsOwnCopyOfTheEntry)
{
    EntryRecord entry = make_entry("alpha", {"Alpha", "/usr/bin/alpha"});
    const Message removal = RequestRemoval{entry, Location::User};
    const Message adding = AddApplication{entry};
    // Changing the local entry after both messages are built must not reach them, which shows that
    // each message holds its own copy.
    entry.app_id = "changed";
    EXPECT_EQ(std::get<RequestRemoval>(removal).entry->app_id, "alpha");
    EXPECT_EQ(std::get<AddApplication>(adding).entry->app_id, "alpha");

    // Messages compare by the entries they carry, not by where those live.
    const Message again = RequestRemoval{make_entry("alpha", {"Alpha", "/usr/bin/alpha"}), Location::User};
    EXPECT_EQ(removal, again);
    // This differs from removal only in the exec path, so equality compares the entry's fields
    // beyond app_id.
    EXPECT_NE(removal, Message(RequestRemoval{make_entry("alpha", {"Alpha", "/usr/bin/other"}), Location::User}));
    // Even a default-built RequestRemoval has an entry that can be dereferenced, with an empty
    // app_id.
    EXPECT_EQ(std::get<RequestRemoval>(Message(RequestRemoval{})).entry->app_id, "");
}

TEST(ToggleContextDrawer, FlipsOnlyTheFlagAndTwiceRestoresIt)
{
    AppState state = sample_state();
    const AppState before = state;

    EXPECT_TRUE(asks_nothing(handle_message(state, ToggleContextDrawer{})));
    // Expected is built from the untouched copy, so a change to any field other than the drawer
    // flag shows up as inequality. Because this expects true after one toggle, the sample starts
    // with the flag false.
    AppState expected = before;
    expected.toolkit_core.context_drawer_visible = true;
    EXPECT_EQ(state, expected);

    EXPECT_TRUE(asks_nothing(handle_message(state, ToggleContextDrawer{})));
    EXPECT_EQ(state, before);
}

TEST(InstalledSearchChanged, StoresTheTextAsTypedAndNothingElse)
{
    AppState state = sample_state();
    AppState expected = state;
    // The leading and trailing blanks and the capital are kept; this arm stores the text without
    // normalising it.
    expected.installed_search = "  Fire ";
    EXPECT_TRUE(asks_nothing(handle_message(state, InstalledSearchChanged{"  Fire "})));
    EXPECT_EQ(state, expected);
}

TEST(HeaderSearch, OpensWithFocusFollowsTheTextAndCloses)
{
    AppState state = sample_state();
    const AppState before = state;

    const AppTask open = handle_message(state, OpenSearch{});
    ASSERT_TRUE(std::holds_alternative<AppTask::Focus>(open.action));
    // Opening returns a Focus task for the header field's id, so the caller can move keyboard
    // focus into it.
    EXPECT_EQ(std::get<AppTask::Focus>(open.action).id, state.header_search_id);
    EXPECT_EQ(state.header_search, "");

    EXPECT_TRUE(asks_nothing(handle_message(state, SearchChanged{" FoO "})));
    EXPECT_EQ(state.header_search, " FoO ");

    // Erasing every character keeps the search open.
    EXPECT_TRUE(asks_nothing(handle_message(state, SearchChanged{""})));
    EXPECT_EQ(state.header_search, "");

    handle_message(state, SearchChanged{"bar"});
    // OpenSearch on a search that is already open resets the text rather than being ignored.
    handle_message(state, OpenSearch{});
    EXPECT_EQ(state.header_search, "") << "opening again empties the text";

    EXPECT_TRUE(asks_nothing(handle_message(state, CloseSearch{})));
    // Closing brings back every field that the open and the text changes touched, so the state
    // equals the copy taken before the first open.
    EXPECT_EQ(state, before);
}

TEST(Noop, ChangesNothing)
{
    AppState state = sample_state();
    const AppState before = state;
    EXPECT_TRUE(asks_nothing(handle_message(state, Noop{})));
    EXPECT_EQ(state, before);
}

TEST(TogglePopover, OpensClosesAndMovesTheMenu)
{
    struct Case {
        std::optional<std::uint32_t> open;
        std::uint32_t row;
        std::optional<std::uint32_t> expected;
    };
    // The trace per case: nothing open with row 1 opens 1; row 1 open with row 1 closes it; row 1
    // open with row 0 moves the menu to 0. Row 99 lies past the sample's two User rows and is
    // still stored, so the arm does no bounds check.
    const Case cases[] = {
        {std::nullopt, 1, 1},
        {1, 1, std::nullopt},
        {1, 0, 0},
        {std::nullopt, 99, 99}, // an index without a row is only stored
    };
    for (const auto& c : cases) {
        AppState state = sample_state();
        state.open_popover = c.open;
        AppState expected = state;
        expected.open_popover = c.expected;
        EXPECT_TRUE(asks_nothing(handle_message(state, TogglePopover{c.row})));
        EXPECT_EQ(state, expected) << "row " << c.row;
    }
}

class ReloadListTest : public Sandbox {};

TEST_F(ReloadListTest, ReplacesOnlyItsLocationAndKeepsTheRest)
{
    write_entry("config/autostart/one.desktop", "One");
    write_entry("xdg/autostart/sys.desktop", "Sys");

    for (const Location location : {Location::User, Location::System}) {
        AppState state = sample_state();
        state.open_popover = 3;
        state.pending_removal = make_entry("beta", {"Beta"});
        state.header_search = "x";
        AppState expected = state;
        // The expected list comes from the same loader with the same arguments. The test therefore
        // checks that the handler stores exactly what the loader gives for that location, while
        // the popover, pending removal and header search set above stay as they were.
        expected.autostart_lists[location] = load_autostart_entries(location, {"C"});

        EXPECT_TRUE(asks_nothing(handle_message(state, ReloadList{location})));
        EXPECT_EQ(state, expected);
    }
    AppState state = sample_state();
    handle_message(state, ReloadList{Location::User});
    // The sample's alpha and beta are gone after the reload, and only the sandbox's one.desktop is
    // listed.
    EXPECT_EQ(app_ids(state.autostart_lists[Location::User]), std::vector<std::string>{"one"});
}

class AddScriptTest : public Sandbox {};

TEST_F(AddScriptTest, SetsTheTargetAndReturnsTheChooserJob)
{
    AppState state = sample_state();
    // The sample already targets User, so the location is cleared first; otherwise setting it
    // would not be observable.
    state.target_location.reset();
    AppState expected = state;
    expected.target_location = Location::User;

    const AppTask task = handle_message(state, AddScript{Location::User});
    // The handler itself opens no chooser; it only returns a Job for the caller to run.
    EXPECT_TRUE(std::holds_alternative<AppTask::Job>(task.action));
    EXPECT_EQ(state, expected);
}

TEST_F(AddScriptTest, RequestsATitledChooserAtHomeWithTheThreeScriptFilters)
{
    const FileChooserRequest request = script_chooser();
    EXPECT_EQ(request.title, "Choose a Script");
    // The chooser starts in the sandbox's home directory. The filters must match in this order,
    // with the catch-all last.
    EXPECT_EQ(request.current_folder, dir_ / "home");
    const std::vector<FileFilter> filters{
        {"*sh scripts", {"*.*sh"}}, {"Python scripts", {"*.py*"}}, {"All files", {"*.*"}}};
    EXPECT_EQ(request.filters, filters);
    EXPECT_TRUE(request.modal);
    EXPECT_FALSE(request.multiple);
    EXPECT_FALSE(request.directory);
}

TEST(FileToShow, GivesTheRecordedPathOfAnExistingRowWithAParent)
{
    struct Case {
        const char* name;
        std::filesystem::path path;
        std::uint32_t row;
        std::optional<std::filesystem::path> expected;
    };
    // The first entry's path is returned as recorded, without normalising, even when it is
    // relative. The User list has two rows, so row 2 is past its end and gives nothing, although
    // the three-row System list has a row 2. Paths that are empty or only a root give nothing.
    const Case cases[] = {
        {"absolute path", "/home/u/.config/autostart/a.desktop", 0, "/home/u/.config/autostart/a.desktop"},
        {"path kept as recorded", "/home/u//x/../a.desktop", 0, "/home/u//x/../a.desktop"},
        {"relative name has a parent", "a.desktop", 0, "a.desktop"},
        {"row equal to the length", "/a.desktop", 2, std::nullopt},
        {"row far out", "/a.desktop", 4000000000U, std::nullopt},
        {"empty path", "", 0, std::nullopt},
        {"root alone", "/", 0, std::nullopt},
        {"root written twice", "//", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EntryRecord first = make_entry("a", {"A"});
        first.path = c.path;
        const AppState state = make_state({first, make_entry("b", {"B"})}, {make_entry("s1", {}), make_entry("s2", {}),
                                                                            make_entry("s3", {})});
        EXPECT_EQ(file_to_show(state, c.row), c.expected) << c.name;
    }
}

TEST(FileToShow, CountsRowsInTheUserListOnly)
{
    const AppState state = make_state({make_entry("a", {"A"})}, {make_entry("s1", {}), make_entry("s2", {})});
    // The single User row gives its own path. Row 1 gives nothing although the System list has a
    // second row.
    EXPECT_EQ(file_to_show(state, 0), state.autostart_lists.at(AutostartLocation::User)[0].path);
    EXPECT_EQ(file_to_show(state, 1), std::nullopt);

    AppState without_user = state;
    without_user.autostart_lists.erase(AutostartLocation::User);
    // A state with no User list at all gives nothing rather than failing.
    EXPECT_EQ(file_to_show(without_user, 0), std::nullopt);
}

TEST(ViewInFiles, ClosesTheMenuInEveryCaseAndStartsNoTask)
{
    // No file manager answers here; the call must still return.
    ScopedEnv env{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/razavov-test-bus"}};
    // Row 7 is past both User rows, so the menu must close even when no file can be shown.
    for (const std::uint32_t row : {0U, 1U, 7U}) {
        AppState state = sample_state();
        state.open_popover = row;
        AppState expected = state;
        expected.open_popover.reset();
        EXPECT_TRUE(asks_nothing(handle_message(state, ViewInFiles{row})));
        EXPECT_EQ(state, expected) << "row " << row;
    }
}

} // namespace
} // namespace razavov::test

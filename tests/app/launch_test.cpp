// launch: the first state, read from the sandbox's autostart directories.
#include <gtest/gtest.h>

#include "app/app_state.hpp"
#include "app_fixtures.hpp"

namespace razavov::test {
namespace {

using Location = AutostartLocation;

// The directories come from Sandbox, and this fixture adds nothing of its own.
class LaunchTest : public Sandbox {};

TEST_F(LaunchTest, ReadsBothListsAndTheLocalesAndStartsNoTask)
{
    // LANG gives the first locale and LANGUAGES, split at its colons, gives the rest in order, so
    // the expected list is "de_DE.UTF-8", "fr", "it".
    ScopedEnv env{{"LANG", "de_DE.UTF-8"}, {"LANGUAGES", "fr:it"}};
    // b is written before a, so the expected order a, b shows that the list does not follow the
    // order in which the files were written.
    write_entry("config/autostart/b.desktop", "Beta");
    write_entry("config/autostart/a.desktop", "Alpha");
    write_entry("xdg/autostart/s.desktop", "Sys");

    auto [state, task] = launch(toolkit::Core{});

    // The first state is complete as returned, and launch leaves no work queued.
    EXPECT_TRUE(asks_nothing(task));
    EXPECT_EQ(state.locales, (LocaleList{"de_DE.UTF-8", "fr", "it"}));
    EXPECT_EQ(state.autostart_lists.size(), 2U);
    EXPECT_EQ(app_ids(state.autostart_lists[Location::User]), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(app_ids(state.autostart_lists[Location::System]), std::vector<std::string>{"s"});
    EXPECT_EQ(state.installed_search, "");
    EXPECT_EQ(state.installed, std::nullopt);
    EXPECT_EQ(state.pending_removal, std::nullopt);
    EXPECT_EQ(state.header_search, std::nullopt);
    EXPECT_EQ(state.open_popover, std::nullopt);
    EXPECT_EQ(state.target_location, std::nullopt);
}

// With neither autostart directory present, both keys still hold empty lists, and reading does not
// create the user directory.
TEST_F(LaunchTest, MissingDirectoriesGiveEmptyListsUnderBothKeys)
{
    auto [state, task] = launch(toolkit::Core{});
    ASSERT_TRUE(state.autostart_lists.contains(Location::User));
    ASSERT_TRUE(state.autostart_lists.contains(Location::System));
    EXPECT_TRUE(state.autostart_lists[Location::User].empty());
    EXPECT_TRUE(state.autostart_lists[Location::System].empty());
    EXPECT_FALSE(std::filesystem::exists(user_autostart())) << "nothing is created";
}

TEST_F(LaunchTest, TitlesTheMainWindowOnlyWhenThereIsOne)
{
    // Window 7 is the main window, so its title "old" becomes "Razavov" and window 9 keeps its own
    // title. With no main_window_id set, the core comes back equal to its input, drawer flag
    // included.
    toolkit::Core with_window;
    with_window.main_window_id = 7;
    with_window.window_titles[7] = "old";
    with_window.window_titles[9] = "other";
    const AppState titled = launch(with_window).first;
    EXPECT_EQ(titled.toolkit_core.window_titles,
              (std::unordered_map<toolkit::WindowId, std::string>{{7, "Razavov"}, {9, "other"}}));
    EXPECT_EQ(titled.toolkit_core.main_window_id, 7U);

    toolkit::Core without_window;
    without_window.context_drawer_visible = true;
    const AppState untitled = launch(without_window).first;
    EXPECT_EQ(untitled.toolkit_core, without_window);
}

// Two launches give two different search ids, and neither is the default-constructed id.
TEST_F(LaunchTest, EveryLaunchMakesAFreshSearchId)
{
    const AppState first = launch(toolkit::Core{}).first;
    const AppState second = launch(toolkit::Core{}).first;
    EXPECT_NE(first.header_search_id, second.header_search_id);
    EXPECT_NE(first.header_search_id, toolkit::WidgetId{});
}

} // namespace
} // namespace razavov::test

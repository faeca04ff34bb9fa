// The header search in the real window: the button opens a focused field,
// every keystroke sends the whole text and filters both lists, an emptied
// field stays open, and its clear control closes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "window_fixture.hpp"

namespace razavov::test {
namespace {

using Strings = std::vector<std::string>;

class HeaderSearch : public ProgramWindow {
protected:
    void SetUp() override
    {
        ProgramWindow::SetUp();
        write_small_lists();
    }

    std::vector<std::string> searches() const
    {
        std::vector<std::string> texts;
        for (const auto& message : handled_of<SearchChanged>()) {
            texts.push_back(message.text);
        }
        return texts;
    }

    bool page_shows(const char* text) const
    {
        const auto shown = ui::texts(page());
        return std::find(shown.begin(), shown.end(), text) != shown.end();
    }
};

TEST_F(HeaderSearch, TypingFiltersBothListsUntilTheClearControlClosesIt)
{
    open();
    ASSERT_EQ(ui::find_entry(header()), nullptr);
    GtkWidget* search_button = ui::find_button(header(), "system-search-symbolic");
    ASSERT_NE(search_button, nullptr);

    ui::press(search_button);
    settle();
    GtkWidget* field = ui::find_entry(header());
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(ui::has_focus_within(field));
    EXPECT_EQ(ui::entry_text(field), "");
    EXPECT_EQ(ui::find_button(header(), "system-search-symbolic"), nullptr);
    EXPECT_EQ(handled_of<OpenSearch>().size(), 1U);

    // One keystroke at a time, as the keyboard delivers them. The text goes
    // out as typed; the filter ignores case.
    for (const char key : std::string("Ter")) {
        ui::type(field, std::string(1, key));
        settle();
    }
    EXPECT_EQ(searches(), (Strings{"T", "Te", "Ter"}));
    EXPECT_EQ(ui::entry_text(field), "Ter");
    EXPECT_EQ(ui::cursor_position(field), 3);
    EXPECT_TRUE(ui::has_focus_within(field));
    EXPECT_EQ(row_texts(user_list()), (Strings{"Terminal"}));
    EXPECT_EQ(row_texts(system_list()), (Strings{"No applications found"}));
    EXPECT_FALSE(page_shows("Add Application")) << "no button bar while filtering";
    screenshot("search-open.png");

    // Deleting every character keeps the field open, with nothing filtered.
    for (int key = 0; key < 3; ++key) {
        ui::backspace(field);
        settle();
    }
    EXPECT_EQ(searches(), (Strings{"T", "Te", "Ter", "Te", "T", ""}));
    EXPECT_EQ(ui::find_entry(header()), field);
    EXPECT_EQ(state().header_search, std::optional<std::string>(""));
    EXPECT_EQ(row_texts(user_list()), (Strings{"Alpha Editor", "Calculator", "Terminal"}));
    EXPECT_EQ(row_texts(system_list()), (Strings{"Backup Monitor", "Network", "Vim"}));
    EXPECT_TRUE(page_shows("Add Application"));

    ui::press_clear_icon(field);
    settle();
    EXPECT_EQ(handled_of<CloseSearch>().size(), 1U);
    EXPECT_EQ(state().header_search, std::nullopt);
    EXPECT_EQ(ui::find_entry(header()), nullptr);
    EXPECT_NE(ui::find_button(header(), "system-search-symbolic"), nullptr);
    EXPECT_EQ(searches().size(), 6U) << "closing sends no text of its own";
}

TEST_F(HeaderSearch, ReopenedSearchStartsEmptyAndMatchesCommandsToo)
{
    open();
    ui::press(ui::find_button(header(), "system-search-symbolic"));
    settle();
    ui::type(ui::find_entry(header()), "x");
    settle();
    ui::press_clear_icon(ui::find_entry(header()));
    settle();

    ui::press(ui::find_button(header(), "system-search-symbolic"));
    settle();
    GtkWidget* field = ui::find_entry(header());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(ui::entry_text(field), "");
    EXPECT_TRUE(ui::has_focus_within(field));

    // "applet" is only in Network's command line.
    ui::type(field, "applet");
    settle();
    EXPECT_EQ(row_texts(user_list()), (Strings{"No applications found"}));
    EXPECT_EQ(row_texts(system_list()), (Strings{"Network"}));
}

// The clear icon takes no focus, so Escape in the field does what it does.
// Either way the focus goes back to the search button that opened it.
TEST_F(HeaderSearch, EscapeClosesItAndTheFocusReturnsToTheSearchButton)
{
    open();
    struct Close {
        const char* how;
        std::function<void(GtkWidget*)> close;
    };
    const std::vector<Close> ways{
        {"Escape", [](GtkWidget* field) { EXPECT_TRUE(ui::press_key(field, GDK_KEY_Escape)); }},
        {"clear icon", [](GtkWidget* field) { ui::press_clear_icon(field); }},
    };
    for (std::size_t done = 0; done < ways.size(); ++done) {
        SCOPED_TRACE(ways[done].how);
        ui::press(ui::find_button(header(), "system-search-symbolic"));
        settle();
        GtkWidget* field = ui::find_entry(header());
        ASSERT_NE(field, nullptr);
        ui::type(field, "ter");
        settle();
        ASSERT_TRUE(ui::has_focus_within(field));

        ways[done].close(field);
        settle();
        EXPECT_EQ(handled_of<CloseSearch>().size(), done + 1);
        EXPECT_EQ(state().header_search, std::nullopt);
        EXPECT_EQ(ui::find_entry(header()), nullptr);
        // The focus moves once the rebuilt header bar is in place, which a
        // loaded machine may not have done by the time the queue is empty.
        GtkWidget* button = nullptr;
        EXPECT_TRUE(ui::wait_until([&] {
            button = ui::find_button(header(), "system-search-symbolic");
            return button != nullptr && gtk_widget_is_focus(button);
        })) << "not on the first row";
        EXPECT_EQ(row_texts(user_list()), (Strings{"Alpha Editor", "Calculator", "Terminal"}));
    }
    EXPECT_EQ(searches(), (Strings{"ter", "ter"}));
}

} // namespace
} // namespace razavov::test

// The removal dialog in the real window: a user row's delete button shows
// it over everything, "No" keeps the file, "Yes" removes it and its row, and
// while it shows the window beneath takes neither clicks nor the keyboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "window_fixture.hpp"

namespace razavov::test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

class RemoveDialog : public ProgramWindow {
protected:
    void SetUp() override
    {
        ProgramWindow::SetUp();
        write_small_lists();
        write(applications(), {"org.example.Clock", "Clock", "clocks", "appointment-soon"});
    }

    void ask_to_remove(const char* row)
    {
        GtkWidget* shown = row_named(user_list(), row);
        ASSERT_NE(shown, nullptr) << row;
        ui::press(ui::find_button(shown, "edit-delete-symbolic"));
        settle();
        ASSERT_TRUE(gtk_widget_get_mapped(dialog()));
        ASSERT_TRUE(ui::wait_for_frame(dialog()));
    }

    // A press as the user makes it, and the wait until `done` shows it
    // handled: from the keyboard on the focused button, which clicks a
    // moment after it is activated; with the pointer on the button under
    // it, which takes the focus as it is pressed.
    enum class By { Keyboard, Pointer };
    void press_by(By by, GtkWidget* button, const std::function<bool()>& done)
    {
        ASSERT_NE(button, nullptr);
        if (by == By::Keyboard) {
            ASSERT_TRUE(gtk_widget_grab_focus(button));
            ASSERT_TRUE(gtk_widget_activate(button));
        } else {
            if (gtk_widget_get_focus_on_click(button)) {
                gtk_widget_grab_focus(button);
            }
            EXPECT_EQ(click_at(button), button);
        }
        EXPECT_TRUE(ui::wait_until(done));
        settle();
    }

    static bool covers(const graphene_rect_t& outer, const graphene_rect_t& inner)
    {
        return outer.origin.x <= inner.origin.x && outer.origin.y <= inner.origin.y &&
               inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width &&
               inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height;
    }

    // Clicks on every target and tabs around: none of it may reach the
    // program, and the state stays as it was.
    void expect_window_beneath_is_dead(const std::vector<GtkWidget*>& targets)
    {
        const AppState before = state();
        const std::size_t handled = RecordingProgram::handled.size();
        for (GtkWidget* target : targets) {
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(click_at(target), nullptr) << "a button beneath the dialog took the click";
        }
        GtkWidget* base = runtime_->shell().base();
        for (GtkWidget* target : targets) {
            gtk_widget_grab_focus(target);
            EXPECT_FALSE(within(gtk_root_get_focus(GTK_ROOT(window())), base));
        }
        const GtkDirectionType directions[] = {GTK_DIR_TAB_FORWARD, GTK_DIR_TAB_BACKWARD, GTK_DIR_DOWN,
                                               GTK_DIR_RIGHT};
        for (int step = 0; step < 16; ++step) {
            gtk_widget_child_focus(window(), directions[step % 4]);
            EXPECT_FALSE(within(gtk_root_get_focus(GTK_ROOT(window())), base)) << "step " << step;
        }
        settle();
        EXPECT_EQ(RecordingProgram::handled.size(), handled);
        EXPECT_TRUE(state() == before);
    }
};

TEST_F(RemoveDialog, NoKeepsTheFileAndYesRemovesItAndItsRow)
{
    open();
    const fs::path file = user_autostart() / "terminal.desktop";
    struct Answer {
        const char* button;
        bool removes;
    };
    for (const auto& [button, removes] : {Answer{"No", false}, Answer{"Yes", true}}) {
        SCOPED_TRACE(button);
        ask_to_remove("Terminal");
        EXPECT_NE(ui::find_label(dialog(), "Are you sure?"), nullptr);
        EXPECT_NE(ui::find_label(dialog(), "Are you sure you want to remove this application?"), nullptr);
        EXPECT_EQ(ui::find_label(dialog(), "Terminal"), nullptr) << "the dialog names no entry";

        ui::press(ui::find_button(dialog(), button));
        settle();
        EXPECT_FALSE(gtk_widget_get_visible(dialog_layer()));
        EXPECT_EQ(state().pending_removal, std::nullopt);
        EXPECT_EQ(fs::exists(file), !removes);
        EXPECT_EQ(row_named(user_list(), "Terminal") == nullptr, removes);
    }
    EXPECT_EQ(row_texts(user_list()), (Strings{"Alpha Editor", "Calculator"}));
    EXPECT_EQ(row_texts(system_list()), (Strings{"Backup Monitor", "Network", "Vim"}));
    const auto requests = handled_of<RequestRemoval>();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].entry->path, file);
    EXPECT_EQ(requests[0].location, AutostartLocation::User);
    EXPECT_EQ(handled_of<CancelRemoval>().size(), 1U);
    EXPECT_EQ(handled_of<ConfirmRemoval>().size(), 1U);

    // Gone, the dialog gives the window back.
    EXPECT_EQ(click_at(ui::find_button(header(), "system-search-symbolic")),
              ui::find_button(header(), "system-search-symbolic"));
    settle();
    EXPECT_EQ(handled_of<OpenSearch>().size(), 1U);
}

// The dialog hands the focus back to the page as it closes: "No" to the
// delete button that opened it, "Yes" to the same place in the list (the
// next row's delete button, else the previous row's), and with the list
// emptied to the page's first control. One window, the cases in order.
TEST_F(RemoveDialog, ClosingGivesTheFocusBackToThePage)
{
    open();
    struct Case {
        const char* row;
        const char* answer;
        By by;
        const char* focus_row; // the row whose delete button takes the focus, or null
        const char* focus_button; // else this button of the page
    };
    const Case cases[] = {
        {"Calculator", "No", By::Keyboard, "Calculator", nullptr},
        {"Alpha Editor", "No", By::Pointer, "Alpha Editor", nullptr},
        {"Alpha Editor", "Yes", By::Keyboard, "Calculator", nullptr},
        {"Terminal", "Yes", By::Pointer, "Calculator", nullptr},
        {"Calculator", "Yes", By::Keyboard, nullptr, "Add Script"},
    };
    for (const auto& [row, answer, by, focus_row, focus_button] : cases) {
        SCOPED_TRACE(std::string(row) + ", " + answer + (by == By::Keyboard ? ", keyboard" : ", pointer"));
        press_by(by, ui::find_button(row_named(user_list(), row), "edit-delete-symbolic"),
                 [&] { return gtk_widget_get_mapped(dialog()); });
        ASSERT_TRUE(ui::wait_for_frame(dialog()));
        press_by(by, ui::find_button(dialog(), answer), [&] { return !gtk_widget_get_visible(dialog_layer()); });

        GtkWidget* expected = focus_row != nullptr
                                  ? ui::find_button(row_named(user_list(), focus_row), "edit-delete-symbolic")
                                  : ui::find_button(page(), focus_button);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window())), expected);
        EXPECT_TRUE(gtk_widget_get_mapped(expected));
    }
    EXPECT_EQ(row_texts(user_list()), (Strings{"No applications selected"}));
}

// The search puts Terminal where Alpha Editor stood: the delete button
// there must now ask for Terminal's file, and only that one goes.
TEST_F(RemoveDialog, UnderASearchTheDeleteButtonOfARowRemovesThatRowsFile)
{
    open();
    ui::press(ui::find_button(header(), "system-search-symbolic"));
    settle();
    ui::type(ui::find_entry(header()), "term");
    settle();
    ASSERT_EQ(row_texts(user_list()), (Strings{"Terminal"}));

    ask_to_remove("Terminal");
    ui::press(ui::find_button(dialog(), "Yes"));
    settle();
    EXPECT_FALSE(fs::exists(user_autostart() / "terminal.desktop"));
    EXPECT_TRUE(fs::exists(user_autostart() / "zz-editor.desktop"));
    EXPECT_TRUE(fs::exists(user_autostart() / "aa-calc.desktop"));
    EXPECT_EQ(row_texts(user_list()), (Strings{"No applications found"}));
    EXPECT_EQ(ui::entry_text(ui::find_entry(header())), "term") << "the search stays as it was";
}

TEST_F(RemoveDialog, ThePageBeneathTakesNeitherClicksNorTheKeyboard)
{
    open();
    ask_to_remove("Terminal");
    EXPECT_TRUE(covers(bounds_in(dialog_layer(), window()), bounds_in(page(), window())));
    screenshot("remove-dialog.png");

    expect_window_beneath_is_dead({ui::find_button(page(), "Add Application"), ui::find_button(page(), "Add Script"),
                                   ui::find_button(row_named(user_list(), "Alpha Editor"), "edit-delete-symbolic"),
                                   ui::find_button(row_named(user_list(), "Calculator"), "view-more-symbolic"),
                                   ui::find_button(header(), "system-search-symbolic")});
    EXPECT_TRUE(fs::exists(user_autostart() / "terminal.desktop"));
}

// Its two buttons are the only ways out: Escape, wherever the focus is in
// the dialog, closes nothing and sends nothing.
TEST_F(RemoveDialog, EscapeLeavesTheDialogOpen)
{
    open();
    ask_to_remove("Terminal");
    const std::size_t handled = RecordingProgram::handled.size();
    for (const char* button : {"No", "Yes"}) {
        SCOPED_TRACE(button);
        gtk_widget_grab_focus(ui::find_button(dialog(), button));
        GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window()));
        ASSERT_TRUE(within(focus, dialog()));
        EXPECT_FALSE(ui::press_key(focus, GDK_KEY_Escape));
        settle();
        EXPECT_TRUE(gtk_widget_get_visible(dialog_layer()));
        EXPECT_NE(state().pending_removal, std::nullopt);
    }
    EXPECT_EQ(RecordingProgram::handled.size(), handled);
}

TEST_F(RemoveDialog, ShowsOverAnOpenDrawerAndLeavesItOpen)
{
    open();
    ui::press(ui::find_button(page(), "Add Application"));
    ASSERT_TRUE(ui::wait_until([&] { return gtk_widget_get_mapped(drawer()); }));
    settle();
    ASSERT_EQ(row_texts(drawer_list()), (Strings{"Clock"}));

    ask_to_remove("Calculator");
    EXPECT_TRUE(covers(bounds_in(dialog_layer(), window()), bounds_in(drawer(), window())));
    expect_window_beneath_is_dead({ui::find_button(drawer(), "Add"), ui::find_button(drawer(), "window-close-symbolic"),
                                   ui::find_entry(drawer())});

    ui::press(ui::find_button(dialog(), "No"));
    settle();
    EXPECT_FALSE(gtk_widget_get_visible(dialog_layer()));
    EXPECT_TRUE(gtk_widget_get_visible(drawer()));
    EXPECT_TRUE(fs::exists(user_autostart() / "aa-calc.desktop"));
}

// A new tree drawn while the dialog shows (a script added meanwhile reloads
// the list, a search narrows it) leaves the dialog as it was: "Yes" left of
// "No", the focus on "No", and each button sending its own message.
TEST_F(RemoveDialog, ARedrawWhileItShowsKeepsItsButtonsAndTheFocus)
{
    struct Redraw {
        const char* name;
        Message message;
        Strings user_rows;
    };
    const Redraw redraws[] = {
        {"a reload", ReloadList{AutostartLocation::User}, {"Alpha Editor", "Calculator", "Script", "Terminal"}},
        {"a search", SearchChanged{"term"}, {"Terminal"}},
    };
    open();
    const fs::path file = user_autostart() / "terminal.desktop";
    for (const auto& redraw : redraws) {
        for (const bool confirm : {false, true}) {
            SCOPED_TRACE(std::string(redraw.name) + (confirm ? ", Yes" : ", No"));
            write(user_autostart(), {"terminal", "Terminal", "terminal-emulator", "utilities-terminal"});
            fs::remove(user_autostart() / "script.desktop");
            runtime_->dispatch(CloseSearch{});
            runtime_->dispatch(ReloadList{AutostartLocation::User});
            settle();
            ask_to_remove("Terminal");

            write(user_autostart(), {"script", "Script", "sh script.sh", std::nullopt});
            runtime_->dispatch(redraw.message);
            settle();
            ASSERT_EQ(row_texts(user_list()), redraw.user_rows) << "the page beneath was drawn anew";
            ASSERT_TRUE(gtk_widget_get_visible(dialog_layer()));
            GtkWidget* yes = ui::find_button(dialog(), "Yes");
            GtkWidget* no = ui::find_button(dialog(), "No");
            ASSERT_NE(yes, nullptr);
            ASSERT_NE(no, nullptr);
            EXPECT_LT(bounds_in(yes, dialog()).origin.x, bounds_in(no, dialog()).origin.x);
            EXPECT_EQ(gtk_root_get_focus(GTK_ROOT(window())), no);

            const std::size_t confirmed = handled_of<ConfirmRemoval>().size();
            const std::size_t cancelled = handled_of<CancelRemoval>().size();
            ui::press(confirm ? yes : no);
            settle();
            EXPECT_FALSE(gtk_widget_get_visible(dialog_layer()));
            EXPECT_EQ(handled_of<ConfirmRemoval>().size(), confirmed + (confirm ? 1 : 0));
            EXPECT_EQ(handled_of<CancelRemoval>().size(), cancelled + (confirm ? 0 : 1));
            EXPECT_EQ(fs::exists(file), !confirm);
        }
    }
}

} // namespace
} // namespace razavov::test

// The program's window as it opens: title, size and its lower limit, and
// both autostart lists read from disk, sorted by name, with their icons.
#include <gtest/gtest.h>

#include "window_fixture.hpp"

namespace razavov::test {
namespace {

class MainWindow : public ProgramWindow {
protected:
    void SetUp() override
    {
        ProgramWindow::SetUp();
        write_small_lists();
    }
};

TEST_F(MainWindow, OpensWithItsTitleAndSizeAndCannotShrinkBelowTheMinimum)
{
    open();
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window())), "Razavov");

    int width = 0, height = 0;
    gtk_window_get_default_size(GTK_WINDOW(window()), &width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    // The window on screen is its surface; without a compositor GTK draws
    // a frame of its own inside it, around the window's widget.
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window()));
    EXPECT_EQ(gdk_surface_get_width(surface), 1024);
    EXPECT_EQ(gdk_surface_get_height(surface), 768);

    gtk_widget_get_size_request(window(), &width, &height);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 450);

    // Asked to be smaller than that, the window stops at the minimum.
    gtk_window_set_default_size(GTK_WINDOW(window()), 120, 160);
    ASSERT_TRUE(ui::wait_until([&] { return gdk_surface_get_width(surface) < 1024; }));
    settle();
    EXPECT_GE(gdk_surface_get_width(surface), 300);
    EXPECT_GE(gdk_surface_get_height(surface), 450);
    EXPECT_TRUE(gtk_window_get_resizable(GTK_WINDOW(window())));
}

TEST_F(MainWindow, ShowsBothListsSortedByNameWithTheirIcons)
{
    open();
    ASSERT_EQ(lists().size(), 2U);
    EXPECT_EQ(row_texts(user_list()), (std::vector<std::string>{"Alpha Editor", "Calculator", "Terminal"}));
    EXPECT_EQ(row_texts(system_list()), (std::vector<std::string>{"Backup Monitor", "Network", "Vim"}));

    struct IconCase {
        GtkWidget* list;
        const char* row;
        const char* icon;
    };
    for (const auto& [list, row, icon] : {IconCase{user_list(), "Terminal", "utilities-terminal"},
                                          IconCase{system_list(), "Vim", "applications-development"},
                                          IconCase{system_list(), "Backup Monitor", "application-default"}}) {
        GtkWidget* shown = row_named(list, row);
        ASSERT_NE(shown, nullptr) << row;
        const auto images = ui::find_all(shown, [](GtkWidget* widget) { return GTK_IS_IMAGE(widget); });
        ASSERT_FALSE(images.empty()) << row;
        EXPECT_EQ(ui::icon_of(images.front()), icon) << row;
    }
    // The command line under each name; only user rows carry actions.
    EXPECT_NE(ui::find_label(row_named(user_list(), "Alpha Editor"), "gedit --new-window"), nullptr);
    EXPECT_NE(ui::find_button(row_named(user_list(), "Terminal"), "edit-delete-symbolic"), nullptr);
    EXPECT_EQ(ui::find_button(row_named(system_list(), "Vim"), "edit-delete-symbolic"), nullptr);
    EXPECT_EQ(ui::find_button(row_named(system_list(), "Vim"), "view-more-symbolic"), nullptr);

    EXPECT_TRUE(RecordingProgram::handled.empty()) << "opening sends no message";
    screenshot("main-window.png");
}

} // namespace
} // namespace razavov::test

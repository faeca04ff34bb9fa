// The program's window as it opens: title, size and its lower limit, and
// both autostart lists read from disk, sorted by name, with their icons.
#include <gtest/gtest.h>

#include <filesystem>

#include "toolkit/gtk/fonts.hpp"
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

// "Add Script" ends on an icon the theme has, drawn as a symbol like the
// label beside it: the pop-out icon, or an arrow leaving its box.
TEST_F(MainWindow, AddScriptShowsASymbolicIconTheThemeHas)
{
    open();
    GtkWidget* button = ui::find_button(page(), "Add Script");
    ASSERT_NE(button, nullptr);
    const auto images = ui::find_all(button, [](GtkWidget* widget) { return GTK_IS_IMAGE(widget); });
    ASSERT_EQ(images.size(), 1U);
    const std::string shown = gtk_image_get_icon_name(GTK_IMAGE(images.front()));
    GtkIconTheme* theme = gtk_icon_theme_get_for_display(gdk_display_get_default());
    EXPECT_EQ(shown, gtk_icon_theme_has_icon(theme, "window-pop-out-symbolic") ? "window-pop-out-symbolic"
                                                                                : "send-to-symbolic");
    EXPECT_TRUE(gtk_icon_theme_has_icon(theme, shown.c_str()));
}

// The row menu: its item in the configured weight of the interface font
// (not the bold of the button style), in light and dark; reached and left
// from the keyboard, with the focus back on the row's menu button.
class RowMenu : public MainWindow {
protected:
    GtkWidget* shown_popover() const
    {
        for (GtkWidget* popover : ui::find_all(page(), [](GtkWidget* widget) { return GTK_IS_POPOVER(widget); })) {
            if (gtk_widget_get_mapped(popover)) {
                return popover;
            }
        }
        return nullptr;
    }
    GtkWidget* menu_button(const char* row) const
    {
        return ui::find_button(row_named(user_list(), row), "view-more-symbolic");
    }
    void open_menu(const char* row)
    {
        ui::press(menu_button(row));
        ASSERT_TRUE(ui::wait_until([&] { return shown_popover() != nullptr; }));
        settle();
    }
};

TEST_F(RowMenu, TheItemIsInTheConfiguredWeightInLightAndDark)
{
    open();
    in_light_and_dark([&](const char* scheme) {
        open_menu("Terminal");
        GtkWidget* item = ui::find_label(shown_popover(), "View in files");
        ASSERT_NE(item, nullptr);
        const PangoFontDescription* font = pango_context_get_font_description(gtk_widget_get_pango_context(item));
        EXPECT_EQ(pango_font_description_get_weight(font), toolkit::interface_weight());
        EXPECT_LT(pango_font_description_get_weight(font), PANGO_WEIGHT_BOLD);
        EXPECT_EQ(pango_font_description_get_size(font) / PANGO_SCALE, 14);
        // A popover is a surface of its own, not part of the window's.
        const auto file = std::filesystem::path(RAZAVOV_BINARY_DIR) / (std::string("row-menu-") + scheme + ".png");
        EXPECT_TRUE(ui::save_screenshot(shown_popover(), file));
        gtk_popover_popdown(GTK_POPOVER(shown_popover()));
        settle();
        ASSERT_EQ(state().open_popover, std::nullopt);
    });
}

TEST_F(RowMenu, OpensWithTheFocusOnItsItemAndGivesItBackWhenClosed)
{
    open();
    gtk_widget_grab_focus(menu_button("Calculator"));
    open_menu("Calculator");
    GtkWidget* item = ui::find_button(shown_popover(), "View in files");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(gtk_widget_is_focus(item));

    // Closed by GTK, as Escape or a click outside closes it.
    gtk_popover_popdown(GTK_POPOVER(shown_popover()));
    settle();
    EXPECT_EQ(handled_of<TogglePopover>().size(), 2U);
    EXPECT_EQ(state().open_popover, std::nullopt);
    EXPECT_TRUE(gtk_widget_is_focus(menu_button("Calculator")));
}

} // namespace
} // namespace razavov::test

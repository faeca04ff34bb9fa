// The add-application drawer in the real window: it opens beside the page
// with the installed applications, its field filters them and its clear
// control brings them back, and "Add" links one into the user's autostart
// directory, closes the drawer and lists the new entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "window_fixture.hpp"

namespace razavov::test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

class Drawer : public ProgramWindow {
protected:
    void SetUp() override
    {
        ProgramWindow::SetUp();
        write_small_lists();
        write_all(applications(), {{"org.example.Campfire", "Campfire", "campfire --tray", "applications-games"},
                                   {"org.example.Clock", "Clock", "clocks", "appointment-soon"},
                                   {"org.example.FireAlarm", "Fire Alarm", "fire-alarm", "dialog-warning"}});
        write(dir_ / "share/applications", {"org.example.Editor", "Text Editor", "text-editor %U",
                                            "accessories-text-editor"});
    }

    void open_drawer()
    {
        ui::press(ui::find_button(page(), "Add Application"));
        ASSERT_TRUE(ui::wait_until([&] { return gtk_widget_get_mapped(drawer()); }));
        settle();
    }

    std::vector<std::string> drawer_searches() const
    {
        std::vector<std::string> texts;
        for (const auto& message : handled_of<InstalledSearchChanged>()) {
            texts.push_back(message.text);
        }
        return texts;
    }
};

TEST_F(Drawer, OpensBesideThePageAndItsFieldFiltersTheApplications)
{
    open();
    EXPECT_FALSE(gtk_widget_get_visible(drawer()));
    open_drawer();
    EXPECT_NE(ui::find_label(drawer(), "Add Application"), nullptr);
    EXPECT_EQ(row_texts(drawer_list()), (Strings{"Campfire", "Clock", "Fire Alarm", "Text Editor"}));

    // Beside the page, to its right, in the same band of the window.
    const graphene_rect_t page_box = bounds_in(page(), window());
    const graphene_rect_t drawer_box = bounds_in(drawer(), window());
    EXPECT_GT(page_box.size.width, 0.0F);
    EXPECT_GE(drawer_box.origin.x, page_box.origin.x + page_box.size.width);
    EXPECT_LT(drawer_box.origin.y, page_box.origin.y + page_box.size.height);
    EXPECT_LT(page_box.origin.y, drawer_box.origin.y + drawer_box.size.height);

    GtkWidget* field = ui::find_entry(drawer());
    ASSERT_NE(field, nullptr);
    ui::type(field, " FIRE ");
    settle();
    EXPECT_EQ(row_texts(drawer_list()), (Strings{"Campfire", "Fire Alarm"}));
    // The field filters the drawer only; the page's lists stay whole.
    EXPECT_EQ(row_texts(user_list()), (Strings{"Alpha Editor", "Calculator", "Terminal"}));
    screenshot("drawer-open.png");

    ui::press_clear_icon(field);
    settle();
    EXPECT_EQ(ui::entry_text(field), "");
    EXPECT_EQ(row_texts(drawer_list()), (Strings{"Campfire", "Clock", "Fire Alarm", "Text Editor"}));
    EXPECT_EQ(drawer_searches(), (Strings{" FIRE ", ""}));
    EXPECT_TRUE(gtk_widget_get_visible(drawer()));
}

TEST_F(Drawer, AddLinksTheApplicationClosesTheDrawerAndListsTheEntry)
{
    open();
    open_drawer();
    GtkWidget* row = row_named(drawer_list(), "Clock");
    ASSERT_NE(row, nullptr);
    ui::press(ui::find_button(row, "Add"));
    ASSERT_TRUE(ui::wait_until([&] { return !gtk_widget_get_visible(drawer()); }));
    settle();

    const fs::path link = user_autostart() / "org.example.Clock.desktop";
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), applications() / "org.example.Clock.desktop");
    EXPECT_EQ(row_texts(user_list()), (Strings{"Alpha Editor", "Calculator", "Clock", "Terminal"}));
    EXPECT_NE(ui::find_button(row_named(user_list(), "Clock"), "edit-delete-symbolic"), nullptr);

    const auto added = handled_of<AddApplication>();
    ASSERT_EQ(added.size(), 1U);
    EXPECT_EQ(added[0].entry->app_id, "org.example.Clock");
    EXPECT_EQ(handled_of<ToggleContextDrawer>().size(), 2U) << "one to open, one to close";
    EXPECT_EQ(state().target_location, std::nullopt);
}

// From the keyboard: the drawer opens with the focus in its search field,
// and closing it, by its close control or by adding an application, gives
// the focus back to the button that opened it.
TEST_F(Drawer, OpensWithTheFocusInItsFieldAndGivesItBackWhenClosed)
{
    open();
    struct Close {
        const char* how;
        std::function<GtkWidget*()> control;
    };
    const std::vector<Close> ways{
        {"close control", [&] { return ui::find_button(drawer(), "window-close-symbolic"); }},
        {"Add", [&] { return ui::find_button(row_named(drawer_list(), "Fire Alarm"), "Add"); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        GtkWidget* opener = ui::find_button(page(), "Add Application");
        ASSERT_TRUE(gtk_widget_grab_focus(opener));
        gtk_widget_activate(opener);
        ASSERT_TRUE(ui::wait_until([&] { return gtk_widget_get_mapped(drawer()); }));
        settle();
        EXPECT_TRUE(within(gtk_window_get_focus(GTK_WINDOW(window())), ui::find_entry(drawer())));

        GtkWidget* close = way.control();
        ASSERT_NE(close, nullptr);
        ASSERT_TRUE(gtk_widget_grab_focus(close));
        gtk_widget_activate(close);
        ASSERT_TRUE(ui::wait_until([&] { return !gtk_widget_get_visible(drawer()); }));
        settle();
        EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window())), ui::find_button(page(), "Add Application"));
    }
}

// Escape in the drawer's field sends what its clear icon sends, the empty
// text; the drawer stays open.
// From the keyboard the drawer's list moves as the page's does: Up and
// Down go row by row, End and Home to its last and first application.
TEST_F(Drawer, UpDownEndAndHomeMoveThroughTheApplications)
{
    open();
    open_drawer();
    const auto add_of = [&](const char* name) { return ui::find_button(row_named(drawer_list(), name), "Add"); };
    ASSERT_TRUE(gtk_widget_grab_focus(add_of("Campfire")));
    const std::vector<std::pair<unsigned, const char*>> steps{{GDK_KEY_Down, "Clock"},
                                                              {GDK_KEY_Down, "Fire Alarm"},
                                                              {GDK_KEY_Up, "Clock"},
                                                              {GDK_KEY_End, "Text Editor"},
                                                              {GDK_KEY_Home, "Campfire"}};
    for (const auto& [key, name] : steps) {
        SCOPED_TRACE(name);
        settle();
        EXPECT_TRUE(ui::send_key(window(), key, 0));
        EXPECT_TRUE(ui::wait_until([&] { return gtk_window_get_focus(GTK_WINDOW(window())) == add_of(name); }));
    }
}

TEST_F(Drawer, EscapeInItsFieldClearsTheSearch)
{
    open();
    open_drawer();
    GtkWidget* field = ui::find_entry(drawer());
    ASSERT_NE(field, nullptr);
    gtk_widget_grab_focus(field);
    ui::type(field, "clo");
    settle();
    ASSERT_EQ(row_texts(drawer_list()), (Strings{"Clock"}));

    EXPECT_TRUE(ui::press_key(field, GDK_KEY_Escape));
    settle();
    EXPECT_EQ(drawer_searches(), (Strings{"clo", ""}));
    EXPECT_EQ(ui::entry_text(field), "");
    EXPECT_EQ(row_texts(drawer_list()), (Strings{"Campfire", "Clock", "Fire Alarm", "Text Editor"}));
    EXPECT_TRUE(gtk_widget_get_visible(drawer()));
    EXPECT_TRUE(ui::has_focus_within(field));
}

// The drawer's list stands out from the drawer as the page's lists do from
// the page, with room above it so that its top edge is not cut off.
TEST_F(Drawer, ItsListStandsOutFromTheDrawerAndIsWhole)
{
    open();
    open_drawer();
    GtkWidget* list = drawer_list();
    ASSERT_NE(list, nullptr);
    const auto scrollers = ui::find_all(drawer(), [](GtkWidget* widget) { return GTK_IS_SCROLLED_WINDOW(widget); });
    ASSERT_EQ(scrollers.size(), 1U);
    const graphene_rect_t in_scroller = bounds_in(list, scrollers.front());
    EXPECT_GE(in_scroller.origin.y, 4.0F);
    EXPECT_GE(in_scroller.origin.x, 4.0F);

    in_light_and_dark([&](const char* scheme) {
        // The drawer's own colour beside the list differs from the list's.
        const graphene_rect_t box = bounds_in(list, drawer());
        const auto drawer_colour = ui::pixel_at(drawer(), 4, box.origin.y + 20);
        const auto list_colour = ui::pixel_at(drawer(), box.origin.x + 4, box.origin.y + 20);
        EXPECT_NE(drawer_colour, 0U);
        EXPECT_NE(drawer_colour, list_colour);
        screenshot((std::string("drawer-") + scheme + ".png").c_str());
    });
}

} // namespace
} // namespace razavov::test

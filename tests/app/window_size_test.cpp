// The window's size is the user's: narrowed to its minimum it stays so
// whatever opens in it, what it holds is laid out at the width it has and
// nothing is scrolled sideways. The page's scrollbar takes room only while
// it shows, and the header bar keeps its height while the search opens and
// closes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "i18n/translation.hpp"
#include "window_fixture.hpp"

namespace razavov::test {
namespace {

class WindowSize : public ProgramWindow {
protected:
    GdkSurface* surface() const { return gtk_native_get_surface(GTK_NATIVE(window())); }

    void resize(int width, int height)
    {
        gtk_window_set_default_size(GTK_WINDOW(window()), width, height);
        ASSERT_TRUE(ui::wait_until([&] {
            return gdk_surface_get_width(surface()) == width && gdk_surface_get_height(surface()) == height;
        }));
        settle();
    }

    int minimum_width() const
    {
        int minimum = 0;
        gtk_widget_measure(window(), GTK_ORIENTATION_HORIZONTAL, -1, &minimum, nullptr, nullptr, nullptr);
        return minimum;
    }

    GtkScrolledWindow* page_scroller() const
    {
        const auto found = ui::find_all(page(), [](GtkWidget* widget) { return GTK_IS_SCROLLED_WINDOW(widget); });
        return found.empty() ? nullptr : GTK_SCROLLED_WINDOW(found.front());
    }

    // The page column: the scrolled content, which starts with the title.
    GtkWidget* page_content() const
    {
        GtkWidget* title = ui::find_label(page(), "Startup Applications");
        GtkWidget* column = title != nullptr ? gtk_widget_get_parent(gtk_widget_get_parent(title)) : nullptr;
        return column;
    }

    // The window's focus is on a control in sight, in the drawer's field.
    void expect_focus_in_drawer_field() const
    {
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window()));
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(gtk_widget_get_mapped(focus)) << G_OBJECT_TYPE_NAME(focus);
        EXPECT_TRUE(within(focus, ui::find_entry(drawer()))) << G_OBJECT_TYPE_NAME(focus);
    }

    // Every control the keyboard can reach, and every icon that shows, lies
    // across whole inside the window and inside each ancestor that clips
    // it. Up and down the page scrolls, so only the width is checked.
    void expect_all_in_sight(const char* what) const
    {
        SCOPED_TRACE(what);
        const auto shown = ui::find_all(window(), [](GtkWidget* widget) {
            return gtk_widget_get_mapped(widget) &&
                   (GTK_IS_IMAGE(widget) || (gtk_widget_get_focusable(widget) && reachable(widget)));
        });
        int controls = 0;
        for (GtkWidget* widget : shown) {
            controls += GTK_IS_IMAGE(widget) ? 0 : 1;
            const graphene_rect_t box = bounds_in(widget, window());
            for (GtkWidget* clip = gtk_widget_get_parent(widget); clip != nullptr; clip = gtk_widget_get_parent(clip)) {
                if (clip != window() && gtk_widget_get_overflow(clip) != GTK_OVERFLOW_HIDDEN) {
                    continue;
                }
                const graphene_rect_t area = bounds_in(clip, window());
                EXPECT_GE(box.origin.x, area.origin.x - 0.5F) << described(widget) << " in " << described(clip);
                EXPECT_LE(box.origin.x + box.size.width, area.origin.x + area.size.width + 0.5F)
                    << described(widget) << " in " << described(clip);
            }
        }
        EXPECT_GT(controls, 3);
    }

    // Whether the keyboard can reach `widget`: it and all that hold it take
    // the focus and input.
    static bool reachable(GtkWidget* widget)
    {
        for (GtkWidget* up = widget; up != nullptr; up = gtk_widget_get_parent(up)) {
            if (!gtk_widget_get_can_focus(up) || !gtk_widget_is_sensitive(up)) {
                return false;
            }
        }
        return true;
    }

    static std::string described(GtkWidget* widget)
    {
        std::string text = G_OBJECT_TYPE_NAME(widget);
        const auto shown = ui::texts(widget);
        if (!shown.empty()) {
            text += " \"" + shown.front() + "\"";
        } else if (GTK_IS_IMAGE(widget) || gtk_widget_get_first_child(widget) != nullptr) {
            const auto images = ui::find_all(widget, [](GtkWidget* inner) { return GTK_IS_IMAGE(inner); });
            if (!images.empty()) {
                text += " " + ui::icon_of(images.front());
            }
        }
        return text;
    }

    void open_drawer()
    {
        ui::press(ui::find_button(page(), "Add Application"));
        ASSERT_TRUE(ui::wait_until([&] { return gtk_widget_get_mapped(drawer()); }));
        settle();
    }
};

TEST_F(WindowSize, NarrowedToItsMinimumItKeepsItsSizeWhateverOpens)
{
    write_small_lists();
    write(applications(), {"org.example.Clock", "Clock", "clocks", "appointment-soon"});
    open();
    resize(300, 450);

    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const std::vector<Step> steps{
        {"as opened", [] {}},
        {"search open",
         [&] {
             ui::press(ui::find_button(header(), "system-search-symbolic"));
             settle();
         }},
        {"drawer open too", [&] { open_drawer(); }},
        {"search closed, drawer open", [&] {
             ui::press_clear_icon(ui::find_entry(header()));
             settle();
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ASSERT_TRUE(ui::wait_for_frame(window()));
        EXPECT_EQ(minimum_width(), 300) << "the content's minimum does not decide the window's";
        EXPECT_EQ(gdk_surface_get_width(surface()), 300);
        EXPECT_EQ(gdk_surface_get_height(surface()), 450);
        // The page is laid out at the width it has: it never scrolls sideways.
        GtkAdjustment* sideways = gtk_scrolled_window_get_hadjustment(page_scroller());
        EXPECT_LE(gtk_adjustment_get_upper(sideways) - gtk_adjustment_get_lower(sideways),
                  gtk_adjustment_get_page_size(sideways));
        EXPECT_FALSE(gtk_widget_get_mapped(gtk_scrolled_window_get_hscrollbar(page_scroller())));
    }
    // Too narrow for the page beside it, the drawer takes the window's width.
    const graphene_rect_t drawer_box = bounds_in(drawer(), window());
    EXPECT_GT(drawer_box.size.width, 200.0F);
    EXPECT_NE(row_named(drawer_list(), "Clock"), nullptr);
    screenshot("narrow-drawer.png");
}

// Narrowed until the open drawer covers the page, the window moves the
// focus the page held into the drawer's field, where it stays, drawn, as
// the window widens again and the page shows beside the drawer.
TEST_F(WindowSize, TheFocusInThePageGoesIntoTheDrawerThatCoversIt)
{
    write_small_lists();
    open();
    resize(800, 450);
    open_drawer();
    ASSERT_TRUE(gtk_widget_grab_focus(ui::find_button(page(), "Add Application")));
    for (const auto& [what, width] : {std::pair{"covered", 300}, std::pair{"beside", 800}}) {
        SCOPED_TRACE(what);
        resize(width, 450);
        expect_focus_in_drawer_field();
    }
}

// Closed while it covers the page, the drawer gives the focus back to the
// button that opened it, in sight on the page that shows again.
TEST_F(WindowSize, TheDrawerClosedWhileItCoversThePageGivesTheFocusBack)
{
    write_small_lists();
    open();
    resize(300, 450);
    GtkWidget* opener = ui::find_button(page(), "Add Application");
    ASSERT_TRUE(gtk_widget_grab_focus(opener));
    gtk_widget_activate(opener);
    ASSERT_TRUE(ui::wait_until([&] { return gtk_widget_get_mapped(drawer()); }));
    settle();
    GtkWidget* close = ui::find_button(drawer(), "window-close-symbolic");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(gtk_widget_grab_focus(close));
    gtk_widget_activate(close);
    ASSERT_TRUE(ui::wait_until([&] { return !gtk_widget_get_visible(drawer()); }));
    settle();
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window()));
    EXPECT_EQ(focus, ui::find_button(page(), "Add Application"));
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(gtk_widget_get_mapped(focus));
}

// Narrowed while the removal dialog shows until the open drawer covers the
// page, the window gives the focus to the drawer's field as the dialog
// closes: the delete button that opened it is out of sight.
TEST_F(WindowSize, TheDialogClosedWhileTheDrawerCoversThePageGivesTheFocusToTheDrawer)
{
    write_small_lists();
    open();
    resize(800, 450);
    open_drawer();
    GtkWidget* remove = ui::find_button(row_named(user_list(), "Terminal"), "edit-delete-symbolic");
    ASSERT_NE(remove, nullptr);
    ASSERT_TRUE(gtk_widget_grab_focus(remove));
    gtk_widget_activate(remove);
    ASSERT_TRUE(ui::wait_until([&] { return gtk_widget_get_mapped(dialog()); }));
    settle();
    resize(300, 450);
    ASSERT_FALSE(gtk_widget_get_mapped(page())) << "the drawer does not cover the page";

    gtk_widget_activate(ui::find_button(dialog(), "No"));
    ASSERT_TRUE(ui::wait_until([&] { return !gtk_widget_get_visible(dialog_layer()); }));
    settle();

    expect_focus_in_drawer_field();
}

// At the window's least width, in every language, the page is laid out at
// the width it is given: names and commands end in an ellipsis, the
// descriptions wrap, and the buttons under the user list shorten their
// labels. Every control the keyboard can reach and every icon stands whole
// inside the window and inside whatever clips it, with the drawer closed
// and open beside the page.
TEST_F(WindowSize, AtItsLeastWidthEveryControlIsInsideTheWindowInEveryLanguage)
{
    write_small_lists();
    write(user_autostart(), {"long", "A Rather Long Application Name That Cannot Fit",
                             "/usr/libexec/a-rather-long-command --with --many --options", "utilities-terminal"});
    write(applications(), {"org.example.Clock", "Clock", "clocks", "appointment-soon"});
    for (const char* language : {"en", "cs", "it", "uk"}) {
        SCOPED_TRACE(language);
        apply_languages({*fluent::LanguageIdentifier::parse(language)});
        open();
        resize(300, 450);
        GtkWidget* name = ui::find_label(page(), "A Rather Long Application Name That Cannot Fit");
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(pango_layout_is_ellipsized(gtk_label_get_layout(GTK_LABEL(name))));
        GtkWidget* description = ui::find_label(page(), translate_attr("user-applications", "description"));
        ASSERT_NE(description, nullptr);
        EXPECT_GT(pango_layout_get_line_count(gtk_label_get_layout(GTK_LABEL(description))), 1);
        expect_all_in_sight("drawer closed");
        screenshot((std::string("narrow-") + language + ".png").c_str());
        // The buttons under the user list, scrolled into view.
        GtkWidget* add = ui::find_button(page(), translate("add-application"));
        ASSERT_NE(add, nullptr);
        GtkAdjustment* scroll = gtk_scrolled_window_get_vadjustment(page_scroller());
        gtk_adjustment_set_value(scroll, gtk_adjustment_get_value(scroll) +
                                             bounds_in(add, GTK_WIDGET(page_scroller())).origin.y - 150);
        settle();
        screenshot((std::string("narrow-") + language + "-buttons.png").c_str());

        ui::press(ui::find_button(page(), translate("add-application")));
        ASSERT_TRUE(ui::wait_until([&] { return gtk_widget_get_mapped(drawer()); }));
        settle();
        ASSERT_NE(row_named(drawer_list(), "Clock"), nullptr);
        expect_all_in_sight("drawer open");
        screenshot((std::string("narrow-") + language + "-drawer.png").c_str());
        // With room for both, the page stands beside the drawer, narrowed.
        resize(640, 450);
        EXPECT_TRUE(gtk_widget_get_mapped(page()));
        EXPECT_LT(bounds_in(page(), window()).size.width, 300.0F);
        expect_all_in_sight("drawer beside the page");
        screenshot((std::string("narrow-") + language + "-beside.png").c_str());
        runtime_.reset();
        ui::settle();
    }
    apply_languages({*fluent::LanguageIdentifier::parse("en")});
}

TEST_F(WindowSize, TheScrollbarTakesRoomOnlyWhileItShows)
{
    // Empty lists fit a tall window; thirty entries do not.
    struct Case {
        const char* what;
        int entries;
        bool scrolls;
    };
    for (const auto& [what, entries, scrolls] : {Case{"fits", 0, false}, Case{"taller", 30, true}}) {
        SCOPED_TRACE(what);
        for (int i = 0; i < entries; ++i) {
            const std::string name = "Entry " + std::to_string(100 + i);
            write(user_autostart(), {"entry" + std::to_string(i), name, "run " + name, std::nullopt});
        }
        open();
        resize(800, 900);
        GtkScrolledWindow* scroller = page_scroller();
        ASSERT_NE(scroller, nullptr);
        GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(scroller);
        ASSERT_EQ(gtk_widget_get_mapped(bar), scrolls);
        const graphene_rect_t scroller_box = bounds_in(GTK_WIDGET(scroller), window());
        const graphene_rect_t content = bounds_in(page_content(), window());
        const float content_end = content.origin.x + content.size.width;
        if (!scrolls) {
            EXPECT_FLOAT_EQ(content_end, scroller_box.origin.x + scroller_box.size.width) << "no gap without a bar";
        } else {
            const auto sliders = ui::find_all(bar, [](GtkWidget* widget) {
                return std::string(gtk_widget_get_css_name(widget)) == "slider";
            });
            ASSERT_EQ(sliders.size(), 1U);
            // What shows of the bar is its slider: 8 wide, the large
            // spacing apart from the content, no margin to the edge.
            const graphene_rect_t slider = bounds_in(sliders.front(), window());
            EXPECT_FLOAT_EQ(slider.size.width, 8.0F);
            EXPECT_EQ(gtk_widget_get_width(bar), 8);
            EXPECT_FLOAT_EQ(slider.origin.x - content_end, static_cast<float>(toolkit::current_theme().spacing.l));
            EXPECT_FLOAT_EQ(scroller_box.origin.x + scroller_box.size.width, slider.origin.x + 8.0F);
        }
        runtime_.reset();
        ui::settle();
    }
}

TEST_F(WindowSize, TheHeaderBarKeepsItsHeightAsTheSearchOpensAndCloses)
{
    write_small_lists();
    open();
    GtkWidget* bar = runtime_->shell().header_bar();
    const int closed = gtk_widget_get_height(bar);
    const graphene_rect_t page_before = bounds_in(page(), window());

    ui::press(ui::find_button(header(), "system-search-symbolic"));
    settle();
    ASSERT_NE(ui::find_entry(header()), nullptr);
    EXPECT_EQ(gtk_widget_get_height(bar), closed);
    EXPECT_FLOAT_EQ(bounds_in(page(), window()).origin.y, page_before.origin.y);

    ui::press_clear_icon(ui::find_entry(header()));
    settle();
    EXPECT_EQ(gtk_widget_get_height(bar), closed);
    EXPECT_FLOAT_EQ(bounds_in(page(), window()).origin.y, page_before.origin.y);
}

} // namespace
} // namespace razavov::test

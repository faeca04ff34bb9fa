// The window's size is the user's: narrowed to its minimum it stays so
// whatever opens in it, and what does not fit is clipped, never scrolled
// sideways. The page's scrollbar takes room only while it shows, and the
// header bar keeps its height while the search opens and closes.
#include <gtest/gtest.h>

#include <functional>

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
        // The page is narrower than its content wants: the rest is cut off
        // at the page's edge, and the page does not scroll sideways.
        GtkAdjustment* sideways = gtk_scrolled_window_get_hadjustment(page_scroller());
        EXPECT_LE(gtk_adjustment_get_upper(sideways) - gtk_adjustment_get_lower(sideways),
                  gtk_adjustment_get_page_size(sideways));
        EXPECT_FALSE(gtk_widget_get_mapped(gtk_scrolled_window_get_hscrollbar(page_scroller())));
    }
    // The drawer keeps what room there is; the page takes what is left.
    const graphene_rect_t drawer_box = bounds_in(drawer(), window());
    EXPECT_GT(drawer_box.size.width, 200.0F);
    EXPECT_NE(row_named(drawer_list(), "Clock"), nullptr);
    screenshot("narrow-drawer.png");
}

TEST_F(WindowSize, NarrowedWindowClipsThePage)
{
    write_small_lists();
    open();
    resize(300, 450);
    const graphene_rect_t page_box = bounds_in(page(), window());
    EXPECT_LE(page_box.origin.x + page_box.size.width, 300.0F);
    // The buttons below the user list need more than the page has: they
    // stand where the page's minimum puts them, past its edge.
    GtkWidget* add = ui::find_button(page(), "Add Application");
    ASSERT_NE(add, nullptr);
    EXPECT_GT(bounds_in(add, page()).origin.x + bounds_in(add, page()).size.width, page_box.size.width);
    screenshot("narrow-window.png");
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

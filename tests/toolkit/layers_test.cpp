// The context drawer beside the page and the dialog layer over everything:
// while a dialog shows, its buttons are the only way out.
#include <gtest/gtest.h>

#include "probe.hpp"

namespace razavov::toolkit::probe {
namespace {

using Layers = WindowTest;

// Returns no drawer while state.open is false; otherwise a drawer whose close button sends
// "toggle" and whose search field turns each typed value into an "input" message carrying that
// value.
std::optional<ContextDrawer<Msg>> search_drawer(const State& state)
{
    if (!state.open) {
        return std::nullopt;
    }
    return ContextDrawer<Msg>{
        .title = "Add Application",
        .on_close = Msg{"toggle"},
        .header = SearchInput<Msg>{.value = state.text,
                                   .placeholder = "Type to search...",
                                   .on_input = [](std::string value) { return Msg{"input", std::move(value)}; }},
        .content = Column<Msg>{{text("drawer row")}},
    };
}

TEST_F(Layers, TheDrawerStandsRightOfThePageAndItsCloseButtonSendsItsMessage)
{
    hooks.page = [](const State&) { return text("page"); };
    hooks.drawer = search_drawer;
    auto& window = open();
    GtkWidget* drawer = window.shell().drawer();
    // The window opens with state.open false, so the drawer hook yields nothing and the drawer
    // widget starts hidden.
    EXPECT_FALSE(gtk_widget_get_visible(drawer));

    window.dispatch({"toggle"});
    // Labels and bounds are checked only after a frame has laid the drawer out.
    ASSERT_TRUE(testing::wait_for_frame(drawer));
    EXPECT_NE(testing::find_label(drawer, "Add Application"), nullptr);
    EXPECT_NE(testing::find_label(drawer, "drawer row"), nullptr);
    graphene_rect_t page_bounds, drawer_bounds;
    ASSERT_TRUE(gtk_widget_compute_bounds(page(), GTK_WIDGET(window.window()), &page_bounds));
    ASSERT_TRUE(gtk_widget_compute_bounds(drawer, GTK_WIDGET(window.window()), &drawer_bounds));
    // The drawer's left edge must sit at or past the page's right edge: a page at x 0 and 600 wide
    // puts the drawer at x 600 or more.
    EXPECT_GE(drawer_bounds.origin.x, page_bounds.origin.x + page_bounds.size.width);

    // The search text survives hiding and showing: it is the same field.
    GtkWidget* entry = testing::find_entry(drawer);
    testing::type(entry, "fire");
    settle();
    testing::press(testing::find_button(drawer, "window-close-symbolic"));
    settle();
    // Two toggles are counted: the one dispatched above and the one the close button sent.
    EXPECT_EQ(received("toggle").size(), 2U);
    EXPECT_FALSE(gtk_widget_get_visible(drawer));
    window.dispatch({"toggle"});
    // The same entry pointer after reopening shows the field was kept, not rebuilt, which is why
    // its text survives.
    EXPECT_EQ(testing::find_entry(drawer), entry);
    EXPECT_EQ(testing::entry_text(entry), "fire");
}

// Widgets of the window beneath the dialog, looked up once after the window opens and used as
// targets for picking and focus.
struct DialogWindow {
    GtkWidget* page_button;
    GtkWidget* page_entry;
    GtkWidget* header_button;
    GtkWidget* drawer_close;
};

class DialogLayer : public WindowTest {
protected:
    // The hooks must be set before open(), which builds the window from them. The drawer hook
    // always returns a drawer, so its close button exists; the dialog appears only while
    // state.open is true.
    void SetUp() override
    {
        WindowTest::SetUp();
        hooks.page = [](const State&) {
            return Element<Msg>(Column<Msg>{{TextButton<Msg>{.label = "Page button", .on_press = Msg{"page"}},
                                             SearchInput<Msg>{.width = 200.0F}}});
        };
        hooks.header = [](const State&) {
            return std::vector<Element<Msg>>{
                IconButton<Msg>{.icon = Icon::named("system-search-symbolic", 16), .on_press = Msg{"header"}}};
        };
        hooks.drawer = [](const State&) {
            return std::optional<ContextDrawer<Msg>>(ContextDrawer<Msg>{
                .title = "Drawer", .on_close = Msg{"drawer"}, .header = text("h"), .content = text("c")});
        };
        hooks.dialog = [](const State& state) -> std::optional<Dialog<Msg>> {
            if (!state.open) {
                return std::nullopt;
            }
            return Dialog<Msg>{
                .title = "Are you sure?",
                .icon = Icon::named("dialog-error-symbolic", 64),
                .body = "Really remove it?",
                .secondary_action = TextButton<Msg>{.label = "Yes",
                                                    .style = ButtonClass::Destructive,
                                                    .on_press = Msg{"toggle", "yes"}},
                .primary_action =
                    TextButton<Msg>{.label = "No", .style = ButtonClass::Accent, .on_press = Msg{"toggle", "no"}},
            };
        };
        open();
        parts = {testing::find_button(page(), "Page button"), testing::find_entry(page()),
                 testing::find_button(runtime->shell().header_bar(), "system-search-symbolic"),
                 testing::find_button(runtime->shell().drawer(), "window-close-symbolic")};
        ASSERT_NE(parts.page_button, nullptr);
        ASSERT_NE(parts.header_button, nullptr);
        ASSERT_NE(parts.drawer_close, nullptr);
    }

    GtkWidget* window() const { return GTK_WIDGET(runtime->window()); }

    // The widget a click at the centre of `target` would reach.
    GtkWidget* picked_at(GtkWidget* target) const
    {
        graphene_rect_t bounds;
        EXPECT_TRUE(gtk_widget_compute_bounds(target, window(), &bounds));
        return gtk_widget_pick(window(), bounds.origin.x + bounds.size.width / 2,
                               bounds.origin.y + bounds.size.height / 2, GTK_PICK_DEFAULT);
    }

    // Edges are compared inclusively, so a rectangle equal to the outer one counts as covered.
    static bool covers(const graphene_rect_t& outer, const graphene_rect_t& inner)
    {
        return outer.origin.x <= inner.origin.x && outer.origin.y <= inner.origin.y &&
               inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width &&
               inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height;
    }

    // Null is never within anything; the ancestor itself counts as within.
    static bool within(GtkWidget* widget, GtkWidget* ancestor)
    {
        return widget != nullptr && (widget == ancestor || gtk_widget_is_ancestor(widget, ancestor));
    }

    // An ASSERT failing here only returns from this helper, so the calling test goes on running.
    void show_dialog()
    {
        runtime->dispatch({"toggle"});
        ASSERT_TRUE(gtk_widget_get_mapped(runtime->shell().dialog()));
        ASSERT_TRUE(testing::wait_for_frame(runtime->shell().dialog()));
    }

    DialogWindow parts{};
};

TEST_F(DialogLayer, CoversHeaderBarPageAndDrawer)
{
    show_dialog();
    graphene_rect_t layer;
    ASSERT_TRUE(gtk_widget_compute_bounds(runtime->shell().dialog_layer(), window(), &layer));
    for (GtkWidget* part : {runtime->shell().header_bar(), page(), runtime->shell().drawer()}) {
        graphene_rect_t bounds;
        ASSERT_TRUE(gtk_widget_compute_bounds(part, window(), &bounds));
        // What of each part lies inside the window's content (the header bar
        // reaches a pixel past its edges to hide its own border).
        graphene_rect_t whole, visible;
        // The parent of the base is the window's content; intersecting with it clips the header
        // bar's overhang, so a pixel past the edge does not fail the cover check.
        ASSERT_TRUE(gtk_widget_compute_bounds(gtk_widget_get_parent(runtime->shell().base()), window(), &whole));
        ASSERT_TRUE(graphene_rect_intersection(&bounds, &whole, &visible));
        EXPECT_TRUE(covers(layer, visible));
    }
    GtkWidget* dialog = runtime->shell().dialog();
    EXPECT_NE(testing::find_label(dialog, "Are you sure?"), nullptr);
    EXPECT_NE(testing::find_label(dialog, "Really remove it?"), nullptr);
    EXPECT_FALSE(testing::find_all(dialog, [](GtkWidget* widget) {
                     return testing::icon_of(widget) == "dialog-error-symbolic";
                 }).empty());

    // A flexible space, then the secondary action, the primary at the right end.
    graphene_rect_t yes, no, card;
    ASSERT_TRUE(gtk_widget_compute_bounds(testing::find_button(dialog, "Yes"), dialog, &yes));
    ASSERT_TRUE(gtk_widget_compute_bounds(testing::find_button(dialog, "No"), dialog, &no));
    ASSERT_TRUE(gtk_widget_compute_bounds(dialog, dialog, &card));
    EXPECT_LT(yes.origin.x + yes.size.width, no.origin.x);
    // Yes starts past the first third of the card, so something stands before it rather than Yes
    // sitting at the left edge.
    EXPECT_GT(yes.origin.x, card.size.width / 3);
}

TEST_F(DialogLayer, TheWindowBeneathTakesNoPointerInput)
{
    // Before the dialog shows, a click at each target reaches it, so the checks after show_dialog
    // test the dialog layer and not the layout.
    for (GtkWidget* target : {parts.page_button, parts.header_button, parts.drawer_close}) {
        EXPECT_TRUE(within(picked_at(target), target));
    }
    show_dialog();
    for (GtkWidget* target : {parts.page_button, parts.header_button, parts.drawer_close}) {
        GtkWidget* picked = picked_at(target);
        EXPECT_FALSE(within(picked, runtime->shell().base()));
        EXPECT_TRUE(within(picked, runtime->shell().dialog_layer()));
    }
}

TEST_F(DialogLayer, TheKeyboardStaysInTheDialog)
{
    // Focus starts in the page's entry so the test shows that the dialog takes it to its own
    // primary button.
    ASSERT_TRUE(gtk_entry_grab_focus_without_selecting(GTK_ENTRY(parts.page_entry)));
    show_dialog();
    GtkWidget* dialog = runtime->shell().dialog();
    EXPECT_TRUE(testing::has_focus_within(testing::find_button(dialog, "No")));

    // While the dialog shows, a widget beneath refuses the focus.
    EXPECT_FALSE(gtk_widget_grab_focus(parts.page_entry));
    // Twelve steps alternating Tab and Right, several times the two dialog buttons, so a way out
    // of the dialog would be found.
    for (int step = 0; step < 12; ++step) {
        gtk_widget_child_focus(window(), step % 2 == 0 ? GTK_DIR_TAB_FORWARD : GTK_DIR_RIGHT);
        GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window()));
        EXPECT_FALSE(within(focus, runtime->shell().base())) << "step " << step;
    }
}

TEST_F(DialogLayer, ItsButtonsLeadOutAndGiveTheWindowBack)
{
    show_dialog();
    testing::press(testing::find_button(runtime->shell().dialog(), "No"));
    settle();
    // back() is the latest toggle, which must be the one the "No" button carries.
    EXPECT_EQ(received("toggle").back(), (Msg{"toggle", "no"}));
    EXPECT_FALSE(gtk_widget_get_visible(runtime->shell().dialog_layer()));
    // Once the layer hides, clicks and focus reach the page again.
    EXPECT_TRUE(within(picked_at(parts.page_button), parts.page_button));
    EXPECT_TRUE(gtk_widget_grab_focus(parts.page_button));
}

} // namespace
} // namespace razavov::toolkit::probe

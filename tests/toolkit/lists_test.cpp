// Lists on real widgets: keyed items keep their widgets through filters and
// moves, and a long list in a scrollable has widgets only near the view
// while scrolling and the keyboard still reach every item.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "probe.hpp"

namespace razavov::toolkit::probe {
namespace {

using Lists = WindowTest;

// The items of the current tree, each told by its key; "-" marks an item
// without a key.
std::vector<std::string> items;

Element<Msg> keyed_page(const State&)
{
    ListColumn<Msg> list;
    for (const auto& item : items) {
        list.children.push_back(text("item " + item));
        list.keys.push_back(item == "-" ? std::string() : item);
    }
    return Column<Msg>{{std::move(list)}};
}

std::vector<std::string> expected_texts(const std::vector<std::string>& step)
{
    std::vector<std::string> texts;
    for (const auto& item : step) {
        texts.push_back("item " + item);
    }
    return texts;
}

// The rows that stand in the list boxes' widget trees.
std::size_t rows_in_box(GtkWidget* root)
{
    return testing::find_all(root, [](GtkWidget* widget) { return GTK_IS_LIST_BOX_ROW(widget); }).size();
}

// A hidden item's row waits outside the list box, so that showing or
// hiding a row never makes the box walk past hidden ones.
TEST_F(Lists, KeyedItemsKeepTheirWidgetsThroughFiltersAndMoves)
{
    struct Step {
        const char* what;
        std::vector<std::string> items;
    };
    const std::vector<Step> steps{
        {"first tree", {"a", "b", "c", "d", "e"}},
        {"a filter hides some", {"b", "d"}},
        {"and shows them again", {"a", "b", "c", "d", "e"}},
        {"one moves to the front", {"e", "a", "b", "c", "d"}},
        {"they turn round", {"d", "c", "b", "a", "e"}},
        {"a new one and a keyless one", {"d", "f", "c", "-", "b", "a", "e"}},
        {"a key met twice", {"a", "a", "b"}},
        {"back to the first", {"a", "b", "c", "d", "e"}},
    };
    hooks.page = keyed_page;
    items = steps.front().items;
    auto& window = open();
    std::map<std::string, GtkWidget*> first;
    for (const auto& item : items) {
        first[item] = testing::find_label(page(), "item " + item);
    }
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        items = step.items;
        window.dispatch({"count"});
        EXPECT_EQ(testing::texts(page()), expected_texts(step.items));
        EXPECT_EQ(rows_in_box(page()), step.items.size());
        for (const auto& [item, label] : first) {
            if (std::find(step.items.begin(), step.items.end(), item) != step.items.end()) {
                EXPECT_EQ(testing::find_label(page(), "item " + item), label) << item << " was rebuilt";
            }
        }
    }
}

// The widgets of the labels that show, in order.
std::vector<GtkWidget*> shown_labels(GtkWidget* root)
{
    return testing::find_all(root, [](GtkWidget* widget) { return GTK_IS_LABEL(widget) && gtk_widget_is_visible(widget); });
}

// Items whose key is missing or met twice in one tree keep their rows by
// position among themselves, as a list without keys does: drawing the same
// tree again builds nothing.
TEST_F(Lists, ItemsWithoutAKeyOfTheirOwnKeepTheirRowsByPosition)
{
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases{
        {"a key met twice", {"a", "a", "b"}},
        {"a key met twice around keyless ones", {"a", "-", "a", "-"}},
        {"no keys", {"-", "-", "-"}},
    };
    hooks.page = keyed_page;
    items = {};
    auto& window = open();
    for (const auto& [what, step] : cases) {
        SCOPED_TRACE(what);
        items = step;
        window.dispatch({"count"});
        const auto before = shown_labels(page());
        ASSERT_EQ(before.size(), step.size());
        window.dispatch({"count"});
        EXPECT_EQ(shown_labels(page()), before);
    }
}

// Every row of the list boxes, shown or hidden.
std::size_t rows_held(GtkWidget* root)
{
    std::size_t held = 0;
    for (GtkWidget* list : testing::find_all(root, [](GtkWidget* widget) { return GTK_IS_LIST_BOX(widget); })) {
        held += testing::rows_held(list);
    }
    return held;
}

// Hidden rows wait for a search to bring them back, but a list never holds
// more rows than the most items any of its trees has held: removed entries
// and entries replaced by new ones do not pile up.
TEST_F(Lists, RowsOfRemovedItemsDoNotPileUp)
{
    constexpr int most = 100;
    hooks.page = keyed_page;
    items.clear();
    for (int i = 0; i < most; ++i) {
        items.push_back("k" + std::to_string(i));
    }
    auto& window = open();
    const std::vector<std::string> all_at_first = items;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        // One entry is removed and, every other round, another one added.
        items.erase(items.begin() + round % static_cast<int>(items.size()));
        if (round % 2 == 0) {
            items.push_back("new" + std::to_string(round));
        }
        window.dispatch({"count"});
        const std::vector<std::string> reloaded = items;
        // A search that leaves the items holding a "1", then clearing it.
        std::erase_if(items, [](const std::string& item) { return item.find('1') == std::string::npos; });
        window.dispatch({"count"});
        items = reloaded;
        window.dispatch({"count"});
        ASSERT_EQ(testing::texts(page()), expected_texts(items));
        ASSERT_LE(rows_held(page()), static_cast<std::size_t>(most));
    }
    // What is left still comes back from a search with its own widgets.
    const auto before = shown_labels(page());
    const std::vector<std::string> left = items;
    items.resize(1);
    window.dispatch({"count"});
    items = left;
    window.dispatch({"count"});
    EXPECT_EQ(shown_labels(page()), before);
}

// A scrollable page: a heading, a list of `count` rows (a text and a button
// each) and a button below it, the rows keyed unless `keyless`.
int row_count = 0;
bool keyless = false;

Element<Msg> long_page(const State&)
{
    ListColumn<Msg> list;
    for (int i = 0; i < row_count; ++i) {
        const std::string name = std::to_string(i);
        list.children.push_back(Row<Msg>{{text("row " + name), TextButton<Msg>{.label = "press " + name,
                                                                                .style = ButtonClass::Text,
                                                                                .on_press = Msg{"press", name}}}});
        list.keys.push_back(keyless ? std::string() : name);
    }
    return Scrollable<Msg>{Column<Msg>{
        {text("heading"), std::move(list), TextButton<Msg>{.label = "after", .on_press = Msg{"after"}}}}};
}

class LongLists : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        row_count = 400;
        keyless = false;
        hooks.page = long_page;
    }

    GtkAdjustment* adjustment() const
    {
        auto scrolled = testing::find_all(page(), [](GtkWidget* widget) { return GTK_IS_SCROLLED_WINDOW(widget); });
        return scrolled.empty() ? nullptr : gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled[0]));
    }

    std::vector<GtkWidget*> row_labels() const
    {
        return testing::find_all(page(), [](GtkWidget* widget) {
            return GTK_IS_LABEL(widget) && std::string_view(gtk_label_get_text(GTK_LABEL(widget))).starts_with("row ");
        });
    }

    // The label of the built row across the middle of the view, or null.
    GtkWidget* label_in_view() const
    {
        auto scrolled = testing::find_all(page(), [](GtkWidget* widget) { return GTK_IS_SCROLLED_WINDOW(widget); });
        const float middle = static_cast<float>(gtk_widget_get_height(scrolled.at(0))) / 2;
        for (GtkWidget* label : row_labels()) {
            graphene_rect_t bounds;
            GtkWidget* row = gtk_widget_get_ancestor(label, GTK_TYPE_LIST_BOX_ROW);
            if (gtk_widget_compute_bounds(row, scrolled[0], &bounds) && bounds.origin.y <= middle &&
                bounds.origin.y + bounds.size.height >= middle) {
                return label;
            }
        }
        return nullptr;
    }

    // Scrolls to `part` of the way down and waits, frame by frame, until
    // the rows in view are built. The height of the content may still
    // settle as rows are built, so the place is set again each frame.
    GtkWidget* scroll_to(double part)
    {
        GtkAdjustment* scroll = adjustment();
        GtkWidget* found = nullptr;
        testing::wait_until([&] {
            gtk_adjustment_set_value(scroll, (gtk_adjustment_get_upper(scroll) - gtk_adjustment_get_page_size(scroll)) * part);
            testing::wait_for_frame(page());
            found = label_in_view();
            return found != nullptr;
        });
        return found;
    }

    // Gives `widget` the focus in an active window: in an inactive one GTK
    // keeps no chain of focus for Tab to start from.
    void focus_on(GtkWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        activate();
        gtk_widget_grab_focus(widget);
        settle();
    }

    void activate()
    {
        if (!gtk_window_is_active(runtime->window())) {
            gtk_window_present(runtime->window());
            ASSERT_TRUE(testing::wait_until([this] { return gtk_window_is_active(runtime->window()) != 0; }));
        }
    }

    GtkWidget* focus() const { return gtk_root_get_focus(GTK_ROOT(runtime->window())); }

    // The row of the focused button ("press 12": 12), or -1.
    int focused_row() const
    {
        GtkWidget* button = focus();
        GtkWidget* label = button != nullptr && GTK_IS_BUTTON(button)
                               ? testing::find_all(button, [](GtkWidget* w) { return GTK_IS_LABEL(w); }).front()
                               : nullptr;
        const std::string_view text = label != nullptr ? gtk_label_get_text(GTK_LABEL(label)) : "";
        return text.starts_with("press ") ? std::stoi(std::string(text.substr(6))) : -1;
    }

    // Whether the whole row of `widget`, or the widget itself outside a
    // list, lies inside the visible part of the scrolled window.
    bool whole_row_in_view(GtkWidget* widget) const
    {
        if (widget == nullptr) {
            return false;
        }
        GtkWidget* row = gtk_widget_get_ancestor(widget, GTK_TYPE_LIST_BOX_ROW);
        GtkWidget* scrolled = gtk_widget_get_ancestor(widget, GTK_TYPE_SCROLLED_WINDOW);
        graphene_rect_t bounds;
        return scrolled != nullptr && gtk_widget_compute_bounds(row != nullptr ? row : widget, scrolled, &bounds) &&
               bounds.origin.y >= -0.5 &&
               bounds.origin.y + bounds.size.height <= static_cast<float>(gtk_widget_get_height(scrolled)) + 0.5;
    }

    // Presses a key in the window, as the keyboard does, and lets the frame
    // that follows it be drawn.
    void key(unsigned keyval, unsigned modifiers = 0)
    {
        ASSERT_TRUE(testing::wait_for_frame(page()));
        activate();
        testing::send_key(GTK_WIDGET(runtime->window()), keyval, modifiers);
        settle();
        ASSERT_TRUE(testing::wait_for_frame(page()));
    }

    // Moves the focus as Tab (or Shift+Tab) does, and lets a row that took
    // it hand it on. GTK finds the next control from the widgets' places,
    // so the rows built last are laid out first.
    void tab(GtkDirectionType direction = GTK_DIR_TAB_FORWARD)
    {
        ASSERT_TRUE(testing::wait_for_frame(page()));
        // Last before the move: the window stays active until the main
        // loop runs again.
        activate();
        gtk_widget_child_focus(GTK_WIDGET(runtime->window()), direction);
        settle();
    }
};

TEST_F(LongLists, BuildOnlyNearTheViewWithTheScrollbarSizedForAll)
{
    open();
    GtkAdjustment* scroll = adjustment();
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(testing::wait_for_frame(page()));
    EXPECT_LT(row_labels().size(), 100U);
    // The rows not built stand in the list box as one empty row a run.
    EXPECT_LT(rows_in_box(page()), 100U);
    const double upper = gtk_adjustment_get_upper(scroll);
    EXPECT_GT(upper, 400 * 20.0);

    for (const double part : {0.5, 1.0}) {
        SCOPED_TRACE(part);
        EXPECT_NE(scroll_to(part), nullptr);
        EXPECT_LT(row_labels().size(), part == 1.0 ? 250U : 200U);
        // A row for each built one, and an empty one for each run between.
        EXPECT_LE(rows_in_box(page()), row_labels().size() + 3);
    }
    EXPECT_NE(testing::find_label(page(), "row 399"), nullptr);
    // Built rows are as tall as the empty ones stood for.
    EXPECT_NEAR(gtk_adjustment_get_upper(scroll), upper, 1.0);

    // A jump shows built rows in the very frame that shows the new place.
    gtk_adjustment_set_value(scroll, upper / 4);
    ASSERT_TRUE(testing::wait_for_frame(page()));
    EXPECT_NE(label_in_view(), nullptr);
}

TEST_F(LongLists, ARebuildKeepsTheScrollPositionAndTheRowsBuilt)
{
    auto& window = open();
    GtkWidget* label = scroll_to(0.5);
    ASSERT_NE(label, nullptr);
    const double value = gtk_adjustment_get_value(adjustment());

    window.dispatch({"count"});
    ASSERT_TRUE(testing::wait_for_frame(page()));

    EXPECT_EQ(label_in_view(), label);
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_value(adjustment()), value);
}

TEST_F(LongLists, TabReachesEveryRowForwardAndBackward)
{
    row_count = 80;
    open();
    focus_on(testing::find_button(page(), "press 0"));
    for (int i = 1; i < row_count; ++i) {
        tab();
        GtkWidget* expected = testing::find_button(page(), "press " + std::to_string(i));
        ASSERT_NE(expected, nullptr) << "row " << i << " was not built";
        ASSERT_TRUE(testing::has_focus_within(expected)) << "Tab missed row " << i;
        ASSERT_TRUE(testing::wait_until([&] { return whole_row_in_view(expected); })) << "row " << i << " is not in view";
    }
    tab();
    EXPECT_TRUE(testing::has_focus_within(testing::find_button(page(), "after")));

    // From below, into a list whose end was never built.
    row_count = 300;
    runtime.reset();
    open();
    focus_on(testing::find_button(page(), "after"));
    tab(GTK_DIR_TAB_BACKWARD);
    GtkWidget* last = testing::find_button(page(), "press 299");
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(testing::has_focus_within(last));
    tab(GTK_DIR_TAB_BACKWARD);
    EXPECT_TRUE(testing::has_focus_within(testing::find_button(page(), "press 298")));
}

// A row built for the focus that an empty row took hands it on only after
// the main loop has run; a tree that drops the row before then leaves
// nothing behind to hand it on to.
TEST_F(LongLists, AnEmptyRowDroppedWhileItHoldsTheFocus)
{
    keyless = true;
    auto& window = open();
    const auto rows = testing::find_all(page(), [](GtkWidget* widget) { return GTK_IS_LIST_BOX_ROW(widget); });
    ASSERT_FALSE(rows.empty());
    GtkWidget* last = rows.back();
    ASSERT_EQ(gtk_list_box_row_get_child(GTK_LIST_BOX_ROW(last)), nullptr) << "the last row is built";
    activate();
    ASSERT_TRUE(gtk_widget_grab_focus(last));

    row_count = 10;
    window.dispatch({"count"});
    settle();

    EXPECT_EQ(row_labels().size(), 10U);
    EXPECT_NE(testing::find_button(page(), "press 9"), nullptr);
}

TEST_F(LongLists, PageDownAndPageUpMoveTheFocusAndTheViewByAPage)
{
    row_count = 1000;
    open();
    focus_on(testing::find_button(page(), "press 0"));
    GtkAdjustment* scroll = adjustment();
    graphene_rect_t row;
    ASSERT_TRUE(gtk_widget_compute_bounds(gtk_widget_get_ancestor(focus(), GTK_TYPE_LIST_BOX_ROW), focus(), &row));
    const double rows_a_page = gtk_adjustment_get_page_size(scroll) / row.size.height;
    for (const auto& [key_name, keyval, rows] :
         {std::tuple{"Page Down", GDK_KEY_Page_Down, 1}, {"Page Down", GDK_KEY_Page_Down, 1},
          {"Page Down", GDK_KEY_Page_Down, 1}, {"Page Up", GDK_KEY_Page_Up, -1}}) {
        SCOPED_TRACE(std::string(key_name) + " from row " + std::to_string(focused_row()));
        const int from = focused_row();
        const double view = gtk_adjustment_get_value(scroll);
        key(keyval);
        ASSERT_TRUE(testing::wait_until([&] { return focused_row() != from && whole_row_in_view(focus()); }))
            << "the focus is on row " << focused_row();
        EXPECT_NEAR(focused_row() - from, rows * rows_a_page, 1.0);
        EXPECT_NEAR(gtk_adjustment_get_value(scroll) - view, rows * gtk_adjustment_get_page_size(scroll),
                    row.size.height);
    }
}

TEST_F(LongLists, HomeAndEndGoToTheFirstAndTheLastControlOfThePage)
{
    row_count = 1000;
    open();
    focus_on(testing::find_button(page(), "press 3"));
    for (const auto& [key_name, keyval, modifiers, expected] :
         {std::tuple{"End", GDK_KEY_End, 0U, "after"}, {"Home", GDK_KEY_Home, 0U, "press 0"},
          {"Ctrl+End", GDK_KEY_End, unsigned(GDK_CONTROL_MASK), "after"},
          {"Ctrl+Shift+Home", GDK_KEY_Home, unsigned(GDK_CONTROL_MASK | GDK_SHIFT_MASK), "press 0"}}) {
        SCOPED_TRACE(key_name);
        key(keyval, modifiers);
        ASSERT_TRUE(testing::wait_until([&] {
            GtkWidget* control = testing::find_button(page(), expected);
            return control != nullptr && focus() == control && whole_row_in_view(control);
        })) << "the focus is on row " << focused_row();
    }
}

TEST_F(LongLists, UpAndDownMoveRowByRowWithTheWholeRowInView)
{
    // Shorter than the largest texture of the GL renderer (gtk.supp tells
    // why): the first row-by-row scroll cuts the top of the list's shadow.
    row_count = 200;
    open();
    focus_on(testing::find_button(page(), "press 0"));
    for (int i = 1; i <= 30; ++i) {
        key(GDK_KEY_Down);
        ASSERT_TRUE(testing::wait_until([&] { return focused_row() == i && whole_row_in_view(focus()); }))
            << "Down from row " << i - 1 << " reached row " << focused_row();
    }
    key(GDK_KEY_Up);
    ASSERT_TRUE(testing::wait_until([&] { return focused_row() == 29 && whole_row_in_view(focus()); }));

    // Past the end of the list, Down goes on to the control below it, and Up comes back.
    key(GDK_KEY_End);
    key(GDK_KEY_Up);
    ASSERT_TRUE(testing::wait_until([&] { return focused_row() == row_count - 1 && whole_row_in_view(focus()); }))
        << "Up from the last control reached row " << focused_row();
    key(GDK_KEY_Down);
    EXPECT_TRUE(testing::wait_until([&] { return focus() == testing::find_button(page(), "after"); }));
}

// A page move waits for the frame that shows the rows it scrolled to; a
// tree that drops the whole scrollable before that frame leaves the move
// nothing to land in.
TEST_F(LongLists, APageMoveWaitingForItsFrameWhenThePageGoes)
{
    auto& window = open();
    focus_on(testing::find_button(page(), "press 0"));
    ASSERT_TRUE(testing::wait_for_frame(page()));
    ASSERT_TRUE(testing::send_key(GTK_WIDGET(runtime->window()), GDK_KEY_Page_Down, 0));

    hooks.page = keyed_page;
    items = {"a"};
    window.dispatch({"count"});
    ASSERT_TRUE(testing::wait_for_frame(page()));
    ASSERT_TRUE(testing::wait_for_frame(page()));

    EXPECT_EQ(testing::texts(page()), expected_texts(items));
}

TEST_F(LongLists, AButtonOfARowBuiltByScrollingSendsItsMessage)
{
    open();
    ASSERT_NE(scroll_to(1.0), nullptr);
    GtkWidget* button = testing::find_button(page(), "press 399");
    ASSERT_NE(button, nullptr);

    testing::press(button);
    settle();

    EXPECT_EQ(received("press"), (std::vector<Msg>{{"press", "399"}}));
}

} // namespace
} // namespace razavov::toolkit::probe

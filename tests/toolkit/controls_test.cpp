// Controls on the real window: what a press, typing, the clear icon and a
// popover send, and the tasks an update returns.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "probe.hpp"

namespace razavov::toolkit::probe {
namespace {

using Controls = WindowTest;

// The page holds one control of the kind under test; its message carries
// the count of messages handled so far, so a stale message shows.
struct PressCase {
    // Shown by SCOPED_TRACE, so a failing assertion says which of the three controls it came from.
    const char* name;
    // Builds the control around the message it must send when pressed; the page hook calls it on
    // every build, each time with a new count.
    std::function<Element<Msg>(Msg)> control;
    // The label or icon name that testing::find_button uses to locate the control's widget in the
    // page.
    const char* find_by;
};

// Each control is pressed twice with a settle in between. The first press must send "0"; handling
// it makes the next build carry "1". A widget that kept the message it was first built with would
// send "0" again on the second press.
TEST_F(Controls, APressDeliversTheMessageTheControlHoldsNow)
{
    // One entry for each button kind: icon only, label with trailing icon, and arbitrary content.
    const std::vector<PressCase> cases{
        {"icon button",
         [](Msg msg) {
             return Element<Msg>(IconButton<Msg>{.icon = Icon::named("edit-delete-symbolic", 16), .on_press = msg});
         },
         "edit-delete-symbolic"},
        {"text button",
         [](Msg msg) {
             return Element<Msg>(TextButton<Msg>{
                 .label = "Add", .trailing_icon = "list-add-symbolic", .style = ButtonClass::Accent, .on_press = msg});
         },
         "Add"},
        {"button with content",
         [](Msg msg) {
             return Element<Msg>(Button<Msg>{
                 .content = text("Item"), .style = ButtonClass::MenuItem, .padding = Padding::all(5), .on_press = msg});
         },
         "Item"},
    };
    for (const auto& press_case : cases) {
        SCOPED_TRACE(press_case.name);
        // The hook captures the case by reference; `cases` outlives every iteration, and the hook
        // is replaced at the top of the next one.
        hooks.page = [&press_case](const State& state) {
            return press_case.control(Msg{"count", std::to_string(state.count)});
        };
        auto& window = open();
        GtkWidget* button = testing::find_button(page(), press_case.find_by);
        ASSERT_NE(button, nullptr);

        // The settle after each press lets the message be handled and the page rebuilt before the
        // next press; without it the second press would still meet the first build's message.
        testing::press(button);
        settle();
        testing::press(button);
        settle();

        EXPECT_EQ(received("count"), (std::vector<Msg>{{"count", "0"}, {"count", "1"}}));
        // The same widget, patched: only its message was swapped.
        EXPECT_EQ(testing::find_button(page(), press_case.find_by), button);
        // Reset before the next iteration opens a window again, so each case's counts start again
        // from "0".
        runtime.reset();
        (void)window;
    }
}

TEST_F(Controls, AButtonWithoutAMessageCannotBePressed)
{
    // A TextButton with no on_press.
    hooks.page = [](const State&) { return Element<Msg>(TextButton<Msg>{"Idle"}); };
    open();
    GtkWidget* button = testing::find_button(page(), "Idle");
    ASSERT_NE(button, nullptr);
    // Being insensitive is what stops the press: the insensitive widget passes nothing on.
    EXPECT_FALSE(gtk_widget_is_sensitive(button));
    testing::press(button);
    settle();
    // Checked after a settle, so a message that was merely late would still show here.
    EXPECT_TRUE(runtime->state().received.empty());
}

// The label mirrors state.text so a test can see the view caught up. The fixed `id` lets a test
// find the same entry after each rebuild.
Element<Msg> search_page(const State& state, WidgetId id)
{
    return Column<Msg>{{text("shown: " + state.text),
                        SearchInput<Msg>{.value = state.text,
                                         .placeholder = "Type to search...",
                                         .width = 240.0F,
                                         .id = id,
                                         .on_input = [](std::string value) { return Msg{"input", std::move(value)}; },
                                         .on_clear = Msg{"clear"}}}};
}

TEST_F(Controls, TypingAcrossRebuildsKeepsFocusCursorAndTheField)
{
    const WidgetId id = WidgetId::unique();
    hooks.page = [id](const State& state) { return search_page(state, id); };
    auto& window = open();
    GtkWidget* entry = window.find(id);
    ASSERT_NE(entry, nullptr);
    // Focus is taken first, so has_focus_within below shows that rebuilds kept it and did not just
    // leave the field unfocused.
    ASSERT_TRUE(gtk_entry_grab_focus_without_selecting(GTK_ENTRY(entry)));

    testing::type(entry, "a");
    settle();
    testing::type(entry, "b");
    settle();
    // Cursor between "a" and "b": typing "X" gives "aXb" and leaves the cursor at 2, which the
    // checks below expect.
    gtk_editable_set_position(GTK_EDITABLE(entry), 1);
    testing::type(entry, "X");
    settle();

    EXPECT_EQ(window.find(id), entry);
    EXPECT_EQ(testing::entry_text(entry), "aXb");
    EXPECT_EQ(testing::cursor_position(entry), 2);
    EXPECT_TRUE(testing::has_focus_within(entry));
    EXPECT_NE(testing::find_label(page(), "shown: aXb"), nullptr);
    // Each input message carries the whole field text, not only the typed character.
    EXPECT_EQ(received("input"), (std::vector<Msg>{{"input", "a"}, {"input", "ab"}, {"input", "aXb"}}));

    // Edits made faster than the program handles them are all kept.
    gtk_editable_set_position(GTK_EDITABLE(entry), -1);
    // Three edits with no settle in between: "aXb" becomes "aXbc", then "aXbcd", then back to
    // "aXbc". A rebuild with a stale value must not undo any of them.
    testing::type(entry, "c");
    testing::type(entry, "d");
    testing::backspace(entry);
    settle();
    EXPECT_EQ(testing::entry_text(entry), "aXbc");
    EXPECT_EQ(window.state().text, "aXbc");
    // Three messages from earlier plus one for each of the three fast edits.
    EXPECT_EQ(received("input").size(), 6U);
}

TEST_F(Controls, TextTheProgramSetsIsShownAndNotSentBack)
{
    const WidgetId id = WidgetId::unique();
    hooks.page = [id](const State& state) { return search_page(state, id); };
    auto& window = open();
    GtkWidget* entry = window.find(id);
    ASSERT_NE(entry, nullptr);

    // Checked before any settle: dispatch has already updated the entry.
    window.dispatch({"set", "hello"});
    EXPECT_EQ(testing::entry_text(entry), "hello");
    // Setting the empty string must clear the field too, not be skipped.
    window.dispatch({"set", ""});
    EXPECT_EQ(testing::entry_text(entry), "");
    settle();
    // The settle gives a late echoed "input" message time to arrive before the check.
    EXPECT_TRUE(received("input").empty());
}

TEST_F(Controls, TheClearIconSendsOnlyItsMessage)
{
    const WidgetId id = WidgetId::unique();
    hooks.page = [id](const State& state) { return search_page(state, id); };
    // This update reacts only to "clear", so any "input" count below comes from typing alone.
    hooks.update = [](State& state, const Msg& message) {
        if (message.tag == "clear") {
            state.text.clear();
        }
        return Task<Msg>::none();
    };
    auto& window = open();
    GtkWidget* entry = window.find(id);
    ASSERT_NE(entry, nullptr);
    // The search icon sits at the primary position and the clear icon at the secondary one, where
    // testing::press_clear_icon presses.
    EXPECT_STREQ(gtk_entry_get_icon_name(GTK_ENTRY(entry), GTK_ENTRY_ICON_PRIMARY), "system-search-symbolic");
    EXPECT_STREQ(gtk_entry_get_icon_name(GTK_ENTRY(entry), GTK_ENTRY_ICON_SECONDARY), "edit-clear-symbolic");
    // One call types all three letters and yields a single input message. The count of 1 after
    // clearing therefore shows the clear icon sent no input message of its own.
    testing::type(entry, "abc");
    settle();

    testing::press_clear_icon(entry);
    settle();

    EXPECT_EQ(received("clear").size(), 1U);
    EXPECT_EQ(received("input").size(), 1U);
    EXPECT_EQ(testing::entry_text(entry), "");
}

TEST_F(Controls, ASearchInputIsAsWideAsAsked)
{
    const WidgetId id = WidgetId::unique();
    hooks.page = [id](const State& state) { return search_page(state, id); };
    auto& window = open();
    GtkWidget* entry = window.find(id);
    ASSERT_NE(entry, nullptr);
    // A 200-character value, so a width that grew with the text would show.
    window.dispatch({"set", std::string(200, 'w')});
    // Waits until the entry has been laid out at all, then settles for the layout to finish.
    ASSERT_TRUE(testing::wait_until([&] { return gtk_widget_get_width(entry) > 0; }));
    settle();
    graphene_rect_t bounds;
    // Bounds computed relative to the entry itself give its own allocated size.
    ASSERT_TRUE(gtk_widget_compute_bounds(entry, entry, &bounds));
    EXPECT_EQ(bounds.size.width, 240.0F);
}

// The page shows the anchor alone, or while `open` the popover around it.
Element<Msg> popover_page(const State& state)
{
    // The anchor is the same element whether closed or open; when open it is wrapped as the
    // Popover's anchor.
    Element<Msg> anchor = IconButton<Msg>{.icon = Icon::named("view-more-symbolic", 16), .on_press = Msg{"toggle"}};
    if (!state.open) {
        return Row<Msg>{{std::move(anchor)}};
    }
    return Row<Msg>{{Popover<Msg>{.anchor = std::move(anchor),
                                  .popup = Button<Msg>{.content = text("View in files"),
                                                       .style = ButtonClass::MenuItem,
                                                       .padding = Padding::all(5),
                                                       .on_press = Msg{"item"}},
                                  .on_close = Msg{"close"}}}};
}

// The first popover found under root, or nullptr when the page has none.
GtkWidget* shown_popover(GtkWidget* root)
{
    auto popovers = testing::find_all(root, [](GtkWidget* widget) { return GTK_IS_POPOVER(widget); });
    return popovers.empty() ? nullptr : popovers.front();
}

TEST_F(Controls, APopoverClosedByTheUserSendsItsCloseMessageOnce)
{
    hooks.page = popover_page;
    auto& window = open();
    // Pressing the anchor sends "toggle"; the wait below checks that the popover really opened and
    // mapped.
    testing::press(testing::find_button(page(), "view-more-symbolic"));
    GtkWidget* popover = nullptr;
    // The popover maps only after GTK shows it, so the test waits for that rather than checking at
    // once.
    ASSERT_TRUE(testing::wait_until([&] {
        popover = shown_popover(page());
        return popover != nullptr && gtk_widget_get_mapped(popover);
    }));

    // What GTK does on Escape or a click outside.
    gtk_popover_popdown(GTK_POPOVER(popover));
    settle();

    // Exactly one close message. The state's `open` flag is false and the popover is gone from the
    // rebuilt page.
    EXPECT_EQ(received("close").size(), 1U);
    EXPECT_FALSE(window.state().open);
    EXPECT_EQ(shown_popover(page()), nullptr);
}

TEST_F(Controls, APopoverClosedByTheProgramSendsNothing)
{
    hooks.page = popover_page;
    auto& window = open();
    // Opened by the program this time, not by a press on the anchor.
    window.dispatch({"toggle"});
    GtkWidget* popover = nullptr;
    ASSERT_TRUE(testing::wait_until([&] {
        popover = shown_popover(page());
        return popover != nullptr && gtk_widget_get_mapped(popover);
    }));
    // An item inside an open popover must still deliver its own message.
    testing::press(testing::find_button(popover, "View in files"));
    settle();
    EXPECT_EQ(received("item").size(), 1U);

    // The program closes the popover with another toggle. Removing it must not be reported as a
    // user close.
    window.dispatch({"toggle"});
    settle();
    EXPECT_EQ(shown_popover(page()), nullptr);
    EXPECT_TRUE(received("close").empty());
}

TEST_F(Controls, AFocusTaskFocusesTheFieldWithThatIdInTheNextView)
{
    const WidgetId first = WidgetId::unique();
    const WidgetId second = WidgetId::unique();
    hooks.page = [first, second](const State& state) {
        // The first field is always there. The second exists only once `open` is set, so it is
        // absent when the focus task is returned.
        std::vector<Element<Msg>> children{SearchInput<Msg>{.id = first}};
        if (state.open) {
            children.push_back(SearchInput<Msg>{.width = 240.0F, .id = second});
        }
        return Element<Msg>(Column<Msg>{std::move(children)});
    };
    // The focus task names a field that only the view built after this update will contain.
    hooks.update = [second](State&, const Msg& message) {
        return message.tag == "toggle" ? Task<Msg>::focus(second) : Task<Msg>::none();
    };
    auto& window = open();
    // Before the toggle there is no such widget, so the focus cannot have been applied early.
    ASSERT_EQ(window.find(second), nullptr);

    // No settle: by the time dispatch returns, the new view is built and the focus applied.
    window.dispatch({"toggle"});

    GtkWidget* entry = window.find(second);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(testing::has_focus_within(entry));
    // Only the named field gets the focus; the other field does not keep or share it.
    EXPECT_FALSE(testing::has_focus_within(window.find(first)));
}

TEST_F(Controls, AJobRunsOnAWorkerAndItsMessageComesBackOnTheMainThread)
{
    // Static so the captureless lambdas can reach it. Atomic because the job writes it on a worker
    // thread while the test reads it on this one.
    static std::atomic<std::thread::id> worker;
    hooks.update = [](State&, const Msg& message) {
        if (message.tag != "start") {
            return Task<Msg>::none();
        }
        return Task<Msg>::job([] {
            worker = std::this_thread::get_id();
            return Msg{"done", "from job"};
        });
    };
    auto& window = open();
    window.dispatch({"start"});
    // The job finishes on its own schedule, so the test polls for its reply.
    ASSERT_TRUE(testing::wait_until([&] { return !received("done").empty(); }));

    const auto& state = window.state();
    ASSERT_EQ(state.received.back(), (Msg{"done", "from job"}));
    // handled_on records the thread each message was handled on; the reply must be handled on the
    // test's thread.
    EXPECT_EQ(state.handled_on.back(), std::this_thread::get_id());
    // The job itself must have run elsewhere.
    EXPECT_NE(worker.load(), std::this_thread::get_id());
}

// Jobs may wait on a peer for as long as the user likes; however many do,
// a later job still starts and answers.
TEST_F(Controls, JobsThatWaitNeverKeepALaterJobFromRunning)
{
    // Shared between the test and every blocked job: a counter of started jobs and a flag that
    // releases them.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        int waiting = 0;
        bool open = false;

        // Reads under the lock because the jobs change `waiting` from their worker threads.
        int count()
        {
            const std::lock_guard lock(mutex);
            return waiting;
        }
    };
    // Held by shared_ptr and captured by copy into each job, so the Gate lives as long as any job
    // still uses it.
    const auto gate = std::make_shared<Gate>();
    // Opened however the test ends, so no job stays blocked after it.
    struct Opener {
        Gate& gate;
        ~Opener()
        {
            const std::lock_guard lock(gate.mutex);
            gate.open = true;
            gate.changed.notify_all();
        }
    } opener{*gate};
    hooks.update = [gate](State&, const Msg& message) {
        if (message.tag == "wait") {
            return Task<Msg>::job([gate] {
                // Each job counts itself in, wakes any waiter, then blocks until the gate opens.
                std::unique_lock lock(gate->mutex);
                ++gate->waiting;
                gate->changed.notify_all();
                gate->changed.wait(lock, [&] { return gate->open; });
                return Msg{"waited"};
            });
        }
        if (message.tag == "quick") {
            return Task<Msg>::job([] { return Msg{"quick"}; });
        }
        return Task<Msg>::none();
    };
    // Eight jobs that never finish on their own, then one that answers at once.
    constexpr int waiting = 8;
    auto& window = open();
    for (int i = 0; i < waiting; ++i) {
        window.dispatch({"wait"});
    }
    window.dispatch({"quick"});

    // The quick job must answer while all eight still block.
    EXPECT_TRUE(testing::wait_until([&] { return !received("quick").empty(); }));
    // All eight counted in while the gate is still shut means they were running at the same time.
    // The count is printed on failure.
    EXPECT_TRUE(testing::wait_until([&] { return gate->count() == waiting; })) << gate->count() << " jobs started";
}

TEST_F(Controls, AMessageTaskIsHandledAfterTheMessageThatReturnedIt)
{
    hooks.update = [](State&, const Msg& message) {
        // Only "first" returns a message task, so "second" cannot arrive any other way.
        return message.tag == "first" ? Task<Msg>::message(Msg{"second"}) : Task<Msg>::none();
    };
    auto& window = open();
    window.dispatch({"first"});
    // No settle: the returned message is handled before dispatch returns, and only after "first".
    EXPECT_EQ(window.state().received, (std::vector<Msg>{{"first"}, {"second"}}));
}

} // namespace
} // namespace razavov::toolkit::probe

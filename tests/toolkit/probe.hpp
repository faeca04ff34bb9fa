// A small program for the runtime tests: it records every message it
// handles (and on which thread), and each test gives it the views and the
// update answers it needs through `hooks`.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/gtk/runtime.hpp"
#include "toolkit/gtk/testing.hpp"

namespace razavov::toolkit::probe {

// A message is a tag naming what happened plus one text payload; the defaulted equality compares
// both fields, so tests can compare whole vectors of messages with EXPECT_EQ.
struct Msg {
    std::string tag;
    std::string text;
    bool operator==(const Msg&) const = default;
};

// Printing a message as tag(text), for example count() or set( changed), gives gtest a readable
// value when an expectation on Msg fails.
inline std::ostream& operator<<(std::ostream& out, const Msg& msg) { return out << msg.tag << "(" << msg.text << ")"; }

// `received` and `handled_on` each grow by one entry per update call, so index i in both describes
// the same message; `text`, `open` and `count` change only through the common tags handled in
// Probe::update.
struct State {
    Core core;
    std::vector<Msg> received;
    std::vector<std::thread::id> handled_on;
    std::string text;
    bool open = false;
    int count = 0;
};

// Every hook may be left empty, and Probe then falls back to an empty column, no drawer, no header
// widgets, no dialog or no task.
struct Hooks {
    std::function<Element<Msg>(const State&)> page;
    std::function<std::optional<ContextDrawer<Msg>>(const State&)> drawer;
    std::function<std::vector<Element<Msg>>(const State&)> header;
    std::function<std::optional<Dialog<Msg>>(const State&)> dialog;
    std::function<Task<Msg>(State&, const Msg&)> update;
    std::optional<Msg> first; // sent by the task of launch
    std::vector<std::string> asked; // the hooks in the order the runtime asked them
};

// One global shared by the static Probe members and the tests; WindowTest::SetUp replaces it with
// a fresh Hooks, so a test's settings last only until the next test starts.
inline Hooks hooks;

inline constexpr const char* title = "Probe window";

struct Probe {
    using State = probe::State;
    using Message = Msg;

    static const char* application_id() { return "org.razavov.Probe"; }

    // When the core names a main window, that window gets the probe title before the state takes
    // ownership of the core; the launch task sends `hooks.first` if set and does nothing
    // otherwise.
    static std::pair<State, Task<Msg>> launch(Core core)
    {
        if (core.main_window_id) {
            core.window_titles[*core.main_window_id] = title;
        }
        State state;
        state.core = std::move(core);
        return {std::move(state), hooks.first ? Task<Msg>::message(*hooks.first) : Task<Msg>::none()};
    }

    // Keeps a record, applies the common tags, then asks the test's hook.
    static Task<Msg> update(State& state, Msg message)
    {
        // The record is kept before any tag is applied or the hook runs, so every message shows up
        // in `received`, even one the hook reacts to.
        state.received.push_back(message);
        state.handled_on.push_back(std::this_thread::get_id());
        // "input" and "set" both overwrite the text, "toggle" flips `open`, "close" only clears it
        // and "count" adds one; any other tag changes nothing but is still recorded.
        if (message.tag == "input" || message.tag == "set") {
            state.text = message.text;
        } else if (message.tag == "toggle") {
            state.open = !state.open;
        } else if (message.tag == "close") {
            state.open = false;
        } else if (message.tag == "count") {
            ++state.count;
        }
        // The hook runs after the common changes, so after a "count" it already sees the
        // incremented count.
        return hooks.update ? hooks.update(state, message) : Task<Msg>::none();
    }

    static Element<Msg> main_page(const State& state)
    {
        // The name is appended before the hook is consulted, so `asked` lists every call in order
        // even when the test set no page hook.
        hooks.asked.emplace_back("page");
        return hooks.page ? hooks.page(state) : Element<Msg>(Column<Msg>{});
    }
    static std::optional<ContextDrawer<Msg>> context_drawer(const State& state)
    {
        hooks.asked.emplace_back("drawer");
        return hooks.drawer ? hooks.drawer(state) : std::nullopt;
    }
    static std::vector<Element<Msg>> header_end(const State& state)
    {
        hooks.asked.emplace_back("header");
        return hooks.header ? hooks.header(state) : std::vector<Element<Msg>>{};
    }
    static std::optional<Dialog<Msg>> dialog(const State& state)
    {
        hooks.asked.emplace_back("dialog");
        return hooks.dialog ? hooks.dialog(state) : std::nullopt;
    }
    static Core& core(State& state) { return state.core; }
};

// Checked at compile time, so a Probe that stops meeting the Program requirements fails the build
// of every test that includes this header.
static_assert(Program<Probe>);

// Settings used by open() when a test passes none: a 300 by 450 minimum window size.
inline Settings settings()
{
    Settings settings;
    settings.min_size = Size{300, 450};
    return settings;
}

// A fixture with a fresh window per test; set `hooks` before open().
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset first so the hooks of the previous test can never reach this one's window.
        hooks = Hooks{};
        ASSERT_NE(testing::application(), nullptr) << "these tests need a display (DISPLAY)";
    }
    void TearDown() override
    {
        // The runtime is destroyed before settling, so its window's teardown is processed before
        // the next test opens another.
        runtime.reset();
        testing::settle();
    }

    Runtime<Probe>& open(const Settings& with = settings())
    {
        // The new runtime is built before the assignment destroys any previous one, so for a
        // moment two windows exist.
        runtime = std::make_unique<Runtime<Probe>>(testing::application(), with);
        // EXPECT rather than ASSERT: a window that fails to show is reported, but the runtime is
        // still returned to the caller.
        EXPECT_TRUE(testing::show_and_wait(GTK_WIDGET(runtime->window())));
        return *runtime;
    }

    // Lets queued actions reach the program and the window settle.
    void settle() { testing::settle(); }

    // Returns the messages carrying `tag` in the order the program handled them; empty if none
    // arrived.
    std::vector<Msg> received(const std::string& tag) const
    {
        std::vector<Msg> found;
        for (const auto& message : runtime->state().received) {
            if (message.tag == tag) {
                found.push_back(message);
            }
        }
        return found;
    }

    GtkWidget* page() const { return runtime->shell().page(); }

    std::unique_ptr<Runtime<Probe>> runtime;
};

inline Element<Msg> text(std::string content) { return Text{std::move(content)}; }

} // namespace razavov::toolkit::probe

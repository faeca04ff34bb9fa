// The window as the runtime opens it: title, size limits, the order in
// which the views are asked, the header bar, the theme and screenshots.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "probe.hpp"

namespace razavov::toolkit::probe {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using WindowOpening = WindowTest;

TEST_F(WindowOpening, HasTheTitleFromTheCoresTableAndItsSizeLimits)
{
    // Opens the window with the default settings and the probe's hooks as they stand.
    auto& window = open();
    GtkWidget* widget = GTK_WIDGET(window.window());

    EXPECT_STREQ(gtk_window_get_title(window.window()), title);
    ASSERT_TRUE(window.state().core.main_window_id.has_value());
    // The id the core recorded for its main window is the one the shell uses as its key into the
    // title table.
    EXPECT_EQ(*window.state().core.main_window_id, window.shell().window_id());

    int width = 0, height = 0;
    gtk_window_get_default_size(window.window(), &width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);

    // With a small page the limits are exactly the settings' minimum.
    int minimum = 0, natural = 0;
    // A for_size of -1 gives the width minimum for any height. The height is then measured at
    // width 300, the horizontal minimum, because a height can depend on the width it is given.
    gtk_widget_measure(widget, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &natural, nullptr, nullptr);
    EXPECT_EQ(minimum, 300);
    gtk_widget_measure(widget, GTK_ORIENTATION_VERTICAL, 300, &minimum, &natural, nullptr, nullptr);
    EXPECT_EQ(minimum, 450);
    EXPECT_TRUE(gtk_window_get_resizable(window.window()));
}

TEST_F(WindowOpening, TitleFollowsTheTableAndIsEmptyWithoutAnEntry)
{
    // An empty text erases the entry for the main window instead of storing an empty title, so the
    // second dispatch checks that a missing entry gives an empty title and does not leave "Second"
    // in place.
    hooks.update = [](State& state, const Msg& message) {
        const WindowId id = *state.core.main_window_id;
        if (message.text.empty()) {
            state.core.window_titles.erase(id);
        } else {
            state.core.window_titles[id] = message.text;
        }
        return Task<Msg>::none();
    };
    auto& window = open();
    window.dispatch({"title", "Second"});
    EXPECT_STREQ(gtk_window_get_title(window.window()), "Second");
    window.dispatch({"title", ""});
    EXPECT_STREQ(gtk_window_get_title(window.window()), "");
}

TEST_F(WindowOpening, AsksTheViewsInOrderAfterEveryMessage)
{
    auto& window = open();
    // Clearing here drops the asks made while the window first opened, so only the round after
    // this one message is compared.
    hooks.asked.clear();
    window.dispatch({"count"});
    EXPECT_EQ(hooks.asked, (std::vector<std::string>{"page", "drawer", "header", "dialog"}));
}

// The critical messages logged while it lives.
class CriticalLog {
public:
    // The handler is set for the default log domain at critical level and gets `this` as user
    // data. Copying is deleted because a copy would hold no handler while the installed one still
    // points at this object, and the destructor removes it when the log goes out of scope.
    CriticalLog() : handler_(g_log_set_handler(nullptr, G_LOG_LEVEL_CRITICAL, record, this)) {}
    ~CriticalLog() { g_log_remove_handler(nullptr, handler_); }
    CriticalLog(const CriticalLog&) = delete;
    CriticalLog& operator=(const CriticalLog&) = delete;

    // One entry per critical message, in the order they were logged.
    std::vector<std::string> messages;

private:
    static void record(const gchar*, GLogLevelFlags, const gchar* message, gpointer self)
    {
        static_cast<CriticalLog*>(self)->messages.emplace_back(message);
    }

    guint handler_;
};

TEST_F(WindowOpening, AnActionOrJobThatThrowsIsLoggedAndTheQueueGoesOn)
{
    auto& window = open();
    Shell& shell = window.shell();
    // Created after opening, so only what the queue logs is recorded.
    const CriticalLog log;
    bool later_ran = false;
    // Posted before the second action, so the second one running shows the queue went on past the
    // throw; exactly one critical message must come of it.
    shell.post([] { throw std::runtime_error("handler failed"); });
    shell.post([&later_ran] { later_ran = true; });
    EXPECT_NO_THROW(shell.drain());
    EXPECT_TRUE(later_ran);
    EXPECT_THAT(log.messages, ElementsAre(HasSubstr("handler failed")));

    // The job's failure is not logged during this call, so the test waits until a second message
    // arrives.
    shell.run_job([]() -> Action { throw std::runtime_error("job failed"); });
    EXPECT_TRUE(testing::wait_until([&log] { return log.messages.size() == 2; }));
    EXPECT_THAT(log.messages.back(), HasSubstr("job failed"));
}

TEST_F(WindowOpening, AnUpdateThatThrowsDropsItsMessageAndTheWindowShowsTheState)
{
    hooks.update = [](State& state, const Msg& message) {
        if (message.tag == "fail") {
            // The state is changed before the throw, so the last part of the test can check that
            // this change is still drawn.
            state.text = "half done";
            throw std::runtime_error("update failed");
        }
        return Task<Msg>::none();
    };
    hooks.page = [](const State& state) { return text("shown: " + state.text); };
    auto& window = open();
    const CriticalLog log;
    // Posted, as a control posts: delivered by the main loop.
    window.post({"fail"});
    // Both are delivered by the main loop during `settle`; `received` must list both, so the
    // failed update did not stop the one after it.
    window.post({"set", "next"});
    settle();
    EXPECT_EQ(window.state().received, (std::vector<Msg>{{"fail"}, {"set", "next"}}));
    EXPECT_NE(testing::find_label(page(), "shown: next"), nullptr);
    EXPECT_THAT(log.messages, ElementsAre(HasSubstr("update failed")));

    // Sent straight to the window instead of through the main loop; the page must then show the
    // text the failed update had already set.
    window.dispatch({"fail"});
    EXPECT_NE(testing::find_label(page(), "shown: half done"), nullptr) << "what the update changed is drawn";
}

// A field whose message could not be made for an edit still shows the text
// the program sets afterwards.
TEST_F(WindowOpening, AFieldWhoseInputHandlerThrowsStillTakesTheProgramsText)
{
    hooks.page = [](const State& state) {
        // The handler throws only for "boom", so typing that text fails to make a message while
        // any other edit still makes one.
        return Element<Msg>(SearchInput<Msg>{.value = state.text, .on_input = [](std::string value) {
                                                 if (value == "boom") {
                                                     throw std::runtime_error("no message for this text");
                                                 }
                                                 return Msg{"input", std::move(value)};
                                             }});
    };
    auto& window = open();
    const CriticalLog log;
    GtkWidget* entry = testing::find_entry(page());
    ASSERT_NE(entry, nullptr);
    testing::type(entry, "boom");
    settle();
    EXPECT_THAT(log.messages, ElementsAre(HasSubstr("no message for this text")));

    // The program's text must still replace the entry's content after the handler that threw.
    window.dispatch({"set", "from the program"});
    EXPECT_EQ(testing::entry_text(entry), "from the program");
}

TEST_F(WindowOpening, WithoutTheFrameAsksOnlyForThePage)
{
    Settings frameless = settings();
    frameless.client_decorations = false;
    // If the header were asked for, its "never" label would be built; the asks list shows it is
    // not.
    hooks.header = [](const State&) { return std::vector<Element<Msg>>{text("never")}; };
    auto& window = open(frameless);
    hooks.asked.clear();
    window.dispatch({"count"});
    EXPECT_EQ(hooks.asked, (std::vector<std::string>{"page"}));
    // The header bar is still created but stays hidden.
    EXPECT_FALSE(gtk_widget_get_visible(window.shell().header_bar()));
}

TEST_F(WindowOpening, PutsTheHeaderActionsAtTheEndOfTheHeaderBar)
{
    hooks.header = [](const State& state) {
        std::vector<Element<Msg>> items;
        items.push_back(IconButton<Msg>{.icon = Icon::named("system-search-symbolic", 16),
                                        .highlighted = true,
                                        .padding = Padding::all(8),
                                        .on_press = Msg{"search"}});
        // The second item appears only while the state is open, so the header changes between the
        // first render and the one after "toggle".
        if (state.open) {
            items.push_back(text("more"));
        }
        return items;
    };
    auto& window = open();
    GtkWidget* bar = window.shell().header_bar();
    // Header actions go into the end slot, which must sit inside the header bar.
    ASSERT_TRUE(gtk_widget_is_ancestor(window.shell().header_end(), bar));
    GtkWidget* search = testing::find_button(bar, "system-search-symbolic");
    ASSERT_NE(search, nullptr);
    // `.highlighted = true` is applied as the `razavov-highlighted` CSS class.
    EXPECT_TRUE(gtk_widget_has_css_class(search, "razavov-highlighted"));

    window.dispatch({"toggle"});
    EXPECT_NE(testing::find_label(bar, "more"), nullptr);
    // After the header is rebuilt, the search button is the same widget as before.
    EXPECT_EQ(testing::find_button(bar, "system-search-symbolic"), search);
}

TEST_F(WindowOpening, FollowsTheDesktopsDarkStyle)
{
    // Static so that the capture-free style lambda can record which theme it was last drawn with.
    static bool drawn_dark = false;
    hooks.page = [](const State&) {
        return Element<Msg>(Container<Msg>{.content = text("styled"), .style = [](const Theme& theme) {
                                               drawn_dark = theme.is_dark;
                                               return ContainerStyle{.background = theme.background.base};
                                           }});
    };
    auto& window = open();
    AdwStyleManager* style = adw_style_manager_get_default();
    adw_style_manager_set_color_scheme(style, ADW_COLOR_SCHEME_FORCE_LIGHT);
    settle();
    // Both the theme the runtime reports and the one passed to the style callback must follow the
    // forced scheme.
    EXPECT_FALSE(current_theme().is_dark);
    EXPECT_FALSE(drawn_dark);

    adw_style_manager_set_color_scheme(style, ADW_COLOR_SCHEME_FORCE_DARK);
    settle();
    EXPECT_TRUE(current_theme().is_dark);
    EXPECT_TRUE(drawn_dark);
    EXPECT_EQ(current_theme().background.base, Theme::dark().background.base);

    // Restores the default scheme so that what was forced here does not carry over to later tests
    // in this process.
    adw_style_manager_set_color_scheme(style, ADW_COLOR_SCHEME_DEFAULT);
    settle();
    (void)window;
}

TEST_F(WindowOpening, SavesAScreenshotOfTheWindow)
{
    hooks.page = [](const State&) {
        return Element<Msg>(Column<Msg>{.children = {text("A screenshot"),
                                                     TextButton<Msg>{.label = "Accent",
                                                                     .trailing_icon = "list-add-symbolic",
                                                                     .style = ButtonClass::Accent,
                                                                     .on_press = Msg{"x"}}},
                                        .spacing = 12,
                                        .padding = Padding::all(24)});
    };
    auto& window = open();
    // Waits until the page has a width, so the screenshot is taken after layout.
    ASSERT_TRUE(testing::wait_until([&] { return gtk_widget_get_width(window.shell().page()) > 0; }));
    const std::filesystem::path file = std::filesystem::path(RAZAVOV_BINARY_DIR) / "toolkit-window.png";
    // Removing any earlier file keeps a screenshot from a past run from passing the size check.
    std::filesystem::remove(file);
    ASSERT_TRUE(testing::save_screenshot(GTK_WIDGET(window.window()), file));
    // More than 1000 bytes shows an image with content was written, not an empty file.
    EXPECT_GT(std::filesystem::file_size(file), 1000U);
}

} // namespace
} // namespace razavov::toolkit::probe

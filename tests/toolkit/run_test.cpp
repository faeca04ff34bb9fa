// The whole application loop: it fails without a display instead of ending
// the process, and it ends normally when its window closes, without having
// offered anything on the session bus. GTK cannot start again in a process
// where it once failed to, so each case wants a process of its own, as
// ctest gives it.
#include <gtest/gtest.h>

#include "probe.hpp"
#include "support/fixtures.hpp"

namespace razavov::toolkit::probe {
namespace {

TEST(Run, WithoutADisplayReportsWhyItCannotRun)
{
    const razavov::test::ScopedEnv environment{
        {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"GDK_BACKEND", "x11"}};
    hooks = Hooks{};

    const auto error = run<Probe>(settings());

    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->description.empty());
    EXPECT_TRUE(hooks.asked.empty());
}

TEST(Run, EndsNormallyWhenItsWindowCloses)
{
    ASSERT_TRUE(testing::display_available()) << "this test needs a display (DISPLAY)";
    hooks = Hooks{};
    hooks.first = Msg{"quit"};
    static bool on_the_bus = true;
    static std::string title_seen;
    hooks.update = [](State&, const Msg& message) {
        if (message.tag == "quit") {
            GApplication* application = g_application_get_default();
            // GApplication may still hold a bus connection for its actions;
            // what must not happen is owning the application id as a name,
            // which is what single-instance activation answers under.
            on_the_bus = false;
            if (GDBusConnection* bus = g_application_get_dbus_connection(application)) {
                GVariant* reply = g_dbus_connection_call_sync(
                    bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                    g_variant_new("(s)", Probe::application_id()), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
                    -1, nullptr, nullptr);
                if (reply != nullptr) {
                    gboolean owned = FALSE;
                    g_variant_get(reply, "(b)", &owned);
                    on_the_bus = owned;
                    g_variant_unref(reply);
                }
            }
            GtkWindow* window = gtk_application_get_active_window(GTK_APPLICATION(application));
            if (window == nullptr) {
                GList* windows = gtk_application_get_windows(GTK_APPLICATION(application));
                window = windows != nullptr ? GTK_WINDOW(windows->data) : nullptr;
            }
            if (window != nullptr) {
                title_seen = gtk_window_get_title(window);
                gtk_window_destroy(window);
            }
        }
        return Task<Msg>::none();
    };

    const auto error = run<Probe>(settings());

    EXPECT_FALSE(error.has_value()) << error->description;
    EXPECT_EQ(title_seen, title);
    EXPECT_FALSE(on_the_bus);
}

} // namespace
} // namespace razavov::toolkit::probe

// The private session-bus connection over GIO's GDBus.
#include "platform/bus_connection.hpp"

#include "platform/text.hpp"

namespace razavov {

BusConnection::BusConnection(GCancellable* cancellable) : context_(g_main_context_new())
{
    // A missing session-bus address leaves connection_ null, the failure callers check for; the
    // GError is not kept.
    const glib::Memory<> address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, cancellable, nullptr));
    if (!address) {
        return;
    }
    // Pushed before the connection is made, so GDBus ties the connection's events to context_; it
    // is popped when the constructor returns.
    const ThreadDefaultContext current(context_.get());
    connection_.reset(g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable, nullptr));
}

BusConnection::~BusConnection()
{
    if (!connection_) {
        return;
    }
    // Closed under its own context again, so the events of closing also land there.
    const ThreadDefaultContext current(context_.get());
    g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
    connection_.reset();
    // Runs every event still pending on the private context before it is freed.
    while (g_main_context_iteration(context_.get(), FALSE)) {
    }
}

bool bus_string(std::string_view text)
{
    return text.find('\0') == std::string_view::npos && valid_utf8(text);
}

} // namespace razavov

// The private session-bus connection that the portal and session-bus clients
// both make: on a main context of its own, opened and closed in the order
// GDBus needs so that nothing reaches the caller's main loop.
#pragma once

#include <string_view>

#include <gio/gio.h>

#include "platform/glib_handle.hpp"

namespace razavov {

// Makes `context` the calling thread's default one for as long as it lives.
class ThreadDefaultContext {
public:
    explicit ThreadDefaultContext(GMainContext* context) : context_(context)
    {
        g_main_context_push_thread_default(context_);
    }
    ~ThreadDefaultContext() { g_main_context_pop_thread_default(context_); }
    ThreadDefaultContext(const ThreadDefaultContext&) = delete;
    ThreadDefaultContext& operator=(const ThreadDefaultContext&) = delete;

private:
    GMainContext* context_;
};

// The connection is made while its own context is the thread-default one,
// so GDBus delivers the connection's own events (its "closed" signal) there
// and never into the caller's main loop, which may be GTK's.
class BusConnection {
public:
    // Locates the session bus, authenticates and registers with it; a
    // cancelled `cancellable` (which may be null) gives up. connection() is
    // null when any of that failed.
    explicit BusConnection(GCancellable* cancellable);
    // Closes the connection and runs what that leaves on the context.
    ~BusConnection();
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    GDBusConnection* connection() const { return connection_.get(); }
    GMainContext* context() const { return context_.get(); }

private:
    glib::MainContext context_;
    glib::Object<GDBusConnection> connection_;
};

// Whether `text` can travel as a D-Bus string: UTF-8 without a NUL, which
// GDBus would otherwise refuse with a critical warning.
bool bus_string(std::string_view text);

} // namespace razavov

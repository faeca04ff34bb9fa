// The session-bus client over GIO's GDBus.
#include "platform/session_bus.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

namespace razavov::session_bus {

namespace {

// GDBus rejects malformed names and strings with a critical warning; checking
// first turns such a call into a plain failure.
bool well_formed(const MethodCall& call)
{
    if (!g_dbus_is_name(call.destination.c_str()) || !g_variant_is_object_path(call.object_path.c_str()) ||
        !g_dbus_is_interface_name(call.interface_name.c_str()) || !g_dbus_is_member_name(call.member.c_str())) {
        return false;
    }
    const auto valid_text = [](const std::string& text) {
        return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
    };
    for (const auto& argument : call.body) {
        if (const auto* text = std::get_if<std::string>(&argument)) {
            if (!valid_text(*text)) {
                return false;
            }
        } else {
            for (const auto& item : std::get<std::vector<std::string>>(argument)) {
                if (!valid_text(item)) {
                    return false;
                }
            }
        }
    }
    return true;
}

GVariant* body_variant(const std::vector<Argument>& body)
{
    GVariantBuilder tuple;
    g_variant_builder_init(&tuple, G_VARIANT_TYPE_TUPLE);
    for (const auto& argument : body) {
        if (const auto* text = std::get_if<std::string>(&argument)) {
            g_variant_builder_add(&tuple, "s", text->c_str());
        } else {
            GVariantBuilder array;
            g_variant_builder_init(&array, G_VARIANT_TYPE_STRING_ARRAY);
            for (const auto& item : std::get<std::vector<std::string>>(argument)) {
                g_variant_builder_add(&array, "s", item.c_str());
            }
            g_variant_builder_add_value(&tuple, g_variant_builder_end(&array));
        }
    }
    return g_variant_builder_end(&tuple);
}

// Cancels `cancellable` at `deadline` unless it goes out of scope first.
// Setting up a connection takes no time-out of its own: a bus that accepts
// and never answers would hold its caller for as long as it liked.
class Watchdog {
public:
    Watchdog(GCancellable* cancellable, Clock::time_point deadline)
        : thread_([this, cancellable, deadline](const std::stop_token& stop) {
              std::unique_lock lock(mutex_);
              if (!woken_.wait_until(lock, stop, deadline, [] { return false; }) && !stop.stop_requested()) {
                  g_cancellable_cancel(cancellable);
              }
          })
    {
    }

private:
    std::mutex mutex_;
    std::condition_variable_any woken_;
    std::jthread thread_; // last: stopped and joined first
};

// The time left until `deadline` in GDBus's terms: whole milliseconds, at
// least one, since zero would mean no time-out at all.
int milliseconds_until(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 1, std::numeric_limits<int>::max()));
}

} // namespace

// The connection is made while a context of our own is the thread-default
// one, so GDBus delivers the connection's own events (its "closed" signal)
// there and never into the caller's main loop, which may be GTK's.
struct Connection::Handle {
    GMainContext* context = nullptr;
    GDBusConnection* connection = nullptr;

    Handle() : context(g_main_context_new()) {}
    ~Handle()
    {
        if (connection != nullptr) {
            g_main_context_push_thread_default(context);
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
            while (g_main_context_iteration(context, FALSE)) {
            }
            g_main_context_pop_thread_default(context);
        }
        g_main_context_unref(context);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

Connection::Connection(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;
Connection::~Connection() = default;

std::optional<Connection> Connection::open(Clock::time_point deadline)
{
    GCancellable* cancellable = g_cancellable_new();
    auto handle = std::make_unique<Handle>();
    {
        const Watchdog watchdog(cancellable, deadline);
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, cancellable, nullptr);
        if (address != nullptr) {
            g_main_context_push_thread_default(handle->context);
            handle->connection = g_dbus_connection_new_for_address_sync(
                address,
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, cancellable, nullptr);
            g_main_context_pop_thread_default(handle->context);
            g_free(address);
        }
    }
    g_object_unref(cancellable);
    if (handle->connection == nullptr) {
        return std::nullopt;
    }
    return Connection(std::move(handle));
}

CallOutcome Connection::call(const MethodCall& call, Clock::time_point deadline)
{
    if (!well_formed(call) || Clock::now() >= deadline) {
        return CallOutcome::Failed;
    }
    GDBusMessage* message = g_dbus_message_new_method_call(call.destination.c_str(), call.object_path.c_str(),
                                                           call.interface_name.c_str(), call.member.c_str());
    g_dbus_message_set_body(message, body_variant(call.body));
    GDBusMessage* reply = g_dbus_connection_send_message_with_reply_sync(
        handle_->connection, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, milliseconds_until(deadline), nullptr, nullptr,
        nullptr);
    g_object_unref(message);
    if (reply == nullptr) {
        return CallOutcome::Failed;
    }
    const auto outcome = g_dbus_message_get_message_type(reply) == G_DBUS_MESSAGE_TYPE_METHOD_RETURN
                             ? CallOutcome::MethodReturn
                             : CallOutcome::ErrorReply;
    g_object_unref(reply);
    return outcome;
}

std::string Connection::unique_name() const
{
    const gchar* name = g_dbus_connection_get_unique_name(handle_->connection);
    return name != nullptr ? name : "";
}

} // namespace razavov::session_bus

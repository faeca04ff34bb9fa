// The file-chooser request over GIO's GDBus. The portal answers through a
// "Response" signal on a request object whose path the client predicts from
// its unique name and the token it sends. The client listens before it calls,
// so an answer that comes before the call returns is not lost, and it also
// takes the answer at the handle the call returns, where older portals send
// it. GDBus matches a signal against the subscriptions when it arrives, so the
// subscription covers every request path and the callback picks ours.
#include "platform/portal.hpp"

#include <atomic>
#include <string_view>

#include "platform/bus_connection.hpp"

namespace razavov {

namespace {

constexpr const char* portal_name = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";

struct Wait {
    std::string predicted_path;
    std::string handle;       // the request path the call returned
    std::string portal_owner; // the unique name that answered the call
    bool done = false;
    std::optional<FileChooserAnswer> answer;

    void finish(std::optional<FileChooserAnswer> result)
    {
        if (!done) {
            done = true;
            answer = std::move(result);
        }
    }
};

std::string fresh_token()
{
    static std::atomic<unsigned> counter{0};
    return "razavov_" + std::to_string(counter.fetch_add(1)) + "_" + std::to_string(g_random_int());
}

// ":1.42" becomes "1_42", as the portal forms its request paths.
std::string request_path(std::string_view unique_name, const std::string& token)
{
    std::string sender(unique_name.starts_with(':') ? unique_name.substr(1) : unique_name);
    for (auto& c : sender) {
        if (c == '.') {
            c = '_';
        }
    }
    return std::string(portal_path) + "/request/" + sender + "/" + token;
}

bool sendable(const FileChooserRequest& request)
{
    if (!bus_string(request.title)) {
        return false;
    }
    for (const auto& filter : request.filters) {
        if (!bus_string(filter.label)) {
            return false;
        }
        for (const auto& glob : filter.globs) {
            if (!bus_string(glob)) {
                return false;
            }
        }
    }
    return true;
}

GVariant* open_file_body(const FileChooserRequest& request, const std::string& token)
{
    GVariantBuilder filters;
    g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
    for (const auto& filter : request.filters) {
        GVariantBuilder patterns;
        g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
        for (const auto& glob : filter.globs) {
            g_variant_builder_add(&patterns, "(us)", 0U, glob.c_str());
        }
        g_variant_builder_add(&filters, "(sa(us))", filter.label.c_str(), &patterns);
    }

    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(request.modal));
    g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(request.multiple));
    g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(request.directory));
    g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
    g_variant_builder_add(&options, "{sv}", "choices", g_variant_new_array(G_VARIANT_TYPE("(ssa(ss)s)"), nullptr, 0));

    return g_variant_new("(ssa{sv})", "", request.title.c_str(), &options);
}

std::optional<FileChooserAnswer> answer_from_response(GVariant* parameters)
{
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) {
        return std::nullopt;
    }
    guint32 code = 0;
    GVariant* results_out = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &code, &results_out);
    const glib::Variant results(results_out);
    const glib::Variant uris(g_variant_lookup_value(results.get(), "uris", G_VARIANT_TYPE_STRING_ARRAY));
    if (code != 0 || !uris) {
        return std::nullopt;
    }
    FileChooserAnswer answer;
    gsize count = 0;
    const glib::Memory<const gchar*> items(g_variant_get_strv(uris.get(), &count));
    answer.uris.assign(items.get(), items.get() + count);
    if (const glib::Variant choices(g_variant_lookup_value(results.get(), "choices", G_VARIANT_TYPE("a(ss)")));
        choices) {
        GVariantIter iter;
        g_variant_iter_init(&iter, choices.get());
        const gchar* id = nullptr;
        const gchar* selected = nullptr;
        while (g_variant_iter_next(&iter, "(&s&s)", &id, &selected)) {
            answer.choices.emplace_back(id, selected);
        }
    }
    return answer;
}

void on_response(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*, GVariant* parameters,
                 gpointer data)
{
    auto* wait = static_cast<Wait*>(data);
    if (path == wait->predicted_path || path == wait->handle) {
        wait->finish(answer_from_response(parameters));
    }
}

// The portal that holds the request lost its name (it quit or crashed): no
// answer will come.
void on_name_owner_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, gpointer data)
{
    auto* wait = static_cast<Wait*>(data);
    const gchar* old_owner = nullptr;
    if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) {
        g_variant_get(parameters, "(&s&s&s)", nullptr, &old_owner, nullptr);
        if (!wait->portal_owner.empty() && wait->portal_owner == old_owner) {
            wait->finish(std::nullopt);
        }
    }
}

void on_closed(GDBusConnection*, gboolean, GError*, gpointer data)
{
    static_cast<Wait*>(data)->finish(std::nullopt);
}

// Owns the connection of one request and everything subscribed on it, and
// keeps the connection's context the thread-default one throughout, so that
// the subscribed signals are delivered there.
class Exchange {
public:
    Exchange() : bus_(nullptr), current_(bus_.context()) {}
    ~Exchange()
    {
        if (connection() != nullptr) {
            for (const guint id : subscriptions_) {
                g_dbus_connection_signal_unsubscribe(connection(), id);
            }
            if (closed_handler_ != 0) {
                g_signal_handler_disconnect(connection(), closed_handler_);
            }
        }
    }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    bool connect(Wait& wait)
    {
        if (connection() == nullptr) {
            return false;
        }
        closed_handler_ = g_signal_connect(connection(), "closed", G_CALLBACK(on_closed), &wait);
        return true;
    }

    GDBusConnection* connection() const { return bus_.connection(); }

    void subscribe_responses(Wait& wait)
    {
        subscriptions_.push_back(g_dbus_connection_signal_subscribe(
            connection(), portal_name, "org.freedesktop.portal.Request", "Response", nullptr, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, on_response, &wait, nullptr));
    }

    void watch_portal_name(Wait& wait)
    {
        subscriptions_.push_back(g_dbus_connection_signal_subscribe(
            connection(), "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
            "/org/freedesktop/DBus", portal_name, G_DBUS_SIGNAL_FLAGS_NONE, on_name_owner_changed, &wait,
            nullptr));
    }

    void run_until(const Wait& wait)
    {
        while (!wait.done) {
            g_main_context_iteration(bus_.context(), TRUE);
        }
    }

private:
    BusConnection bus_;
    ThreadDefaultContext current_; // given up before the connection closes on the same context
    gulong closed_handler_ = 0;
    std::vector<guint> subscriptions_;
};

} // namespace

std::optional<FileChooserAnswer> open_file(const FileChooserRequest& request)
{
    if (!sendable(request)) {
        return std::nullopt;
    }
    Wait wait;
    Exchange exchange;
    if (!exchange.connect(wait)) {
        return std::nullopt;
    }
    GDBusConnection* connection = exchange.connection();

    const std::string token = fresh_token();
    wait.predicted_path = request_path(g_dbus_connection_get_unique_name(connection), token);
    exchange.subscribe_responses(wait);
    exchange.watch_portal_name(wait);

    const glib::Object<GDBusMessage> call(
        g_dbus_message_new_method_call(portal_name, portal_path, "org.freedesktop.portal.FileChooser", "OpenFile"));
    g_dbus_message_set_body(call.get(), open_file_body(request, token));
    const glib::Object<GDBusMessage> reply(g_dbus_connection_send_message_with_reply_sync(
        connection, call.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, -1, nullptr, nullptr, nullptr));
    if (!reply) {
        return std::nullopt;
    }
    GVariant* body = g_dbus_message_get_body(reply.get());
    if (g_dbus_message_get_message_type(reply.get()) != G_DBUS_MESSAGE_TYPE_METHOD_RETURN || body == nullptr ||
        !g_variant_is_of_type(body, G_VARIANT_TYPE("(o)"))) {
        return std::nullopt;
    }
    const gchar* handle = nullptr;
    g_variant_get(body, "(&o)", &handle);
    wait.handle = handle;
    const gchar* sender = g_dbus_message_get_sender(reply.get());
    wait.portal_owner = sender != nullptr ? sender : "";

    // Signals that arrived during the call wait in our context until now, when
    // the handle is known; the loop delivers them in the order they came.
    exchange.run_until(wait);
    return wait.answer;
}

} // namespace razavov

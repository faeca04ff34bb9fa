// A session bus of the test's own: a private dbus-daemon that can start no
// services, made the session bus of the process for one test, and peers on
// it (a file manager, a file-chooser portal) that run on threads of their own
// and record what they were sent. No test meets the desktop's real bus.
#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/fixtures.hpp"

extern char** environ;

namespace razavov::test {

// Generous: a bounded wait only keeps a broken test from hanging.
inline constexpr auto bus_patience = std::chrono::seconds(20);

// A child process that is killed and reaped when this goes: also when the
// constructor that started it throws afterwards.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t* pid() { return &pid_; }

    void stop()
    {
        if (pid_ != 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }

private:
    pid_t pid_ = 0;
};

class PrivateBus {
public:
    PrivateBus()
    {
        // Close-on-exec: the daemon keeps only the end it writes to.
        int pipe_fds[2];
        if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        const std::string log = (dir_ / "daemon.log").string();
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string config_arg = "--config-file=" RAZAVOV_SOURCE_DIR "/tests/support/bus.conf";
        const std::string address_arg = "--address=unix:path=" + (dir_ / "socket").string();
        std::vector<char*> argv{const_cast<char*>("dbus-daemon"),       const_cast<char*>(config_arg.c_str()),
                                const_cast<char*>(address_arg.c_str()), const_cast<char*>("--nofork"),
                                const_cast<char*>("--print-address=1"), nullptr};
        const int spawned = posix_spawnp(daemon_.pid(), "dbus-daemon", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe_fds[1]);
        if (spawned != 0) {
            ::close(pipe_fds[0]);
            throw std::runtime_error("cannot start dbus-daemon");
        }
        char c = 0;
        while (::read(pipe_fds[0], &c, 1) == 1 && c != '\n') {
            address_ += c;
        }
        ::close(pipe_fds[0]);
        if (address_.empty()) {
            throw std::runtime_error("dbus-daemon printed no address");
        }
    }

    // Kills the daemon: every connection to it breaks at once, with no word
    // to anyone about names that go.
    void stop() { daemon_.stop(); }

    const std::string& address() const { return address_; }

private:
    TempDir dir_;
    ChildProcess daemon_; // after dir_: the daemon ends before its directory goes
    std::string address_;
};

// A connection to the bus whose events are handled on a thread and main
// context of its own.
class PeerThread {
public:
    explicit PeerThread(const std::string& address) : context_(g_main_context_new())
    {
        loop_ = g_main_loop_new(context_, FALSE);
        std::promise<void> ready;
        thread_ = std::thread([this, address, &ready] {
            g_main_context_push_thread_default(context_);
            connection_ = g_dbus_connection_new_for_address_sync(
                address.c_str(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr);
            ready.set_value();
            if (connection_ != nullptr) {
                g_main_loop_run(loop_);
            }
            g_main_context_pop_thread_default(context_);
        });
        ready.get_future().wait();
        if (connection_ == nullptr) {
            thread_.join();
            throw std::runtime_error("peer cannot connect");
        }
    }
    ~PeerThread()
    {
        stop();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }
    PeerThread(const PeerThread&) = delete;
    PeerThread& operator=(const PeerThread&) = delete;

    GDBusConnection* connection() const { return connection_; }
    std::string unique_name() const { return g_dbus_connection_get_unique_name(connection_); }

    // Runs `work` on the peer's thread and waits for it.
    void run(std::function<void()> work)
    {
        struct Job {
            std::function<void()> work;
            std::promise<void> done;
        } job{std::move(work), {}};
        auto finished = job.done.get_future();
        g_main_context_invoke(
            context_,
            [](gpointer data) -> gboolean {
                auto* job = static_cast<Job*>(data);
                job->work();
                job->done.set_value();
                return G_SOURCE_REMOVE;
            },
            &job);
        finished.wait();
    }

    // Ends the peer: its connection is closed and its names go with it.
    void stop()
    {
        if (!thread_.joinable()) {
            return;
        }
        run([this] {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
            connection_ = nullptr;
            g_main_loop_quit(loop_);
        });
        thread_.join();
    }

    bool own(const char* name)
    {
        GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "RequestName",
                                                      g_variant_new("(su)", name, 4U), G_VARIANT_TYPE("(u)"),
                                                      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (reply == nullptr) {
            return false;
        }
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
        return result == 1;
    }

    void release(const char* name)
    {
        GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "ReleaseName",
                                                      g_variant_new("(s)", name), G_VARIANT_TYPE("(u)"),
                                                      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (reply != nullptr) {
            g_variant_unref(reply);
        }
    }

    // Exports `xml`'s first interface at `path`; calls go to `handler` on the
    // peer's thread.
    void export_object(const char* xml, const char* path, GDBusInterfaceMethodCallFunc handler, gpointer data)
    {
        run([&] {
            GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
            const GDBusInterfaceVTable vtable{handler, nullptr, nullptr, {}};
            g_dbus_connection_register_object(connection_, path, node->interfaces[0], &vtable, data, nullptr,
                                              nullptr);
            g_dbus_node_info_unref(node);
        });
    }

private:
    GMainContext* context_;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    std::thread thread_;
};

// Records under a lock, with a bounded wait for the next record.
template <class Record>
class Recorder {
public:
    void add(Record record)
    {
        {
            std::lock_guard lock(mutex_);
            records_.push_back(std::move(record));
        }
        changed_.notify_all();
    }
    // True once `count` records are there.
    bool wait_for(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, bus_patience, [&] { return records_.size() >= count; });
    }
    std::vector<Record> all() const
    {
        std::lock_guard lock(mutex_);
        return records_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Record> records_;
};

// A file manager that records every "ShowItems" call as it arrived.
class FakeFileManager {
public:
    struct Call {
        std::string sender;
        std::string destination;
        std::string path;
        std::string interface_name;
        std::string member;
        std::string signature;
        std::vector<std::string> uris;
        std::string startup_id;
        GDBusMessageFlags flags;
    };

    explicit FakeFileManager(const std::string& address, bool error_reply = false)
        : error_reply_(error_reply), peer_(address)
    {
        peer_.export_object(R"(<node><interface name="org.freedesktop.FileManager1">
              <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
            </interface></node>)",
                            "/org/freedesktop/FileManager1", &FakeFileManager::on_call, this);
        if (!peer_.own("org.freedesktop.FileManager1")) {
            throw std::runtime_error("cannot own the file manager's name");
        }
    }

    Recorder<Call> calls;

private:
    static void on_call(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface_name,
                        const gchar* member, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<FakeFileManager*>(data);
        GDBusMessage* message = g_dbus_method_invocation_get_message(invocation);
        Call call{sender, g_dbus_message_get_destination(message), path, interface_name, member,
                  g_dbus_message_get_signature(message), {}, {}, g_dbus_message_get_flags(message)};
        const gchar** uris = nullptr;
        const gchar* startup_id = nullptr;
        g_variant_get(parameters, "(^a&s&s)", &uris, &startup_id);
        for (auto* uri = uris; *uri != nullptr; ++uri) {
            call.uris.emplace_back(*uri);
        }
        g_free(uris);
        call.startup_id = startup_id;
        if (self->error_reply_) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "refused");
        } else {
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
        self->calls.add(std::move(call));
    }

    bool error_reply_;
    PeerThread peer_; // last: its thread stops first
};

// How the portal treats one "OpenFile" call.
struct PortalPlan {
    enum class Kind {
        Answer,      // return the request handle, then send the response
        AnswerFirst, // send the response before the call returns
        OtherHandle, // return a handle of its own choosing and answer there
        Hold,        // return the handle; the test answers with respond()
        ErrorReply,  // answer the call with an error
        Vanish,      // return the handle, then give up the portal's name
    };
    Kind kind = Kind::Answer;
    std::uint32_t code = 0;
    std::optional<std::vector<std::string>> uris; // nullopt: no "uris" in the results
    std::vector<std::pair<std::string, std::string>> choices;
};

// A file-chooser portal that answers each "OpenFile" call by the next plan.
class FakePortal {
public:
    struct Call {
        std::string sender;
        std::string parent_window;
        std::string title;
        // Each option: its type and its printed value.
        std::map<std::string, std::pair<std::string, std::string>> options;
        std::string handle; // where the portal answers
    };

    FakePortal(const std::string& address, std::vector<PortalPlan> plans)
        : plans_(plans.begin(), plans.end()), peer_(address)
    {
        peer_.export_object(R"(<node><interface name="org.freedesktop.portal.FileChooser">
              <method name="OpenFile">
                <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
                <arg type="o" direction="out"/>
              </method>
            </interface></node>)",
                            "/org/freedesktop/portal/desktop", &FakePortal::on_call, this);
        if (!peer_.own("org.freedesktop.portal.Desktop")) {
            throw std::runtime_error("cannot own the portal's name");
        }
    }

    // Answers the held call number `index`.
    void respond(std::size_t index, std::uint32_t code, std::optional<std::vector<std::string>> uris)
    {
        const auto call = calls.all().at(index);
        emit_response(peer_.connection(), call, PortalPlan{.code = code, .uris = std::move(uris)});
    }

    // Sends a response for call `index` from another connection than the
    // portal's own.
    static void respond_as_stranger(PeerThread& stranger, const Call& call, std::vector<std::string> uris)
    {
        emit_response(stranger.connection(), call, PortalPlan{.code = 0, .uris = std::move(uris)});
        g_dbus_connection_flush_sync(stranger.connection(), nullptr, nullptr);
    }

    // Returns once the caller of call `index` has read everything the portal
    // sent it before, its reply included: the caller answers a ping only
    // after the messages ahead of it.
    bool ping_caller(std::size_t index)
    {
        GVariant* reply = g_dbus_connection_call_sync(peer_.connection(), calls.all().at(index).sender.c_str(), "/",
                                                      "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (reply == nullptr) {
            return false;
        }
        g_variant_unref(reply);
        return true;
    }

    // The portal quits: its connection closes and its name goes.
    void quit() { peer_.stop(); }

    Recorder<Call> calls;

private:
    static void emit_response(GDBusConnection* connection, const Call& call, const PortalPlan& plan)
    {
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        if (plan.uris) {
            GVariantBuilder uris;
            g_variant_builder_init(&uris, G_VARIANT_TYPE_STRING_ARRAY);
            for (const auto& uri : *plan.uris) {
                g_variant_builder_add(&uris, "s", uri.c_str());
            }
            g_variant_builder_add(&results, "{sv}", "uris", g_variant_builder_end(&uris));
        }
        GVariantBuilder choices;
        g_variant_builder_init(&choices, G_VARIANT_TYPE("a(ss)"));
        for (const auto& [id, value] : plan.choices) {
            g_variant_builder_add(&choices, "(ss)", id.c_str(), value.c_str());
        }
        g_variant_builder_add(&results, "{sv}", "choices", g_variant_builder_end(&choices));
        g_dbus_connection_emit_signal(connection, call.sender.c_str(), call.handle.c_str(),
                                      "org.freedesktop.portal.Request", "Response",
                                      g_variant_new("(ua{sv})", plan.code, &results), nullptr);
    }

    static void on_call(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<FakePortal*>(data);
        Call call{sender, {}, {}, {}, {}};
        const gchar* parent = nullptr;
        const gchar* title = nullptr;
        GVariantIter* options = nullptr;
        g_variant_get(parameters, "(&s&sa{sv})", &parent, &title, &options);
        call.parent_window = parent;
        call.title = title;
        const gchar* key = nullptr;
        GVariant* value = nullptr;
        std::string token;
        while (g_variant_iter_next(options, "{&sv}", &key, &value)) {
            gchar* printed = g_variant_print(value, FALSE);
            call.options[key] = {g_variant_get_type_string(value), printed};
            if (std::string_view(key) == "handle_token" && g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
                token = g_variant_get_string(value, nullptr);
            }
            g_free(printed);
            g_variant_unref(value);
        }
        g_variant_iter_free(options);

        PortalPlan plan;
        {
            std::lock_guard lock(self->plan_mutex_);
            if (!self->plans_.empty()) {
                plan = self->plans_.front();
                self->plans_.pop_front();
            }
        }
        std::string caller = call.sender.substr(1);
        for (auto& c : caller) {
            c = c == '.' ? '_' : c;
        }
        call.handle = plan.kind == PortalPlan::Kind::OtherHandle
                          ? "/org/freedesktop/portal/desktop/request/elsewhere/r" + std::to_string(self->serial_++)
                          : "/org/freedesktop/portal/desktop/request/" + caller + "/" + token;
        using Kind = PortalPlan::Kind;
        if (plan.kind == Kind::ErrorReply) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.Failed", "refused");
        } else {
            if (plan.kind == Kind::AnswerFirst) {
                emit_response(connection, call, plan);
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", call.handle.c_str()));
            if (plan.kind == Kind::Answer || plan.kind == Kind::OtherHandle) {
                emit_response(connection, call, plan);
            }
            if (plan.kind == Kind::Vanish) {
                self->peer_.release("org.freedesktop.portal.Desktop");
            }
        }
        // Recorded once answered, so a test that saw the record knows the
        // reply left before anything it sends next.
        self->calls.add(std::move(call));
    }

    std::mutex plan_mutex_;
    std::deque<PortalPlan> plans_;
    unsigned serial_ = 0;
    PeerThread peer_; // last: its thread stops first
};

// Each test gets a bus of its own as the process's session bus.
class BusTest : public ::testing::Test {
protected:
    PrivateBus bus;
    ScopedEnv env{{"DBUS_SESSION_BUS_ADDRESS", bus.address()}};
};

// The value of a future that a blocking call fills on another thread; a call
// that never returns ends the test program rather than hanging it.
template <class T>
T get_within(std::future<T>& result)
{
    if (result.wait_for(bus_patience) != std::future_status::ready) {
        ADD_FAILURE() << "the call did not return";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    return result.get();
}

// A session bus address where nothing listens.
inline std::string missing_bus_address(const TempDir& dir)
{
    return "unix:path=" + (dir / "no-bus-here").string();
}

// A session bus address where something listens, takes every connection
// and never says a word: a bus daemon that has stopped answering.
class SilentBus {
public:
    SilentBus() : listener_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        const std::string path = (dir_ / "silent").string();
        path.copy(where.sun_path, sizeof where.sun_path - 1);
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
            ::listen(listener_, 16) != 0) {
            throw std::runtime_error("cannot listen on " + path);
        }
        address_ = "unix:path=" + path;
        thread_ = std::thread([this] {
            int peer = -1;
            while ((peer = ::accept(listener_, nullptr, nullptr)) >= 0) {
                const std::lock_guard lock(mutex_);
                accepted_.push_back(peer);
            }
        });
    }
    ~SilentBus()
    {
        // Ends the accept() the thread waits in.
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
        for (const int peer : accepted_) {
            ::close(peer);
        }
    }
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    const std::string& address() const { return address_; }

    std::size_t accepted()
    {
        const std::lock_guard lock(mutex_);
        return accepted_.size();
    }

private:
    TempDir dir_;
    int listener_;
    std::string address_;
    std::mutex mutex_;
    std::vector<int> accepted_;
    std::thread thread_;
};

// Blocks until the bus no longer knows `name` (a connection has closed).
inline bool wait_until_gone(PeerThread& observer, const std::string& name)
{
    const auto deadline = std::chrono::steady_clock::now() + bus_patience;
    while (std::chrono::steady_clock::now() < deadline) {
        GVariant* reply = g_dbus_connection_call_sync(observer.connection(), "org.freedesktop.DBus",
                                                      "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                                                      g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"),
                                                      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        gboolean owned = TRUE;
        if (reply != nullptr) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
        }
        if (!owned) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace razavov::test

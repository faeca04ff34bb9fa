// The session-bus client against a private bus and a recording peer.
#include "platform/session_bus.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <future>

#include "support/bus_fixture.hpp"

namespace razavov::session_bus {
namespace {

using test::BusTest;
using test::FakeFileManager;

// A deadline that only a hung exchange reaches.
Clock::time_point soon() { return Clock::now() + test::bus_patience; }

MethodCall show_items(std::vector<std::string> uris)
{
    return {
        .destination = "org.freedesktop.FileManager1",
        .object_path = "/org/freedesktop/FileManager1",
        .interface_name = "org.freedesktop.FileManager1",
        .member = "ShowItems",
        .body = {std::move(uris), std::string("startup")},
    };
}

TEST_F(BusTest, CallArrivesAsSentWithReplyExpectedAndAutoStartAllowed)
{
    FakeFileManager peer(bus.address());
    auto connection = Connection::open(soon());
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->call(show_items({"file:///a", "file:///b"}), soon()), CallOutcome::MethodReturn);

    ASSERT_TRUE(peer.calls.wait_for(1));
    const auto call = peer.calls.all().front();
    EXPECT_EQ(call.sender, connection->unique_name());
    EXPECT_EQ(call.destination, "org.freedesktop.FileManager1");
    EXPECT_EQ(call.path, "/org/freedesktop/FileManager1");
    EXPECT_EQ(call.interface_name, "org.freedesktop.FileManager1");
    EXPECT_EQ(call.member, "ShowItems");
    EXPECT_EQ(call.signature, "ass");
    EXPECT_EQ(call.uris, (std::vector<std::string>{"file:///a", "file:///b"}));
    EXPECT_EQ(call.startup_id, "startup");
    EXPECT_EQ(call.flags, G_DBUS_MESSAGE_FLAGS_NONE);
}

TEST_F(BusTest, ErrorRepliesFromThePeerAndFromTheBusAreTold)
{
    {
        FakeFileManager refusing(bus.address(), /*error_reply=*/true);
        auto connection = Connection::open(soon());
        ASSERT_TRUE(connection);
        EXPECT_EQ(connection->call(show_items({"file:///a"}), soon()), CallOutcome::ErrorReply);
    }
    // Nobody owns the name now and this bus can start no service.
    auto connection = Connection::open(soon());
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->call(show_items({"file:///a"}), soon()), CallOutcome::ErrorReply);
}

TEST_F(BusTest, MalformedCallsFailWithoutReachingTheBus)
{
    FakeFileManager peer(bus.address());
    auto connection = Connection::open(soon());
    ASSERT_TRUE(connection);
    auto bad_path = show_items({"file:///a"});
    bad_path.object_path = "not/a/path";
    auto bad_name = show_items({"file:///a"});
    bad_name.destination = "no dots";
    auto bad_member = show_items({"file:///a"});
    bad_member.member = "Show.Items";
    auto bad_text = show_items({"file:///\xFF"});
    // Sent, it would arrive cut short at the NUL and name another file.
    auto cut_text = show_items({std::string("file:///a\0b", 11)});
    for (const auto& call : {bad_path, bad_name, bad_member, bad_text, cut_text}) {
        EXPECT_EQ(connection->call(call, soon()), CallOutcome::Failed) << call.object_path << " " << call.destination;
    }
    // The connection is still good for a well-formed call, and only that
    // one reached the peer.
    EXPECT_EQ(connection->call(show_items({"file:///ok"}), soon()), CallOutcome::MethodReturn);
    ASSERT_TRUE(peer.calls.wait_for(1));
    EXPECT_EQ(peer.calls.all().size(), 1U);
}

TEST_F(BusTest, EachConnectionIsPrivateAndGoneOnceReleased)
{
    test::PeerThread observer(bus.address());
    std::string first_name;
    {
        auto first = Connection::open(soon());
        auto second = Connection::open(soon());
        ASSERT_TRUE(first && second);
        first_name = first->unique_name();
        EXPECT_NE(first_name, second->unique_name());
    }
    EXPECT_TRUE(test::wait_until_gone(observer, first_name));
}

TEST(SessionBus, NoBusGivesNoConnection)
{
    test::TempDir dir;
    test::ScopedEnv env{{"DBUS_SESSION_BUS_ADDRESS", test::missing_bus_address(dir)}};
    EXPECT_FALSE(Connection::open(soon()));
}

// However the other end keeps silent, the exchange ends at its deadline.
constexpr auto short_wait = std::chrono::milliseconds(300);

TEST(SessionBus, ABusThatNeverAnswersIsGivenUpAtTheDeadline)
{
    test::SilentBus silent;
    test::ScopedEnv env{{"DBUS_SESSION_BUS_ADDRESS", silent.address()}};
    const auto start = Clock::now();
    auto opened = std::async(std::launch::async, [&] { return Connection::open(start + short_wait).has_value(); });

    EXPECT_FALSE(test::get_within(opened));
    EXPECT_GE(Clock::now() - start, short_wait);
    EXPECT_EQ(silent.accepted(), 1U);
}

TEST_F(BusTest, APeerThatNeverRepliesIsGivenUpAtTheDeadline)
{
    // It owns the file manager's name and lets every call to it fall on the
    // floor, so no reply, not even an error, ever comes.
    std::atomic<int> dropped = 0;
    test::PeerThread peer(bus.address());
    ASSERT_TRUE(peer.own("org.freedesktop.FileManager1"));
    const guint filter = g_dbus_connection_add_filter(
        peer.connection(),
        +[](GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer count) -> GDBusMessage* {
            if (incoming && g_strcmp0(g_dbus_message_get_member(message), "ShowItems") == 0) {
                ++*static_cast<std::atomic<int>*>(count);
                g_object_unref(message);
                return nullptr;
            }
            return message;
        },
        &dropped, nullptr);
    auto connection = Connection::open(soon());
    ASSERT_TRUE(connection);

    const auto start = Clock::now();
    auto called = std::async(std::launch::async,
                             [&] { return connection->call(show_items({"file:///a"}), start + short_wait); });

    EXPECT_EQ(test::get_within(called), CallOutcome::Failed);
    EXPECT_GE(Clock::now() - start, short_wait);
    EXPECT_EQ(dropped, 1);
    g_dbus_connection_remove_filter(peer.connection(), filter);
}

// The private bus leaves no daemon behind when its set-up fails: one that
// prints an empty line for its address is killed and reaped.
TEST(PrivateBusSetUp, ADaemonThatGivesNoAddressIsNotLeftRunning)
{
    test::TempDir dir;
    const auto pid_file = dir / "pid";
    const auto daemon = dir.write("dbus-daemon", "#!/bin/sh\necho $$ >'" + pid_file.string() +
                                                     "'\necho\nexec /bin/sleep 600\n");
    std::filesystem::permissions(daemon, std::filesystem::perms::owner_all);
    {
        test::ScopedEnv path{{"PATH", dir.path().string()}};
        EXPECT_THROW(test::PrivateBus(), std::runtime_error);
    }
    pid_t pid = 0;
    std::ifstream(pid_file) >> pid;
    ASSERT_GT(pid, 0);
    // Neither running nor a zombie waiting to be reaped.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

} // namespace
} // namespace razavov::session_bus

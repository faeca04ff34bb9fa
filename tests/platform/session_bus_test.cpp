// The session-bus client against a private bus and a recording peer.
#include "platform/session_bus.hpp"

#include <gtest/gtest.h>

#include "support/bus_fixture.hpp"

namespace razavov::session_bus {
namespace {

using test::BusTest;
using test::FakeFileManager;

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
    auto connection = Connection::open();
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->call(show_items({"file:///a", "file:///b"})), CallOutcome::MethodReturn);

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
        auto connection = Connection::open();
        ASSERT_TRUE(connection);
        EXPECT_EQ(connection->call(show_items({"file:///a"})), CallOutcome::ErrorReply);
    }
    // Nobody owns the name now and this bus can start no service.
    auto connection = Connection::open();
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->call(show_items({"file:///a"})), CallOutcome::ErrorReply);
}

TEST_F(BusTest, MalformedCallsFailWithoutReachingTheBus)
{
    FakeFileManager peer(bus.address());
    auto connection = Connection::open();
    ASSERT_TRUE(connection);
    auto bad_path = show_items({"file:///a"});
    bad_path.object_path = "not/a/path";
    auto bad_name = show_items({"file:///a"});
    bad_name.destination = "no dots";
    auto bad_member = show_items({"file:///a"});
    bad_member.member = "Show.Items";
    auto bad_text = show_items({"file:///\xFF"});
    for (const auto& call : {bad_path, bad_name, bad_member, bad_text}) {
        EXPECT_EQ(connection->call(call), CallOutcome::Failed) << call.object_path << " " << call.destination;
    }
    // The connection is still good for a well-formed call, and only that
    // one reached the peer.
    EXPECT_EQ(connection->call(show_items({"file:///ok"})), CallOutcome::MethodReturn);
    ASSERT_TRUE(peer.calls.wait_for(1));
    EXPECT_EQ(peer.calls.all().size(), 1U);
}

TEST_F(BusTest, EachConnectionIsPrivateAndGoneOnceReleased)
{
    test::PeerThread observer(bus.address());
    std::string first_name;
    {
        auto first = Connection::open();
        auto second = Connection::open();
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
    EXPECT_FALSE(Connection::open());
}

} // namespace
} // namespace razavov::session_bus

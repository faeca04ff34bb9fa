// "View in files": the call the file manager gets.
#include "app/file_manager.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "support/bus_fixture.hpp"

namespace razavov {
namespace {

using test::BusTest;
using test::FakeFileManager;

TEST_F(BusTest, ShowItemsCarriesOneUriAndAnEmptyStartupId)
{
    FakeFileManager file_manager(bus.address());
    show_in_file_manager("/home/user/.config/autostart/My App.desktop");

    ASSERT_TRUE(file_manager.calls.wait_for(1));
    const auto call = file_manager.calls.all().front();
    EXPECT_EQ(call.destination, "org.freedesktop.FileManager1");
    EXPECT_EQ(call.path, "/org/freedesktop/FileManager1");
    EXPECT_EQ(call.interface_name, "org.freedesktop.FileManager1");
    EXPECT_EQ(call.member, "ShowItems");
    EXPECT_EQ(call.signature, "ass");
    EXPECT_EQ(call.uris, std::vector<std::string>{"file:///home/user/.config/autostart/My%20App.desktop"});
    EXPECT_EQ(call.startup_id, "");
    EXPECT_EQ(call.flags, G_DBUS_MESSAGE_FLAGS_NONE);
}

TEST_F(BusTest, EveryRequestHasAConnectionOfItsOwnClosedAfterwards)
{
    FakeFileManager refusing(bus.address(), /*error_reply=*/true);
    test::PeerThread observer(bus.address());
    show_in_file_manager("/a.desktop");
    show_in_file_manager("/a.desktop");

    // An error reply stops nothing: the second request tried again.
    ASSERT_TRUE(refusing.calls.wait_for(2));
    const auto calls = refusing.calls.all();
    EXPECT_NE(calls[0].sender, calls[1].sender);
    EXPECT_TRUE(test::wait_until_gone(observer, calls[0].sender));
    EXPECT_TRUE(test::wait_until_gone(observer, calls[1].sender));
}

TEST_F(BusTest, ARelativePathSendsNothing)
{
    FakeFileManager file_manager(bus.address());
    show_in_file_manager("x.desktop");
    show_in_file_manager("");
    show_in_file_manager("/after.desktop");

    // Each call waits for its answer, so any call the first two had made
    // would be recorded ahead of the last one.
    ASSERT_TRUE(file_manager.calls.wait_for(1));
    const auto calls = file_manager.calls.all();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].uris, std::vector<std::string>{"file:///after.desktop"});
}

// With nothing to answer, the bus or the connection fails at once: the call
// ends well before the bound a silent bus would hold it to.
TEST_F(BusTest, NoFileManagerOrNoBusEndsQuietly)
{
    constexpr auto bound = file_manager_patience / 2;
    test::TempDir dir;
    const std::vector<std::pair<const char*, std::string>> cases{
        {"no file manager on the bus", bus.address()},
        {"no bus", test::missing_bus_address(dir)},
    };
    for (const auto& [name, address] : cases) {
        SCOPED_TRACE(name);
        test::ScopedEnv env{{"DBUS_SESSION_BUS_ADDRESS", address}};
        auto call = std::async(std::launch::async, [] { show_in_file_manager("/home/user/x.desktop"); });
        EXPECT_EQ(call.wait_for(bound), std::future_status::ready) << "the call did not return";
    }
}

// The window is frozen while the exchange runs: a bus daemon that takes the
// connection and never answers must not hold it past the bound.
TEST(FileManager, ABusThatNeverAnswersHoldsTheWindowOnlyUntilTheBound)
{
    test::SilentBus silent;
    test::ScopedEnv env{{"DBUS_SESSION_BUS_ADDRESS", silent.address()}};
    const auto start = std::chrono::steady_clock::now();
    auto shown = std::async(std::launch::async, [] {
        show_in_file_manager("/home/user/.config/autostart/x.desktop");
        return true;
    });

    EXPECT_TRUE(test::get_within(shown));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, file_manager_patience);
    // Well past the bound and well short of the patience of the test.
    EXPECT_LT(took, file_manager_patience + std::chrono::seconds(5));
}

} // namespace
} // namespace razavov

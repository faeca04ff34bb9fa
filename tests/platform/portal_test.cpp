// The file-chooser portal client against a private bus and a portal of the
// test's own that answers as each case asks.
#include "platform/portal.hpp"

#include <gtest/gtest.h>

#include <future>
#include <set>

#include "support/bus_fixture.hpp"

namespace razavov {
namespace {

using test::BusTest;
using test::FakePortal;
using test::PortalPlan;
using Kind = PortalPlan::Kind;

// The one request every case sends: a title, a starting folder and three filters of one glob each,
// whose exact encoding the next test checks.
FileChooserRequest script_like_request()
{
    return {
        .title = "Choose a Script",
        .current_folder = std::filesystem::path("/home/user"),
        .filters = {{"*sh scripts", {"*.*sh"}}, {"Python scripts", {"*.py*"}}, {"All files", {"*.*"}}},
    };
}

// The client blocks until the portal answers, so the call runs on its own thread and the test
// thread stays free to drive the fake portal; get_within bounds the wait.
std::future<std::optional<FileChooserAnswer>> open_file_on_worker(FileChooserRequest request)
{
    return std::async(std::launch::async, [request = std::move(request)] { return open_file(request); });
}

TEST_F(BusTest, OpenFileSendsTheTitleAndExactlyTheAgreedOptions)
{
    // Code 1 ends the request without an answer, so open_file gives nothing, but the call is still
    // recorded.
    FakePortal portal(bus.address(), {PortalPlan{.kind = Kind::Answer, .code = 1}});
    EXPECT_FALSE(open_file(script_like_request()));

    // The portal records a call only after replying to it, so one record means one finished
    // exchange.
    ASSERT_TRUE(portal.calls.wait_for(1));
    const auto call = portal.calls.all().front();
    EXPECT_EQ(call.parent_window, "");
    EXPECT_EQ(call.title, "Choose a Script");

    std::set<std::string> keys;
    for (const auto& [key, value] : call.options) {
        keys.insert(key);
    }
    // Comparing the whole key set fails on any missing or extra option, not just on a wrong value.
    EXPECT_EQ(keys, (std::set<std::string>{"handle_token", "modal", "multiple", "directory", "filters", "choices"}));
    using Option = std::pair<std::string, std::string>;
    EXPECT_EQ(call.options.at("modal"), (Option{"b", "true"}));
    EXPECT_EQ(call.options.at("multiple"), (Option{"b", "false"}));
    EXPECT_EQ(call.options.at("directory"), (Option{"b", "false"}));
    // Every glob goes out as a (0, glob) pair inside its filter's entry, in the request's filter
    // order.
    EXPECT_EQ(call.options.at("filters"),
              (Option{"a(sa(us))",
                      "[('*sh scripts', [(0, '*.*sh')]), ('Python scripts', [(0, '*.py*')]), ('All files', [(0, '*.*')])]"}));
    EXPECT_EQ(call.options.at("choices"), (Option{"a(ssa(ss)s)", "[]"}));
    // The token ends up in an object path: only letters, digits and "_".
    const auto& [token_type, token] = call.options.at("handle_token");
    EXPECT_EQ(token_type, "s");
    // The printed string comes in quotes, so substr drops the first and last characters and a
    // leading "/" makes a one-element path; for example "'abc_1'" becomes "/abc_1", valid only if
    // every character is a letter, digit or underscore.
    EXPECT_TRUE(g_variant_is_object_path(("/" + token.substr(1, token.size() - 2)).c_str())) << token;
}

TEST_F(BusTest, OnlyCodeZeroWithUrisIsAnAnswer)
{
    const FileChooserAnswer picked{{"file:///home/user/run.sh", "file:///home/user/b.sh"}, {{"encoding", "utf8"}}};
    struct Case {
        const char* name;
        PortalPlan plan;
        std::optional<FileChooserAnswer> expected;
    };
    // The portal takes one plan per call in order, so each case meets its own plan; the Vanish
    // case must stay last because after it nothing owns the portal's name.
    const std::vector<Case> cases{
        {"chosen", {Kind::Answer, 0, picked.uris, picked.choices}, picked},
        {"answered before the call returned", {Kind::AnswerFirst, 0, picked.uris, {}}, FileChooserAnswer{picked.uris, {}}},
        {"answered at a handle of the portal's choosing", {Kind::OtherHandle, 0, picked.uris, {}},
         FileChooserAnswer{picked.uris, {}}},
        {"chosen, but no file", {Kind::Answer, 0, std::vector<std::string>{}, {}}, FileChooserAnswer{}},
        {"cancelled", {Kind::Answer, 1, std::nullopt, {}}, std::nullopt},
        {"cancelled, with uris all the same", {Kind::Answer, 1, picked.uris, {}}, std::nullopt},
        {"ended another way", {Kind::Answer, 2, picked.uris, {}}, std::nullopt},
        {"code zero without uris", {Kind::Answer, 0, std::nullopt, {}}, std::nullopt},
        {"error reply", {Kind::ErrorReply}, std::nullopt},
        // Last: the portal gives up its name.
        {"portal gone after the call", {Kind::Vanish}, std::nullopt},
    };
    std::vector<PortalPlan> plans;
    for (const auto& c : cases) {
        plans.push_back(c.plan);
    }
    FakePortal portal(bus.address(), plans);
    for (const auto& c : cases) {
        // Each answer is awaited before the next call starts, which keeps calls and plans paired
        // one to one.
        auto answer = open_file_on_worker(script_like_request());
        EXPECT_EQ(test::get_within(answer), c.expected) << c.name;
    }
}

TEST_F(BusTest, NoPortalOrNoBusIsAFailure)
{
    // No portal owns the name on this bus and the bus can start no service, so the call fails; the
    // next check does the same with no bus at all.
    EXPECT_FALSE(open_file(script_like_request()));
    test::TempDir dir;
    test::ScopedEnv no_bus{{"DBUS_SESSION_BUS_ADDRESS", test::missing_bus_address(dir)}};
    EXPECT_FALSE(open_file(script_like_request()));
}

TEST_F(BusTest, RequestsOpenTogetherAreAnsweredEachOnItsOwn)
{
    FakePortal portal(bus.address(), {PortalPlan{.kind = Kind::Hold}, PortalPlan{.kind = Kind::Hold}});
    auto first = open_file_on_worker(script_like_request());
    // Waiting for the first record before starting the second makes indices 0 and 1 mean first and
    // second.
    ASSERT_TRUE(portal.calls.wait_for(1));
    auto second = open_file_on_worker(script_like_request());
    ASSERT_TRUE(portal.calls.wait_for(2));
    const auto calls = portal.calls.all();
    EXPECT_NE(calls[0].handle, calls[1].handle);

    // Answering the later request first shows each client waits on its own handle while the other
    // stays pending.
    portal.respond(1, 0, std::vector<std::string>{"file:///second.sh"});
    EXPECT_EQ(test::get_within(second), (FileChooserAnswer{{"file:///second.sh"}, {}}));
    portal.respond(0, 1, std::nullopt);
    EXPECT_EQ(test::get_within(first), std::nullopt);
}

TEST_F(BusTest, AResponseFromAnotherPeerIsIgnored)
{
    FakePortal portal(bus.address(), {PortalPlan{.kind = Kind::Hold}});
    test::PeerThread stranger(bus.address());
    auto answer = open_file_on_worker(script_like_request());
    ASSERT_TRUE(portal.calls.wait_for(1));

    // The stranger sends a code-0 answer with a URI to the right handle and caller; the portal's
    // cancel that follows must be the result, so the stranger's signal changed nothing.
    FakePortal::respond_as_stranger(stranger, portal.calls.all().front(), {"file:///home/user/evil.sh"});
    portal.respond(0, 1, std::nullopt);
    EXPECT_EQ(test::get_within(answer), std::nullopt);
}

TEST_F(BusTest, APortalThatQuitsOrABusThatBreaksEndsTheWait)
{
    {
        FakePortal portal(bus.address(), {PortalPlan{.kind = Kind::Hold}});
        auto answer = open_file_on_worker(script_like_request());
        ASSERT_TRUE(portal.calls.wait_for(1));
        // The ping returns only after the client has read the portal's reply, so the quit lands
        // while it waits for the response.
        ASSERT_TRUE(portal.ping_caller(0));
        portal.quit();
        EXPECT_EQ(test::get_within(answer), std::nullopt);
    }
    FakePortal portal(bus.address(), {PortalPlan{.kind = Kind::Hold}});
    auto answer = open_file_on_worker(script_like_request());
    ASSERT_TRUE(portal.calls.wait_for(1));
    ASSERT_TRUE(portal.ping_caller(0)); // the client is waiting for the answer now
    // Killing the daemon breaks the connection with no notice that any name went away.
    bus.stop();
    EXPECT_EQ(test::get_within(answer), std::nullopt);
}

TEST_F(BusTest, TextThatIsNotUtf8OrHoldsANulIsNotSent)
{
    FakePortal portal(bus.address(), {PortalPlan{.kind = Kind::Answer, .code = 1}});
    auto bad_title = script_like_request();
    // 0xFF never occurs in valid UTF-8.
    bad_title.title = "Choose \xFF";
    auto bad_glob = script_like_request();
    // 0xC3 starts a two-byte sequence that never ends.
    bad_glob.filters[1].globs[0] = "*.\xC3";
    // Sent, it would arrive cut short at the NUL.
    auto cut_label = script_like_request();
    // The length 12 keeps the NUL inside the label.
    cut_label.filters[0].label = std::string("*sh\0 scripts", 12);
    EXPECT_FALSE(open_file(bad_title));
    EXPECT_FALSE(open_file(bad_glob));
    EXPECT_FALSE(open_file(cut_label));

    EXPECT_FALSE(open_file(script_like_request()));
    ASSERT_TRUE(portal.calls.wait_for(1));
    // Exactly one call, the well-formed one, reached the portal: the three bad requests failed
    // before being sent.
    EXPECT_EQ(portal.calls.all().size(), 1U);
}

} // namespace
} // namespace razavov

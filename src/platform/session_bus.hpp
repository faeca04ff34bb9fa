// The session-bus client: a connection of its own to the user's session bus
// that makes blocking method calls. Each connection is private, so closing
// it never disturbs the connections of the toolkit or the portal client.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace razavov::session_bus {

// One argument of a call body: a string ("s") or an array of strings ("as").
using Argument = std::variant<std::string, std::vector<std::string>>;

struct MethodCall {
    std::string destination;
    std::string object_path;
    std::string interface_name;
    std::string member;
    std::vector<Argument> body;
};

enum class CallOutcome {
    MethodReturn, // the peer answered
    ErrorReply,   // the peer, or the bus on its behalf, answered with an error
    Failed,       // no answer: the call was malformed, timed out or the connection broke
};

using Clock = std::chrono::steady_clock;

class Connection {
public:
    // Locates the session bus, authenticates and registers with it; nullopt
    // when any of that fails or is not over by `deadline`.
    static std::optional<Connection> open(Clock::time_point deadline);

    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;
    ~Connection(); // closes the connection

    // Sends the call with a reply expected and auto-start allowed, and blocks
    // until the reply, an error, or `deadline`.
    CallOutcome call(const MethodCall& call, Clock::time_point deadline);

    // The name the bus gave this connection, e.g. ":1.42".
    std::string unique_name() const;

private:
    struct Handle;
    explicit Connection(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

} // namespace razavov::session_bus

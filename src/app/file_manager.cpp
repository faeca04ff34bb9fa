// "View in files" over the session-bus client.
#include "app/file_manager.hpp"

#include "platform/file_uri.hpp"
#include "platform/session_bus.hpp"

namespace razavov {

void show_in_file_manager(const std::filesystem::path& path)
{
    const std::string uri = file_uri(path);
    if (uri.empty()) {
        return;
    }
    // The window is frozen while this runs: the whole exchange is bounded.
    const auto deadline = session_bus::Clock::now() + file_manager_patience;
    auto connection = session_bus::Connection::open(deadline);
    if (!connection) {
        return;
    }
    // The reply, method return or error, tells the user nothing: dropped.
    const session_bus::MethodCall show_items{
        .destination = "org.freedesktop.FileManager1",
        .object_path = "/org/freedesktop/FileManager1",
        .interface_name = "org.freedesktop.FileManager1",
        .member = "ShowItems",
        .body = {std::vector<std::string>{uri}, std::string()},
    };
    connection->call(show_items, deadline);
}

} // namespace razavov

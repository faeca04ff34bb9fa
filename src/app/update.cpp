// The arms of handle_message. Adding and removing work synchronously on the
// first autostart directory of the target location and never create a
// directory, replace an existing file or touch the target of a link.
#include "app/update.hpp"

#include <cerrno>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "app/add_script.hpp"
#include "app/file_manager.hpp"
#include "catalogue/installed.hpp"
#include "i18n/translation.hpp"
#include "platform/xdg.hpp"

namespace razavov {

namespace {

using Task = toolkit::Task<Message>;

enum class Existence { Exists, Absent, Failed };

// Follows links: a dangling link is absent. Only "not found" is absent;
// any other failure (a directory that may not be searched) is a failure.
Existence existence(const std::filesystem::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return Existence::Exists;
    }
    return errno == ENOENT ? Existence::Absent : Existence::Failed;
}

// The file an added entry gets in the location's first autostart directory:
// its app id with ".desktop". Nothing when the location has no directory, or
// when the id would not name a single file in it.
std::optional<std::filesystem::path> entry_file(AutostartLocation location, const std::string& app_id)
{
    if (app_id.find('/') != std::string::npos || app_id.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    const auto directories = autostart_directories(location);
    if (directories.empty()) {
        return std::nullopt;
    }
    return directories.front() / (app_id + ".desktop");
}

void reload(AppState& state, AutostartLocation location)
{
    state.autostart_lists[location] = load_autostart_entries(location, state.locales);
}

// Removes the entry's own file, and only where it lies directly in the
// location's first directory, as the walk wrote that directory: a file in a
// subdirectory, or one that another directory holds, is never removed, and
// neither is a file of the same name next to it. The link or file itself
// goes, never what a link points to.
bool remove_entry_file(AutostartLocation location, const EntryRecord& entry)
{
    const auto directories = autostart_directories(location);
    if (directories.empty() || std::filesystem::path(entry.path).parent_path().native() != directories.front().native() ||
        existence(entry.path) != Existence::Exists) {
        return false;
    }
    return ::unlink(entry.path.c_str()) == 0;
}

// Links the entry's file, as recorded, into the location; an existing name
// is left alone, and symlink() itself refuses a dangling link's name.
bool link_entry_file(AutostartLocation location, const EntryRecord& entry)
{
    const auto destination = entry_file(location, entry.app_id);
    if (!destination || existence(*destination) != Existence::Absent) {
        return false;
    }
    return ::symlink(entry.path.c_str(), destination->c_str()) == 0;
}

// "Not empty and not the root alone", by components: "/", "//" and "/."
// have no parent; a relative name has the empty one.
bool has_parent(const std::filesystem::path& path)
{
    if (path.empty()) {
        return false;
    }
    for (const auto& component : path.relative_path()) {
        if (!component.empty() && component != ".") {
            return true;
        }
    }
    return !path.has_root_directory();
}

struct Arms {
    AppState& state;

    Task operator()(ToggleContextDrawer)
    {
        state.toolkit_core.context_drawer_visible = !state.toolkit_core.context_drawer_visible;
        return Task::none();
    }

    Task operator()(InstalledSearchChanged message)
    {
        state.installed_search = std::move(message.text);
        return Task::none();
    }

    Task operator()(OpenAddApplication message)
    {
        if (!state.installed) {
            state.installed = installed_applications(state.locales);
        }
        state.target_location = message.location;
        return Task::message(ToggleContextDrawer{});
    }

    Task operator()(AddApplication message)
    {
        if (state.target_location && link_entry_file(*state.target_location, *message.entry)) {
            reload(state, *state.target_location);
        }
        state.target_location.reset();
        return Task::message(ToggleContextDrawer{});
    }

    Task operator()(RequestRemoval message)
    {
        state.target_location = message.location;
        state.pending_removal = *message.entry;
        return Task::none();
    }

    Task operator()(ConfirmRemoval)
    {
        if (state.target_location && state.pending_removal &&
            remove_entry_file(*state.target_location, *state.pending_removal)) {
            reload(state, *state.target_location);
        }
        state.target_location.reset();
        state.pending_removal.reset();
        return Task::none();
    }

    Task operator()(CancelRemoval)
    {
        state.target_location.reset();
        state.pending_removal.reset();
        return Task::none();
    }

    Task operator()(OpenSearch)
    {
        state.header_search = std::string();
        return Task::focus(state.header_search_id);
    }

    Task operator()(SearchChanged message)
    {
        state.header_search = std::move(message.text);
        return Task::none();
    }

    Task operator()(CloseSearch)
    {
        state.header_search.reset();
        return Task::none();
    }

    Task operator()(AddScript message)
    {
        state.target_location = message.location;
        return Task::job(
            add_script_task<Message>(script_chooser(), message.location, ReloadList{message.location}, Noop{}));
    }

    Task operator()(Noop) { return Task::none(); }

    Task operator()(ReloadList message)
    {
        reload(state, message.location);
        return Task::none();
    }

    Task operator()(TogglePopover message)
    {
        if (state.open_popover == message.row) {
            state.open_popover.reset();
        } else {
            state.open_popover = message.row;
        }
        return Task::none();
    }

    Task operator()(ViewInFiles message)
    {
        if (const auto file = file_to_show(state, message.row)) {
            show_in_file_manager(*file);
        }
        state.open_popover.reset();
        return Task::none();
    }
};

} // namespace

Task handle_message(AppState& state, Message message)
{
    return std::visit(Arms{state}, std::move(message));
}

FileChooserRequest script_chooser()
{
    return script_chooser_request(translate("script-chooser"), xdg::home_directory());
}

std::optional<std::filesystem::path> file_to_show(const AppState& state, std::uint32_t row)
{
    const auto list = state.autostart_lists.find(AutostartLocation::User);
    if (list == state.autostart_lists.end() || row >= list->second.size()) {
        return std::nullopt;
    }
    const auto& path = list->second[row].path;
    if (!has_parent(path)) {
        return std::nullopt;
    }
    return path;
}

} // namespace razavov

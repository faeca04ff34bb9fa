// Adding a script: the file-chooser request, the chooser's answer turned
// into a new autostart entry that runs the chosen file, and the task that
// ties the two together on a worker thread.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/autostart.hpp"
#include "platform/portal.hpp"

namespace razavov {

// The chooser for one script file, with the three filters whose English
// labels stay the same in every language.
FileChooserRequest script_chooser_request(std::string title, std::optional<std::filesystem::path> home);

// The local path of a "file:" URI whose host is absent or "localhost", each
// segment's percent-escapes decoded; nullopt for any other URI.
std::optional<std::filesystem::path> local_path_from_file_uri(std::string_view uri);

// A desktop-entry string value: backslash, line feed, tab and carriage
// return written as their escapes, and a leading blank as "\s".
std::string desktop_string_value(std::string_view text);

// `text` as one argument of an "Exec" value, string escapes included: "%"
// doubled, and quoted when it holds a character the shell would act on.
std::string desktop_exec_argument(std::string_view text);

// The four lines of the entry that runs `script` (UTF-8), shown as `name`;
// no line feed after the last.
std::string script_entry_content(std::string_view name, const std::filesystem::path& script);

// Creates `file` (0666 under the umask) and writes `content` whole. Never
// replaces an existing file and never follows a link at `file`; a file it
// created but could not fill is removed again. True when all was written.
bool write_new_file(const std::filesystem::path& file, std::string_view content);

enum class ScriptOutcome { NotWritten, Written };

// What the task does with the chooser's answer: print it on `out`, take the
// first URI and write its entry into `directory` (nullopt when the location
// has none). A path that is not UTF-8 or holds a control character other
// than tab, line feed and carriage return gets no entry.
ScriptOutcome handle_chooser_answer(const std::optional<FileChooserAnswer>& answer,
                                    const std::optional<std::filesystem::path>& directory, std::ostream& out);

using DirectoryLookup = std::function<std::vector<std::filesystem::path>(AutostartLocation)>;

// The whole task, blocking: the chooser, then the answer handling with the
// first directory that `directories` gives for `location`.
ScriptOutcome run_add_script(const FileChooserRequest& request, AutostartLocation location,
                             const DirectoryLookup& directories);

// The task's job for the executor: yields `written` when the entry was
// written, else `otherwise`.
template <class Msg>
std::function<Msg()> add_script_task(FileChooserRequest request, AutostartLocation location, Msg written,
                                     Msg otherwise)
{
    return [request = std::move(request), location, written = std::move(written),
            otherwise = std::move(otherwise)]() -> Msg {
        return run_add_script(request, location, autostart_directories) == ScriptOutcome::Written ? written
                                                                                                  : otherwise;
    };
}

} // namespace razavov

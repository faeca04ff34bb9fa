// Adding a script: the chooser request, the file URI, the entry's bytes, the
// exclusive write, and the task against a portal of the test's own.
#include "app/add_script.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <set>
#include <sstream>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "app/file_manager.hpp"
#include "support/bus_fixture.hpp"
#include "support/fixtures.hpp"

namespace razavov {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;

std::set<std::string> names_in(const fs::path& directory)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

FileChooserAnswer chosen(std::vector<std::string> uris)
{
    return FileChooserAnswer{std::move(uris), {}};
}

TEST(ScriptChooserRequest, AsksForOneFileWithTheThreeFixedFilters)
{
    // The folder passes through unchanged.
    const auto request = script_chooser_request("Choose a Script", fs::path("/home/user"));
    EXPECT_EQ(request.title, "Choose a Script");
    EXPECT_EQ(request.current_folder, fs::path("/home/user"));
    EXPECT_EQ(request.filters, (std::vector<FileFilter>{
                                   {"*sh scripts", {"*.*sh"}},
                                   {"Python scripts", {"*.py*"}},
                                   {"All files", {"*.*"}},
                               }));
    EXPECT_TRUE(request.modal);
    EXPECT_FALSE(request.multiple);
    EXPECT_FALSE(request.directory);
    // The filters do not depend on the title text, so a translated title changes only the title.
    EXPECT_EQ(script_chooser_request("Vyberte skript", std::nullopt).filters, request.filters);
    // Without a starting folder, the request carries none rather than a default.
    EXPECT_EQ(script_chooser_request("x", std::nullopt).current_folder, std::nullopt);
}

TEST(LocalPathFromFileUri, TakesLocalFileUrisAndDecodesEachSegment)
{
    struct Case {
        std::string uri;
        std::optional<std::string> path;
    };
    // The scheme is matched without regard to case, but the host must be empty or exactly
    // "localhost". Query and fragment are dropped. Each escape is decoded to one raw byte with no
    // UTF-8 check, so "%ff" gives byte 0xFF. An escape with a missing or non-hex digit, or one
    // that decodes to NUL, rejects the whole URI.
    const std::vector<Case> cases{
        {"file:///home/user/run.sh", "/home/user/run.sh"},
        {"file://localhost/home/user/run.sh", "/home/user/run.sh"},
        {"file:/home/user/run.sh", "/home/user/run.sh"},
        {"FILE:///home/user/run.sh", "/home/user/run.sh"},
        {"file:///home/user/my%20script.sh", "/home/user/my script.sh"},
        {"file:///caf%C3%A9/%ff.sh", "/caf\xC3\xA9/\xFF.sh"},
        {"file:///a.sh?x=1#top", "/a.sh"},
        {"file:///", "/"},
        // Another host, an address among them, or a host in another spelling.
        {"file://server/home/user/run.sh", std::nullopt},
        {"file://127.0.0.1/run.sh", std::nullopt},
        {"file://[::1]/run.sh", std::nullopt},
        {"file://LOCALHOST/run.sh", std::nullopt},
        {"file://user@localhost/run.sh", std::nullopt},
        // No hierarchical path, or not a file URI.
        {"file://localhost", std::nullopt},
        {"file:run.sh", std::nullopt},
        {"http://localhost/run.sh", std::nullopt},
        {"/home/user/run.sh", std::nullopt},
        {"", std::nullopt},
        // Escapes that give no byte, or a byte no path can hold.
        {"file:///run%2", std::nullopt},
        {"file:///run%zz.sh", std::nullopt},
        {"file:///run%00.sh", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto path = local_path_from_file_uri(c.uri);
        // The native strings are compared byte for byte, so raw bytes such as 0xFF are checked as
        // they are. The URI is streamed so a failure names its case.
        EXPECT_EQ(path ? std::optional<std::string>(path->native()) : std::nullopt, c.path) << c.uri;
    }
}

// The member order matters: home must be built before autostart, because members initialise in
// declaration order and mkdir needs the temporary directory to exist.
class ChooserAnswer : public ::testing::Test {
protected:
    TempDir home;
    fs::path autostart = home.mkdir("autostart");
    std::ostringstream out;

    // Writes into the fixture's own autostart directory and collects printed lines in out.
    ScriptOutcome handle(const std::optional<FileChooserAnswer>& answer)
    {
        return handle_chooser_answer(answer, autostart, out);
    }
};

TEST_F(ChooserAnswer, WritesTheEntryOfTheFirstUriOrNothing)
{
    struct Case {
        const char* name;
        std::optional<FileChooserAnswer> answer;
        std::optional<std::string> file; // the one file expected in the directory
        std::string content;
    };
    // The expected entries have no trailing newline. A path with a blank is quoted in Exec. A
    // literal percent is doubled to "%%" in Exec but not in Name. A leading blank becomes "\s" in
    // Name and forces quoting in Exec. Bytes that are not UTF-8 refuse the write, and so do C0
    // controls, DEL and C1 controls such as U+009B. U+00A0, just past the C1 range, is written
    // unquoted. A URI with no final file name ("/" or "..") writes nothing.
    const std::vector<Case> cases{
        {"example", chosen({"file:///home/user/bin/run.sh"}), "run.sh.desktop",
         "[Desktop Entry]\nType=Application\nName=run.sh\nExec=/home/user/bin/run.sh"},
        {"escaped blank", chosen({"file:///home/user/my%20script.sh"}), "my script.sh.desktop",
         "[Desktop Entry]\nType=Application\nName=my script.sh\nExec=\"/home/user/my script.sh\""},
        {"percent sign", chosen({"file:///home/user/100%25.sh"}), "100%.sh.desktop",
         "[Desktop Entry]\nType=Application\nName=100%.sh\nExec=/home/user/100%%.sh"},
        {"localhost", chosen({"file://localhost/home/user/run.sh"}), "run.sh.desktop",
         "[Desktop Entry]\nType=Application\nName=run.sh\nExec=/home/user/run.sh"},
        {"another host", chosen({"file://server/home/user/run.sh"}), std::nullopt, ""},
        {"leading blank", chosen({"file:///home/user/%20lead.sh"}), " lead.sh.desktop",
         "[Desktop Entry]\nType=Application\nName=\\slead.sh\nExec=\"/home/user/ lead.sh\""},
        // The entry would name another file than the chosen one, or not be
        // a valid entry at all.
        {"directory not UTF-8", chosen({"file:///home/%FFuser/run.sh"}), std::nullopt, ""},
        {"file name not UTF-8", chosen({"file:///home/user/run%FF.sh"}), std::nullopt, ""},
        {"escape in the file name", chosen({"file:///home/user/run%1B%5B2J.sh"}), std::nullopt, ""},
        {"escape in the directory", chosen({"file:///home/%1Buser/run.sh"}), std::nullopt, ""},
        {"bell", chosen({"file:///home/user/run%07.sh"}), std::nullopt, ""},
        {"delete", chosen({"file:///home/user/run%7F.sh"}), std::nullopt, ""},
        {"C1 control", chosen({"file:///home/user/run%C2%9B.sh"}), std::nullopt, ""},
        {"just past the C1 controls", chosen({"file:///home/user/%C2%A0.sh"}), "\xC2\xA0.sh.desktop",
         "[Desktop Entry]\nType=Application\nName=\xC2\xA0.sh\nExec=/home/user/\xC2\xA0.sh"},
        {"named like an entry", chosen({"file:///home/user/x.desktop"}), "x.desktop.desktop",
         "[Desktop Entry]\nType=Application\nName=x.desktop\nExec=/home/user/x.desktop"},
        {"first of several", chosen({"file:///a/first.sh", "file:///a/second.sh"}), "first.sh.desktop",
         "[Desktop Entry]\nType=Application\nName=first.sh\nExec=/a/first.sh"},
        {"no file chosen", chosen({}), std::nullopt, ""},
        {"the root", chosen({"file:///"}), std::nullopt, ""},
        {"ends in ..", chosen({"file:///home/user/.."}), std::nullopt, ""},
        {"not a file URI", chosen({"https://example.org/run.sh"}), std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh directory, so names_in sees only what that case left behind.
        const TempDir dir;
        const auto outcome = handle_chooser_answer(c.answer, dir.path(), out);
        EXPECT_EQ(outcome, c.file ? ScriptOutcome::Written : ScriptOutcome::NotWritten);
        // Expecting exactly one name, or none, also shows that no temporary or partial file
        // remains.
        EXPECT_EQ(names_in(dir.path()), c.file ? std::set<std::string>{*c.file} : std::set<std::string>{});
        if (c.file) {
            EXPECT_EQ(read_file(dir / *c.file), c.content);
        }
    }
    // The example entry of run.sh is these 71 bytes.
    EXPECT_EQ(std::string("[Desktop Entry]\nType=Application\nName=run.sh\nExec=/home/user/bin/run.sh").size(), 71U);
}

TEST_F(ChooserAnswer, PrintsOneLineForEveryAnswerAndNothingForAFailure)
{
    // A missing answer counts as a failure and prints nothing.
    handle(std::nullopt);
    EXPECT_EQ(out.str(), "");

    // An empty answer still prints its line.
    handle(FileChooserAnswer{{}, {}});
    // The second URI holds a raw newline, yet the answer must still print as one line. The count
    // of two newlines checks this.
    handle(FileChooserAnswer{{"file:///a.sh", "file:///line\nfeed"}, {{"encoding", "utf8"}}});
    const std::string printed = out.str();
    ASSERT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2);
    // The second printed line is taken after the first newline. It must show both the URI and the
    // extra choice pair.
    const std::string second = printed.substr(printed.find('\n') + 1);
    EXPECT_NE(second.find("file:///a.sh"), std::string::npos);
    EXPECT_NE(second.find("encoding"), std::string::npos);
    EXPECT_NE(second.find("utf8"), std::string::npos);
}

TEST_F(ChooserAnswer, WithoutTheAutostartDirectoryNothingIsWrittenOrCreated)
{
    // The path lies two levels below a directory that does not exist.
    const auto missing = home / "config" / "autostart";
    EXPECT_EQ(handle_chooser_answer(chosen({"file:///home/user/run.sh"}), missing, out), ScriptOutcome::NotWritten);
    // The missing parent stays absent, so nothing creates the directory chain.
    EXPECT_FALSE(fs::exists(missing.parent_path()));
    // Having no autostart directory at all is also a plain refusal.
    EXPECT_EQ(handle_chooser_answer(chosen({"file:///home/user/run.sh"}), std::nullopt, out),
              ScriptOutcome::NotWritten);
}

TEST_F(ChooserAnswer, ATakenDestinationIsLeftAlone)
{
    // Three kinds of taken name follow: a regular file, a link to an existing file, and a dangling
    // link.
    const auto existing = home.write("autostart/run.sh.desktop", "[Desktop Entry]\nName=mine\n");
    const auto target = home.write("applications/app.desktop", "[Desktop Entry]\nName=app\n");
    fs::create_symlink(target, autostart / "app.sh.desktop");
    fs::create_symlink(home / "nowhere.desktop", autostart / "dangling.sh.desktop");

    for (const char* uri : {"file:///s/run.sh", "file:///s/app.sh", "file:///s/dangling.sh"}) {
        EXPECT_EQ(handle(chosen({uri})), ScriptOutcome::NotWritten) << uri;
    }
    EXPECT_EQ(read_file(existing), "[Desktop Entry]\nName=mine\n");
    EXPECT_EQ(read_file(target), "[Desktop Entry]\nName=app\n");
    EXPECT_EQ(fs::read_symlink(autostart / "app.sh.desktop"), target);
    // The dangling link's target is never created, so the write does not go through the link to
    // make a file.
    EXPECT_FALSE(fs::exists(home / "nowhere.desktop"));
    EXPECT_EQ(names_in(autostart), (std::set<std::string>{"run.sh.desktop", "app.sh.desktop", "dangling.sh.desktop"}));
}

TEST_F(ChooserAnswer, TheNewFileHasTheModeTheUmaskLeaves)
{
    // The results fit a requested mode of 0666 with the umask cleared from it. For example, 0666
    // with 022 cleared gives 0644, and with 027 cleared gives 0640.
    for (const auto& [mask, mode] : {std::pair{mode_t{022}, fs::perms{0644}}, std::pair{mode_t{027}, fs::perms{0640}}}) {
        const TempDir dir;
        // The umask is process-wide, so it is put back right after the call and before any
        // assertion can end the test.
        const mode_t old = ::umask(mask);
        const auto outcome = handle_chooser_answer(chosen({"file:///home/user/run.sh"}), dir.path(), out);
        ::umask(old);
        ASSERT_EQ(outcome, ScriptOutcome::Written);
        EXPECT_EQ(fs::status(dir / "run.sh.desktop").permissions(), mode) << std::oct << mask;
    }
}

TEST(WriteNewFile, AFileThatCannotBeFilledIsRemovedAgain)
{
    const TempDir dir;
    // Writes past 16 bytes fail with EFBIG once the signal is ignored.
    const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered to 16 bytes; the hard limit stays, so the old value can be
    // restored.
    rlimit old_limit{};
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    small.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The 71 bytes match the example entry's size. The file can be created, but filling it fails
    // partway, and the test expects the file to be gone afterwards.
    const bool written = write_new_file(dir / "run.sh.desktop", std::string(71, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    ::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(written);
    EXPECT_TRUE(names_in(dir.path()).empty());
}

// The Exec value as a desktop would run it: string escapes undone by the key
// file parser, "%%" turned into "%", then split as a shell would. nullopt
// when the value holds a field code or does not parse.
std::optional<std::vector<std::string>> exec_arguments(const fs::path& entry, std::string& name)
{
    GKeyFile* file = g_key_file_new();
    std::optional<std::vector<std::string>> arguments;
    // If the file does not load, the result stays nullopt and name is left untouched.
    if (g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_NONE, nullptr)) {
        gchar* read_name = g_key_file_get_string(file, "Desktop Entry", "Name", nullptr);
        gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        // A missing Name reads back as an empty string.
        name = read_name != nullptr ? read_name : "";
        std::string expanded;
        // A missing Exec counts as a failed parse.
        bool field_codes_ok = exec != nullptr;
        // Each '%' must be followed by a second '%', and the pair collapses to one: "a%%b" becomes
        // "a%b". Any other field code, such as "%f", fails. A lone trailing '%' sees the
        // terminator, fails, and stops the loop before reading past the end.
        for (const char* c = exec; field_codes_ok && *c != '\0'; ++c) {
            if (*c == '%') {
                field_codes_ok = c[1] == '%';
                ++c;
            }
            expanded += *c;
        }
        gchar** argv = nullptr;
        // The value is split with shell quoting rules, and the resulting words are copied into the
        // vector.
        if (field_codes_ok && g_shell_parse_argv(expanded.c_str(), nullptr, &argv, nullptr)) {
            arguments.emplace(argv, argv + g_strv_length(argv));
            g_strfreev(argv);
        }
        g_free(exec);
        g_free(read_name);
    }
    g_key_file_free(file);
    return arguments;
}

TEST_F(ChooserAnswer, HostileNamesRunAsExactlyTheChosenFile)
{
    // The names hold whitespace at the edges, quotes, shell expansions, backslashes, field-code
    // look-alikes, glob and redirect characters, and "\s", which the key-file reader would
    // otherwise undo.
    const std::vector<std::string> names{
        "my script.sh", "tab\there.sh", "line\nfeed.sh", "cr\rhere.sh", "say \"hi\".sh", "it's.sh",
        "$HOME.sh", "${PATH}.sh", "`id`.sh", "$(id).sh", "back\\slash.sh", "back\\\"quote.sh", "100%.sh",
        "%f %u.sh", "%%.sh", "semi;colon.sh", "a&b.sh", "a|b.sh", "star*.sh", "what?.sh", "#hash.sh",
        "(paren).sh", "<in>out.sh", "~tilde.sh", "=[x]=.sh", "\\n.sh", "caf\xC3\xA9.sh", "\"'`$\\%;&|*?#()<>~ \t\n.sh",
        " lead.sh", "  two.sh", "\\slead.sh", "\t lead.sh", "trail.sh ",
    };
    // The second directory adds an apostrophe, a blank and a dollar sign, so quoting must hold
    // across the whole path, not only the file name.
    for (const auto& directory : {std::string("/home/user/bin"), std::string("/home/o'neil/my $dir")}) {
        for (const auto& name : names) {
            const fs::path script = directory + "/" + name;
            SCOPED_TRACE(testing::PrintToString(script.native()));
            const TempDir dir;
            ASSERT_EQ(handle_chooser_answer(chosen({file_manager_uri(script)}), dir.path(), out),
                      ScriptOutcome::Written);
            std::string read_name;
            const auto arguments = exec_arguments(dir / (name + ".desktop"), read_name);
            // The Exec value must split into exactly one word, equal byte for byte to the script
            // path.
            EXPECT_EQ(arguments, std::vector<std::string>{script.native()});
            // The Name must read back through the key-file parser as the exact file name.
            EXPECT_EQ(read_name, name);
        }
    }
}

TEST(DesktopExecArgument, APlainPathIsWrittenUnchanged)
{
    // Letters, digits and "/-_.+,:=@" are written without quotes or escapes.
    EXPECT_EQ(desktop_exec_argument("/usr/local/bin/run-1_2.3+x,y:z=w@v.sh"), "/usr/local/bin/run-1_2.3+x,y:z=w@v.sh");
}

class AddScriptTask : public test::BusTest {
protected:
    TempDir home;
    fs::path autostart = home.mkdir("autostart");
    std::vector<AutostartLocation> asked;
    std::mutex asked_mutex;

    DirectoryLookup lookup()
    {
        // run_add_script may call this from async threads, so each recorded location is appended
        // under the mutex. The second returned directory is never created.
        return [this](AutostartLocation location) {
            std::lock_guard lock(asked_mutex);
            asked.push_back(location);
            return std::vector<fs::path>{autostart, home / "second"};
        };
    }
};

TEST_F(AddScriptTask, TwoRequestsInARowAreAnsweredEachOnItsOwn)
{
    using Kind = test::PortalPlan::Kind;
    test::FakePortal portal(bus.address(), {{.kind = Kind::Hold}, {.kind = Kind::Hold}});
    const auto request = script_chooser_request("Choose a Script", home.path());
    auto first = std::async(std::launch::async, [&] { return run_add_script(request, AutostartLocation::User, lookup()); });
    // The first call must reach the portal before the second one starts, so the portal's call
    // indices 0 and 1 belong to first and second.
    ASSERT_TRUE(portal.calls.wait_for(1));
    auto second = std::async(std::launch::async, [&] { return run_add_script(request, AutostartLocation::User, lookup()); });
    ASSERT_TRUE(portal.calls.wait_for(2));

    // The second request is answered while the first is still held. It finishes on its own, so the
    // two requests do not wait for each other.
    portal.respond(1, 0, std::vector<std::string>{"file:///home/user/second.sh"});
    EXPECT_EQ(test::get_within(second), ScriptOutcome::Written);
    // Answering with code 1 and no URIs, as in a cancel, writes nothing.
    portal.respond(0, 1, std::nullopt);
    EXPECT_EQ(test::get_within(first), ScriptOutcome::NotWritten);

    EXPECT_EQ(names_in(autostart), std::set<std::string>{"second.sh.desktop"});
    // Every directory lookup asked for the user location.
    EXPECT_THAT(asked, testing::Each(AutostartLocation::User));
    EXPECT_EQ(portal.calls.all()[0].title, "Choose a Script");
}

TEST_F(AddScriptTask, ALocationWithoutDirectoriesGetsNothing)
{
    test::FakePortal portal(bus.address(), {{.uris = std::vector<std::string>{"file:///home/user/run.sh"}}});
    // With an empty directory list, the URI the portal offers is never written.
    const auto outcome = run_add_script(script_chooser_request("t", std::nullopt), AutostartLocation::User,
                                        [](AutostartLocation) { return std::vector<fs::path>{}; });
    EXPECT_EQ(outcome, ScriptOutcome::NotWritten);
}

TEST_F(AddScriptTask, TheJobYieldsOneOfItsTwoMessages)
{
    // With XDG_CONFIG_HOME at home, the job's own lookup resolves to the fixture's autostart
    // directory.
    test::ScopedEnv config{{"XDG_CONFIG_HOME", home.path().string()}};
    // The two plans are used in order by the two calls of the same job: first a chosen file, then
    // code 1.
    test::FakePortal portal(bus.address(), {{.uris = std::vector<std::string>{"file:///home/user/bin/run.sh"}},
                                            {.code = 1}});
    const auto job = add_script_task(script_chooser_request("t", std::nullopt), AutostartLocation::User,
                                     std::string("reload"), std::string("noop"));
    // A written entry yields the first message, and a cancelled chooser yields the second.
    EXPECT_EQ(job(), "reload");
    EXPECT_EQ(read_file(autostart / "run.sh.desktop"),
              "[Desktop Entry]\nType=Application\nName=run.sh\nExec=/home/user/bin/run.sh");
    EXPECT_EQ(job(), "noop");
}

} // namespace
} // namespace razavov

// Finding desktop files: the walk's order, subdirectories, links and the
// extension rule, and reading a file whole.
#include "platform/desktop_files.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/fixtures.hpp"

namespace razavov {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

std::vector<fs::path> walk(std::vector<fs::path> directories)
{
    std::vector<fs::path> files;
    auto walker = walk_desktop_files(std::move(directories));
    while (auto file = walker.next()) {
        files.push_back(*file);
        if (files.size() > 1000) {
            ADD_FAILURE() << "the walk does not end";
            break;
        }
    }
    return files;
}

class Walk : public ::testing::Test {
protected:
    // Paths below the fixture as the walk forms them: the temporary
    // directory may itself sit behind a link.
    fs::path at(const fs::path& relative) const { return root_ / relative; }
    void touch(const fs::path& relative) const { dir_.write(relative, "[Desktop Entry]\n"); }

    test::TempDir dir_;
    fs::path root_ = fs::canonical(dir_.path());
};

TEST_F(Walk, VisitsNamesInByteOrderAndSubdirectoriesGreatestFirst)
{
    for (const auto* name : {"b.desktop", "a.desktop", "B.desktop", "ab.desktop", "\xc3\xa9.desktop", "z.desktop",
                             "sub1/x.desktop", "sub1/deeper/y.desktop", "sub2/x.desktop", "other/o.desktop"}) {
        touch(fs::path("first") / name);
    }
    touch("second/s.desktop");
    touch("second/sub/t.desktop");

    EXPECT_THAT(walk({at("first"), at("second")}),
                ElementsAre(at("first/B.desktop"), at("first/a.desktop"), at("first/ab.desktop"),
                            at("first/b.desktop"), at("first/z.desktop"), at("first/\xc3\xa9.desktop"),
                            // Subdirectories go to the front of the queue, each in turn, so the
                            // last listed is walked first, and a subdirectory's own ones follow it.
                            at("first/sub2/x.desktop"), at("first/sub1/x.desktop"),
                            at("first/sub1/deeper/y.desktop"), at("first/other/o.desktop"),
                            at("second/s.desktop"), at("second/sub/t.desktop")));
}

TEST_F(Walk, YieldsOnlyRegularFilesWithTheDesktopExtension)
{
    struct Case {
        const char* name;
        bool yielded;
    };
    const Case cases[] = {
        {"x.desktop", true},         {".x.desktop", true},     {"..desktop", true},
        {"x.y.desktop", true},       {".desktop", false},      {"x.Desktop", false},
        {"x.desktop.bak", false},    {"x.desktop~", false},    {"notes.txt", false},
        {"desktop", false},          {"x.desktopx", false},    {"x.", false},
    };
    for (const auto& c : cases) {
        touch(fs::path("apps") / c.name);
    }
    std::vector<fs::path> expected;
    for (const auto& c : cases) {
        if (c.yielded) {
            expected.push_back(at("apps") / c.name);
        }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_THAT(walk({at("apps")}), ElementsAreArray(expected));
}

TEST_F(Walk, WalksADirectoryWithTheExtensionAndIgnoresOtherKinds)
{
    touch("apps/dir.desktop/inner.desktop");
    ASSERT_EQ(::mkfifo(at("apps/pipe.desktop").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{.sun_family = AF_UNIX};
    const auto socket_path = at("apps/socket.desktop").string();
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(sock);

    EXPECT_THAT(walk({at("apps")}), ElementsAre(at("apps/dir.desktop/inner.desktop")));
}

TEST_F(Walk, FollowsLinksKeepingTheLinkPathForFilesAndTheTargetForDirectories)
{
    touch("elsewhere/bar.desktop");
    touch("shared/inner.desktop");
    dir_.mkdir("apps");
    fs::create_symlink(at("elsewhere/bar.desktop"), at("apps/foo.desktop"));
    fs::create_symlink(at("missing.desktop"), at("apps/dangling.desktop"));
    fs::create_symlink(at("elsewhere/bar.desktop"), at("apps/link-to-file-without-extension"));
    fs::create_symlink(at("shared"), at("apps/linked-dir"));
    fs::create_symlink("../shared", at("apps/relative-linked-dir"));

    // Both links lead to one directory; it is walked once, under its own path.
    EXPECT_THAT(walk({at("apps")}), ElementsAre(at("apps/foo.desktop"), at("shared/inner.desktop")));
}

TEST_F(Walk, EndsOnALinkLoop)
{
    touch("apps/a.desktop");
    touch("apps/sub/b.desktop");
    fs::create_symlink(at("apps"), at("apps/sub/up"));
    fs::create_symlink(".", at("apps/self"));

    // The given directory is not remembered, so it comes round once more
    // through a link, and then never again.
    EXPECT_THAT(walk({at("apps")}),
                ElementsAre(at("apps/a.desktop"), at("apps/sub/b.desktop"), at("apps/a.desktop")));
}

TEST_F(Walk, FollowsLinksDeepInATreeAsAtItsTop)
{
    fs::path deep = "apps";
    for (int level = 0; level < 30; ++level) {
        deep /= "level";
    }
    touch("apps/top.desktop");
    touch(deep / "f.desktop");
    touch(deep / "2/aside/s.desktop");
    touch(deep / "2/bottom/x.desktop");
    touch("outside/o.desktop");
    const fs::path bottom = at(deep / "2/bottom");
    fs::create_symlink("../aside", bottom / "to-aside");
    fs::create_symlink("../..", bottom / "to-grandparent");
    fs::create_symlink(at("outside"), bottom / "to-outside");
    fs::create_symlink(at("apps"), bottom / "to-top");
    fs::create_symlink("missing", bottom / "dangling");
    fs::create_symlink("../../f.desktop", bottom / "linked.desktop");

    // The sibling and the grandparent were met already; the given directory
    // comes round once more; a directory reached through a link goes by
    // its own path, a file by the link's.
    EXPECT_THAT(walk({at("apps")}),
                ElementsAre(at("apps/top.desktop"), at(deep / "f.desktop"), bottom / "linked.desktop",
                            bottom / "x.desktop", at("apps/top.desktop"), at("outside/o.desktop"),
                            at(deep / "2/aside/s.desktop")));
}

TEST_F(Walk, WalksATreeWithASiblingWaitingOnEveryLevel)
{
    // More levels than the walk keeps open directories for.
    constexpr int levels = 300;
    fs::path level = "apps";
    std::vector<fs::path> siblings;
    for (int i = 0; i < levels; ++i) {
        touch(level / "a/a.desktop");
        siblings.push_back(at(level / "a/a.desktop"));
        level /= "b";
    }
    touch(level / "x.desktop");

    std::vector<fs::path> expected{at(level / "x.desktop")};
    expected.insert(expected.end(), siblings.rbegin(), siblings.rend());
    EXPECT_THAT(walk({at("apps")}), ElementsAreArray(expected));
}

TEST_F(Walk, WalksAGivenDirectoryEachTimeItIsGivenAndSkipsMissingOnes)
{
    touch("apps/a.desktop");
    touch("apps/sub/b.desktop");
    // A subdirectory met once is not walked again, not even below the
    // second copy of its given directory; a file given as a directory
    // contributes nothing.
    EXPECT_THAT(walk({at("missing"), at("apps"), at("apps/a.desktop"), at("apps")}),
                ElementsAre(at("apps/a.desktop"), at("apps/sub/b.desktop"), at("apps/a.desktop")));
    EXPECT_THAT(walk({}), IsEmpty());
}

TEST_F(Walk, KeepsTheGivenPathAsWrittenForTheTopDirectory)
{
    touch("apps/a.desktop");
    touch("apps/sub/b.desktop");
    fs::create_symlink(at("apps"), at("alias"));
    EXPECT_THAT(walk({root_ / "alias/"}), ElementsAre(root_ / "alias/a.desktop", at("apps/sub/b.desktop")));
}

TEST_F(Walk, SkipsWhatItMayNotReadOrSearch)
{
    touch("apps/a.desktop");
    touch("apps/locked/b.desktop");
    touch("apps/listable/c.desktop");
    touch("apps/open/d.desktop");
    for (const auto* dir : {"", "apps", "apps/open"}) {
        fs::permissions(at(dir), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    }
    fs::permissions(at("apps/locked"), fs::perms::none);
    // Names can be listed here, but their status cannot be read.
    fs::permissions(at("apps/listable"), fs::perms::owner_read | fs::perms::others_read);

    const std::vector<fs::path> expected = {at("apps/a.desktop"), at("apps/open/d.desktop")};
    if (::geteuid() != 0) {
        EXPECT_EQ(walk({at("apps")}), expected);
    } else {
        // Permissions do not bind the superuser: walk as a plain user.
        const pid_t child = ::fork();
        if (child == 0) {
            const bool plain = ::setgroups(0, nullptr) == 0 && ::setgid(54321) == 0 && ::setuid(54321) == 0;
            ::_exit(plain && walk({at("apps")}) == expected ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    fs::permissions(at("apps/listable"), fs::perms::owner_all);
}

TEST(ReadWholeFile, ReadsRegularFilesWholeAndNothingElse)
{
    test::TempDir dir;
    std::string text = "left over";
    EXPECT_TRUE(read_whole_file(dir.write("empty", ""), text));
    EXPECT_EQ(text, "");

    std::string big;
    for (int i = 0; big.size() < 200000; ++i) {
        big += "line " + std::to_string(i) + "\n";
    }
    EXPECT_TRUE(read_whole_file(dir.write("big", big), text));
    EXPECT_EQ(text, big);
    EXPECT_TRUE(read_whole_file(dir.write("small", "[G]\n"), text));
    EXPECT_EQ(text, "[G]\n");

    // Files that report no size are read to their end.
    EXPECT_TRUE(read_whole_file("/proc/self/status", text));
    EXPECT_THAT(text, ::testing::HasSubstr("Pid:"));

    // Nothing past the limit, whether the file's status tells its size or not.
    EXPECT_TRUE(read_whole_file(dir / "small", text, 4));
    EXPECT_EQ(text, "[G]\n");
    EXPECT_FALSE(read_whole_file(dir / "small", text, 3));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(read_whole_file("/proc/self/status", text, 16));
    EXPECT_EQ(text, "");

    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    for (const auto& other : {dir / "pipe", dir / "missing", dir.path(), fs::path("/dev/zero")}) {
        EXPECT_FALSE(read_whole_file(other, text)) << other;
        EXPECT_EQ(text, "") << other;
    }
}

} // namespace
} // namespace razavov

// File URIs: the path a URI names, the URI of a path, and the two agreeing.
#include "platform/file_uri.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace razavov {
namespace {

TEST(LocalPathFromFileUri, TakesLocalFileUrisAndDecodesEachSegment)
{
    struct Case {
        std::string uri;
        std::optional<std::string> path;
    };
    // Each URI is paired with the path expected from it, or nullopt where it is refused. Only an
    // empty authority or exactly lowercase localhost counts as local; a query and a fragment are
    // dropped.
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
        // A path is compared by its native bytes, so %ff must decode to that single byte and not
        // to some re-encoded text.
        EXPECT_EQ(path ? std::optional<std::string>(path->native()) : std::nullopt, c.path) << c.uri;
    }
}

TEST(FileUri, EscapesEachNameAndDropsEmptyAndDotPieces)
{
    struct Case {
        std::string path;
        std::string uri;
    };
    // Letters, digits and ~ - _ . stay as they are, and every other byte becomes an uppercase %XX
    // escape, e.g. '%' gives %25 and '+' gives %2B. Empty and '.' segments are dropped while '..'
    // is kept, and a relative or empty path yields an empty string.
    const std::vector<Case> cases{
        {"/home/user/.config/autostart/x.desktop", "file:///home/user/.config/autostart/x.desktop"},
        {"/home/user/My App.desktop", "file:///home/user/My%20App.desktop"},
        {"/home/user//.config/./autostart/x.desktop", "file:///home/user/.config/autostart/x.desktop"},
        {"/home/user/autostart/", "file:///home/user/autostart"},
        {"/a/../b.desktop", "file:///a/../b.desktop"},
        {"/a/~-_.x", "file:///a/~-_.x"},
        {"/a+b,c:d", "file:///a%2Bb%2Cc%3Ad"},
        {"/100%", "file:///100%25"},
        {"/caf\xC3\xA9", "file:///caf%C3%A9"},
        {"/\xFF\xab", "file:///%FF%AB"},
        {"/", "file:///"},
        {"//./", "file:///"},
        {"", ""},
        {"x.desktop", ""},
        {"./x.desktop", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(file_uri(c.path), c.uri) << c.path;
    }
}

TEST(FileUri, GivesBackEveryPathItNames)
{
    // Each path holds bytes the writer must escape, such as %, space, ? and #, or bytes that are
    // not UTF-8, and the reader must decode them back to the identical path.
    for (const std::string path : {"/home/user/run.sh", "/a b/%25/100%", "/caf\xC3\xA9/\xFF\x01\x7F.sh",
                                   "/?x#y", "/semi;colon/a+b=c&d", "/"}) {
        const auto back = local_path_from_file_uri(file_uri(path));
        ASSERT_TRUE(back) << path;
        EXPECT_EQ(back->native(), path);
    }
}

} // namespace
} // namespace razavov

// The desktop-entry writer: what it writes, the reader reads back as it was.
#include "platform/desktop_entry_writer.hpp"

#include <gtest/gtest.h>

#include "platform/desktop_entry.hpp"

namespace razavov {
namespace {

// Each character in this path, including +, comma, colon, = and @, comes back unchanged: none of
// them makes the writer quote or escape the argument.
TEST(DesktopExecArgument, APlainPathIsWrittenUnchanged)
{
    EXPECT_EQ(desktop_exec_argument("/usr/local/bin/run-1_2.3+x,y:z=w@v.sh"), "/usr/local/bin/run-1_2.3+x,y:z=w@v.sh");
}

TEST(DesktopStringValue, ReadsBackAsTheTextWritten)
{
    // Each text is escaped by the writer, set as the value of key K in group G, parsed and read
    // back raw. The cases cover leading blanks, backslashes that look like escapes, control
    // characters, a two-byte UTF-8 character and the empty string.
    for (const std::string text : {"plain", " lead", "  two", "\tlead", "trail ", "back\\slash", "\\s", "\\n",
                                   "line\nfeed", "cr\r", "cr at end\r", "tab\there", "caf\xC3\xA9", ""}) {
        const auto entry = parse_entry("/x/t.desktop", "[G]\nK=" + desktop_string_value(text) + "\n", {});
        ASSERT_TRUE(entry) << testing::PrintToString(text);
        EXPECT_EQ(raw_value(*entry, "G", "K"), text) << testing::PrintToString(text);
    }
}

} // namespace
} // namespace razavov

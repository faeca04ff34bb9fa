// Files that no one would write as desktop entries, among ordinary ones in
// the autostart and applications directories: each is skipped, and the
// others still load. Memory running out while one file is read is made to
// happen here by an allocator that refuses large blocks on request.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalogue/autostart.hpp"
#include "catalogue/installed.hpp"
#include "catalogue_fixtures.hpp"
#include "support/fixtures.hpp"

namespace {
// Blocks larger than this fail while it is not zero.
std::size_t refused_above = 0;
} // namespace

// GCC takes the replaced pair below for a mismatch of new and free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (refused_above != 0 && size > refused_above) {
        return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new(std::size_t size)
{
    if (void* block = operator new(size, std::nothrow)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }

#pragma GCC diagnostic pop

namespace razavov {
namespace {

namespace fs = std::filesystem;
using ::testing::UnorderedElementsAreArray;
using test::desktop_entry;

const LocaleList locales = {"C"};

// The README promises that a file larger than 1 MiB is not read. The number
// is written here, not taken from the program, so that a changed limit fails
// this test instead of changing what it checks.
constexpr std::size_t promised_limit = 1024 * 1024;

// One ordinary entry before and one after the hostile file in walk order,
// in the user's autostart directory and in the applications directory.
class HostileFiles : public ::testing::Test {
protected:
    struct Place {
        const char* name;
        fs::path directory;
        std::function<std::vector<EntryRecord>()> load;
    };

    std::vector<Place> places() const
    {
        return {
            {"autostart", dir_ / "config/autostart",
             [] { return load_autostart_entries(AutostartLocation::User, locales); }},
            {"applications", dir_ / "data/applications", [] { return installed_applications(locales); }},
        };
    }

    // Writes the two ordinary entries and returns their paths.
    static std::vector<fs::path> ordinary_entries(const fs::path& directory)
    {
        std::vector<fs::path> paths;
        for (const char* name : {"a.desktop", "z.desktop"}) {
            fs::create_directories(directory);
            const auto path = directory / name;
            std::ofstream(path) << desktop_entry("Name=Ordinary\nExec=true\n");
            paths.push_back(path);
        }
        return paths;
    }

    test::TempDir dir_;
    test::ScopedEnv env_{{"HOME", (dir_ / "home").string()},
                         {"XDG_CONFIG_HOME", (dir_ / "config").string()},
                         {"XDG_CONFIG_DIRS", (dir_ / "system").string()},
                         {"XDG_DATA_HOME", (dir_ / "data").string()},
                         {"XDG_DATA_DIRS", (dir_ / "share").string()},
                         {"XDG_SESSION_DESKTOP", std::nullopt}};
};

// A valid entry padded with comment lines to `size` bytes.
std::string entry_of_size(std::size_t size)
{
    std::string text = desktop_entry("Name=Padded\nExec=true\n");
    const std::string comment = "# padding\n";
    while (text.size() + comment.size() <= size) {
        text += comment;
    }
    text.append(size - text.size(), '#');
    return text;
}

TEST_F(HostileFiles, FilesAboveTheSizeLimitAreSkippedAndTheOthersLoad)
{
    struct Case {
        const char* name;
        std::uintmax_t size;
        bool listed;
    };
    const Case cases[] = {
        {"exactly 1 MiB", promised_limit, true},
        {"one byte past 1 MiB", promised_limit + 1, false},
        // Sparse: it takes no room on the disk, but a reader that made room
        // for all of it would ask for a terabyte.
        {"a terabyte", std::uintmax_t{1} << 40, false},
    };
    for (const auto& place : places()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(place.name) + ", " + c.name);
            fs::remove_all(place.directory);
            auto expected = ordinary_entries(place.directory);
            const auto hostile = place.directory / "m.desktop";
            if (c.size <= promised_limit + 1) {
                std::ofstream(hostile) << entry_of_size(static_cast<std::size_t>(c.size));
            } else {
                std::ofstream(hostile) << desktop_entry("Name=Huge\nExec=true\n");
                fs::resize_file(hostile, c.size);
            }
            ASSERT_EQ(fs::file_size(hostile), c.size);
            if (c.listed) {
                expected.push_back(hostile);
            }

            EXPECT_THAT(test::paths_of(place.load()), UnorderedElementsAreArray(expected));
        }
    }
}

TEST_F(HostileFiles, MemoryRunningOutOnOneFileSkipsOnlyThatFile)
{
    for (const auto& place : places()) {
        SCOPED_TRACE(place.name);
        fs::remove_all(place.directory);
        const auto expected = ordinary_entries(place.directory);
        // Reading it wants one block as large as the file.
        std::ofstream(place.directory / "m.desktop") << entry_of_size(promised_limit / 2);

        refused_above = promised_limit / 4;
        std::vector<EntryRecord> loaded;
        EXPECT_NO_THROW(loaded = place.load());
        refused_above = 0;

        EXPECT_THAT(test::paths_of(loaded), UnorderedElementsAreArray(expected));
    }
}

} // namespace
} // namespace razavov

// The catalogue's two loads over generated trees of desktop entries shaped
// like the ones distributions ship (about 6 KB, 50 to 70 translated Name
// and Comment lines each), next to the floor of only listing and reading
// the same files, and next to GLib's GKeyFile loading them.
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glib.h>

#include "catalogue/autostart.hpp"
#include "catalogue/installed.hpp"
#include "platform/desktop_files.hpp"
#include "platform/text.hpp"
#include "support/fixtures.hpp"
#include "support/interleaved.hpp"

// Heap bytes held by this program's own allocations (GLib's go to malloc
// directly and are not counted), while `counting` is set: outside the timed
// loops, so that counting costs the loads nothing.
namespace {
// Benchmarks the catalogue's autostart and installed-application loads against a floor that only
// lists and reads the same files and against GKeyFile, over a tree of generated desktop files that
// is built once per run. The global operator new and delete are replaced so that, while `counting`
// is set, each block's usable size is added to a running total, a peak and an allocation count.
// count_memory and bm_parse_largest_entry read those totals after the timed loops. Corpus writes
// the files and sets the environment before any benchmark's loop starts, because each benchmark
// calls corpus() first. RatioReporter gathers the medians and the paired ratios as runs are
// reported, and prints each load's ratios after the table.
bool counting = false;
// Live usable bytes, rising only for blocks allocated while counting and falling only for blocks
// freed while counting, so readers take differences against a snapshot rather than the absolute
// value.
long long heap_current = 0;
// Callers reset this to heap_current just before a measured call, so `heap_peak - before` is that
// call's highest rise.
long long heap_peak = 0;
// Never reset; callers subtract a snapshot taken before the call they measure.
long long heap_allocations = 0;
} // namespace

// GCC takes the replaced pair below for a mismatch of new and free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    // A zero-byte request is turned into one byte so that new still returns a distinct non-null
    // pointer, as the language requires.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    if (counting) {
        // The usable size rather than the requested size is added, because delete only has the
        // pointer and must be able to subtract the same amount.
        heap_current += static_cast<long long>(::malloc_usable_size(block));
        ++heap_allocations;
        heap_peak = std::max(heap_peak, heap_current);
    }
    return block;
}

// A block allocated before counting began and freed during it still lowers heap_current, which is
// why the counters are read as differences.
void operator delete(void* block) noexcept
{
    if (block != nullptr) {
        if (counting) {
            heap_current -= static_cast<long long>(::malloc_usable_size(block));
        }
        std::free(block);
    }
}

// The sized form ignores the size and forwards to the unsized one, so both ways of freeing
// subtract the same usable size.
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;
using namespace razavov;

constexpr int autostart_count = 1000;
constexpr int installed_count = 2000;

// Passed to every load and parse below, and matching the LANG that Corpus sets.
const LocaleList locales = {"de_DE.UTF-8"};

// Letters of a few scripts, so translations carry the multi-byte text that
// real ones do.
const std::vector<std::vector<std::string>>& scripts()
{
    // Built on the first call as a function-local static, then shared by every generator.
    static const std::vector<std::vector<std::string>> all = [] {
        const char* sources[] = {
            "abcdefghijklmnopqrstuvwxyzabcdefghijklmnoprstuvy",
            "abcdefghijklmnopqrstuvwxyz\xc3\xa9\xc3\xa8\xc3\xa0\xc3\xa7\xc3\xb1\xc3\xb6\xc3\xbc\xc3\x9f",
            "\xd0\xb0\xd0\xb1\xd0\xb2\xd0\xb3\xd0\xb4\xd0\xb5\xd0\xb6\xd0\xb7\xd0\xb8\xd0\xb9\xd0\xba\xd0\xbb"
            "\xd0\xbc\xd0\xbd\xd0\xbe\xd0\xbf\xd1\x80\xd1\x81\xd1\x82\xd1\x83\xd1\x84",
            "\xce\xb1\xce\xb2\xce\xb3\xce\xb4\xce\xb5\xce\xb6\xce\xb7\xce\xb8\xce\xb9\xce\xba\xce\xbb\xce\xbc",
            "\xe7\x9a\x84\xe4\xb8\x80\xe6\x98\xaf\xe4\xb8\x8d\xe4\xba\x86\xe4\xba\xba\xe6\x88\x91\xe5\x9c\xa8"
            "\xe6\x9c\x89\xe4\xbb\x96\xe8\xbf\x99\xe4\xb8\xba",
            "\xd7\x90\xd7\x91\xd7\x92\xd7\x93\xd7\x94\xd7\x95\xd7\x96\xd7\x97\xd7\x98\xd7\x99\xd7\x9b\xd7\x9c",
        };
        std::vector<std::vector<std::string>> letters;
        for (const char* source : sources) {
            std::vector<std::string> script;
            for (const char* p = source; *p != '\0';) {
                const auto lead = static_cast<unsigned char>(*p);
                // The byte count of a character is read from its lead byte: below 0x80 gives 1,
                // below 0xE0 gives 2, below 0xF0 gives 3, otherwise 4. For example, lead 0xD0
                // takes two bytes. Each source must be well-formed UTF-8, because a stray
                // continuation byte would be taken as a two-byte lead.
                const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
                script.emplace_back(p, static_cast<std::size_t>(length));
                p += length;
            }
            letters.push_back(std::move(script));
        }
        return letters;
    }();
    return all;
}

// Each locale suffix is paired with an index into scripts(). An entry uses only the first 25 to 35
// of these 43 pairs, in order, so the index never runs past the end and the later locales appear
// in fewer entries.
const std::vector<std::pair<std::string, int>> translation_locales = {
    {"af", 1},  {"ar", 5},    {"be", 2},    {"bg", 2},    {"ca", 1},    {"cs", 1},    {"da", 1},
    {"de", 1},  {"el", 3},    {"en_GB", 0}, {"eo", 0},    {"es", 1},    {"et", 1},    {"eu", 0},
    {"fi", 1},  {"fr", 1},    {"gl", 1},    {"he", 5},    {"hr", 1},    {"hu", 1},    {"id", 0},
    {"it", 1},  {"ja", 4},    {"ko", 4},    {"lt", 1},    {"lv", 1},    {"nb", 1},    {"nl", 0},
    {"pl", 1},  {"pt", 1},    {"pt_BR", 1}, {"ro", 1},    {"ru", 2},    {"sk", 1},    {"sl", 1},
    {"sr", 2},  {"sr@latin", 1}, {"sv", 1}, {"tr", 1},    {"uk", 2},    {"vi", 1},    {"zh_CN", 4},
    {"zh_TW", 4},
};

// Every value comes from one engine with a fixed seed, so with a given standard library the same
// sequence of calls yields the same corpus in every run.
class EntryGenerator {
public:
    // Builds `count` words of 3 to 9 characters each, joined by single spaces. The byte length
    // depends on the script, since a character can take one to four bytes.
    std::string words(int script, int count)
    {
        const auto& letters = scripts()[static_cast<std::size_t>(script)];
        std::string text;
        for (int w = 0; w < count; ++w) {
            if (w > 0) {
                text += ' ';
            }
            const int length = pick(3, 9);
            for (int i = 0; i < length; ++i) {
                text += letters[static_cast<std::size_t>(pick(0, static_cast<int>(letters.size()) - 1))];
            }
        }
        return text;
    }

    // One application's entry; `extra` goes into its main group.
    std::string entry(int number, const std::string& extra)
    {
        // Drawn once per entry, so Name and Comment get the same number of locales: 2 × 25 to 2 ×
        // 35 gives the 50 to 70 translated lines.
        const int translated = pick(25, 35);
        std::string text = "[Desktop Entry]\nType=Application\n";
        text += "Name=" + words(0, 2) + " " + std::to_string(number) + "\n";
        text += "GenericName=" + words(0, 2) + "\n";
        text += "Comment=" + words(0, 9) + "\n";
        text += "Exec=/usr/bin/app-" + std::to_string(number) + " %U\n";
        text += "Icon=org.example.App" + std::to_string(number) + "\nTerminal=false\n";
        text += "Categories=Utility;GTK;\nStartupNotify=true\nKeywords=" + words(0, 4) + ";\n";
        text += extra;
        for (const auto* key : {"Name", "Comment"}) {
            for (int i = 0; i < translated; ++i) {
                const auto& [locale, script] = translation_locales[static_cast<std::size_t>(i)];
                // Only "Name" and "Comment" are in the list, so the first letter tells them apart.
                // Comments get 11 to 16 words, names get 2.
                const bool comment = key[0] == 'C';
                text += std::string(key) + "[" + locale + "]=" + words(script, comment ? pick(11, 16) : 2) + "\n";
            }
        }
        // A second group follows the main one, so the main group's keys end at this header.
        text += "\n[Desktop Action new-window]\nName=New Window\nExec=/usr/bin/app-" + std::to_string(number) +
                " --new-window\n";
        return text;
    }

private:
    // Both bounds are inclusive. A new distribution is made on each call but draws from the shared
    // engine, so the order of calls fixes every value.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    std::mt19937 random_{20240601};
};

// The generated trees, made once for the whole run, and the environment
// that points the catalogue at them.
struct Corpus {
    // Members are initialised in declaration order, so `dir` exists before the paths and the
    // environment that are built from it.
    test::TempDir dir;
    fs::path autostart = dir / "config/autostart";
    fs::path user_applications = dir / "data/applications";
    fs::path system_applications = dir / "usr/share/applications";
    // Sums of the generated text, including the entries the extras mark out. The SetBytesProcessed
    // calls use these sums.
    std::size_t autostart_bytes = 0;
    std::size_t installed_bytes = 0;
    // The session desktop is Alpha to match the OnlyShowIn and NotShowIn extras below. The three
    // variables that take precedence over LANG in locale lookup are given nullopt, so the language
    // comes from LANG.
    test::ScopedEnv env{{"XDG_CONFIG_HOME", (dir / "config").string()},
                        {"XDG_DATA_HOME", (dir / "data").string()},
                        {"XDG_DATA_DIRS", (dir / "usr/share").string()},
                        {"XDG_SESSION_DESKTOP", "Alpha"},
                        {"LANG", "de_DE.UTF-8"},
                        {"LANGUAGE", std::nullopt},
                        {"LC_ALL", std::nullopt},
                        {"LC_MESSAGES", std::nullopt}};

    Corpus()
    {
        EntryGenerator generator;
        for (int i = 0; i < autostart_count; ++i) {
            // Each autostart entry carries the same extra key.
            const auto text = generator.entry(i, "X-Session-Autostart-enabled=true\n");
            autostart_bytes += text.size();
            dir.write(autostart / ("app-" + std::to_string(i) + ".desktop"), text);
        }
        // Nested as distributions nest them, with a few entries of the
        // kinds the filters leave out.
        const std::vector<std::pair<fs::path, int>> layout = {
            {user_applications, 100},           {user_applications / "wine", 100},
            {user_applications / "wine/Programs", 100}, {user_applications / "custom", 200},
            {system_applications, 700},         {system_applications / "desktop-b", 300},
            {system_applications / "desktop-a", 300}, {system_applications / "desktop-a/extra", 200},
        };
        // `number` runs on across all directories, from 0 to 1999, so file names never repeat
        // within the tree. The layout's counts sum to 2000.
        int number = 0;
        for (const auto& [directory, count] : layout) {
            for (int i = 0; i < count; ++i, ++number) {
                std::string extra;
                // Cases 0 to 3 give 4 files in every 20 an extra key. For example, number 41 gives
                // 41 % 20 = 1, so it gets NotShowIn=Alpha. Under the desktop entry rules with
                // session Alpha, cases 0 and 1 hide an entry while case 2 shows it.
                switch (number % 20) {
                case 0: extra = "OnlyShowIn=Beta;\n"; break;
                case 1: extra = "NotShowIn=Alpha;\n"; break;
                case 2: extra = "OnlyShowIn=Alpha;Gamma;\n"; break;
                case 3: extra = "X-Flatpak=org.example.Shared\n"; break;
                default: break;
                }
                const auto text = generator.entry(number, extra);
                installed_bytes += text.size();
                dir.write(directory / ("org.example.App" + std::to_string(number) + ".desktop"), text);
            }
        }
    }
};

// A function-local static, so the trees are generated on the first call and then shared by every
// benchmark for the rest of the run.
Corpus& corpus()
{
    static Corpus instance;
    return instance;
}

// The floor: list each directory, descending into subdirectories, and read
// every desktop file whole with one open, fstat and read, as the catalogue
// does; nothing is parsed or sorted.
template <typename OnFile>
void list_files(const fs::path& directory, OnFile&& on_file)
{
    // A directory that is missing or can't be opened is treated as empty.
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr) {
        return;
    }
    while (const dirent* item = ::readdir(listing)) {
        const std::string_view name(item->d_name);
        // Only d_type is trusted. An entry whose filesystem reports DT_UNKNOWN is neither
        // descended into nor passed on.
        if (item->d_type == DT_DIR && name != "." && name != "..") {
            list_files(directory / name, on_file);
        } else if (item->d_type == DT_REG && name.ends_with(".desktop")) {
            on_file(directory / name);
        }
    }
    ::closedir(listing);
}

// Returns the total bytes read across all roots. One buffer is reused for every file, so it
// reallocates only when a file is larger than any read before it.
std::size_t read_all(const std::vector<fs::path>& roots)
{
    std::size_t bytes = 0;
    std::string buffer;
    for (const auto& root : roots) {
        list_files(root, [&](const fs::path& file) {
            const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat status {};
            if (fd >= 0 && ::fstat(fd, &status) == 0) {
                buffer.resize(static_cast<std::size_t>(status.st_size));
                // A single read per file. A short read counts for what it returned, and a failed
                // one counts as zero.
                const ssize_t got = ::read(fd, buffer.data(), buffer.size());
                bytes += got > 0 ? static_cast<std::size_t>(got) : 0;
                // Marks the buffer as used, so the compiler can't drop the read.
                benchmark::DoNotOptimize(buffer.data());
            }
            if (fd >= 0) {
                ::close(fd);
            }
        });
    }
    return bytes;
}

// The peer: GKeyFile loads each file (keeping, as it does by default, only
// the translations of the process's languages) and answers the keys the
// catalogue needs.
std::size_t gkeyfile_all(const std::vector<fs::path>& roots, bool installed)
{
    // Counts the files that loaded. For installed trees, only files that also have an Exec key are
    // counted.
    std::size_t loaded = 0;
    for (const auto& root : roots) {
        list_files(root, [&](const fs::path& file) {
            GKeyFile* key_file = g_key_file_new();
            if (g_key_file_load_from_file(key_file, file.c_str(), G_KEY_FILE_NONE, nullptr)) {
                // A null locale makes GLib pick the translation from the process's own language
                // list.
                gchar* name = g_key_file_get_locale_string(key_file, "Desktop Entry", "Name", nullptr, nullptr);
                benchmark::DoNotOptimize(name);
                g_free(name);
                if (!installed || g_key_file_has_key(key_file, "Desktop Entry", "Exec", nullptr)) {
                    ++loaded;
                }
            }
            g_key_file_free(key_file);
        });
    }
    return loaded;
}

// Heap held at the peak of one call, and by its result, per entry.
template <typename Load>
void count_memory(benchmark::State& state, Load&& load)
{
    // Runs the load once more, untimed, with counting on. The peak is reset to the current total
    // so that `heap_peak - before` is this call's rise alone.
    counting = true;
    const long long before = heap_current;
    heap_peak = heap_current;
    const long long allocations = heap_allocations;
    {
        auto entries = load();
        // Read while `entries` is still alive. The container object itself is on the stack, so its
        // size is added by hand. For example, 6,000,000 bytes held over 1000 entries gives 6000
        // per entry.
        const long long held = heap_current - before + static_cast<long long>(sizeof entries);
        // The count is floored at 1, so an empty result divides by one instead of zero.
        const auto count = static_cast<double>(std::max<std::size_t>(entries.size(), 1));
        state.counters["entries"] = static_cast<double>(entries.size());
        state.counters["allocations_per_entry"] = static_cast<double>(heap_allocations - allocations) / count;
        state.counters["held_bytes_per_entry"] = static_cast<double>(held) / count;
        state.counters["peak_bytes_per_entry"] = static_cast<double>(heap_peak - before) / count;
    }
    // Cleared only after `entries` has been destroyed, so its frees are subtracted.
    counting = false;
}

void bm_autostart_load(benchmark::State& state)
{
    // Called before the loop, so generating the corpus on the first call falls outside the timing.
    corpus();
    for (auto _ : state) {
        auto entries = load_autostart_entries(AutostartLocation::User, locales);
        benchmark::DoNotOptimize(entries.data());
    }
    count_memory(state, [] { return load_autostart_entries(AutostartLocation::User, locales); });
    // Each iteration is credited with every generated byte, including the files the load leaves
    // out.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus().autostart_bytes));
}

void bm_autostart_read_floor(benchmark::State& state)
{
    corpus();
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_all({corpus().autostart}));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus().autostart_bytes));
}

void bm_autostart_gkeyfile(benchmark::State& state)
{
    corpus();
    for (auto _ : state) {
        benchmark::DoNotOptimize(gkeyfile_all({corpus().autostart}, false));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus().autostart_bytes));
}

void bm_installed_load(benchmark::State& state)
{
    corpus();
    for (auto _ : state) {
        auto entries = installed_applications(locales);
        benchmark::DoNotOptimize(entries.data());
    }
    count_memory(state, [] { return installed_applications(locales); });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus().installed_bytes));
}

void bm_installed_read_floor(benchmark::State& state)
{
    corpus();
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_all({corpus().user_applications, corpus().system_applications}));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus().installed_bytes));
}

void bm_installed_gkeyfile(benchmark::State& state)
{
    corpus();
    for (auto _ : state) {
        benchmark::DoNotOptimize(gkeyfile_all({corpus().user_applications, corpus().system_applications}, true));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus().installed_bytes));
}

// A load and its floor timed in turn within each iteration, so that both
// see the same machine: the ratio of their sums is steadier than the ratio
// of two medians measured apart.
template <typename Load, typename Floor>
void paired(benchmark::State& state, Load&& load, Floor&& floor)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration load_time{}, floor_time{};
    for (auto _ : state) {
        auto start = Clock::now();
        // Within each iteration the floor runs first and the load right after, and their durations
        // are summed separately.
        benchmark::DoNotOptimize(floor());
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(load());
        const auto end = Clock::now();
        floor_time += middle - start;
        load_time += end - middle;
    }
    // The ratio of the summed times: 1.2 means the load took 20% longer than just reading the
    // files.
    state.counters["load_over_floor"] =
        std::chrono::duration<double>(load_time).count() / std::chrono::duration<double>(floor_time).count();
}

void bm_autostart_paired(benchmark::State& state)
{
    corpus();
    paired(
        state, [] { return load_autostart_entries(AutostartLocation::User, locales).size(); },
        [] { return read_all({corpus().autostart}); });
}

void bm_installed_paired(benchmark::State& state)
{
    corpus();
    paired(
        state, [] { return installed_applications(locales).size(); },
        [] { return read_all({corpus().user_applications, corpus().system_applications}); });
}

// One entry already in memory: the reader's share of a load.
void bm_parse_entry(benchmark::State& state)
{
    // A fresh generator with the fixed seed makes the same entry on every run.
    EntryGenerator generator;
    const auto text = generator.entry(7, "");
    // The path is only handed to parse_entry. Nothing is read from it.
    const fs::path path = "/usr/share/applications/org.example.App7.desktop";
    for (auto _ : state) {
        auto entry = parse_entry(path, text, locales);
        benchmark::DoNotOptimize(entry);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The dearest file the reader still takes: one as large as the size limit,
// made of the shortest lines that each leave a key behind. Its peak heap
// against its size is what a hostile file can cost.
void bm_parse_largest_entry(benchmark::State& state, const std::string& line)
{
    // Lines are added while the total stays within max_desktop_file_size. With the 16-byte header
    // and the 4-byte line "a=b\n", the text ends at the largest 16 + 4k that fits.
    std::string text = "[Desktop Entry]\n";
    while (text.size() + line.size() <= max_desktop_file_size) {
        text += line;
    }
    const fs::path path = "/home/user/.config/autostart/hostile.desktop";
    for (auto _ : state) {
        auto entry = parse_entry(path, text, locales);
        benchmark::DoNotOptimize(entry);
    }
    // Measured once after the timed loop, so counting adds nothing to the timing.
    counting = true;
    const long long before = heap_current;
    heap_peak = heap_current;
    {
        const auto entry = parse_entry(path, text, locales);
        benchmark::DoNotOptimize(entry);
    }
    counting = false;
    state.counters["file_bytes"] = static_cast<double>(text.size());
    // Peak heap in units of file size. For example, a 3 MB peak over a 1 MB file gives 3.
    state.counters["peak_over_file"] = static_cast<double>(heap_peak - before) / static_cast<double>(text.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void bm_valid_utf8(benchmark::State& state)
{
    EntryGenerator generator;
    const auto text = generator.entry(7, "");
    for (auto _ : state) {
        benchmark::DoNotOptimize(valid_utf8(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(bm_parse_entry);
// The two variants repeat one key, either with a one-byte value or with an empty value.
BENCHMARK_CAPTURE(bm_parse_largest_entry, same_key, std::string("a=b\n"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_parse_largest_entry, empty_values, std::string("a=\n"))->Unit(benchmark::kMillisecond);
BENCHMARK(bm_valid_utf8);
// Repeated and interleaved (see main), compared by their medians: the
// machine's load drifts more over a run than these figures differ.
BENCHMARK(bm_autostart_load)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
// The time unit must match across each load, floor and peer, because the reporter divides their
// times directly.
BENCHMARK(bm_autostart_read_floor)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(bm_autostart_gkeyfile)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(bm_installed_load)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(bm_installed_read_floor)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(bm_installed_gkeyfile)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(bm_autostart_paired)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(bm_installed_paired)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Prints, after the usual table, each load's time as a ratio of its floor
// and of its peer, measured in this same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Records each benchmark's time by function name. A plain iteration run fills a slot only if
    // it is still empty, while the median always overwrites, so the median wins whenever
    // aggregates are reported.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            if (run.run_type == Run::RT_Iteration) {
                times_.try_emplace(run.run_name.function_name, run.GetAdjustedRealTime());
            } else if (run.aggregate_name == "median") {
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
                // Only the paired benchmarks set this counter. Its median is kept for the final
                // lines.
                if (const auto paired = run.counters.find("load_over_floor"); paired != run.counters.end()) {
                    paired_[run.run_name.function_name] = paired->second.value;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // A load is skipped unless all three of its timings were recorded, for example when a
        // filter left some of them out of the run.
        for (const auto* load : {"autostart", "installed"}) {
            const std::string name(load);
            const auto mine = times_.find("bm_" + name + "_load");
            const auto floor = times_.find("bm_" + name + "_read_floor");
            const auto peer = times_.find("bm_" + name + "_gkeyfile");
            if (mine == times_.end() || floor == times_.end() || peer == times_.end()) {
                continue;
            }
            // The targets are only printed next to the figures. Nothing is checked against them.
            std::printf("%s: %.2f x the read floor (target <= 1.5), %.2f x GKeyFile (target <= 0.7)\n", load,
                        mine->second / floor->second, mine->second / peer->second);
            if (const auto paired = paired_.find("bm_" + name + "_paired"); paired != paired_.end()) {
                std::printf("%s: %.2f x the read floor, timed in turn (target <= 1.5)\n", load, paired->second);
            }
        }
    }

private:
    // Keyed by function name, so the repetitions of one benchmark share a single slot.
    std::map<std::string, double> times_;
    std::map<std::string, double> paired_;
};

} // namespace

int main(int argc, char** argv)
{
    // Lives for the whole of main, so it outlasts the run it reports on.
    RatioReporter reporter;
    return razavov::bench::run_interleaved(argc, argv, reporter);
}

// The whole program in its window, each round in a process of its own
// started afresh against desktop files on disk: from exec to the first drawn
// frame with 0, 55, 400, 2,000 and 20,000 autostart entries, with one entry
// whose command line is long, and with one entry at the bottom of a
// directory tree 500 deep, with the resident memory at that frame; the
// catalogue's own load of the 20,000 entries; the drawer opening over 50, 600
// and 3,000 installed applications, then a keystroke in its search and
// clearing it; a header-search keystroke and its Backspace over 1,000 +
// 1,000 and 10,000 + 10,000 entries, and over user lists of 2,000 and 20,000
// entries of three lines each. A step ends at the first frame the frame
// clock has painted after it. What counts are the ratios printed at the end,
// from the medians of the rounds, each against a case measured beside it in
// the same run.
//
// The cases over 20,000 rows that a keystroke changes run only when asked
// for with --long-lists.
#include <benchmark/benchmark.h>

#include <adwaita.h>
#include <gtk/gtk.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.hpp"
#include "reconcile_fixture.hpp"
#include "toolkit/gtk/runtime.hpp"
#include "toolkit/gtk/testing.hpp"

extern char** environ;

namespace razavov::bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* child_flag = "--window-round";
constexpr int child_timeout_seconds = 60;

std::int64_t monotonic_ns()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The processor time the process has used, all its threads: steadier than
// the wall clock on a loaded machine.
std::int64_t processor_ns()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<std::int64_t>(used.tv_sec) * 1'000'000'000 + used.tv_nsec;
}

std::int64_t resident_bytes()
{
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// --- the desktop files of one case ----------------------------------------

struct Corpus {
    int user = 0;
    int system = 0;
    int installed = 0;
    std::size_t long_exec = 0; // one user entry with a command of this many bytes, when not 0
    bool tiny_user = false;    // user entries of a name and a command only
    int depth = 0;             // one user entry this many directories down, when not 0
};

void write_file(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Entry `index` as the smallest file that still shows a row: the names and
// commands of shipped files, none of their translations.
ShippedFile tiny_file(int index)
{
    const std::string base = base_names[static_cast<std::size_t>(index) % base_names.size()];
    return {"org.example.tiny-" + std::to_string(index),
            "[Desktop Entry]\nType=Application\nName=" + base + " " + std::to_string(index) + "\nExec=" +
                slug(base) + " --autostart\n"};
}

// The directories this run made, removed at its end.
std::vector<fs::path>& made_directories()
{
    static std::vector<fs::path> made;
    return made;
}

// The sandbox of XDG directories for `corpus`, written once per run.
const fs::path& sandbox(const Corpus& corpus)
{
    static std::map<std::string, fs::path> made;
    const std::string name = std::to_string(corpus.user) + "-" + std::to_string(corpus.system) + "-" +
                             std::to_string(corpus.installed) + "-" + std::to_string(corpus.long_exec) +
                             (corpus.tiny_user ? "-tiny" : "") + "-" + std::to_string(corpus.depth);
    auto [it, fresh] = made.try_emplace(name);
    if (!fresh) {
        return it->second;
    }
    char pattern[] = "/tmp/razavov-window-bench-XXXXXX";
    made_directories().emplace_back(mkdtemp(pattern));
    it->second = made_directories().back() / name;
    const fs::path& root = it->second;
    for (const char* directory : {"config/autostart", "xdg/autostart", "data/applications", "data-home"}) {
        fs::create_directories(root / directory);
    }
    // The desktop's icon themes and settings schemas stay in reach; its
    // applications do not.
    for (const char* shared : {"icons", "glib-2.0", "themes"}) {
        fs::create_directory_symlink(fs::path("/usr/share") / shared, root / "data" / shared);
    }
    for (int i = 0; i < corpus.user; ++i) {
        const ShippedFile file = corpus.tiny_user ? tiny_file(i) : shipped_file(i);
        write_file(root / "config/autostart" / (file.app_id + ".desktop"), file.text);
    }
    for (int i = 0; i < corpus.system; ++i) {
        const ShippedFile file = shipped_file(corpus.user + i);
        write_file(root / "xdg/autostart" / (file.app_id + ".desktop"), file.text);
    }
    for (int i = 0; i < corpus.installed; ++i) {
        const ShippedFile file = shipped_file(i);
        write_file(root / "data/applications" / (file.app_id + ".desktop"), file.text);
    }
    if (corpus.long_exec > 0) {
        std::string command = "/usr/bin/long-command";
        while (command.size() < corpus.long_exec) {
            command += " --option-" + std::to_string(command.size());
        }
        command.resize(corpus.long_exec);
        write_file(root / "config/autostart/long-command.desktop",
                   "[Desktop Entry]\nType=Application\nName=Long command\nExec=" + command + "\n");
    }
    if (corpus.depth > 0) {
        fs::path bottom = root / "config/autostart";
        for (int level = 0; level < corpus.depth; ++level) {
            bottom /= "d";
        }
        write_file(bottom / "deep.desktop", tiny_file(0).text);
    }
    return root;
}

void remove_sandboxes()
{
    for (const auto& directory : made_directories()) {
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }
}

// --- one round, in the child process ----------------------------------------

// What a round does after the first frame, one step at a time; each step
// ends at the first painted frame for which `done` holds.
struct Step {
    std::function<void()> act;
    std::function<bool()> done;
};

class Round {
public:
    Round(GtkApplication* application, const std::string& scenario)
        : runtime_(application, RazavovProgram::settings())
    {
        if (scenario == "drawer") {
            add_drawer_steps();
        } else if (scenario == "header") {
            add_header_steps();
        }
        GtkWidget* window = GTK_WIDGET(runtime_.window());
        g_signal_connect(window, "realize", G_CALLBACK(+[](GtkWidget* window, gpointer self) {
                             g_signal_connect(gtk_widget_get_frame_clock(window), "after-paint",
                                              G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                                                  static_cast<Round*>(self)->painted();
                                              }),
                                              self);
                         }),
                         this);
        runtime_.present();
    }

private:
    void add_drawer_steps()
    {
        toolkit::Shell& shell = runtime_.shell();
        steps_.push_back({[this] { runtime_.post(OpenAddApplication{AutostartLocation::User}); },
                          [&shell] { return gtk_widget_get_mapped(shell.drawer()); }});
        steps_.push_back({[&shell] { toolkit::testing::type(toolkit::testing::find_entry(shell.drawer()), "y"); },
                          [this] { return runtime_.state().installed_search == "y"; }});
        steps_.push_back({[&shell] { toolkit::testing::press_clear_icon(toolkit::testing::find_entry(shell.drawer())); },
                          [this] { return runtime_.state().installed_search.empty(); }});
    }

    void add_header_steps()
    {
        toolkit::Shell& shell = runtime_.shell();
        steps_.push_back({[this] { runtime_.post(OpenSearch{}); },
                          [this] { return runtime_.state().header_search.has_value(); }});
        steps_.push_back({[&shell] { toolkit::testing::type(toolkit::testing::find_entry(shell.header_end()), "y"); },
                          [this] { return runtime_.state().header_search == "y"; }});
        steps_.push_back({[&shell] { toolkit::testing::backspace(toolkit::testing::find_entry(shell.header_end())); },
                          [this] { return runtime_.state().header_search == ""; }});
    }

    void painted()
    {
        GtkWidget* window = GTK_WIDGET(runtime_.window());
        if (!gtk_widget_get_mapped(window)) {
            return;
        }
        const std::int64_t now = monotonic_ns();
        if (first_frame_ == 0) {
            first_frame_ = now;
            std::printf("first %lld %lld %lld\n", static_cast<long long>(now), static_cast<long long>(resident_bytes()),
                        static_cast<long long>(processor_ns()));
        } else if (waiting_ && steps_[next_ - 1].done()) {
            std::printf("step %lld\n", static_cast<long long>(now - step_start_));
            waiting_ = false;
        } else {
            return;
        }
        if (next_ == steps_.size()) {
            std::fflush(stdout);
            _exit(0);
        }
        // Acting from an idle, not from inside the frame clock's signal.
        g_idle_add_once(
            +[](gpointer self) {
                auto* round = static_cast<Round*>(self);
                round->step_start_ = monotonic_ns();
                round->waiting_ = true;
                round->steps_[round->next_++].act();
                gtk_widget_queue_draw(GTK_WIDGET(round->runtime_.window()));
            },
            this);
    }

    toolkit::Runtime<RazavovProgram> runtime_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool waiting_ = false; // for the frame that ends step next_ - 1
    std::int64_t first_frame_ = 0;
    std::int64_t step_start_ = 0;
};

// The catalogue's own load of both locations, as the program starts with it.
int run_catalogue_round()
{
    const std::int64_t start = monotonic_ns();
    const LocaleList locales = environment_locales();
    const std::size_t loaded = load_autostart_entries(AutostartLocation::User, locales).size() +
                               load_autostart_entries(AutostartLocation::System, locales).size();
    std::printf("first %lld %lld %lld\nstep %lld\n", static_cast<long long>(monotonic_ns()),
                static_cast<long long>(resident_bytes()), static_cast<long long>(processor_ns()),
                static_cast<long long>(monotonic_ns() - start));
    return loaded > 0 ? 0 : 1;
}

int run_round(const std::string& scenario)
{
    if (scenario == "catalogue") {
        return run_catalogue_round();
    }
    std::unique_ptr<Round> round;
    const auto error = toolkit::run_application(
        "dev.razavov.WindowBench",
        [&](GtkApplication* application) {
            if (!round) {
                round = std::make_unique<Round>(application, scenario);
            }
        },
        [&] { round.reset(); });
    return error ? 1 : 0;
}

// --- the parent: one benchmark iteration per round ----------------------------

struct Figures {
    std::int64_t start_ns = 0;
    std::int64_t first_ns = 0; // absolute, on the monotonic clock
    std::int64_t resident = 0;
    std::int64_t processor_ns = 0; // used by the round until its first frame
    std::vector<std::int64_t> steps_ns;
};

// Starts a round with the sandbox of `corpus` as its XDG directories; false
// when it did not finish in time.
bool spawn_round(const Corpus& corpus, const char* scenario, Figures& figures, std::string& error)
{
    const fs::path& root = sandbox(corpus);
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        if (!entry.starts_with("XDG_CONFIG_") && !entry.starts_with("XDG_DATA_") && !entry.starts_with("LANG=")) {
            environment.push_back(entry);
        }
    }
    environment.push_back("XDG_CONFIG_HOME=" + (root / "config").string());
    environment.push_back("XDG_CONFIG_DIRS=" + (root / "xdg").string());
    environment.push_back("XDG_DATA_HOME=" + (root / "data-home").string());
    environment.push_back("XDG_DATA_DIRS=" + (root / "data").string());
    environment.push_back("LANG=C.UTF-8");
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string flag = child_flag;
    std::string scenario_arg = scenario;
    char* argv[] = {self.data(), flag.data(), scenario_arg.data(), nullptr};

    int out[2];
    if (pipe(out) != 0) {
        error = "no pipe";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    figures.start_ns = monotonic_ns();
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        error = "cannot start a round";
        return false;
    }
    std::string output;
    const std::int64_t deadline = figures.start_ns + std::int64_t{child_timeout_seconds} * 1'000'000'000;
    bool finished = false;
    while (monotonic_ns() < deadline) {
        pollfd wait{out[0], POLLIN, 0};
        if (poll(&wait, 1, 200) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0) {
            finished = true;
            break;
        }
        output.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    if (!finished) {
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!finished) {
        error = "not ready after " + std::to_string(child_timeout_seconds) + " s";
        return false;
    }
    std::istringstream lines(output);
    std::string word;
    while (lines >> word) {
        if (word == "first") {
            lines >> figures.first_ns >> figures.resident >> figures.processor_ns;
        } else if (word == "step") {
            figures.steps_ns.emplace_back();
            lines >> figures.steps_ns.back();
        }
    }
    if (figures.first_ns == 0) {
        error = "the round drew no frame";
        return false;
    }
    return true;
}

double ms(std::int64_t ns) { return static_cast<double>(ns) / 1e6; }

// A case: its files, what its round does, and the names of the steps'
// figures. The figure that counts for the benchmark is the step named
// `timed`, or the first frame when it names none; the others go to
// counters.
struct Case {
    Corpus corpus;
    const char* scenario = "first";
    std::vector<std::string> steps;
    std::string timed;
};

void run_case(benchmark::State& bench, const Case& which)
{
    for (auto _ : bench) {
        Figures figures;
        std::string error;
        if (!spawn_round(which.corpus, which.scenario, figures, error)) {
            bench.SkipWithError(error.c_str());
            return;
        }
        if (figures.steps_ns.size() != which.steps.size()) {
            bench.SkipWithError("the round stopped early");
            return;
        }
        std::int64_t timed = figures.first_ns - figures.start_ns;
        bench.counters["first_frame_ms"] = ms(timed);
        bench.counters["rss_mib"] = static_cast<double>(figures.resident) / (1024.0 * 1024.0);
        bench.counters["cpu_ms"] = ms(figures.processor_ns);
        for (std::size_t step = 0; step < which.steps.size(); ++step) {
            bench.counters[which.steps[step] + "_ms"] = ms(figures.steps_ns[step]);
            if (which.steps[step] == which.timed) {
                timed = figures.steps_ns[step];
            }
        }
        bench.SetIterationTime(static_cast<double>(timed) / 1e9);
    }
}

void rounds(benchmark::internal::Benchmark* bench)
{
    bench->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->ReportAggregatesOnly(true);
}

// Prints the ratios that the goals are stated in, from the medians.
class WindowReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // A single round has no median: its own figures stand in for it.
        for (const auto& run : runs) {
            if (!run.error_occurred && (run.run_type == Run::RT_Iteration ||
                                        (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median"))) {
                auto& figures = medians_[run.run_name.function_name];
                figures["time_ms"] = run.GetAdjustedRealTime();
                for (const auto& [name, counter] : run.counters) {
                    figures[name] = counter.value;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double empty = figure("first_frame/empty", "time_ms");
        const double empty_rss = figure("first_frame/empty", "rss_mib");
        const double empty_cpu = figure("first_frame/empty", "cpu_ms");
        std::printf("\nfirst drawn frame after exec, against empty lists (%.0f ms, %.0f ms of processor time, "
                    "%.1f MiB):\n",
                    empty, empty_cpu, empty_rss);
        for (const char* name : {"first_frame/15+40", "first_frame/200+200", "first_frame/1000+1000",
                                 "first_frame/10000+10000", "first_frame/exec_4kb", "first_frame/exec_20kb",
                                 "first_frame/exec_1mb", "first_frame/tree_500"}) {
            const double time = figure(name, "time_ms");
            if (empty > 0 && time > 0) {
                std::printf("  %-24s %8.0f ms  %5.2f x   processor %5.2f x   RSS %+6.1f MiB\n", name, time,
                            time / empty, figure(name, "cpu_ms") / empty_cpu, figure(name, "rss_mib") - empty_rss);
            }
        }
        const double large = figure("first_frame/10000+10000", "time_ms");
        const double load = figure("catalogue_load/10000+10000", "time_ms");
        if (empty > 0 && large > 0 && load > 0) {
            std::printf("  10000+10000 above the empty window: %.0f ms, %.2f x the catalogue's own load (%.0f ms)\n",
                        large - empty, (large - empty) / load, load);
        }
        const double open50 = figure("drawer/50", "time_ms");
        for (const char* name : {"drawer/600", "drawer/3000"}) {
            const double open = figure(name, "time_ms");
            if (open50 > 0 && open > 0) {
                std::printf("%s opens in %.0f ms, %.2f x the opening over 50 (%.0f ms); keystroke %.0f ms "
                            "(%.2f x opening over 50), clear %.0f ms (%.2f x)\n",
                            name, open, open / open50, open50, figure(name, "keystroke_ms"),
                            figure(name, "keystroke_ms") / open50, figure(name, "clear_ms"),
                            figure(name, "clear_ms") / open50);
            }
        }
        for (const char* name : {"header_keystroke/1000+1000", "header_keystroke/10000+10000", "user_list/2000",
                                 "user_list/20000"}) {
            const double keystroke = figure(name, "time_ms");
            if (keystroke > 0) {
                std::printf("%s: header-search keystroke %.0f ms to the painted frame, Backspace %.0f ms; "
                            "the keystroke is %.3f of the empty window's first frame\n",
                            name, keystroke, figure(name, "clear_ms"), empty > 0 ? keystroke / empty : 0.0);
            }
        }
        const double small = figure("user_list/2000", "time_ms");
        const double big = figure("user_list/20000", "time_ms");
        if (small > 0 && big > 0) {
            std::printf("user list 20000 against 2000: keystroke %.2f x, Backspace %.2f x\n", big / small,
                        figure("user_list/20000", "clear_ms") / figure("user_list/2000", "clear_ms"));
        }
    }

private:
    double figure(const std::string& name, const std::string& which) const
    {
        const auto found = medians_.find(name);
        if (found == medians_.end()) {
            return 0.0;
        }
        const auto value = found->second.find(which);
        return value == found->second.end() ? 0.0 : value->second;
    }

    std::map<std::string, std::map<std::string, double>> medians_;
};

void register_benchmarks(bool long_lists)
{
    const std::vector<std::string> drawer_steps{"open", "keystroke", "clear"};
    const std::vector<std::string> header_steps{"open", "keystroke", "clear"};
    std::vector<std::pair<std::string, Case>> cases{
        {"first_frame/empty", {}},
        {"first_frame/15+40", {.corpus = {.user = 15, .system = 40}}},
        {"first_frame/200+200", {.corpus = {.user = 200, .system = 200}}},
        {"first_frame/1000+1000", {.corpus = {.user = 1000, .system = 1000}}},
        {"first_frame/10000+10000", {.corpus = {.user = 10000, .system = 10000}}},
        {"catalogue_load/10000+10000",
         {.corpus = {.user = 10000, .system = 10000}, .scenario = "catalogue", .steps = {"load"}, .timed = "load"}},
        {"first_frame/exec_4kb", {.corpus = {.long_exec = 4 * 1024}}},
        {"first_frame/exec_20kb", {.corpus = {.long_exec = 20 * 1024}}},
        {"first_frame/exec_1mb", {.corpus = {.long_exec = 1024 * 1024}}},
        {"first_frame/tree_500", {.corpus = {.depth = 500}}},
        {"header_keystroke/1000+1000",
         {.corpus = {.user = 1000, .system = 1000}, .scenario = "header", .steps = header_steps, .timed = "keystroke"}},
        {"user_list/2000",
         {.corpus = {.user = 2000, .tiny_user = true}, .scenario = "header", .steps = header_steps,
          .timed = "keystroke"}},
    };
    for (const int installed : {50, 600, 3000}) {
        cases.push_back({"drawer/" + std::to_string(installed),
                         {.corpus = {.installed = installed}, .scenario = "drawer", .steps = drawer_steps,
                          .timed = "open"}});
    }
    if (long_lists) {
        cases.push_back({"header_keystroke/10000+10000",
                         {.corpus = {.user = 10000, .system = 10000}, .scenario = "header", .steps = header_steps,
                          .timed = "keystroke"}});
        cases.push_back({"user_list/20000",
                         {.corpus = {.user = 20000, .tiny_user = true}, .scenario = "header", .steps = header_steps,
                          .timed = "keystroke"}});
    }
    for (const auto& [name, which] : cases) {
        benchmark::RegisterBenchmark(name.c_str(), run_case, which)->Apply(rounds);
    }
}

} // namespace
} // namespace razavov::bench

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == razavov::bench::child_flag) {
        return razavov::bench::run_round(argv[2]);
    }
    // Five rounds of each unless asked for another number.
    std::vector<char*> arguments(argv, argv + argc);
    const auto long_lists = std::find(arguments.begin(), arguments.end(), std::string_view("--long-lists"));
    razavov::bench::register_benchmarks(long_lists != arguments.end());
    if (long_lists != arguments.end()) {
        arguments.erase(long_lists);
    }
    std::string rounds = "--benchmark_repetitions=5";
    arguments.insert(arguments.begin() + 1, rounds.data());
    razavov::bench::WindowReporter reporter;
    const int status = razavov::bench::run_interleaved(static_cast<int>(arguments.size()), arguments.data(), reporter);
    razavov::bench::remove_sandboxes();
    return status;
}

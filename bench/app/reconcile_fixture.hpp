// Shared by the benchmarks that reconcile the program's views into real
// widgets: entries as distributions ship them (a realistic name and command,
// forty-eight translated names and comments each) read by the reader, a
// shown window with slots for element trees, and a stopwatch that splits
// each iteration into building the view and reconciling it.
#pragma once

#include <benchmark/benchmark.h>

#include <adwaita.h>
#include <gtk/gtk.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "support/interleaved.hpp"
#include "toolkit/gtk/reconciler.hpp"
#include "toolkit/gtk/testing.hpp"
#include "toolkit/message_erasure.hpp"

namespace razavov::bench {

inline constexpr std::array<const char*, 24> base_names{
    "Evolution Alarm Notify", "Settings Daemon",        "Tracker File System Miner", "Print Queue Applet",
    "Network Manager Applet", "Bluetooth Manager",      "Nextcloud Desktop",         "Syncthing Tray",
    "Redshift Colour Temperature", "Flameshot",         "Phone Connect Indicator",   "Solaar",
    "Orca Screen Reader",     "Caffeine",               "Variety Wallpaper Changer", "PulseAudio Sound System",
    "Accessibility Bus",      "Secret Storage Service", "User Folders Update",       "Power Manager",
    "Volume Control Daemon",  "Geoclue Agent",          "Spice Agent",               "Certificate and Key Storage",
};

inline constexpr std::array<const char*, 8> icon_names{
    "utilities-terminal", "accessories-calculator", "applications-internet", "preferences-system",
    "org.example.Settings", "nextcloud",            "bluetooth",             "audio-card",
};

inline constexpr std::array<const char*, 48> translated_locales{
    "ar", "be", "bg", "bn", "ca", "cs", "da", "de", "el", "en_GB", "eo", "es", "et", "eu", "fa", "fi",
    "fr", "gl", "he", "hi", "hr", "hu", "id", "is", "it", "ja", "kk", "ko", "lt", "lv", "nb", "nl",
    "pl", "pt", "pt_BR", "ro", "ru", "sk", "sl", "sr", "sv", "ta", "th", "tr", "uk", "vi", "zh_CN", "zh_TW",
};

inline std::string slug(std::string name)
{
    for (auto& c : name) {
        c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

// The locale list of a Czech desktop.
inline LocaleList czech_locales()
{
    ::setenv("LANG", "cs_CZ.UTF-8", 1);
    ::unsetenv("LANGUAGES");
    return environment_locales();
}

// The desktop file of entry `index` of a list, in the order a sorted list
// would hold them: a realistic name and command, forty-eight translated
// names and comments.
struct ShippedFile {
    std::string app_id;
    std::string text;
};

inline ShippedFile shipped_file(int index)
{
    const std::string base = base_names[static_cast<std::size_t>(index) % base_names.size()];
    const std::string name = base + " " + std::to_string(index / static_cast<int>(base_names.size()) + 1);
    const std::string program = slug(base);
    const std::string app_id = "org.example." + program + "-" + std::to_string(index);

    static const std::array<std::string, 4> command_forms{"/usr/libexec/", "", "env GDK_BACKEND=x11 ",
                                                          "sh -c \"sleep 5 && "};
    const std::size_t form = static_cast<std::size_t>(index) % command_forms.size();
    std::string command = command_forms[form] + program + (form == 1 ? " --no-splash %U" : " --autostart");
    if (form == 3) {
        command += "\"";
    }

    std::string text = "[Desktop Entry]\nType=Application\nName=" + name + "\n";
    for (const char* locale : translated_locales) {
        text += "Name[" + std::string(locale) + "]=" + name + " – " + locale + " překlad\n";
    }
    text += "Comment=Starts " + base + " when you log in\n";
    for (const char* locale : translated_locales) {
        text += "Comment[" + std::string(locale) + "]=Spouští " + base + " po přihlášení (" + locale + ")\n";
    }
    text += "Exec=" + command + "\nIcon=" + icon_names[static_cast<std::size_t>(index) % icon_names.size()] +
            "\nX-Session-Autostart-enabled=true\n";
    return {app_id, std::move(text)};
}

// Entry `index` as the reader gives it to a Czech desktop: of the file's
// translations only the ones the locales reach are kept.
inline EntryRecord shipped_entry(int index, const std::string& directory)
{
    ShippedFile file = shipped_file(index);
    static const LocaleList locales = czech_locales();
    return parse_entry(directory + "/" + file.app_id + ".desktop", file.text, locales).value();
}

inline std::vector<EntryRecord> shipped_entries(int count, const std::string& directory)
{
    std::vector<EntryRecord> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        entries.push_back(shipped_entry(i, directory));
    }
    return entries;
}


// A shown window of the size the program opens with, holding `count` slots
// in a row; the slots from `scrolled_from` on sit in a vertically scrolled
// window each, as the drawer's content does.
class ShownWindow {
public:
    explicit ShownWindow(int count, int scrolled_from = -1) : reconciler_([](toolkit::Action) {})
    {
        window_ = GTK_WIDGET(g_object_ref(adw_application_window_new(toolkit::testing::application())));
        gtk_window_set_default_size(GTK_WINDOW(window_), 1024, 768);
        box_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        adw_application_window_set_content(ADW_APPLICATION_WINDOW(window_), box_);
        slots_.resize(static_cast<std::size_t>(count));
        frames_.resize(slots_.size(), nullptr);
        erased_.resize(slots_.size(), toolkit::Space{});
        scrolled_from_ = scrolled_from < 0 ? slots_.size() : static_cast<std::size_t>(scrolled_from);
        toolkit::testing::show_and_wait(window_);
    }
    ~ShownWindow()
    {
        slots_.clear();
        gtk_window_destroy(GTK_WINDOW(window_));
        g_object_unref(window_);
        toolkit::testing::settle();
    }
    ShownWindow(const ShownWindow&) = delete;
    ShownWindow& operator=(const ShownWindow&) = delete;

    // Drops every widget: the next update builds them all anew.
    void fresh_slots()
    {
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (frames_[i] != nullptr) {
                gtk_box_remove(GTK_BOX(box_), frames_[i]);
            }
            slots_[i] = std::make_unique<toolkit::Slot>(reconciler_);
            frames_[i] = slots_[i]->host();
            if (i >= scrolled_from_) {
                frames_[i] = gtk_scrolled_window_new();
                gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(frames_[i]), GTK_POLICY_NEVER,
                                               GTK_POLICY_AUTOMATIC);
                gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(frames_[i]), slots_[i]->host());
            }
            gtk_widget_set_hexpand(frames_[i], TRUE);
            gtk_box_append(GTK_BOX(box_), frames_[i]);
            erased_[i] = toolkit::Space{};
        }
    }

    toolkit::AnyElement& erased(std::size_t slot) { return erased_[slot]; }

    // Patches the widgets of each slot to its erased tree, as the runtime does.
    void update()
    {
        const toolkit::Reconciler::Patching patching(reconciler_);
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            slots_[i]->update(erased_[i]);
        }
        reconciler_.flush_styles();
    }

private:
    GtkWidget* window_ = nullptr;
    GtkWidget* box_ = nullptr;
    toolkit::Reconciler reconciler_;
    std::vector<std::unique_ptr<toolkit::Slot>> slots_;
    std::vector<GtkWidget*> frames_; // what each slot's host stands in, in the box
    std::size_t scrolled_from_ = 0;
    std::vector<toolkit::AnyElement> erased_;
};

inline bool have_display(benchmark::State& state)
{
    if (toolkit::testing::application() == nullptr) {
        state.SkipWithError("needs a display (DISPLAY)");
        return false;
    }
    return true;
}

// Splits the timed part of each iteration into its stages, reported as
// milliseconds per iteration next to the whole: building the view, erasing
// it into the last tree (with dropping what is left of it), and patching the
// widgets.
class Stages {
public:
    using Clock = std::chrono::steady_clock;
    enum Stage { View, Erase, Patch };

    void start() { mark_ = Clock::now(); }
    // The time since the last mark goes to `stage`.
    void add(Stage stage)
    {
        const auto now = Clock::now();
        spent_[stage] += now - mark_;
        mark_ = now;
    }

    void report(benchmark::State& state) const
    {
        using Ms = std::chrono::duration<double, std::milli>;
        const char* names[] = {"view_ms", "erase_ms", "patch_ms"};
        for (int stage = View; stage <= Patch; ++stage) {
            state.counters[names[stage]] =
                benchmark::Counter(Ms(spent_[stage]).count(), benchmark::Counter::kAvgIterations);
        }
    }

private:
    Clock::time_point mark_;
    std::array<Clock::duration, 3> spent_{};
};

// Both sizes of a measurement, each the median of five runs interleaved
// with the others (see run_reconcile_benchmarks), of half a second each.
inline void repeated_sizes(benchmark::internal::Benchmark* bench)
{
    bench->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
    bench->Repetitions(5)->ReportAggregatesOnly(true);
}

// The three measurements both benches make, over a bench with fresh(),
// rebuild(), rebuild(Stages&), set_search(text) and rows_left().
template <class Bench>
void measure_first_build(benchmark::State& bench)
{
    if (!have_display(bench)) {
        return;
    }
    Bench subject(static_cast<int>(bench.range(0)));
    // Icons, fonts and style classes load once per process, not per build.
    subject.fresh();
    subject.rebuild();
    Stages stages;
    for (auto _ : bench) {
        bench.PauseTiming();
        subject.fresh();
        bench.ResumeTiming();
        subject.rebuild(stages);
    }
    stages.report(bench);
}

template <class Bench>
void measure_unchanged_rebuild(benchmark::State& bench)
{
    if (!have_display(bench)) {
        return;
    }
    Bench subject(static_cast<int>(bench.range(0)));
    subject.fresh();
    subject.rebuild();
    Stages stages;
    for (auto _ : bench) {
        subject.rebuild(stages);
    }
    stages.report(bench);
}

// The rebuild after the first keystroke into a search that was just opened.
template <class Bench>
void measure_keystroke_rebuild(benchmark::State& bench, const char* keystroke)
{
    if (!have_display(bench)) {
        return;
    }
    Bench subject(static_cast<int>(bench.range(0)));
    subject.fresh();
    Stages stages;
    for (auto _ : bench) {
        bench.PauseTiming();
        subject.set_search("");
        subject.rebuild();
        subject.set_search(keystroke);
        bench.ResumeTiming();
        subject.rebuild(stages);
    }
    stages.report(bench);
    bench.counters["rows_left"] = subject.rows_left(keystroke);
}

// Prints, after the usual table, the ratios that count, from the medians of
// the repetitions: each rebuild against the first build of the same rows,
// and each measurement of twice the rows against the rows.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::string first) : first_(std::move(first)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times_[{run.run_name.function_name, run.run_name.args}] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto time = [&](const std::string& name, const char* rows) {
            const auto found = times_.find({name, rows});
            return found == times_.end() ? 0.0 : found->second;
        };
        for (const char* rows : {"1000", "2000"}) {
            const double first = time(first_, rows);
            if (first > 0) {
                std::printf("%s rows: unchanged rebuild %.3f of %s (target <= 0.1), keystroke %.3f\n", rows,
                            time("unchanged_rebuild", rows) / first, first_.c_str(),
                            time("keystroke_rebuild", rows) / first);
            }
        }
        for (const std::string& name : {first_, std::string("unchanged_rebuild"), std::string("keystroke_rebuild")}) {
            if (time(name, "1000") > 0) {
                std::printf("%s: twice the rows %.2f x the time (target <= 2.2)\n", name.c_str(),
                            time(name, "2000") / time(name, "1000"));
            }
        }
    }

private:
    std::string first_;
    std::map<std::pair<std::string, std::string>, double> times_;
};

// Runs the benchmarks of one program interleaved and prints the ratios;
// `first` names its first-build benchmark.
inline int run_reconcile_benchmarks(int argc, char** argv, std::string first)
{
    RatioReporter reporter(std::move(first));
    return run_interleaved(argc, argv, reporter, {"--benchmark_min_time=0.5"});
}

} // namespace razavov::bench

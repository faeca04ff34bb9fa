// Reconciling a page-shaped tree into real widgets in a shown window: the
// first build, a rebuild that changes nothing, and the rebuild after one
// keystroke of a filter that hides a third of the rows. What counts are the
// ratios: a rebuild against the first build, and twice the rows against
// the rows.
#include <benchmark/benchmark.h>

#include <adwaita.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "support/interleaved.hpp"
#include "toolkit/gtk/reconciler.hpp"
#include "toolkit/gtk/testing.hpp"
#include "toolkit/message_erasure.hpp"

namespace razavov::toolkit {
namespace {

// The message each row's buttons carry: kind 0 comes from the delete button, 1 from the more
// button, and row is the index of the row pressed.
struct Msg {
    int kind;
    int row;
};

// Five icon names that rows take in turn by index modulo 5, so row 7 gets the third one.
const char* const icon_names[] = {"utilities-terminal", "org.example.Settings", "firefox-esr", "application-default",
                                  "system-file-manager"};

// One list row: an icon, a column whose name and command line fill the width, and two icon buttons
// whose messages hold the index. No two rows build equal trees.
Element<Msg> entry_row(int index)
{
    const std::string name = "Application " + std::to_string(index);
    const Font name_font{
        .family = FontFamily::Interface, .weight = 700, .size = 14.0F, .line_height = LineHeight::absolute(21)};
    const Font command_font{.family = FontFamily::Monospace, .size = 10.0F, .line_height = LineHeight::absolute(20)};
    return Row<Msg>{
        .children = {Icon::named(icon_names[index % 5], 32, {"application-default"}),
                     Column<Msg>{.children = {Text{.content = name, .font = name_font, .width = Length::fill()},
                                              Text{.content = "/usr/bin/app-" + std::to_string(index) + " --autostart",
                                                   .font = command_font}},
                                 .width = Length::fill()},
                     Row<Msg>{.children = {IconButton<Msg>{.icon = Icon::named("edit-delete-symbolic", 16),
                                                           .on_press = Msg{0, index}},
                                           IconButton<Msg>{.icon = Icon::named("view-more-symbolic", 16),
                                                           .on_press = Msg{1, index}}},
                              .spacing = 8}},
        .spacing = 8,
        .align_y = Align::Center,
    };
}

// The rows whose index the filter keeps: a keystroke that hides every third.
Element<Msg> page(int rows, bool filtered)
{
    std::vector<Element<Msg>> items;
    items.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        // With filtered set, every index divisible by three is dropped: of rows 0 to 5 the page
        // keeps 1, 2, 4 and 5. So 2000 rows become 1333 and 4000 become 2666.
        if (!filtered || i % 3 != 0) {
            items.push_back(entry_row(i));
        }
    }
    Column<Msg> content{
        .children = {Column<Msg>{{Text{.content = "Startup Applications",
                                       .font = {.family = FontFamily::Interface, .weight = 600, .size = 35.0F}}}},
                     Column<Msg>{.children = {Text{"User specific applications"}, ListColumn<Msg>{std::move(items)}},
                                 .spacing = 8},
                     Space{.width = Length::shrink(), .height = Length::fixed(64)}},
        .spacing = 32,
    };
    // The whole page sits in a scrollable inside a container that fills the window, so the window
    // holds the full tree of widgets.
    return Container<Msg>{.content = Scrollable<Msg>{.content = std::move(content),
                                                     .scrollbar_width = 8,
                                                     .scrollbar_margin = 0,
                                                     .scroller_width = 8,
                                                     .spacing = 32},
                          .padding = Padding{0, 0, 0, 32},
                          .width = Length::fill(),
                          .height = Length::fill()};
}

// One shown window with a slot for the page.
class Bench {
public:
    // The reconciler's action callback and the eraser's message callback both discard what they
    // get, so nothing is dispatched during a run.
    Bench() : reconciler_([](Action) {}), eraser_([](const Msg&) {})
    {
        // The extra reference keeps window_ valid from gtk_window_destroy through to the unref in
        // the destructor.
        window_ = GTK_WIDGET(g_object_ref(adw_application_window_new(testing::application())));
        gtk_window_set_default_size(GTK_WINDOW(window_), 1024, 768);
        // The window is shown before any build, so every timed update works on a shown window.
        testing::show_and_wait(window_);
    }
    ~Bench()
    {
        // The slot is released first, while the window that hosts its widget still exists.
        slot_.reset();
        gtk_window_destroy(GTK_WINDOW(window_));
        g_object_unref(window_);
        testing::settle();
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    // Drops the old slot and resets erased_ to an empty Space, so the next update reconciles
    // against nothing. Then it makes the new slot's widget the window's content.
    void fresh_slot()
    {
        slot_.reset();
        erased_ = Space{};
        slot_ = std::make_unique<Slot>(reconciler_);
        adw_application_window_set_content(ADW_APPLICATION_WINDOW(window_), slot_->host());
    }

    // Each timed update covers erasing the typed tree into erased_, reconciling the slot against
    // it, and flushing styles.
    void update(Element<Msg> tree)
    {
        eraser_.into(erased_, std::move(tree));
        slot_->update(erased_);
        reconciler_.flush_styles();
    }

private:
    GtkWidget* window_ = nullptr;
    Reconciler reconciler_;
    Eraser<Msg> eraser_;
    std::unique_ptr<Slot> slot_;
    AnyElement erased_ = Space{};
};

// Marks the benchmark as skipped, with an error, when testing::application() gives no application.
bool have_display(benchmark::State& state)
{
    if (testing::application() == nullptr) {
        state.SkipWithError("needs a display (DISPLAY)");
        return false;
    }
    return true;
}

// Times a build into a slot that has never held a tree. Making the slot and the page happens with
// timing paused.
void first_build(benchmark::State& state)
{
    if (!have_display(state)) {
        return;
    }
    const int rows = static_cast<int>(state.range(0));
    Bench bench;
    // Icons, fonts and style classes are loaded once per process, not per build.
    bench.fresh_slot();
    // A 30-row warm-up build takes that one-time loading before the timed loop starts.
    bench.update(page(30, false));
    for (auto _ : state) {
        state.PauseTiming();
        bench.fresh_slot();
        Element<Msg> tree = page(rows, false);
        state.ResumeTiming();
        bench.update(std::move(tree));
    }
}

void unchanged_rebuild(benchmark::State& state)
{
    if (!have_display(state)) {
        return;
    }
    const int rows = static_cast<int>(state.range(0));
    Bench bench;
    bench.fresh_slot();
    // The page is built once before the loop, so each timed update reconciles against an equal
    // tree.
    bench.update(page(rows, false));
    for (auto _ : state) {
        state.PauseTiming();
        Element<Msg> tree = page(rows, false);
        state.ResumeTiming();
        bench.update(std::move(tree));
    }
}

void keystroke_rebuild(benchmark::State& state)
{
    if (!have_display(state)) {
        return;
    }
    const int rows = static_cast<int>(state.range(0));
    Bench bench;
    bench.fresh_slot();
    for (auto _ : state) {
        state.PauseTiming();
        // Putting the full list back is itself a reconcile, kept outside the timing. Only the
        // switch to the filtered page is measured.
        bench.update(page(rows, false));
        Element<Msg> tree = page(rows, true);
        state.ResumeTiming();
        bench.update(std::move(tree));
    }
}

// The sizes 2000 and 4000 give the twice-the-rows ratio. Timings are wall-clock time in
// milliseconds.
BENCHMARK(first_build)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(unchanged_rebuild)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(keystroke_rebuild)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace razavov::toolkit

int main(int argc, char** argv)
{
    // The two-second minimum is a default that the command line can override. A null reporter
    // leaves the library's own display reporter. These benchmarks are not interleaved.
    return razavov::bench::run_benchmarks(argc, argv, nullptr, {"--benchmark_min_time=2"});
}

// The main page reconciled into real widgets under a display, with 1,000 and
// 2,000 entries in each list: the first build, a rebuild after a message
// that changes nothing on the page, and the rebuild after the first
// keystroke of a search. Each figure is the whole step after a message
// (main_page, then erasing the tree and patching the widgets), split into
// view_ms, erase_ms and patch_ms. What counts
// are the ratios: a rebuild against the first build, and twice the entries
// against the entries.
#include <benchmark/benchmark.h>

#include <utility>

#include "app/search_key.hpp"
#include "app/views/main_page.hpp"
#include "app/views/entry_fields.hpp"
#include "reconcile_fixture.hpp"

namespace razavov::bench {
namespace {

// The first keystroke of a search: about three entries in ten have a "y"
// in their name or command, the rest are hidden.
constexpr const char* keystroke = "y";

AppState page_state(int per_list)
{
    AppState state;
    state.locales = czech_locales();
    state.header_search_id = toolkit::WidgetId::unique();
    state.autostart_lists[AutostartLocation::User] = shipped_entries(per_list, "/home/user/.config/autostart");
    state.autostart_lists[AutostartLocation::System] = shipped_entries(per_list, "/etc/xdg/autostart");
    return state;
}

class PageBench {
public:
    explicit PageBench(int per_list) : state(page_state(per_list)), window_(1), eraser_([](const Message&) {}) {}

    // One step after a message: the view, then the widgets patched to it
    // and what is left of the tree dropped.
    void rebuild(Stages& stages)
    {
        stages.start();
        {
            toolkit::Element<Message> tree = main_page(state);
            stages.add(Stages::View);
            eraser_.into(window_.erased(0), std::move(tree));
            stages.add(Stages::Erase);
            window_.update();
            stages.add(Stages::Patch);
        }
        stages.add(Stages::Erase);
    }
    void rebuild()
    {
        Stages unused;
        rebuild(unused);
    }
    void fresh() { window_.fresh_slots(); }
    void set_search(const char* text) { state.header_search = std::string(text); }

    // How many of the rows a search leaves, in both lists.
    int rows_left(const char* search) const
    {
        int shown = 0;
        for (const auto& [location, entries] : state.autostart_lists) {
            for (const auto& entry : entries) {
                shown += contains_key(lower_case(display_name(entry, state.locales)), search) ||
                         contains_key(lower_case(entry_command(entry)), search);
            }
        }
        return shown;
    }

    AppState state;

private:
    ShownWindow window_;
    toolkit::Eraser<Message> eraser_;
};

void first_build(benchmark::State& bench) { measure_first_build<PageBench>(bench); }
void unchanged_rebuild(benchmark::State& bench) { measure_unchanged_rebuild<PageBench>(bench); }
void keystroke_rebuild(benchmark::State& bench) { measure_keystroke_rebuild<PageBench>(bench, keystroke); }

BENCHMARK(first_build)->Apply(repeated_sizes);
BENCHMARK(unchanged_rebuild)->Apply(repeated_sizes);
BENCHMARK(keystroke_rebuild)->Apply(repeated_sizes);

} // namespace
} // namespace razavov::bench

int main(int argc, char** argv)
{
    return razavov::bench::run_reconcile_benchmarks(argc, argv, "first_build");
}

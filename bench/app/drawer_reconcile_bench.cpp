// The add-application drawer with 1,000 and 2,000 installed applications,
// reconciled into real widgets under a display, its content in a scrolled
// window as in the program's window: its first opening, a rebuild
// while it stays open and nothing in it changes (every message of the
// program rebuilds it), and the first keystroke in its search field. Each
// figure is the whole step (add_application_drawer, then erasing its header
// and content and patching their widgets), split into view_ms, erase_ms and
// patch_ms. What counts are the ratios against the first opening, and twice
// the applications against the applications.
#include <benchmark/benchmark.h>

#include <utility>

#include "app/search_key.hpp"
#include "app/views/add_application_drawer.hpp"
#include "reconcile_fixture.hpp"

namespace razavov::bench {
namespace {

// About three names in ten have a "y".
constexpr const char* keystroke = "y";

AppState drawer_state(int applications)
{
    AppState state;
    state.locales = czech_locales();
    state.header_search_id = toolkit::WidgetId::unique();
    state.toolkit_core.context_drawer_visible = true;
    state.installed = shipped_entries(applications, "/usr/share/applications");
    state.autostart_lists[AutostartLocation::User] = {};
    state.autostart_lists[AutostartLocation::System] = {};
    return state;
}

class DrawerBench {
public:
    explicit DrawerBench(int applications)
        : state(drawer_state(applications)), window_(2, 1), eraser_([](const Message&) {})
    {
    }

    void rebuild(Stages& stages)
    {
        stages.start();
        {
            auto drawer = add_application_drawer(state);
            stages.add(Stages::View);
            eraser_.into(window_.erased(0), std::move(drawer->header));
            eraser_.into(window_.erased(1), std::move(drawer->content));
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
    void set_search(const char* text) { state.installed_search = text; }

    // How many applications a search leaves: it looks at the Name only.
    int rows_left(const char* search) const
    {
        int shown = 0;
        for (const auto& entry : *state.installed) {
            const auto name = localized_value(entry, "Desktop Entry", "Name", state.locales);
            shown += contains_key(lower_case(name.value_or(std::string())), search);
        }
        return shown;
    }

    AppState state;

private:
    ShownWindow window_;
    toolkit::Eraser<Message> eraser_;
};

void first_opening(benchmark::State& bench) { measure_first_build<DrawerBench>(bench); }
void unchanged_rebuild(benchmark::State& bench) { measure_unchanged_rebuild<DrawerBench>(bench); }
void keystroke_rebuild(benchmark::State& bench) { measure_keystroke_rebuild<DrawerBench>(bench, keystroke); }

BENCHMARK(first_opening)->Apply(repeated_sizes);
BENCHMARK(unchanged_rebuild)->Apply(repeated_sizes);
BENCHMARK(keystroke_rebuild)->Apply(repeated_sizes);

} // namespace
} // namespace razavov::bench

int main(int argc, char** argv)
{
    return razavov::bench::run_reconcile_benchmarks(argc, argv, "first_opening");
}

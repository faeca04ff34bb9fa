// The cost of rebuilding the main page, which happens after every message:
// without a search, and with a search key that lower-cases every name and
// command. Entries carry as many translated names as shipped files do.
#include <benchmark/benchmark.h>

#include <string>

#include "app/app_state.hpp"
#include "app/views/main_page.hpp"

namespace {

using namespace razavov;

EntryRecord shipped_entry(int index)
{
    EntryRecord entry;
    entry.app_id = "org.example.App" + std::to_string(index);
    entry.path = "/home/user/.config/autostart/" + entry.app_id + ".desktop";
    KeyEntry name{"Example Application " + std::to_string(index), {}};
    KeyEntry comment{"Does something useful at login", {}};
    for (int language = 0; language < 60; ++language) {
        const std::string locale{static_cast<char>('a' + language % 26), static_cast<char>('a' + language / 26)};
        name.localized[locale] = "Ěxample Äpplication " + std::to_string(index) + " " + locale;
        comment.localized[locale] = "Ďoes something üseful " + locale;
    }
    EntryGroupMap groups;
    auto& group = groups["Desktop Entry"];
    group["Name"] = name;
    group["Comment"] = comment;
    group["Exec"] = KeyEntry{"/usr/bin/example-app-" + std::to_string(index) + " --autostart", {}};
    group["Icon"] = KeyEntry{"org.example.App", {}};
    entry.groups = groups;
    return entry;
}

AppState state_with(int entries)
{
    AppState state;
    state.locales = {"cs_CZ.UTF-8"};
    for (int i = 0; i < entries; ++i) {
        state.autostart_lists[AutostartLocation::User].push_back(shipped_entry(i));
        state.autostart_lists[AutostartLocation::System].push_back(shipped_entry(i + entries));
    }
    return state;
}

void build_page(benchmark::State& bench, std::optional<std::string> search)
{
    AppState state = state_with(static_cast<int>(bench.range(0)));
    state.header_search = std::move(search);
    for (auto _ : bench) {
        benchmark::DoNotOptimize(main_page(state));
    }
    bench.SetItemsProcessed(bench.iterations() * bench.range(0) * 2);
}

void BM_MainPageNoSearch(benchmark::State& bench) { build_page(bench, std::nullopt); }
// Matches nothing, so every name and every command is lower-cased.
void BM_MainPageSearchMatchingNothing(benchmark::State& bench) { build_page(bench, "  NOTHING MATCHES  "); }

BENCHMARK(BM_MainPageNoSearch)->Arg(20)->Arg(200);
BENCHMARK(BM_MainPageSearchMatchingNothing)->Arg(20)->Arg(200);

} // namespace

BENCHMARK_MAIN();

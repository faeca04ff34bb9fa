// The main of a benchmark program whose figures are compared with each
// other: the benchmarks run interleaved in random order, so that the
// machine's drift over a run spreads over all of them alike.
#pragma once

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace razavov::bench {

inline int run_interleaved(int argc, char** argv, benchmark::BenchmarkReporter& reporter)
{
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave.data());
    argc = static_cast<int>(arguments.size());
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace razavov::bench

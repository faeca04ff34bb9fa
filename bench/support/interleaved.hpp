// The mains of the benchmark programs. A program's own defaults go in front
// of the arguments given, which override them: a run's length set in a
// registration (MinTime, Repetitions) is out of the command line's reach, so
// a length a smoke run must be able to cut is a default here instead. The
// programs whose figures are compared with each other run their benchmarks
// interleaved in random order, so that the machine's drift over a run
// spreads over all of them alike.
#pragma once

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace razavov::bench {

inline int run_benchmarks(int argc, char** argv, benchmark::BenchmarkReporter* reporter,
                          std::vector<std::string> defaults)
{
    std::vector<char*> arguments{argv[0]};
    for (auto& flag : defaults) {
        arguments.push_back(flag.data());
    }
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    argc = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
    return 0;
}

inline int run_interleaved(int argc, char** argv, benchmark::BenchmarkReporter& reporter,
                           std::vector<std::string> defaults = {})
{
    defaults.insert(defaults.begin(), "--benchmark_enable_random_interleaving=true");
    return run_benchmarks(argc, argv, &reporter, std::move(defaults));
}

} // namespace razavov::bench

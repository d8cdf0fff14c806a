#pragma once
// What the benchmarks share: the start of Google Benchmark with repeated, interleaved runs and a
// reporter that keeps the medians.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace ym::bench {

// Initializes Google Benchmark with the given repetitions, interleaved so that a busy machine
// slows every figure alike, unless the command line asks otherwise (a later flag wins).
inline void initialize(int argc, char** argv, int repetitions)
{
    static std::vector<char*> args;
    static std::string reps, interleave = "--benchmark_enable_random_interleaving=true";
    reps = "--benchmark_repetitions=" + std::to_string(repetitions);
    args.assign(argv, argv + argc);
    args.insert(args.begin() + 1, {reps.data(), interleave.data()});
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
}

// Prints as usual and keeps the median real time per iteration of every benchmark, in
// milliseconds (the machine may be shared: medians of repetitions, not single runs).
class Median_Keeper : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && !r.error_occurred)
                ms[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> ms;
};

} // namespace ym::bench

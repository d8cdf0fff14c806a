#pragma once
// What the benchmarks share: nine interleaved repetitions by default, and a reporter that keeps
// the median time per iteration of every benchmark for the figures and ratios printed at the end.
#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

namespace ym::bench {

// Keeps the median time per iteration of every benchmark (the time of its run when it ran once).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            const std::string name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                times[name] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration && r.iterations > 0 && r.repetitions <= 1)
                times[name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// Initialises Google Benchmark with nine repetitions, interleaved so that a busy machine slows
// every figure alike, unless the command line asks otherwise (a later flag wins).
inline void initializeRepeated(int argc, char** argv)
{
    static char repetitions[] = "--benchmark_repetitions=9";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, {repetitions, interleave});
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
}

} // namespace ym::bench

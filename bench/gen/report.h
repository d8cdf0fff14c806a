#pragma once
// The start of Google Benchmark that the benchmarks share: repeated, interleaved runs.
#include <benchmark/benchmark.h>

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

} // namespace ym::bench

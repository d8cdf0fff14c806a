#pragma once
// The reporter of the benchmarks: prints the runs as the console does and keeps the median real
// time per iteration of each benchmark, then prints ratios of them against their budgets.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace ym::bench {

class Medians : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // "name" or "name/args" -> the median, in the benchmark's unit.
    std::map<std::string, double> ms;
    // Prints a / b with both figures and, for a limit above 0, whether the ratio keeps to it.
    void ratio(const std::string& a, const std::string& b, double limit) const;
};

} // namespace ym::bench

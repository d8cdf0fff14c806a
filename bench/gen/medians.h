#pragma once
// What the benchmarks share: nine interleaved repetitions by default, and a reporter that keeps
// the median time per iteration of every benchmark for the figures and ratios printed at the end.
#include "platform/values/values.h"

#include <QByteArray>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace ym::bench {

// Keeps the median time per iteration of every benchmark (the time of its run when it ran once),
// by its name and, for one run with arguments, by "name/arguments" too.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            const std::string name = r.run_name.function_name;
            if ((r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") ||
                (r.run_type == Run::RT_Iteration && r.iterations > 0 && r.repetitions <= 1)) {
                times[name] = r.GetAdjustedRealTime();
                if (!r.run_name.args.empty())
                    times[name + '/' + r.run_name.args] = r.GetAdjustedRealTime();
            }
            // Each repetition, in the order run, for ratios of repetitions run side by side.
            if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred) {
                each[name].push_back(r.GetAdjustedRealTime());
                if (!r.run_name.args.empty())
                    each[name + '/' + r.run_name.args].push_back(r.GetAdjustedRealTime());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints a / b (times scale: a per-item figure of runs of different sizes) from the medians,
    // with both figures, the least and the greatest of the ratios of the i-th repetitions of
    // each and, for a budget above 0, whether the median ratio keeps to it; false only when it
    // does not (a figure not run is not judged).
    bool ratio(const std::string& a, const std::string& b, double budget, double scale = 1) const
    {
        const auto x = times.find(a), y = times.find(b);
        if (x == times.end() || y == times.end() || y->second <= 0)
            return true;
        const double r = x->second / y->second * scale;
        std::printf("%-20s / %-20s = %6.2f (%.3f ms / %.3f ms", a.c_str(), b.c_str(), r, x->second, y->second);
        const auto ea = each.find(a), eb = each.find(b);
        if (ea != each.end() && eb != each.end() && ea->second.size() > 1) {
            std::vector<double> rs;
            for (size_t i = 0; i < ea->second.size() && i < eb->second.size(); ++i)
                if (eb->second[i] > 0)
                    rs.push_back(ea->second[i] / eb->second[i] * scale);
            if (!rs.empty()) {
                std::sort(rs.begin(), rs.end());
                std::printf("; min/median/max %.2f/%.2f/%.2f", rs.front(), rs[rs.size() / 2], rs.back());
            }
        }
        if (budget > 0)
            std::printf("; at most %.1f: %s", budget, r <= budget ? "met" : "NOT MET");
        std::printf(")\n");
        return budget <= 0 || r <= budget;
    }
    std::map<std::string, double> times;
    std::map<std::string, std::vector<double>> each;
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

// A benchmark of windows: offscreen unless the environment names a platform.
inline void offscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs the benchmark's setup; a failure is printed under the benchmark's name and told by false.
template <class Setup>
bool setUp(const char* name, Setup setup)
{
    try {
        setup();
        return true;
    } catch (const ym::VbError& e) {
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(e.description()));
        return false;
    }
}

} // namespace ym::bench

/*
 * Stores the median real time of benchmarks as the console reporter receives their runs, and
 * prints the quotient of two stored medians on request, so ratios can be asked for only once the
 * runs are reported.
 */
#include "gen/medians.h"

#include <cstdio>

namespace ym::bench {

void Medians::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
        if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median" || r.error_occurred)
            continue;
        const std::string& args = r.run_name.args;
        // Arguments 5 of BM_Save give the key "BM_Save/5".
        ms[args.empty() ? r.run_name.function_name : r.run_name.function_name + '/' + args] = r.GetAdjustedRealTime();
    }
}

void Medians::ratio(const std::string& a, const std::string& b, double limit) const
{
    const auto x = ms.find(a), y = ms.find(b);
    // Without both medians nothing is printed.
    if (x == ms.end() || y == ms.end() || y->second <= 0)
        return;
    const double r = x->second / y->second;
    std::printf("%-20s / %-20s = %6.2f (%.3f ms / %.3f ms", a.c_str(), b.c_str(), r, x->second, y->second);
    if (limit > 0)
        std::printf("; at most %.1f: %s", limit, r <= limit ? "met" : "NOT MET");
    std::printf(")\n");
}

} // namespace ym::bench

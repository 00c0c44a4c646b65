/*
 * Keeps benchmark results in one table for the whole process, prints them against their targets,
 * and supplies CPU-time and heap readings to measure with. Printing walks the table in name order
 * and returns the number of misses.
 */
#include "BenchFigures.h"

#include <malloc.h>
#include <time.h>

#include <cstdio>
#include <map>

namespace torvik::bench
{
namespace
{
struct Figure
{
    double value, target;
    std::string unit;
};

// Built on the first call, so it is ready whenever a figure is recorded; no lock guards it.
std::map<std::string, Figure>& figures()
{
    static std::map<std::string, Figure> all;
    return all;
}
} // namespace

void recordFigure (const std::string& name, double value, double target, const std::string& unit)
{
    figures()[name] = { value, target, unit };
}

int printFigures()
{
    int missed = 0;
    std::printf ("\n%-34s %12s %12s   %s\n", "figure", "measured", "target", "");
    for (const auto& [name, f] : figures())
    {
        if (f.target < 0.0)
        {
            std::printf ("%-34s %12.4f %12s   %-4s\n", name.c_str(), f.value, "-", f.unit.c_str());
            continue;
        }
        // A value equal to its target is met; a NaN compares false and counts as missed.
        const auto met = f.value <= f.target;
        missed += met ? 0 : 1;
        std::printf ("%-34s %12.4f %12.4f   %-4s %s\n", name.c_str(), f.value, f.target, f.unit.c_str(),
                     met ? "met" : "MISSED");
    }
    std::fflush (stdout);
    return missed;
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

double allocatedBytes()
{
    const auto info = mallinfo2();
    return (double) info.uordblks + (double) info.hblkhd;
}
} // namespace torvik::bench

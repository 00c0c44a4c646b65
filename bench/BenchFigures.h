#pragma once

#include <string>

namespace torvik::bench
{
/** Records a measured figure against its target (the figure must stay at or below it; a negative target: shown
    without one); the last record of a name wins. Main thread. */
void recordFigure (const std::string& name, double value, double target, const std::string& unit);

/** Prints every recorded figure with its target and whether it is met; returns how many missed. */
int printFigures();

/** CPU seconds the calling thread has used so far. */
double threadCpuSeconds();

/** Bytes the allocator currently hands out (small and mapped blocks together). */
double allocatedBytes();
} // namespace torvik::bench

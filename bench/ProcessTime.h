// The processor time of the whole process, every thread's: a frame that the display's helper
// threads draw in part takes less time on the clock than the processor spends on it, and the
// frame benchmarks report both.
#pragma once

#include <ctime>

namespace BlitBench
{

inline double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace BlitBench

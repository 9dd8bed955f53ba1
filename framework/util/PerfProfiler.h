// A process-wide profiler of named sections, measured in time-stamp ticks: started and stopped
// from a debug key, it reports the total time and, per section, calls, share and durations.
// Section events are queued with their time stamp and sorted into sections later; the time
// spent doing that is measured and left out of the total.
#pragma once

#include <cstdint>
#include <string>

struct PerfEvent
{
    const char* mName = nullptr; // not owned: section names are string literals
    std::uint64_t mTimeStamp = 0;
    bool mIsBegin = false;
};

struct PerfSection
{
    std::uint64_t mStartTime = 0; // time stamp of the outermost open begin
    std::uint64_t mTotal = 0;     // ticks of the completed outermost intervals
    double mTotalMs = 0.0;        // set by Stop
    double mLongest = 0.0;        // ticks while running, milliseconds after Stop
    int mDepth = 0;
    int mCalls = 0;
};

class PerfProfiler
{
public:
    // Forgets the previous sections and starts timing.
    static void Start();
    static void Stop();
    static bool IsRunning();
    // "Total Time: ..." and one line per section, in name order.
    static std::string GetResults();

    // Queue the begin or end of a section (names compared without regard to case); nothing
    // while the profiler is not running. The name must outlive the run.
    static void BeginSection(const char* name);
    static void EndSection(const char* name);
};

// A high-resolution stopwatch in milliseconds over the performance counter, and the
// processor's time-stamp rate, measured once per run.
#pragma once

#include <cstdint>

class PerfTimer
{
public:
    void Start();
    // Keeps the duration at the moment of the stop.
    void Stop();
    // Milliseconds since Start while running; the duration at Stop afterwards.
    double GetDuration();

    // Time-stamp ticks per second (at least 1), measured on the first call.
    static std::int64_t GetCPUSpeed();
    // Makes the next GetCPUSpeed measure again (for a test that installs its own clock).
    static void ForgetCPUSpeed();

private:
    void CalcDuration();

    std::int64_t mStart = 0;
    double mDuration = 0.0;
    bool mRunning = false;
};

// The process-wide timer that the frame-rate display times itself with.
PerfTimer& GetPerfTimer();

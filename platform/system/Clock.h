// Time: the 32-bit millisecond clock (timeGetTime, GetTickCount), the performance counter,
// the time-stamp counter and Sleep, all read through one replaceable clock so that tests
// can drive time by hand.
#pragma once

#include "platform/system/WinTypes.h"

#include <atomic>
#include <cstdint>

namespace Platform
{

// The source of every time reading of the program.
class Clock
{
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps at 2^32 like the Windows counters.
    virtual DWORD Milliseconds() = 0;
    // High-resolution counter and its ticks per second.
    virtual LONGLONG PerformanceCounter() = 0;
    virtual LONGLONG PerformanceFrequency() = 0;
    // The processor's time-stamp counter (RDTSC) or a counter that stands for it.
    virtual ULONGLONG TimeStamp() = 0;
    virtual void Sleep(DWORD milliseconds) = 0;
};

// The real clock: a monotonic system clock; Sleep really sleeps.
class SystemClock : public Clock
{
public:
    DWORD Milliseconds() override;
    LONGLONG PerformanceCounter() override;
    LONGLONG PerformanceFrequency() override;
    ULONGLONG TimeStamp() override;
    void Sleep(DWORD milliseconds) override;
};

// A clock that moves only when told to. Sleep advances it by the time asked for (and counts
// the calls), so a loop that sleeps makes progress without waiting. Thread-safe.
// The performance counter runs at 1 MHz and the time stamp at 1 GHz of the hand-driven time.
class ManualClock : public Clock
{
public:
    static constexpr LONGLONG kPerformanceFrequency = 1000000;
    static constexpr ULONGLONG kTimeStampPerMicrosecond = 1000;

    explicit ManualClock(std::int64_t startMicroseconds = 0) : mMicros(startMicroseconds) {}

    DWORD Milliseconds() override;
    LONGLONG PerformanceCounter() override;
    LONGLONG PerformanceFrequency() override { return kPerformanceFrequency; }
    ULONGLONG TimeStamp() override;
    void Sleep(DWORD milliseconds) override;

    void AdvanceMs(std::int64_t ms) { mMicros += ms * 1000; }
    void AdvanceMicros(std::int64_t us) { mMicros += us; }
    void SetMicros(std::int64_t us) { mMicros = us; }
    std::int64_t Micros() const { return mMicros; }
    int SleepCalls() const { return mSleepCalls; }
    std::int64_t SleptMs() const { return mSleptMs; }

private:
    std::atomic<std::int64_t> mMicros;
    std::atomic<int> mSleepCalls{0};
    std::atomic<std::int64_t> mSleptMs{0};
};

// The clock in force; the system clock unless a test installed another. SetClock(nullptr)
// restores the system clock. The caller keeps the clock it installs alive while it is in force.
Clock& GetClock();
void SetClock(Clock* clock);

// Installs a clock for the life of a scope (tests).
class ScopedClock
{
public:
    explicit ScopedClock(Clock& clock) : mPrevious(&GetClock()) { SetClock(&clock); }
    ~ScopedClock() { SetClock(mPrevious); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* mPrevious;
};

// The Windows time services, read from the clock in force.
DWORD timeGetTime();
DWORD GetTickCount();
BOOL QueryPerformanceCounter(LONGLONG* count);
BOOL QueryPerformanceFrequency(LONGLONG* frequency);
ULONGLONG ReadTimeStampCounter();
void Sleep(DWORD milliseconds);
// Timer resolution requests: accepted and counted, nothing else to do on this system.
// A period of 0 is refused with TIMERR_NOCANDO, as Windows refuses it.
UINT timeBeginPeriod(UINT periodMs);
UINT timeEndPeriod(UINT periodMs);
inline constexpr UINT TIMERR_NOERROR = 0;
inline constexpr UINT TIMERR_NOCANDO = 97;

} // namespace Platform

// The system clock, the hand-driven clock, and the Windows time services read from the clock
// in force.
#include "platform/system/Clock.h"

#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
// Answers the Windows time calls from the clock in force: the one given to SetClock, or the system
// clock when that is null. The free functions ask GetClock on each call, so a new clock counts
// from the next call on. The system clock reads real time, while the manual clock works from a
// microsecond count that its Sleep moves forward without waiting.
#define HM_HAVE_RDTSC 1
#endif

namespace Platform
{

namespace
{

using Steady = std::chrono::steady_clock;

std::int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now().time_since_epoch()).count();
}

// Matches PerformanceCounter, which counts nanoseconds.
constexpr LONGLONG kNanosecondsPerSecond = 1000000000;

// Not owned: an installed clock must stay alive until it is replaced and the calls using it have
// returned.
std::atomic<Clock*> gClock{nullptr};
std::atomic<int> gTimerPeriods{0};

SystemClock& TheSystemClock()
{
    static SystemClock clock;
    return clock;
}

} // namespace

DWORD SystemClock::Milliseconds()
{
    // Only the low 32 bits, so the reading wraps every 49.7 days as Windows' does.
    return static_cast<DWORD>(static_cast<std::uint64_t>(SteadyNanoseconds() / 1000000));
}

LONGLONG SystemClock::PerformanceCounter()
{
    return SteadyNanoseconds();
}

LONGLONG SystemClock::PerformanceFrequency()
{
    return kNanosecondsPerSecond;
}

ULONGLONG SystemClock::TimeStamp()
{
#ifdef HM_HAVE_RDTSC
    // Processor ticks, not nanoseconds, so PerformanceFrequency does not apply to them.
    return __rdtsc();
#else
    return static_cast<ULONGLONG>(SteadyNanoseconds());
#endif
}

void SystemClock::Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD ManualClock::Milliseconds()
{
    // Whole milliseconds, rounded down: 1999 microseconds read as 1.
    return static_cast<DWORD>(static_cast<std::uint64_t>(mMicros.load() / 1000));
}

LONGLONG ManualClock::PerformanceCounter()
{
    return mMicros.load();
}

ULONGLONG ManualClock::TimeStamp()
{
    return static_cast<ULONGLONG>(mMicros.load()) * kTimeStampPerMicrosecond;
}

void ManualClock::Sleep(DWORD milliseconds)
{
    // Widened before multiplying, since 5,000,000 ms is 5,000,000,000 microseconds, too many for
    // 32 bits. A sleep of 0 moves no time but still counts as a call.
    mMicros += static_cast<std::int64_t>(milliseconds) * 1000;
    mSleptMs += milliseconds;
    ++mSleepCalls;
}

Clock& GetClock()
{
    // Loaded once, so the null test and the use see the same pointer even if SetClock runs in
    // between.
    Clock* clock = gClock.load();
    return clock ? *clock : TheSystemClock();
}

void SetClock(Clock* clock)
{
    gClock.store(clock);
}

DWORD timeGetTime()
{
    return GetClock().Milliseconds();
}

DWORD GetTickCount()
{
    return GetClock().Milliseconds();
}

BOOL QueryPerformanceCounter(LONGLONG* count)
{
    if (!count)
        return FALSE;
    *count = GetClock().PerformanceCounter();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LONGLONG* frequency)
{
    if (!frequency)
        return FALSE;
    *frequency = GetClock().PerformanceFrequency();
    return TRUE;
}

ULONGLONG ReadTimeStampCounter()
{
    return GetClock().TimeStamp();
}

void Sleep(DWORD milliseconds)
{
    GetClock().Sleep(milliseconds);
}

UINT timeBeginPeriod(UINT periodMs)
{
    // Zero is refused before the count changes, so a refused begin needs no matching end.
    if (periodMs == 0)
        return TIMERR_NOCANDO;
    ++gTimerPeriods;
    return TIMERR_NOERROR;
}

UINT timeEndPeriod(UINT periodMs)
{
    if (periodMs == 0)
        return TIMERR_NOCANDO;
    --gTimerPeriods;
    return TIMERR_NOERROR;
}

} // namespace Platform

// A high-resolution stopwatch and the time-stamp rate.
#include "framework/util/PerfTimer.h"

#include "platform/system/Clock.h"
#include "platform/system/Threads.h"

namespace
{

constexpr double kMillisecondsPerSecond = 1000.0;
// The rate is sampled over a hundredth of a second of the performance counter.
constexpr Platform::LONGLONG kCPUSpeedSamplesPerSecond = 100;
constexpr Platform::DWORD kCPUSpeedPollMs = 1;

std::int64_t gCPUSpeed = 0;

std::int64_t MeasureCPUSpeed()
{
    Platform::HANDLE thread = Platform::GetCurrentThread();
    int oldPriority = Platform::GetThreadPriority(thread);
    Platform::SetThreadPriority(thread, Platform::THREAD_PRIORITY_HIGHEST);

    std::int64_t speed = 0;
    Platform::LONGLONG frequency = 0;
    if (Platform::QueryPerformanceFrequency(&frequency) && frequency > 0)
    {
        Platform::LONGLONG begin = 0;
        Platform::QueryPerformanceCounter(&begin);
        Platform::LONGLONG target = begin + frequency / kCPUSpeedSamplesPerSecond;
        Platform::ULONGLONG stampBegin = Platform::ReadTimeStampCounter();
        Platform::LONGLONG now = begin;
        // Waiting by short sleeps rather than spinning lets a hand-driven clock move; the
        // rate is taken over the counter ticks that really passed, so oversleeping the
        // target does not skew it.
        while (now < target)
        {
            Platform::Sleep(kCPUSpeedPollMs);
            Platform::QueryPerformanceCounter(&now);
        }
        Platform::ULONGLONG stampEnd = Platform::ReadTimeStampCounter();
        double stamps = static_cast<double>(stampEnd - stampBegin);
        speed = static_cast<std::int64_t>(stamps * static_cast<double>(frequency) /
                                          static_cast<double>(now - begin));
    }

    Platform::SetThreadPriority(thread, oldPriority);
    return speed;
}

} // namespace

void PerfTimer::Start()
{
    mRunning = true;
    Platform::QueryPerformanceCounter(&mStart);
}

void PerfTimer::CalcDuration()
{
    Platform::LONGLONG now = 0;
    Platform::LONGLONG frequency = 0;
    Platform::QueryPerformanceCounter(&now);
    if (!Platform::QueryPerformanceFrequency(&frequency) || frequency <= 0)
    {
        mDuration = 0.0;
        return;
    }
    mDuration = static_cast<double>(now - mStart) * kMillisecondsPerSecond / static_cast<double>(frequency);
}

void PerfTimer::Stop()
{
    if (mRunning)
    {
        CalcDuration();
        mRunning = false;
    }
}

double PerfTimer::GetDuration()
{
    if (mRunning)
        CalcDuration();
    return mDuration;
}

std::int64_t PerfTimer::GetCPUSpeed()
{
    if (gCPUSpeed > 0)
        return gCPUSpeed;
    gCPUSpeed = MeasureCPUSpeed();
    if (gCPUSpeed <= 0)
        gCPUSpeed = 1;
    return gCPUSpeed;
}

void PerfTimer::ForgetCPUSpeed()
{
    gCPUSpeed = 0;
}

PerfTimer& GetPerfTimer()
{
    static PerfTimer timer;
    return timer;
}

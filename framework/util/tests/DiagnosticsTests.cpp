// The performance timer and profiler on a hand-driven clock, the ratio, the critical section
// and formatted debugger output.
#include "framework/util/CriticalSection.h"
#include "framework/util/Debug.h"
#include "framework/util/PerfProfiler.h"
#include "framework/util/PerfTimer.h"
#include "framework/util/Ratio.h"

#include "platform/system/Clock.h"
#include "platform/system/Debug.h"
#include "platform/system/Threads.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{

// A hand-driven clock installed for the test, with the time-stamp rate measured on it.
class ManualTime : public ::testing::Test
{
protected:
    // The rate is measured once and then kept, so it is forgotten here, after mScoped has
    // installed mClock. The next GetCPUSpeed then measures on this clock and not on one that an
    // earlier test used.
    ManualTime() : mScoped(mClock) { PerfTimer::ForgetCPUSpeed(); }
    // This body runs before the members are destroyed, so a rate measured on the manual clock does
    // not outlast the test.
    ~ManualTime() override { PerfTimer::ForgetCPUSpeed(); }

    // Declared before mScoped, which is built from it: members are destroyed in reverse order, so
    // the clock outlives its installation.
    Platform::ManualClock mClock;
    Platform::ScopedClock mScoped;
};

// A clock without a high-resolution counter.
class NoCounterClock : public Platform::ManualClock
{
public:
    // A frequency of 0 leaves GetCPUSpeed nothing to measure with; it then answers 1, as the CPU
    // speed test checks.
    Platform::LONGLONG PerformanceFrequency() override { return 0; }
};

} // namespace

TEST_F(ManualTime, TimerGrowsWhileRunningAndHoldsAfterStop)
{
    PerfTimer timer;
    EXPECT_EQ(timer.GetDuration(), 0.0);
    timer.Start();
    // 250500 microseconds must read as 250.5, so durations are milliseconds with their fraction
    // kept.
    mClock.AdvanceMicros(250500);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 250.5);
    mClock.AdvanceMs(750);
    // 250.5 + 750 = 1000.5: reading the duration of a running timer neither stops nor restarts it.
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 1000.5);
    timer.Stop();
    mClock.AdvanceMs(5000);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 1000.5);
    // The clock is 5 seconds past the first Stop. A second Stop must not take that time in.
    timer.Stop();
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 1000.5);
}

TEST_F(ManualTime, CPUSpeedIsTheTimeStampRateAndRestoresPriority)
{
    // A priority other than the normal one, so that the check below tells restoring the thread's
    // own priority from merely setting the normal one.
    Platform::SetThreadPriority(Platform::GetCurrentThread(), Platform::THREAD_PRIORITY_BELOW_NORMAL);
    constexpr std::int64_t kStampsPerSecond =
        Platform::ManualClock::kTimeStampPerMicrosecond * Platform::ManualClock::kPerformanceFrequency;
    EXPECT_EQ(PerfTimer::GetCPUSpeed(), kStampsPerSecond);
    EXPECT_EQ(Platform::GetThreadPriority(Platform::GetCurrentThread()),
              Platform::THREAD_PRIORITY_BELOW_NORMAL);
    // Kept: a second call does not measure again.
    std::int64_t before = mClock.Micros();
    EXPECT_EQ(PerfTimer::GetCPUSpeed(), kStampsPerSecond);
    EXPECT_EQ(mClock.Micros(), before);
    // The priority belongs to the thread and would otherwise carry over into the tests that run
    // after this one.
    Platform::SetThreadPriority(Platform::GetCurrentThread(), Platform::THREAD_PRIORITY_NORMAL);

    NoCounterClock noCounter;
    Platform::ScopedClock scoped(noCounter);
    // Without this the rate kept from mClock would be answered and the missing counter never
    // noticed. The fixture's destructor forgets the 1 in turn.
    PerfTimer::ForgetCPUSpeed();
    EXPECT_EQ(PerfTimer::GetCPUSpeed(), 1);
}

TEST_F(ManualTime, ProfilerWithoutSectionsReportsTheTotalTime)
{
    PerfProfiler::Start();
    EXPECT_TRUE(PerfProfiler::IsRunning());
    mClock.AdvanceMicros(12340);
    PerfProfiler::Stop();
    EXPECT_FALSE(PerfProfiler::IsRunning());
    EXPECT_EQ(PerfProfiler::GetResults(), "Total Time: 12.34\n");
}

TEST_F(ManualTime, ProfilerTimesOutermostIntervalsOfEachSection)
{
    PerfProfiler::BeginSection("Ignored"); // not running yet
    PerfProfiler::Start();
    // An end without a begin must leave no trace: the expected report has no line for this name.
    PerfProfiler::EndSection("Never begun");
    mClock.AdvanceMs(1);
    PerfProfiler::BeginSection("Draw");
    mClock.AdvanceMs(1);
    // Section names ignore case. The nested begin counts as a call but opens no interval of its
    // own.
    PerfProfiler::BeginSection("DRAW"); // the same section, nested
    mClock.AdvanceMs(1);
    // Closes only the nested level. The interval begun at the first "Draw" runs on to the next
    // end, 1 + 1 + 2 = 4 ms, which is the longest.
    PerfProfiler::EndSection("draw");
    mClock.AdvanceMs(2);
    PerfProfiler::EndSection("Draw");
    PerfProfiler::BeginSection("Update");
    mClock.AdvanceMs(1);
    PerfProfiler::EndSection("Update");
    PerfProfiler::BeginSection("Draw");
    mClock.AdvanceMs(1);
    PerfProfiler::EndSection("Draw");
    mClock.AdvanceMs(3);
    PerfProfiler::Stop();

    // The clock moves 10 ms in all. Draw has 4 + 1 = 5 ms, half of the total, and its 3 calls
    // include the nested one, so the average is 5 / 3 = 1.67 although only two intervals were
    // timed.
    EXPECT_EQ(PerfProfiler::GetResults(), "Total Time: 10.00\n"
                                          "Draw (3 calls, %50.00 time): 5.00 (1.67 avg, 4.00 longest)\n"
                                          "Update (1 calls, %10.00 time): 1.00 (1.00 avg, 1.00 longest)\n");

    // A new start forgets the sections.
    PerfProfiler::Start();
    mClock.AdvanceMs(2);
    PerfProfiler::Stop();
    EXPECT_EQ(PerfProfiler::GetResults(), "Total Time: 2.00\n");
}

TEST(Ratio, SetReducesByTheTruncatingDivisor)
{
    struct Case
    {
        int n, d, numerator, denominator;
    };
    // The divisor can be negative, which moves the sign to the numerator: 4/-6 divided by -2 gives
    // -2/3. A zero on one side reduces the other to 1, and 0/0 stays as it is instead of dividing
    // by zero.
    const Case cases[] = {
        {800, 600, 4, 3}, {4, 6, 2, 3},       {6, 0, 1, 0}, {0, 5, 0, 1}, {-4, 6, -2, 3},
        {4, -6, -2, 3},   {1280, 720, 16, 9}, {7, 7, 1, 1}, {0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        Vesk::Ratio ratio;
        ratio.Set(c.n, c.d);
        EXPECT_EQ(ratio.mNumerator, c.numerator) << c.n << "/" << c.d;
        EXPECT_EQ(ratio.mDenominator, c.denominator) << c.n << "/" << c.d;
    }
    EXPECT_EQ(Vesk::Ratio(), Vesk::Ratio(1, 1));
}

TEST(CriticalSection, ReentrantForItsOwnerExclusiveForOthers)
{
    Vesk::CriticalSection section;
    // Held to the end of the test, so the section is still owned here while the other thread tries
    // it.
    Vesk::CriticalSectionLock outer(section);
    {
        // The owner enters twice more, once through the lock class and once by the platform call.
        // A section that was not reentrant would hang here.
        Vesk::CriticalSectionLock inner(section);
        Platform::EnterCriticalSection(&section.mCriticalSection);
        Platform::LeaveCriticalSection(&section.mCriticalSection);
    }
    // Starts as true so that the test passes only if the thread ran and was refused.
    bool otherGotIt = true;
    std::thread other([&] {
        // It has to be the call that does not wait: a plain enter would block for ever, since this
        // thread joins the other one while it holds the section.
        otherGotIt = Platform::TryEnterCriticalSection(&section.mCriticalSection) != 0;
        if (otherGotIt)
            Platform::LeaveCriticalSection(&section.mCriticalSection);
    });
    other.join();
    EXPECT_FALSE(otherGotIt);
}

TEST(OutputDebug, FormatsSixteenBitTextAndSendsItsUtf8Form)
{
    std::string captured;
    // The sink refers to the local string, so it must be taken out again before the string goes
    // out of scope.
    Platform::SetDebugOutputSink([&](const std::string& text) { captured += text; });
    Vesk::OutputDebug(u"Application requests %4lu x %4lu [%2d:%2d]\n", 800UL, 600UL, 4, 3);
    // The accented letter stands both in the format and in the argument, and each must come out as
    // the two bytes C3 A9.
    Vesk::OutputDebug(u"%s \u00E9\n", u"caf\u00E9");
    Platform::SetDebugOutputSink({});
    EXPECT_EQ(captured, "Application requests  800 x  600 [ 4: 3]\n"
                        "caf\xC3\xA9 \xC3\xA9\n");
}

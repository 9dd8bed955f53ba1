// The hand-driven clock, the 32-bit wrap of the millisecond readings, and the time services
// following the clock in force.
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

namespace
{

using namespace Platform;

// Checks the clocks and the time services by exact readings where the clock is driven by hand, and
// by order alone where it is the real one. ManualClock starts at a count of microseconds and moves
// only through its advance and sleep calls. ScopedClock puts such a clock behind the global
// services for one scope, after which the system clock is in force again.
TEST(ManualClock, MovesOnlyWhenToldAndSleepAdvancesIt)
{
    ManualClock clock(5000); // 5 ms in
    EXPECT_EQ(clock.Milliseconds(), 5u);
    EXPECT_EQ(clock.Milliseconds(), 5u);

    clock.AdvanceMicros(2500);
    // 5000 + 2500 = 7500 microseconds; the millisecond reading drops the fraction.
    EXPECT_EQ(clock.Milliseconds(), 7u);
    EXPECT_EQ(clock.PerformanceCounter(), 7500);
    EXPECT_EQ(clock.PerformanceFrequency(), ManualClock::kPerformanceFrequency);
    EXPECT_EQ(clock.TimeStamp(), 7500u * ManualClock::kTimeStampPerMicrosecond);

    clock.Sleep(10);
    clock.Sleep(0);
    clock.AdvanceMs(3);
    // 7500 + 10000 + 0 + 3000 = 20500 microseconds. The advance is not a sleep, so the slept total
    // stays 10, while Sleep(0) still counts as a call.
    EXPECT_EQ(clock.Milliseconds(), 20u);
    EXPECT_EQ(clock.SleepCalls(), 2);
    EXPECT_EQ(clock.SleptMs(), 10);
}

TEST(ManualClock, MillisecondsWrapAt32Bits)
{
    constexpr std::int64_t kWrapMs = std::int64_t(1) << 32;
    // Two milliseconds short of the wrap, times 1000 because the constructor takes microseconds.
    ManualClock clock((kWrapMs - 2) * 1000);
    EXPECT_EQ(clock.Milliseconds(), 0xFFFFFFFEu);
    clock.AdvanceMs(1);
    EXPECT_EQ(clock.Milliseconds(), 0xFFFFFFFFu);
    clock.AdvanceMs(1);
    EXPECT_EQ(clock.Milliseconds(), 0u);
    clock.AdvanceMs(5);
    EXPECT_EQ(clock.Milliseconds(), 5u);
    // Differences taken in 32 bits stay right across the wrap, as the program takes them.
    DWORD before = 0xFFFFFFF0u;
    // 5 - 0xFFFFFFF0 modulo 2^32 is 16 + 5 = 21.
    EXPECT_EQ(static_cast<DWORD>(clock.Milliseconds() - before), 21u);
}

TEST(Clock, ServicesReadTheInstalledClock)
{
    ManualClock clock(1234567);
    {
        ScopedClock installed(clock);
        EXPECT_EQ(&GetClock(), &clock);
        EXPECT_EQ(timeGetTime(), 1234u);
        EXPECT_EQ(GetTickCount(), 1234u);
        LONGLONG count = 0;
        LONGLONG frequency = 0;
        ASSERT_TRUE(QueryPerformanceCounter(&count));
        ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
        EXPECT_EQ(count, 1234567);
        EXPECT_EQ(frequency, 1000000);
        EXPECT_EQ(ReadTimeStampCounter(), 1234567u * 1000u);

        Sleep(100); // returns at once: the hand-driven clock only moves
        // 1234567 + 100000 = 1334567 microseconds.
        EXPECT_EQ(timeGetTime(), 1334u);
        EXPECT_EQ(clock.SleepCalls(), 1);
    }
    // Back on the system clock.
    EXPECT_NE(&GetClock(), &clock);
    EXPECT_NE(dynamic_cast<SystemClock*>(&GetClock()), nullptr);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(SystemClock, CountersRunForward)
{
    SystemClock clock;
    EXPECT_EQ(clock.PerformanceFrequency(), 1000000000);
    LONGLONG first = clock.PerformanceCounter();
    ULONGLONG firstStamp = clock.TimeStamp();
    // Two readings may fall on the same tick, so equality has to pass.
    EXPECT_GE(clock.PerformanceCounter(), first);
    EXPECT_GE(clock.TimeStamp(), firstStamp);
}

TEST(Clock, TimerPeriodRequests)
{
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
}

} // namespace

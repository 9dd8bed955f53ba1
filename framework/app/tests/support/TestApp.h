// Test applications of the application class: a clock driven by hand, a display stand-in that
// presents frames (waiting for a vertical blank or not), and counters of what the loop did.
#pragma once

#include "framework/app/VeskAppBase.h"
#include "platform/system/Clock.h"
#include "platform/system/Threads.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Testing
{

// The clock the tests start at: far from 0, which the loop reads as "not sampled yet".
inline constexpr std::int64_t kClockStartMicros = 10'000'000;

// An application whose loop runs on the hand-driven clock. Drawing presents a frame: with
// waitsForVBlank the present lasts until the next refresh of a display of vsyncRefreshRate Hz,
// otherwise presentMicros. Every pump step costs stepMicros, so a loop that never sleeps still
// moves time on.
class LoopApp : public Vesk::VeskAppBase
{
public:
    explicit LoopApp(Platform::ManualClock& clock) : mClock(clock)
    {
        primaryThreadId = Platform::GetCurrentThreadId();
    }

    bool UpdateStep(bool* updated) override
    {
        mClock.AdvanceMicros(stepMicros);
        return VeskAppBase::UpdateStep(updated);
    }

    void Update() override
    {
        VeskAppBase::Update();
        events.push_back('U');
        mClock.AdvanceMicros(updateMicros);
        if (onUpdate)
            onUpdate();
    }

    bool DrawDirty() override
    {
        events.push_back('D');
        if (waitsForVBlank)
        {
            std::int64_t period = 1'000'000 / vsyncRefreshRate;
            std::int64_t now = mClock.Micros();
            mClock.SetMicros((now / period + 1) * period);
        }
        else
        {
            mClock.AdvanceMicros(presentMicros);
        }
        ++drawCount;
        drawSkipped = false;
        AccumulateElapsedTime();
        updatedSinceDraw = false;
        return true;
    }

    void LoadingThreadProc() override
    {
        if (loadingBody)
            loadingBody();
    }

    void LoadingThreadCompleted() override { ++loadingCompletedHooks; }

    // Runs pump steps until the clock has moved on by the given time.
    void RunForMs(std::int64_t ms)
    {
        std::int64_t end = mClock.Micros() + ms * 1000;
        bool updated = false;
        while (mClock.Micros() < end)
            UpdateStep(&updated);
    }

    // The longest run of updates between two draws in the events so far.
    int LongestUpdateRun() const
    {
        int longest = 0;
        int run = 0;
        for (char e : events)
        {
            run = e == 'U' ? run + 1 : 0;
            longest = run > longest ? run : longest;
        }
        return longest;
    }

    std::int64_t stepMicros = 50;
    std::int64_t updateMicros = 0;
    std::int64_t presentMicros = 1000;
    bool waitsForVBlank = false;
    std::vector<char> events;
    std::function<void()> onUpdate;
    std::function<void()> loadingBody;
    int loadingCompletedHooks = 0;

private:
    Platform::ManualClock& mClock;
};

} // namespace Testing

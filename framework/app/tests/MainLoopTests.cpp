// The main loop on a hand-driven clock: fixed-step updates at each game speed, the cap on
// updates in a row, stalls, vsync pacing and its give-up, deferred widget deletion at each loop
// nesting, shut-down requests from the loading thread, and the paused and idle-paused loops
// that handle input and sleep without updating.
#include "framework/app/tests/support/TestApp.h"
#include "framework/app/tests/support/WindowApp.h"

#include "framework/widgets/Widget.h"
#include "platform/system/Clock.h"
#include "platform/system/Debug.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using Testing::LoopApp;

class MainLoopTest : public ::testing::Test
{
protected:
    MainLoopTest() : mScoped(mClock), mApp(std::make_unique<LoopApp>(mClock))
    {
        // Loading has finished: the loop runs as it does in the game.
        mApp->loadingThreadCompleted = true;
    }

    Platform::ManualClock mClock{Testing::kClockStartMicros};
    Platform::ScopedClock mScoped;
    std::unique_ptr<LoopApp> mApp;
};

struct SpeedCase
{
    double multiplier;
    int updatesPerSecond;
};

class UpdatesPerSecond : public MainLoopTest, public ::testing::WithParamInterface<SpeedCase>
{
};

TEST_P(UpdatesPerSecond, FollowTheSpeedFactor)
{
    mApp->updateMultiplier = GetParam().multiplier;
    mApp->RunForMs(1000);
    int before = mApp->updateCount;
    mApp->RunForMs(2000);
    EXPECT_NEAR(mApp->updateCount - before, 2 * GetParam().updatesPerSecond, 2);
    // The loop waits by sleeping, never by spinning.
    EXPECT_GT(mApp->sleepCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Speeds, UpdatesPerSecond,
                         ::testing::Values(SpeedCase{0.25, 25}, SpeedCase{0.5, 50}, SpeedCase{1.0, 100},
                                           SpeedCase{1.5, 150}, SpeedCase{2.0, 200}, SpeedCase{4.0, 400}));

struct RunCase
{
    double multiplier;
    bool loadingDone;
    int longestRun;
};

class UpdatesInRow : public MainLoopTest, public ::testing::WithParamInterface<RunCase>
{
};

// Updates that take as long as the time they stand for never let the backlog drain: only the
// cap makes room for a draw, and only once loading has been handled.
TEST_P(UpdatesInRow, AreCappedOnceLoadingIsHandled)
{
    const RunCase& c = GetParam();
    mApp->updateMultiplier = c.multiplier;
    mApp->loadingThreadCompleted = c.loadingDone;
    mApp->updateMicros = static_cast<std::int64_t>(10'000 / c.multiplier);
    mApp->RunForMs(3000);
    if (c.loadingDone)
    {
        EXPECT_EQ(mApp->LongestUpdateRun(), c.longestRun);
    }
    else
    {
        EXPECT_GE(mApp->LongestUpdateRun(), c.longestRun);
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, UpdatesInRow,
                         ::testing::Values(RunCase{1.0, true, 10}, RunCase{2.0, true, 20},
                                           RunCase{0.5, true, 5}, RunCase{1.5, true, 15},
                                           RunCase{1.0, false, 100}));

TEST_F(MainLoopTest, LongStallGivesOneUpdate)
{
    mApp->RunForMs(1000);
    int before = mApp->updateCount;
    int sleepsBefore = mApp->sleepCount;
    mClock.AdvanceMs(5000);
    bool updated = false;
    while (mApp->sleepCount == sleepsBefore)
        mApp->UpdateStep(&updated);
    EXPECT_EQ(mApp->updateCount - before, 1);

    // Afterwards the game goes on at its normal rate, without catching up.
    before = mApp->updateCount;
    mApp->RunForMs(1000);
    EXPECT_NEAR(mApp->updateCount - before, 100, 1);
}

struct VsyncCase
{
    const char* name;
    int refreshRate;
    bool fullScreen;
    bool waitsForVBlank;
    bool givesUp;
    int drawsPerSecond;
};

class VsyncPacing : public MainLoopTest, public ::testing::WithParamInterface<VsyncCase>
{
};

TEST_P(VsyncPacing, HoldsOneHundredUpdatesPerSecond)
{
    const VsyncCase& c = GetParam();
    mApp->vsyncUpdates = true;
    mApp->vsyncRefreshRate = c.refreshRate;
    mApp->physicallyWindowed = !c.fullScreen;
    mApp->waitsForVBlank = c.waitsForVBlank;
    mApp->RunForMs(5000);
    EXPECT_EQ(mApp->vsyncBroken, c.givesUp);

    int updates = mApp->updateCount;
    int draws = mApp->drawCount;
    mApp->RunForMs(2000);
    EXPECT_NEAR(mApp->updateCount - updates, 200, 3);
    if (c.drawsPerSecond > 0)
    {
        EXPECT_NEAR(mApp->drawCount - draws, 2 * c.drawsPerSecond, 3);
    }
    // Once given up, vsync-locked updating never comes back in the run.
    EXPECT_EQ(mApp->vsyncBroken, c.givesUp);
}

INSTANTIATE_TEST_SUITE_P(Displays, VsyncPacing,
                         ::testing::Values(VsyncCase{"FullScreen100Hz", 100, true, true, false, 100},
                                           VsyncCase{"FullScreen60Hz", 60, true, true, false, 60},
                                           VsyncCase{"NoVBlankWait", 100, true, false, true, 0},
                                           VsyncCase{"WindowedNoVBlankWait", 100, false, false, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainLoopTest, VsyncGivesUpWithinAFewHundredUpdates)
{
    mApp->vsyncUpdates = true;
    mApp->physicallyWindowed = false;
    mApp->waitsForVBlank = false;
    bool updated = false;
    while (!mApp->vsyncBroken && mApp->updateCount < 1000)
        mApp->UpdateStep(&updated);
    // The first check only starts the count; three hits in a row follow.
    EXPECT_EQ(mApp->updateCount, 400);
}

// A widget that notes its deletion.
class TrackedWidget : public Vesk::Widget
{
public:
    explicit TrackedWidget(bool& deleted) : mDeleted(deleted) {}
    ~TrackedWidget() override { mDeleted = true; }

private:
    bool& mDeleted;
};

TEST_F(MainLoopTest, NestedLoopDeletesOnlyItsOwnWidgets)
{
    bool outerQueued = false;
    bool innerQueued = false;
    bool outerDeleted = false;
    bool innerDeleted = false;
    bool innerDeletedByNestedLoop = false;
    bool outerAliveAfterNestedLoop = false;
    mApp->onUpdate = [&]() {
        if (mApp->stepNesting == 2 && !innerQueued)
        {
            innerQueued = true;
            mApp->SafeDeleteWidget(new TrackedWidget(innerDeleted));
            return;
        }
        if (mApp->stepNesting != 1 || outerQueued)
            return;
        // The outer update queues a widget and runs a modal loop, as a dialog does.
        outerQueued = true;
        mApp->SafeDeleteWidget(new TrackedWidget(outerDeleted));
        for (int i = 0; i < 3; ++i)
            mApp->UpdateUntilTick();
        innerDeletedByNestedLoop = innerDeleted;
        outerAliveAfterNestedLoop = !outerDeleted;
    };
    mApp->RunForMs(100);
    ASSERT_TRUE(innerQueued);
    EXPECT_TRUE(innerDeletedByNestedLoop);
    EXPECT_TRUE(outerAliveAfterNestedLoop);
    EXPECT_TRUE(outerDeleted);
    EXPECT_TRUE(mApp->safeDeleteList.empty());
}

TEST_F(MainLoopTest, ShutdownFromLoadingThreadActsAtNextProcessTiming)
{
    mApp->loadingThreadCompleted = false;
    mApp->loadingBody = [this]() { mApp->Shutdown(); };
    mApp->StartLoadingThread();
    mApp->WaitForLoadingThread();
    EXPECT_TRUE(mApp->pendingShutdown);
    EXPECT_FALSE(mApp->shutdown);

    mApp->pumpState = 1;
    mApp->ProcessTiming(true);
    EXPECT_TRUE(mApp->shutdown);
    // Every loop unwinds.
    bool updated = false;
    EXPECT_FALSE(mApp->UpdateStep(&updated));
}

TEST_F(MainLoopTest, LoadingCompletionIsHandledOnceAndRecorded)
{
    mApp->recordingDemo = true;
    mApp->StartDemoStream();
    mApp->throttleWhileLoading = true;
    mApp->updateCount = 3;
    mApp->demoNextRecordTime = 3;
    EXPECT_TRUE(mApp->ReadyToUpdate());
    EXPECT_TRUE(mApp->ReadyToUpdate());
    EXPECT_EQ(mApp->loadingCompletedHooks, 1);
    EXPECT_TRUE(mApp->loadingCompletedHandled);
    EXPECT_FALSE(mApp->throttleWhileLoading);
    EXPECT_EQ(mApp->updateCount, 5);

    // One record of the completion, at the update where it was handled.
    Vesk::Buffer& stream = mApp->demoBuffer;
    EXPECT_EQ(stream.ReadNumBits(4, false), 0);
    EXPECT_EQ(stream.ReadNumBits(1, false), 0);
    EXPECT_EQ(stream.ReadNumBits(5, false), Vesk::kDemoLoadingCompleted);
    EXPECT_TRUE(stream.AtEnd());
}

// The loop of an application with its window, on the hand-driven clock: what the pump takes
// from the window's queue reaches the widgets.
class HoldingLoopTest : public ::testing::Test
{
protected:
    HoldingLoopTest()
    {
        mApp.Start();
        mApp.Pump();
        mApp.widget.calls.clear();
    }
    ~HoldingLoopTest() override
    {
        // Process-wide state that this test changes.
        Vesk::idlePause = false;
        Platform::SetScreenSaverSettings(false, 0, false);
    }

    void Steps(int count)
    {
        bool updated = false;
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(mApp.UpdateStep(&updated));
    }

    // Characters the widget was handed.
    std::u16string Typed() const
    {
        std::u16string text;
        for (const auto& call : mApp.widget.Of("char"))
            text += static_cast<char16_t>(call.a);
        return text;
    }

    Platform::ManualClock mClock{Testing::kClockStartMicros};
    Platform::ScopedClock mScoped{mClock};
    Testing::WindowApp mApp;
};

TEST_F(HoldingLoopTest, PausedLoopHandlesInputAndSleepsButNeverUpdates)
{
    mApp.loadingThreadCompleted = true;
    mApp.paused = true;
    Steps(20);
    Platform::PostMessageW(mApp.mainWindow, Platform::WM_CHAR, 'p', 0);
    const int sleeps = mClock.SleepCalls();
    Steps(50);
    EXPECT_EQ(Typed(), u"p");
    EXPECT_GE(mClock.SleepCalls() - sleeps, 10) << "a paused loop waits by sleeping";
    EXPECT_EQ(mApp.updateCount, 0);
    // The hook of finished loading still ran.
    EXPECT_TRUE(mApp.loadingCompletedHandled);

    mApp.paused = false;
    const int updates = mApp.updateCount;
    Steps(50);
    EXPECT_GT(mApp.updateCount, updates);
}

TEST_F(HoldingLoopTest, IdlePauseSleepsHandlesInputAndEndsWithIt)
{
    mApp.loadingThreadCompleted = true;
    Platform::SetScreenSaverSettings(true, 5, false);
    mApp.lastInputTick = Platform::GetTickCount();
    bool updated = false;
    for (int i = 0; i < 20000 && !Vesk::idlePause; ++i)
        mApp.UpdateStep(&updated);
    ASSERT_TRUE(Vesk::idlePause);

    const int sleeps = mClock.SleepCalls();
    const int updates = mApp.updateCount;
    Steps(200);
    EXPECT_GE(mClock.SleepCalls() - sleeps, 50) << "an idle-paused loop waits by sleeping";
    EXPECT_EQ(mApp.updateCount, updates);

    // Input is still handled, and ends the pause at the next idle check.
    Platform::PostMessageW(mApp.mainWindow, Platform::WM_CHAR, 'a', 0);
    Steps(300);
    EXPECT_EQ(Typed(), u"a");
    EXPECT_FALSE(Vesk::idlePause);
    EXPECT_GT(mApp.updateCount, updates);
}

TEST_F(HoldingLoopTest, IdlePauseBeforeLoadingCompletedStillRunsTheHook)
{
    Platform::SetScreenSaverSettings(true, 5, false);
    mClock.AdvanceMs(10000);
    Vesk::idlePause = true;
    mApp.loadingThreadCompleted = true;
    Steps(20);
    Platform::PostMessageW(mApp.mainWindow, Platform::WM_CHAR, 'q', 0);
    const int sleeps = mClock.SleepCalls();
    Steps(50);
    EXPECT_TRUE(mApp.loadingCompletedHandled);
    EXPECT_EQ(Typed(), u"q");
    EXPECT_GE(mClock.SleepCalls() - sleeps, 10);
}

struct StatisticsCase
{
    int draws;
    int drawTime;
    int bltTime;
    const char* fpsLine;
};

class RunStatistics : public MainLoopTest, public ::testing::WithParamInterface<StatisticsCase>
{
};

TEST_P(RunStatistics, AverageFpsOnlyWhenSomethingWasDrawn)
{
    std::string output;
    Platform::SetDebugOutputSink([&output](const std::string& text) { output += text; });
    mApp->drawCount = GetParam().draws;
    mApp->drawTime = GetParam().drawTime;
    mApp->lastScreenBltTime = GetParam().bltTime;
    mApp->updateCount = 250;
    Platform::DWORD start = Platform::timeGetTime();
    mClock.AdvanceMs(2500);
    mApp->PrintRunStatistics(start);
    Platform::SetDebugOutputSink({});

    EXPECT_NE(output.find("Seconds       = 2.5\r\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Update Count  = 250\r\n"), std::string::npos) << output;
    std::string fps = GetParam().fpsLine;
    if (fps.empty())
    {
        EXPECT_EQ(output.find("Avg FPS"), std::string::npos) << output;
    }
    else
    {
        EXPECT_NE(output.find(fps), std::string::npos) << output;
    }
}

INSTANTIATE_TEST_SUITE_P(Draws, RunStatistics,
                         ::testing::Values(StatisticsCase{0, 0, 0, ""},
                                           StatisticsCase{50, 900, 100, "Avg FPS       = 50\r\n"},
                                           StatisticsCase{7, 0, 3, "Avg FPS       = 2333\r\n"}));

} // namespace

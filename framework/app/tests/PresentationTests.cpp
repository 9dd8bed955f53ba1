// Drawing and presentation headless, on a hand-driven clock: an unchanged screen is still
// presented once a second, the frame-rate overlay is drawn into the frame, a lost display is
// re-initialised and presents again, the idle pause stops drawing until input comes, and the
// display settings a demo records read back as written.
#include "framework/app/tests/support/TestApp.h"
#include "framework/app/tests/support/WindowApp.h"

#include "graphics/display/DDInterface.h"
#include "platform/system/Clock.h"
#include "platform/directdraw/DirectDraw.h"
#include "platform/directdraw/FramePresenter.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

namespace
{

using namespace Platform;

class PresentationTest : public ::testing::Test
{
protected:
    PresentationTest()
    {
        mApp.Start();
        mApp.Pump();
    }
    ~PresentationTest() override { ClearDirectDrawFailures(); }

    int Presented() const { return GetLastPresentedFrame().count; }

    ManualClock mClock{Testing::kClockStartMicros};
    ScopedClock mScoped{mClock};
    Testing::WindowApp mApp;
};

TEST_F(PresentationTest, AnUnchangedScreenIsStillPresentedOnceASecond)
{
    ASSERT_TRUE(mApp.DrawDirty()); // everything is dirty after the window was made
    const int presented = Presented();
    mClock.AdvanceMs(500);
    EXPECT_FALSE(mApp.DrawDirty());
    EXPECT_TRUE(mApp.drawSkipped);
    EXPECT_EQ(Presented(), presented);
    mClock.AdvanceMs(600);
    EXPECT_TRUE(mApp.DrawDirty());
    EXPECT_EQ(Presented(), presented + 1);
    // A dirty widget is drawn at once.
    mApp.widget.MarkDirty();
    EXPECT_TRUE(mApp.DrawDirty());
}

TEST_F(PresentationTest, TheFrameRateOverlayIsDrawnIntoTheFrame)
{
    mApp.showPerfOverlay = true;
    for (int i = 0; i < 3; ++i)
    {
        mApp.forceDraw = true;
        mClock.AdvanceMs(400);
        ASSERT_TRUE(mApp.DrawDirty());
    }
    PresentedFrame frame = GetLastPresentedFrame();
    ASSERT_EQ(frame.width, 800);
    // The overlay is an opaque black box at the bottom right with light text in it.
    int light = 0;
    int black = 0;
    for (int y = 600 - 10 - 14; y < 600 - 10; ++y)
    {
        for (int x = 800 - 10 - 50; x < 800 - 10; ++x)
        {
            const std::uint32_t pixel =
                frame.pixels[static_cast<std::size_t>(y * frame.width + x)] & 0xFFFFFF;
            light += (pixel & 0xFF) >= 0xC0 ? 1 : 0;
            black += pixel == 0 ? 1 : 0;
        }
    }
    EXPECT_GT(light, 10);
    EXPECT_GT(black, 200);
}

TEST_F(PresentationTest, ALostDisplayIsRecoveredAndPresentsAgain)
{
    ASSERT_TRUE(mApp.DrawDirty());
    const int presented = Presented();
    FailDirectDrawCall("Blt", DDERR_SURFACELOST);
    mApp.forceDraw = true;
    mClock.AdvanceMs(20);
    mApp.DrawDirty();
    EXPECT_TRUE(Vesk::redrawFailed);

    // The next draw retries: the display is made again, the screen image handed on and every
    // widget marked for drawing.
    mClock.AdvanceMs(20);
    EXPECT_FALSE(mApp.DrawDirty());
    EXPECT_TRUE(mApp.display->initialized);
    EXPECT_EQ(mApp.widgetManager->image, static_cast<Vesk::Image*>(mApp.display->GetScreenImage()));
    mClock.AdvanceMs(20);
    EXPECT_TRUE(mApp.DrawDirty());
    EXPECT_FALSE(Vesk::redrawFailed);
    EXPECT_GT(Presented(), presented);
}

TEST_F(PresentationTest, TheIdlePauseWaitsForInput)
{
    SetScreenSaverSettings(true, 5, false);
    mApp.lastInputTick = GetTickCount();
    ASSERT_TRUE(mApp.DrawDirty());
    mClock.AdvanceMs(3500); // past the time-out less 2 seconds
    mApp.forceDraw = true;
    EXPECT_FALSE(mApp.DrawDirty());
    EXPECT_TRUE(Vesk::idlePause);
    EXPECT_FALSE(mApp.ReadyToUpdate());

    mClock.AdvanceMs(1000);
    mApp.Deliver(WM_TIMER, 100, 0); // the timer pass that input is stamped with
    mApp.Deliver(WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(mApp.DrawDirty());
    EXPECT_FALSE(Vesk::idlePause);
    SetScreenSaverSettings(false, 0, false);
}

struct DisplaySettingsCase
{
    bool windowed;
    int refreshRate;
};

// A replay takes the display settings from the record that every display set-up writes.
TEST_F(PresentationTest, TheDisplaySettingsRecordReadsBackAsWritten)
{
    auto readBack = [this](DisplaySettingsCase c) {
        SCOPED_TRACE(c.refreshRate);
        mApp.demoBuffer.RewindRead();
        mApp.demoNextRecordTime = mApp.updateCount;
        mApp.demoNeedRecord = true;
        ASSERT_TRUE(mApp.DemoReadTime());
        EXPECT_EQ(mApp.demoCommand, Vesk::kDemoDisplaySettings);
        mApp.isWindowed = !c.windowed;
        mApp.vsyncRefreshRate = 0;
        mApp.DemoReadDisplaySettings();
        EXPECT_EQ(mApp.isWindowed, c.windowed);
        EXPECT_EQ(mApp.vsyncRefreshRate, c.refreshRate);
        EXPECT_TRUE(mApp.demoBuffer.AtEnd());
        EXPECT_FALSE(mApp.demoBuffer.ReadOverrun());
    };
    auto startRecording = [this]() {
        mApp.demoBuffer.Clear();
        mApp.demoNextRecordTime = mApp.updateCount;
    };

    startRecording();
    mApp.recordingDemo = true;
    ASSERT_EQ(mApp.InitDisplay(), Vesk::RESULT_OK);
    mApp.recordingDemo = false;
    readBack({true, mApp.display->refreshRate});

    for (DisplaySettingsCase c :
         {DisplaySettingsCase{false, 100}, DisplaySettingsCase{true, 255}, DisplaySettingsCase{false, 1}})
    {
        startRecording();
        mApp.isWindowed = c.windowed;
        mApp.vsyncRefreshRate = c.refreshRate;
        mApp.DemoWriteDisplaySettings();
        readBack(c);
    }
    mApp.isWindowed = true;
}

} // namespace

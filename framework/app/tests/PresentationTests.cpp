// Drawing and presentation headless, on a hand-driven clock: an unchanged screen is still
// presented once a second, the frame-rate overlay is drawn into the frame, a lost display is
// re-initialised and presents again, the idle pause stops drawing until input comes, and the
// display settings a demo records read back as written. Full screen on a desktop wider than the
// frame shows the whole frame scaled between black bars, and the pointer maps onto it.
#include "framework/app/tests/support/TestApp.h"
#include "framework/app/tests/support/WindowApp.h"

#include "graphics/display/D3DInterface.h"
#include "graphics/display/DDInterface.h"
#include "graphics/draw/Graphics.h"
#include "platform/directdraw/DirectDraw.h"
#include "platform/directdraw/FramePresenter.h"
#include "platform/system/Clock.h"
#include "platform/window/Desktop.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

// A widget that fills its area, and keeps the calls it gets.
class FilledWidget : public Testing::RecordingWidget
{
public:
    void Draw(Vesk::Graphics* g) override
    {
        g->SetColor(Vesk::Color(0x20, 0xC0, 0x40));
        g->FillRect(0, 0, width, height);
        g->SetColor(Vesk::Color(0xF0, 0x20, 0x20));
        g->FillRect(700, 520, 40, 40);
    }
};

// A 3D full screen on a 1280 x 800 desktop takes the desktop's mode and shows the 800 x 600
// frame in (107, 0, 1066, 800): the whole frame, not its top-left part drawn past the surface's
// edges, and a click where the player sees a frame point arrives at that point.
TEST_F(PresentationTest, AWidescreenFullScreenShowsTheWholeFrameAndMapsThePointerOntoIt)
{
    SetDesktopMode(DesktopMode{1280, 800});
    FilledWidget filled;
    filled.Resize(0, 0, mApp.width, mApp.height);
    mApp.widgetManager->AddWidget(&filled);
    struct Cleanup
    {
        Testing::WindowApp& app;
        FilledWidget& widget;
        ~Cleanup()
        {
            app.widgetManager->RemoveWidget(&widget);
            ResetDesktopMode();
        }
    } cleanup{mApp, filled};

    mApp.display->is3D = true;
    mApp.physicallyWindowed = false;
    ASSERT_EQ(mApp.InitDisplay(), Vesk::RESULT_OK) << mApp.display->errorText;
    ASSERT_TRUE(mApp.display->widescreen);
    ASSERT_EQ(mApp.display->presentationRect, Vesk::Rect<int>(107, 0, 1066, 800));
    // The 3D device draws on the 800 x 600 drawing surface, whatever the window's size.
    ASSERT_NE(mApp.display->renderer, nullptr);
    EXPECT_EQ(mApp.display->renderer->viewport.dwWidth, 800u);
    EXPECT_EQ(mApp.display->renderer->viewport.dwHeight, 600u);
    mApp.widgetManager->image = mApp.display->GetScreenImage();
    mApp.widgetManager->MarkAllDirty();
    ASSERT_TRUE(mApp.DrawDirty());

    const PresentedFrame frame = GetLastPresentedFrame();
    ASSERT_EQ(frame.width, 1280);
    ASSERT_EQ(frame.height, 800);
    auto at = [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y) * 1280 + x] & 0xFFFFFFu; };
    // The fill as the full-screen mode's 16-bit pixels keep it.
    auto filledAt = [&](int x, int y) {
        const std::uint32_t c = at(x, y);
        return std::abs(static_cast<int>(c >> 16) - 0x20) <= 8 &&
               std::abs(static_cast<int>((c >> 8) & 0xFF) - 0xC0) <= 8 &&
               std::abs(static_cast<int>(c & 0xFF) - 0x40) <= 8;
    };
    // The frame's four corners inside the presentation rectangle, the bars beside it black.
    for (auto [x, y] : {std::pair{109, 2}, std::pair{1170, 2}, std::pair{109, 797}, std::pair{1170, 797}})
        EXPECT_TRUE(filledAt(x, y)) << x << ", " << y << ": " << std::hex << at(x, y);
    // The red square at (700, 520, 40, 40) where the scaled frame shows it.
    EXPECT_EQ(at(107 + 720 * 1066 / 800, 540 * 800 / 600) >> 16, 0xF7u);
    EXPECT_TRUE(filledAt(107 + 690 * 1066 / 800, 540 * 800 / 600));
    EXPECT_EQ(at(50, 400), 0u);
    EXPECT_EQ(at(1230, 400), 0u);

    // The frame's points (100, 100) and (700, 500) where the display shows them.
    struct Click
    {
        int x, y, frameX, frameY;
    };
    for (Click c : {Click{107 + 1066 * 100 / 800 + 1, 800 * 100 / 600 + 1, 100, 100},
                    Click{107 + 1066 * 700 / 800 + 1, 800 * 500 / 600 + 1, 700, 500}})
    {
        filled.calls.clear();
        mApp.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        const auto downs = filled.Of("down");
        ASSERT_EQ(downs.size(), 1u) << c.x << ", " << c.y;
        EXPECT_EQ(downs[0].a, c.frameX);
        EXPECT_EQ(downs[0].b, c.frameY);
        // The release waits for the update after its press.
        mApp.Update();
        mApp.Deliver(WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
    }
}

} // namespace

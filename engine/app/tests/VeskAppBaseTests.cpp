// The engine's application class: the time scale from the cheat digits (also through the real
// loop on a hand-driven clock), the extra passes over the widget tree for full and fractional
// updates, F4 and the screen-mode switch without an editor, the drawing context after a display
// rebuild, and the video-memory probe.
#include "engine/app/VeskAppBase.h"
#include "engine/app/tests/support/EngineAppTestSupport.h"

#include "engine/render/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/directdraw/DirectDraw.h"
#include "platform/system/Clock.h"
#include "platform/system/Threads.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowMessages.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Testing::CountingWidget;
using Testing::EngineTestApp;

// Every test runs without an editor: the library folder holds none.
class EngineAppTest : public ::testing::Test
{
protected:
    EngineAppTest()
    {
        Platform::SetLibraryFolder(empty.Str());
        app = std::make_unique<EngineTestApp>();
        app->widgetManager->AddWidget(&widget);
    }
    ~EngineAppTest() override
    {
        if (app)
            app->widgetManager->RemoveWidget(&widget);
        app.reset();
        Platform::SetLibraryFolder("");
    }

    void Hold(std::initializer_list<char> keys)
    {
        app->widgetManager->keyDown.fill(false);
        for (char key : keys)
            app->widgetManager->keyDown[static_cast<std::size_t>(key)] = true;
    }

    Testing::TempFolder empty;
    Testing::ScratchDataFolder data;
    std::unique_ptr<EngineTestApp> app;
    CountingWidget widget;
};

TEST_F(EngineAppTest, CheatDigitsSetTheTimeScale)
{
    struct Case
    {
        bool cheat;
        std::initializer_list<char> held;
        int scale;
    };
    const Case cases[] = {
        {false, {}, 1},    {false, {'5'}, 1},      {false, {'0', '9'}, 1}, {true, {}, 1},
        {true, {'1'}, 1},  {true, {'2'}, 2},       {true, {'5'}, 5},       {true, {'9'}, 9},
        {true, {'0'}, 10}, {true, {'0', '5'}, 10}, {true, {'9', '3'}, 9},  {true, {'A', '4'}, 4},
    };
    for (const Case& c : cases)
    {
        app->cheatMode = c.cheat;
        Hold(c.held);
        int games = app->gameUpdates;
        int widgets = widget.updates;
        app->StepFrame(-1.0f);
        EXPECT_EQ(app->timeScale, c.scale) << c.cheat << " " << c.held.size();
        // The game's update once; the tree once through it and once more per extra pass.
        EXPECT_EQ(app->gameUpdates - games, 1);
        EXPECT_EQ(widget.updates - widgets, c.scale);
    }
}

TEST_F(EngineAppTest, FractionalStepsPassTheFractionOn)
{
    app->vsyncUpdates = true;
    app->cheatMode = true;
    Hold({'3'});
    app->UpdateF(0.25f);
    EXPECT_EQ(app->gameUpdates, 0);
    EXPECT_EQ(widget.updates, 0);
    // The framework's fractional update once, then two direct passes.
    EXPECT_EQ(widget.fractionalUpdates, 3);
    EXPECT_EQ(widget.lastFraction, 0.25f);
    EXPECT_EQ(app->updateCount, 0);
}

TEST_F(EngineAppTest, ExtraPassesWalkTheWholeTreeBottomFirst)
{
    std::vector<std::string> order;
    CountingWidget child;
    CountingWidget grandchild;
    CountingWidget top;
    widget.name = "bottom";
    child.name = "child";
    grandchild.name = "grandchild";
    top.name = "top";
    for (CountingWidget* w : {&widget, &child, &grandchild, &top})
        w->log = &order;
    widget.AddWidget(&child);
    child.AddWidget(&grandchild);
    app->widgetManager->AddWidget(&top);
    // A widget that takes a sibling out while the pass runs: the pass goes on safely.
    child.onUpdate = [&] { app->widgetManager->RemoveWidget(&top); };

    int countBefore = app->widgetManager->updateCount;
    app->UpdateWidgetTree(app->widgetManager, -1.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"bottom", "child", "grandchild"}));
    // No update count of the manager advances: the pass calls the widgets directly.
    EXPECT_EQ(app->widgetManager->updateCount, countBefore);
    EXPECT_EQ(app->updateCount, 0);
    child.RemoveWidget(&grandchild);
    widget.RemoveWidget(&child);
}

// An application whose loop runs on the hand-driven clock, as the framework's loop tests do.
class LoopingApp : public EngineTestApp
{
public:
    explicit LoopingApp(Platform::ManualClock& clock) : mClock(clock)
    {
        primaryThreadId = Platform::GetCurrentThreadId();
        loadingThreadCompleted = true;
    }
    bool UpdateStep(bool* updated) override
    {
        mClock.AdvanceMicros(50);
        return Vesk::VeskAppBase::UpdateStep(updated);
    }
    bool DrawDirty() override
    {
        mClock.AdvanceMicros(1000);
        drawSkipped = false;
        AccumulateElapsedTime();
        updatedSinceDraw = false;
        return true;
    }
    void RunForMs(std::int64_t ms)
    {
        std::int64_t end = mClock.Micros() + ms * 1000;
        bool updated = false;
        while (mClock.Micros() < end)
            UpdateStep(&updated);
    }

private:
    Platform::ManualClock& mClock;
};

TEST(EngineAppLoop, HeldDigitsSpeedTheGameUpOnTheHandDrivenClock)
{
    Testing::TempFolder empty;
    Testing::ScratchDataFolder data;
    Platform::SetLibraryFolder(empty.Str());
    Platform::ManualClock clock{10'000'000};
    Platform::ScopedClock scoped(clock);
    auto app = std::make_unique<LoopingApp>(clock);
    CountingWidget widget;
    app->widgetManager->AddWidget(&widget);

    app->RunForMs(1000);
    int games = app->gameUpdates;
    int widgets = widget.updates;
    app->RunForMs(1000);
    EXPECT_NEAR(app->gameUpdates - games, 100, 2);
    EXPECT_NEAR(widget.updates - widgets, 100, 2);

    // '3' held in cheat mode: still 100 game updates a second, the widgets three times as many.
    app->cheatMode = true;
    app->widgetManager->keyDown['3'] = true;
    games = app->gameUpdates;
    widgets = widget.updates;
    app->RunForMs(1000);
    EXPECT_NEAR(app->gameUpdates - games, 100, 2);
    EXPECT_NEAR(widget.updates - widgets, 300, 6);
    EXPECT_EQ(app->timeScale, 3);

    app->widgetManager->RemoveWidget(&widget);
    app.reset();
    Platform::SetLibraryFolder("");
}

TEST_F(EngineAppTest, F4WithoutAnEditorOnlyPutsTheGameIntoAWindow)
{
    // F4 key-down reaches the widgets as well: the filter never handles it.
    app->isWindowed = false;
    EXPECT_FALSE(app->OnWindowMessage(nullptr, Platform::WM_KEYDOWN, Platform::VK_F4, 0));
    EXPECT_TRUE(app->isWindowed);
    EXPECT_EQ(app->windowsMade, 1);
    EXPECT_EQ(app->editorStarts, 0);

    // Already windowed, key-up, other keys: nothing.
    EXPECT_FALSE(app->OnWindowMessage(nullptr, Platform::WM_KEYDOWN, Platform::VK_F4, 0));
    app->isWindowed = false;
    EXPECT_FALSE(app->OnWindowMessage(nullptr, Platform::WM_KEYUP, Platform::VK_F4, 0));
    EXPECT_FALSE(app->OnWindowMessage(nullptr, Platform::WM_KEYDOWN, Platform::VK_F5, 0));
    EXPECT_FALSE(app->isWindowed);
    EXPECT_EQ(app->windowsMade, 1);

    // The game is never frozen, and nothing is written at exit.
    app->StepFrame(-1.0f);
    EXPECT_EQ(app->timeScale, 1);
    app->widgetManager->RemoveWidget(&widget);
    app.reset();
    EXPECT_FALSE(std::filesystem::exists(data.CorrectionsFile()));
}

TEST_F(EngineAppTest, NoSwitchWhenTheWindowedStateStays)
{
    app->SwitchScreenMode(true, true, true);
    app->SwitchScreenMode(true, false, false);
    EXPECT_EQ(app->windowsMade, 0);
    app->SwitchScreenMode(false, false, false);
    EXPECT_EQ(app->windowsMade, 1);
    EXPECT_FALSE(app->isWindowed);
}

TEST_F(EngineAppTest, ADisplayRebuildGivesTheDrawingContextANewScreen)
{
    app->graphics = gc<Graphics>(new Graphics(app.get()));
    gc<RenderTarget> before = app->graphics->GetRenderTarget();
    app->ReInitImages();
    EXPECT_TRUE(app->graphics->GetRenderTarget());
    EXPECT_FALSE(app->graphics->GetRenderTarget() == before);
}

TEST(VideoMemory, ThirtyTwoMebibytesOfLocalMemoryAreEnough)
{
    struct Case
    {
        Platform::DWORD size;
        bool enough;
    };
    const Case cases[] = {{0x2000000, true}, {0x1FFFFFF, false}, {0x8000000, true}, {0x100000, false}};
    for (const Case& c : cases)
    {
        Platform::SetVideoMemorySize(c.size);
        EXPECT_EQ(HasEnoughVideoMemory(), c.enough) << c.size;
    }
    Platform::SetVideoMemorySize(0);
    EXPECT_TRUE(HasEnoughVideoMemory());
}

TEST(VideoMemory, ADisplayThatCannotTellIsNotEnough)
{
    for (const char* failing : {"DirectDrawCreate", "QueryInterface", "GetAvailableVidMem"})
    {
        Platform::FailDirectDrawCall(failing, Platform::DDERR_UNSUPPORTED);
        EXPECT_FALSE(HasEnoughVideoMemory()) << failing;
        Platform::ClearDirectDrawFailures();
    }
}

} // namespace

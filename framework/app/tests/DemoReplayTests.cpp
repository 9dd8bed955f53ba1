// A recorded run played back: a scripted run with its window (clicks, drags outside the window,
// keys, characters, the wheel, focus and minimising, a debug key that the program takes, the
// clipboard, registry reads and writes in updates and in the loading hook, a loading phase, the
// display's 3D test) is recorded into a demo file, the outside world is changed, and the file is
// played back, at normal speed and fast-forwarded to the end: the widgets get the same calls at
// the same updates, the run ends at the same update and the final frame is the same, pixel for
// pixel.
#include "framework/app/VeskAppBase.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/base/Color.h"
#include "graphics/display/DDInterface.h"
#include "graphics/draw/Graphics.h"
#include "platform/directdraw/FramePresenter.h"
#include "platform/registry/Registry.h"
#include "platform/system/Clock.h"
#include "platform/system/Threads.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowMessages.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace Platform;

constexpr const char* kRegistryKey = "Hollowmere Demo Tests";
constexpr const char* kVersion = "1.0-demo-test";

LPARAM Point(int x, int y)
{
    return static_cast<LPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                               static_cast<std::uint32_t>(x & 0xFFFF));
}

WPARAM Wheel(int delta)
{
    return static_cast<WPARAM>(static_cast<std::uint32_t>(delta & 0xFFFF) << 16);
}

class DemoApp;

// The game of the test: a widget over the whole screen that logs what it is handed, reads and
// writes the registry every 50 of its updates, reads the clipboard on the V key, and draws a
// picture of its state.
class GameWidget : public Vesk::Widget
{
public:
    explicit GameWidget(DemoApp& app) : mApp(app) {}

    void Update() override;
    void Draw(Vesk::Graphics* g) override;
    bool WantsFocus() override { return true; }
    void MouseMove(int x, int y) override { Log("move", x, y); }
    void MouseDrag(int x, int y) override { Log("drag", x, y); }
    void MouseDown(int x, int y, int code) override
    {
        Log("down", x, y, code);
        marks.push_back({x, y});
    }
    void MouseUp(int x, int y, int code) override { Log("up", x, y, code); }
    void MouseWheel(int delta) override { Log("wheel", delta); }
    void MouseEnter() override { Log("enter"); }
    void MouseLeave() override { Log("leave"); }
    void KeyDown(int key) override;
    void KeyUp(int key) override { Log("keyup", key); }
    void KeyChar(char16_t c) override
    {
        Log("char", c);
        typed += c;
    }
    void GotFocus() override { Log("gotfocus"); }
    void LostFocus() override { Log("lostfocus"); }

    void Log(const std::string& kind, int a = 0, int b = 0, int c = 0);

    std::vector<std::string> log;
    std::vector<std::pair<int, int>> marks;
    std::u16string typed;
    int ownUpdates = 0;
    int score = 0;

private:
    DemoApp& mApp;
};

// The application of the test: its window, on the hand-driven clock, with a loading thread that
// finishes when it is told to.
class DemoApp : public Vesk::VeskAppBase
{
public:
    DemoApp()
    {
        primaryThreadId = GetCurrentThreadId();
        title = u"Demo Test";
        width = 800;
        height = 600;
        registryKey = kRegistryKey;
        productVersion = kVersion;
        commandLineRead = true;
        // The display's 3D test runs in the recording; the playback takes its outcome.
        autoTest3D = true;
    }
    ~DemoApp() override
    {
        if (widgetManager != nullptr)
            widgetManager->RemoveWidget(&widget);
    }

    bool ChangeDirHook(const std::string&) override { return true; }

    void Update() override
    {
        VeskAppBase::Update();
        if (script)
            script(*this, updateCount);
    }

    bool UpdateStep(bool* updated) override
    {
        clock->AdvanceMicros(200);
        if (onStep)
            onStep(*this);
        return VeskAppBase::UpdateStep(updated);
    }

    void LoadingThreadProc() override
    {
        std::unique_lock<std::mutex> lock(mLoadingMutex);
        mLoadingReleased.wait(lock, [this] { return mRelease; });
    }

    void LoadingThreadCompleted() override
    {
        int level = -1;
        const bool found = RegistryReadInteger("Level", level);
        widget.Log(found ? "loaded" : "loaded-nolevel", level);
    }

    void ReleaseLoading()
    {
        std::lock_guard<std::mutex> lock(mLoadingMutex);
        mRelease = true;
        mLoadingReleased.notify_all();
    }

    // Start-up and the loop, as the program runs them (without the cursor thread, which would
    // spin on the hand-driven clock).
    void RunAll()
    {
        Init();
        widget.Resize(0, 0, width, height);
        widgetManager->AddWidget(&widget);
        widgetManager->SetFocus(&widget);
        StartLoadingThread();
        ShowMainWindow();
        running = true;
        MainLoop();
        ProcessSafeDeleteList();
        running = false;
        ReleaseLoading();
        WaitForLoadingThread();
    }

    // Draws the state the run ended in and answers the frame. The run has shut down, after
    // which the program presents nothing, and a fast-forward leaves out most draws: the
    // widgets are drawn and presented here directly, outside the program's draw.
    PresentedFrame FinalFrame()
    {
        widgetManager->MarkAllDirty();
        widgetManager->DrawScreen();
        display->Redraw(nullptr);
        return GetLastPresentedFrame();
    }

    void Post(UINT message, WPARAM wParam, LPARAM lParam)
    {
        PostMessageW(mainWindow, message, wParam, lParam);
    }

    using VeskAppBase::ShowMainWindow;

    ManualClock* clock = nullptr;
    std::function<void(DemoApp&, int)> script;
    std::function<void(DemoApp&)> onStep;
    GameWidget widget{*this};

private:
    std::mutex mLoadingMutex;
    std::condition_variable mLoadingReleased;
    bool mRelease = false;
};

void GameWidget::Log(const std::string& kind, int a, int b, int c)
{
    log.push_back(std::to_string(mApp.updateCount) + " " + kind + " " + std::to_string(a) + " " +
                  std::to_string(b) + " " + std::to_string(c));
}

void GameWidget::Update()
{
    ++ownUpdates;
    if (ownUpdates % 50 == 0)
    {
        int value = -1;
        const bool found = mApp.RegistryReadInteger("Score", value);
        Log(found ? "score" : "noscore", value);
        score = value;
        Log("scorewrite", mApp.RegistryWriteInteger("Score", value + 1) ? 1 : 0);
    }
    MarkDirty();
}

void GameWidget::KeyDown(int key)
{
    Log("key", key);
    if (key == 'V')
    {
        const std::string clip = mApp.GetClipboard();
        Log("clip:" + clip, static_cast<int>(clip.size()));
    }
}

void GameWidget::Draw(Vesk::Graphics* g)
{
    g->SetColor(
        Vesk::Color((ownUpdates * 3) & 0xFF, static_cast<int>(log.size() * 7) & 0xFF, (score * 40) & 0xFF));
    g->FillRect(0, 0, width, height);
    g->SetColor(Vesk::Color(255, 255, 255));
    g->FillRect(0, 0, ownUpdates % width, 10);
    g->SetColor(Vesk::Color(255, 0, 0));
    for (const auto& [x, y] : marks)
        g->FillRect(x - 3, y - 3, 7, 7);
    g->SetColor(Vesk::Color(0, 255, 0));
    for (std::size_t i = 0; i < typed.size(); ++i)
        g->FillRect(20 + static_cast<int>(i) * 12, 40, 8, (typed[i] & 0x3F) + 4);
}

void SetStored(const char* name, int value)
{
    HKEY key = nullptr;
    const std::string path = std::string("SOFTWARE\\") + kRegistryKey;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              static_cast<LONG>(ERROR_SUCCESS));
    const auto stored = static_cast<DWORD>(value);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), sizeof(stored));
    RegCloseKey(key);
}

int Stored(const char* name)
{
    HKEY key = nullptr;
    const std::string path = std::string("SOFTWARE\\") + kRegistryKey;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != static_cast<LONG>(ERROR_SUCCESS))
        return -1;
    DWORD value = 0;
    DWORD type = 0;
    DWORD length = sizeof(value);
    RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &length);
    RegCloseKey(key);
    return static_cast<int>(value);
}

// The input of the recorded run, by update.
void Script(DemoApp& app, int update)
{
    switch (update)
    {
    case 5:
        app.Post(WM_MOUSEMOVE, 0, Point(100, 100));
        app.Post(WM_MOUSEMOVE, 0, Point(110, 95));
        app.Post(WM_MOUSEMOVE, 0, Point(110, 95)); // a move by nothing still reaches the widgets
        app.Post(WM_LBUTTONDOWN, MK_LBUTTON, Point(110, 95));
        app.Post(WM_MOUSEMOVE, MK_LBUTTON, Point(120, 100));
        app.Post(WM_MOUSEMOVE, MK_LBUTTON, Point(300, 300));
        app.Post(WM_LBUTTONUP, 0, Point(300, 300));
        break;
    case 10:
        app.Post(WM_KEYDOWN, 'A', 0);
        app.Post(WM_CHAR, 'a', 0);
        app.Post(WM_CHAR, 'b', 0);
        app.Post(WM_KEYUP, 'A', 0);
        app.Post(WM_CHAR, 0xE9, 0);
        app.Post(WM_CHAR, 0x4E2D, 0);
        break;
    case 20:
        app.Post(WM_RBUTTONDOWN, MK_RBUTTON, Point(400, 200));
        app.Post(WM_RBUTTONUP, 0, Point(400, 200));
        app.Post(WM_LBUTTONDBLCLK, MK_LBUTTON, Point(401, 201));
        app.Post(WM_LBUTTONUP, 0, Point(401, 201));
        app.Post(WM_MOUSEWHEEL, Wheel(240), Point(401, 201));
        app.Post(WM_MOUSEWHEEL, Wheel(-120), Point(401, 201));
        break;
    case 30:
        app.ReleaseLoading();
        break;
    case 60:
        app.Post(WM_ACTIVATEAPP, 0, 0);
        break;
    case 70:
        app.Post(WM_ACTIVATEAPP, 1, 0);
        break;
    case 80:
        app.Post(WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case 95:
        app.Post(WM_SIZE, SIZE_RESTORED, Point(800, 600));
        break;
    case 100:
        // Ctrl+Alt+D switches the debug keys on; F8 is then taken by the program (its box) and
        // never reaches the widgets.
        app.Post(WM_KEYDOWN, VK_CONTROL, 0);
        app.Post(WM_SYSKEYDOWN, VK_MENU, 0);
        app.Post(WM_SYSKEYDOWN, 'D', 0);
        app.Post(WM_SYSKEYUP, 'D', 0);
        app.Post(WM_SYSKEYUP, VK_MENU, 0);
        app.Post(WM_KEYUP, VK_CONTROL, 0);
        app.Post(WM_KEYDOWN, VK_F8, 0);
        app.Post(WM_KEYUP, VK_F8, 0);
        break;
    case 120:
        app.Post(WM_KEYDOWN, 'V', 0);
        app.Post(WM_KEYUP, 'V', 0);
        break;
    case 150:
        app.Post(WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 10));
        app.Post(WM_MOUSEMOVE, MK_LBUTTON, Point(-20, -5));
        app.Post(WM_MOUSEMOVE, MK_LBUTTON, Point(5000, 40));
        app.Post(WM_LBUTTONUP, 0, Point(5000, 40));
        app.Post(WM_MOUSEMOVE, 0, Point(700, 500));
        break;
    case 260:
        app.Post(WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

struct RunResult
{
    std::vector<std::string> log;
    int updates = 0;
    PresentedFrame frame;
    int jumpTarget = 0;
};

class DemoReplayTest : public ::testing::Test
{
protected:
    DemoReplayTest() { SetClock(&mClock); }
    ~DemoReplayTest() override { SetClock(nullptr); }

    RunResult Record()
    {
        SetStored("Score", 5);
        SetStored("Level", 3);
        DemoApp app;
        app.clock = &mClock;
        app.recordingDemo = true;
        app.demoFileName = mDemoFile;
        app.script = Script;
        app.CopyToClipboard("recorded clip");
        app.RunAll();
        RunResult result{app.widget.log, app.updateCount, app.FinalFrame()};
        return result; // the application writes the demo file as it goes
    }

    // Plays the demo back; onStep runs at every pump step (the player's keys).
    RunResult Play(const std::function<void(DemoApp&)>& onStep)
    {
        // The outside world is not what it was.
        SetStored("Score", 1000);
        SetStored("Level", 42);
        DemoApp app;
        app.clock = &mClock;
        app.CopyToClipboard("other clip");
        app.playingDemo = true;
        app.demoFileName = mDemoFile;
        app.onStep = onStep;
        app.RunAll();
        RunResult result{app.widget.log, app.updateCount, app.FinalFrame()};
        result.jumpTarget = app.demoJumpTarget;
        return result;
    }

    void ExpectSame(const RunResult& recorded, const RunResult& played)
    {
        EXPECT_EQ(played.updates, recorded.updates);
        auto joined = [](const std::vector<std::string>& log) {
            std::string text;
            for (const std::string& line : log)
                text += line + "\n";
            return text;
        };
        EXPECT_EQ(joined(played.log), joined(recorded.log));
        ASSERT_EQ(played.frame.width, recorded.frame.width);
        ASSERT_EQ(played.frame.height, recorded.frame.height);
        EXPECT_TRUE(played.frame.pixels == recorded.frame.pixels) << "the final frames differ";
        // Nothing of the playback reached the registry.
        EXPECT_EQ(Stored("Score"), 1000);
    }

    ManualClock mClock{10'000'000};
    Testing::TempFolder mFolder;
    std::string mDemoFile = mFolder.Str() + "replay.dmo";
};

// The log of the recorded run has what the script sent, and none of what the program took.
void ExpectScriptReachedTheWidgets(const RunResult& recorded)
{
    auto has = [&](const std::string& text) {
        for (const std::string& line : recorded.log)
        {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(has(" down 110 95 1"));
    EXPECT_TRUE(has(" drag 300 300"));
    EXPECT_TRUE(has(" drag -20 -5"));
    EXPECT_TRUE(has(" char 20013"));
    EXPECT_TRUE(has(" wheel 2"));
    EXPECT_TRUE(has(" down 401 201 2"));
    EXPECT_TRUE(has(" lostfocus"));
    EXPECT_TRUE(has(" gotfocus"));
    EXPECT_TRUE(has(" loaded 3"));
    EXPECT_TRUE(has(" score 5"));
    EXPECT_TRUE(has(" score 6"));
    EXPECT_TRUE(has("clip:recorded clip"));
    EXPECT_TRUE(has(" key 68")); // D reached the widgets
    EXPECT_FALSE(has(" key 119")) << "F8 was taken by the program";
    // The release of a press in the same update waits for the next update; the recording
    // keeps it there, and the playback (compared line by line) hands it over there.
    auto updateOf = [&](const std::string& text) {
        for (const std::string& line : recorded.log)
        {
            if (line.find(text) != std::string::npos)
                return std::stoi(line);
        }
        return -1;
    };
    EXPECT_EQ(updateOf(" up 300 300 1"), updateOf(" down 110 95 1") + 1);
}

TEST_F(DemoReplayTest, APlayedBackRunGivesTheSameCallsUpdatesAndFrame)
{
    const RunResult recorded = Record();
    ASSERT_NO_FATAL_FAILURE(ExpectScriptReachedTheWidgets(recorded));
    EXPECT_EQ(recorded.updates, 260);
    std::set<std::uint32_t> colours(recorded.frame.pixels.begin(), recorded.frame.pixels.end());
    EXPECT_GE(colours.size(), 4u);

    // The live loading finishes only once the playback has caught up with the recording's
    // completion and waits for it there.
    const RunResult played = Play([](DemoApp& app) {
        if (app.updateCount >= 30)
            app.ReleaseLoading();
    });
    ExpectSame(recorded, played);
}

TEST_F(DemoReplayTest, AFastForwardToTheEndGivesTheSameRun)
{
    const RunResult recorded = Record();
    // The player presses 0 (to the end) at once; the live loading is faster than the recorded.
    bool pressed = false;
    const RunResult played = Play([&pressed](DemoApp& app) {
        app.ReleaseLoading();
        if (!pressed && app.mainWindow != nullptr)
        {
            pressed = true;
            app.Post(WM_CHAR, '0', 0);
        }
    });
    ExpectSame(recorded, played);
    EXPECT_EQ(played.jumpTarget, recorded.updates);
}

} // namespace

// A session of the real game recorded with -record and played back with -play: a new player's
// name typed, ARCADE, the comic, the map, the first level's briefing, and the first level played
// through the player's clicks (testing/game/LevelRoadPlayer.h) until "LEVEL COMPLETE", its
// statistics, the map again, and the window closed. The game runs as the program runs it: its
// main loop, its own loading thread, its sounds and random numbers, the input arriving as the
// window's messages; only the clock is driven by hand, and the display is a slow one (time moves
// on with each update, so several updates run between two frames). The playback, at normal
// speed, at the fastest speed and jumping to the end, must give the same run: the same number of
// updates, the same state along the way, the same picture at fixed updates and the same saved
// player file.
#include "framework/widgets/WidgetManager.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/Girl.h"
#include "gameplay/Grand.h"
#include "gameplay/Level.h"
#include "homestead/Bike.h"
#include "platform/directdraw/FramePresenter.h"
#include "platform/system/Clock.h"
#include "platform/system/CommandLine.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowMessages.h"
#include "profiles/newplayer/NewPlayer.h"
#include "screens/briefing/Briefing.h"
#include "screens/comic/Comix.h"
#include "screens/loading/LoadScreen.h"
#include "screens/mainmenu/MainMenu.h"
#include "screens/map/Map.h"
#include "testing/TempFolder.h"
#include "testing/game/LevelRoadPlayer.h"
#include "testing/game/TitleGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using namespace Platform;

// The state is written down this often, and the picture is hashed this often.
constexpr int kTraceEvery = 50;
constexpr int kPictureEvery = 1000;
// A run that has not closed by then has lost its way.
constexpr int kMostUpdates = 40000;
// What a frame of the slow display takes: a tenth of a second when the run is recorded, a little
// less on the display that plays it back, so that the frames fall on other updates there. Neither
// is longer than the tenth of a second past which the game counts a frame as a stall and slows
// down rather than catch up.
constexpr int kRecordingFrameMs = 100;
constexpr int kPlaybackFrameMs = 90;
// A player looks at the screen about once a second, and tries a button again after a while.
constexpr int kLookEvery = 100;
constexpr int kTryAgainEvery = 150;
// The main menu takes clicks once its intro has run.
constexpr int kMenuIntroUpdates = 300;
constexpr int kComicArrowX = 720 + 28;
constexpr int kComicArrowY = 536 + 24;
constexpr int kPlayMapX = 660 + 65;
constexpr int kPlayMapY = 532 + 25;
// What the first level asks for.
constexpr int kFirstLevelPumpkins = 3;
constexpr int kFirstLevelMoney = 80;

// The hand-driven clock of a run. A sleep of the game's own thread moves the time on, by a
// millisecond at least (a loop that sleeps for the fraction of a millisecond it lacks sleeps for
// none, and real time would pass meanwhile), and gives the processor away for a moment, so that
// a main loop waiting for the loading thread does not take the time the loading needs. The
// pointer's thread polls every few milliseconds: its sleeps are real ones and leave the time
// alone, or they would race the clock ahead of the updates (and a playback at the fastest speed
// would draw after nearly every update).
class RunClock : public ManualClock
{
public:
    RunClock() : ManualClock(1000000), mGameThread(std::this_thread::get_id()) {}
    void Sleep(DWORD milliseconds) override
    {
        if (std::this_thread::get_id() != mGameThread)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            return;
        }
        ManualClock::Sleep(std::max<DWORD>(milliseconds, 1));
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

private:
    std::thread::id mGameThread;
};

// The game with a look after each of its updates (the look may hand the window messages), on a
// slow display: each frame it presents takes the clock on by the frame's time, so that the
// updates due meanwhile run in rows between two frames, as on a slow machine.
class WatchedGame : public Game
{
public:
    WatchedGame(ManualClock& clock, int frameMs) : mClock(clock), mFrameMs(frameMs) {}

    void Update() override
    {
        Game::Update();
        if (afterUpdate)
            afterUpdate(*this);
    }
    bool DrawDirty() override
    {
        const bool drawn = Game::DrawDirty();
        if (drawn)
            mClock.AdvanceMs(mFrameMs);
        return drawn;
    }

    std::function<void(WatchedGame&)> afterUpdate;

private:
    ManualClock& mClock;
    int mFrameMs;
};

enum class Mode
{
    Record,
    Play,
    PlayFastest,
    PlayToTheEnd,
};

const char* ModeName(Mode mode)
{
    switch (mode)
    {
    case Mode::Record:
        return "recording";
    case Mode::Play:
        return "playback";
    case Mode::PlayFastest:
        return "fastest playback";
    default:
        return "jump to the end";
    }
}

// What a run gave.
struct RunResult
{
    int updates = 0;
    std::vector<std::string> trace;
    std::map<int, std::uint64_t> pictures;
    std::string playerFile;
    bool levelComplete = false;
    bool closed = false;
    double seconds = 0.0;
};

std::uint64_t HashOf(const PresentedFrame& frame)
{
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
        {
            hash ^= (v >> (8 * i)) & 0xFF;
            hash *= 1099511628211ull;
        }
    };
    mix(static_cast<std::uint32_t>(frame.width));
    mix(static_cast<std::uint32_t>(frame.height));
    for (std::uint32_t p : frame.pixels)
        mix(p);
    return hash;
}

// The player file the run saved, wherever below the data folder the game keeps it.
std::string PlayerFileOf(const Testing::TempFolder& folder)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path() / "data"))
    {
        if (entry.path().filename() == "player1.xml")
            return Testing::TempFolder::Read(entry.path());
    }
    return std::string();
}

// One run of the game in a scratch folder of its own, as a first start.
class GameRun
{
public:
    GameRun(Mode mode, const std::string& demoFile) : mMode(mode)
    {
        const std::string option = mode == Mode::Record ? "-record" : "-play";
        mDemoOption = "-demofile=" + demoFile;
        const char* argv[] = {"hollowmere", option.c_str(), mDemoOption.c_str()};
        SetCommandLineArguments(3, argv);
    }

    RunResult Play()
    {
        const auto start = std::chrono::steady_clock::now();
        {
            ScopedClock clockScope(mClock);
            Testing::GameFolders folders(Testing::TitleGame::BinFolder(), mFolder.Path());
            {
                WatchedGame game(mClock, mMode == Mode::Record ? kRecordingFrameMs : kPlaybackFrameMs);
                game.afterUpdate = [this](WatchedGame& g) { AfterUpdate(g); };
                if (mMode == Mode::PlayFastest)
                    PostMessageW(game.mainWindow, WM_CHAR, 'm', 0);
                if (mMode == Mode::PlayToTheEnd)
                    PostMessageW(game.mainWindow, WM_CHAR, '0', 0);
                game.Run();
                mRun.updates = game.updateCount;
                game.afterUpdate = nullptr;
            }
            mRun.playerFile = PlayerFileOf(mFolder);
        }
        SetCommandLineArguments(0, nullptr);
        mRun.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The trace is kept in the build folder, to compare a failed playback with its recording.
        const fs::path kept = fs::path(HM_BINARY_DIR) / "recorded-game";
        fs::create_directories(kept);
        std::string text;
        for (const std::string& line : mRun.trace)
            text += line + "\n";
        text += mRun.playerFile;
        std::ofstream(kept / (std::string(ModeName(mMode)) + ".txt"), std::ios::binary) << text;
        return mRun;
    }

private:
    enum class Step
    {
        Loading,
        Naming,
        Menu,
        Comic,
        ToTheMap,
        Briefing,
        Playing,
        Statistics,
        Leaving,
        Closing,
    };

    struct Message
    {
        int due;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    void Post(UINT message, WPARAM wParam, LPARAM lParam)
    {
        const int due = mInput.empty() ? mUpdate : std::max(mUpdate, mInput.back().due + 1);
        mInput.push_back(Message{due, message, wParam, lParam});
    }
    // A click as a player makes it: the pointer comes, then the button goes down and up, an
    // update apart, as the controls see the pointer at their update.
    void Click(int x, int y)
    {
        Post(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Post(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    void Key(WPARAM key)
    {
        Post(WM_KEYDOWN, key, 0);
        Post(WM_KEYUP, key, 0);
    }
    void Type(const char* text)
    {
        for (const char* c = text; *c != '\0'; ++c)
            Post(WM_CHAR, static_cast<WPARAM>(*c), 0);
    }

    static const char* ScreenName(Game& g)
    {
        GameWidget* screen = g.currentScreen.Get();
        if (screen == nullptr)
            return "none";
        if (screen == static_cast<GameWidget*>(g.loadScreen.Get()))
            return "loading";
        if (screen == static_cast<GameWidget*>(g.mainMenu.Get()))
            return "menu";
        if (dynamic_cast<Comix*>(screen) != nullptr)
            return "comic";
        if (screen == static_cast<GameWidget*>(g.map.Get()))
            return "map";
        if (screen == static_cast<GameWidget*>(g.briefing.Get()))
            return "briefing";
        if (screen == static_cast<GameWidget*>(g.level.Get()))
            return "level";
        return "other";
    }

    // The state a playback must meet, in a line.
    static std::string Describe(Game& g)
    {
        char line[256];
        std::snprintf(line, sizeof line, "update %d: %s", g.updateCount, ScreenName(g));
        std::string text = line;
        if (g.player && g.player->current)
        {
            std::snprintf(line, sizeof line, " money %d/%d levels %d", g.player->current->gameMoney,
                          g.player->current->extraMoney.to, g.player->current->levels);
            text += line;
        }
        if (Level* l = g.level.Get(); l != nullptr && g.currentScreen.Get() == static_cast<GameWidget*>(l))
        {
            std::snprintf(line, sizeof line, " day %.2f start %d", static_cast<double>(l->ElapsedTime),
                          l->StartStep);
            text += line;
            if (l->Girl)
            {
                std::snprintf(line, sizeof line, " girl %.3f,%.3f", static_cast<double>(l->Girl->Position.x),
                              static_cast<double>(l->Girl->Position.y));
                text += line;
            }
            if (l->Grand)
            {
                std::snprintf(line, sizeof line, " grand %.3f,%.3f",
                              static_cast<double>(l->Grand->Position.x),
                              static_cast<double>(l->Grand->Position.y));
                text += line;
            }
            if (l->Bike)
            {
                std::snprintf(line, sizeof line, " vehicle %d %.4f", l->Bike->State,
                              static_cast<double>(l->Bike->Phase));
                text += line;
            }
            std::snprintf(line, sizeof line, " goal %d%s", l->GoalCount(0), l->DayOver ? " over" : "");
            text += line;
        }
        return text;
    }

    void AfterUpdate(WatchedGame& g)
    {
        mUpdate = g.updateCount;
        if (mUpdate % kTraceEvery == 0)
            mRun.trace.push_back(Describe(g));
        // The loading screen shows the live loading thread's progress: the pictures are taken
        // once loading is over, which a playback holds at the recorded update.
        if (mUpdate % kPictureEvery == 0 && g.loadingCompletedHandled)
        {
            g.widgetManager->MarkAllDirty();
            g.nextDrawTick = 0;
            g.DrawDirty();
            mRun.pictures[mUpdate] = HashOf(GetLastPresentedFrame());
        }
        // Where the player clicks, read from the level when it comes: every run reads them at the
        // same update, as the reading touches the places' signs.
        if (!mPlayer && g.level && ScreenName(g) == std::string("level"))
        {
            mPlayer = std::make_unique<Testing::LevelRoadPlayer>(
                Testing::RoadGoals{kFirstLevelPumpkins, kFirstLevelMoney}, Testing::FindRoadPlaces(*g.level),
                [this](float x, float y) { Click(static_cast<int>(x), static_cast<int>(y)); });
        }
        if (mMode == Mode::Record)
            Drive(g);
        while (!mInput.empty() && mInput.front().due <= mUpdate)
        {
            const Message& m = mInput.front();
            PostMessageW(g.mainWindow, m.message, m.wParam, m.lParam);
            mInput.pop_front();
        }
    }

    // The player of the recorded run: what the screen shows decides the next input.
    void Drive(WatchedGame& g)
    {
        if (!mInput.empty())
            return;
        const std::string screen = ScreenName(g);
        const bool now = mUpdate - mLastTry >= kTryAgainEvery;
        if (mUpdate > kMostUpdates && mStep != Step::Closing)
        {
            ADD_FAILURE() << "the recorded run lost its way at " << Describe(g);
            mStep = Step::Closing;
            Post(WM_CLOSE, 0, 0);
            return;
        }
        switch (mStep)
        {
        case Step::Loading:
            if (screen == "menu" && g.newPlayer && !g.newPlayer->closeRequested)
            {
                Type("anna");
                Key(VK_RETURN);
                mStep = Step::Naming;
            }
            break;
        case Step::Naming:
            if (g.player && !g.player->filePath.empty() && (!g.newPlayer || g.newPlayer->closeRequested))
            {
                mStep = Step::Menu;
                mLastTry = mUpdate + kMenuIntroUpdates - kTryAgainEvery;
            }
            break;
        case Step::Menu:
            if (screen == "comic")
                mStep = Step::Comic;
            else if (now && screen == "menu")
                Try([&] { Click(Testing::kPanelButtonX, Testing::PanelButtonY(0)); });
            break;
        case Step::Comic:
            if (screen == "map")
                mStep = Step::ToTheMap;
            else if (now && screen == "comic")
                Try([&] { Click(kComicArrowX, kComicArrowY); });
            break;
        case Step::ToTheMap:
            if (screen == "briefing")
                mStep = Step::Briefing;
            else if (now && screen == "map")
                Try([&] { Click(kPlayMapX, kPlayMapY); });
            break;
        case Step::Briefing:
            if (screen == "level")
                mStep = Step::Playing;
            else if (now && screen == "briefing")
                Try([&] { Key(VK_SPACE); });
            break;
        case Step::Playing: {
            Level& l = *g.level;
            if (l.DayOver)
            {
                mRun.levelComplete = l.GoalsMet && !l.DayFailed;
                mStep = Step::Statistics;
                mLastTry = mUpdate;
            }
            else if (l.StartStep >= 2 && mUpdate % kLookEvery == 0)
            {
                mPlayer->Look(l);
            }
            break;
        }
        case Step::Statistics:
            // A key finishes the statistics' rolls, the next leaves for the map.
            if (screen == "map")
            {
                mStep = Step::Leaving;
                mLastTry = mUpdate;
            }
            else if (now && g.level->StatisticsOpened && g.level->children.Count() == 1)
                Try([&] { Key(VK_SPACE); });
            break;
        case Step::Leaving:
            if (now)
            {
                Post(WM_CLOSE, 0, 0);
                mRun.closed = true;
                mStep = Step::Closing;
            }
            break;
        case Step::Closing:
            break;
        }
    }

    void Try(const std::function<void()>& input)
    {
        input();
        mLastTry = mUpdate;
    }

    Mode mMode;
    Testing::TempFolder mFolder;
    RunClock mClock;
    std::string mDemoOption;
    std::unique_ptr<Testing::LevelRoadPlayer> mPlayer;
    RunResult mRun;
    Step mStep = Step::Loading;
    std::deque<Message> mInput;
    int mUpdate = 0;
    int mLastTry = 0;
};

// The first difference of two runs' traces, or empty.
std::string FirstDifference(const RunResult& recorded, const RunResult& played)
{
    const std::size_t n = std::min(recorded.trace.size(), played.trace.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        if (recorded.trace[i] != played.trace[i])
            return "recorded " + recorded.trace[i] + "\n  played " + played.trace[i];
    }
    if (recorded.trace.size() != played.trace.size())
        return "traces of " + std::to_string(recorded.trace.size()) + " and " +
               std::to_string(played.trace.size()) + " lines";
    return std::string();
}

class RecordedGameTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!Testing::TitleGame::CanStart())
            return;
        sDemo = new Testing::TempFolder;
        sRecorded = new RunResult(GameRun(Mode::Record, DemoFile()).Play());
    }
    static void TearDownTestSuite()
    {
        delete sRecorded;
        delete sDemo;
        sRecorded = nullptr;
        sDemo = nullptr;
    }
    void SetUp() override
    {
        if (sRecorded == nullptr)
            GTEST_SKIP() << "the content set is made by scripts/build-content.sh";
    }

    static std::string DemoFile() { return sDemo->Str() + "session.dmo"; }

    void ExpectTheSameRun(Mode mode)
    {
        SCOPED_TRACE(ModeName(mode));
        const RunResult played = GameRun(mode, DemoFile()).Play();
        RecordProperty(std::string(ModeName(mode)) + " seconds", std::to_string(played.seconds));
        const RunResult& recorded = *sRecorded;
        EXPECT_EQ(played.updates, recorded.updates);
        EXPECT_EQ(FirstDifference(recorded, played), "");
        EXPECT_EQ(played.pictures, recorded.pictures);
        EXPECT_FALSE(played.playerFile.empty());
        EXPECT_EQ(played.playerFile, recorded.playerFile);
    }

    static Testing::TempFolder* sDemo;
    static RunResult* sRecorded;
};

Testing::TempFolder* RecordedGameTest::sDemo = nullptr;
RunResult* RecordedGameTest::sRecorded = nullptr;

TEST_F(RecordedGameTest, TheRecordedRunWinsTheFirstLevelAndSavesThePlayer)
{
    const RunResult& recorded = *sRecorded;
    RecordProperty("recording seconds", std::to_string(recorded.seconds));
    RecordProperty("updates", recorded.updates);
    EXPECT_TRUE(recorded.levelComplete);
    EXPECT_TRUE(recorded.closed);
    EXPECT_TRUE(fs::exists(DemoFile()));
    EXPECT_NE(recorded.playerFile.find("\"ANNA\""), std::string::npos);
    EXPECT_GE(recorded.pictures.size(), 5u);
}

TEST_F(RecordedGameTest, APlaybackGivesTheSameRun)
{
    ExpectTheSameRun(Mode::Play);
}

TEST_F(RecordedGameTest, APlaybackAtTheFastestSpeedGivesTheSameRun)
{
    ExpectTheSameRun(Mode::PlayFastest);
}

TEST_F(RecordedGameTest, APlaybackThatJumpsToTheEndGivesTheSameRun)
{
    ExpectTheSameRun(Mode::PlayToTheEnd);
}

} // namespace

// A level of the real program under Xvfb with a player the test prepares: the first start names
// the player, the saved file is edited (what is owned, which levels are open) and the game
// started again, through the main menu, the comic pages and the shop into the newest open
// level. Also the pixel patches the steps compare and the screen centre of a homestead object,
// taken from a level of the same content set set up in the test program.
#pragma once

#include "screens/tests/support/XvfbGameTest.h"

#include "engine/core/FRect.h"
#include "engine/core/String.h"
#include "engine/render/Graphics.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/HintManager.h"
#include "gameplay/LiveObject.h"
#include "testing/game/RoadPoints.h"
#include "testing/game/TestHomestead.h"

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace XvfbRoad
{

using Testing::RoadPoint;

using Testing::Centre;

// A square of pixels around a point, every third one, read from a screenshot: whether a thing
// came or went there. Points off the screen are left out.
inline std::vector<std::uint32_t> Patch(const Screenshot& shot, const RoadPoint& p, int half = 6)
{
    std::vector<std::uint32_t> pixels;
    if (!shot.Valid())
        return pixels;
    for (int y = p.y - half; y <= p.y + half; y += 3)
        for (int x = p.x - half; x <= p.x + half; x += 3)
            if (x >= 0 && y >= 0 && x < 800 && y < 600)
                pixels.push_back(shot.At(x, y));
    return pixels;
}

// The start captions ("READY", then "GO") drop into the middle of the screen in pure yellow,
// settle on one line and fade out; the level takes clicks only once they are over.
constexpr int kCaptionLeft = 250;
constexpr int kCaptionRight = 550;
constexpr int kCaptionTop = 215;
constexpr int kCaptionBottom = 302;

// How many of the caption box's pixels (every second one) show the captions' yellow.
inline int CaptionPixels(const Screenshot& shot)
{
    int shown = 0;
    if (!shot.Valid())
        return 0;
    for (int y = kCaptionTop; y < kCaptionBottom; y += 2)
        for (int x = kCaptionLeft; x < kCaptionRight; x += 2)
            shown += Near(shot.At(x, y), 0xFFFF00u, 20) ? 1 : 0;
    return shown;
}

// The caption box sampled every fifth pixel: still from one screenshot to the next once a
// fading caption has gone.
inline std::vector<std::uint32_t> CaptionBox(const Screenshot& shot)
{
    std::vector<std::uint32_t> pixels;
    if (!shot.Valid())
        return pixels;
    for (int y = kCaptionTop; y < kCaptionBottom; y += 5)
        for (int x = kCaptionLeft; x < kCaptionRight; x += 5)
            pixels.push_back(shot.At(x, y));
    return pixels;
}

// How many of the sampled pixels differ clearly between two patches of one place.
inline int Changed(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    if (a.size() != b.size())
        return 0;
    int changed = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        changed += Near(a[i], b[i], 30) ? 0 : 1;
    return changed;
}

// What a drawing puts on the screen, read from a level of the same content set drawn headless:
// the points it covers and their colours. A step compares them with a screenshot, which tells
// whether that very thing shows there (a product's icon, a good on the vehicle, what the girl
// holds) rather than that something changed.
struct Signature
{
    std::vector<RoadPoint> points;
    std::vector<std::uint32_t> colours;
};

// The pixels that the drawing covers fully (the same over black and over white) inside the
// rectangle, every `step`th in each direction.
inline Signature OpaqueSignature(Testing::TestHomestead& homestead, int left, int top, int width, int height,
                                 const std::function<void(Graphics&)>& draw, int step = 2)
{
    const std::vector<std::uint32_t> black = homestead.Draw(left, top, width, height, 0xFF000000u, draw);
    const std::vector<std::uint32_t> white = homestead.Draw(left, top, width, height, 0xFFFFFFFFu, draw);
    Signature signature;
    for (int y = 0; y < height; y += step)
        for (int x = 0; x < width; x += step)
        {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            if (i < black.size() && (black[i] & 0xFFFFFFu) == (white[i] & 0xFFFFFFu))
            {
                signature.points.push_back(RoadPoint{left + x, top + y});
                signature.colours.push_back(black[i] & 0xFFFFFFu);
            }
        }
    return signature;
}

// The pixels of `with` that differ clearly from `without`: what a drawing adds to another, both
// drawn over the same background into the rectangle; every `step`th in each direction.
inline Signature AddedSignature(const std::vector<std::uint32_t>& without,
                                const std::vector<std::uint32_t>& with, int left, int top, int width,
                                int height, int step = 1)
{
    Signature signature;
    for (int y = 0; y < height; y += step)
        for (int x = 0; x < width; x += step)
        {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            if (i < with.size() && i < without.size() && !Near(with[i], without[i], 40))
            {
                signature.points.push_back(RoadPoint{left + x, top + y});
                signature.colours.push_back(with[i] & 0xFFFFFFu);
            }
        }
    return signature;
}

// The share of the signature's points (moved by dx, dy) that the screenshot shows in their
// colours; 0 for an empty signature or no screenshot.
inline double Share(const Screenshot& shot, const Signature& signature, int dx = 0, int dy = 0)
{
    if (!shot.Valid() || signature.points.empty())
        return 0.0;
    int shown = 0;
    int counted = 0;
    for (std::size_t i = 0; i < signature.points.size(); ++i)
    {
        const int x = signature.points[i].x + dx;
        const int y = signature.points[i].y + dy;
        if (x < 0 || y < 0 || x >= 800 || y >= 600)
            continue;
        ++counted;
        shown += Near(shot.At(x, y), signature.colours[i], 24) ? 1 : 0;
    }
    return counted == 0 ? 0.0 : static_cast<double>(shown) / counted;
}

class XvfbLevelTest : public XvfbGameTest
{
protected:
    // A level of the content set as the prepared player will play it: the map's level of that
    // index, set up at once (no pre-roll), with the player's progress as `progress` makes it.
    static Testing::TestHomestead::Options PreparedLevel(int levelIndex,
                                                         std::function<void(PlayerProgress&)> progress)
    {
        Testing::TestHomestead::Options options;
        options.levelIndex = levelIndex;
        options.mapLevel = true;
        options.preRoll = false;
        options.progress = std::move(progress);
        return options;
    }

    // The road's points (plant buttons, places, well) as a level of these options has them; that
    // level changes while they are found and is thrown away.
    static Testing::RoadPoints RoadPointsOf(const Testing::TestHomestead::Options& options)
    {
        Testing::TestHomestead homestead(options);
        return Testing::FindRoadPoints(homestead.level());
    }

    // A level of these options after its first updates, once its objects have their rectangles.
    static std::unique_ptr<Testing::TestHomestead> SettledHomestead(const Testing::TestHomestead::Options& options)
    {
        auto homestead = std::make_unique<Testing::TestHomestead>(options);
        homestead->Update(20);
        return homestead;
    }

    // The same level with the prepared player's hints off, run until its start captions are
    // over and it takes clicks, as the player finds it.
    static std::unique_ptr<Testing::TestHomestead> StartedHomestead(const Testing::TestHomestead::Options& options)
    {
        auto homestead = SettledHomestead(options);
        Level& level = homestead->level();
        homestead->game().loadingThreadCompleted = true;
        homestead->game().player->showHints = false;
        level.Hints()->HintsOn = false;
        for (int t = 0; t < kStartUpdates && level.StartStep < kStartOver; ++t)
            homestead->Update();
        return homestead;
    }
    static constexpr int kStartUpdates = 1000;
    static constexpr int kStartOver = 2;

    // The first start names the player "anna" and quits at the main menu; `edit` then changes
    // the saved player (its arcade progress, its saved state, its settings), which is saved
    // again before the next Start. Hints are off unless `edit` turns them on, so that no hint
    // window comes over the pixels a step compares.
    void PreparePlayer(const std::function<void(Player&)>& edit)
    {
        Start();
        ASSERT_FALSE(HasFatalFailure());
        // The file is complete once the main menu shows.
        TypeTheName("a1-name-entry", "a2-named");
        ASSERT_FALSE(HasFatalFailure());
        fs::path file;
        for (int i = 0; i < 100 && file.empty(); ++i)
        {
            file = PlayerFile(1);
            if (file.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_FALSE(file.empty()) << "no player file";
        Quit();
        mPlayerFile = file;
        EditPlayer(edit);
    }

    // Changes the prepared player's saved file while the program is not running (hints off
    // unless `edit` turns them on).
    void EditPlayer(const std::function<void(Player&)>& edit)
    {
        Testing::TestHomestead homestead;
        gc<Player*> player(new Player(&homestead.game()));
        ASSERT_TRUE(player->Load(WidenString(mPlayerFile.string())));
        player->showHints = false;
        edit(*player);
        ASSERT_TRUE(player->Save());
    }

    // Ends the running program at once, as a player's machine might (no save on the way out).
    void Quit()
    {
        if (mPid > 0)
        {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        mPid = 0;
        mWindow.clear();
    }

    // Starts the program and clicks ARCADE (or, with `casual`, the mode without a clock) once the
    // main menu's panel has settled; returns once the menu has gone (to the comic pages or the map
    // the open levels lead to).
    void StartIntoArcade(bool casual = false)
    {
        Start();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitFor("b1-main-menu", [](const Screenshot& shot) {
            return Shows(shot, kButtonPanel, {{20, 20}, {230, 180}, {120, 350}});
        }));
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        // The level's cheat words do something only once the switch word has been typed here.
        if (mCheats)
            TypeWord("quivo");
        ASSERT_TRUE(
            ClickUntil(kPanelButtonX, PanelButtonY(casual ? 1 : 0), "b2-mode", [](const Screenshot& shot) {
                return Lit(shot) && !Shows(shot, kButtonPanel, {{20, 20}, {230, 180}, {120, 350}});
            }));
    }

    // Starts the program and plays into the newest open level: ARCADE (or, with `casual`, the
    // mode without a clock), the comic pages the open levels lead to (and the shop, whose PLAY
    // stands where the map's PLAY MAP does), the briefing, and a key into the play screen once its
    // bar has filled; returns once "READY" and "GO" are over and the level takes clicks.
    void EnterNewestLevel(bool casual = false)
    {
        StartIntoArcade(casual);
        ASSERT_FALSE(HasFatalFailure());
        // The comic's arrow stands where PLAY MAP does. The point is clicked on a screen that
        // stands still, again as soon as the screen has changed after a click (a page turned,
        // or a switch under way) or has not for a while, until the briefing shows.
        bool briefing = false;
        for (int click = 0; click < 40 && !briefing; ++click)
        {
            const Screenshot before = ShootStill("b3-page", ShowsBriefing);
            briefing = ShowsBriefing(before);
            if (briefing)
                break;
            Click(kPlayMapX, kPlayMapY);
            WaitFor(
                "b3-page",
                [&](const Screenshot& shot) { return ShowsBriefing(shot) || ScreenChanged(before, shot); }, 4);
        }
        ASSERT_TRUE(briefing);
        // Its bar fills in about four seconds, longer on a loaded machine, and a key before then
        // does nothing: a key every second or so until the switch starts.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        bool switching = false;
        for (int key = 0; key < 40 && !switching; ++key)
        {
            Key("space");
            switching = WaitFor(
                "b4-switch", [](const Screenshot& shot) { return !ShowsBriefing(shot); }, 1);
        }
        ASSERT_TRUE(switching);
        ASSERT_TRUE(WaitFor("b5-play-screen", [](const Screenshot& shot) {
            return Lit(shot) && !ShowsFadedBriefing(shot) && !ShowsFadedMap(shot);
        }));
        WaitForStartCaptions();
    }

    // Waits until "READY" and "GO" are over: on a loaded machine the level's first seconds take
    // longer in real time, and a click before then is not taken, nor is a patch read then what
    // the place looks like. A box where something else keeps moving only makes this wait longer.
    void WaitForStartCaptions()
    {
        constexpr int kCaptionShows = 60;
        constexpr int kStillMost = 15;
        bool caption = WaitFor(
            "b6-caption", [](const Screenshot& shot) { return CaptionPixels(shot) >= kCaptionShows; }, 20);
        for (int round = 0; caption && round < 3; ++round)
        {
            std::vector<std::uint32_t> last;
            WaitFor(
                "b7-caption-gone",
                [&](const Screenshot& shot) {
                    std::vector<std::uint32_t> box = CaptionBox(shot);
                    const bool still =
                        !last.empty() && Changed(box, last) <= kStillMost && CaptionPixels(shot) == 0;
                    last = std::move(box);
                    return still;
                },
                60);
            // "GO" follows "READY" once the first has gone, or while it still fades.
            caption = WaitFor(
                "b6-caption", [](const Screenshot& shot) { return CaptionPixels(shot) >= kCaptionShows; }, 4);
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }

    // Types a word into the play screen (the level's cheat words, which do nothing unless
    // `mCheats` had the main menu switch them on).
    void TypeWord(const std::string& word)
    {
        FindWindow();
        Xdo("windowfocus " + mWindow);
        Xdo("type --delay 80 " + word);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }

    // Clicks a point until the patch around `watch` has changed from what it was before the
    // first click (at least `least` sampled pixels); a click the game did not take is repeated.
    bool ClickUntilChanged(const RoadPoint& click, const RoadPoint& watch, const std::string& name,
                           int seconds = 15, int attempts = 4, int least = 4)
    {
        const std::vector<std::uint32_t> before = Patch(Shoot(name + "-before"), watch);
        for (int attempt = 0; attempt < attempts; ++attempt)
        {
            Click(click.x, click.y);
            if (WaitFor(
                    name,
                    [&](const Screenshot& shot) { return Changed(Patch(shot, watch), before) >= least; },
                    seconds))
                return true;
        }
        return false;
    }

    // The prepared player's file.
    fs::path mPlayerFile;
    // Whether the main menu is given the switch word that turns the cheat words on.
    bool mCheats = false;
};

} // namespace XvfbRoad

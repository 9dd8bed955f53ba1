// The strong bull in the real program under Xvfb, driven with xdotool: a player whose file the
// test prepares (the bull, the pie bakery, the windmill, two goslings and two lambs owned, the
// level open, hints off) plays into the bull's level. The level starts with the bull's icon full
// and its rings wound up: a click on it sends its picture to the girl and empties the icon, and
// while the rings unwind she plants a row of pumpkins across the garden faster than she plants
// another row once they have run out; Grand's grain poured for the goslings in time brings their
// stars to the icon, which shows the charge and keeps it when the rings run out.
// Every step is told by sampled pixels. Each row is timed from the press on its first bed until
// her dress shows where she stands to plant its last one: several walks and plantings long, so
// that the seconds a loaded machine adds to a screenshot or a click cannot blur the difference.
// The rows are compared with the same rows played headless on the hand-driven clock, with and
// without the bull, from a level of the same content set set up in this test program.
// Screenshots of each step go to xvfb-bull-road/ in the build folder.
#include "screens/tests/support/XvfbLevelTest.h"

#include "animals/StrongBull.h"
#include "game/app/Game.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "homestead/GooseCorral.h"
#include "homestead/GrainField.h"
#include "homestead/Pan.h"
#include "homestead/Place.h"
#include "profiles/shop/Shop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace XvfbRoad;
using Clock = std::chrono::steady_clock;

// The strong bull's own level.
constexpr int kLevelIndex = 18;
// The rows of beds planted one after the other, the first under the bull's rings, the second once
// they have run out; each goes to and fro across the garden.
constexpr int kRowLength = 3;
constexpr int kBoostedRow[kRowLength] = {0, 5, 1};
constexpr int kPlainRow[kRowLength] = {4, 2, 3};
// Her body's middle above her feet, where her arrival is told by her dress's colour (the grass
// about it sways and lightens, so a mere change would tell nothing).
constexpr int kAboveFeet = 40;
// The second meal's pan is clicked every two seconds, taken only once the goslings have emptied
// it.
constexpr int kPanTries = 8;
// In real time the pan is clicked again every few seconds, and now and then Grand sent for more
// grain, for at most this long.
constexpr int kChargeSeconds = 150;
constexpr int kWatchHalf = 9;
constexpr std::uint32_t kDress = 0x4A8FE0;
// The bull's bar.
constexpr std::uint32_t kBar = 0x8A5A35;
constexpr int kBarPoints = 5;

bool ShowsHer(const std::vector<std::uint32_t>& samples)
{
    int dress = 0;
    for (std::uint32_t c : samples)
        dress += XvfbRoad::Near(c, kDress, 24) ? 1 : 0;
    return dress >= 3;
}

void OwnTheNeeds(PlayerProgress& progress)
{
    progress.levels = kLevelIndex + 1;
    progress.goslings = 2;
    progress.lambs = 2;
    for (const char16_t* item : {kStrongBullItem, u"pumpkinpiebakery", u"windmill"})
        if (!progress.items.Contains(String(item)))
            progress.items.Add(String(item));
}

struct BullPoints
{
    Testing::RoadPoints road;
    RoadPoint grainField;
    RoadPoint grainPlace;
    RoadPoint foodPan;
    RoadPoint bull;
    // Points of the bull's bar right of the icon, shown while the boost is ready or runs, from
    // its right end, which it gives up first, to its very left end, which goes last (the
    // windmill's sails sweep over the middle ones now and then).
    RoadPoint bar[kBarPoints];
    // The foot of the icon, which a started charge fills.
    RoadPoint iconFoot;
    // Where her body stands once she has come to the last bed of each row.
    RoadPoint watch[2];
};

// The rows played headless: the updates from the press on a row's first bed until her dress
// shows where she stands to plant its last one, for the row under the rings (or, without the
// bull, at the same time) and the row after them.
struct SimulatedRows
{
    int first = 0;
    int second = 0;
};

class XvfbBullRoadTest : public XvfbLevelTest
{
protected:
    XvfbBullRoadTest() { mShotsName = "xvfb-bull-road"; }

    static Testing::TestHomestead::Options LevelOptions()
    {
        return PreparedLevel(kLevelIndex, OwnTheNeeds);
    }

    void SetUp() override
    {
        XvfbLevelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Testing::TestHomestead::CanStart());
        mPoints.road = RoadPointsOf(LevelOptions());
        const std::unique_ptr<Testing::TestHomestead> homestead = SettledHomestead(LevelOptions());
        Level& level = homestead->level();
        mPoints.grainField = Centre(level.GrainField.Get());
        mPoints.grainPlace = Centre(level.Places[kPlaceGrain].Get());
        mPoints.foodPan = Centre(level.GooseCorral->foodPan.Get());
        mPoints.bull = Centre(level.StrongBull.Get());
        for (int i = 0; i < kBarPoints; ++i)
            mPoints.bar[i] = RoadPoint{100 - 23 * i, static_cast<int>(kStrongBullRingY) + 10};
        mPoints.iconFoot = RoadPoint{mPoints.bull.x, static_cast<int>(kStrongBullY) + 38};
        // The first play finds where she stands at the rows' last beds; the others time the rows.
        Simulate(false);
        mBoosted = Simulate(true);
        mPlain = Simulate(false);
    }

    // The saved file is given the open level and what it needs.
    void PreparePlayer()
    {
        XvfbLevelTest::PreparePlayer([](Player& player) {
            OwnTheNeeds(player.arcade);
            if (player.arcade.savedState)
                OwnTheNeeds(*player.arcade.savedState);
        });
    }

    // The scenario's clicks headless on the hand-driven clock, each row timed as the screen
    // tells it: the pointer rests on each bed, the press and the release follow, and the patch
    // above the last bed is watched.
    SimulatedRows Simulate(bool useBull)
    {
        Testing::TestHomestead homestead(LevelOptions());
        Level& level = homestead.level();
        Game& game = homestead.game();
        game.loadingThreadCompleted = true;
        level.Hints()->HintsOn = false;
        // The market's numbers (the bull's bonus among them) come with the shop, which the main
        // menu makes in the running game.
        if (!game.shop)
            game.shop = gc<Shop*>(new Shop(&game, List<String>()));
        game.player->ApplyEquipment();
        const auto step = [&](int n) {
            for (int i = 0; i < n; ++i)
            {
                homestead.Update();
                level.Hints()->Update();
                game.player->StepCounters();
            }
        };
        const auto click = [&](const RoadPoint& p) {
            homestead.Click(static_cast<float>(p.x), static_cast<float>(p.y));
        };
        // The samples Patch takes of a screenshot, drawn headless.
        const auto patch = [&](const RoadPoint& p) {
            constexpr int kSide = 2 * kWatchHalf + 1;
            const std::vector<std::uint32_t> picture =
                homestead.Draw(p.x - kWatchHalf, p.y - kWatchHalf, kSide, kSide, 0xFF000000,
                               [&](Graphics& g) { level.DrawContent(g); });
            std::vector<std::uint32_t> samples;
            for (int y = 0; y < kSide; y += 3)
                for (int x = 0; x < kSide; x += 3)
                    samples.push_back(picture[y * kSide + x] & 0xFFFFFFu);
            return samples;
        };
        // The row's beds clicked as TimedRow clicks them (a rest of 30 updates before each press,
        // 15 between press and release); without a watched point the row is played to the last
        // planting, and the point above where she stood for it is kept for the timed rows.
        const auto row = [&](const int(&beds)[kRowLength], RoadPoint& watch) {
            int n = 0;
            for (int i = 0; i < kRowLength; ++i)
            {
                const RoadPoint& p = mPoints.road.places[beds[i]];
                level.MouseMove(p.x, p.y);
                step(30);
                n += i == 0 ? 0 : 30;
                level.MouseDown(p.x, p.y, 1);
                step(15);
                level.MouseUp(p.x, p.y, 1);
                n += 15;
            }
            level.MouseMove(790, 590);
            const int last = beds[kRowLength - 1];
            if (watch.x == 0)
            {
                while (n < 4000 && !level.FruitPlaces[last])
                {
                    step(1);
                    ++n;
                }
                watch = RoadPoint{static_cast<int>(level.Girl->Position.x),
                                  static_cast<int>(level.Girl->Position.y) - kAboveFeet};
                return n;
            }
            while (n < 4000 && !ShowsHer(patch(watch)))
            {
                step(1);
                ++n;
            }
            return n;
        };
        step(200);
        // Grand sent twice to the full grain field: two portions for the goslings' two meals.
        level.GrainField->stage = kFieldFull;
        click(mPoints.grainField);
        step(100);
        click(mPoints.grainField);
        step(100);
        if (useBull)
            click(mPoints.bull);
        step(300);
        SimulatedRows rows;
        click(mPoints.road.pumpkinButton);
        step(30);
        rows.first = row(kBoostedRow, mPoints.watch[0]);
        if (useBull)
            mBoostLeft = level.StrongBull->boostTime;
        for (int n = 0; n < 1500 && level.Places[kPlaceGrain]->Goods.Count() == 0; ++n)
            step(1);
        step(100);
        click(mPoints.grainPlace);
        step(200);
        click(mPoints.foodPan);
        step(300);
        click(mPoints.grainPlace);
        step(200);
        for (int n = 0; n < kPanTries; ++n)
        {
            click(mPoints.foodPan);
            step(200);
        }
        if (useBull)
            mCharged = level.StrongBull->charge;
        while (level.StrongBull->boostTime > 0.0f && level.StrongBull->charge < 1.0f)
            step(1);
        step(300);
        click(mPoints.road.pumpkinButton);
        step(30);
        rows.second = row(kPlainRow, mPoints.watch[1]);
        return rows;
    }

    // A row planted: each bed clicked in turn, and the seconds from the first press until her
    // dress shows above the last bed. The screen is read without a pause between shots.
    double TimedRow(const std::string& name, const int (&beds)[kRowLength], const RoadPoint& watch)
    {
        // One xdotool command clicks the whole row, with the rests the headless rows take, so
        // that the time a loaded machine takes to start a program stays out of the row's. It
        // returns at the last release: the first press came the rests before that.
        FindWindow();
        std::string row;
        for (int i = 0; i < kRowLength; ++i)
        {
            const RoadPoint& p = mPoints.road.places[beds[i]];
            row += PointerTo(p.x, p.y) + " sleep 0.3 mousedown 1 sleep 0.15 mouseup 1 ";
        }
        Xdo(row);
        const Clock::time_point start =
            Clock::now() - std::chrono::milliseconds(450 * (kRowLength - 1) + 150);
        MovePointer(790, 590);
        const Clock::time_point end = Clock::now() + std::chrono::seconds(40);
        while (Clock::now() < end)
            if (ShowsHer(Patch(Shoot(name), watch, kWatchHalf)))
                return std::chrono::duration<double>(Clock::now() - start).count();
        return -1.0;
    }

    BullPoints mPoints;
    SimulatedRows mBoosted;
    SimulatedRows mPlain;
    // The charge that the goslings' stars brought the emptied icon, and the boost left once the
    // first row was planted, headless.
    float mCharged = 0.0f;
    float mBoostLeft = 0.0f;
};

TEST_F(XvfbBullRoadTest, TheFullBullsRingsSpeedHerRowUntilTheyRunOutAndFedGoslingsChargeIt)
{
    // Headless, the bull's rings make the first row shorter against the second, and last it out.
    ASSERT_GT(mBoosted.first, 0);
    ASSERT_GT(mPlain.first, 0);
    const double boostedRatio = static_cast<double>(mBoosted.first) / mBoosted.second;
    const double plainRatio = static_cast<double>(mPlain.first) / mPlain.second;
    std::printf("headless rows: %d/%d with the bull, %d/%d without\n", mBoosted.first, mBoosted.second,
                mPlain.first, mPlain.second);
    ASSERT_LT(boostedRatio, 0.8 * plainRatio)
        << mBoosted.first << "/" << mBoosted.second << " against " << mPlain.first << "/" << mPlain.second;
    ASSERT_GT(mBoostLeft, 0.0f) << "the rings ran out before the first row was planted";
    // Headless too, the goslings' second meal charges the emptied icon.
    ASSERT_GT(mCharged, 0.0f);

    PreparePlayer();
    ASSERT_FALSE(HasFatalFailure());
    EnterNewestLevel();
    ASSERT_FALSE(HasFatalFailure());

    // Grand sent twice to the full grain field: a portion for each of the goslings' two meals
    // (a click right after the typing may go unseen).
    const Screenshot start = Shoot("c0-start");
    TypeWord("wqy");
    Click(mPoints.grainField.x, mPoints.grainField.y);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Click(mPoints.grainField.x, mPoints.grainField.y);

    // The level starts with the icon full and its rings wound up beside it.
    const auto barPoints = [&](const Screenshot& shot) {
        int shown = 0;
        for (const RoadPoint& p : mPoints.bar)
            shown += shot.Valid() && Near(shot.At(p.x, p.y), kBar, 20) ? 1 : 0;
        return shown;
    };
    const auto boostRuns = [&](const Screenshot& shot) {
        return shot.Valid() &&
               Near(shot.At(mPoints.bar[kBarPoints - 1].x, mPoints.bar[kBarPoints - 1].y), kBar, 20);
    };
    ASSERT_TRUE(WaitFor(
        "c1-full", [&](const Screenshot& shot) { return barPoints(shot) == kBarPoints; }, 10))
        << "the full icon's rings are not wound up";

    // A click on it: its picture flies to the girl, the charge goes, and once she has taken it
    // the rings unwind.
    ASSERT_TRUE(ClickUntilChanged(mPoints.bull, mPoints.iconFoot, "c2-used", 8, 3, 3))
        << "the full icon took no click";
    // (Twice in a row: a sail passing over the bar hides a point for a moment.)
    int shorter = 0;
    ASSERT_TRUE(WaitFor(
        "c3-unwinding",
        [&](const Screenshot& shot) {
            shorter = barPoints(shot) < kBarPoints ? shorter + 1 : 0;
            return shorter >= 2;
        },
        15))
        << "the rings do not unwind";
    const std::vector<std::uint32_t> emptyFoot = Patch(Shoot("c4-emptied"), mPoints.iconFoot, 4);

    // Under the rings: the first row, timed.
    Click(mPoints.road.pumpkinButton.x, mPoints.road.pumpkinButton.y);
    const double boostedRow = TimedRow("d1-row-boosted", kBoostedRow, mPoints.watch[0]);
    ASSERT_GT(boostedRow, 0.0) << "she did not come to the first row's last bed";
    EXPECT_TRUE(boostRuns(Shoot("d2-still-boosted"))) << "the rings ran out during the first row";

    // The goslings' first meal from Grand's grain on its place, then the second, poured once
    // they have emptied the pan, so that they find it full when they come hungry again: their
    // stars charge the emptied icon, whose foot fills.
    ASSERT_TRUE(WaitFor(
        "e0-grain",
        [&](const Screenshot& shot) {
            return Changed(Patch(shot, mPoints.grainPlace), Patch(start, mPoints.grainPlace)) >= 4;
        },
        20))
        << "no grain came onto its place";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Click(mPoints.grainPlace.x, mPoints.grainPlace.y);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Click(mPoints.foodPan.x, mPoints.foodPan.y);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Click(mPoints.grainPlace.x, mPoints.grainPlace.y);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // Should the goslings have eaten before the pan was full again (the real clock runs on while
    // a loaded machine is slow to click), Grand is sent for another portion now and then, which is
    // taken to the pan in turn.
    bool charging = false;
    bool chargedUnderRings = false;
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(kChargeSeconds);
    for (int n = 0; Clock::now() < giveUp && !charging; ++n)
    {
        if (n % 4 == 3)
        {
            Click(mPoints.grainField.x, mPoints.grainField.y);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            Click(mPoints.grainPlace.x, mPoints.grainPlace.y);
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        Click(mPoints.foodPan.x, mPoints.foodPan.y);
        charging = WaitFor(
            "e1-charging",
            [&](const Screenshot& shot) {
                const bool charged = Changed(Patch(shot, mPoints.iconFoot, 4), emptyFoot) >= 3;
                chargedUnderRings = charged && barPoints(shot) > 0;
                return charged;
            },
            2);
    }
    EXPECT_TRUE(charging) << "the fed goslings' stars did not charge the icon";

    // The rings run out on time, the charge kept.
    ASSERT_TRUE(WaitFor(
        "e2-rings-out", [&](const Screenshot& shot) { return barPoints(shot) == 0; }, 40))
        << "the rings did not run out";
    if (chargedUnderRings)
    {
        EXPECT_GE(Changed(Patch(Shoot("e3-charge-kept"), mPoints.iconFoot, 4), emptyFoot), 3)
            << "the charge went with the boost";
    }

    // After the rings: the second row, timed, against the first as the headless rows have it. The
    // bar's last pixels go a little before the boost does, so the row waits a few seconds more.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Click(mPoints.road.pumpkinButton.x, mPoints.road.pumpkinButton.y);
    const double plainRow = TimedRow("f1-row-plain", kPlainRow, mPoints.watch[1]);
    ASSERT_GT(plainRow, 0.0) << "she did not come to the second row's last bed";
    std::printf("charged %s\n", !charging           ? "never"
                                : chargedUnderRings ? "under the rings"
                                                    : "after the rings");
    std::printf("rows under Xvfb: %.2f s under the rings, %.2f s after them\n", boostedRow, plainRow);
    EXPECT_LT(boostedRow / plainRow, (boostedRatio + plainRatio) / 2.0)
        << "rows of " << boostedRow << " s under the rings and " << plainRow << " s after them";
}

} // namespace

// The strong bull and the pests in the real program under Xvfb, driven with xdotool: a player
// whose file the test prepares (the bull, the pie bakery, the windmill, two goslings and two
// lambs owned, the level open, hints off) plays into the bull's level, whose file sends hares and
// ravens for the grain field. The level starts with the bull's icon full and its rings wound up:
// a click on it sends its picture to the girl and empties the icon, and while the rings unwind
// she walks to a bed to plant a pumpkin faster than she does once they have run out; Grand's
// grain poured for the goslings in time brings their stars to the icon, which shows the charge
// and keeps it when the rings run out. The planted pumpkins bring a
// hare, the grain field a raven; each is found by its colours on the screen and kicked off with a
// click that leaves the blast and the dust at the pointer, after which it runs or flies away.
// Every step is told by sampled pixels; the walks are compared with the same walks played
// headless on the hand-driven clock, with and without the bull, from a level of the same content
// set set up in this test program.
// Screenshots of each step go to xvfb-pests-road/ in the build folder.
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

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace XvfbRoad;
using Clock = std::chrono::steady_clock;

// The strong bull's own level: pies and wool, a hare and ravens for the grain field. (On the
// earlier raven levels the clover field's card covers the grain's place.)
constexpr int kLevelIndex = 18;
// Each walk is timed to the bed where she plants; the first under the bull's rings, the second
// once they have run out.
constexpr int kBoostedBed = 5;
constexpr int kPlainBed = 4;
// Her body's middle above her feet, where a walk's arrival is told by her dress's colour (the
// grass about it sways and lightens, so a mere change would tell nothing).
constexpr int kAboveFeet = 40;
// The second meal's pan is clicked every two seconds, taken only once the goslings have emptied
// it.
constexpr int kPanTries = 8;
constexpr int kWatchHalf = 9;
constexpr std::uint32_t kDress = 0x4A8FE0;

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

// The colours the pests' pictures are filled with: the hare's fur, the raven's body and wing.
constexpr std::uint32_t kHareFur = 0xA88A6A;
// The bull's bar.
constexpr std::uint32_t kBar = 0x8A5A35;
// How far a pest's colours may move between two shots while it stands (or pecks) at a spot.
constexpr int kStandingSlack = 8;
constexpr std::uint32_t kRavenBody = 0x2E2E3A;
constexpr std::uint32_t kRavenWing = 0x1E1E28;

struct Box
{
    int left;
    int top;
    int right;
    int bottom;
};

// The points of the pests' colours in the box of a screenshot, every second pixel.
std::vector<RoadPoint> ColourPoints(const Screenshot& shot, const Box& box, bool raven)
{
    std::vector<RoadPoint> found;
    if (!shot.Valid())
        return found;
    for (int y = box.top; y < box.bottom; y += 2)
        for (int x = box.left; x < box.right; x += 2)
        {
            const std::uint32_t c = shot.At(x, y);
            const bool match = raven ? (Near(c, kRavenBody, 10) || Near(c, kRavenWing, 8)) : Near(c, kHareFur, 10);
            if (match)
                found.push_back(RoadPoint{x, y});
        }
    return found;
}

RoadPoint Middle(const std::vector<RoadPoint>& points)
{
    long sx = 0;
    long sy = 0;
    for (const RoadPoint& p : points)
    {
        sx += p.x;
        sy += p.y;
    }
    const long n = points.empty() ? 1 : static_cast<long>(points.size());
    return RoadPoint{static_cast<int>(sx / n), static_cast<int>(sy / n)};
}

// Pixels that became light (the blast's star, the dust) around a point since the shot before.
int LitUp(const Screenshot& before, const Screenshot& after, const RoadPoint& p)
{
    if (!before.Valid() || !after.Valid())
        return 0;
    int lit = 0;
    for (int y = p.y - 24; y <= p.y + 24; y += 2)
        for (int x = p.x - 24; x <= p.x + 24; x += 2)
        {
            if (x < 0 || y < 0 || x >= 800 || y >= 600)
                continue;
            const std::uint32_t a = before.At(x, y);
            const std::uint32_t b = after.At(x, y);
            const auto sum = [](std::uint32_t c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF); };
            if (sum(b) > 540 && sum(b) > sum(a) + 60)
                ++lit;
        }
    return lit;
}

struct PestPoints
{
    Testing::RoadPoints road;
    RoadPoint grainField;
    RoadPoint grainPlace;
    RoadPoint foodPan;
    RoadPoint bull;
    // Points of the bull's bar right of the icon, shown while the boost is ready or runs, from
    // its right end, which it gives up first.
    RoadPoint bar[3];
    // The foot of the icon, which a started charge fills.
    RoadPoint iconFoot;
    // Where her body stands once she has walked to the timed walks' beds.
    RoadPoint watch[2];
};

// The walks played headless: the updates from the click on a bed until her dress shows where she
// stands to plant there, for the walk under the rings (or, without the bull, at the same time)
// and the walk after them.
struct SimulatedWalks
{
    int first = 0;
    int second = 0;
};

class XvfbPestsRoadTest : public XvfbLevelTest
{
protected:
    XvfbPestsRoadTest() { mShotsName = "xvfb-pests-road"; }

    static Testing::TestHomestead::Options LevelOptions()
    {
        Testing::TestHomestead::Options options;
        options.levelIndex = kLevelIndex;
        options.mapLevel = true;
        options.preRoll = false;
        options.progress = OwnTheNeeds;
        return options;
    }

    void SetUp() override
    {
        XvfbLevelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Testing::TestHomestead::CanStart());
        {
            Testing::TestHomestead homestead(LevelOptions());
            mPoints.road = Testing::FindRoadPoints(homestead.level());
        }
        Testing::TestHomestead homestead(LevelOptions());
        Level& level = homestead.level();
        homestead.Update(20);
        mPoints.grainField = Centre(level.GrainField.Get());
        mPoints.grainPlace = Centre(level.Places[kPlaceGrain].Get());
        mPoints.foodPan = Centre(level.GooseCorral->foodPan.Get());
        mPoints.bull = Centre(level.StrongBull.Get());
        for (int i = 0; i < 3; ++i)
            mPoints.bar[i] = RoadPoint{100 - 20 * i, static_cast<int>(kStrongBullRingY) + 10};
        mPoints.iconFoot = RoadPoint{mPoints.bull.x, static_cast<int>(kStrongBullY) + 38};
        // The first play finds where she stands at the beds; the others time the walks there.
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

    // The scenario's clicks headless on the hand-driven clock, each walk timed as the screen
    // tells it: the pointer rests on the bed, the patch is taken, and the press and release
    // follow.
    SimulatedWalks Simulate(bool useBull)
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
        const auto click = [&](const RoadPoint& p) { homestead.Click(static_cast<float>(p.x), static_cast<float>(p.y)); };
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
        // Without a watched point the walk is played to the planting, and the point above where
        // she stood to plant is kept for the timed walks.
        const auto walk = [&](int bed) {
            const RoadPoint& p = mPoints.road.places[bed];
            RoadPoint& watch = mPoints.watch[bed == kBoostedBed ? 0 : 1];
            level.MouseMove(p.x, p.y);
            step(30);
            level.MouseDown(p.x, p.y, 1);
            step(15);
            level.MouseUp(p.x, p.y, 1);
            // The sign answers the click and the pointer; what follows is her coming.
            level.MouseMove(790, 590);
            step(30);
            int n = 45;
            if (watch.x == 0)
            {
                while (n < 2000 && !level.FruitPlaces[bed])
                {
                    step(1);
                    ++n;
                }
                watch = RoadPoint{static_cast<int>(level.Girl->Position.x),
                                  static_cast<int>(level.Girl->Position.y) - kAboveFeet};
                return n;
            }
            while (n < 2000 && !ShowsHer(patch(watch)))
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
        SimulatedWalks walks;
        click(mPoints.road.pumpkinButton);
        walks.first = walk(kBoostedBed);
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
        walks.second = walk(kPlainBed);
        return walks;
    }

    // A walk to the bed where she plants: the pointer rests there, the press, and the seconds
    // until the patch around the bed changes after the sign's own answer to the click.
    double TimedWalk(const std::string& name, int bed)
    {
        const RoadPoint& p = mPoints.road.places[bed];
        FindWindow();
        Xdo("mousemove --sync --window " + mWindow + " " + std::to_string(p.x) + " " + std::to_string(p.y));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Clock::time_point start = Clock::now();
        Xdo("mousedown 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        Xdo("mouseup 1");
        // The sign answers the click and the pointer at once; what follows is her coming.
        Xdo("mousemove --sync --window " + mWindow + " 790 590");
        const RoadPoint& watch = mPoints.watch[bed == kBoostedBed ? 0 : 1];
        if (!WaitFor(name, [&](const Screenshot& shot) { return ShowsHer(Patch(shot, watch, kWatchHalf)); }, 20))
            return -1.0;
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    // The pests' boxes: the garden with its beds, and the middle of the homestead where the
    // ravens land and the grain field's edge where they peck.
    Box Garden() const
    {
        Box box{800, 600, 0, 0};
        for (const RoadPoint& p : mPoints.road.places)
        {
            box.left = std::min(box.left, p.x - 120);
            box.top = std::min(box.top, p.y - 90);
            box.right = std::max(box.right, p.x + 40);
            box.bottom = std::max(box.bottom, p.y + 40);
        }
        box.right = std::min(box.right, 800);
        box.bottom = std::min(box.bottom, 600);
        return box;
    }
    static Box RavenGround() { return Box{140, 150, 560, 300}; }

    // Plants on the next bed every dozen seconds (the pumpkin's button again after a click
    // elsewhere took the choice back), so that the hare always finds a grown plant.
    void KeepPlanting()
    {
        if (Clock::now() < mNextPlanting)
            return;
        if (!mPlantChosen)
            Click(mPoints.road.pumpkinButton.x, mPoints.road.pumpkinButton.y);
        mPlantChosen = true;
        const RoadPoint& p = mPoints.road.places[mNextBed];
        Click(p.x, p.y);
        mNextBed = (mNextBed + 1) % 6;
        mNextPlanting = Clock::now() + std::chrono::seconds(12);
    }

    // One pest watched in its box: the colour points of the last shot, and whether it has been
    // kicked off.
    struct Watched
    {
        std::string name;
        Box box;
        bool raven;
        std::size_t baseline;
        std::vector<RoadPoint> last;
        bool kicked = false;
    };

    // Whether the pest's colours stand still in its box, clearly above what the box showed
    // before it came, in this shot and the one before.
    static bool Standing(Watched& pest, const Screenshot& shot)
    {
        const std::vector<RoadPoint> now = ColourPoints(shot, pest.box, pest.raven);
        bool standing = false;
        if (now.size() >= pest.baseline + 25 && pest.last.size() >= pest.baseline + 25)
        {
            const RoadPoint a = Middle(now);
            const RoadPoint b = Middle(pest.last);
            // A pecking raven hops a little about its spot after each bite.
            standing = std::abs(a.x - b.x) <= kStandingSlack && std::abs(a.y - b.y) <= kStandingSlack;
        }
        pest.last = now;
        return standing;
    }

    // A click on the pest's middle with the pointer kept on it until the blast has hit: the
    // blast and the dust light up the pointer's place, and the pest leaves it.
    void Kick(Watched& pest)
    {
        const RoadPoint at = Middle(pest.last);
        const Screenshot before = Shoot(pest.name + "-before-kick");
        bool blasted = false;
        for (int attempt = 0; attempt < 3 && !blasted; ++attempt)
        {
            Click(at.x, at.y);
            mPlantChosen = false;
            for (int i = 0; i < 10 && !blasted; ++i)
                blasted = LitUp(before, Shoot(pest.name + "-kick"), at) >= 6;
        }
        EXPECT_TRUE(blasted) << pest.name << ": no blast or dust at the pointer";
        Xdo("mousemove --sync --window " + mWindow + " 790 590");
        EXPECT_TRUE(WaitFor(
            pest.name + "-gone",
            [&](const Screenshot& shot) {
                const std::vector<RoadPoint> now = ColourPoints(shot, pest.box, pest.raven);
                if (now.size() < pest.baseline + 25)
                    return true;
                const RoadPoint m = Middle(now);
                return std::abs(m.x - at.x) > 40 || std::abs(m.y - at.y) > 40;
            },
            15))
            << pest.name << " stayed where it was kicked";
        pest.kicked = true;
    }

    // Plants on meanwhile and kicks each pest off once it stands in its box.
    void KickOffPests(std::vector<Watched>& pests, int seconds)
    {
        const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
        const auto allKicked = [&] {
            for (const Watched& pest : pests)
                if (!pest.kicked)
                    return false;
            return true;
        };
        while (!allKicked() && Clock::now() < end)
        {
            KeepPlanting();
            const Screenshot shot = Shoot("g-watch");
            for (Watched& pest : pests)
                if (!pest.kicked && Standing(pest, shot))
                    Kick(pest);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        for (const Watched& pest : pests)
            EXPECT_TRUE(pest.kicked) << pest.name << " never came and stood in its box";
    }

    PestPoints mPoints;
    SimulatedWalks mBoosted;
    SimulatedWalks mPlain;
    // The charge that the goslings' stars brought the emptied icon, headless.
    float mCharged = 0.0f;
    bool mPlantChosen = false;
    int mNextBed = 0;
    Clock::time_point mNextPlanting;
};

TEST_F(XvfbPestsRoadTest, TheFullBullsRingsSpeedHerWalkUntilTheyRunOutFedGoslingsChargeItAndAHareAndARavenAreKickedOff)
{
    // Headless, the bull's rings make the first walk shorter against the second.
    ASSERT_GT(mBoosted.first, 0);
    ASSERT_GT(mPlain.first, 0);
    const double boostedRatio = static_cast<double>(mBoosted.first) / mBoosted.second;
    const double plainRatio = static_cast<double>(mPlain.first) / mPlain.second;
    ASSERT_LT(boostedRatio, 0.85 * plainRatio) << mBoosted.first << "/" << mBoosted.second << " against "
                                               << mPlain.first << "/" << mPlain.second;
    // Headless too, the goslings' second meal charges the emptied icon.
    ASSERT_GT(mCharged, 0.0f);

    PreparePlayer();
    ASSERT_FALSE(HasFatalFailure());
    EnterNewestLevel();
    ASSERT_FALSE(HasFatalFailure());

    // Grand sent twice to the full grain field (the ravens' wait starts with it): a portion
    // for each of the goslings' two meals (a click right after the typing may go unseen).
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
    ASSERT_EQ(barPoints(start), 3) << "the full icon's rings are not wound up";

    // A click on it: its picture flies to the girl, the charge goes, and once she has taken it
    // the rings unwind.
    ASSERT_TRUE(ClickUntilChanged(mPoints.bull, mPoints.iconFoot, "c2-used", 8, 3, 3)) << "the full icon took no click";
    ASSERT_TRUE(WaitFor("c3-unwinding", [&](const Screenshot& shot) { return barPoints(shot) < 3; }, 15))
        << "the rings do not unwind";
    const std::vector<std::uint32_t> emptyFoot = Patch(Shoot("c4-emptied"), mPoints.iconFoot, 4);

    // Under the rings: the first walk, timed.
    Click(mPoints.road.pumpkinButton.x, mPoints.road.pumpkinButton.y);
    const double boostedWalk = TimedWalk("d1-walk-boosted", kBoostedBed);
    ASSERT_GT(boostedWalk, 0.0) << "she did not come to the first bed";

    // The goslings' first meal from Grand's grain on its place, then the second, poured once
    // they have emptied the pan, so that they find it full when they come hungry again: their
    // stars charge the emptied icon, whose foot fills.
    ASSERT_TRUE(WaitFor("e0-grain", [&](const Screenshot& shot) {
        return Changed(Patch(shot, mPoints.grainPlace), Patch(start, mPoints.grainPlace)) >= 4;
    }, 20)) << "no grain came onto its place";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Click(mPoints.grainPlace.x, mPoints.grainPlace.y);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Click(mPoints.foodPan.x, mPoints.foodPan.y);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Click(mPoints.grainPlace.x, mPoints.grainPlace.y);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    bool charging = false;
    for (int n = 0; n < 2 * kPanTries && !charging; ++n)
    {
        if (n < kPanTries)
            Click(mPoints.foodPan.x, mPoints.foodPan.y);
        charging = WaitFor("e1-charging", [&](const Screenshot& shot) {
            return Changed(Patch(shot, mPoints.iconFoot, 4), emptyFoot) >= 3;
        }, 2);
    }
    EXPECT_TRUE(charging) << "the fed goslings' stars did not charge the icon";

    // The rings run out on time, the charge kept.
    ASSERT_TRUE(WaitFor("e2-rings-out", [&](const Screenshot& shot) { return barPoints(shot) == 0; }, 40))
        << "the rings did not run out";
    if (charging)
    {
        EXPECT_GE(Changed(Patch(Shoot("e3-charge-kept"), mPoints.iconFoot, 4), emptyFoot), 3)
            << "the charge went with the boost";
    }

    // After the rings: the second walk, timed, against the first as the headless walks have it.
    Click(mPoints.road.pumpkinButton.x, mPoints.road.pumpkinButton.y);
    const double plainWalk = TimedWalk("f1-walk-plain", kPlainBed);
    ASSERT_GT(plainWalk, 0.0) << "she did not come to the second bed";
    const double ratio = boostedWalk / plainWalk;
    EXPECT_LT(ratio, (boostedRatio + plainRatio) / 2.0)
        << "walks of " << boostedWalk << " s under the rings and " << plainWalk << " s after them";
    mPlantChosen = true;
    mNextPlanting = Clock::now() + std::chrono::seconds(12);

    // The pests: a hare comes to the planted pumpkins, a raven to the grain field, made full
    // again after Grand's harvests and the ravens' pecks.
    // (Typed twice: a word typed while the window takes its focus back may go unseen.)
    Xdo("mousemove --sync --window " + mWindow + " 790 590");
    TypeWord("wqy");
    TypeWord("wqy");
    const Screenshot quiet = Shoot("g0-quiet");
    std::vector<Watched> pests;
    pests.push_back(Watched{"g1-hare", Garden(), false, ColourPoints(quiet, Garden(), false).size(), {}});
    pests.push_back(Watched{"g2-raven", RavenGround(), true, ColourPoints(quiet, RavenGround(), true).size(), {}});
    KickOffPests(pests, 150);
}

} // namespace

// The pests in the real program under Xvfb, driven with xdotool: a player whose file the test
// prepares (two goslings and the cabbage owned, the level open, hints off) plays into the first
// level whose file sends both a hare and a raven, the raven for the grain field, which the level
// starts full and which nobody harvests here. Pumpkins planted bed by bed bring the hare, the full
// grain field the raven; each is found by its colours on the screen once it stands (the hare at a
// plant, the raven pecking) and kicked off with a click that leaves the blast and the dust at the
// pointer, after which it runs or flies away. Every step is told by sampled pixels.
// Screenshots of each step go to xvfb-pests-road/ in the build folder.
#include "screens/tests/support/XvfbLevelTest.h"

#include "game/data/PlayerProgress.h"
#include "gameplay/Level.h"
#include "homestead/GrainField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace XvfbRoad;
using Clock = std::chrono::steady_clock;

// The ravens' first level, whose file also sends a hare: goose eggs and money, the goslings'
// grain field full from the start.
constexpr int kLevelIndex = 10;

void OwnTheNeeds(PlayerProgress& progress)
{
    progress.levels = kLevelIndex + 1;
    progress.goslings = 2;
    if (!progress.items.Contains(String(u"cabbage")))
        progress.items.Add(String(u"cabbage"));
}

// The colours the pests' pictures are filled with: the hare's fur, the raven's body and wing.
constexpr std::uint32_t kHareFur = 0xA88A6A;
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
            const bool match =
                raven ? (Near(c, kRavenBody, 10) || Near(c, kRavenWing, 8)) : Near(c, kHareFur, 10);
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
            const auto sum = [](std::uint32_t c) {
                return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF);
            };
            if (sum(b) > 540 && sum(b) > sum(a) + 60)
                ++lit;
        }
    return lit;
}

class XvfbPestsRoadTest : public XvfbLevelTest
{
protected:
    XvfbPestsRoadTest()
    {
        mShotsName = "xvfb-pests-road";
        // The grain field's word keeps it full for the ravens.
        mCheats = true;
    }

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
        mRoad = RoadPointsOf(LevelOptions());
        // Where the grain field lies on this homestead: the ravens peck about its spots.
        mGrainField = Centre(SettledHomestead(LevelOptions())->level().GrainField.Get());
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

    // The pests' boxes: the garden with its beds, and the grain field with the ground right of
    // it where a raven lands and stays a while before it walks to its spot at the field.
    Box Garden() const
    {
        Box box{800, 600, 0, 0};
        for (const RoadPoint& p : mRoad.places)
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
    Box RavenGround() const
    {
        return Box{std::max(0, mGrainField.x - 130), std::max(0, mGrainField.y - 90), 560, 310};
    }

    // Plants on the next bed every ten seconds (the pumpkin's button again after a click
    // elsewhere took the choice back), so that the hare always finds a grown plant.
    void KeepPlanting()
    {
        if (Clock::now() < mNextPlanting)
            return;
        if (!mPlantChosen)
        {
            Click(mRoad.pumpkinButton.x, mRoad.pumpkinButton.y);
            // The choice must have been taken before the bed is clicked, also on a loaded machine.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        mPlantChosen = true;
        const RoadPoint& p = mRoad.places[mNextBed];
        Click(p.x, p.y);
        mNextBed = (mNextBed + 1) % 6;
        mNextPlanting = Clock::now() + std::chrono::seconds(10);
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
        const Screenshot before = Shoot(pest.name + "-before-kick");
        RoadPoint at = Middle(pest.last);
        bool blasted = false;
        for (int attempt = 0; attempt < 3 && !blasted; ++attempt)
        {
            // Aimed where the pest stands in the newest shot: a pecking raven hops about its
            // spot, and a busy machine takes its time between a look and a click.
            const std::vector<RoadPoint> seen = attempt == 0
                                                    ? ColourPoints(before, pest.box, pest.raven)
                                                    : ColourPoints(Shoot(pest.name + "-aim"), pest.box, pest.raven);
            if (seen.size() >= pest.baseline + 25)
                pest.last = seen;
            at = Middle(pest.last);
            Click(at.x, at.y);
            mPlantChosen = false;
            for (int i = 0; i < 10 && !blasted; ++i)
                blasted = LitUp(before, Shoot(pest.name + "-kick"), at) >= 6;
        }
        EXPECT_TRUE(blasted) << pest.name << ": no blast or dust at the pointer";
        MovePointer(790, 590);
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

    Testing::RoadPoints mRoad;
    RoadPoint mGrainField;
    bool mPlantChosen = false;
    int mNextBed = 0;
    Clock::time_point mNextPlanting;
};

TEST_F(XvfbPestsRoadTest, AHareComesToThePlantedPumpkinsARavenToTheFullGrainFieldAndBothAreKickedOff)
{
    PreparePlayer();
    ASSERT_FALSE(HasFatalFailure());
    EnterNewestLevel();
    ASSERT_FALSE(HasFatalFailure());

    // The grain field, full from the start and never harvested here, is kept so by its word
    // (which works only because the main menu was given the switch word); its caption is let go
    // before the boxes are looked at.
    MovePointer(790, 590);
    TypeWord("wqy");
    std::this_thread::sleep_for(std::chrono::seconds(4));

    // The boxes' own colours before any pest has come.
    const Screenshot quiet = Shoot("g0-quiet");
    ASSERT_TRUE(quiet.Valid());
    std::vector<Watched> pests;
    pests.push_back(Watched{"g1-hare", Garden(), false, ColourPoints(quiet, Garden(), false).size(), {}});
    pests.push_back(
        Watched{"g2-raven", RavenGround(), true, ColourPoints(quiet, RavenGround(), true).size(), {}});
    // The pests come in game time, which falls behind the clock on a loaded machine.
    KickOffPests(pests, 300);
}

} // namespace

// The honey level in the real program under Xvfb, driven with xdotool: a player whose file the
// test prepares (the first beehive and two hens owned, the honey level open, hints off) goes from
// the main menu through the comic and the shop into the level. The well is clicked and Grand
// draws a bucket onto its place; a click of the place puts it into the girl's hand. Once the
// flower bed beside the hive is thirsty (its ring shows) a click sends her to water it; the bees
// visit the opened flowers, the hive shakes, the jar slides out of it and a click puts the honey
// into her hand. Each step is told by sampled pixels; where to click and look comes from the
// same road played headless on a level of the same content set in this test program's SetUp.
// Screenshots of each step go to xvfb-honey-road/ in the build folder.
#include "screens/tests/support/XvfbLevelTest.h"

#include "testing/game/HoneyRoad.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace XvfbRoad;

// Seconds of real time a step may take for its headless updates (a hundred a second): twice as
// long and more, for a sanitized build on a loaded machine, which makes fewer updates a second.
constexpr int kSlack = 20;
// Sampled pixels that tell a change, and at most this many for "back as it was".
constexpr int kChangedLeast = 4;
constexpr int kBackMost = 2;

int SecondsFor(int updates)
{
    return updates * 2 / 100 + kSlack;
}

class XvfbHoneyRoadTest : public XvfbLevelTest
{
protected:
    XvfbHoneyRoadTest() { mShotsName = "xvfb-honey-road"; }

    void SetUp() override
    {
        XvfbLevelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Testing::TestHomestead::CanStart());
        Testing::TestHomestead homestead(Testing::HoneyLevelOptions());
        mRoad = Testing::PlayHoneyRoad(homestead);
        ASSERT_GE(mRoad.picked, 0) << "the honey road does not go through headless";
        ASSERT_FALSE(mRoad.lying.empty());
        ASSERT_FALSE(mRoad.held.empty());
        // Shown with a failure's output: where the run looked, and what each step took headless.
        std::printf("road: well %d,%d place %d,%d bed %d,%d ring %d,%d shaking %d,%d jar %d,%d; updates "
                    "drawn %d carried %d thirsty %d watered %d shakes %d out %d rests %d picked %d; ring pixels %zu\n",
                    mRoad.well.x, mRoad.well.y, mRoad.bucketPlace.x, mRoad.bucketPlace.y, mRoad.bed.x,
                    mRoad.bed.y, mRoad.ring.x, mRoad.ring.y, mRoad.shaking.x, mRoad.shaking.y, mRoad.jar.x,
                    mRoad.jar.y, mRoad.drawn, mRoad.carried, mRoad.thirsty, mRoad.watered, mRoad.shakes,
                    mRoad.out, mRoad.rests, mRoad.picked, mRoad.ringPixels.size());
        std::fflush(stdout);
    }

    void PreparePlayer()
    {
        XvfbLevelTest::PreparePlayer([](Player& player) {
            Testing::OwnTheHoneyLevel(player.arcade);
            if (player.arcade.savedState)
                Testing::OwnTheHoneyLevel(*player.arcade.savedState);
        });
    }

    // Takes screenshots until the patch around p differs from `from` (at least kChangedLeast
    // samples) or, with back set, until it is again as `from` shows it.
    bool WaitForPatch(const std::string& name, const RoadPoint& p, const std::vector<std::uint32_t>& from,
                      int seconds, bool back = false)
    {
        return WaitFor(
            name,
            [&](const Screenshot& shot) {
                const int changed = Changed(Patch(shot, p), from);
                return back ? changed <= kBackMost : changed >= kChangedLeast;
            },
            seconds);
    }

    // Clicks until the patch around `watch` is again as `from` shows it.
    bool ClickUntilBack(const RoadPoint& click, const RoadPoint& watch,
                        const std::vector<std::uint32_t>& from, const std::string& name, int seconds,
                        int attempts = 4)
    {
        for (int attempt = 0; attempt < attempts; ++attempt)
        {
            Click(click.x, click.y);
            if (WaitForPatch(name, watch, from, seconds, true))
                return true;
        }
        return false;
    }

    // The share of the pixels that show their colours; -1 without a screenshot.
    static double Shown(const Screenshot& shot, const std::vector<Testing::ScreenPixel>& pixels)
    {
        if (!shot.Valid() || pixels.empty())
            return -1.0;
        std::size_t shown = 0;
        for (const Testing::ScreenPixel& pixel : pixels)
            shown += Near(shot.At(pixel.point.x, pixel.point.y), pixel.colour, 30) ? 1 : 0;
        return static_cast<double>(shown) / static_cast<double>(pixels.size());
    }
    // Most of the jar's pixels show its colours (lying, the girl's idle gestures or a bee may
    // cover a few; in her hand, her gestures may move a few).
    static bool ShowsJar(const Screenshot& shot, const std::vector<Testing::ScreenPixel>& pixels)
    {
        return Shown(shot, pixels) * 3 >= 2;
    }
    // Hardly any of them shows: the jar has left the ground.
    static bool JarGone(const Screenshot& shot, const std::vector<Testing::ScreenPixel>& pixels)
    {
        const double share = Shown(shot, pixels);
        return share >= 0.0 && share * 3 <= 1;
    }
    // The ring runs on from what the headless road saw as it started (its face fills), so half
    // its pixels tell it; a quarter or fewer, that it has gone. Anything that walks under it
    // (the girl watering the bed, a bee) cannot pass for it, as the ring is drawn over them.
    bool ShowsRing(const Screenshot& shot) const { return Shown(shot, mRoad.ringPixels) * 2 >= 1; }
    bool RingGone(const Screenshot& shot) const
    {
        const double share = Shown(shot, mRoad.ringPixels);
        return share >= 0.0 && share * 4 <= 1;
    }

    Testing::HoneyRoad mRoad;
};

TEST_F(XvfbHoneyRoadTest, ABucketFromTheWellWatersTheBedAndTheHivesHoneyGoesIntoTheGirlsHand)
{
    PreparePlayer();
    ASSERT_FALSE(HasFatalFailure());
    EnterNewestLevel();
    ASSERT_FALSE(HasFatalFailure());
    // The places as the day starts: the empty bucket place and the hive standing still.
    const Screenshot start = Shoot("c0-start");
    const std::vector<std::uint32_t> emptyPlace = Patch(start, mRoad.bucketPlace);
    const std::vector<std::uint32_t> stillHive = Patch(start, mRoad.shaking);

    ASSERT_TRUE(ClickUntilChanged(mRoad.well, mRoad.bucketPlace, "c1-bucket-drawn", SecondsFor(mRoad.drawn)))
        << "Grand drew no bucket onto the well's place";
    ASSERT_TRUE(ClickUntilBack(mRoad.bucketPlace, mRoad.bucketPlace, emptyPlace, "c2-bucket-taken",
                               SecondsFor(mRoad.carried)))
        << "the girl did not take the bucket along";

    ASSERT_TRUE(WaitFor(
        "d1-thirsty", [&](const Screenshot& shot) { return ShowsRing(shot); }, SecondsFor(mRoad.thirsty)))
        << "the bed's ring did not show";
    const std::vector<std::uint32_t> thirstyBed = Patch(Shoot("d2-thirsty-bed"), mRoad.bed);
    bool watered = false;
    for (int attempt = 0; attempt < 4 && !watered; ++attempt)
    {
        Click(mRoad.bed.x, mRoad.bed.y);
        watered = WaitFor(
            "d3-watered", [&](const Screenshot& shot) { return RingGone(shot); }, SecondsFor(mRoad.watered));
    }
    ASSERT_TRUE(watered) << "the bed was not watered: its ring stays";

    ASSERT_TRUE(WaitForPatch("e1-visits", mRoad.bed, thirstyBed, SecondsFor(0)))
        << "the watered flowers did not open for the bees";
    // The hive shakes while the bees fly home, a few seconds; screenshots far apart on a loaded
    // machine can fall between its swings, and then the jar coming out of it (which only the
    // call home brings) is what tells that they came.
    bool shook = false;
    ASSERT_TRUE(WaitFor(
        "e2-shaking",
        [&](const Screenshot& shot) {
            shook = Changed(Patch(shot, mRoad.shaking), stillHive) >= kChangedLeast;
            return shook || ShowsJar(shot, mRoad.lying);
        },
        SecondsFor(mRoad.shakes + mRoad.out + mRoad.rests)))
        << "the hive did not shake, nor did a jar come out";
    if (!shook)
        std::printf("the shaking fell between two screenshots; the jar came out\n");

    // The jar slides out of the hive while it shakes no more, and the swarm puts it down left
    // of the hive.
    ASSERT_TRUE(WaitFor(
        "f1-jar-lying", [&](const Screenshot& shot) { return ShowsJar(shot, mRoad.lying); },
        SecondsFor(mRoad.out + mRoad.rests)))
        << "no jar came out of the hive to lie left of it";

    bool picked = false;
    for (int attempt = 0; attempt < 4 && !picked; ++attempt)
    {
        Click(mRoad.jar.x, mRoad.jar.y);
        picked = WaitFor(
            "g1-jar-picked", [&](const Screenshot& shot) { return JarGone(shot, mRoad.lying); },
            SecondsFor(mRoad.picked));
    }
    ASSERT_TRUE(picked) << "the jar still lies";
    ASSERT_TRUE(WaitFor(
        "g2-honey-in-hand", [&](const Screenshot& shot) { return ShowsJar(shot, mRoad.held); },
        SecondsFor(0)))
        << "the honey does not show in the girl's hand";
}

} // namespace

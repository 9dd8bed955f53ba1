// The first level's garden in the real program under Xvfb, driven with xdotool: a new player
// (hints off, so that no tutorial window comes over the garden) plays into the first level,
// chooses the pumpkin on its plant button and plants on each of the six places in turn. Before
// each click the place's bed must show as the scenery draws it (nothing of the homestead may lie
// over it) and the pointer over it must bring up the place's sign; a click sends the girl, who
// plants there and then stands beside it. What the bed, the sign and the girl beside each place
// look like comes from the same road played headless on a level of the same content set.
// Screenshots of each step go to xvfb-garden-road/ in the build folder.
#include "screens/tests/support/XvfbLevelTest.h"

#include "engine/render/Graphics.h"
#include "game/data/Player.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/plants/VegetTab.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{

using namespace XvfbRoad;

// The share of a sign's or a bed's points that tells that it shows, and that it has gone.
constexpr double kShown = 0.6;
constexpr double kGone = 0.3;
// The first scenery's garden ground with its six beds, where the play field draws it.
constexpr int kGardenX = 501;
constexpr int kGardenY = 367;
// The middle of a bed, which lies a little above its place, and which its neighbours and their
// plants leave clear.
constexpr int kBedRight = 5;
constexpr int kBedAbove = 12;
constexpr int kBedHalfWidth = 20;
constexpr int kBedHalfHeight = 10;
constexpr int kGroundDifference = 12;
// The pumpkin's plant kind, and the first level's index.
constexpr int kPumpkin = 0;
constexpr int kFirstLevel = 0;

class XvfbGardenRoadTest : public XvfbLevelTest
{
protected:
    XvfbGardenRoadTest() { mShotsName = "xvfb-garden-road"; }

    void SetUp() override
    {
        XvfbLevelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const Testing::TestHomestead::Options options = PreparedLevel(kFirstLevel, nullptr);
        mPoints = RoadPointsOf(options);
        PlayTheGardenHeadless(options);
        ASSERT_FALSE(HasFatalFailure());
        // What the garden ground adds to the scenery where nothing lies over it, and each place's
        // sign as the pointer over the place brings it up (drawn hovered, without and with the
        // pumpkin chosen).
        auto homestead = SettledHomestead(options);
        const auto scenery = [&](bool garden) {
            return homestead->Draw(0, 0, 800, 600, 0xFF000000u, [&](Graphics& g) {
                DrawImageAt(g, AsPicture(IMAGE_BACK1), 0.0f, 0.0f);
                if (garden)
                    DrawImageAt(g, AsPicture(IMAGE_VEGET_GRASS), static_cast<float>(kGardenX),
                                static_cast<float>(kGardenY));
            });
        };
        // The ground is laid thinly over the scenery's grass: a small difference tells it.
        const std::vector<std::uint32_t> bare = scenery(false), garden = scenery(true);
        for (int i = 0; i < kFruitPlaces; ++i)
        {
            VegetTab& tab = *homestead->level().Tabs[i];
            const int x = static_cast<int>(tab.Position.x), y = static_cast<int>(tab.Position.y);
            const int cx = x + kBedRight, cy = y - kBedAbove;
            for (int by = cy - kBedHalfHeight; by < cy + kBedHalfHeight; by += 2)
                for (int bx = cx - kBedHalfWidth; bx < cx + kBedHalfWidth; bx += 2)
                {
                    const std::size_t k = static_cast<std::size_t>(by) * 800 + bx;
                    if (Near(bare[k], garden[k], kGroundDifference))
                        continue;
                    mBeds[i].points.push_back(RoadPoint{bx, by});
                    mBeds[i].colours.push_back(garden[k] & 0xFFFFFFu);
                }
            ASSERT_GT(mBeds[i].points.size(), 40u) << "the scenery draws no bed at place " << i;
            const int left = mPoints.places[i].x - 40, top = mPoints.places[i].y - 40;
            const auto draw = [&]() {
                return homestead->Draw(left, top, 80, 80, 0xFF000000u, [&](Graphics& g) { tab.Draw(&g); });
            };
            tab.Hovered = true;
            tab.SetKind(-1);
            const std::vector<std::uint32_t> without = draw();
            tab.SetKind(kPumpkin);
            const std::vector<std::uint32_t> with = draw();
            tab.SetKind(-1);
            tab.Hovered = false;
            mSigns[i] = AddedSignature(without, with, left, top, 80, 80, 2);
            ASSERT_GT(mSigns[i].points.size(), 40u) << "place " << i << " draws no sign";
        }
    }

    // The same road headless, hints off as the player has them: the level's frame around the
    // pumpkin's plant button before and after a click on it, then each place clicked in turn
    // and the girl drawn where she stands once she has planted there.
    void PlayTheGardenHeadless(const Testing::TestHomestead::Options& options)
    {
        auto homestead = StartedHomestead(options);
        Level& level = homestead->level();
        ::Girl& girl = *level.Girl;
        const int left = mPoints.pumpkinButton.x - 30, top = mPoints.pumpkinButton.y - 30;
        const auto drawButton = [&]() {
            return homestead->Draw(left, top, 60, 60, 0xFF000000u, [&](Graphics& g) { level.DrawContent(g); });
        };
        const std::vector<std::uint32_t> before = drawButton();
        homestead->Click(static_cast<float>(mPoints.pumpkinButton.x), static_cast<float>(mPoints.pumpkinButton.y));
        homestead->Update(5);
        ASSERT_EQ(level.ChosenPlantKind(), kPumpkin);
        mChosen = AddedSignature(before, drawButton(), left, top, 60, 60, 2);
        ASSERT_GT(mChosen.points.size(), 20u) << "the chosen plant button looks as it did";
        for (int i = 0; i < kFruitPlaces; ++i)
        {
            homestead->Click(static_cast<float>(mPoints.places[i].x), static_cast<float>(mPoints.places[i].y));
            for (int t = 0; t < 3000 && !(level.FruitPlaces[i] && girl.Actions.Count() == 0 && girl.WorkState == 0);
                 ++t)
                homestead->Update();
            ASSERT_TRUE(level.FruitPlaces[i]) << "place " << i << " is not planted headless";
            homestead->Update(20);
            const int x = static_cast<int>(girl.Position.x), y = static_cast<int>(girl.Position.y);
            mGirl[i] = OpaqueSignature(*homestead, x - 30, y - 100, 60, 110, [&](Graphics& g) { girl.Draw(&g); });
            ASSERT_GT(mGirl[i].points.size(), 100u) << "no girl drawn beside place " << i;
        }
    }

    // The pointer over a place, and whether its sign comes up there.
    bool SignComesUp(int i, const std::string& name)
    {
        MovePointer(mPoints.places[i].x, mPoints.places[i].y);
        return WaitFor(name, [&](const Screenshot& shot) { return Share(shot, mSigns[i]) >= kShown; }, 5);
    }

    bool PumpkinChosen(const Screenshot& shot) const { return Share(shot, mChosen) >= kShown; }

    Testing::RoadPoints mPoints;
    // What the pumpkin's plant button shows once it is chosen.
    Signature mChosen;
    // The girl standing where she has planted on each place.
    Signature mGirl[kFruitPlaces];
    Signature mBeds[kFruitPlaces];
    Signature mSigns[kFruitPlaces];
};

TEST_F(XvfbGardenRoadTest, ANewPlayerPlantsOnEachOfTheFirstLevelsSixPlaces)
{
    PreparePlayer([](Player&) {});
    ASSERT_FALSE(HasFatalFailure());
    EnterNewestLevel();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ClickUntil(mPoints.pumpkinButton.x, mPoints.pumpkinButton.y, "c1-pumpkin-chosen",
                           [&](const Screenshot& shot) { return PumpkinChosen(shot); }));
    // Each bed shows; the pointer over it brings up the pumpkin's sign, and a click sends the
    // girl, who plants there and then stands beside the place: the sign fades as she goes. A
    // click the game did not take is made again.
    for (int i = 0; i < kFruitPlaces; ++i)
    {
        const std::string step = "c" + std::to_string(i + 2) + "-place-" + std::to_string(i);
        const RoadPoint p = mPoints.places[i];
        EXPECT_GE(Share(Shoot(step + "-bed"), mBeds[i]), kShown)
            << "something lies over the bed of place " << i << " at " << p.x << ", " << p.y;
        ASSERT_TRUE(SignComesUp(i, step + "-sign")) << "no sign comes up over place " << i;
        bool planted = false;
        for (int attempt = 0; attempt < 3 && !planted; ++attempt)
        {
            Click(p.x, p.y);
            planted = WaitFor(
                step + "-planted",
                [&](const Screenshot& shot) { return Share(shot, mSigns[i]) < kGone && Share(shot, mGirl[i]) >= kShown; },
                30);
        }
        ASSERT_TRUE(planted) << "place " << i << " at " << p.x << ", " << p.y << " took no click";
    }
}

} // namespace

// The girl's refusal, the shake of her head, in the real program under Xvfb, driven with
// xdotool: a click she cannot carry out sends her to the thing, which refuses her there, and she
// shakes her head. One test a place that refuses her: the vehicle she brings nothing to load, the
// well's bucket place when both her hands already hold a bucket, a drinking pan she brings
// nothing to pour, and the windmill she brings nothing to grind. Each road is played headless
// first on a level of the same content set, which tells where she stands when she refuses and
// what her head shake looks like there (each frame of it against her standing pose); the real
// program is then watched for one of those frames. Screenshots go to xvfb-refusal-road/ in the
// build folder.
#include "screens/tests/support/DrawnLook.h"
#include "screens/tests/support/XvfbLevelTest.h"

#include "animals/Animal.h"
#include "engine/animation/Animation.h"
#include "engine/render/Graphics.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "homestead/Bike.h"
#include "homestead/GooseCorral.h"
#include "homestead/Pan.h"
#include "homestead/Place.h"
#include "homestead/Well.h"
#include "homestead/Windmill.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace XvfbRoad;

// The frames of the girl's head shake.
constexpr int kShakeFrames = 8;
// The share of a frame's points that tells that it shows.
constexpr double kShown = 0.6;
// Headless updates within which the refusal comes.
constexpr int kRoadUpdates = 6000;
// The goslings' level, the first with a pen and its pans, and the bakery's, the first with the
// windmill.
constexpr int kGoslingsLevel = 2;
constexpr int kBakeryLevel = 12;

// A click of the road: where, and how many updates the game needs to answer it headless (the
// real program is given as long, and more, in real time).
struct RoadClick
{
    std::function<Testing::RoadPoint(Level&)> at;
    int updates;
};

class XvfbRefusalRoadTest : public XvfbLevelTest
{
protected:
    XvfbRefusalRoadTest() { mShotsName = "xvfb-refusal-road"; }

    // The road played headless on a level of these options, hints off: each click in turn, then
    // the updates until she shakes her head. What each frame of the shake changes of her
    // standing pose, where she stands.
    void FindTheShake(const Testing::TestHomestead::Options& options, const std::vector<RoadClick>& road)
    {
        auto homestead = StartedHomestead(options);
        Level& level = homestead->level();
        ::Girl& girl = *level.Girl;
        const auto shaking = [&]() { return girl.Layers[1] && girl.Layers[1] == girl.IdleAnimations[kIdleNono]; };
        for (const RoadClick& click : road)
        {
            const Testing::RoadPoint p = click.at(level);
            mClicks.push_back(p);
            homestead->Click(static_cast<float>(p.x), static_cast<float>(p.y));
            for (int t = 0; t < click.updates && !shaking(); ++t)
                homestead->Update();
        }
        for (int t = 0; t < kRoadUpdates && !shaking(); ++t)
            homestead->Update();
        ASSERT_TRUE(shaking()) << "she does not shake her head headless";
        const int x = static_cast<int>(girl.Position.x), y = static_cast<int>(girl.Position.y);
        const Area area{x - 40, y - 110, 80, 120};
        const auto draw = [&]() {
            return homestead->Draw(area.left, area.top, area.width, area.height, 0xFF000000u,
                                   [&](Graphics& g) { girl.Draw(&g); });
        };
        gc<Animation> shake = girl.Layers[1];
        std::vector<std::vector<std::uint32_t>> frames;
        for (int f = 0; f < kShakeFrames; ++f)
        {
            shake->SetFrame(f);
            frames.push_back(draw());
        }
        girl.SetDirection(kDirectionStanding);
        const std::vector<std::uint32_t> standing = draw();
        for (const std::vector<std::uint32_t>& frame : frames)
        {
            Signature s = AddedSignature(standing, frame, area.left, area.top, area.width, area.height);
            // Frames that hardly turn the head tell nothing apart from her standing.
            if (s.points.size() >= kLeastPoints)
                mShake.push_back(s);
        }
        ASSERT_GE(mShake.size(), 3u) << "the head shake hardly changes her look";
        mRoad = road;
    }

    // The road in the real program: each click made once the game has had the time the headless
    // road took for it; then the head shake must show within a while.
    void WatchTheShake(const std::string& step)
    {
        for (std::size_t i = 0; i < mClicks.size(); ++i)
        {
            Click(mClicks[i].x, mClicks[i].y);
            const int seconds = mRoad[i].updates * 2 / 100 + 2;
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            Shoot(step + "-" + std::to_string(i + 1));
        }
        EXPECT_TRUE(WaitFor(
            step + "-shake",
            [&](const Screenshot& shot) {
                for (const Signature& frame : mShake)
                    if (Share(shot, frame) >= kShown)
                        return true;
                return false;
            },
            40))
            << "she did not shake her head";
    }

    // The whole road: found headless, then played in the real program by a player who owns
    // what `own` gives (nothing when null).
    void PlayTheRoad(const Testing::TestHomestead::Options& options, const std::vector<RoadClick>& road,
                     void (*own)(PlayerProgress&), const std::string& step)
    {
        FindTheShake(options, road);
        ASSERT_FALSE(HasFatalFailure());
        PreparePlayer([own](Player& player) {
            if (own == nullptr)
                return;
            own(player.arcade);
            if (player.arcade.savedState)
                own(*player.arcade.savedState);
        });
        ASSERT_FALSE(HasFatalFailure());
        EnterNewestLevel();
        ASSERT_FALSE(HasFatalFailure());
        WatchTheShake(step);
    }

    static constexpr std::size_t kLeastPoints = 15;
    struct Area
    {
        int left, top, width, height;
    };
    std::vector<Testing::RoadPoint> mClicks;
    std::vector<RoadClick> mRoad;
    std::vector<Signature> mShake;
};

Testing::RoadPoint VehicleAt(Level& level)
{
    return ClickablePoint(level, level.Bike.Get());
}
Testing::RoadPoint WellAt(Level& level)
{
    return ClickablePoint(level, level.Well.Get());
}
Testing::RoadPoint BucketPlaceAt(Level& level)
{
    return ClickablePoint(level, level.Places[kPlaceWell].Get());
}

void OwnTwoGoslings(PlayerProgress& progress)
{
    progress.levels = kGoslingsLevel + 1;
    progress.goslings = 2;
}

void OwnTheWindmill(PlayerProgress& progress)
{
    for (const char16_t* item : {u"windmill", u"bakery"})
        if (!progress.items.Contains(String(item)))
            progress.items.Add(String(item));
    progress.levels = kBakeryLevel + 1;
    progress.goslings = 2;
    progress.cows = 2;
    progress.calfs = 1;
}

// Empty hands bring the vehicle nothing to load, and no coin waits on it.
TEST_F(XvfbRefusalRoadTest, TheVehicleRefusesHerEmptyHands)
{
    PlayTheRoad(PreparedLevel(0, nullptr), {{VehicleAt, 600}}, nullptr, "c1-vehicle");
}

// Two buckets from the well fill both her hands; the third is not for her to take.
TEST_F(XvfbRefusalRoadTest, HerFullHandsTakeNoThirdBucket)
{
    PlayTheRoad(PreparedLevel(0, nullptr),
                {{WellAt, 900}, {BucketPlaceAt, 600}, {WellAt, 900}, {BucketPlaceAt, 600}, {WellAt, 900},
                 {BucketPlaceAt, 600}},
                nullptr, "c2-third-bucket");
}

// Empty hands bring the goslings' drinking pan nothing to pour.
TEST_F(XvfbRefusalRoadTest, ThePanRefusesHerEmptyHands)
{
    const auto panAt = [](Level& level) { return ClickablePoint(level, level.GooseCorral->waterPan.Get()); };
    PlayTheRoad(PreparedLevel(kGoslingsLevel, OwnTwoGoslings), {{panAt, 900}}, OwnTwoGoslings, "c3-pan");
}

// Empty hands bring the windmill no grain.
TEST_F(XvfbRefusalRoadTest, TheWindmillRefusesHerEmptyHands)
{
    const auto windmillAt = [](Level& level) { return ClickablePoint(level, level.Windmill.Get()); };
    Testing::TestHomestead::Options options = PreparedLevel(kBakeryLevel, OwnTheWindmill);
    options.items = {u"windmill", u"bakery"};
    PlayTheRoad(options, {{windmillAt, 900}}, OwnTheWindmill, "c4-windmill");
}

} // namespace

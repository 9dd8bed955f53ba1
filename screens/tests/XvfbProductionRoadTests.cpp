// The bakery's homestead in the real program under Xvfb, one continuous day driven with xdotool:
// a player whose file the test prepares (goslings, two cows and a calf, the windmill and the
// bakery owned, the bakery's level open, hints off) goes through the main menu, the comic and
// the shop into the level. The cow pen shows its pans and shelters, and the cows come to the
// empty pans and wait under their rings. Grand draws a bucket that the character pours into the
// cows' drinking pan and harvests grain (its cheat word makes the field full) that she pours
// into the goose pen's food pan. More grain goes into the windmill, Marta carries the flour into
// the bakery, a bucket follows, and the bread she brings to the bakery's place is taken, loaded
// onto the vehicle and sent off with the arrow; the coin it brings back is taken, and the money
// counter then shows the day's money plus the bread's price. Every step is told by sampled
// pixels; where to click and what the objects and the counter look like come from the same level
// set up headless in this test program. Screenshots go to xvfb-production-road/ in the build
// folder.
#include "screens/tests/support/DrawnLook.h"
#include "screens/tests/support/XvfbLevelTest.h"

#include "game/app/Game.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/Level.h"
#include "homestead/BakeryBuilding.h"
#include "homestead/Bike.h"
#include "homestead/BikeArrow.h"
#include "homestead/CowCorral.h"
#include "homestead/GooseCorral.h"
#include "homestead/GrainField.h"
#include "homestead/Pan.h"
#include "homestead/Place.h"
#include "homestead/UpgradeObject.h"
#include "homestead/Well.h"
#include "homestead/Windmill.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

namespace
{

using namespace XvfbRoad;

// The bakery's level: the first of the homestead with the buildings.
constexpr int kLevelIndex = 12;
// Ring pictures are 44 pixels square.
constexpr int kRingHalf = 22;
// The money counter's figures (and the coin and panel around them).
constexpr int kMoneyLeft = 100;
constexpr int kMoneyTop = 550;
constexpr int kMoneyWidth = 90;
constexpr int kMoneyHeight = 40;

void OwnTheAnimalsAndBuildings(PlayerProgress& progress)
{
    for (const char16_t* item : {u"windmill", u"bakery"})
        if (!progress.items.Contains(String(item)))
            progress.items.Add(String(item));
    progress.levels = kLevelIndex + 1;
    progress.goslings = 2;
    progress.cows = 2;
    progress.calfs = 1;
}

class XvfbProductionRoadTest : public XvfbLevelTest
{
protected:
    XvfbProductionRoadTest() { mShotsName = "xvfb-production-road"; }

    void SetUp() override
    {
        std::printf("start at %ld\n", static_cast<long>(time(nullptr)));
        XvfbLevelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Testing::TestHomestead::CanStart());
        Testing::TestHomestead::Options options;
        options.levelIndex = kLevelIndex;
        options.mapLevel = true;
        options.preRoll = false;
        options.items = {u"windmill", u"bakery"};
        options.progress = OwnTheAnimalsAndBuildings;
        Testing::TestHomestead homestead(options);
        Level& level = homestead.level();
        ASSERT_TRUE(level.Windmill && level.Bakery && level.CowCorral && level.GooseCorral && level.Bike);
        ASSERT_TRUE(level.CowCorral->waterPan && level.CowCorral->foodPan && level.GooseCorral->foodPan);
        ASSERT_FALSE(level.CowCorral->IsEmpty());
        // The pans and the vehicle take their places with their first update.
        homestead.Update(3);
        Pan& cowWater = *level.CowCorral->waterPan;
        Pan& cowFood = *level.CowCorral->foodPan;
        // Clicks keep off the pans' waiting rings (and the cow sign beside them), which come
        // over the field and the places once the animals wait.
        std::vector<FRect> rings;
        for (const gc<Pan*>& pan : level.Pans)
            if (pan)
                rings.push_back(FRect(pan->ringPoint.x - 26, pan->ringPoint.y - 4, 2 * kRingHalf + 30,
                                      2 * kRingHalf + 8));
        mWell = ClickablePoint(level, level.Well.Get(), rings);
        mBucketPlace = ClickablePoint(level, level.Places[kPlaceWell].Get(), rings);
        mGrainField = ClickablePoint(level, level.GrainField.Get(), rings);
        mGrainPlace = ClickablePoint(level, level.Places[kPlaceGrain].Get(), rings);
        mCowWater = ClickablePoint(level, &cowWater);
        mCowWaterRing = RoadPoint{static_cast<int>(cowWater.ringPoint.x) + kRingHalf,
                                  static_cast<int>(cowWater.ringPoint.y) + kRingHalf};
        mCowFoodRing = RoadPoint{static_cast<int>(cowFood.ringPoint.x) + kRingHalf,
                                 static_cast<int>(cowFood.ringPoint.y) + kRingHalf};
        mGooseFood = ClickablePoint(level, level.GooseCorral->foodPan.Get());
        mWindmill = ClickablePoint(level, level.Windmill.Get(), rings);
        mBakery = ClickablePoint(level, level.Bakery.Get(), rings);
        mBakeryPlace = ClickablePoint(level, level.Places[kPlaceBakery].Get(), rings);
        mVehicle = ClickablePoint(level, level.Bike.Get(), rings);
        mArrow = Centre(level.BikeArrow.Get());
        mVehicleParked = DrawnLook::Of(homestead, level.Bike.Get());
        // How the empty pans and the shelters look where the level draws them.
        mCowPens = {DrawnLook::Of(homestead, &cowWater), DrawnLook::Of(homestead, &cowFood),
                    DrawnLook::Of(homestead, level.CowUpShelter.Get()),
                    DrawnLook::Of(homestead, level.CowDownShelter.Get())};
        // The counter with the day's money, and with the bread's price added.
        PlayerProgress& progress = *level.CurrentProgress();
        mBreadPrice = homestead.game().prices.GetPrice(String(u"bread")).sell;
        ASSERT_GT(mBreadPrice, 0);
        const int dayMoney = progress.GetExtraMoney();
        const auto counter = [&](int money) {
            progress.extraMoney.Set(money);
            return DrawnLook::Of(homestead, kMoneyLeft, kMoneyTop, kMoneyWidth, kMoneyHeight,
                                 [&](Graphics& g) { level.DrawMoneyPanel(g); });
        };
        mMoneyBefore = counter(dayMoney);
        mMoneyAfter = counter(dayMoney + mBreadPrice);
        progress.extraMoney.Set(dayMoney);
        for (const auto& [name, p] : {std::pair{"well", mWell}, std::pair{"bucket", mBucketPlace},
                                      std::pair{"field", mGrainField}, std::pair{"grain", mGrainPlace},
                                      std::pair{"cowwater", mCowWater}, std::pair{"goosefood", mGooseFood},
                                      std::pair{"windmill", mWindmill}, std::pair{"bakery", mBakery},
                                      std::pair{"bread", mBakeryPlace}, std::pair{"vehicle", mVehicle},
                                      std::pair{"arrow", mArrow}})
            std::printf("%s %d %d\n", name, p.x, p.y);
        std::printf("set up at %ld\n", static_cast<long>(time(nullptr)));
    }

    void PreparePlayer()
    {
        XvfbLevelTest::PreparePlayer([](Player& player) {
            OwnTheAnimalsAndBuildings(player.arcade);
            if (player.arcade.savedState)
                OwnTheAnimalsAndBuildings(*player.arcade.savedState);
        });
    }

    // Grand brings a good onto its place (the well's bucket, a field's portion) on a click of its
    // source, and the character takes it: the place shows it, then no longer.
    void Fetch(const std::string& step, const RoadPoint& source, const RoadPoint& place)
    {
        const std::vector<std::uint32_t> empty = Patch(Shoot(step + "a-empty"), place);
        ASSERT_TRUE(ClickUntilChanged(source, place, step + "b-brought", 30)) << "nothing came onto its place";
        ASSERT_TRUE(ClickUntil(place.x, place.y, step + "c-taken", [&](const Screenshot& shot) {
            return Changed(Patch(shot, place), empty) < 3;
        })) << "the character did not take it";
    }

    // What the character holds goes into the pan, building or vehicle at `click`; the patch at
    // `watch` shows it.
    void Deliver(const std::string& step, const RoadPoint& click, const RoadPoint& watch, int seconds = 20)
    {
        ASSERT_TRUE(ClickUntilChanged(click, watch, step, seconds, 3, 6)) << "nothing showed the delivery";
    }

    RoadPoint mWell, mBucketPlace, mGrainField, mGrainPlace, mCowWater, mCowWaterRing, mCowFoodRing, mGooseFood,
        mWindmill, mBakery, mBakeryPlace, mVehicle, mArrow;
    std::vector<DrawnLook> mCowPens;
    DrawnLook mVehicleParked, mMoneyBefore, mMoneyAfter;
    int mBreadPrice = 0;
};

TEST_F(XvfbProductionRoadTest, WaterAndGrainFeedThePensAndTheBakedBreadSellsForItsPrice)
{
    PreparePlayer();
    ASSERT_FALSE(HasFatalFailure());
    EnterNewestLevel();
    ASSERT_FALSE(HasFatalFailure());

    // The cow pen holds its animals: its pans and shelters stand where the level draws them, the
    // counter shows the day's money, and the cows come to the empty pans and stay there under
    // their waiting rings.
    const Screenshot start = Shoot("c1-start");
    for (std::size_t i = 0; i < mCowPens.size(); ++i)
        EXPECT_GT(mCowPens[i].ShownIn(start), 0.6) << "the cow pen's pan or shelter " << i << " is not drawn";
    EXPECT_GT(mVehicleParked.ShownIn(start), 0.8) << "the vehicle is not parked at home";
    EXPECT_TRUE(WaitFor(
        "c1-money", [&](const Screenshot& shot) { return mMoneyBefore.ShownIn(shot) > 0.9; }, 10))
        << "the counter does not show the day's money";
    const std::vector<std::uint32_t> waterRingBefore = Patch(start, mCowWaterRing, 12);
    const std::vector<std::uint32_t> foodRingBefore = Patch(start, mCowFoodRing, 12);
    const auto ringsShow = [&](const Screenshot& shot) {
        return Changed(Patch(shot, mCowWaterRing, 12), waterRingBefore) >= 12 ||
               Changed(Patch(shot, mCowFoodRing, 12), foodRingBefore) >= 12;
    };
    ASSERT_TRUE(WaitFor("c2-cow-waits", ringsShow, 60)) << "no cow came to wait at an empty pan";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(ringsShow(Shoot("c3-cow-still-waits"))) << "the waiting ring went without a refill";

    // A bucket from the well into the cows' drinking pan, which fills.
    Fetch("d1-bucket", mWell, mBucketPlace);
    ASSERT_FALSE(HasFatalFailure());
    Deliver("d2-cows-drink", mCowWater, mCowWater);
    ASSERT_FALSE(HasFatalFailure());

    // The field made full and harvested; the grain into the goose pen's food pan.
    TypeWord("wqy");
    Fetch("e1-grain", mGrainField, mGrainPlace);
    ASSERT_FALSE(HasFatalFailure());
    Deliver("e2-geese-eat", mGooseFood, mGooseFood);
    ASSERT_FALSE(HasFatalFailure());

    // Grain into the windmill, a bucket into the bakery; Marta carries the flour across and the
    // bread comes onto the bakery's place, where the character takes it.
    Fetch("f1-grain", mGrainField, mGrainPlace);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::uint32_t> noBread = Patch(Shoot("f2-no-bread"), mBakeryPlace);
    Click(mWindmill.x, mWindmill.y);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Fetch("f3-bucket", mWell, mBucketPlace);
    ASSERT_FALSE(HasFatalFailure());
    Click(mBakery.x, mBakery.y);
    ASSERT_TRUE(WaitFor(
        "f4-bread", [&](const Screenshot& shot) { return Changed(Patch(shot, mBakeryPlace), noBread) >= 4; }, 90))
        << "no bread came onto the bakery's place";
    ASSERT_TRUE(ClickUntil(mBakeryPlace.x, mBakeryPlace.y, "f5-bread-taken", [&](const Screenshot& shot) {
        return Changed(Patch(shot, mBakeryPlace), noBread) < 3;
    })) << "the bread stayed on its place";

    // The bread onto the vehicle, which the arrow sends off; the coin it brings back is taken and
    // the counter rolls up by the bread's price.
    Click(mVehicle.x, mVehicle.y);
    std::this_thread::sleep_for(std::chrono::seconds(4));
    Shoot("g1-loaded");
    ASSERT_TRUE(ClickUntil(mArrow.x, mArrow.y, "g2-away",
                           [&](const Screenshot& shot) { return mVehicleParked.ShownIn(shot) < 0.3; }))
        << "the vehicle did not leave";
    EXPECT_TRUE(mMoneyBefore.ShownIn(Shoot("g3-money-before")) > 0.9) << "the money changed before the trip ended";
    ASSERT_TRUE(WaitFor(
        "g4-back", [&](const Screenshot& shot) { return mVehicleParked.ShownIn(shot) > 0.6; }, 60))
        << "the vehicle did not come back";
    const bool paid = ClickUntil(mVehicle.x, mVehicle.y, "g5-paid",
                                 [&](const Screenshot& shot) { return mMoneyAfter.ShownIn(shot) > 0.9; });
    EXPECT_TRUE(paid) << "the counter does not show the day's money plus the bread's price " << mBreadPrice;
}

} // namespace

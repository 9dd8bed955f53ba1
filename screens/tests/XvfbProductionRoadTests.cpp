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
#include "homestead/Goods.h"
#include "homestead/GooseCorral.h"
#include "homestead/GrainField.h"
#include "homestead/Pan.h"
#include "homestead/Place.h"
#include "homestead/UpgradeObject.h"
#include "homestead/Well.h"
#include "homestead/Windmill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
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

// What a place shows with a good lying on it and where the good lay once it is gone; what a pan
// shows once filled.
struct PlaceLook
{
    DrawnLook good;
    DrawnLook ground;
};

// A good lies on the place while most of its pixels show; it is gone once few of them show and
// the place's own pixels under it do (not someone standing in front).
bool Lies(const PlaceLook& look, const Screenshot& shot)
{
    return look.good.ShownIn(shot) > 0.6;
}
bool Gone(const PlaceLook& look, const Screenshot& shot)
{
    return look.good.ShownIn(shot) < 0.25 && look.ground.ShownIn(shot) > 0.6;
}

class XvfbProductionRoadTest : public XvfbLevelTest
{
protected:
    XvfbProductionRoadTest() { mShotsName = "xvfb-production-road"; }

    void SetUp() override
    {
        XvfbLevelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Testing::TestHomestead::CanStart());
        Testing::TestHomestead::Options options = PreparedLevel(kLevelIndex, OwnTheAnimalsAndBuildings);
        options.items = {u"windmill", u"bakery"};
        Testing::TestHomestead homestead(options);
        Level& level = homestead.level();
        ASSERT_TRUE(level.Windmill && level.Bakery && level.CowCorral && level.GooseCorral && level.Bike);
        ASSERT_TRUE(level.CowCorral->waterPan && level.CowCorral->foodPan && level.GooseCorral->foodPan);
        ASSERT_FALSE(level.CowCorral->IsEmpty());
        // The pans and the vehicle take their places with their first update.
        homestead.Update(3);
        Pan& cowWater = *level.CowCorral->waterPan;
        Pan& cowFood = *level.CowCorral->foodPan;
        Pan& gooseFood = *level.GooseCorral->foodPan;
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
        mGooseFood = ClickablePoint(level, &gooseFood);
        mWindmill = ClickablePoint(level, level.Windmill.Get(), rings);
        mBakery = ClickablePoint(level, level.Bakery.Get(), rings);
        mBakeryPlace = ClickablePoint(level, level.Places[kPlaceBakery].Get(), rings);
        mVehicle = ClickablePoint(level, level.Bike.Get(), rings);
        mArrow = Centre(level.BikeArrow.Get());
        // How the empty pans, the shelters and the parked vehicle look where the level draws
        // them, and the pans once filled.
        mCowPens = {DrawnLook::Of(homestead, &cowWater), DrawnLook::Of(homestead, &cowFood),
                    DrawnLook::Of(homestead, level.CowUpShelter.Get()),
                    DrawnLook::Of(homestead, level.CowDownShelter.Get())};
        mVehicleParked = DrawnLook::Of(homestead, level.Bike.Get());
        mCowWaterFull = FilledLook(homestead, cowWater);
        mGooseFoodFull = FilledLook(homestead, gooseFood);
        // The goods on their places.
        // The goods on their places, each put there as the game puts it: the well's bucket, the
        // field's crop, the bakery's product.
        mBucketLook = LookOnPlace(homestead, kPlaceWell, [&](Place&) { level.Well->AddBucket(); });
        mGrainLook = LookOnPlace(homestead, kPlaceGrain,
                                 [&](Place& place) { place.AddGood(level.GrainField->CreateCrop()); });
        mBreadLook = LookOnPlace(homestead, kPlaceBakery,
                                 [&](Place& place) { place.AddGood(level.Bakery->Produce()); });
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
        mMoneyAfter = counter(dayMoney + mBreadPrice).Without(mMoneyBefore);
        progress.extraMoney.Set(dayMoney);
        ASSERT_FALSE(mMoneyAfter.pixels.empty());
    }

    // The place drawn without and with a good lying on it.
    static PlaceLook LookOnPlace(Testing::TestHomestead& homestead, int index,
                                 const std::function<void(Place&)>& put)
    {
        Place& place = *homestead.level().Places[index];
        const auto draw = [&place](Graphics& g) { place.DrawStatus(&g, true); };
        const DrawnLook empty = DrawnLook::Of(homestead, 0, 0, 800, 600, draw);
        put(place);
        const DrawnLook holding = DrawnLook::Of(homestead, 0, 0, 800, 600, draw);
        while (place.Goods.Count() > 0)
            place.Goods.RemoveAt(0);
        PlaceLook look;
        look.good = holding.Without(empty);
        look.ground = empty.Under(look.good);
        return look;
    }

    // What filling adds to the pan's picture.
    static DrawnLook FilledLook(Testing::TestHomestead& homestead, Pan& pan)
    {
        const DrawnLook empty = DrawnLook::Of(homestead, &pan);
        BasePan& basePan = dynamic_cast<BasePan&>(pan);
        basePan.shownLevel = basePan.targetLevel = 1.0f;
        basePan.state = 1;
        const DrawnLook full = DrawnLook::Of(homestead, &pan).Without(empty);
        basePan.shownLevel = basePan.targetLevel = 0.0f;
        basePan.state = 0;
        return full;
    }

    void PreparePlayer()
    {
        XvfbLevelTest::PreparePlayer([](Player& player) {
            OwnTheAnimalsAndBuildings(player.arcade);
            if (player.arcade.savedState)
                OwnTheAnimalsAndBuildings(*player.arcade.savedState);
        });
    }

    // A click until the screen test holds (a click the game did not take is repeated).
    bool ClickPointUntil(const RoadPoint& p, const std::string& name,
                         const std::function<bool(const Screenshot&)>& test, int seconds = 15,
                         int attempts = 3)
    {
        for (int attempt = 0; attempt < attempts; ++attempt)
        {
            Click(p.x, p.y);
            if (WaitFor(name, test, seconds))
                return true;
        }
        return false;
    }

    // Grand brings a good onto its place (the well's bucket, a field's portion) on a click of its
    // source, and the character takes it from there.
    void Fetch(const std::string& step, const RoadPoint& source, const RoadPoint& place,
               const PlaceLook& look)
    {
        ASSERT_TRUE(ClickPointUntil(
            source, step + "a-brought", [&](const Screenshot& shot) { return Lies(look, shot); }, 20))
            << "nothing came onto its place";
        ASSERT_TRUE(ClickPointUntil(place, step + "b-taken", [&](const Screenshot& shot) {
            return Gone(look, shot);
        })) << "the character did not take it";
    }

    RoadPoint mWell, mBucketPlace, mGrainField, mGrainPlace, mCowWater, mCowWaterRing, mCowFoodRing,
        mGooseFood, mWindmill, mBakery, mBakeryPlace, mVehicle, mArrow;
    std::vector<DrawnLook> mCowPens;
    DrawnLook mVehicleParked, mCowWaterFull, mGooseFoodFull, mMoneyBefore, mMoneyAfter;
    PlaceLook mBucketLook, mGrainLook, mBreadLook;
    int mBreadPrice = 0;
};

TEST_F(XvfbProductionRoadTest, WaterAndGrainFeedThePensAndTheBakedBreadSellsForItsPrice)
{
    PreparePlayer();
    ASSERT_FALSE(HasFatalFailure());
    EnterNewestLevel();
    ASSERT_FALSE(HasFatalFailure());

    // The cow pen holds its animals: its pans and shelters stand where the level draws them, the
    // vehicle is parked, the counter shows the day's money, and the cows come to the empty pans
    // and stay there under their waiting rings. A cow standing in front hides part of a pan or
    // shelter: each counts in the screenshot where it shows best, up to the bread's sale.
    const Screenshot start = Shoot("c1-start");
    std::vector<double> shown(mCowPens.size(), 0.0);
    const auto look = [&](const Screenshot& shot) {
        for (std::size_t i = 0; i < mCowPens.size(); ++i)
            shown[i] = std::max(shown[i], mCowPens[i].ShownIn(shot));
    };
    look(start);
    EXPECT_GT(mVehicleParked.ShownIn(start), 0.8) << "the vehicle is not parked at home";
    EXPECT_GT(mMoneyBefore.ShownIn(start), 0.9) << "the counter does not show the day's money";
    const std::vector<std::uint32_t> waterRingBefore = Patch(start, mCowWaterRing, 12);
    const std::vector<std::uint32_t> foodRingBefore = Patch(start, mCowFoodRing, 12);
    const auto ringsShow = [&](const Screenshot& shot) {
        look(shot);
        return Changed(Patch(shot, mCowWaterRing, 12), waterRingBefore) >= 12 ||
               Changed(Patch(shot, mCowFoodRing, 12), foodRingBefore) >= 12;
    };
    ASSERT_TRUE(WaitFor("c2-cow-waits", ringsShow, 60)) << "no cow came to wait at an empty pan";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(ringsShow(Shoot("c3-cow-still-waits"))) << "the waiting ring went without a refill";

    // A bucket from the well into the cows' drinking pan, which fills.
    Fetch("d1-bucket", mWell, mBucketPlace, mBucketLook);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(ClickPointUntil(mCowWater, "d2-cows-drink", [&](const Screenshot& shot) {
        return mCowWaterFull.ShownIn(shot) > 0.5;
    })) << "the cows' drinking pan stayed empty";

    // The field made full and harvested; the grain into the goose pen's food pan.
    TypeWord("wqy");
    Fetch("e1-grain", mGrainField, mGrainPlace, mGrainLook);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(ClickPointUntil(mGooseFood, "e2-geese-eat", [&](const Screenshot& shot) {
        return mGooseFoodFull.ShownIn(shot) > 0.5;
    })) << "the goose pen's food pan stayed empty";

    // Grain into the windmill, a bucket into the bakery; Marta carries the flour across and the
    // bread comes onto the bakery's place, where the character takes it.
    Fetch("f1-grain", mGrainField, mGrainPlace, mGrainLook);
    ASSERT_FALSE(HasFatalFailure());
    Click(mWindmill.x, mWindmill.y);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Fetch("f2-bucket", mWell, mBucketPlace, mBucketLook);
    ASSERT_FALSE(HasFatalFailure());
    Click(mBakery.x, mBakery.y);
    ASSERT_TRUE(WaitFor(
        "f3-bread", [&](const Screenshot& shot) { return Lies(mBreadLook, shot); }, 90))
        << "no bread came onto the bakery's place";
    // She takes it standing in front of the place, which shows again once she walks off.
    ASSERT_TRUE(ClickPointUntil(mBakeryPlace, "f4-bread-taken", [&](const Screenshot& shot) {
        return mBreadLook.good.ShownIn(shot) < 0.25;
    })) << "the bread stayed on its place";

    look(Shoot("f5-cow-pen"));
    // The cows wait on their pans and may hide half of one in every picture; a pan that is not
    // drawn shows next to nothing of itself.
    for (std::size_t i = 0; i < mCowPens.size(); ++i)
        EXPECT_GT(shown[i], 0.4) << "the cow pen's pan or shelter " << i << " is not drawn";

    // The bread onto the vehicle, which the arrow sends off; the coin it brings back is taken and
    // the counter rolls up by the bread's price.
    Click(mVehicle.x, mVehicle.y);
    EXPECT_TRUE(WaitFor(
        "g1-carried", [&](const Screenshot& shot) { return Gone(mBreadLook, shot); }, 15))
        << "the bread is still on the bakery's place";
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Shoot("g1-loaded");
    ASSERT_TRUE(ClickPointUntil(mArrow, "g2-away", [&](const Screenshot& shot) {
        return mVehicleParked.ShownIn(shot) < 0.3;
    })) << "the vehicle did not leave";
    EXPECT_GT(mMoneyBefore.ShownIn(Shoot("g3-money-before")), 0.9)
        << "the money changed before the trip ended";
    ASSERT_TRUE(WaitFor(
        "g4-back", [&](const Screenshot& shot) { return mVehicleParked.ShownIn(shot) > 0.6; }, 60))
        << "the vehicle did not come back";
    EXPECT_TRUE(ClickPointUntil(
        mVehicle, "g5-paid", [&](const Screenshot& shot) { return mMoneyAfter.ShownIn(shot) > 0.8; }, 8, 5))
        << "the counter does not show the day's money plus the bread's price " << mBreadPrice;
}

} // namespace

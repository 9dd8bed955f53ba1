// The first levels of the content set played headless on the hand-driven clock, as a player plays
// them: every click lands where the level draws what it clicks (testing/game/RoadPoints.h), and
// the player only decides what to click from what the screen shows (a thirsty or ripe plant, a
// bucket at the well, the goods in her hands). The welcome hint is closed by its button, the
// pumpkins are planted through the plant button and the places' signs, watered with the buckets
// Grand draws, hoed, picked, loaded onto the vehicle and sent off, until the day is won; the
// statistics open, a key finishes their rolls, the next leaves for the map, and the player's
// progress has the next level open. On the second homestead the player bakes as well: the grain
// field's crop ground in the windmill, water carried into the bakery, the loaves sent off.
#include "animals/Sheep.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/Girl.h"
#include "gameplay/Grand.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "homestead/BakeryBuilding.h"
#include "homestead/Bike.h"
#include "homestead/CloverField.h"
#include "homestead/Field.h"
#include "homestead/Goods.h"
#include "homestead/GrainField.h"
#include "homestead/HareCorral.h"
#include "homestead/Pan.h"
#include "homestead/Place.h"
#include "homestead/SheepCorral.h"
#include "homestead/Well.h"
#include "homestead/Windmill.h"
#include "homestead/plants/Veget.h"
#include "screens/map/Map.h"
#include "testing/game/RoadPoints.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace
{

using Testing::RoadPoint;
using Testing::RoadPoints;
using Testing::TestHomestead;

// A player looks at the screen about once a second.
constexpr int kLookEvery = 100;
// Updates drawn between two looks, so that the status rings register their click rectangles as
// in the running game.
constexpr int kDrawEvery = 10;
constexpr int kSpace = 32;

struct RoadCase
{
    const char* name;
    int levelIndex;
    bool arcade;
    // Pumpkins the level wants.
    int pumpkins;
    // Money the level wants, 0 for none.
    int money;
    // Loaves the level wants: the grain field's crop ground and baked on the second homestead.
    int breads;
    // The orchard: the apples and the wool the level wants, from the apple trees of the plant
    // places and the sheep fed on the clover field's crop.
    int apples = 0;
    int wool = 0;
    // Updates between two looks at the screen: the orchard's long chains want a quicker eye.
    int lookEvery = kLookEvery;
    // Jobs the player queues ahead of the one the girl does.
    int queued = 0;
};

class LevelRoadTest : public ::testing::TestWithParam<RoadCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestHomestead::CanStart()) << "the content set is made by scripts/build-content.sh";
        // The points come from a level of their own: finding them plays its start.
        points = Testing::FindRoadPoints(Make()->level());
        homestead = Make();
        Game& g = homestead->game();
        g.loadingThreadCompleted = true;
        if (!g.map)
        {
            g.map = gc<Map*>(new Map(&g));
            madeMap = true;
        }
        g.pendingScreen = gc<GameWidget*>();
        // The map chose the level, as a player's PLAY MAP does.
        g.map->selectedLevel = GetParam().levelIndex;
    }
    void TearDown() override
    {
        if (!homestead)
            return;
        homestead->game().pendingScreen = gc<GameWidget*>();
        if (madeMap)
            homestead->game().map = gc<Map*>();
        homestead.reset();
    }

    std::unique_ptr<TestHomestead> Make()
    {
        TestHomestead::Options options;
        options.levelIndex = GetParam().levelIndex;
        options.mapLevel = true;
        options.preRoll = false;
        // What the player brings to the bread's level: its buildings and two goslings.
        if (GetParam().breads > 0)
        {
            options.items = {u"windmill", u"bakery"};
            options.progress = [](PlayerProgress& progress) { progress.goslings = 2; };
        }
        // The orchard's player owns the apple tree and brings the two sheep that the lambs she
        // bought for the clover's level have grown into.
        if (GetParam().wool > 0)
        {
            options.items = {u"apple"};
            options.progress = [](PlayerProgress& progress) { progress.sheeps = 2; };
        }
        auto made = std::make_unique<TestHomestead>(options);
        made->game().player->SetArcadeMode(GetParam().arcade);
        made->game().player->current->levels = GetParam().levelIndex + 1;
        return made;
    }

    void Click(const RoadPoint& p) { homestead->Click(static_cast<float>(p.x), static_cast<float>(p.y)); }

    // A click on the object where the play screen finds it under the pointer; false when no
    // point of its rectangle leads there (it is hidden behind others or not drawn).
    bool ClickOn(LiveObject* object)
    {
        FRect rect;
        object->GetRect(&rect);
        Level& l = homestead->level();
        // The point and its neighbours lead there: an animal walking over the edge of another
        // object during the click's own update does not take the click.
        constexpr float kMargin = 4.0f;
        const auto leadsThere = [&](float x, float y) {
            for (float dy : {-kMargin, 0.0f, kMargin})
                for (float dx : {-kMargin, 0.0f, kMargin})
                    if (l.FindObjectAt(x + dx, y + dy).Get() != object)
                        return false;
            return true;
        };
        constexpr int kSteps = 8;
        for (int j = 1; j < kSteps; ++j)
            for (int i = 1; i < kSteps; ++i)
            {
                const float x = static_cast<float>(rect.x + rect.width * i / kSteps);
                const float y = static_cast<float>(rect.y + rect.height * j / kSteps);
                if (leadsThere(x, y))
                {
                    homestead->Click(x, y);
                    return true;
                }
            }
        return false;
    }

    // Whether the girl holds a good of the kind in either hand.
    bool Holds(ObjectClass kind) const
    {
        const ::Girl& girl = *homestead->level().Girl;
        return (girl.GetLeftHandItem() && girl.GetLeftHandItem()->IsA(kind)) ||
               (girl.GetRightHandItem() && girl.GetRightHandItem()->IsA(kind));
    }

    // The bread's chain, for the levels that want loaves: the grain field's crop, Grand's
    // harvest onto its place, the grain into the windmill (Marta takes the flour on), a bucket
    // into the bakery, the loaf from its place onto the vehicle. False when it had nothing to do.
    bool LookAtTheBread(bool bucket, bool carrying, bool bucketWaiting)
    {
        Level& l = homestead->level();
        BakeryBuilding& bakery = *l.Bakery;
        ::Windmill& windmill = *l.Windmill;
        Place& grainPlace = *l.Places[kPlaceGrain];
        Place& breadPlace = *l.Places[kPlaceBakery];
        if (Holds(ObjectClass::Grain))
            return ClickOn(&windmill);
        if (bucket && !carrying && bakery.Counts[1] == 0)
            return ClickOn(&bakery);
        if (carrying)
            return false;
        if (breadPlace.Goods.Count() > 0 && !bucket)
            return ClickOn(&breadPlace);
        if (grainPlace.Goods.Count() > 0 && !bucket && windmill.Counts[0] + bakery.Counts[0] < 2)
            return ClickOn(&grainPlace);
        GrainField& field = *l.GrainField;
        if (grainPlace.Goods.Count() == 0 && field.stage >= 1 && field.stage <= kFieldFull &&
            l.Grand->CountPendingActions(&field) == 0 && windmill.Counts[0] == 0)
            return ClickOn(&field);
        // Water for the bakery: Grand draws the buckets, the next look takes one along.
        if (!bucket && !bucketWaiting && bakery.Counts[1] == 0 &&
            l.Grand->CountPendingActions(l.Well.Get()) == 0)
        {
            Click(points.well);
            return true;
        }
        return false;
    }

    // The sheep pen's chain, for the levels that want wool: a woolly sheep shorn while a hand is
    // free, the clover field's crop harvested by Grand onto its place and carried into the empty
    // food pan, a bucket from the well poured into the empty water pan. False when it had
    // nothing to do.
    bool LookAtTheSheep(bool bucket, bool carrying, bool bucketWaiting)
    {
        Level& l = homestead->level();
        ::Girl& girl = *l.Girl;
        Pan& food = *l.Pans[kPanSheepFood];
        Pan& water = *l.Pans[kPanSheepWater];
        // The clover stays in her hands until the pan is empty: it is no good for the vehicle.
        const auto wants = [&](Pan& pan) {
            return pan.state == 0 && pan.servingsLeft == 0 && girl.CountPendingActions(&pan) == 0;
        };
        if (Holds(ObjectClass::Clover))
            return !wants(food) || ClickOn(&food);
        if (bucket && wants(water) && ClickOn(&water))
            return true;
        const bool handFree = !girl.GetLeftHandItem() || !girl.GetRightHandItem();
        if (handFree)
            for (const gc<Animal>& animal : l.SheepCorral->animals)
            {
                Sheep* sheep = dynamic_cast<Sheep*>(animal.Get());
                if (sheep != nullptr && sheep->woolly && ClickOn(sheep))
                    return true;
            }
        if (carrying)
            return false;
        Place& cloverPlace = *l.Places[kPlaceClover];
        if (wants(food) && cloverPlace.Goods.Count() > 0 && !bucket)
            return ClickOn(&cloverPlace);
        ::CloverField& field = *l.CloverField;
        if (wants(food) && cloverPlace.Goods.Count() == 0 && field.stage >= 1 && field.stage <= kFieldFull &&
            l.Grand->CountPendingActions(&field) == 0)
            return ClickOn(&field);
        // An eaten field is sown again when the money allows: its six portions fetch more wool
        // than it costs.
        if (field.IsBuyable() && cloverPlace.Goods.Count() == 0 &&
            l.Grand->CountPendingActions(&field) == 0 &&
            homestead->game().player->current->extraMoney.to >= kCloverFieldPrice && MoneyShort())
            return ClickOn(&field);
        if (wants(water) && !bucket && !bucketWaiting && l.Grand->CountPendingActions(l.Well.Get()) == 0)
        {
            Click(points.well);
            return true;
        }
        return false;
    }

    // The level wants more money than the counter is rolling up to.
    bool MoneyShort() const
    {
        return GetParam().money > 0 && homestead->game().player->current->extraMoney.to < GetParam().money;
    }

    // One look at the screen and the clicks it calls for; false when nothing was clicked.
    bool Look()
    {
        Level& l = homestead->level();
        HintManager& hints = *l.Hints();
        if (HintManager::Hint* hint = hints.Current(); hint != nullptr && hints.IsCurrentClick())
        {
            // The hit test lays the window's button out.
            hints.HitTest(0.0f, 0.0f);
            homestead->Click(static_cast<float>(hint->ContinueRect.x + hint->ContinueRect.width / 2),
                             static_cast<float>(hint->ContinueRect.y + hint->ContinueRect.height / 2));
            return true;
        }
        ::Girl& girl = *l.Girl;
        if (girl.Actions.Count() > GetParam().queued)
            return false;
        // Wool and fruit are carried as a bucket is: only the bucket itself waters.
        const auto isBucket = [](const gc<HandObject>& item) {
            return item && item->IsA(ObjectClass::Bucket);
        };
        const bool bucket = isBucket(girl.GetLeftHandItem()) || isBucket(girl.GetRightHandItem());
        const bool carrying = (girl.GetLeftHandItem() && !isBucket(girl.GetLeftHandItem())) ||
                              (girl.GetRightHandItem() && !isBucket(girl.GetRightHandItem()));
        const bool bucketWaiting = l.Places[kPlaceWell]->Goods.Count() > 0;
        if (GetParam().breads > 0 && LookAtTheBread(bucket, carrying, bucketWaiting))
            return true;
        // A hare in the garden is kicked back along its track before it eats a plant.
        if (l.HareCorral)
            for (const gc<Animal>& hare : l.HareCorral->animals)
                if (ClickOn(hare.Get()))
                    return true;
        // The sheep's chain before the plants: a sheep left waiting at an empty pan leaves.
        if (GetParam().wool > 0 && LookAtTheSheep(bucket, carrying, bucketWaiting))
            return true;
        // Grand's hint asks for the well, and a bucket waiting is taken along.
        if (hints.CurrentId == kWellHint)
        {
            Click(points.well);
            return true;
        }
        if (!bucket && !carrying && bucketWaiting)
        {
            Click(points.bucketPlace);
            return true;
        }
        for (int i = 0; i < kFruitPlaces; ++i)
        {
            Veget* plant = l.FruitPlaces[i].Get();
            if (plant == nullptr || plant->lost)
                continue;
            // A tree stands tall over its place's sign: it is clicked where it is drawn.
            const auto clickPlant = [&] {
                if (!plant->isTree || !ClickOn(plant))
                    Click(points.places[i]);
            };
            if (plant->stage == kThirsty)
            {
                if (bucket)
                    clickPlant();
                else
                    Click(bucketWaiting ? points.bucketPlace : points.well);
                return true;
            }
            if (plant->stage == kWeedy || (plant->stage == kRipe && !carrying))
            {
                clickPlant();
                return true;
            }
        }
        const bool parked = l.Bike->State == kVehicleParked;
        const bool orchard = l.IsOrchard();
        if (carrying && parked)
        {
            Click(points.vehicle);
            return true;
        }
        // The vehicle back with its coin: a click takes the money.
        if (parked && l.Bike->WaitingCoin)
        {
            Click(points.vehicle);
            return true;
        }
        // On the orchard the vehicle waits for a few goods: while it is away her hands stay full
        // and the trees go thirsty. Once the goods' goals are met only the money is left to
        // earn, and every good is sent off as it comes.
        const bool goodsMet =
            l.GoalCount(kAppleGoal) >= GetParam().apples && l.GoalCount(kWoolGoal) >= GetParam().wool;
        const int load = orchard && !goodsMet ? kOrchardLoad : 1;
        if (!carrying && parked && l.Bike->Cargo.Count() >= load)
        {
            Click(points.arrow);
            return true;
        }
        // Enough pumpkins on their way: the rest of the places stay empty.
        int growing = 0;
        int empty = -1;
        for (int i = 0; i < kFruitPlaces; ++i)
        {
            if (l.FruitPlaces[i] && !l.FruitPlaces[i]->lost)
                ++growing;
            else if (!l.FruitPlaces[i] && empty < 0)
                empty = i;
        }
        // On the orchard the first plant button chooses the apple tree, which bears three times.
        const int fruitGoal = orchard ? kAppleGoal : 0;
        const int wanted = orchard ? GetParam().apples : GetParam().pumpkins;
        const int needed = std::max(wanted, GetParam().money > 0 ? kFruitPlaces : 0);
        // While the money falls short every place bears: on the orchard the fruit is the money.
        const bool plantForMoney = orchard && MoneyShort();
        if (empty >= 0 &&
            (plantForMoney ||
             l.GoalCount(fruitGoal) + growing + l.Bike->Cargo.Count() + (carrying ? 1 : 0) < needed))
        {
            if (l.ChosenPlantKind() != (orchard ? kAppleKind : 0))
                Click(points.pumpkinButton);
            Click(points.places[empty]);
            return true;
        }
        return false;
    }

    // Plays until the statistics open, done (when given) holds, or the updates run out; the
    // updates played.
    int Play(int updates, const std::function<bool()>& done = nullptr)
    {
        Level& l = homestead->level();
        int t = 0;
        for (; t < updates && !l.StatisticsOpened && !(done && done()); ++t)
        {
            homestead->Update();
            // The game's own update runs the hints' time and the money counters.
            l.Hints()->Update();
            homestead->game().player->StepCounters();
            if (t % kDrawEvery == 0)
                homestead->Draw(0, 0, 8, 8, 0xFF000000, [&](Graphics& g) { l.DrawContent(g); });
            if (t % GetParam().lookEvery == 0 && l.StartStep >= 2)
            {
                if (l.DayOver)
                    Click(RoadPoint{400, 300});
                else
                    Look();
            }
        }
        return t;
    }

    // The goal kind of the loaves, as the level files name it "breads".
    static constexpr int kBreadGoal = 16;
    // The goal kinds of the apples and the wool ("apples", "wool"), and the apple's plant kind.
    static constexpr int kAppleGoal = 4;
    static constexpr int kWoolGoal = 11;
    static constexpr int kAppleKind = 4;
    // What sowing the clover field again costs (the content set's price table).
    static constexpr int kCloverFieldPrice = 80;
    // The goods the vehicle waits for on the orchard before it is sent.
    static constexpr int kOrchardLoad = 4;
    static constexpr int kWellHint = 20;
    static constexpr int kThirsty = 2;
    static constexpr int kWeedy = 5;
    static constexpr int kRipe = 8;

    RoadPoints points;
    std::unique_ptr<TestHomestead> homestead;
    bool madeMap = false;
};

TEST_P(LevelRoadTest, ThePlayersClicksWinTheDayAndTheStatisticsLeadToTheMapWithTheNextLevelOpen)
{
    // The points lie on the objects they stand for.
    if (GetParam().levelIndex == 0)
    {
        EXPECT_GT(points.hintContinue.x, 0);
    }
    EXPECT_GT(points.pumpkinButton.y, 500);
    Level& l = homestead->level();
    PlayerProgress& progress = *homestead->game().player->current;
    const int gameMoney = progress.gameMoney;

    Play(60000);
    ASSERT_TRUE(l.StatisticsOpened) << "day over " << l.DayOver << ", pumpkins delivered " << l.GoalCount(0)
                                    << ", apples " << l.GoalCount(kAppleGoal) << ", wool "
                                    << l.GoalCount(kWoolGoal) << ", money " << progress.extraMoney.to;
    EXPECT_FALSE(l.DayFailed);
    EXPECT_GE(l.GoalCount(0), GetParam().pumpkins);
    EXPECT_GE(l.GoalCount(kBreadGoal), GetParam().breads);
    EXPECT_GE(l.GoalCount(kAppleGoal), GetParam().apples);
    EXPECT_GE(l.GoalCount(kWoolGoal), GetParam().wool);
    // The money earned (the day's end keeps what the counter shows then, which may still be
    // rolling up to it).
    EXPECT_GE(progress.extraMoney.to, GetParam().money);
    EXPECT_LE(l.DayEndCash, progress.extraMoney.to);
    EXPECT_EQ(l.IsArcade(), GetParam().arcade);
    EXPECT_EQ(progress.levels, GetParam().levelIndex + 2);

    // A key finishes the rolls with the payments, the next leaves for the map.
    ASSERT_EQ(l.children.Count(), 1);
    gc<GameWidget*> panel = gc<GameWidget*>::DynamicCast(l.children.At(0));
    ASSERT_TRUE(panel);
    panel->KeyDown(kSpace);
    EXPECT_EQ(progress.gameMoney, gameMoney + progress.GetExtraMoney() - l.Data->Money);
    EXPECT_GT(progress.gameMoney, gameMoney);
    panel->KeyDown(kSpace);
    EXPECT_EQ(homestead->game().pendingScreen.Get(), static_cast<GameWidget*>(homestead->game().map.Get()));
}

INSTANTIATE_TEST_SUITE_P(FirstLevels, LevelRoadTest,
                         ::testing::Values(RoadCase{"FirstArcade", 0, true, 3, 80, 0},
                                           RoadCase{"FirstCasual", 0, false, 3, 80, 0},
                                           RoadCase{"SecondArcade", 1, true, 5, 120, 0},
                                           // The second homestead: the windmill and the bakery.
                                           RoadCase{"BakeryCasual", 12, false, 0, 290, 4}),
                         [](const ::testing::TestParamInfo<RoadCase>& info) {
                             return std::string(info.param.name);
                         });

// The orchard's day: the apple trees watered, sprayed and picked, the sheep fed on the clover
// field's crop, watered and shorn, the apples and the wool sold through the vehicle. The player
// meets the apples', the wool's and the money's goals before the day ends and the statistics
// open on the won day.
class OrchardRoadTest : public LevelRoadTest
{
};

TEST_P(OrchardRoadTest, TheTreesAndTheSheepWinTheApplesTheWoolAndTheMoneyBeforeTheDayEnds)
{
    Level& l = homestead->level();
    ASSERT_TRUE(l.IsOrchard());
    EXPECT_GT(points.pumpkinButton.y, 500);
    const int startMoney = l.Data->Money;
    const int dayUpdates = l.Data->Time * 100;
    PlayerProgress& progress = *homestead->game().player->current;
    const int played = Play(dayUpdates + 6000);
    ASSERT_TRUE(l.StatisticsOpened) << "day over " << l.DayOver << ", apples " << l.GoalCount(kAppleGoal)
                                    << ", wool " << l.GoalCount(kWoolGoal) << ", money "
                                    << progress.extraMoney.to;
    EXPECT_FALSE(l.DayFailed);
    EXPECT_LT(played, dayUpdates);
    RecordProperty("updates", played);
    RecordProperty("dayUpdates", dayUpdates);
    EXPECT_GE(l.GoalCount(kAppleGoal), GetParam().apples);
    EXPECT_GE(l.GoalCount(kWoolGoal), GetParam().wool);
    // The money goal asks for the start money and what the goal goods fetch: the wool sold
    // beyond its goal pays for the clover field.
    EXPECT_EQ(l.Data->GoalTargets[kMoneyGoalKind], GetParam().money);
    EXPECT_GE(progress.extraMoney.to, GetParam().money);
    EXPECT_GT(progress.extraMoney.to, startMoney);
    EXPECT_EQ(progress.levels, GetParam().levelIndex + 2);
}

INSTANTIATE_TEST_SUITE_P(Orchard, OrchardRoadTest,
                         ::testing::Values(RoadCase{"OrchardArcade", 35, true, 0, 350, 0, 5, 5, 25, 1}),
                         [](const ::testing::TestParamInfo<RoadCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

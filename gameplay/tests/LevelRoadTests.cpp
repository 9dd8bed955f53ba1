// The first levels of the content set played headless on the hand-driven clock, as a player plays
// them: every click lands where the level draws what it clicks (testing/game/RoadPoints.h), and
// the player only decides what to click from what the screen shows (a thirsty or ripe plant, a
// bucket at the well, the goods in her hands). The welcome hint is closed by its button, the
// pumpkins are planted through the plant button and the places' signs, watered with the buckets
// Grand draws, hoed, picked, loaded onto the vehicle and sent off, until the day is won; the
// statistics open, a key finishes their rolls, the next leaves for the map, and the player's
// progress has the next level open. On the second homestead the player bakes as well: the grain
// field's crop ground in the windmill, water carried into the bakery, the loaves sent off.
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/Girl.h"
#include "gameplay/Grand.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "homestead/BakeryBuilding.h"
#include "homestead/Bike.h"
#include "homestead/Field.h"
#include "homestead/Goods.h"
#include "homestead/GrainField.h"
#include "homestead/Place.h"
#include "homestead/Well.h"
#include "homestead/Windmill.h"
#include "homestead/plants/Veget.h"
#include "screens/map/Map.h"
#include "testing/game/RoadPoints.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        constexpr int kSteps = 8;
        for (int j = 1; j < kSteps; ++j)
            for (int i = 1; i < kSteps; ++i)
            {
                const float x = static_cast<float>(rect.x + rect.width * i / kSteps);
                const float y = static_cast<float>(rect.y + rect.height * j / kSteps);
                if (l.FindObjectAt(x, y).Get() == object)
                {
                    homestead->Click(x, y);
                    return true;
                }
            }
        return false;
    }

    // The bread's chain, for the levels that want loaves: the grain field's crop, Grand's
    // harvest onto its place, the grain into the windmill (Marta takes the flour on), a bucket
    // into the bakery, the loaf from its place onto the vehicle. False when it had nothing to do.
    bool LookAtTheBread(bool bucket, bool carrying, bool bucketWaiting)
    {
        Level& l = homestead->level();
        ::Girl& girl = *l.Girl;
        const auto holds = [&](ObjectClass kind) {
            return (girl.GetLeftHandItem() && girl.GetLeftHandItem()->IsA(kind)) ||
                   (girl.GetRightHandItem() && girl.GetRightHandItem()->IsA(kind));
        };
        BakeryBuilding& bakery = *l.Bakery;
        ::Windmill& windmill = *l.Windmill;
        Place& grainPlace = *l.Places[kPlaceGrain];
        Place& breadPlace = *l.Places[kPlaceBakery];
        if (holds(ObjectClass::Grain))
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
        if (girl.Actions.Count() > 0)
            return false;
        const auto isBucket = [](const gc<HandObject>& item) { return item && Girl::IsBucketItem(item); };
        const bool bucket = isBucket(girl.GetLeftHandItem()) || isBucket(girl.GetRightHandItem());
        const bool carrying = (girl.GetLeftHandItem() && !isBucket(girl.GetLeftHandItem())) ||
                              (girl.GetRightHandItem() && !isBucket(girl.GetRightHandItem()));
        const bool bucketWaiting = l.Places[kPlaceWell]->Goods.Count() > 0;
        if (GetParam().breads > 0 && LookAtTheBread(bucket, carrying, bucketWaiting))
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
            if (plant->stage == kThirsty)
            {
                Click(bucket ? points.places[i] : bucketWaiting ? points.bucketPlace : points.well);
                return true;
            }
            if (plant->stage == kWeedy || (plant->stage == kRipe && !carrying))
            {
                Click(points.places[i]);
                return true;
            }
        }
        const bool parked = l.Bike->State == kVehicleParked;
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
        if (!carrying && parked && l.Bike->Cargo.Count() > 0)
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
        const int needed = std::max(GetParam().pumpkins, GetParam().money > 0 ? kFruitPlaces : 0);
        if (empty >= 0 && l.GoalCount(0) + growing + l.Bike->Cargo.Count() + (carrying ? 1 : 0) < needed)
        {
            if (l.ChosenPlantKind() != 0)
                Click(points.pumpkinButton);
            Click(points.places[empty]);
            return true;
        }
        return false;
    }

    // Plays until the statistics open or the updates run out.
    void Play(int updates)
    {
        Level& l = homestead->level();
        for (int t = 0; t < updates && !l.StatisticsOpened; ++t)
        {
            homestead->Update();
            // The game's own update runs the hints' time and the money counters.
            l.Hints()->Update();
            homestead->game().player->StepCounters();
            if (t % kDrawEvery == 0)
                homestead->Draw(0, 0, 8, 8, 0xFF000000, [&](Graphics& g) { l.DrawContent(g); });
            if (t % kLookEvery == 0 && l.StartStep >= 2)
            {
                if (l.DayOver)
                    Click(RoadPoint{400, 300});
                else
                    Look();
            }
        }
    }

    // The goal kind of the loaves, as the level files name it "breads".
    static constexpr int kBreadGoal = 16;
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
    ASSERT_TRUE(l.StatisticsOpened) << "day over " << l.DayOver << ", pumpkins delivered " << l.GoalCount(0);
    EXPECT_FALSE(l.DayFailed);
    EXPECT_GE(l.GoalCount(0), GetParam().pumpkins);
    EXPECT_GE(l.GoalCount(kBreadGoal), GetParam().breads);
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
                         ::testing::Values(RoadCase{"FirstArcade", 0, true, 3, 0, 0},
                                           RoadCase{"FirstCasual", 0, false, 3, 0, 0},
                                           RoadCase{"SecondArcade", 1, true, 5, 120, 0},
                                           // The second homestead: the windmill and the bakery.
                                           RoadCase{"BakeryCasual", 12, false, 0, 300, 4}),
                         [](const ::testing::TestParamInfo<RoadCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

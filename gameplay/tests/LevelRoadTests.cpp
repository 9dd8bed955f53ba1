// The first levels of the content set played headless on the hand-driven clock, as a player
// plays them (testing/game/LevelRoadPlayer.h): every click lands where the level draws what it
// clicks (testing/game/RoadPoints.h), and the player only decides what to click from what the
// screen shows (a thirsty or ripe plant, a bucket at the well, the goods in her hands). The
// welcome hint is closed by its button, the pumpkins are planted through the plant button and
// the places' signs, watered with the buckets Grand draws, hoed, picked, loaded onto the vehicle
// and sent off, until the day is won; the statistics open, a key finishes their rolls, the next
// leaves for the map, and the player's progress has the next level open. On the second homestead
// the player bakes as well: the grain field's crop ground in the windmill, water carried into
// the bakery, the loaves sent off.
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
#include "testing/game/LevelRoadPlayer.h"
#include "testing/game/RoadPoints.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace
{

using Testing::LevelRoadPlayer;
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
        const RoadCase& c = GetParam();
        player = std::make_unique<LevelRoadPlayer>(
            Testing::RoadGoals{c.pumpkins, c.money, c.breads, c.apples, c.wool, c.queued}, points,
            [this](float x, float y) { homestead->Click(x, y); });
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
                    homestead->Click(400.0f, 300.0f);
                else
                    player->Look(l);
            }
        }
        return t;
    }

    static constexpr int kBreadGoal = LevelRoadPlayer::kBreadGoal;
    static constexpr int kAppleGoal = LevelRoadPlayer::kAppleGoal;
    static constexpr int kWoolGoal = LevelRoadPlayer::kWoolGoal;

    RoadPoints points;
    std::unique_ptr<TestHomestead> homestead;
    std::unique_ptr<LevelRoadPlayer> player;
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

// The player records: the eased money counters, needs and item tests, snapshots and replays,
// the equipment bonuses and handing a player's settings to the game.
#include "game/data/EasedCounter.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/data/Settings.h"
#include "game/data/tests/support/FakeGame.h"
#include "testing/TempFolder.h"

#include "framework/util/Common.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using GameDataTesting::FakeGame;
using GameDataTesting::MarketEntry;

// Checks the rules of the player records in memory, from a single counter up to a whole player.
// The counter tests step a value toward its target, the progress tests change a mode's inventory
// and see what snapshots and replays do to it, and the player tests work through current, which
// points at the mode in play. FakeGame supplies the market table, the shop and the settings; some
// players are made without a game and must still work. The last test also saves settings.xml in a
// temporary folder.
std::vector<String> Items(const List<String>& list)
{
    return std::vector<String>(list.begin(), list.end());
}

// A t near the given one at which the single-precision sine of the easing angle is exactly
// the wanted value; -1 when none is found.
float TimeWithSine(float wanted, float near)
{
    // Two walkers move away from the start, one float at a time, so the t found is among the
    // nearest. nextafter stops at its target, which keeps both within 0 to 1.
    float up = near;
    float down = near;
    for (int i = 0; i < 100000; ++i)
    {
        for (float t : {up, down})
        {
            // Easing from 0 to 1 gives the sine itself. The comparison is exact because the
            // rounding test needs a true half, not a value close to it.
            if (SineEase(t, 0.0, 1.0) == static_cast<double>(wanted))
                return t;
        }
        up = std::nextafter(up, 1.0f);
        down = std::nextafter(down, 0.0f);
    }
    return -1.0f;
}

// Money goes from 40 to 140. Adding returns the target at once, while the shown value waits for
// the steps. A hundred single-precision steps of 0.01 end just below 1, so one more is needed to
// arrive.
TEST(EasedCounterTest, AChangeGlidesToItsTargetInOneHundredAndOneSteps)
{
    PlayerProgress progress(true);
    progress.money.Set(40);
    EXPECT_EQ(progress.AddMoney(100), 140);
    EXPECT_EQ(progress.GetMoney(), 40) << "the change starts where the value stands";

    int previous = progress.GetMoney();
    for (int step = 1; step <= 100; ++step)
    {
        progress.money.Step();
        int shown = progress.GetMoney();
        EXPECT_GE(shown, previous) << "step " << step;
        previous = shown;
    }
    // Compared exactly, since the number of steps depends on it: adding in double precision, or
    // multiplying the step by 0.01, could give another value here.
    EXPECT_EQ(progress.money.t, 0.99999934f) << "single-precision sums of 0.01";
    EXPECT_LT(progress.money.t, 1.0f);
    progress.money.Step();
    EXPECT_EQ(progress.money.t, 1.0f);
    EXPECT_EQ(progress.GetMoney(), 140);
    progress.money.Step();
    EXPECT_EQ(progress.money.t, 1.0f) << "t stays at its end";
}

// A second change starts from the shown value but adds to the old target: 140 + 10 = 150. Adding
// to the shown value instead would lose the part of the first payment not yet shown.
TEST(EasedCounterTest, AChangeDuringAChangeStartsFromTheShownValue)
{
    EasedCounter counter;
    counter.Set(40);
    counter.Add(100);
    for (int step = 0; step < 50; ++step)
        counter.Step();
    int shown = counter.GetValue();
    EXPECT_GT(shown, 40);
    EXPECT_LT(shown, 140);
    EXPECT_EQ(counter.Add(10), 150);
    EXPECT_EQ(counter.from, shown);
    EXPECT_EQ(counter.t, 0.0f);
    EXPECT_EQ(counter.GetValue(), shown);

    // Payments are negative changes; the amount holds at the ends of its range.
    EXPECT_EQ(counter.Add(-200), -50);
    // 2147483600 + 1000 is more than an int can hold, so the target stops at the largest value
    // instead of wrapping round to a negative one. The payment below stops at the smallest in the
    // same way.
    counter.Set(2147483600);
    EXPECT_EQ(counter.Add(1000), 2147483647);
    counter.Set(-2147483600);
    // Written as a subtraction because 2147483648 does not fit an int, and the minus is applied
    // only after the number is read.
    EXPECT_EQ(counter.Add(-1000), -2147483647 - 1);
}

TEST(EasedCounterTest, AnExactHalfRoundsDown)
{
    // A sine of one half belongs to 30 degrees, a third of the way to 90, so the search starts at
    // 1/3.
    float half = TimeWithSine(0.5f, 1.0f / 3.0f);
    ASSERT_GT(half, 0.0f) << "no t gives a sine of exactly one half";
    // The order is start, t, target: halfway from 12 to 13.
    EasedCounter counter{12, half, 13};
    EXPECT_EQ(SineEase(half, 12.0, 13.0), 12.5);
    EXPECT_EQ(counter.GetValue(), 12);

    // Just past the half (about 12.51) shows 13.
    counter.t = half + 0.01f;
    ASSERT_GT(SineEase(counter.t, 12.0, 13.0), 12.5);
    EXPECT_EQ(counter.GetValue(), 13);
    // The ends are exact, whatever the sine gives near them.
    EXPECT_EQ(SineEase(1.0f, 12.0, 2e9), 2e9);
    EXPECT_EQ(SineEase(0.0f, 12.0, 2e9), 12.0);
}

// A record made with true gets a saved state and one made with false does not. The saved state is
// of the second kind, which ends the nesting after one level.
TEST(PlayerProgressTest, ANewRecordOwnsOnlyThePumpkin)
{
    PlayerProgress progress(false);
    EXPECT_EQ(Items(progress.items), std::vector<String>{u"pumpkin"});
    EXPECT_EQ(progress.levels, 1);
    EXPECT_EQ(progress.replayedLevel, -1);
    EXPECT_EQ(progress.GetMoney(), 0);
    EXPECT_EQ(progress.money.t, 1.0f);
    EXPECT_FALSE(progress.savedState);

    PlayerProgress mode(true);
    ASSERT_TRUE(mode.savedState);
    EXPECT_EQ(mode.savedState.UseCount(), 1);
    EXPECT_FALSE(mode.savedState->savedState) << "a saved state has none of its own";
    EXPECT_EQ(Items(mode.savedState->items), std::vector<String>{u"pumpkin"});
}

// Young and grown animals are counted together under either name: 1 calf and 2 cows meet a need
// for 3 but not for 4. For an item it is enough to own it.
TEST(PlayerProgressTest, NeedsAndItemTests)
{
    PlayerProgress progress(true);
    progress.calfs = 1;
    progress.cows = 2;
    progress.hens = 4;
    progress.whiteGoats = 1;

    // A count of 0 or less is met with no animal owned, as the goose and brownsheep rows show.
    struct Case
    {
        const char16_t* name;
        int count;
        bool met;
    } cases[] = {
        {u"pumpkin", 1, true},
        {u"PUMPKIN", 1, true},
        {u"Pumpkin", 5, true}, // the count is no matter
                               // for items
        {u"cow", 3, true},
        {u"calf", 3, true},
        {u"COW", 4, false},
        {u"goose", 0, true},
        {u"gosling", 1, false},
        {u"chicken", 4, true},
        {u"hen", 5, false},
        {u"whitegoatkid", 1, true},
        {u"goat", 1, false},
        {u"brownsheep", -1, true},
        {u"apple", 1, false},
        {u"", 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(progress.MeetsNeed(NeedItem{c.name, c.count}), c.met)
            << NarrowString(c.name) << " " << c.count;

    EXPECT_TRUE(HasItem(&progress, u"Pumpkin"));
    EXPECT_TRUE(HasItem(&progress, u"Cow"));
    // The white goat does not count as a goat; the colours are kept apart.
    EXPECT_FALSE(HasItem(&progress, u"goat"));
    EXPECT_FALSE(HasItem(nullptr, u"pumpkin"));
    // The empty name failed in the table above because no item was called that; now one is.
    progress.items.Add(u"");
    EXPECT_TRUE(HasItem(&progress, u"")) << "an empty name is tested against the items like any other";
}

// Copying duplicates the lists and the map, but the pointers in them lead to the same snapshots
// and the same saved state. Erasing an entry affects one side only, while writing into a shared
// snapshot would show in both.
TEST(PlayerProgressTest, ACopySharesSnapshotsAndTheSavedState)
{
    PlayerProgress progress(true);
    progress.StoreLevelStart(2);
    PlayerProgress copy(progress);
    EXPECT_EQ(copy.savedState, progress.savedState);
    EXPECT_EQ(progress.savedState.UseCount(), 2);
    EXPECT_EQ(copy.snapshots.at(2), progress.snapshots.at(2));
    EXPECT_EQ(progress.snapshots.at(2).UseCount(), 2);
    copy.items.Add(u"hoe");
    copy.snapshots.erase(2);
    EXPECT_EQ(Items(progress.items), std::vector<String>{u"pumpkin"}) << "the lists are the copy's own";
    EXPECT_EQ(progress.snapshots.count(2), 1u);
}

// Level 3 started with 2 hens. Later came a hoe, 3 more hens and a payment of 100. Replaying it
// brings back the 2 hens and takes the hoe away, but the money stays at 500 - 100 = 400.
TEST(PlayerProgressTest, ReplayingAnEarlierLevelUsesItsInventoryAndNeverTheMoney)
{
    PlayerProgress progress(true);
    // Levels count from 0, so with six open the newest is 5, and choosing 3 is a replay.
    progress.levels = 6;
    progress.money.Set(500);
    progress.hens = 2;
    progress.StoreLevelStart(3);
    ASSERT_EQ(progress.snapshots.count(3), 1u);

    // Purchases after the level started.
    progress.items.Add(u"hoe");
    progress.newItems.Add(u"hoe");
    progress.hens = 5;
    progress.AddMoney(-100);

    progress.SelectLevel(3);
    EXPECT_EQ(progress.replayedLevel, 3);
    EXPECT_EQ(Items(progress.items), std::vector<String>{u"pumpkin"});
    EXPECT_EQ(progress.newItems.Count(), 0);
    EXPECT_EQ(progress.hens, 2);
    EXPECT_EQ(progress.money.to, 400) << "money is never rolled back";

    // Bought during the replay: selecting the same level again changes nothing.
    progress.items.Add(u"gloves");
    // Restoring the snapshot a second time would take away the gloves bought since the first.
    progress.SelectLevel(3);
    EXPECT_EQ(Items(progress.items), (std::vector<String>{u"pumpkin", u"gloves"}));

    // The newest open level brings back the latest inventory, like -1 does.
    progress.SelectLevel(5);
    EXPECT_EQ(progress.replayedLevel, -1);
    // The gloves belonged to the replay and go with it. The hoe was in the inventory put away when
    // the replay began.
    EXPECT_EQ(Items(progress.items), (std::vector<String>{u"pumpkin", u"hoe"}));
    EXPECT_EQ(progress.hens, 5);
    progress.SelectLevel(3);
    progress.SelectLevel(-1);
    EXPECT_EQ(progress.hens, 5);
    EXPECT_EQ(progress.money.to, 400);
}

// A level that has no snapshot cannot be replayed, so choosing it leaves the replayed level at -1.
// Storing under a negative level adds no snapshot but still updates the saved state.
TEST(PlayerProgressTest, LevelsWithoutSnapshotsAndNegativeLevels)
{
    PlayerProgress progress(true);
    progress.levels = 10;
    progress.hens = 3;
    // No snapshot for level 4: the latest inventory stays.
    progress.SelectLevel(4);
    EXPECT_EQ(progress.replayedLevel, -1);
    EXPECT_EQ(progress.hens, 3);

    progress.hens = 7;
    progress.StoreLevelStart(-1);
    EXPECT_TRUE(progress.snapshots.empty());
    EXPECT_EQ(progress.savedState->hens, 7) << "outside a replay the saved state takes the inventory";

    // Starting a replayed level again refreshes its snapshot from what is owned now.
    progress.StoreLevelStart(1);
    // Level 1 is now being replayed with the 7 hens of its snapshot. Storing it again with 1 hen
    // changes that snapshot alone; the saved state keeps the 7 for the way back.
    progress.SelectLevel(1);
    progress.hens = 1;
    progress.StoreLevelStart(1);
    EXPECT_EQ(progress.snapshots.at(1)->hens, 1);
    EXPECT_EQ(progress.savedState->hens, 7) << "during a replay the latest inventory is left alone";
}

// Foodpans has no entry here although one test owns it, which covers an owned item that the market
// does not know.
class EquipmentTest : public ::testing::Test
{
protected:
    EquipmentTest()
    {
        // For the tools the second number is a percentage, so 50 gives a factor of 1.5, and the
        // third goes into the speed bonus. Wells and vehicles use the fourth. Waterpans and
        // flowers use the first for mood and the second for value.
        game.market[u"vyxqs"] = MarketEntry{0, 50, 3, 0};
        game.market[u"strongbull"] = MarketEntry{0, 50, 1, 0};
        game.market[u"hoe"] = MarketEntry{0, 20, 2, 0};
        game.market[u"hisvyxqs"] = MarketEntry{0, 10, 0, 0};
        game.market[u"well2"] = MarketEntry{0, 0, 0, 2};
        game.market[u"well4"] = MarketEntry{0, 0, 0, 40};
        game.market[u"scooter"] = MarketEntry{0, 0, 0, 5};
        game.market[u"truck"] = MarketEntry{0, 0, 0, 300};
        game.market[u"waterpans"] = MarketEntry{4, 6, 0, 0};
        game.market[u"flowers"] = MarketEntry{1, 2, 0, 0};
    }

    FakeGame game;
};

// Speed adds up over the tools: 3 + 1 + 2 = 6. Wells and vehicles count only by the best of each,
// 40 + 300 = 340, where a plain sum would give 347.
TEST_F(EquipmentTest, OwnedItemsGiveTheirMarketNumbers)
{
    Player player(&game);
    for (const char16_t* id : {u"vyxqs", u"strongbull", u"hoe", u"well2", u"well4", u"scooter", u"truck",
                               u"waterpans", u"flowers", u"foodpans"})
        player.arcade.items.Add(id);
    player.ApplyEquipment();

    EXPECT_FLOAT_EQ(player.walkSpeedFactor, 1.5f);
    EXPECT_FLOAT_EQ(player.strongBullBonus, 0.5f) << "the strong bull starts from 0";
    EXPECT_FLOAT_EQ(player.hoeFactor, 1.2f);
    EXPECT_EQ(player.grandWalkSpeedFactor, 1.0f) << "not owned";
    EXPECT_EQ(player.speedBonus, 6);
    EXPECT_EQ(player.equipmentBonus, 340) << "only the best well and the best vehicle";
    EXPECT_EQ(player.moodBonus, 5) << "foodpans is not in the market table";
    EXPECT_EQ(player.valueBonus, 8);
}

TEST_F(EquipmentTest, TheCurrentModeAndTheShopDecide)
{
    Player player(&game);
    player.arcade.items.Add(u"vyxqs");
    player.arcade.items.Add(u"truck");
    // Switching works the bonuses out again from the chosen mode's items, so no separate call is
    // needed. The result tells which mode is now on, not whether the switch worked.
    player.SetArcadeMode(true);
    EXPECT_FLOAT_EQ(player.walkSpeedFactor, 1.5f);

    // A tool bought in arcade mode gives nothing in casual mode.
    EXPECT_FALSE(player.SetArcadeMode(false));
    EXPECT_EQ(player.current, &player.casual);
    EXPECT_EQ(player.walkSpeedFactor, 1.0f);
    EXPECT_EQ(player.equipmentBonus, 0);

    // Without a shop every number is neutral.
    game.hasShop = false;
    // Arcade mode still owns both items, so the neutral numbers come from the missing shop and not
    // from an empty inventory.
    EXPECT_TRUE(player.SetArcadeMode(true));
    EXPECT_EQ(player.walkSpeedFactor, 1.0f);
    EXPECT_EQ(player.strongBullBonus, 0.0f);
    EXPECT_EQ(player.speedBonus, 0);
    EXPECT_EQ(player.equipmentBonus, 0);

    // A player without a game is treated like one whose game has no shop.
    Player alone(nullptr);
    alone.arcade.items.Add(u"vyxqs");
    alone.ApplyEquipment();
    EXPECT_EQ(alone.walkSpeedFactor, 1.0f);
}

TEST(PlayerTest, ANewPlayer)
{
    Player player(nullptr);
    EXPECT_EQ(player.current, &player.arcade);
    EXPECT_TRUE(player.arcade.savedState);
    EXPECT_TRUE(player.casual.savedState);
    EXPECT_EQ(player.soundVolume, 1.0f);
    EXPECT_EQ(player.musicVolume, 0.5f);
    EXPECT_TRUE(player.showHints);
    EXPECT_TRUE(player.name.empty());
    EXPECT_TRUE(player.filePath.empty());
    EXPECT_EQ(player.fileNumber, 0);
    EXPECT_TRUE(HasItem(player.current, u"PUMPKIN"));
    EXPECT_TRUE(HasItem(&player.casual, u"pumpkin"));
}

// Extra money is added and has to glide from 0 to 30, while Set puts the ordinary money at 10 at
// once, and stepping must leave it there.
TEST(PlayerTest, StepCountersMovesBothCountersOfTheCurrentMode)
{
    Player player(nullptr);
    player.current->AddExtraMoney(30);
    player.current->money.Set(10);
    // One more than a hundred, because t is still just below 1 after the hundredth step.
    for (int step = 0; step < 101; ++step)
        player.StepCounters();
    EXPECT_EQ(player.current->GetExtraMoney(), 30);
    EXPECT_EQ(player.current->GetMoney(), 10);

    player.casual.AddMoney(5);
    player.StepCounters();
    EXPECT_EQ(player.casual.money.t, 0.0f) << "the other mode is left alone";
}

TEST(PlayerTest, ApplyHandsTheSettingsToTheGame)
{
    FakeGame game;
    Player player(&game);
    player.name = u"Ann";
    player.soundVolume = 0.25f;
    player.musicVolume = 0.75f;
    player.showHints = false;
    // The opposite of the player's choice, so the false expected below has to come from Apply.
    game.showHints = true;

    // Before the game has its settings record: volumes and hints only.
    player.Apply();
    // 0.25 and 0.75 are exact in both float and double, so the widened volumes can be compared
    // without a tolerance.
    EXPECT_EQ(game.sfxVolume, 0.25);
    EXPECT_EQ(game.musicVolume, 0.75);
    EXPECT_FALSE(game.showHints);
    EXPECT_EQ(game.hintCalls, 1);

    Testing::TempFolder temp;
    // Set before the settings are loaded, so that loading and saving both stay inside the
    // temporary folder.
    Vesk::SetAppDataFolder(temp.Str());
    Settings settings;
    settings.Load();
    game.settings = &settings;
    player.Apply();
    EXPECT_EQ(settings.playerName, u"Ann");
    // Nothing here calls a save, so the file shows that Apply writes the name to disk itself.
    EXPECT_EQ(Testing::TempFolder::Read(temp.Path() / "properties" / "settings.xml"),
              "<Settings>\r\n\t<Player Value=\"Ann\"/>\r\n</Settings>\r\n");
    // The folder is set for the whole process, and the temporary one ends with this test, so it
    // must not stay in force for others.
    Vesk::SetAppDataFolder("");
}

} // namespace

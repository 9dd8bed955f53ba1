// The level's end on the loaded content set, on the hand-driven clock (one Update is one 10 ms
// step): a failed day's score and return to the map, the won level's statistics panel with its
// rows, counts, money rolls, payments and save, the screen that follows, the animals written back
// as adults, the typed cheat words, and headless pictures of the panel mid-roll and with its
// prompt compared with golden pictures (HM_UPDATE_GOLDEN=1 writes new ones after a deliberate
// change of the drawing).
#include "gameplay/LevelStatistics.h"

#include "engine/render/tests/support/RenderFixtures.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/JumpingLetters.h"
#include "gameplay/tests/support/LoadedGame.h"
#include "homestead/CloverField.h"
#include "homestead/GrainField.h"
#include "homestead/HayField.h"
#include "profiles/scores/Scores.h"
#include "screens/comic/Comix.h"
#include "screens/map/Map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

using GameplayTesting::LoadedGameTest;

// Built from HM_SOURCE_DIR, so the golden pictures are found whatever folder the tests are started
// from.
const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/gameplay/tests/fixtures/golden";
constexpr std::uint32_t kBlack = 0xFF000000;
// The panel's level money comes out as the day-end cash less this amount: with a day-end cash of
// 450 the rows test expects 300.
constexpr int kStartCash = 150;
constexpr int kSpace = 32;

// Adds to the loaded game what the end of a level touches: a map to return to, an empty
// pendingScreen, and helpers that build a won level, find its panel and look at the save file and
// score tables. The tests share one pattern: WonLevel, ShowStatistics, Panel, then updates or keys
// by hand.
class LevelStatisticsTest : public LoadedGameTest
{
protected:
    void SetUp() override
    {
        LoadedGameTest::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so it has to be asked for
        // here before game() is used.
        if (HasFatalFailure())
            return;
        if (!game().map)
        {
            // The map is made when the loaded game has none; madeMap remembers it so that TearDown
            // takes away just what this fixture added.
            game().map = gc<Map*>(new Map(&game()));
            madeMap = true;
        }
        // Starts empty, so a screen found here later was asked for by the test itself.
        game().pendingScreen = gc<GameWidget*>();
    }
    void TearDown() override
    {
        // With no homestead there is nothing of this fixture's to undo. Otherwise the pending
        // screen and the added map are let go before the base takes the game down.
        if (homestead)
        {
            game().pendingScreen = gc<GameWidget*>();
            if (madeMap)
                game().map = gc<Map*>();
        }
        LoadedGameTest::TearDown();
    }

    // A level whose day is won and whose wait has run out: the day ended with the start cash
    // plus levelMoney, and the cash has grown by extra since.
    std::unique_ptr<Level> WonLevel(int levelMoney, int extra, int levelIndex = 5)
    {
        // WonLevel(300, 40) gives a day-end cash of 150 + 300 = 450 and a present cash of 490,
        // from which the panel shows 300 as level money and 40 as extra money. A levelMoney of -50
        // means the day ended with 100, below the start cash.
        gc<LevelData*> data = MakeData(levelIndex);
        data->GoalTargets[0] = 3;
        std::unique_ptr<Level> level = MakeLevel(data);
        level->StartStep = 2;
        level->DayOver = true;
        level->GoalsMet = true;
        level->EndDelay = 0.0f;
        level->DayEndCash = kStartCash + levelMoney;
        progress().extraMoney.Set(level->DayEndCash + extra);
        return level;
    }
    // Writes the tracker directly instead of playing a delivery. The icon is the same coin for
    // whichever kind is given, so tests tell the items apart by their counts.
    void Deliver(Level& level, int kind, int count)
    {
        level.GoalTrackers[kind].Count = count;
        level.GoalTrackers[kind].Icon = IMAGE_COIN;
    }
    // Looks at the first child alone, and gives null both when the level has no children and when
    // that child is something else. The pointer is borrowed from the level, so the level has to
    // stay alive while it is used.
    static LevelStatistics* Panel(Level& level)
    {
        if (level.children.Count() == 0)
            return nullptr;
        return dynamic_cast<LevelStatistics*>(level.children[0].Get());
    }
    // The row must be one of the goods rows, 1 or 2 in these tests; the other rows are not asked
    // for as MultiStatItem.
    static MultiStatItem& Goods(LevelStatistics& panel, int row)
    {
        return *dynamic_cast<MultiStatItem*>(panel.Items[row].Get());
    }
    // The player file, removed so that a save shows.
    std::filesystem::path PlayerFile() const { return NarrowString(game().player->filePath); }
    // Removing a file that is not there is no error, so this works before the first save too.
    // PlayerFileWritten proves a save only when this has run beforehand.
    void ForgetPlayerFile() const { std::filesystem::remove(PlayerFile()); }
    bool PlayerFileWritten() const { return std::filesystem::exists(PlayerFile()); }
    const List<HighScoreTable::Item>& ScoreTable(int mode) const { return game().scores->tables[mode]; }
    // Finds a score by its number alone, so a test needs a number that no earlier pass has put in
    // the same table.
    static bool HasScore(const List<HighScoreTable::Item>& table, int score)
    {
        for (const HighScoreTable::Item& item : table)
        {
            if (item.score == score)
                return true;
        }
        return false;
    }
    // A screen change can still be waiting in pendingScreen or already have become the current
    // screen; the waiting one comes first.
    GameWidget* NextScreen() const
    {
        return game().pendingScreen ? game().pendingScreen.Get() : game().currentScreen.Get();
    }

    // True when SetUp made the map, which TearDown then removes.
    bool madeMap = false;
};

TEST_F(LevelStatisticsTest, AFailedDayEntersTheGameMoneyAndGoesToTheMapWithoutAPanel)
{
    // Both modes run against the same score tables, which keep the first pass's entry.
    for (bool arcade : {true, false})
    {
        game().player->SetArcadeMode(arcade);
        std::unique_ptr<Level> level = WonLevel(300, 40);
        // Set on top of WonLevel's GoalsMet, so the failure has to win over goals that were met.
        level->DayFailed = true;
        PlayerProgress& p = progress();
        // 1234 for arcade and 1235 for casual: the casual pass then cannot mistake the arcade
        // entry for its own, nor find its number in the arcade table.
        p.gameMoney = 1234 + (arcade ? 0 : 1);
        p.gooses = 4;
        p.goslings = 2;
        p.levels = 6;
        const int money = p.money.to;
        game().map->selectedLevel = 5;
        ForgetPlayerFile();

        level->ShowStatistics();
        EXPECT_TRUE(level->StatisticsOpened);
        EXPECT_EQ(level->children.Count(), 0) << "no panel";
        const int mode = arcade ? HighScoreTable::kArcade : HighScoreTable::kCasual;
        EXPECT_TRUE(HasScore(ScoreTable(mode), p.gameMoney)) << "arcade " << arcade;
        // 1 - mode picks the other table, which relies on the two mode constants being 0 and 1.
        EXPECT_FALSE(HasScore(ScoreTable(1 - mode), p.gameMoney)) << "arcade " << arcade;
        EXPECT_TRUE(Game::IsSameScreen(NextScreen(), game().map));
        EXPECT_TRUE(PlayerFileWritten());
        // No animal write-back, no money, no map completion.
        EXPECT_EQ(p.gooses, 4);
        EXPECT_EQ(p.goslings, 2);
        // The level still had 300 + 40 = 340 to pay, so an unchanged sum shows that a failed day
        // pays nothing.
        EXPECT_EQ(p.money.to, money);
        EXPECT_EQ(p.levels, 6);
        EXPECT_EQ(game().map->selectedLevel, 5);
        // Cleared so that the next pass does not take this pass's map for its own result.
        game().pendingScreen = gc<GameWidget*>();
    }
}

TEST_F(LevelStatisticsTest, TheStatisticsOpenOnceAndNotWhileTheEndDelayRuns)
{
    std::unique_ptr<Level> level = WonLevel(100, 0);
    // The day is over and won, so the running delay is the one thing that holds the panel back
    // here.
    level->EndDelay = 0.5f;
    level->ShowStatistics();
    EXPECT_FALSE(level->StatisticsOpened);
    EXPECT_EQ(level->children.Count(), 0);

    level->EndDelay = 0.0f;
    level->ShowStatistics();
    ASSERT_EQ(level->children.Count(), 1);
    // Later updates, clicks and keys do nothing more.
    level->ShowStatistics();
    level->Update();
    level->MouseDown(400, 300, 1);
    level->KeyDown('a');
    EXPECT_EQ(level->children.Count(), 1);
}

TEST_F(LevelStatisticsTest, TheLevelsUpdateOpensTheStatisticsOnceTheEndDelayHasRunOut)
{
    std::unique_ptr<Level> level = WonLevel(100, 0);
    level->EndDelay = 0.05f;
    int updates = 0;
    // The cap ends the loop if the panel does not open; the count check below then reports it
    // instead of the test hanging.
    while (level->children.Count() == 0 && updates < 1000)
    {
        level->Update();
        ++updates;
    }
    EXPECT_TRUE(level->StatisticsOpened);
    EXPECT_LT(updates, 1000);
    EXPECT_NE(Panel(*level), nullptr);
}

TEST_F(LevelStatisticsTest, TheRowsStandAtTheirPlacesWithTheirValues)
{
    std::unique_ptr<Level> level = WonLevel(300, 40);
    progress().gameMoney = 5000;
    level->ShowStatistics();
    LevelStatistics* panel = Panel(*level);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->Items.Count(), LevelStatistics::kRowCount);
    EXPECT_EQ(panel->LevelMoney, 300);
    // The places are read after one update of the panel.
    panel->Update();
    const float centres[] = {225, 255, 282, 314, 349, 389};
    // The heading and goods rows hold -1, which is not drawn as a number (see
    // ANegativeNumberIsNotDrawn). The others hold the extra money, the level money and the game
    // money, in that order.
    const int values[] = {-1, -1, -1, 40, 300, 5000};
    const int coins[] = {0, 0, 0, 1, 1, 3};
    for (int row = 0; row < LevelStatistics::kRowCount; ++row)
    {
        EXPECT_FLOAT_EQ(panel->Items[row]->Y, centres[row]) << "row " << row;
        EXPECT_EQ(panel->Items[row]->Value, values[row]) << "row " << row;
        EXPECT_EQ(panel->Items[row]->Sprites.Count(), coins[row]) << "row " << row;
    }
    // The two events are the money rolls: extra money into level money first, then the level money
    // into the game money.
    EXPECT_EQ(panel->Events.Count(), 2);
}

TEST_F(LevelStatisticsTest, NothingDeliveredShowsTheWholeLevelMoneyAtOnce)
{
    std::unique_ptr<Level> level = WonLevel(480, 0);
    level->ShowStatistics();
    LevelStatistics* panel = Panel(*level);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Goods(*panel, 1).Items.Count(), 0);
    EXPECT_EQ(Goods(*panel, 2).Items.Count(), 0);
    // With no goods to count, the money has no count to rise with and must be whole from the first
    // update. 150 updates are 1.5 on the event clock, short of the second roll's pause, in which
    // nothing moves before 1.6, so the number has not begun to fall either.
    for (int i = 0; i < 150; ++i)
    {
        panel->Update();
        ASSERT_EQ(panel->Items[LevelStatistics::kRowLevelMoney]->Shown, 480) << "update " << i;
    }
}

TEST_F(LevelStatisticsTest, FifteenKindsShowTheFirstFourteenAndTheLevelMoneyEndsWhole)
{
    std::unique_ptr<Level> level = WonLevel(1000, 0);
    // Goods kinds in order, with the animal kinds 8 and 10 among them left out.
    const int kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 16, 17, 18};
    // The counts run 1, 2, 3 and repeat, so a wrongly kept or dropped kind shifts them visibly.
    // After kind 7 with count 2 comes kind 9 with count 1; had kind 8 been kept, a 3 would stand
    // there.
    for (int kind : kinds)
        Deliver(*level, kind, 1 + kind % 3);
    level->ShowStatistics();
    LevelStatistics* panel = Panel(*level);
    ASSERT_NE(panel, nullptr);
    const MultiStatItem& first = Goods(*panel, 1);
    const MultiStatItem& second = Goods(*panel, 2);
    ASSERT_EQ(first.Items.Count(), 7);
    ASSERT_EQ(second.Items.Count(), 7);
    // Seventeen kinds less the two animals leave fifteen; kind 18, the last, finds no place in the
    // two rows of seven.
    const int shownKinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 15, 16, 17};
    for (int i = 0; i < 14; ++i)
    {
        const MultiStatItem::Item& item = i < 7 ? first.Items[i] : second.Items[i - 7];
        EXPECT_EQ(item.Total, 1 + shownKinds[i] % 3) << "item " << i;
    }

    // The level money rises with the counts, never past its whole, and ends at it.
    int last = 0;
    int updates = 0;
    StatItem& extra = *panel->Items[LevelStatistics::kRowExtraMoney];
    StatItem& money = *panel->Items[LevelStatistics::kRowLevelMoney];
    // The extra money's row becomes fully opaque after the counting, which makes it the sign that
    // the goods rows are done.
    while (extra.Alpha < 1.0f && updates < 10000)
    {
        panel->Update();
        ++updates;
        ASSERT_GE(money.Shown, last);
        ASSERT_LE(money.Shown, 1000);
        last = money.Shown;
        // Asked again because the update just made may have finished the extra money's fade, after
        // which the game money is free to appear.
        if (extra.Alpha < 1.0f)
        {
            ASSERT_EQ(panel->Items[LevelStatistics::kRowGameMoney]->Alpha, 0.0f)
                << "the game money waits for the extra money";
        }
    }
    EXPECT_EQ(money.Value, 1000);
    EXPECT_EQ(second.Items[6].Shown, second.Items[6].Total);
}

TEST_F(LevelStatisticsTest, ACountOfNTakesTenUpdatesAUnitEachItemInTurn)
{
    for (int n : {1, 3, 7})
    {
        MultiStatItem row(&game());
        // 0.1 is enough for a row to count as started; the waiting row at the end of this test, at
        // 0.05, is not.
        row.Alpha = 0.1f;
        // The values are the picture, the total, the number shown so far and a running time. The
        // picture can be null because the row is updated but not drawn.
        row.Items.Add(MultiStatItem::Item{nullptr, n, 0, 0.0f});
        row.Items.Add(MultiStatItem::Item{nullptr, 2, 0, 0.0f});
        int updates = 0;
        while (row.Items[0].Shown < n && updates < 1000)
        {
            row.Update();
            ++updates;
            ASSERT_EQ(row.Items[1].Shown, 0) << "the second waits for the first";
            // Alpha jumps from 0.1 to 0.5 at the first update and stays there until the last item
            // is counted.
            ASSERT_FLOAT_EQ(row.Alpha, 0.5f) << "counting holds the rows below back";
        }
        EXPECT_EQ(updates, 10 * n);
        // The second item's 2 units at ten updates each use up exactly these 20, after which the
        // row may turn fully opaque.
        for (int i = 0; i < 20; ++i)
            row.Update();
        EXPECT_EQ(row.Items[1].Shown, 2);
        EXPECT_FLOAT_EQ(row.Alpha, 1.0f);
    }
    // A row that has not started waits.
    MultiStatItem waiting(&game());
    waiting.Items.Add(MultiStatItem::Item{nullptr, 1, 0, 0.0f});
    waiting.Alpha = 0.05f;
    for (int i = 0; i < 30; ++i)
        waiting.Update();
    EXPECT_EQ(waiting.Items[0].Shown, 0);
}

TEST_F(LevelStatisticsTest, TheMoneyRollsPayTheLevelTotalStoreTheGameMoneyAndSave)
{
    struct Case
    {
        int levelMoney;
        int extra;
    };
    // Extra money 0 still pays; a level total of 0 still stores the game money and saves; a
    // negative level money rolls the same way.
    const Case cases[] = {{300, 40}, {300, 0}, {0, 0}, {0, 25}, {-50, 0}};
    for (const Case& c : cases)
    {
        std::unique_ptr<Level> level = WonLevel(c.levelMoney, c.extra);
        progress().gameMoney = 2000;
        // Read anew in each pass, since the passes before have already paid into it.
        const int money = progress().money.to;
        ForgetPlayerFile();
        level->ShowStatistics();
        LevelStatistics* panel = Panel(*level);
        ASSERT_NE(panel, nullptr);
        int updates = 0;
        // A finished roll leaves Events, so an empty list means that both are done.
        while (panel->Events.Count() > 0 && updates < 5000)
        {
            panel->Update();
            ++updates;
        }
        const int total = c.levelMoney + c.extra;
        EXPECT_EQ(progress().money.to, money + total) << c.levelMoney << " " << c.extra;
        EXPECT_EQ(progress().gameMoney, 2000 + total) << c.levelMoney << " " << c.extra;
        EXPECT_EQ(panel->Items[LevelStatistics::kRowExtraMoney]->Shown, 0);
        EXPECT_EQ(panel->Items[LevelStatistics::kRowLevelMoney]->Shown, 0);
        EXPECT_EQ(panel->Items[LevelStatistics::kRowGameMoney]->Shown, 2000 + total);
        EXPECT_TRUE(PlayerFileWritten()) << c.levelMoney << " " << c.extra;
    }
}

TEST_F(LevelStatisticsTest, TheRollsTakeTheirTimeAndTheSecondWaitsForItsPause)
{
    std::unique_ptr<Level> level = WonLevel(200, 100);
    level->ShowStatistics();
    LevelStatistics& panel = *Panel(*level);
    // Both events are taken from the panel, leaving the rolls to be fired by hand with exact
    // control of their time.
    panel.Events.RemoveAt(1);
    StatEvent extraRoll = std::move(panel.Events[0]);
    panel.Events.Clear();
    // Set by hand because the panel no longer runs this event, and the roll works on the panel's
    // rows through its sender.
    extraRoll.Sender = &panel;
    // The extra money rolls into the level money while Time x 0.3 is below 1.
    int calls = 0;
    while (!extraRoll.Done && calls < 1000)
    {
        extraRoll.Fire();
        extraRoll.Time += 0.01f;
        ++calls;
        // Whatever leaves the extra money must arrive in the level money in the same call: 100 +
        // 200 stays 300 throughout.
        ASSERT_EQ(panel.Items[3]->Shown + panel.Items[4]->Shown, 300) << "call " << calls;
    }
    // 1 / 0.3 is about 3.33, which at 0.01 a call makes some 334 calls. The tolerance of one takes
    // up the rounding of the summed time.
    EXPECT_NEAR(calls, 334, 1);

    StatEvent levelRoll(level.get(), &Level::CountLevelMoney);
    levelRoll.Sender = &panel;
    calls = 0;
    while (!levelRoll.Done && calls < 1000)
    {
        levelRoll.Fire();
        levelRoll.Time += 0.01f;
        ++calls;
        if (levelRoll.Time < 1.6f)
        {
            // 300 is the level money's own 200 with the 100 that the first roll has just added.
            ASSERT_EQ(panel.Items[4]->Shown, 300) << "nothing moves in the pause";
        }
    }
    // Call 501 is the one fired with Time at about 5.0, pause included.
    EXPECT_NEAR(calls, 501, 1);
}

TEST_F(LevelStatisticsTest, ANegativeNumberIsNotDrawn)
{
    // The label is the same in each picture, so a difference can come only from the number. The
    // picture for -1 serves as the one without a number.
    auto draw = [&](int shown) {
        TextRecord label;
        label.text = u"EXTRA MONEY";
        StatItem row(&game(), label, shown);
        row.Alpha = 1.0f;
        row.Y = 50.0f;
        return Testing::DrawPicture(800, 100, kBlack, [&](Graphics& g) { row.Draw(g); });
    };
    const std::vector<std::uint32_t> none = draw(-1);
    EXPECT_EQ(draw(-50), none);
    EXPECT_NE(draw(50), none);
    EXPECT_NE(draw(0), none) << "zero is drawn";
}

TEST_F(LevelStatisticsTest, OneKeyFinishesEveryRollTheNextLeaves)
{
    std::unique_ptr<Level> level = WonLevel(250, 30);
    Deliver(*level, 0, 4);
    Deliver(*level, 3, 2);
    progress().gameMoney = 100;
    const int money = progress().money.to;
    level->ShowStatistics();
    LevelStatistics& panel = *Panel(*level);
    // Cleared after the panel opens, so that what is found here later comes from the key or the
    // click.
    game().pendingScreen = gc<GameWidget*>();
    // The goods need (4 + 2) x 10 = 60 updates, so after 20 the key falls in the middle of the
    // counting, before the rolls.
    for (int i = 0; i < 20; ++i)
        panel.Update();
    // Removed this late so that a file found afterwards was saved by the key.
    ForgetPlayerFile();

    panel.KeyDown('x');
    EXPECT_EQ(panel.Events.Count(), 0);
    // 250 + 30 = 280 is paid in one go, and the game money below goes from 100 to 380.
    EXPECT_EQ(progress().money.to, money + 280);
    EXPECT_EQ(progress().gameMoney, 380);
    EXPECT_TRUE(PlayerFileWritten());
    // The key completes the goods counts as well as the money.
    EXPECT_EQ(Goods(panel, 1).Items[0].Shown, 4);
    EXPECT_FALSE(game().pendingScreen) << "the first key does not leave";

    panel.MouseDown(10, 10, -1);
    EXPECT_TRUE(game().pendingScreen) << "a click of any button leaves";
}

TEST_F(LevelStatisticsTest, TheNewestLevelsWinLeadsToItsComicPartAReplayToTheMap)
{
    struct Case
    {
        int openLevels; // before the win
        int selected;
        int part; // -1: the map
    };
    // Levels are numbered from 0, so with 4 open the newest is 3. A win there opens the next level
    // and may bring a comic; {8, 3} wins a level that was passed long ago.
    const Case cases[] = {
        {4, 3, 2},  {11, 10, 4}, {18, 17, 3}, {60, 59, 5}, // the newest open level won
        {6, 5, -1},                                        // a newest level without a comic
        {8, 3, -1}, {19, 4, -1},                           // replays of older levels
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<Level> level = WonLevel(100, 0, c.selected);
        progress().levels = c.openLevels;
        progress().completed = false;
        // Differs from case to case, so a score entered by the case with 60 open levels cannot be
        // found by the cases after it.
        progress().gameMoney = 7000 + c.openLevels;
        game().map->selectedLevel = c.selected;
        level->ShowStatistics();
        LevelStatistics* panel = Panel(*level);
        ASSERT_NE(panel, nullptr);
        // The first key finishes the rolls, the second leaves; the pending screen is cleared in
        // between so that it shows the second key's choice.
        panel->KeyDown(kSpace);
        game().pendingScreen = gc<GameWidget*>();
        panel->KeyDown(kSpace);
        GameWidget* next = game().pendingScreen.Get();
        ASSERT_NE(next, nullptr) << c.openLevels;
        const auto* comic = dynamic_cast<const Comix*>(next);
        if (c.part < 0)
        {
            EXPECT_EQ(comic, nullptr) << c.openLevels << " " << c.selected;
            EXPECT_TRUE(Game::IsSameScreen(next, game().map)) << c.openLevels << " " << c.selected;
        }
        else
        {
            ASSERT_NE(comic, nullptr) << c.openLevels;
            EXPECT_EQ(comic->part, c.part) << c.openLevels;
        }
        // Only the last level's win enters the score.
        EXPECT_EQ(HasScore(ScoreTable(HighScoreTable::kArcade), progress().gameMoney), c.part == 5)
            << c.openLevels;
        game().pendingScreen = gc<GameWidget*>();
    }
    // With 60 levels the flag alone decides between the last comic part and none.
    EXPECT_EQ(ComicPartAfter(60, true), 5);
    EXPECT_EQ(ComicPartAfter(60, false), -1);
}

TEST_F(LevelStatisticsTest, YoungAnimalsAreStoredAsAdultsEachColourApart)
{
    PlayerProgress& p = progress();
    p.goslings = 3;
    p.lambs = 2;
    p.brownLambs = 4;
    p.whiteGoatKids = 1;
    EnclosureAnimals animals;
    // The enclosure's count already includes the young, so 11 is stored as it stands; adding the 3
    // goslings again would give 14.
    animals.gooses = 8 + 3; // eight geese and three goslings
    animals.sheeps = 5;
    animals.brownSheeps = 6;
    animals.cows = 1;
    animals.brownCows = 2;
    animals.goats = 3;
    animals.whiteGoats = 4;
    animals.hens = 7;
    animals.turkeys = 9;
    StoreAnimalsAsAdults(p, animals);
    // The young counts must go to zero, or the same animals would stand in the progress both as
    // young and as adults.
    const int young[] = {p.goslings,   p.lambs,      p.calfs,      p.goatKids,     p.chickens,
                         p.turkeyKids, p.brownLambs, p.brownCalfs, p.whiteGoatKids};
    for (int count : young)
        EXPECT_EQ(count, 0);
    // The adult counts all differ, so two kinds or colours stored in each other's place would
    // show.
    EXPECT_EQ(p.gooses, 11);
    EXPECT_EQ(p.sheeps, 5);
    EXPECT_EQ(p.brownSheeps, 6);
    EXPECT_EQ(p.cows, 1);
    EXPECT_EQ(p.brownCows, 2);
    EXPECT_EQ(p.goats, 3);
    EXPECT_EQ(p.whiteGoats, 4);
    EXPECT_EQ(p.hens, 7);
    EXPECT_EQ(p.turkeys, 9);
}

TEST_F(LevelStatisticsTest, EachCheatWordShowsTheCaptionAndActs)
{
    // Counts the captions by joining each effect's letters back into text. Both spellings are
    // taken, with and without the space; effects of other types and other texts are passed over.
    auto captions = [](const Level& level) {
        int n = 0;
        for (int i = 0; i < level.Effects.Count(); ++i)
        {
            const auto* caption = dynamic_cast<const JumpingLetters*>(level.Effects[i].Get());
            if (caption == nullptr)
                continue;
            String text;
            for (int j = 0; j < caption->Letters.Count(); ++j)
                text += caption->Letters[j].Letter;
            n += text == u"CHEATCODE" || text == u"CHEAT CODE" ? 1 : 0;
        }
        return n;
    };
    struct Case
    {
        const char16_t* word;
        int grain, clover, hay; // -1: unchanged
    };
    const Case fields[] = {
        {u"qzj", -1, 6, -1}, {u"qzv", -1, 0, -1}, {u"wqy", 6, -1, -1},
        {u"wqu", 0, -1, -1}, {u"xjw", -1, -1, 6}, {u"xjk", -1, -1, 0},
    };
    for (const Case& c : fields)
    {
        std::unique_ptr<Level> level = MakeLevel(MakeData(5));
        ASSERT_TRUE(level->GrainField && level->CloverField && level->HayField);
        // Stage 3 differs from both 0 and 6, so either change shows, and so does a word that
        // reaches the wrong field.
        level->GrainField->stage = 3;
        level->CloverField->stage = 3;
        level->HayField->stage = 3;
        const int cash = progress().extraMoney.to;
        // Drops the effects present so far, leaving the word's own caption to be counted.
        level->Effects.Clear();
        level->OnCheatWord(c.word);
        EXPECT_EQ(captions(*level), 1);
        EXPECT_EQ(level->GrainField->stage, c.grain < 0 ? 3 : c.grain);
        EXPECT_EQ(level->CloverField->stage, c.clover < 0 ? 3 : c.clover);
        EXPECT_EQ(level->HayField->stage, c.hay < 0 ? 3 : c.hay);
        EXPECT_EQ(progress().extraMoney.to, cash) << "nothing paid";
    }

    std::unique_ptr<Level> level = MakeLevel(MakeData(5));
    level->Effects.Clear();
    const int cash = progress().extraMoney.to;
    level->OnCheatWord(u"qx");
    level->OnCheatWord(u"qx");
    // The word works again when repeated: the 2000 is the sum of both entries.
    EXPECT_EQ(progress().extraMoney.to, cash + 2000);
    EXPECT_EQ(captions(*level), 2) << "two captions, each on its own";

    EXPECT_FALSE(level->BlastCursorEnabled);
    level->OnCheatWord(u"vyxq");
    EXPECT_TRUE(level->BlastCursorEnabled);

    // Both flags are seen to be off first, so that the word below is what turns them on.
    EXPECT_FALSE(level->ForceDayOver || level->GoalsMet);
    level->OnCheatWord(u"zkq");
    EXPECT_TRUE(level->ForceDayOver);
    EXPECT_TRUE(level->GoalsMet);

    // An unknown word (or one with another case or length) shows only the caption.
    std::unique_ptr<Level> other = MakeLevel(MakeData(5));
    other->Effects.Clear();
    const int before = progress().extraMoney.to;
    // Near misses of real words: qx in capitals, qx with a letter too many, and zkq with its last
    // letter missing.
    for (const char16_t* word : {u"cheat", u"QX", u"qxx", u"zk"})
        other->OnCheatWord(word);
    EXPECT_EQ(captions(*other), 4);
    EXPECT_EQ(progress().extraMoney.to, before);
    EXPECT_FALSE(other->ForceDayOver || other->GoalsMet || other->BlastCursorEnabled);
}

TEST_F(LevelStatisticsTest, ZkqEndsTheDayAsWonAtTheNextUpdate)
{
    std::unique_ptr<Level> level = MakeLevel(MakeData(5));
    level->StartStep = 2;
    level->Enabled[kGateInput] = true;
    level->OnCheatWord(u"zkq");
    // The word just raises ForceDayOver and GoalsMet; it is the update that ends the day, and with
    // the goals met it must not count as failed.
    level->Update();
    EXPECT_TRUE(level->DayOver);
    EXPECT_FALSE(level->DayFailed);
}

TEST_F(LevelStatisticsTest, ThePanelMidRollAndWithItsPromptMatchTheirPictures)
{
    std::unique_ptr<Level> level = WonLevel(420, 60);
    Deliver(*level, 0, 3);
    Deliver(*level, 1, 2);
    progress().gameMoney = 1500;
    level->ShowStatistics();
    LevelStatistics& panel = *Panel(*level);
    auto picture = [&] {
        return Testing::DrawPicture(800, 600, kBlack, [&](Graphics& g) { panel.DrawContent(g); });
    };

    // Into the extra money's roll.
    int updates = 0;
    // Stops when the first roll's time reaches 1.5, where 1.5 x 0.3 = 0.45 puts it a little before
    // its middle. If a roll has already gone from Events the loop stops too, and the check for two
    // events below reports it.
    while ((panel.Events.Count() == 2 && panel.Events[0].Time < 1.5f) || panel.Events.Count() > 2)
    {
        panel.Update();
        if (++updates > 5000)
            break;
    }
    ASSERT_EQ(panel.Events.Count(), 2);
    // Strictly between 0 and 60, so the picture is known to be taken during the roll, with neither
    // end reached.
    const int extra = panel.Items[LevelStatistics::kRowExtraMoney]->Shown;
    EXPECT_GT(extra, 0);
    EXPECT_LT(extra, 60);
    Testing::ExpectGolden(kGoldenFolder, "statistics-mid-roll", 800, 600, picture());

    // Finished, the prompt at its brightest.
    panel.KeyDown(kSpace);
    // The prompt's brightness changes with time, so this number of updates is part of the golden
    // picture; another number would draw it differently.
    for (int i = 0; i < 31; ++i)
        panel.Update();
    Testing::ExpectGolden(kGoldenFolder, "statistics-any-key", 800, 600, picture());
}

} // namespace

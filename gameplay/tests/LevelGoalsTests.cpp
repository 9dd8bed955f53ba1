// The level's goals on the loaded content set: which kinds show a panel and when, the money
// goal's wait for room, the panels' fade, swing and row, a money goal that falls back, the
// kinds without pictures, and which goods count for a goal.
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/HandObject.h"
#include "gameplay/tests/support/LoadedGame.h"
#include "homestead/Goods.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using GameplayTesting::LoadedGameTest;

// Drives one level by hand: a test writes targets into the level data and delivered counts into
// the level's counters or the player's extra money, calls UpdateGoals, then reads the panels back.
// The fixture and the level share the same data object, so targets set after the level is made
// still count. Fades, swings and waits are measured in calls to UpdateGoals, so the number of
// calls in a test is part of what it checks.
class LevelGoalsTest : public LoadedGameTest
{
protected:
    void SetUp() override
    {
        LoadedGameTest::SetUp();
        // A fatal assertion in the base set-up only leaves that function, so without this check
        // the lines below would run without a loaded game.
        if (HasFatalFailure())
            return;
        data = MakeData(9);
        level = MakeLevel(data);
        // Each test starts from an empty panel list, whatever making the level put there.
        level->Goals.Clear();
    }

    // The kinds of the panels in list order, and those still undone.
    std::vector<int> Shown() const
    {
        std::vector<int> kinds;
        for (const Goal& goal : level->Goals)
            kinds.push_back(goal.Kind);
        return kinds;
    }
    // Gives null when the kind has no panel. The pointer leads into the level's list, which an
    // update may change, so look the panel up again after UpdateGoals.
    const Goal* Panel(int kind) const
    {
        for (const Goal& goal : level->Goals)
            if (goal.Kind == kind)
                return &goal;
        return nullptr;
    }
    // Sets the total delivered and does not add to it: Deliver(16, 1) followed by Deliver(16, 2)
    // leaves 2. The money goal is fed through extraMoney instead.
    void Deliver(int kind, int count) { level->Counters[GoalKindCounter(kind)] = count; }

    gc<LevelData*> data;
    std::unique_ptr<Level> level;
};

TEST_F(LevelGoalsTest, ALevelWithoutTargetsShowsNoPanel)
{
    // Panels can join an update late, so a single call would not prove that none appears.
    for (int i = 0; i < 3; ++i)
        level->UpdateGoals();
    EXPECT_TRUE(level->Goals.Count() == 0);
    // The trackers are filled all the same, for the statistics.
    EXPECT_EQ(level->GoalTrackers[16].Icon, IMAGE_GUI_TAB_BREAD);
    EXPECT_EQ(level->GoalTrackers[99].Icon, IMAGE_GUI_COIN);
}

TEST_F(LevelGoalsTest, OnlyTheFiveLowestUndoneKindsShowAndTheNextJoinsWhenOneIsReached)
{
    // Seven kinds, given out of order, so that the ascending list of five below can't come from
    // the order of setting. Kinds 29 and 33 are left waiting.
    for (int kind : {33, 16, 29, 18, 21, 22, 23})
        data->GoalTargets[kind] = 2;
    level->UpdateGoals();
    EXPECT_EQ(Shown(), (std::vector<int>{16, 18, 21, 22, 23}));
    // Panels of the first update show at once and stand still.
    for (const Goal& goal : level->Goals)
    {
        EXPECT_FLOAT_EQ(goal.Alpha, 1.0f) << goal.Kind;
        EXPECT_FLOAT_EQ(goal.Swing, 0.0f) << goal.Kind;
        EXPECT_EQ(goal.Text, u"x2") << goal.Kind;
    }

    Deliver(18, 2);
    level->UpdateGoals();
    const Goal* reached = Panel(18);
    ASSERT_NE(reached, nullptr);
    EXPECT_TRUE(reached->Done);
    EXPECT_EQ(reached->Text, u"x0");
    // The room is counted as each update begins: the sixth joins in the next one.
    EXPECT_EQ(Shown(), (std::vector<int>{16, 18, 21, 22, 23}));
    level->UpdateGoals();
    EXPECT_EQ(Shown(), (std::vector<int>{16, 18, 21, 22, 23, 29}));
    // A later panel fades in over 50 updates.
    const Goal* joined = Panel(29);
    ASSERT_NE(joined, nullptr);
    EXPECT_NEAR(joined->Alpha, 0.02f, 1e-6f);
    // The joining update already gave 0.02, and 48 more steps of 0.02 bring it to 0.98.
    for (int i = 0; i < 48; ++i)
        level->UpdateGoals();
    EXPECT_NEAR(Panel(29)->Alpha, 0.98f, 1e-4f);
    // Fifty steps of 0.02 in single precision stop just short of 1; the next one holds at 1.
    level->UpdateGoals();
    EXPECT_NEAR(Panel(29)->Alpha, 1.0f, 1e-5f);
    level->UpdateGoals();
    EXPECT_EQ(Panel(29)->Alpha, 1.0f);
    // The reached one has faded out and gone by then; the seventh still waits.
    EXPECT_EQ(Panel(18), nullptr);
    // With 18 gone, the undone panels are 16, 21, 22, 23 and 29, which is five again, so 33 has no
    // room.
    EXPECT_EQ(Panel(33), nullptr);
}

TEST_F(LevelGoalsTest, TheMoneyGoalWaitsWhileFourUndoneGoalsShow)
{
    for (int kind : {16, 18, 21, 22})
        data->GoalTargets[kind] = 1;
    data->GoalTargets[kMoneyGoalKind] = 100000;
    level->UpdateGoals();
    EXPECT_EQ(Shown(), (std::vector<int>{16, 18, 21, 22}));
    // Three goals are then undone, but the next update still begins with four, so money joins only
    // in the one after. The reached panel is still fading and stays in the list.
    Deliver(21, 1);
    level->UpdateGoals();
    EXPECT_EQ(Shown(), (std::vector<int>{16, 18, 21, 22}));
    level->UpdateGoals();
    EXPECT_EQ(Shown(), (std::vector<int>{16, 18, 21, 22, 99}));
    const Goal* money = Panel(kMoneyGoalKind);
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->Width, static_cast<float>(IMAGE_GUI_GOAL_MONEY->mWidth));
    EXPECT_EQ(money->Icon, IMAGE_GUI_COIN);
}

TEST_F(LevelGoalsTest, ACountThatChangesSoonAfterAKickDoesNotKickAgain)
{
    data->GoalTargets[16] = 10;
    level->UpdateGoals();
    Deliver(16, 1);
    level->UpdateGoals();
    const Goal* panel = Panel(16);
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->Swing, 0.0f);
    // A kick restarts the timer, and the same update already moves it on by one step of 0.01.
    EXPECT_NEAR(panel->SwingTimer, 0.01f, 1e-6f);
    for (int i = 0; i < 50; ++i)
        level->UpdateGoals();
    const float timer = Panel(16)->SwingTimer;
    Deliver(16, 2);
    level->UpdateGoals();
    EXPECT_NEAR(Panel(16)->SwingTimer, timer + 0.01f, 1e-4f) << "kicked again within 110 updates";
    EXPECT_EQ(Panel(16)->Count, 2);
    EXPECT_EQ(Panel(16)->Text, u"x8");
    // With the 52 updates since the kick, these 70 make 122, which is past the 110 that must
    // separate two kicks.
    for (int i = 0; i < 70; ++i)
        level->UpdateGoals();
    Deliver(16, 3);
    level->UpdateGoals();
    EXPECT_NEAR(Panel(16)->SwingTimer, 0.01f, 1e-6f) << "no kick after 110 updates";
}

TEST_F(LevelGoalsTest, AMoneyGoalThatFallsBelowItsTargetFadesBackIn)
{
    data->GoalTargets[kMoneyGoalKind] = 200;
    progress().extraMoney.Set(100);
    level->UpdateGoals();
    ASSERT_NE(Panel(kMoneyGoalKind), nullptr);
    progress().extraMoney.Set(300);
    // Ten steps of 0.02 take the reached panel from 1 to 0.8, so it is still in the list when the
    // money drops.
    for (int i = 0; i < 10; ++i)
        level->UpdateGoals();
    ASSERT_NE(Panel(kMoneyGoalKind), nullptr);
    EXPECT_TRUE(Panel(kMoneyGoalKind)->Done);
    EXPECT_NEAR(Panel(kMoneyGoalKind)->Alpha, 0.8f, 1e-4f);
    // 150 of 200 leaves 50 to go, and the fade turns round from where it was: 0.8 plus one step is
    // 0.82.
    progress().extraMoney.Set(150);
    level->UpdateGoals();
    EXPECT_FALSE(Panel(kMoneyGoalKind)->Done);
    EXPECT_EQ(Panel(kMoneyGoalKind)->Text, u"x50");
    EXPECT_NEAR(Panel(kMoneyGoalKind)->Alpha, 0.82f, 1e-4f);
}

TEST_F(LevelGoalsTest, UndonePanelsCentreOnTheRowWhileDoneOnesKeepTheirPlace)
{
    for (int kind : {16, 18, 21})
        data->GoalTargets[kind] = 1;
    level->UpdateGoals();
    const float w = static_cast<float>(IMAGE_GUI_GOAL->mWidth);
    // Neighbouring panels overlap by 4, so three take 4 + 3 * (w - 4), centred on 397. For a width
    // of 100 that is 292, which starts the row at 251 with panels 96 apart.
    const float left = RoundHalfUp(397.0f - (4.0f + 3.0f * (w - 4.0f)) * 0.5f);
    ASSERT_EQ(level->Goals.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(level->Goals.At(i).TargetX, left + i * (w - 4.0f)) << i;
    const float reachedAt = level->Goals.At(0).TargetX;
    Deliver(16, 1);
    level->UpdateGoals();
    // Only the two undone panels count for the centring now. For a width of 100 they take 196 and
    // start at 299.
    const float closed = RoundHalfUp(397.0f - (4.0f + 2.0f * (w - 4.0f)) * 0.5f);
    EXPECT_FLOAT_EQ(Panel(16)->TargetX, reachedAt);
    EXPECT_FLOAT_EQ(Panel(18)->TargetX, closed);
    EXPECT_FLOAT_EQ(Panel(21)->TargetX, closed + (w - 4.0f));
}

TEST_F(LevelGoalsTest, KindsWithoutAPictureHaveNoIconAndCountNothing)
{
    // Both kinds have a target, so it is the lack of a picture that keeps their panels away.
    data->GoalTargets[38] = 5;
    data->GoalTargets[50] = 5;
    level->UpdateGoals();
    EXPECT_TRUE(level->Goals.Count() == 0);
    struct Case
    {
        int kind;
        Vesk::Image* tab;
        Vesk::Image* panel;
    };
    Deliver(23, 4);
    progress().extraMoney.Set(777);
    const Case cases[] = {
        {-1, nullptr, nullptr},
        {38, nullptr, nullptr},
        {98, nullptr, nullptr},
        {100, nullptr, nullptr},
        {0, IMAGE_GUI_TAB_PUMPKIN, IMAGE_ITEM_PUMPKIN},
        {23, IMAGE_GUI_TAB_CHEESE, IMAGE_GUI_TAB_CHEESE_BIG},
        {37, IMAGE_GUI_ANIMAL_WHITEGOAT, IMAGE_GUI_ANIMAL_WHITEGOAT},
        {kMoneyGoalKind, IMAGE_GUI_COIN, IMAGE_GUI_COIN},
    };
    for (const Case& c : cases)
    {
        // Starting at -5 shows that a count of 0 was really written, also for the kinds that
        // return no picture.
        int state = -5;
        int icon = -5;
        EXPECT_EQ(level->GetGoalState(c.kind, &state), c.tab) << c.kind;
        EXPECT_EQ(level->GetGoalIcon(c.kind, &icon), c.panel) << c.kind;
        const int expected = c.kind == 23 ? 4 : c.kind == kMoneyGoalKind ? 777 : 0;
        EXPECT_EQ(state, expected) << c.kind;
        EXPECT_EQ(icon, expected) << c.kind;
        // A null count is not written.
        EXPECT_EQ(level->GetGoalState(c.kind, nullptr), c.tab) << c.kind;
    }
}

TEST_F(LevelGoalsTest, OnlyGoodsOfAGoalsClassAreGoalProducts)
{
    data->GoalTargets[16] = 3;
    level->UpdateGoals();
    gc<HandObject*> bread(new Bread(level.get(), 0.0f, 0.0f));
    gc<HandObject*> pie(new HoneyPie(level.get(), 0.0f, 0.0f));
    gc<HandObject*> flour(new Flour(level.get()));
    EXPECT_TRUE(level->IsGoalProduct(bread));
    EXPECT_FALSE(level->IsGoalProduct(pie)) << "a goal product without a goal of its kind";
    EXPECT_FALSE(level->IsGoalProduct(flour));
    EXPECT_FALSE(level->IsGoalProduct(gc<HandObject*>()));
    // The kind comes from the good itself, so it is found even though this level has no goal of
    // kind 18.
    EXPECT_EQ(Level::GoalKindOf(pie.Get()), 18);
    EXPECT_TRUE(level->HasGoal(16));
    EXPECT_FALSE(level->HasGoal(18));
}

TEST_F(LevelGoalsTest, ASetUpEmptiesThePanelsAndTheNextUpdateShowsThemAtOnce)
{
    data->GoalTargets[16] = 2;
    level->UpdateGoals();
    Deliver(16, 1);
    for (int i = 0; i < 3; ++i)
        level->UpdateGoals();
    // Clears the panels and the counters but leaves the target in the data, so the text returns to
    // x2 rather than the x1 it had reached.
    level->Setup(false);
    EXPECT_TRUE(level->Goals.Count() == 0);
    EXPECT_EQ(level->Counters[GoalKindCounter(16)], 0);
    level->UpdateGoals();
    ASSERT_NE(Panel(16), nullptr);
    // A panel that joined in a later update would stand at 0.02 here.
    EXPECT_FLOAT_EQ(Panel(16)->Alpha, 1.0f);
    EXPECT_EQ(Panel(16)->Text, u"x2");
}

} // namespace

// The play screen running on a hand-driven clock (one call of Update is one 10 ms step): the
// start sequence, the gates, the day clock in both modes, the end countdown, every branch of the
// day's end with its captions, songs and records, the end count with the time bonus and the
// fast-forward, the fish, the ring warning hint, the picking and clicking through click
// rectangles, and objects taken out of play while something still points at them.
#include "gameplay/tests/support/LoadedGame.h"

#include "animals/Egg.h"
#include "engine/animation/Animation.h"
#include "engine/effects/ProgressIndicator.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/Graphics.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/MusicTracks.h"
#include "gameplay/Girl.h"
#include "gameplay/JumpingLetters.h"
#include "gameplay/LevelStatistics.h"
#include "gameplay/LiveObject.h"
#include "gameplay/Marta.h"
#include "homestead/CoinTrail.h"
#include "homestead/Eggs.h"
#include "homestead/Goods.h"
#include "homestead/plants/Vegetables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using GameplayTesting::LoadedGameTest;

constexpr int kOrdinaryLevel = 5;
constexpr int kFirstLevel = 0;
constexpr int kLeftClick = 1;
constexpr int kRightClick = -1;
constexpr int kRightDoubleClick = -2;
constexpr int kMiddleClick = 3;

// A live object that counts its clicks and its updates and tells when it goes.
class Probe : public LiveObject
{
public:
    Probe(Level* level, bool* gone = nullptr) : LiveObject(level, 0.0f, 0.0f), mGone(gone) {}
    ~Probe() override
    {
        if (mGone != nullptr)
            *mGone = true;
    }
    void OnClick() override { ++clicks; }

    int clicks = 0;

private:
    bool* mGone;
};

// An effect that counts its updates.
class CountingEffect : public GameObject
{
public:
    void Update() override { ++updates; }
    int updates = 0;
};

String CaptionText(const GameObject* effect)
{
    String text;
    if (const auto* caption = dynamic_cast<const JumpingLetters*>(effect))
    {
        for (int i = 0; i < caption->Letters.Count(); ++i)
            text += caption->Letters[i].Letter;
    }
    return text;
}

class LevelRunTest : public LoadedGameTest
{
protected:
    // The captions among the level's effects, oldest first.
    std::vector<String> Captions(const Level& level) const
    {
        std::vector<String> out;
        for (int i = 0; i < level.Effects.Count(); ++i)
        {
            if (dynamic_cast<const JumpingLetters*>(level.Effects[i].Get()) != nullptr)
                out.push_back(CaptionText(level.Effects[i].Get()));
        }
        return out;
    }
    bool ShowsCaption(const Level& level, const char* key) const
    {
        const std::vector<String> captions = Captions(level);
        return std::find(captions.begin(), captions.end(), Text(key)) != captions.end();
    }
    const JumpingLetters* FindCaption(const Level& level, const char* key) const
    {
        for (int i = 0; i < level.Effects.Count(); ++i)
        {
            if (CaptionText(level.Effects[i].Get()) == Text(key))
                return dynamic_cast<const JumpingLetters*>(level.Effects[i].Get());
        }
        return nullptr;
    }
    String Text(const char* key) const { return game().strings.Get(WidenString(key)).text; }

    // A level past its start sequence, its effects gone.
    std::unique_ptr<Level> RunningLevel(gc<LevelData*> data)
    {
        std::unique_ptr<Level> level = MakeLevel(std::move(data));
        level->StartStep = 2;
        return level;
    }
    static void Run(Level& level, int updates)
    {
        for (int i = 0; i < updates; ++i)
            level.Update();
    }
    gc<LevelData*> DataWithGoals(int levelIndex = kOrdinaryLevel)
    {
        gc<LevelData*> data = MakeData(levelIndex);
        data->GoalTargets[0] = 3;
        return data;
    }
    static void RunOutTheClock(Level& level)
    {
        ASSERT_TRUE(level.DayClock);
        level.DayClock->ring->angle = kRingFullTurn;
        level.DayClock->ringOutCountdown = -0.01f;
    }
    // A click rectangle of the probe centred on (x, y), w x h, with the ring's angle.
    static void Register(Level& level, Probe* probe, float x, float y, float w, float h, float angle = 1.0f)
    {
        level.ClickObjects.Add(ClickObject(probe, FRect(x - w / 2, y - h / 2, w, h), angle));
    }
    static void Draw(Level& level)
    {
        Testing::DrawPicture(8, 6, 0xFF000000u, [&](Graphics& g) { level.DrawContent(g); });
    }
};

TEST_F(LevelRunTest, TheStartSequenceShowsReadyThenGoThenTheOpeningHintsAndOpensInput)
{
    LoadHints("<hint id=\"5\" level=\"1\" endlevel=\"1\" stop=\"false\"/>\n");
    // With a goal: a level whose goal panels are all gone closes every hint at once.
    std::unique_ptr<Level> level = MakeLevel(DataWithGoals(kFirstLevel));
    ASSERT_FALSE(level->Enabled[kGateInput]) << "the first level gates input until its start";

    level->Update();
    EXPECT_EQ(Captions(*level), std::vector<String>{Text("READY")});
    EXPECT_EQ(level->StartStep, 0);

    int updates = 0;
    while (level->StartStep == 0 && updates < 1000)
    {
        level->Update();
        ++updates;
    }
    EXPECT_EQ(updates, 175) << "GO follows READY after 1.75 seconds";
    ASSERT_FALSE(Captions(*level).empty());
    EXPECT_EQ(Captions(*level).back(), Text("GO"));
    EXPECT_FALSE(level->Enabled[kGateInput]);
    EXPECT_LT(hints().CurrentId, 0);

    updates = 0;
    while (!level->Enabled[kGateInput] && updates < 1000)
    {
        level->Update();
        ++updates;
    }
    EXPECT_EQ(updates, 175) << "the opening hints follow GO after 1.75 seconds";
    EXPECT_EQ(hints().CurrentId, 5);
    EXPECT_EQ(level->StartStep, 2);

    // Done: no more captions, however long the level runs.
    const size_t shown = Captions(*level).size();
    Run(*level, 400);
    EXPECT_LE(Captions(*level).size(), shown);
}

TEST_F(LevelRunTest, WhileInputIsGatedNothingIsHoveredOrPicked)
{
    // The first level keeps its gates while hints may show.
    std::unique_ptr<Level> level = RunningLevel(MakeData(kFirstLevel));
    gc<LiveObject*> owner(new Probe(level.get()));
    auto* probe = static_cast<Probe*>(owner.Get());
    level->Objects.Add(owner);
    level->pointerX = 100.0f;
    level->pointerY = 100.0f;
    Register(*level, probe, 100, 100, 20, 20);

    level->Update();
    EXPECT_FALSE(probe->Hovered);
    EXPECT_FALSE(level->FindObjectAt(100, 100));
    level->MouseDown(100, 100, kLeftClick);
    EXPECT_EQ(probe->clicks, 0);

    level->Enabled[kGateInput] = true;
    level->Update();
    EXPECT_TRUE(probe->Hovered);
}

TEST_F(LevelRunTest, TheClockRunsInArcadeOnlyAndHintsThatStopOrWaitHoldIt)
{
    LoadHints("<hint id=\"1000\" level=\"1\" endlevel=\"60\"/>\n"
              "<hint id=\"1001\" level=\"1\" endlevel=\"60\" stop=\"false\" click=\"1\"/>\n"
              "<hint id=\"1002\" level=\"1\" endlevel=\"60\" stop=\"false\"/>\n");
    struct Case
    {
        bool arcade;
        int hint;
        bool runs;
    };
    const Case cases[] = {
        {true, -1, true},    {false, -1, false}, // the casual mode has no clock
        {true, 1000, false},                     // a stopping hint
        {true, 1001, false},                     // a hint waiting for its click
        {true, 1002, true},                      // a hint that neither stops nor waits
    };
    for (const Case& c : cases)
    {
        game().player->SetArcadeMode(c.arcade);
        std::unique_ptr<Level> level = RunningLevel(DataWithGoals());
        if (c.hint >= 0)
            hints().ShowHint(c.hint);
        Run(*level, 10);
        EXPECT_EQ(level->ElapsedTime > 0.0f, c.runs) << "arcade " << c.arcade << " hint " << c.hint;
        EXPECT_EQ(level->DayClock->ring->angle > 0.0f, c.runs) << "arcade " << c.arcade << " hint " << c.hint;
    }
}

TEST_F(LevelRunTest, AClickHintHoldsTheDaysEndEvenWhenForced)
{
    LoadHints("<hint id=\"1001\" level=\"1\" endlevel=\"60\" click=\"1\"/>\n");
    std::unique_ptr<Level> level = RunningLevel(DataWithGoals());
    hints().ShowHint(1001);
    ASSERT_TRUE(hints().IsCurrentClick());
    level->ForceDayOver = true;
    level->GoalsMet = true;
    Run(*level, 5);
    EXPECT_FALSE(level->IsDayOver());
    EXPECT_FALSE(level->DayOver);

    hints().CloseHint(1001);
    level->Update();
    EXPECT_TRUE(level->DayOver);
}

TEST_F(LevelRunTest, WithoutGoalPanelsEveryHintClosesAtOnceAClickHintToo)
{
    LoadHints("<hint id=\"1001\" level=\"1\" endlevel=\"60\" click=\"1\"/>\n");
    for (bool withGoals : {true, false})
    {
        std::unique_ptr<Level> level = RunningLevel(withGoals ? DataWithGoals() : MakeData(kOrdinaryLevel));
        hints().ShowHint(1001);
        ASSERT_EQ(hints().CurrentId, 1001);
        level->Update();
        EXPECT_EQ(hints().CurrentId == 1001, withGoals) << "with goals " << withGoals;
    }
}

TEST_F(LevelRunTest, AnArcadeDayRunOutWithGoalsLeftFailsEveryTime)
{
    for (int attempt = 1; attempt <= 2; ++attempt)
    {
        std::unique_ptr<Level> level = RunningLevel(DataWithGoals());
        RunOutTheClock(*level);
        music.played.clear();
        level->Update();
        EXPECT_TRUE(level->DayFailed);
        EXPECT_TRUE(level->DayOver);
        EXPECT_TRUE(ShowsCaption(*level, "TIME'S UP"));
        EXPECT_FALSE(ShowsCaption(*level, "LEVEL COMPLETE"));
        EXPECT_EQ(music.stops, attempt);
        EXPECT_EQ(music.played, std::vector<int>{kMusicGameOver});
        EXPECT_TRUE(music.lastNoLoop);
        EXPECT_FLOAT_EQ(level->EndDelay, 5.0f - 0.01f) << "the end count has run once";
        EXPECT_EQ(progress().failCounts[kOrdinaryLevel], attempt);

        // The branch runs once; the day stays over.
        level->Update();
        EXPECT_EQ(music.played.size(), 1u);
        EXPECT_EQ(progress().failCounts[kOrdinaryLevel], attempt);
    }
}

TEST_F(LevelRunTest, ADayWonWithinThreeQuartersOfTheClockIsExpert)
{
    struct Case
    {
        bool arcade;
        float angle;
        bool expert;
    };
    const Case cases[] = {
        {true, 1.0f, true},
        {true, 4.7f, true}, // the clock's own step of this update still leaves it within
        {true, 4.8f, false},
        {false, 0.0f, false}, // never in the casual mode
    };
    for (const Case& c : cases)
    {
        game().player->SetArcadeMode(c.arcade);
        progress().goldLevels.Clear();
        for (int day = 0; day < 2; ++day)
        {
            std::unique_ptr<Level> level = RunningLevel(DataWithGoals());
            level->DayClock->ring->angle = c.angle;
            level->GoalsMet = true;
            music.played.clear();
            level->Update();
            SCOPED_TRACE(testing::Message() << "arcade " << c.arcade << " angle " << c.angle);
            EXPECT_TRUE(level->DayOver);
            EXPECT_FALSE(level->DayFailed);
            EXPECT_EQ(ShowsCaption(*level, "EXPERT"), c.expert);
            const JumpingLetters* complete = FindCaption(*level, "LEVEL COMPLETE");
            ASSERT_NE(complete, nullptr);
            // One update has run over the caption since it was made.
            EXPECT_NEAR(complete->StartDelay, c.expert ? 1.75f : 0.0f, 0.011f);
            EXPECT_EQ(music.played, std::vector<int>{kMusicWin});
            const int golds = static_cast<int>(
                std::count(progress().goldLevels.begin(), progress().goldLevels.end(), kOrdinaryLevel));
            EXPECT_EQ(golds, c.expert ? 1 : 0) << "a level is a gold level once";
            if (c.arcade)
            {
                ASSERT_TRUE(level->ExtraMoneyCaption);
                EXPECT_NEAR(level->ExtraMoneyCaption->StartDelay, (c.expert ? 1.75f : 0.0f) + 2.0f, 0.011f);
                EXPECT_GT(level->EndDelay, 1000.0f) << "the end count waits for the money";
            }
            else
            {
                // Nothing carried to pay in the casual mode: no money caption, the statistics
                // after the usual two seconds.
                EXPECT_FALSE(level->ExtraMoneyCaption);
                EXPECT_FALSE(ShowsCaption(*level, "EXTRA MONEY"));
                EXPECT_NEAR(level->EndDelay, 2.0f, 0.011f);
            }
        }
    }
}

TEST_F(LevelRunTest, ALevelWithoutGoalsEndsItsDayWhenTheGoalsAreMetOrTheClockRunsOut)
{
    struct Case
    {
        bool arcade;
        bool goalsMet;
        bool clockOut;
        bool ends;
    };
    const Case cases[] = {
        {true, true, false, true},    {false, true, false, true}, // its delivery met the goals
        {true, false, true, true},                                // the arcade clock ran out
        {false, false, false, false}, {true, false, false, false},
    };
    for (const Case& c : cases)
    {
        game().player->SetArcadeMode(c.arcade);
        std::unique_ptr<Level> level = RunningLevel(MakeData(kOrdinaryLevel));
        ASSERT_FALSE(level->HasGoals);
        level->GoalsMet = c.goalsMet;
        if (c.clockOut)
            RunOutTheClock(*level);
        level->Update();
        SCOPED_TRACE(testing::Message()
                     << "arcade " << c.arcade << " met " << c.goalsMet << " clock " << c.clockOut);
        EXPECT_EQ(level->DayOver, c.ends);
        EXPECT_EQ(ShowsCaption(*level, "END OF DAY"), c.ends);
        EXPECT_FALSE(ShowsCaption(*level, "LEVEL COMPLETE"));
        EXPECT_FALSE(level->DayFailed);
    }
}

TEST_F(LevelRunTest, TheEndCountdownLasts250UpdatesAfterAnAnimalGoalAnd500AfterThePacking)
{
    struct Case
    {
        float start;
        bool cashInBike;
        int updates;
    };
    const Case cases[] = {{2.5f, false, 250}, {0.0001f, true, 500}};
    for (const Case& c : cases)
    {
        std::unique_ptr<Level> level = RunningLevel(DataWithGoals());
        level->EndCountdown = c.start;
        level->CashInBikeAtEnd = c.cashInBike;
        Run(*level, c.updates - 1);
        EXPECT_LE(level->EndCountdown, 5.0f) << c.start;
        EXPECT_FALSE(level->GoalsMet);
        level->Update();
        EXPECT_GT(level->EndCountdown, 5.0f) << c.start;
        // An animal goal ends the day itself; after the packing the vehicle's coins end it.
        EXPECT_EQ(level->GoalsMet, !c.cashInBike) << c.start;
    }
}

TEST_F(LevelRunTest, ThePayOutAskedWithoutPayingChangesNothingAndCountsWhatPayingPays)
{
    std::unique_ptr<Level> level = RunningLevel(DataWithGoals());
    const int money = progress().GetExtraMoney();
    const int counted = level->PayOutCarriedItems(false);
    EXPECT_EQ(progress().GetExtraMoney(), money);
    EXPECT_EQ(level->Effects.Count(), 0);
    EXPECT_EQ(level->PayOutCarriedItems(true), counted);
}

TEST_F(LevelRunTest, TheTimeBonusRunsTheClockFastWhileTheEndCountWaits)
{
    std::unique_ptr<Level> level = RunningLevel(DataWithGoals());
    level->DayClock->ring->angle = 5.0f; // no expert: the money caption starts two seconds on
    level->GoalsMet = true;
    level->Update();
    ASSERT_TRUE(level->ExtraMoneyCaption);

    // The end count waits for the money caption, then finds nothing to pay out.
    int updates = 0;
    while (level->TimeBonusSteps == 0 && updates < 1000)
    {
        level->Update();
        ++updates;
    }
    ASSERT_EQ(level->TimeBonusSteps, 1);
    EXPECT_TRUE(level->EndPayOutDone);
    EXPECT_FLOAT_EQ(level->EndDelay, 3.0f);
    EXPECT_EQ(level->TimeBonusPending, level->Data->MoneyPerSecond);

    // At most 100 clock steps an update, the count held at 3.0 until the clock has run out.
    const float angle = level->DayClock->ring->angle;
    level->Update();
    const float step = level->DayClock->ring->speed;
    EXPECT_NEAR(level->DayClock->ring->angle - angle, 100 * step, 10 * step);
    EXPECT_FLOAT_EQ(level->EndDelay, 3.0f);
    EXPECT_EQ(level->TimeBonusSteps, 2);

    updates = 0;
    while (!level->DayClock->IsActive() && updates < 10000)
    {
        level->Update();
        ++updates;
    }
    ASSERT_TRUE(level->DayClock->IsActive());
    const int steps = level->TimeBonusSteps;
    level->Update();
    EXPECT_EQ(level->TimeBonusSteps, steps) << "a clock that has run out gives no more bonus";
    EXPECT_LT(level->EndDelay, 3.0f);

    // The casual mode never has a bonus: its clock never ran.
    game().player->SetArcadeMode(false);
    std::unique_ptr<Level> casual = RunningLevel(DataWithGoals());
    casual->GoalsMet = true;
    Run(*casual, 600);
    EXPECT_EQ(casual->TimeBonusSteps, 0);
    EXPECT_FALSE(ShowsCaption(*casual, "EXPERT"));
}

TEST_F(LevelRunTest, AClickDuringTheMoneyCountRunsTheEffectsTenPassesAnUpdate)
{
    std::unique_ptr<Level> level = RunningLevel(DataWithGoals());
    level->DayClock->ring->angle = 5.0f;
    level->GoalsMet = true;
    level->Update();
    // Too early: the money caption has not started.
    level->MouseDown(400, 300, kLeftClick);
    EXPECT_FALSE(level->ClickedAfterEnd);
    int updates = 0;
    while (level->EndDelay > 3.0f && updates < 1000)
    {
        level->Update();
        ++updates;
    }
    level->MouseDown(400, 300, kLeftClick);
    EXPECT_TRUE(level->ClickedAfterEnd);
    EXPECT_TRUE(level->FastForwardUsed);

    gc<GameObject*> effect(new CountingEffect());
    level->Effects.Add(effect);
    level->Update();
    EXPECT_EQ(static_cast<CountingEffect*>(effect.Get())->updates, 10);

    // Once a level: a second click after the fast-forward has ended changes nothing.
    level->ClickedAfterEnd = false;
    level->MouseDown(400, 300, kLeftClick);
    EXPECT_FALSE(level->ClickedAfterEnd);
}

// The extra money is what came after the day's end: the caption and the panel count it from the
// cash the day ended with, also when the day's-end test answers "not over" again while the end
// count runs (an arcade clock run out with a goal left and coins still flying).
TEST_F(LevelRunTest, TheExtraMoneyCountsFromTheCashTheDayEndedWith)
{
    // A money goal a little above the start cash, the day ended before it: its panel stays.
    gc<LevelData*> data = MakeData(kOrdinaryLevel);
    for (int k = 0; k < kGoalKinds; ++k)
        data->GoalTargets[k] = 0;
    data->GoalTargets[kMoneyGoalKind] = data->Money + 1;
    std::unique_ptr<Level> level = RunningLevel(data);
    level->DayClock->ring->angle = 5.0f;
    level->GoalsMet = true;
    level->Update();
    ASSERT_TRUE(level->DayOver);
    ASSERT_EQ(level->Goals.Count(), 1) << "the money goal is left on the panel";
    const int dayEnd = level->DayEndCash;
    RunOutTheClock(*level);
    // Coins of the day's end on their way, and money that lands meanwhile.
    level->Effects.Add(gc<GameObject*>(new CoinTrail(level.get(), 400.0f, 300.0f, 26, true)));
    ASSERT_FALSE(level->IsDayOver()) << "the coins hold the day's-end test open";
    level->CurrentProgress()->AddExtraMoney(26);
    int updates = 0;
    int shown = 0;
    while (!level->StatisticsOpened && updates < 20000)
    {
        level->Update();
        game().player->StepCounters();
        if (level->ExtraMoneyCaption)
            shown = level->ExtraShown;
        ++updates;
    }
    ASSERT_TRUE(level->StatisticsOpened);
    EXPECT_EQ(level->DayEndCash, dayEnd) << "the base of the extra money moved after the day's end";
    const int extra = level->CurrentProgress()->GetExtraMoney() - dayEnd;
    EXPECT_GE(extra, 26);
    EXPECT_EQ(shown, extra) << "the caption";
    ASSERT_GT(level->children.Count(), 0);
    auto* panel = dynamic_cast<LevelStatistics*>(level->children.At(level->children.Count() - 1).Get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Items[LevelStatistics::kRowExtraMoney]->Value, extra) << "the panel";
}

TEST_F(LevelRunTest, TheFishJumpsOnlyOnTheSecondSceneryEightToTwentySecondsApart)
{
    for (int background : {1, 2, 3})
    {
        std::unique_ptr<Level> level = RunningLevel(MakeData(kOrdinaryLevel, background));
        ASSERT_TRUE(level->FishAnimation);
        level->FishTimer = 0.005f;
        level->Update();
        if (background != 2)
        {
            EXPECT_FLOAT_EQ(level->FishTimer, 0.005f) << background;
            continue;
        }
        EXPECT_LT(level->FishTimer, 0.0f);
        // The jump plays to its end, then the fish waits again at one of its points.
        int updates = 0;
        while (level->FishTimer < 0.0f && updates < 100000)
        {
            level->Update();
            ++updates;
        }
        EXPECT_GE(level->FishTimer, 8.0f);
        EXPECT_LE(level->FishTimer, 20.0f);
        EXPECT_EQ(level->FishAnimation->loops, 0);
        bool atAPoint = false;
        for (const auto& point : Level::kFishPointTable)
            atAPoint |= level->FishAnimation->x == point[0] && level->FishAnimation->y == point[1];
        EXPECT_TRUE(atAPoint);
    }
}

TEST_F(LevelRunTest, TheRingWarningFollowsARingPastHalfAndClosesWithoutOne)
{
    LoadHints("<hint id=\"620\" level=\"1\" endlevel=\"60\" stop=\"false\"/>\n");
    std::unique_ptr<Level> level = RunningLevel(DataWithGoals());
    gc<LiveObject*> first(new Probe(level.get()));
    gc<LiveObject*> second(new Probe(level.get()));
    level->Objects.Add(first);
    level->Objects.Add(second);

    // The first draw has no rectangles from before.
    Draw(*level);
    EXPECT_NE(hints().CurrentId, 620);
    EXPECT_EQ(level->HintTarget, nullptr);

    Register(*level, static_cast<Probe*>(first.Get()), 100, 100, 20, 20, 2.0f);
    Register(*level, static_cast<Probe*>(second.Get()), 300, 200, 40, 40, 3.5f);
    Draw(*level);
    EXPECT_EQ(hints().CurrentId, 620);
    EXPECT_EQ(level->HintTarget, second.Get());
    ASSERT_NE(hints().Current(), nullptr);
    EXPECT_FLOAT_EQ(hints().Current()->PointerX, 300 - 10);
    EXPECT_FLOAT_EQ(hints().Current()->PointerY, 180 + 5);
    EXPECT_EQ(level->ClickObjects.Count(), 0) << "the draw starts the rectangles afresh";

    // It stays with its ring while that ring is past half, and closes once none is.
    Register(*level, static_cast<Probe*>(first.Get()), 100, 100, 20, 20, 4.0f);
    Register(*level, static_cast<Probe*>(second.Get()), 300, 200, 40, 40, 3.6f);
    Draw(*level);
    EXPECT_EQ(level->HintTarget, second.Get());
    Register(*level, static_cast<Probe*>(second.Get()), 300, 200, 40, 40, 1.0f);
    Draw(*level);
    EXPECT_NE(hints().CurrentId, 620);
    EXPECT_EQ(level->HintTarget, nullptr);
}

TEST_F(LevelRunTest, PickingTakesTheNearestRingCentreAndTheEarlierOnATie)
{
    std::unique_ptr<Level> level = RunningLevel(DataWithGoals());
    std::vector<gc<LiveObject*>> owners;
    auto probe = [&]() {
        owners.push_back(gc<LiveObject*>(new Probe(level.get())));
        level->Objects.Add(owners.back());
        return static_cast<Probe*>(owners.back().Get());
    };
    Probe* wide = probe();
    Probe* near = probe();
    Probe* tieA = probe();
    Probe* tieB = probe();
    Probe* dead = probe();
    Register(*level, wide, 100, 100, 80, 80);
    Register(*level, near, 110, 100, 30, 30);
    Register(*level, tieA, 300, 100, 40, 40);
    Register(*level, tieB, 300, 100, 40, 40);
    Register(*level, dead, 500, 100, 40, 40);
    dead->Dead = true;

    struct Case
    {
        float x, y;
        const LiveObject* picked;
    };
    const Case cases[] = {
        {108, 100, near},    {80, 100, wide},
        {300, 100, tieA},    {500, 100, nullptr}, // a dead object's ring is passed over
        {140, 100, nullptr},                      // the right edge is outside (half-open)
        {700, 500, nullptr},
    };
    for (const Case& c : cases)
    {
        level->PickedByClickRect = false;
        gc<LiveObject*> picked = level->FindObjectAt(c.x, c.y);
        EXPECT_EQ(picked.Get(), c.picked) << c.x << ", " << c.y;
        EXPECT_EQ(level->PickedByClickRect, c.picked != nullptr) << c.x << ", " << c.y;
    }

    // Met goals pick nothing, and a search that stops there leaves the flag alone.
    level->GoalsMet = true;
    level->PickedByClickRect = true;
    EXPECT_FALSE(level->FindObjectAt(108, 100));
    EXPECT_TRUE(level->PickedByClickRect);
}

TEST_F(LevelRunTest, EveryClickButTheSingleRightOneClicksThePickedObject)
{
    const struct
    {
        int code;
        int clicks;
    } cases[] = {{kLeftClick, 1}, {2, 1}, {kRightDoubleClick, 1}, {kMiddleClick, 1}, {kRightClick, 0}};
    for (const auto& c : cases)
    {
        std::unique_ptr<Level> level = RunningLevel(DataWithGoals());
        gc<LiveObject*> owner(new Probe(level.get()));
        level->Objects.Add(owner);
        auto* probe = static_cast<Probe*>(owner.Get());
        Register(*level, probe, 200, 200, 30, 30);
        level->MouseDown(200, 200, c.code);
        level->MouseUp(200, 200, c.code);
        EXPECT_EQ(probe->clicks, c.clicks) << "click code " << c.code;
    }
}

TEST_F(LevelRunTest, AFailedDayIsLeftByAClickOnlyOnceItsFirstSecondIsOver)
{
    std::unique_ptr<Level> level = RunningLevel(DataWithGoals());
    RunOutTheClock(*level);
    level->Update();
    ASSERT_TRUE(level->DayFailed);
    level->MouseDown(400, 300, kLeftClick);
    EXPECT_GT(level->EndDelay, 4.0f) << "a click in the first second does nothing";
    int updates = 0;
    while (level->EndDelay >= 4.0f && updates < 1000)
    {
        level->Update();
        ++updates;
    }
    level->MouseDown(400, 300, kLeftClick);
    EXPECT_EQ(level->EndDelay, -100.0f);

    // A won day's wait is never cut short this way.
    std::unique_ptr<Level> won = RunningLevel(DataWithGoals());
    won->GoalsMet = true;
    won->Update();
    Run(*won, 300);
    const float delay = won->EndDelay;
    won->MouseDown(400, 300, kLeftClick);
    EXPECT_GT(won->EndDelay, 0.0f);
    EXPECT_LE(won->EndDelay, delay);
}

TEST_F(LevelRunTest, APickedObjectsHandleNeverOwnsIt)
{
    std::unique_ptr<Level> level = RunningLevel(DataWithGoals());
    bool gone = false;
    gc<LiveObject*> owner(new Probe(level.get(), &gone));
    level->Objects.Add(owner);
    owner.Release();
    Register(*level, static_cast<Probe*>(level->Objects[0].Get()), 200, 200, 30, 30);
    {
        gc<LiveObject*> picked = level->FindObjectAt(200, 200);
        ASSERT_TRUE(picked);
        gc<LiveObject*> copy = picked;
    }
    EXPECT_FALSE(gone) << "letting the pick go must not delete what the level holds";
    level->Objects.Clear();
    EXPECT_TRUE(gone);
}

TEST_F(LevelRunTest, ObjectsTakenOutOfPlayStayValidForTheLastDrawsRectanglesAndClicks)
{
    std::unique_ptr<Level> level = RunningLevel(DataWithGoals());
    bool gone = false;
    gc<LiveObject*> owner(new Probe(level.get(), &gone));
    level->Objects.Add(owner);
    auto* probe = static_cast<Probe*>(owner.Get());
    Register(*level, probe, 200, 200, 30, 30);
    level->pointerX = level->pointerY = 200.0f;

    // The object dies and leaves play in the same update that the hover search and the next
    // click still reach it through the last draw's rectangle.
    probe->Dead = true;
    level->RetireObject(owner);
    owner.Release();
    EXPECT_EQ(level->Objects.Count(), 0);
    EXPECT_FALSE(gone);
    level->Update();
    level->MouseDown(200, 200, kLeftClick);
    EXPECT_EQ(probe->clicks, 0) << "a dead object is not clicked";
    EXPECT_FALSE(level->FindObjectAt(200, 200));

    // The next draw forgets the rectangle; the next set-up lets the object go.
    Draw(*level);
    EXPECT_EQ(level->ClickObjects.Count(), 0);
    EXPECT_FALSE(gone);
    level->Setup(false);
    EXPECT_TRUE(gone);
}

TEST_F(LevelRunTest, TheSingleRightClickDropsTheGirlsPendingActionsOnly)
{
    for (int code : {kRightClick, kRightDoubleClick, kLeftClick})
    {
        std::unique_ptr<Level> level = RunningLevel(DataWithGoals());
        ASSERT_TRUE(level->Girl);
        gc<LiveObject*> owner(new Probe(level.get()));
        level->Objects.Add(owner);
        level->Girl->AddAction(owner.Get(), 5, 300.0f, 400.0f);
        level->Girl->AddAction(owner.Get(), 5, 320.0f, 400.0f);
        level->MouseDown(700, 20, code);
        EXPECT_EQ(level->Girl->CountPendingActions(owner.Get()) == 0, code == kRightClick)
            << "click code " << code;
    }
}

TEST_F(LevelRunTest, TheFractionalUpdateMovesTheGirlOnlyOnceTheStartIsOver)
{
    struct Case
    {
        int startStep;
        bool loaded;
        bool askedOnce;
        bool moves;
    };
    const Case cases[] = {
        {2, true, false, true},
        {0, true, false, false},  // "READY" and "GO": she stands
        {2, false, false, false}, // loading has not finished
        {2, false, true, true},   // the set-up's one fractional update runs all the same
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<Level> level = RunningLevel(DataWithGoals());
        level->StartStep = c.startStep;
        level->RunFractionalUpdate = c.askedOnce;
        game().loadingThreadCompleted = c.loaded;
        const PointF before = level->Girl->Position;
        level->Girl->MoveTo(before.x - 100.0f, before.y - 60.0f);
        level->UpdateF(0.5f);
        game().loadingThreadCompleted = true;
        SCOPED_TRACE(testing::Message()
                     << "start " << c.startStep << " loaded " << c.loaded << " once " << c.askedOnce);
        EXPECT_EQ(!(level->Girl->Position == before), c.moves);
        EXPECT_FALSE(level->RunFractionalUpdate);
        if (c.moves)
        {
            EXPECT_FLOAT_EQ(level->Girl->Speed, 0.5f);
        }
    }
}

TEST_F(LevelRunTest, ThePayOutCountsTheCarriedGoodsAndOnlyThePayingCallEmptiesTheHands)
{
    std::unique_ptr<Level> level = RunningLevel(DataWithGoals());
    ASSERT_TRUE(level->Girl->PickUp(gc<HandObject>(new Bread(level.get(), 0.0f, 0.0f))));
    ASSERT_TRUE(level->Girl->PickUp(gc<HandObject>(new Bread(level.get(), 0.0f, 0.0f))));
    const int effects = level->Effects.Count();
    const int money = progress().GetExtraMoney();

    EXPECT_EQ(level->PayOutCarriedItems(false), 2);
    EXPECT_TRUE(level->Girl->GetLeftHandItem());
    EXPECT_TRUE(level->Girl->GetRightHandItem());
    EXPECT_EQ(level->Effects.Count(), effects);
    EXPECT_EQ(progress().GetExtraMoney(), money);

    // Marta's good counts too, where she works.
    level->Marta = gc<Marta*>(new Marta(level.get()));
    level->Marta->SetCarriedItem(gc<HandObject*>(new Bread(level.get(), 0.0f, 0.0f)));
    EXPECT_EQ(level->PayOutCarriedItems(false), 3);
    EXPECT_TRUE(level->Marta->GetCarriedItem());

    EXPECT_EQ(level->PayOutCarriedItems(true), 3);
    EXPECT_FALSE(level->Girl->GetLeftHandItem());
    EXPECT_FALSE(level->Girl->GetRightHandItem());
    EXPECT_FALSE(level->Marta->GetCarriedItem());
    EXPECT_EQ(level->Effects.Count(), effects + 3) << "a coin trail for each good";
    EXPECT_EQ(level->PayOutCarriedItems(false), 0);
}

TEST_F(LevelRunTest, AnEggThatGoesLeavesPlayAndTheGirlsQueueAndStaysValidForTheLastRectangle)
{
    std::unique_ptr<Level> level = RunningLevel(DataWithGoals());
    gc<Egg*> egg(new Egg(level.get(), 0, 300.0f, 400.0f, nullptr));
    level->Eggs.Add(egg);
    level->Objects.Add(egg);
    level->Girl->AddAction(egg.Get(), 5, 300.0f, 410.0f);
    level->ClickObjects.Add(ClickObject(egg.Get(), FRect(290, 380, 20, 20), 4.0f));
    level->pointerX = 300.0f;
    level->pointerY = 390.0f;
    EXPECT_EQ(level->PayOutCarriedItems(false), 1) << "an egg on the ground is paid out at the day's end";

    // Picked up (or spoilt) in the update whose hover search and the next click still find it
    // through the last draw's rectangle.
    egg->Dead = true;
    Egg* raw = egg.Get();
    egg.Release();
    level->Update();
    EXPECT_EQ(level->Eggs.Count(), 0);
    EXPECT_FALSE(level->Objects.Contains(gc<LiveObject*>::Weak(raw)));
    EXPECT_EQ(level->Girl->CountActions(raw), 0);
    level->MouseDown(300, 390, kLeftClick);
    EXPECT_FALSE(level->FindObjectAt(300, 390));
    EXPECT_EQ(level->PayOutCarriedItems(false), 0);
    Draw(*level);
    level->Update();
}

TEST_F(LevelRunTest, APlantThatDiesLeavesItsPlaceAndTheGirlsQueueAndStaysValidForTheLastRectangle)
{
    std::unique_ptr<Level> level = RunningLevel(DataWithGoals());
    gc<Veget> plant = MakePlant(0, level.get(), Level::kPlantPlaceTable[0][0], Level::kPlantPlaceTable[0][1]);
    ASSERT_TRUE(plant);
    level->FruitPlaces[0] = plant;
    level->Objects.Add(gc<LiveObject*>(plant));
    level->Girl->AddAction(plant.Get(), 5, 500.0f, 450.0f);
    const FRect ring(530, 400, 30, 30);
    level->ClickObjects.Add(ClickObject(plant.Get(), ring, 4.0f));
    level->pointerX = 545.0f;
    level->pointerY = 415.0f;

    plant->Dead = true;
    Veget* raw = plant.Get();
    plant.Release();
    level->Update();
    EXPECT_FALSE(level->FruitPlaces[0]);
    EXPECT_EQ(level->Girl->CountActions(raw), 0) << "her queue must not keep a plant that left play";
    level->MouseDown(545, 415, kLeftClick);
    EXPECT_NE(level->FindObjectAt(545, 415).Get(), static_cast<LiveObject*>(raw));
    Draw(*level);
    level->Update();
}

TEST_F(LevelRunTest, ARingBeatsANearerBodyAndBodiesAtOneDistanceKeepTheEarlier)
{
    std::unique_ptr<Level> level = RunningLevel(DataWithGoals());
    gc<Egg*> first(new HenEgg(level.get(), 0, 300.0f, 400.0f, nullptr));
    gc<Egg*> second(new HenEgg(level.get(), 1, 300.0f, 400.0f, nullptr));
    level->Eggs.Add(first);
    level->Eggs.Add(second);
    FRect body;
    first->GetRect(&body);
    ASSERT_GT(body.width, 2.0);
    const float x = static_cast<float>(body.x + body.width / 2) + 1.0f;
    const float y = static_cast<float>(body.y + body.height / 2) + 1.0f;

    // Two bodies whose centres lie equally far: the earlier candidate.
    EXPECT_EQ(level->FindObjectAt(x, y).Get(), first.Get());
    EXPECT_FALSE(level->PickedByClickRect);

    // A ring that holds the point wins although its centre lies far off.
    gc<LiveObject*> owner(new Probe(level.get()));
    level->Objects.Add(owner);
    Register(*level, static_cast<Probe*>(owner.Get()), x + 60.0f, y, 200.0f, 200.0f);
    EXPECT_EQ(level->FindObjectAt(x, y).Get(), owner.Get());
    EXPECT_TRUE(level->PickedByClickRect);
}

} // namespace

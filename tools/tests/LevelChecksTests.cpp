// The level checker on small level sets made in memory (each case breaks one rule and must be
// named with its level), the files' grammar asked of the game's own level reader, the hints'
// rules, and the level plan's and hints' readers on the real sources and on broken ones.
#include "gameplay/LevelData.h"
#include "testing/TempFolder.h"
#include "tools/contentlib/ContentTables.h"
#include "tools/contentlib/LevelChecks.h"
#include "tools/contentlib/LevelPlan.h"
#include "tools/contentlib/LevelRuns.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// HM_SOURCE_DIR is joined to the path as a string literal when this compiles, so the tests that
// use kContent read the project's real content. Editing the tables, recipes, plan or hints there
// can therefore change their results.
const std::string kContent = HM_SOURCE_DIR "/content";

// Goal kinds by the level reader's numbering.
constexpr int kPumpkins = 0, kCabbages = 1, kGooses = 8, kGooseEggs = 9, kBreads = 16;

// Collects the messages a checker reports, so that a test can look for one of them or print them
// together when an expectation fails.
struct Faults
{
    std::vector<std::string> messages;
    // The returned callback holds a pointer to this object, so the Faults must stay alive and in
    // place while a checker still uses the sink. The tests pass the sink straight into one call
    // and read the messages after it.
    Content::LevelFault Sink()
    {
        return [this](const std::string& m) { messages.push_back(m); };
    }
    // Matches any part of a message, so an expected text may leave out its end. Further messages
    // do not matter here: a test that wants silence or an exact count must look at messages
    // itself.
    bool Has(const std::string& text) const
    {
        for (const std::string& m : messages)
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::string All() const
    {
        std::string all;
        for (const std::string& m : messages)
            all += m + "\n";
        return all;
    }
};

// Records the need twice, as an entry with its count in NeedItems and as a name in NeededNames.
// The two must stay in step, which is why the case that takes level 3's geese away clears both.
void Need(LevelData& level, const std::string& item, int count)
{
    NeedItem need;
    need.name = WidenString(item);
    need.count = count;
    level.NeedItems.Add(need);
    level.NeededNames[WidenString(item)] = true;
}

// A homestead level with the shared values of the real plan: quick plants and animals, no pests.
gc<LevelData> Homestead(int day, int money)
{
    // The values here are chosen to pass the checks, so a test that breaks one field sees the
    // fault of that field. The goals are left to the caller, and a homestead level without one is
    // itself a fault.
    gc<LevelData> level(new LevelData());
    level->Time = day;
    level->Money = money;
    // Both failure values must be above zero: the case that sets FailValue to 0 expects the fault
    // that a failed attempt has to lengthen the day and the patience.
    level->FailValue = level->FailMood = 20;
    level->HareSettings.Count = 0;
    level->RavenSettings.Count = 0;
    for (PlantTiming& p : level->PlantTimings)
        p.Phase1 = p.Phase2 = p.Phase3 = 10;
    level->AnimalTimings[FindAnimalTiming(u"gosling")].EatDelay = 800;
    level->AnimalTimings[FindAnimalTiming(u"gosling")].EatCount = 3;
    level->AnimalTimings[FindAnimalTiming(u"goose")].EatDelay = 1200;
    return level;
}

// Builds a set of five levels that passes the level checks, together with a table of plays that
// fits it. GoogleTest constructs a new fixture for each test, so a test may change set and runs
// freely. The members are public because the broken cases reach them through a LevelChecksTest
// reference from inside the test's derived class, where protected access would be refused.
class LevelChecksTest : public ::testing::Test
{
public:
    // ASSERT macros cannot be used in a constructor, as they return from the function. A table
    // that fails to load is therefore recorded by EXPECT with its error, and the test still runs
    // on what was loaded.
    LevelChecksTest()
    {
        std::string error;
        EXPECT_TRUE(Content::LoadLevelTables(kContent, tables, error)) << error;
        std::vector<Content::RecipeEntry> recipes;
        EXPECT_TRUE(Content::LoadRecipes(kContent + "/homestead/recipes.tsv", recipes, error)) << error;
        for (const auto& r : recipes)
            set.recipes[r.kind] = r;
        // The prices decide the money checks. Level 1's three pumpkins at 20 pay 60 and level 2's
        // money goal is 120, so 180 has come in before level 3 needs two goslings at 60 each. That
        // leaves the margin of 60 that the curve test expects.
        set.sellPrices = {{"pumpkin", 20}, {"gooseegg", 20}, {"bread", 35}, {"cabbage", 15}};
        set.buyPrices = {{"grainfield", 60}, {"cloverfield", 80}, {"hayfield", 100}};
        set.market = {
            {"gosling", 60}, {"cabbage", 100}, {"windmill", 250}, {"bakery", 350}, {"pumpkinpiebakery", 400}};
        // Pumpkins; pumpkins and money; goslings growing up; goose eggs with the first hares; a
        // bonus game.
        set.levels.push_back(Homestead(150, 0));
        set.levels[0]->GoalTargets[kPumpkins] = 3;
        set.levels.push_back(Homestead(200, 0));
        set.levels[1]->GoalTargets[kPumpkins] = 5;
        set.levels[1]->GoalTargets[kMoneyGoalKind] = 120;
        // The start money of 60 is exactly the price of the grainfield in buyPrices. With less,
        // the level could not sow the field its goals need, which is the fault expected when a
        // case sets it to 0.
        set.levels.push_back(Homestead(200, 60));
        set.levels[2]->GoalTargets[kGooses] = 2;
        set.levels[2]->GoalTargets[kPumpkins] = 3;
        // The need names the grown goose, while the market sells the gosling: the check prices the
        // need by the young animal, and taking "gosling" off the market makes this level fail.
        Need(*set.levels[2], "goose", 2);
        set.levels.push_back(Homestead(200, 60));
        set.levels[3]->GoalTargets[kGooseEggs] = 4;
        set.levels[3]->GoalTargets[kMoneyGoalKind] = 140;
        // Level 4 is the first that may have hares, and the checker wants at least 10 seconds
        // between arrivals. The delays of 3000 and 4500 satisfy that, while a case with 200 does
        // not.
        set.levels[3]->HareSettings.Count = 1;
        set.levels[3]->HareSettings.MinDelay = 3000;
        set.levels[3]->HareSettings.MaxDelay = 4500;
        Need(*set.levels[3], "goose", 2);
        // The bonus level has a game name and otherwise the defaults of LevelData. It stands fifth
        // because bonus games belong on every fifth map point, and its name must equal the one
        // bonusGames gives for level 5.
        set.levels.push_back(gc<LevelData>(new LevelData()));
        set.levels[4]->MiniGameName = u"mini01_meadow";
        set.bonusGames = {{5, "mini01_meadow"}};
        // The plays: each day won, the first a little over half its day, rising to the last
        // homestead day, which takes the longest; the bonus game finished with time left.
        runs.stamp = set.stamp = "0123456789abcdef";
        // Against days of 150, 200, 200 and 200 seconds these are shares of 0.53, 0.55, 0.60 and
        // 0.70. They rise gently and level 4 takes the longest, as the checks on the pace demand.
        const int human[] = {80, 110, 120, 140};
        for (int n = 1; n <= 4; ++n)
            runs.rows[n] = Played(n, set.levels[n - 1]->Time, human[n - 1]);
        Content::LevelRunRow bonus;
        bonus.level = 5;
        bonus.bonus = true;
        bonus.found = bonus.things = 8;
        bonus.seconds = 30;
        bonus.clock = 120;
        runs.rows[5] = bonus;
        // The set keeps a pointer to the runs member and no copy, so changes made to runs later
        // are seen by the next check.
        set.runs = &runs;
    }

    // A homestead day played: the human pace in the given seconds, the fast paces quicker.
    static Content::LevelRunRow Played(int level, int day, int human)
    {
        // The multiplication comes first because these are whole numbers: 140 * 4 / 5 gives 112
        // and 140 * 3 / 5 gives 84, while 4 / 5 on its own would be 0.
        Content::LevelRunRow row;
        row.level = level;
        row.day = day;
        row.human = row.casual = human;
        row.fast = human * 4 / 5;
        row.fastUpgrades = human * 3 / 5;
        return row;
    }

    // Runs the set check on the fixture's present state and hands the messages back by value. The
    // sink lives just for the call, so nothing points at the local Faults after the return. The
    // curve is filled when the caller passes a vector, and null leaves it out.
    Faults Check(std::vector<Content::CurveRow>* curve = nullptr) const
    {
        Faults faults;
        Content::CheckLevelSet(tables, set, faults.Sink(), curve);
        return faults;
    }

    // Takes the level number as the messages print it, counted from 1, and returns the level
    // itself, so a change through it alters the set. The number is not checked: it must lie
    // between 1 and the size of the set.
    LevelData& L(int number) { return *set.levels[number - 1]; }

    Content::LevelTables tables;
    Content::LevelSet set;
    Content::LevelRuns runs;
};

TEST_F(LevelChecksTest, AGoodSetPassesAndPrintsItsCurve)
{
    std::vector<Content::CurveRow> curve;
    const Faults faults = Check(&curve);
    EXPECT_TRUE(faults.messages.empty()) << faults.All();
    // The indexes below need these five rows, so the test stops here if the count differs.
    ASSERT_EQ(curve.size(), 5u);
    EXPECT_EQ(curve[0].goals, "pumpkin 3");
    EXPECT_EQ(curve[1].goals, "pumpkin 5, money 120");
    // The news lists what a level brings for the first time. Level 3 also asks for pumpkins, but
    // those came in level 1, so goose stands alone; level 2 likewise shows money and not pumpkin.
    EXPECT_EQ(curve[2].news, "goose");
    EXPECT_EQ(curve[0].news, "pumpkin");
    EXPECT_EQ(curve[1].news, "money");
    EXPECT_EQ(curve[3].news, "gooseegg, hares");
    EXPECT_EQ(curve[4].bonusGame, "mini01_meadow");
    // The measured plays of each day.
    EXPECT_EQ(curve[0].human, 80);
    // Level 4 is played in 140 s at the human pace, and Played gives the fast pace with upgrades
    // three fifths of that, 84.
    EXPECT_EQ(curve[3].fastUpgrades, 84);
    // The goals before the goslings paid 60 + 120; the two goslings cost 120.
    EXPECT_EQ(curve[2].moneyMargin, 60);
}

TEST_F(LevelChecksTest, EachBrokenRuleIsNamedWithItsLevel)
{
    // Pairs a part of the message with the change that must cause it. The change gets the fixture
    // as a parameter, so it can alter the levels, the prices, the plays or the stamp.
    struct Case
    {
        const char* expected;
        std::function<void(LevelChecksTest&)> breakIt;
    };
    // Several cases sit just past a limit or move a value out of order. The money goal of 50 lies
    // under a start money of 60, 151 s of a 200 s day is too slow for the expert time, and a human
    // time of 150 s on level 3 overtakes level 4's 140 s.
    const Case cases[] = {
        {"level 1: the day must last at least 1 second", [](auto& t) { t.L(1).Time = 0; }},
        {"level 2: the hare count must not be negative", [](auto& t) { t.L(2).HareSettings.Count = -1; }},
        {"level 2: the failure values must not be negative", [](auto& t) { t.L(2).FailMood = -5; }},
        {"level 1: pumpkin: every phase and delay must be at least 1",
         [](auto& t) { t.L(1).PlantTimings[0].WaterDelay = 0; }},
        {"level 3: gosling: every delay and the eat count must be at least 1",
         [](auto& t) { t.L(3).AnimalTimings[0].EatCount = 0; }},
        {"level 4: the hares' longest wait is shorter than their shortest",
         [](auto& t) { t.L(4).HareSettings.MaxDelay = 2000; }},
        {"level 2: each failed attempt must lengthen the day and the patience",
         [](auto& t) { t.L(2).FailValue = 0; }},
        {"level 2: a homestead level needs a goal",
         [](auto& t) {
             // Level 2 has a pumpkin goal and a money goal. Both must go, since either one left
             // standing would still count as a goal.
             t.L(2).GoalTargets[kPumpkins] = 0;
             t.L(2).GoalTargets[kMoneyGoalKind] = 0;
         }},
        {"level 2: goal kind 50 has no icon", [](auto& t) { t.L(2).GoalTargets[50] = 3; }},
        {"level 2: the pumpkin goal's target must be above 0",
         [](auto& t) { t.L(2).GoalTargets[kPumpkins] = -2; }},
        {"level 4: the money goal 50 must lie above the start money 60",
         [](auto& t) { t.L(4).GoalTargets[kMoneyGoalKind] = 50; }},
        {"level 3: the goose goal cannot be met: the player owns 0 goose by then",
         [](auto& t) {
             // Level 3 is where the geese are first needed, so with its needs gone the player owns
             // none and the goal of two cannot be met.
             t.L(3).NeedItems.Clear();
             t.L(3).NeededNames.clear();
         }},
        {"level 3: the goose goal cannot be met: the player owns 2 goose by then",
         [](auto& t) { t.L(3).GoalTargets[kGooses] = 3; }},
        {"level 1: the cabbage goal cannot be met: the player does not own the cabbage by then",
         [](auto& t) { t.L(1).GoalTargets[kCabbages] = 2; }},
        {"level 2: the bread goal cannot be met: the bakery cannot make bakery on homestead 1",
         [](auto& t) { t.L(2).GoalTargets[kBreads] = 2; }},
        {"level 4: the bread goal cannot be met: the bakery makes pumpkinpiebakery in this level, not bakery",
         [](auto& t) {
             // Background 2 gets past the fault that the bakery cannot work on homestead 1.
             // Needing the pumpkinpiebakery as well then turns the bakery to that product, and the
             // bread goal fails for that reason.
             t.L(4).Background = 2;
             t.L(4).GoalTargets[kBreads] = 2;
             Need(t.L(4), "windmill", 1);
             Need(t.L(4), "bakery", 1);
             Need(t.L(4), "pumpkinpiebakery", 1);
         }},
        {"level 2: the bread goal cannot be met: bakery: windmill: the grainfield needs an animal in its "
         "enclosure",
         [](auto& t) {
             // The chain is followed backwards from bread to bakery, windmill and grainfield. It
             // stops at the grainfield because the geese are first needed in level 3, so in level
             // 2 no enclosure has an animal.
             t.L(2).Background = 2;
             t.L(2).GoalTargets[kBreads] = 2;
             Need(t.L(2), "windmill", 1);
             Need(t.L(2), "bakery", 1);
         }},
        {"level 1: a careful player at the human pace does not win the day on the first try",
         [](auto& t) { t.runs.rows[1].human = Content::kNotWon; }},
        {"level 2: the fast pace without the optional upgrades does not win the day",
         [](auto& t) { t.runs.rows[2].fast = Content::kNotWon; }},
        {"level 3: the fast pace with the upgrades does not reach the expert time",
         [](auto& t) { t.runs.rows[3].fastUpgrades = 151; }},
        {"level 1: the casual mode's day is not won at the human pace",
         [](auto& t) { t.runs.rows[1].casual = Content::kNotWon; }},
        {"level 1: the human pace takes 140 s, 0.93 of the day, too much of it early on",
         [](auto& t) { t.runs.rows[1].human = 140; }},
        {"level 2: the human pace takes 160 s, 0.80 of the day, a jump from the levels before",
         [](auto& t) {
             // Two plays change to make the jump: level 1 falls to 60 s of 150, a share of 0.40,
             // and level 2 rises to 160 s of 200, a share of 0.80.
             t.runs.rows[1].human = 60;
             t.runs.rows[2].human = 160;
         }},
        {"level 4: the last homestead day must take the human pace the longest, level 3 takes longer (150 s)",
         [](auto& t) { t.runs.rows[3].human = 150; }},
        {"level 4: it was played on a day of 180 s, its day is 200 s",
         [](auto& t) { t.runs.rows[4].day = 180; }},
        {"level 3: the automatic player has not played it", [](auto& t) { t.runs.rows.erase(3); }},
        {"level 5: at a human pace 6 of its 8 things are found inside the clock",
         [](auto& t) { t.runs.rows[5].found = 6; }},
        {"tables/level-runs.tsv holds plays of other content (stamp 0123456789abcdef, the content's "
         "fedcba9876543210)",
         [](auto& t) { t.set.stamp = "fedcba9876543210"; }},
        {"level 4: the money goal jumps from 120 to 1000",
         [](auto& t) { t.L(4).GoalTargets[kMoneyGoalKind] = 1000; }},
        {"level 2: the pumpkin goal jumps from 3 to 7", [](auto& t) { t.L(2).GoalTargets[kPumpkins] = 7; }},
        {"level 1: an early level asks for one or two goals, not 3",
         [](auto& t) {
             // With the pumpkins level 1 already has, these two make three goals, one more than an
             // early level may ask for.
             t.L(1).GoalTargets[kMoneyGoalKind] = 60;
             t.L(1).GoalTargets[kCabbages] = 1;
         }},
        {"level 3: the goals rise from 2 to 4 at once",
         [](auto& t) {
             // Level 3 already asks for geese and pumpkins, so these two bring it to four goals,
             // against two in level 2.
             t.L(3).GoalTargets[kGooseEggs] = 2;
             t.L(3).GoalTargets[kMoneyGoalKind] = 130;
         }},
        {"level 2: hares come from level 4 on", [](auto& t) { t.L(2).HareSettings.Count = 1; }},
        {"level 2: ravens come from level 11 on",
         [](auto& t) {
             t.L(2).RavenSettings.Count = 1;
             t.L(2).RavenSettings.TargetNames.Add(u"grain");
         }},
        {"level 4: at most 2 hares at a time, not 3", [](auto& t) { t.L(4).HareSettings.Count = 3; }},
        {"level 4: the hares must wait at least 10 seconds between arrivals",
         [](auto& t) { t.L(4).HareSettings.MinDelay = 200; }},
        {"level 3: what the levels so far need costs 200, the goals before paid 180",
         [](auto& t) { t.set.market["gosling"] = 100; }},
        {"level 3: the market does not sell \"gosling\"", [](auto& t) { t.set.market.erase("gosling"); }},
        {"level 3: the start money 0 cannot sow the fields the goals need (60)",
         [](auto& t) { t.L(3).Money = 0; }},
        {"level 2: only every fifth map point is a bonus game",
         [](auto& t) { t.L(2).MiniGameName = u"mini01_meadow"; }},
        {"level 5: a bonus point of the map must name its bonus game",
         [](auto& t) {
             // The new level must be put in place before its goal is set, because L(5) returns
             // whatever the set holds at that moment. The goal keeps it a valid homestead day, so
             // what is wrong is its place on a bonus point.
             t.set.levels[4] = Homestead(200, 0);
             t.L(5).GoalTargets[kPumpkins] = 4;
         }},
        {"level 5: the bonus game is \"mini01_meadow\", the bonus games name \"mini02_lake\" for it",
         [](auto& t) { t.set.bonusGames[5] = "mini02_lake"; }},
    };
    // Taken before the loop, these stay unchanged while the cases work on set and runs.
    const Content::LevelSet good = set;
    const Content::LevelRuns goodRuns = runs;
    for (const Case& c : cases)
    {
        // Each case starts from its own copies of the good definitions.
        set = good;
        // The plays are assigned into the same member, so the pointer in the set stays valid and
        // sees the fresh rows.
        runs = goodRuns;
        set.runs = &runs;
        // Copying the set copies the pointers and not the levels behind them. Without a new
        // LevelData for each slot, a case would change the levels of good as well, and its fault
        // would appear in the cases after it.
        for (auto& level : set.levels)
            level = gc<LevelData>(new LevelData(*level));
        c.breakIt(*this);
        const Faults faults = Check();
        // Looks for the expected fault among what was reported and lets others stand, because one
        // change can break more than one rule.
        EXPECT_TRUE(faults.Has(c.expected)) << c.expected << "\ngot:\n" << faults.All();
    }
}

TEST_F(LevelChecksTest, LateLevelsAskForMore)
{
    // Forty levels like the first (bonus games on the fifth points), then a late one as easy.
    const gc<LevelData> first = set.levels[0], bonus = set.levels[4];
    // The two levels and the two plays above were taken first, as these calls empty the containers
    // they came from.
    set.levels.clear();
    set.bonusGames.clear();
    const Content::LevelRunRow firstPlay = runs.rows[1], bonusPlay = runs.rows[5];
    runs.rows.clear();
    for (int n = 1; n <= 41; ++n)
    {
        // Each slot gets a LevelData of its own. Numbers divisible by five copy the bonus level
        // and the rest copy level 1, so 40 is a bonus game and 41 is a homestead day.
        set.levels.push_back(gc<LevelData>(new LevelData(n % 5 == 0 ? *bonus : *first)));
        runs.rows[n] = n % 5 == 0 ? bonusPlay : firstPlay;
        // The copied play still carries the number 1 or 5 of its source, so it is set to match the
        // key it is stored under.
        runs.rows[n].level = n;
    }
    const Faults faults = Check();
    EXPECT_TRUE(faults.Has("level 41: a late level asks for four or five goals, not 1")) << faults.All();
    // The share is level 1's play unchanged, 80 s of a 150 s day, or 0.53. As level 1 that passes;
    // as level 41 it is too easy.
    EXPECT_TRUE(faults.Has("level 41: the human pace takes 80 s, 0.53 of the day, too easy for a late level"))
        << faults.All();
    EXPECT_FALSE(faults.Has("level 40:")) << faults.All();
}

TEST_F(LevelChecksTest, EachBriefingShowsWhatItsLevelBringsAndNothingItLacks)
{
    // Maps each picture to the things it shows. CheckBriefings compares these with what the level
    // has and brings, while general words such as "planting" and "water" raise no fault in the
    // briefings below.
    const Content::HelpTopics topics = {
        {"NeedWaterScreen", {"pumpkin", "water", "planting"}},
        {"BikeRackCoins", {"vehicle", "money"}},
        {"CabbageCursor", {"cabbage", "planting"}},
        {"GirlHoe", {"hoe", "planting"}},
        {"GooseNeedGrainScreen", {"goose", "grainfield"}},
        {"GirlGooseEggs", {"gooseegg", "goose"}},
        {"HareEatPumpkin", {"hare", "pumpkin"}},
        {"RavenPecks", {"raven", "grainfield"}},
    };
    const auto row = [](int level, std::vector<std::string> pictures) {
        Content::BriefingEntry b;
        b.level = level;
        for (const std::string& p : pictures)
            b.pictures.push_back(Content::BriefPicture{p, true});
        return b;
    };
    // Four briefings are enough for the set of five levels: level 5 is a bonus game, and the check
    // reports nothing for its absence. The rows must run from level 1 without gaps, because the
    // loop below finds them by position.
    const std::vector<Content::BriefingEntry> good = {
        row(1, {"NeedWaterScreen", "BikeRackCoins"}),
        row(2, {"NeedWaterScreen", "BikeRackCoins"}),
        row(3, {"GooseNeedGrainScreen", "GirlHoe"}),
        row(4, {"GirlGooseEggs", "HareEatPumpkin"}),
    };
    Faults faults;
    Content::CheckBriefings(good, topics, tables, set, faults.Sink());
    EXPECT_TRUE(faults.messages.empty()) << faults.All();

    struct Case
    {
        // One briefing can break the rule in several ways, so a case lists several messages.
        // RavenPecks on level 1 gives two, as the level has neither the raven nor the grainfield.
        Content::BriefingEntry briefing;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // The old second briefing: cabbages the player does not own, and no word of the money.
        {row(2, {"CabbageCursor", "GirlHoe"}),
         {"level 2: the briefing shows CabbageCursor with cabbage, which the level does not have",
          "level 2: the briefing does not show money, which the level brings"}},
        {row(3, {"NeedWaterScreen"}), {"level 3: the briefing does not show goose, which the level brings"}},
        {row(4, {"GirlGooseEggs"}), {"level 4: the briefing does not show hare, which the level brings"}},
        {row(1, {"NeedWaterScreen", "RavenPecks"}),
         {"level 1: the briefing shows RavenPecks with raven, which the level does not have",
          "level 1: the briefing shows RavenPecks with grainfield, which the level does not have"}},
        {row(1, {"NeedWaterScreen", "Swamp"}),
         {"level 1: the briefing shows Swamp, which tables/help-topics.tsv does not name"}},
    };
    for (const Case& c : cases)
    {
        std::vector<Content::BriefingEntry> briefings = good;
        // Replaces the good briefing of the same level, so the other three stay valid: level 3's
        // row goes to index 2.
        briefings[static_cast<std::size_t>(c.briefing.level - 1)] = c.briefing;
        Faults broken;
        Content::CheckBriefings(briefings, topics, tables, set, broken.Sink());
        for (const std::string& expected : c.expected)
            EXPECT_TRUE(broken.Has(expected)) << expected << "\ngot:\n" << broken.All();
    }
    std::vector<Content::BriefingEntry> missing(good.begin(), good.begin() + 3);
    Faults none;
    Content::CheckBriefings(missing, topics, tables, set, none.Sink());
    EXPECT_TRUE(none.Has("level 4: the briefing is missing from the briefings")) << none.All();
}

TEST_F(LevelChecksTest, HintsShowWhereTheirLessonIsAndFitTheScreen)
{
    // Builds a hint whose window at (230, 250) and hand at (547, 437) fit the screen. An end level
    // of 0 means that the hint has no last level, as in hint 410, shown from level 4 on.
    auto hint = [](int id, int start, int end) {
        Content::HintRecord h;
        h.id = id;
        h.x = 230;
        h.y = 250;
        h.px = 547;
        h.py = 437;
        h.startLevel = start;
        h.endLevel = end;
        h.text = " Click a planting place.";
        return h;
    };
    // Says what the hint of the same id teaches. The hundreds of an id name a level, 320 for level
    // 3. With later set, the lesson must come after that level: hint 140 may teach the goose of
    // level 3, but 330 may not, as its id already says 3.
    auto lesson = [](int id, const char* teaches, bool later = false) {
        Content::PlanHint l;
        l.id = id;
        l.teaches = teaches;
        l.later = later;
        return l;
    };
    const std::vector<Content::PlanHint> lessons = {
        lesson(10, "first"),
        lesson(370, "need:goose"),
        lesson(410, "goal:gooseegg"),
        lesson(430, "pest:hare"),
        lesson(510, "bonus"),
        lesson(320, "first"),
        lesson(140, "need:goose", true),
        lesson(250, "need:dragon"),
        lesson(220, "need:goose"),
        lesson(330, "need:goose", true),
        lesson(610, "level:6"),
    };
    // Stands in for measuring the text, so no font is needed: more than 60 characters count as 200
    // pixels high, the rest as 20. The window has room for 95, so the usual text fits and the 70
    // letters of talky do not.
    auto height = [](const std::string& text, double) { return text.size() > 60 ? 200.0 : 20.0; };
    struct Case
    {
        Content::HintRecord hint;
        const char* expected; // nullptr: no fault
    };
    // Each of these four gets one fault of place or size. They also run over levels 1 to 2, which
    // is a fault of its own for a first-level hint, so their messages are looked for with Has and
    // not counted.
    Content::HintRecord off = hint(10, 1, 2), hand = hint(10, 1, 2), talky = hint(10, 1, 2),
                        large = hint(10, 1, 2);
    off.x = 600;
    hand.px = 10;
    talky.text = std::string(70, 'a');
    large.large = true;
    large.y = 400;
    const Case cases[] = {
        {hint(10, 1, 1), nullptr},
        {hint(370, 3, 4), nullptr},
        {hint(410, 4, 0), nullptr},
        {hint(430, 4, 4), nullptr},
        {hint(510, 5, 0), nullptr},
        {hint(140, 3, 3), nullptr},
        {off, "hint 10: the window at (600, 250) leaves the screen"},
        {large, "hint 10: the window at (230, 400) leaves the screen"},
        {hand, "hint 10: the hand at (10, 437) leaves the screen"},
        {talky, "hint 10: the text takes 200 pixels, the window has 95"},
        {hint(10, 2, 3), "hint 10: it shows in levels 2 to 3, but first comes in level 1"},
        {hint(10, 1, 2), "hint 10: the first level's tutorial shows again in the levels after it"},
        {hint(10, 1, 0), "hint 10: the first level's tutorial shows again in the levels after it"},
        {hint(370, 1, 2), "hint 370: it shows in levels 1 to 2, but need:goose comes in level 3"},
        {hint(320, 1, 1), "hint 320: first comes in level 1, its id says level 3"},
        {hint(220, 3, 3), "hint 220: need:goose comes in level 3, its id says level 2"},
        {hint(330, 3, 3), "hint 330: need:goose comes in level 3, its id says level 3"},
        {hint(250, 2, 2), "hint 250: no level brings what it teaches (need:dragon)"},
        {hint(610, 6, 6), "hint 610: no level brings what it teaches (level:6)"},
        {hint(999, 9, 9), "hint 999: the hints' source does not say what it teaches"},
    };
    for (const Case& c : cases)
    {
        Faults faults;
        // Each hint is checked by itself against the whole list of lessons, so the faults of one
        // case cannot mix with those of another.
        Content::CheckLevelHints({c.hint}, lessons, tables, set, Content::HintGeometry(), height,
                                 faults.Sink());
        if (c.expected == nullptr)
            EXPECT_TRUE(faults.messages.empty()) << c.hint.id << ": " << faults.All();
        else
            EXPECT_TRUE(faults.Has(c.expected)) << c.expected << "\ngot:\n" << faults.All();
    }
}

TEST(LevelReaderProbeTest, AsksTheLevelReaderWhatItTakes)
{
    Content::LevelReaderProbe probe;
    EXPECT_TRUE(probe.Takes("time", "value"));
    EXPECT_TRUE(probe.Takes("time", "failmood"));
    // The goal element has its own spellings: "apples" is taken, while the singular "pumpkin"
    // further down is refused. A misspelt goal would otherwise go unnoticed in a level file.
    EXPECT_TRUE(probe.Takes("goal", "apples"));
    EXPECT_TRUE(probe.Takes("goal", "money"));
    EXPECT_TRUE(probe.Takes("raven", "grain"));
    EXPECT_TRUE(probe.Takes("minigame", "file"));
    EXPECT_TRUE(probe.Takes("background", "value")); // a 1 keeps the default, a 7 does not
    EXPECT_TRUE(probe.Takes("cow", "waitdelay"));
    EXPECT_FALSE(probe.Takes("lamb", "waitdelay"));
    EXPECT_FALSE(probe.Takes("goal", "pumpkin"));
    EXPECT_FALSE(probe.Takes("time", "colour"));
    EXPECT_FALSE(probe.Takes("weather", "value"));
}

TEST(LevelFileLintTest, NamesEveryElementAndAttributeTheReaderDoesNotTake)
{
    Content::LevelTables tables;
    std::string error;
    ASSERT_TRUE(Content::LoadLevelTables(kContent, tables, error)) << error;
    Testing::TempFolder folder;
    // Elements from the second to the seventh line hold one mistake each, mostly beside something
    // valid such as the "pumpkins" next to "pumpkin". This shows that the lint picks out the wrong
    // name and leaves its neighbour alone.
    const std::string file = folder
                                 .Write("level.xml", "<level>\n"
                                                     "<time value=\"90\" colour=\"red\"/>\n"
                                                     "<weather value=\"1\"/>\n"
                                                     "<goal pumpkins=\"3\" pumpkin=\"2\"/>\n"
                                                     "<cow waitdelay=\"5\"/><lamb waitdelay=\"5\"/>\n"
                                                     "<need><goose/><dragon/></need>\n"
                                                     "<hare count=\"1\"><deep/></hare>\n"
                                                     "</level>\n")
                                 .string();
    Content::LevelReaderProbe probe;
    // Hands the probe's answers to the lint as a function, so what the lint allows comes from the
    // level reader and not from a second list. It refers to the probe, which must outlive it.
    const auto takes = [&](const std::string& e, const std::string& a) { return probe.Takes(e, a); };
    Faults faults;
    Content::LintLevelFile(file, takes, tables, faults.Sink());
    const std::string at = file + ", line ";
    for (const std::string& expected :
         {at + "2: the level reader takes no \"colour\" on \"time\"",
          at + "3: the level reader takes no \"value\" on \"weather\"",
          at + "4: the level reader takes no \"pumpkin\" on \"goal\"",
          at + "5: the level reader takes no \"waitdelay\" on \"lamb\"",
          at + "6: no level can need \"dragon\"",
          at + "7: \"deep\" lies where the level reader does not look (level/hare)"})
        EXPECT_TRUE(faults.Has(expected)) << expected << "\ngot:\n" << faults.All();
    // The exact count proves that the valid parts raised nothing: the time's value, the cow's
    // waitdelay, the needed goose and the hare's count.
    EXPECT_EQ(faults.messages.size(), 6u) << faults.All();

    const std::string clean =
        folder.Write("clean.xml", "<level><time value=\"90\"/><need><gosling/></need></level>").string();
    Faults none;
    Content::LintLevelFile(clean, takes, tables, none.Sink());
    EXPECT_TRUE(none.messages.empty()) << none.All();
}

TEST(LevelPlanTest, TheRealPlanHoldsSixtyLevelsWithABonusGameOnEveryFifth)
{
    Content::LevelPlan plan;
    std::vector<Content::PlanHint> hints;
    std::string error;
    ASSERT_TRUE(Content::LoadLevelPlan(kContent + "/levels/plan.tsv", plan, error)) << error;
    ASSERT_TRUE(Content::LoadPlanHints(kContent + "/levels/hints.tsv", hints, error)) << error;
    ASSERT_EQ(plan.levels.size(), 60u);
    // Compares both ways at once: a level on a fifth point must name a bonus game, and a level
    // elsewhere must not.
    for (const Content::PlanLevel& level : plan.levels)
        EXPECT_EQ(level.bonusGame.empty(), level.number % 5 != 0) << level.number;
    EXPECT_EQ(plan.levels[4].bonusGame, "mini01_meadow");
    // The number is padded to two digits and the separator is a backslash, so level 7 becomes
    // level07.
    EXPECT_EQ(Content::LevelFileName(7), "properties\\level07.xml");
    EXPECT_EQ(Content::LevelFileName(60), "properties\\level60.xml");
    std::vector<std::string> shown;
    ASSERT_TRUE(Content::ReadList(kContent + "/tables/hint-ids.txt", shown, error)) << error;
    // Compares the number of hints with the number of listed ids. A hint added to one source has
    // to be added to the other, or this fails.
    EXPECT_EQ(hints.size(), shown.size());
}

TEST(LevelPlanTest, BrokenSourcesAreNamedWithFileAndLine)
{
    Testing::TempFolder folder;
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Each text breaks the plan in one way: a target that is no number, a global row without its
    // value, a hare setting without its value, a level above 60, a level given twice, and a plan
    // that ends after level 1. The third shows that comment rows count towards the line named in
    // the message.
    const Case plans[] = {
        {"1\t1\t150\t0\tpumpkins=three\t-\t-\tx\n", "plan.tsv, line 1: expected"},
        {"global\ttime\tvalue\n", "plan.tsv, line 1: expected"},
        {"# a comment\n1\t1\t150\t0\tpumpkins=3\t-\thare:count\tx\n", "plan.tsv, line 2: expected"},
        {"61\tbonus\tmini\n", "plan.tsv, line 1: expected"},
        {"1\t1\t150\t0\tpumpkins=3\t-\t-\tx\n1\t1\t150\t0\tpumpkins=3\t-\t-\tx\n", "level 1 is given twice"},
        {"1\t1\t150\t0\tpumpkins=3\t-\t-\tx\n", "level 2 is missing"},
    };
    for (const Case& c : plans)
    {
        // The cases write the same file name again and again, because the expected messages
        // contain "plan.tsv".
        const std::string file = folder.Write("plan.tsv", c.text).string();
        Content::LevelPlan plan;
        std::string error;
        EXPECT_FALSE(Content::LoadLevelPlan(file, plan, error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    // The broken parts are, in order, a word the reader does not know, a last level before the
    // first, a position with one coordinate, and an id used twice.
    const Case hints[] = {
        {"10\tfirst\t1\t2\t230,250\t-\tloud\tText\n", "hints.tsv, line 1: expected"},
        {"10\tfirst\t3\t2\t230,250\t-\t-\tText\n", "hints.tsv, line 1: expected"},
        {"10\tfirst\t1\t2\t230\t-\t-\tText\n", "hints.tsv, line 1: expected"},
        {"10\tfirst\t1\t2\t230,250\t-\t-\tA\n10\tfirst\t1\t2\t230,250\t-\t-\tB\n", "hint 10 is given twice"},
    };
    for (const Case& c : hints)
    {
        const std::string file = folder.Write("hints.tsv", c.text).string();
        std::vector<Content::PlanHint> out;
        std::string error;
        EXPECT_FALSE(Content::LoadPlanHints(file, out, error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(LevelRunsTest, TheTableOfPlaysReadsBackAsWrittenAndNamesABrokenRow)
{
    Testing::TempFolder folder;
    Content::LevelRuns runs;
    runs.stamp = "00ff00ff00ff00ff";
    Content::LevelRunRow day;
    day.level = 4;
    day.day = 270;
    day.human = 190;
    day.fast = 150;
    // A pace that did not win is stored as kNotWon and must come back as that same value, or a
    // lost day could be read as a time.
    day.fastUpgrades = Content::kNotWon;
    day.casual = 200;
    runs.rows[4] = day;
    Content::LevelRunRow bonus;
    bonus.level = 5;
    bonus.bonus = true;
    bonus.found = 8;
    bonus.things = 9;
    bonus.seconds = 27;
    bonus.clock = 120;
    runs.rows[5] = bonus;
    const std::string file = (folder.Path() / "level-runs.tsv").string();
    std::string error;
    ASSERT_TRUE(Content::WriteLevelRuns(file, runs, error)) << error;
    Content::LevelRuns read;
    ASSERT_TRUE(Content::LoadLevelRuns(file, read, error)) << error;
    EXPECT_EQ(read.stamp, runs.stamp);
    // Asserted before the rows are read, because looking up a key that is absent would add an
    // empty row instead of failing.
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[4].human, 190);
    EXPECT_EQ(read.rows[4].fastUpgrades, Content::kNotWon);
    EXPECT_EQ(read.rows[4].casual, 200);
    EXPECT_TRUE(read.rows[5].bonus);
    EXPECT_EQ(read.rows[5].found, 8);
    EXPECT_EQ(read.rows[5].clock, 120);
    // The first text has a row with too few columns, the second has a word where the time of the
    // fast pace with upgrades belongs, and the third gives level 4 twice.
    const char* broken[] = {"stamp\tab\n4\t270\t190\t150\n", "stamp\tab\n4\t270\t190\t150\tsoon\t200\n",
                            "4\t270\t1\t1\t1\t1\n4\t270\t1\t1\t1\t1\n"};
    for (const char* text : broken)
    {
        const std::string bad = folder.Write("bad.tsv", text).string();
        EXPECT_FALSE(Content::LoadLevelRuns(bad, read, error)) << text;
        EXPECT_NE(error.find("bad.tsv, line"), std::string::npos) << error;
    }
}

TEST(LevelRunsTest, TheStampFollowsTheRowsOfTheFilesThePlaysDependOn)
{
    Testing::TempFolder folder;
    // The three files start with nothing but a comment row, so the first stamp is taken from
    // sources that hold no data yet.
    for (const char* name : {"levels/plan.tsv", "homestead/recipes.tsv", "market.tsv"})
        folder.Write(name, std::string("# ") + name + "\n");
    const std::string content = folder.Path().string();
    const std::string first = Content::LevelRunsStamp(content);
    // A stamp has 16 characters, and the same content must give the same one again. The level
    // check compares it with the stamp stored beside the plays to tell whether they belong to the
    // present content.
    EXPECT_EQ(first.size(), 16u);
    EXPECT_EQ(Content::LevelRunsStamp(content), first);
    folder.Write("levels/hints.tsv", "a file the plays do not read\n");
    EXPECT_EQ(Content::LevelRunsStamp(content), first);
    folder.Write("levels/plan.tsv", "# levels/plan.tsv\n# a comment more\n");
    EXPECT_EQ(Content::LevelRunsStamp(content), first) << "a comment changes no play";
    // A real row must change the stamp, which marks the stored plays as made with other content.
    folder.Write("levels/plan.tsv", "1\t1\t150\t0\tpumpkins=3\n");
    EXPECT_NE(Content::LevelRunsStamp(content), first);
}

} // namespace

// Every level of the content set played through, headless on the hand-driven clock, by the
// automatic player (testing/game/AutoPlayer.h) with the player the level would have at that
// point of the game (testing/game/LevelCareer.h):
// - a homestead level is won on the first try in the arcade mode at the human pace by the player
//   with the upgrades a careful player can afford by then, and at the fast pace by the player
//   without any optional upgrade; at the fast pace with the upgrades within the expert time
//   (three quarters of the day); and in the casual mode at the human pace within half a day more
//   than the arcade's clock allows;
// - a bonus game is finished inside its clock at a human pace of finds.
// Each level writes its row to level-runs/ in the build folder. The table test gathers them,
// prints the table (the day, the seconds of each play, the money, each goal's count, the animals
// lost) and compares the plays with the content set's table of them
// (content/tables/level-runs.tsv, which the level checker judges the curve by); with
// HM_UPDATE_LEVEL_RUNS=1 it writes that table anew. CTest runs the levels in shards beside each
// other and the table test after them (CMakeLists.txt).
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "profiles/shop/Shop.h"
#include "testing/game/AutoPlayer.h"
#include "testing/game/BonusPlayer.h"
#include "testing/game/LevelCareer.h"
#include "testing/game/TestHomestead.h"
#include "tools/contentlib/LevelChecks.h"
#include "tools/contentlib/LevelRuns.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Testing::AutoPlayer;
using Testing::CareerStep;
using Testing::LevelRun;
using Testing::Pace;
using Testing::TestHomestead;

constexpr int kMapPoints = 60;
// A human's pace of finds in a bonus game: a thing found every three seconds.
constexpr int kFindEvery = 300;
// The measured plays may differ from the content set's table by this share of the day before
// the table must be made again.
constexpr double kTableTolerance = 0.1;

const std::string kContentFolder = std::string(HM_SOURCE_DIR) + "/content";
const fs::path kRowFolder = fs::path(HM_BINARY_DIR) / "level-runs";

// One play of a level: its mode, pace and career, and the most of its day it may take (the
// arcade's clock, the casual mode's updates).
struct Play
{
    const char* name;
    bool arcade;
    Pace pace;
    bool upgrades;
    double dayShare;
};

const Play kPlays[] = {
    {"arcade human", true, Testing::HumanPace(), true, 1.0},
    {"arcade fast without upgrades", true, Testing::FastPace(), false, 1.0},
    {"arcade fast", true, Testing::FastPace(), true, 0.75},
    {"casual human", false, Testing::HumanPace(), true, 1.5},
};
// The updates a play gets at most, over its day: the arcade's clock stands while a hint waits for
// its click, and the day ends by the clock.
constexpr double kUpdatesOverDay = 1.5;

// The game of the test program's homesteads, with a shop: the shop's market gives the
// equipment its worth, as the game has one once a player has been through it.
Game& GameWithShop()
{
    static Game* game = nullptr;
    if (game == nullptr)
    {
        TestHomestead::Options options;
        options.mapLevel = true;
        options.levelIndex = 0;
        TestHomestead first(options);
        game = &first.game();
        game->shop = gc<Shop*>(new Shop(game, List<String>()));
    }
    return *game;
}

// The careers with and without the optional upgrades, played once for the program.
const CareerStep& CareerAt(int levelIndex, bool upgrades)
{
    static std::vector<CareerStep> with;
    static std::vector<CareerStep> without;
    std::vector<CareerStep>& steps = upgrades ? with : without;
    if (steps.empty())
        steps = Testing::PlayCareer(GameWithShop(), upgrades);
    return steps[static_cast<std::size_t>(levelIndex)];
}

// The goal kinds by the names the content's table gives them.
std::string GoalName(int kind)
{
    static Content::LevelTables tables;
    static bool loaded = false;
    if (!loaded)
    {
        std::string error;
        loaded = Content::LoadLevelTables(kContentFolder, tables, error);
    }
    const auto it = tables.goalKinds.find(kind);
    return it != tables.goalKinds.end() ? it->second.what : "kind " + std::to_string(kind);
}

fs::path RowFile(int level)
{
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.tsv", level);
    return kRowFolder / name;
}

// A level's row: the measured figures, then what the table shows besides them.
void WriteRow(int level, const Content::LevelRunRow& row, const std::string& shown)
{
    std::error_code ec;
    fs::create_directories(kRowFolder, ec);
    std::ofstream out(RowFile(level), std::ios::trunc);
    if (row.bonus)
        out << level << "\tbonus\t" << row.found << '\t' << row.things << '\t' << row.seconds << '\t'
            << row.clock;
    else
        out << level << '\t' << row.day << '\t' << row.human << '\t' << row.fast << '\t' << row.fastUpgrades
            << '\t' << row.casual;
    out << '\t' << shown << '\n';
}

class AllLevelsTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestHomestead::CanStart()) << "the content set is made by scripts/build-content.sh";
        // A row that a failed program leaves is no row of this run.
        std::error_code ec;
        fs::remove(RowFile(GetParam()), ec);
    }

    LevelRun PlayLevel(const Play& play)
    {
        const int index = GetParam() - 1;
        const CareerStep& step = CareerAt(index, play.upgrades);
        TestHomestead::Options options;
        options.levelIndex = index;
        options.mapLevel = true;
        options.preRoll = false;
        options.arcade = play.arcade;
        options.seed = static_cast<unsigned>(GetParam());
        options.progress = [&step](PlayerProgress& progress) { Testing::ApplyCareerStep(step, progress); };
        GameWithShop();
        TestHomestead home(options);
        const int day = home.level().Data->GetDayTime(home.game().player) * kTicksPerSecond;
        AutoPlayer player(home, play.pace, static_cast<unsigned>(GetParam() * 7 + 3));
        return player.Play(static_cast<int>(day * (play.arcade ? kUpdatesOverDay : play.dayShare)) + 1);
    }
};

TEST_P(AllLevelsTest, IsWonOnTheFirstTry)
{
    Content::LevelRunRow row;
    row.level = GetParam();
    std::ostringstream shown;
    int* seconds[] = {&row.human, &row.fast, &row.fastUpgrades, &row.casual};
    // HM_LEVEL_PLAY names the one play to make, to follow it (with HM_AUTOPLAYER_TRACE).
    const char* only = std::getenv("HM_LEVEL_PLAY");
    LevelRun fastWithout;
    for (std::size_t i = 0; i < std::size(kPlays); ++i)
    {
        const Play& play = kPlays[i];
        if (only != nullptr && only != std::string(play.name))
            continue;
        // Where the careful player can afford no upgrade yet, both fast plays are the same.
        const bool same = i == 2 && only == nullptr && CareerAt(GetParam() - 1, true).upgrades.empty();
        const LevelRun run = same ? fastWithout : PlayLevel(play);
        if (i == 1)
            fastWithout = run;
        row.day = run.dayUpdates / kTicksPerSecond;
        // The arcade's clock stands while a hint waits for its click; the casual mode has none.
        const int played = (play.arcade ? run.clockUpdates : run.updates) / kTicksPerSecond;
        const bool won = run.won && played <= play.dayShare * row.day;
        *seconds[i] = won ? played : Content::kNotWon;
        EXPECT_TRUE(won) << play.name << ": not won in " << played << " s of the day's " << row.day << " s";
        if (i == 0)
        {
            shown << run.money << "/" << run.moneyTarget << '\t';
            for (std::size_t g = 0; g < run.goals.size(); ++g)
                shown << (g > 0 ? ", " : "") << GoalName(run.goals[g].kind) << " " << run.goals[g].count
                      << "/" << run.goals[g].target;
            shown << '\t' << run.animalsLost;
        }
    }
    WriteRow(GetParam(), row, shown.str());
}

std::vector<int> HomesteadLevels()
{
    std::vector<int> levels;
    for (int level = 1; level <= kMapPoints; ++level)
        if (level % 5 != 0)
            levels.push_back(level);
    return levels;
}

std::string LevelName(const ::testing::TestParamInfo<int>& info)
{
    char name[16];
    std::snprintf(name, sizeof name, "Level%02d", info.param);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Homestead, AllLevelsTest, ::testing::ValuesIn(HomesteadLevels()), LevelName);

class AllBonusGamesTest : public ::testing::TestWithParam<int>
{
};

TEST_P(AllBonusGamesTest, IsFinishedInsideItsClock)
{
    ASSERT_TRUE(TestHomestead::CanStart()) << "the content set is made by scripts/build-content.sh";
    std::error_code ec;
    fs::remove(RowFile(GetParam()), ec);
    TestHomestead::Options options;
    options.levelIndex = GetParam() - 1;
    options.mapLevel = true;
    options.preRoll = false;
    TestHomestead home(options);
    const Testing::BonusRun run = Testing::PlayBonusGame(home.game(), GetParam() - 1, kFindEvery);
    EXPECT_TRUE(run.problems.empty()) << run.problems;
    EXPECT_TRUE(run.finished) << run.found << " of " << run.things << " found in the clock's "
                              << run.clockSeconds << " s";
    Content::LevelRunRow row;
    row.level = GetParam();
    row.bonus = true;
    row.found = run.found;
    row.things = run.things;
    row.seconds = run.seconds;
    row.clock = run.clockSeconds;
    WriteRow(GetParam(), row, std::to_string(run.money));
}

INSTANTIATE_TEST_SUITE_P(Bonus, AllBonusGamesTest,
                         ::testing::Values(5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60), LevelName);

// ---- The table ----

TEST(AllLevelsTable, GathersThePlaysIntoTheContentSetsTable)
{
    Content::LevelRuns measured;
    measured.stamp = Content::LevelRunsStamp(kContentFolder);
    std::ostringstream table;
    table << "| level | day s | human s (of the day) | fast s, no upgrades | fast s (expert: 0.75) | casual "
             "human s | "
             "money | goals | animals lost |\n|---|---|---|---|---|---|---|---|---|\n";
    for (int level = 1; level <= kMapPoints; ++level)
    {
        std::ifstream in(RowFile(level));
        std::string line;
        if (!std::getline(in, line))
        {
            ADD_FAILURE() << "level " << level << " was not played in this run (" << RowFile(level).string()
                          << ")";
            continue;
        }
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string part; std::getline(fields, part, '\t');)
            f.push_back(part);
        Content::LevelRunRow row;
        row.level = level;
        if (f.size() >= 7 && f[1] == "bonus")
        {
            row.bonus = true;
            row.found = std::stoi(f[2]);
            row.things = std::stoi(f[3]);
            row.seconds = std::stoi(f[4]);
            row.clock = std::stoi(f[5]);
            table << "| " << level << " | bonus game | " << row.found << " of " << row.things << " found in "
                  << row.seconds << " s of " << row.clock << " | | | | " << f[6] << " | | |\n";
        }
        else if (f.size() >= 9)
        {
            row.day = std::stoi(f[1]);
            row.human = std::stoi(f[2]);
            row.fast = std::stoi(f[3]);
            row.fastUpgrades = std::stoi(f[4]);
            row.casual = std::stoi(f[5]);
            table << "| " << level << " | " << row.day << " | " << Content::PlayText(row.human, row.day)
                  << " | " << Content::PlayText(row.fast, row.day) << " | "
                  << Content::PlayText(row.fastUpgrades, row.day) << " | "
                  << Content::PlayText(row.casual, row.day) << " | " << f[6] << " | " << f[7] << " | " << f[8]
                  << " |\n";
        }
        else
        {
            ADD_FAILURE() << RowFile(level).string() << " holds no row: " << line;
            continue;
        }
        measured.rows[level] = row;
    }
    std::printf("%s", table.str().c_str());

    const std::string file = kContentFolder + "/" + Content::kLevelRunsFile;
    const char* update = std::getenv("HM_UPDATE_LEVEL_RUNS");
    if (update != nullptr && std::string(update) == "1")
    {
        std::string error;
        EXPECT_TRUE(Content::WriteLevelRuns(file, measured, error)) << error;
        std::printf("the plays were written into %s\n", file.c_str());
        return;
    }
    Content::LevelRuns kept;
    std::string error;
    ASSERT_TRUE(Content::LoadLevelRuns(file, kept, error)) << error;
    const std::string remake = "; HM_UPDATE_LEVEL_RUNS=1 writes the table anew from this run";
    EXPECT_EQ(kept.stamp, measured.stamp) << file << " was measured on other content" << remake;
    for (const auto& [level, row] : measured.rows)
    {
        const auto it = kept.rows.find(level);
        if (it == kept.rows.end())
        {
            ADD_FAILURE() << file << " has no row of level " << level << remake;
            continue;
        }
        const Content::LevelRunRow& old = it->second;
        if (row.bonus)
        {
            EXPECT_EQ(old.found, row.found) << "level " << level << remake;
            continue;
        }
        EXPECT_EQ(old.day, row.day) << "level " << level << remake;
        const double tolerance = kTableTolerance * row.day;
        const int plays[][2] = {{old.human, row.human},
                                {old.fast, row.fast},
                                {old.fastUpgrades, row.fastUpgrades},
                                {old.casual, row.casual}};
        for (const auto& [was, is] : plays)
        {
            EXPECT_EQ(was == Content::kNotWon, is == Content::kNotWon) << "level " << level << remake;
            EXPECT_LE(std::abs(was - is), tolerance)
                << "level " << level << ": the table says " << was << " s, this run " << is << " s" << remake;
        }
    }
}

} // namespace

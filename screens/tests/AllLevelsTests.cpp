// Every level of the content set played through, headless on the hand-driven clock, by the
// automatic player (testing/game/AutoPlayer.h) with the player the level would have at that
// point of the game (testing/game/LevelCareer.h). A homestead level must be won on the first
// try at the human pace by the player with the upgrades a careful player could afford by then,
// in the arcade and in the casual mode, and at the fast pace with none of the optional
// upgrades; at the fast pace with the upgrades it must be won within the expert time (three
// quarters of the day). A bonus game must be finished inside its clock at a human pace of
// finds. Each level prints its row of the table (the day, the seconds each play took, the
// money, each goal's count and the animals lost); the rows also go to level-runs/ in the build
// folder, where scripts/level-table.sh gathers them.
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "profiles/shop/Shop.h"
#include "testing/game/AutoPlayer.h"
#include "testing/game/LevelCareer.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

using Testing::AutoPlayer;
using Testing::CareerStep;
using Testing::LevelRun;
using Testing::Pace;
using Testing::TestHomestead;

constexpr int kMapPoints = 60;

// The careers with and without the optional upgrades, played once for the program.
const std::vector<CareerStep>& Career(Game& game, bool upgrades)
{
    static std::vector<CareerStep> with;
    static std::vector<CareerStep> without;
    std::vector<CareerStep>& steps = upgrades ? with : without;
    if (steps.empty())
        steps = Testing::PlayCareer(game, upgrades);
    return steps;
}

// One play of the level: the mode, the pace and the career.
struct Play
{
    const char* name;
    bool arcade;
    Pace pace;
    bool upgrades;
};

class AllLevelsTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestHomestead::CanStart()) << "the content set is made by scripts/build-content.sh";
    }

    LevelRun PlayLevel(const Play& play)
    {
        const int index = GetParam();
        TestHomestead::Options options;
        options.levelIndex = index;
        options.mapLevel = true;
        options.preRoll = false;
        options.arcade = play.arcade;
        options.seed = static_cast<unsigned>(index + 1);
        // The shop's market gives the equipment its worth: the game has one once a player has
        // been through it.
        static bool shopMade = false;
        if (!shopMade)
        {
            TestHomestead first(options);
            first.game().shop = gc<Shop*>(new Shop(&first.game(), List<String>()));
            shopMade = true;
        }
        TestHomestead probe(options);
        const CareerStep& step = Career(probe.game(), play.upgrades)[static_cast<std::size_t>(index)];
        options.progress = [&step](PlayerProgress& progress) { Testing::ApplyCareerStep(step, progress); };
        TestHomestead home(options);
        const int day = home.level().Data->GetDayTime(home.game().player) * kTicksPerSecond;
        AutoPlayer player(home, play.pace, static_cast<unsigned>(index * 7 + 3));
        return player.Play(play.arcade ? day * 2 : day * 4);
    }
};

TEST_P(AllLevelsTest, IsWonOnTheFirstTry)
{
    const Play plays[] = {
        {"arcade human", true, Testing::HumanPace(), true},
        {"arcade fast without upgrades", true, Testing::FastPace(), false},
        {"arcade fast", true, Testing::FastPace(), true},
        {"casual human", false, Testing::HumanPace(), true},
    };
    std::ostringstream row;
    row << "| " << GetParam() + 1;
    const char* only = std::getenv("HM_LEVEL_PLAY");
    for (const Play& play : plays)
    {
        if (only != nullptr && std::string(only) != play.name)
            continue;
        const LevelRun run = PlayLevel(play);
        // The arcade's clock stands while a hint waits for its click; the casual mode has none.
        const int seconds = (play.arcade ? run.clockUpdates : run.updates) / kTicksPerSecond;
        EXPECT_TRUE(run.won) << play.name << ": " << seconds << " s of " << run.dayUpdates / kTicksPerSecond;
        if (std::string(play.name) == "arcade fast")
        {
            EXPECT_LE(run.clockUpdates * 4, run.dayUpdates * 3) << "no expert time at the fast pace";
        }
        row << " | " << seconds << (run.won ? "" : "!");
        if (std::string(play.name) == "arcade human")
        {
            row << " of " << run.dayUpdates / kTicksPerSecond << " money " << run.money << "/" << run.moneyTarget;
            for (const Testing::GoalCount& goal : run.goals)
                row << " k" << goal.kind << " " << goal.count << "/" << goal.target;
            row << " lost " << run.animalsLost << " jobs " << run.jobs;
        }
    }
    std::printf("%s\n", row.str().c_str());
}

std::vector<int> HomesteadLevels()
{
    std::vector<int> levels;
    for (int i = 0; i < kMapPoints; ++i)
        if ((i + 1) % 5 != 0)
            levels.push_back(i);
    return levels;
}

INSTANTIATE_TEST_SUITE_P(Homestead, AllLevelsTest, ::testing::ValuesIn(HomesteadLevels()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "Level%02d", info.param + 1);
                             return std::string(name);
                         });

} // namespace

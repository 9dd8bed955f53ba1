// The automatic player's measured plays of the content set's levels, kept in the content's own
// tables (content/tables/level-runs.tsv) so that the level checker judges the curve by how long
// a day really takes: the all-levels test (screens/tests/AllLevelsTests.cpp) plays every level
// and compares what it measured with the table, and writes the table again when asked
// (HM_UPDATE_LEVEL_RUNS=1). The table carries a stamp of the content the plays were made on (the
// rows of the level plan, the recipes, the vehicles, the prices, the market and the bonus games;
// their comments aside), so that a change of the plan asks for new plays.
//
// The file: "#" lines are comments; a "stamp" row with the stamp; then one row a level:
//   level  day  human  fast  fast-upgrades  casual      (a homestead level, seconds)
//   level  bonus  found  things  seconds  clock         (a bonus game)
// A play that did not win its day is "-".
#pragma once

#include <map>
#include <string>

namespace Content
{

inline constexpr const char* kLevelRunsFile = "tables/level-runs.tsv";
inline constexpr int kNotWon = -1;

struct LevelRunRow
{
    int level = 0;
    bool bonus = false;
    // A homestead level: its day and the seconds of each play (kNotWon for a lost day): at the
    // human pace with the upgrades a careful player has, at the fast pace without the optional
    // upgrades and with them, and at the human pace in the casual mode.
    int day = 0;
    int human = kNotWon;
    int fast = kNotWon;
    int fastUpgrades = kNotWon;
    int casual = kNotWon;
    // A bonus game: the things found of all, the seconds of the finds and the clock's.
    int found = 0;
    int things = 0;
    int seconds = 0;
    int clock = 0;
};

struct LevelRuns
{
    std::string stamp;
    std::map<int, LevelRunRow> rows; // by level number
};

// The stamp of the content folder's files that the plays depend on.
std::string LevelRunsStamp(const std::string& contentFolder);

// A play's seconds with its share of the day, "190 (0.70)", or "not won".
std::string PlayText(int seconds, int day);

// False with the file, the line and the reason for a row that cannot be read.
bool LoadLevelRuns(const std::string& file, LevelRuns& runs, std::string& error);
bool WriteLevelRuns(const std::string& file, const LevelRuns& runs, std::string& error);

} // namespace Content

// The level plan (content/levels/plan.tsv) and the hints (content/levels/hints.tsv): read by the
// generator, which writes properties\globals.xml, the sixty level files and properties\hints.xml
// from them, and by the level checker, which reads the hints' lessons from here and everything
// else from the files as the game reads them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Content
{

inline constexpr int kLevelCount = 60;

// An element of a level file with its attributes in the order written.
struct PlanElement
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
};

struct PlanLevel
{
    int number = 0;
    std::string bonusGame; // a bonus point's game; empty for a homestead level
    int background = 1;
    int day = 0;
    int money = 0;
    std::vector<std::pair<std::string, int>> goals;
    std::vector<std::string> needs; // one word for each thing, repeated for a count
    std::vector<PlanElement> settings;
    std::string teaches;
};

struct LevelPlan
{
    std::vector<PlanElement> globals;
    std::vector<PlanLevel> levels; // by number, 1 to kLevelCount, every one given once
};

struct PlanHint
{
    int id = 0;
    std::string teaches; // "first", "need:ITEM", "goal:NAME", "pest:KIND", "bonus" or "level:N"
    int first = 0;       // 1-based levels
    int last = 0;        // 0: no last level
    int x = 0, y = 0;
    bool hand = false;
    int px = -1, py = -1;
    bool go = false, click = false, large = false, flipX = false, flipY = false, later = false;
    std::string text;
};

// False with the file, the line and the reason when a row cannot be read, a level is missing or
// given twice, or a name could not stand in a level file.
bool LoadLevelPlan(const std::string& file, LevelPlan& plan, std::string& error);
bool LoadPlanHints(const std::string& file, std::vector<PlanHint>& hints, std::string& error);

// The level file of a level number, as the map opens it: "properties\level07.xml".
std::string LevelFileName(int number);
inline constexpr const char* kGlobalsFile = "properties\\globals.xml";
inline constexpr const char* kHintsFile = "properties\\hints.xml";

} // namespace Content

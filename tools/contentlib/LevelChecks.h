// The level checker: the sixty level definitions as the level map builds them (the game's level
// reader, globals.xml and then the level's own file) and the hints, checked against the program's
// tables (content/tables/: goal kinds, animal kinds, goods' sources, building kinds, recipe
// inputs, the items a level may need) and the homestead's recipes and prices:
// - the files hold only what the reader takes; the day, every delay and eat count are at least 1,
//   pest counts and failure values not negative;
// - every homestead level has a goal; every goal has an icon, a money goal lies above the start
//   money, and each goal's producer chain is open in its level: the items owned by then (the
//   pumpkin and every earlier need), the homestead the chain stands on, the enclosure each field
//   needs, the recipe its building makes, the animals (young ones counted as adults);
// - the curve, by the automatic player's measured plays (LevelRuns.h, the content's own table of
//   them, of this very content): every day won on the first try by a careful player at the human
//   pace, at the fast pace without the optional upgrades and in the casual mode, and within the
//   expert time at the fast pace with the upgrades; the human pace's share of the day no more than
//   nine tenths in the first dozen levels, at least six tenths from level 41, never a jump over
//   the levels before, and the last homestead day the longest; every bonus game finished inside
//   its clock. Goals, counts and money rise without jumps; each failed attempt lengthens the day
//   and the patience; pests come late and gently;
// - money: what a level newly needs costs no more than the goals before it paid, and the start
//   money sows the fields the level needs;
// - every hint shows in the level that brings what it teaches, as its id's hundreds say, and
//   its window, hand and text fit on the screen;
// - every homestead level's briefing teaches what its level asks: its pictures show nothing the
//   level lacks, and among them what the level brings first (a new goal, a new need, the first
//   pests).
#pragma once

#include "engine/core/gc.h"
#include "tools/contentlib/HomesteadTables.h"
#include "tools/contentlib/LevelPlan.h"
#include "tools/contentlib/LevelRuns.h"
#include "tools/contentlib/ScreenTables.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class LevelData;

namespace Content
{

// The program's tables the checker reads (content/tables/).
struct LevelTables
{
    struct GoalKind
    {
        std::string icon;
        std::string counts; // "good", "animal" or "money"
        std::string what;   // the good's price key or the adult animal
    };
    struct AnimalKind
    {
        std::string young;
        std::string field;
    };
    std::map<int, GoalKind> goalKinds;
    std::map<std::string, AnimalKind> animals;                       // by adult
    std::map<std::string, std::string> goodSources;                  // good -> "plant KIND" ...
    std::vector<std::pair<std::string, BuildingKind>> buildingKinds; // in table order
    std::map<std::string, RecipeInput> inputs;                       // by the recipes' input names
    std::set<std::string> needItems;
};
bool LoadLevelTables(const std::string& contentFolder, LevelTables& tables, std::string& error);

// What the checker reads besides the tables: the definitions, the recipes, the prices, the
// shop's prices (empty until the market table exists) and the bonus games of the map points.
struct LevelSet
{
    std::vector<gc<LevelData>> levels; // level number - 1
    std::map<std::string, RecipeEntry> recipes;
    std::map<std::string, int> sellPrices; // by price key
    std::map<std::string, int> buyPrices;  // the fields
    std::map<std::string, int> market;     // by the shop's lower-case id
    std::map<int, std::string> bonusGames; // by level number; empty: not known
    // The automatic player's plays (null: the curve is not judged) and the stamp of the content
    // they must be of.
    const LevelRuns* runs = nullptr;
    std::string stamp;
};

// One level of the curve the checker prints.
struct CurveRow
{
    int level = 0;
    std::string bonusGame;
    std::string news;  // what is new in the level
    std::string goals; // "pumpkins 3, money 120"
    int day = 0;
    // The measured plays in seconds (kNotWon: lost, or not played): at the human pace, at the fast
    // pace without the optional upgrades and with them, and in the casual mode.
    int human = kNotWon;
    int fast = kNotWon;
    int fastUpgrades = kNotWon;
    int casual = kNotWon;
    int moneyMargin = 0; // what the earlier goals paid less what the needs so far cost
    bool marketKnown = false;
};

using LevelFault = std::function<void(const std::string& message)>;

// The level file's elements and attributes: true when the level reader takes the attribute of
// that element (element and attribute lower-case). The checker asks the reader itself.
using AttributeProbe = std::function<bool(const std::string& element, const std::string& attribute)>;
// The attribute probe of the game's level reader: a file holding only that attribute, with two
// different numbers, must change a fresh record. It writes its probe files into a scratch folder
// of its own.
class LevelReaderProbe
{
public:
    LevelReaderProbe();
    ~LevelReaderProbe();
    LevelReaderProbe(const LevelReaderProbe&) = delete;
    LevelReaderProbe& operator=(const LevelReaderProbe&) = delete;
    bool Takes(const std::string& element, const std::string& attribute);

private:
    std::string folder;
    std::map<std::string, bool> known;
};
// Every element or attribute of the file that the reader does not take, and an element outside
// "level" or a need the table does not know, reported with the file and line.
void LintLevelFile(const std::string& file, const AttributeProbe& known, const LevelTables& tables,
                   const LevelFault& fault);

// Every rule but the files' grammar and the hints; faults name the level and the rule.
void CheckLevelSet(const LevelTables& tables, const LevelSet& set, const LevelFault& fault,
                   std::vector<CurveRow>* curve);

// What each help picture of the briefings shows (content/tables/help-topics.tsv): by picture,
// its topics (goods by price key, animals by their adult, needed items, pests, fields, and
// "water", "vehicle", "money", "planting" and "hoe", which every homestead has but the orchard
// no hoe).
using HelpTopics = std::map<std::string, std::set<std::string>>;
inline constexpr const char* kHelpTopicsFile = "tables/help-topics.tsv";
bool LoadHelpTopics(const std::string& file, HelpTopics& out, std::string& error);
// Each homestead level's briefing against its level (the rule above).
void CheckBriefings(const std::vector<BriefingEntry>& briefings, const HelpTopics& topics,
                    const LevelTables& tables, const LevelSet& set, const LevelFault& fault);

// A hint as the hint manager reads it from properties\hints.xml.
struct HintRecord
{
    int id = 0;
    int x = 0, y = 0;
    int px = -1, py = -1;
    int startLevel = 0; // 1-based, as in the file
    int endLevel = 0;   // 0: no last level
    bool large = false;
    std::string text; // the string table's "HINT <id>"
};
struct HintGeometry
{
    int smallWidth = 300, smallHeight = 150, largeWidth = 420, largeHeight = 220;
};
// The height in pixels that the text takes, broken into lines of the width, in the hint's font.
using TextHeight = std::function<double(const std::string& text, double width)>;
void CheckLevelHints(const std::vector<HintRecord>& hints, const std::vector<PlanHint>& lessons,
                     const LevelTables& tables, const LevelSet& set, const HintGeometry& geometry,
                     const TextHeight& textHeight, const LevelFault& fault);

// The level that brings what a hint teaches, 0 when none does: "first" level 1, "need:ITEM" the
// first level that needs the item, "goal:WHAT" the first with a goal counting that good or animal
// (goal-kinds.tsv), "pest:hare" or "pest:raven" the first homestead level with the pest,
// "bonus" the first bonus game, "level:N" level N.
int LevelTeaching(const std::string& teaches, const LevelTables& tables, const LevelSet& set);

} // namespace Content

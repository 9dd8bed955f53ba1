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
// - the curve: the estimated least time of a day (the model below) leaves room for "EXPERT",
//   half the day early on, nearer the expert time late; goals, counts and money rise without
//   jumps; each failed attempt lengthens the day and the patience; pests come late and gently;
// - money: what a level newly needs costs no more than the goals before it paid, and the start
//   money sows the fields the level needs;
// - every hint shows in the level that brings what it teaches, as its id's hundreds say, and
//   its window, hand and text fit on the screen.
//
// The time model, the set's one lead-time check. Every good a goal asks for is made by a chain
// (a plant, an animal's product, the bees' honey, or a building's recipe over its inputs); each
// link has a lead (seconds until its first unit is ready), a cycle (seconds between units of one
// producer), a number of producers working at once, and the girl's tasks per unit (walks with
// their work, kTaskSeconds each):
// - a plant: lead = its three growth phases, cycle = the same again (it is planted anew), six
//   planting places, four tasks (plant, water, hoe, pick);
// - an animal's product: lead = the kind's eat delay plus the keeper's harvest of its field,
//   cycle = the eat delay plus two tasks, one producer per animal owned, three tasks (food, water,
//   the product);
// - a field's crop: the keeper's harvest; the well's water: the keeper's draw; one task each;
// - honey: the bees' lead and cycle, one hive, two tasks (water the flowers, take the jar);
// - a building's product: lead = the slowest input's lead plus the recipe's seconds, cycle = the
//   recipe's seconds (or a slower input's), one building, tasks = the inputs' tasks plus one;
// - an animal goal: the young ones' meals until they grow up (eat delay plus the harvest each),
//   two tasks a meal;
// - every good delivered costs half a task more (the vehicle is loaded two at a time), and the
//   vehicle makes one trip of kTripSeconds for every kVehicleLoad goods.
// A money goal beyond what the goods goals fetch is made up with more of the best-paying good
// the level's goals make (or its plants when it has none). The estimate is the largest of: the
// slowest goal's chain over its count; the quickest lead plus all of the girl's tasks; all the
// vehicle's trips; then one more trip to sell the last goods.
#pragma once

#include "engine/core/gc.h"
#include "tools/contentlib/HomesteadTables.h"
#include "tools/contentlib/LevelPlan.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class LevelData;

namespace Content
{

inline constexpr double kTaskSeconds = 2.0;
inline constexpr double kTripSeconds = 4.5;
inline constexpr int kVehicleLoad = 2;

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
};

// One level of the curve the checker prints.
struct CurveRow
{
    int level = 0;
    std::string bonusGame;
    std::string news;  // what is new in the level
    std::string goals; // "pumpkins 3, money 120"
    int day = 0;
    int estimate = 0;    // seconds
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

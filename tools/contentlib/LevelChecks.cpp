// The level checker's rules and its money model (LevelChecks.h).
#include "tools/contentlib/LevelChecks.h"

#include "framework/files/XMLParser.h"
#include "framework/util/Common.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "tools/contentlib/ContentTables.h"
#include "tools/contentlib/LevelRuns.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Content
{

namespace
{

// The homestead's levels fall into three stretches: the first dozen teach, the last twenty ask.
constexpr int kEarlyLast = 12;
// Both ends count: levels 1 to 12 are early, 41 and up are late, and 13 to 40 meet neither the
// early nor the late limits. The numbers are map numbers, so bonus points use some of them up.
constexpr int kLateFirst = 41;
// The share of the day a careful player takes at the human pace (the measured plays): at most
// this much early on, at least this much late, and over the hardest of the three homestead
// levels before at most this much more (a level that brings something new may be easier than
// the ones before it, the next one returns to the curve).
constexpr double kEarlyShare = 0.9;
constexpr double kLateShare = 0.6;
constexpr double kShareRise = 0.25;
// The memory holds homestead levels won at the human pace; bonus points and days not won leave no
// share in it.
constexpr std::size_t kShareMemory = 3;
// The expert time: the fast pace with the upgrades wins within this share of the day.
constexpr double kExpertShare = 0.75;
// The money goal counts as one goal in these limits.
constexpr int kEarlyGoals = 2;
constexpr int kLateGoals = 4;
constexpr int kMostGoals = 5;
// After a money goal of 1000, a goal of 1500 passes and 1501 is a fault. The previous goal is that
// of the last level that had one, however many levels lie between.
constexpr double kMoneyRise = 1.5; // a money goal over the previous one, at most
// Ten of a good may become twenty the next time that good is asked for, but not twenty-one.
constexpr double kCountRise = 2.0; // a goal's count over the same goal's previous count, at most
constexpr int kMostPests = 2;
constexpr int kQuickestPestTicks = 1000; // pests wait at least 10 s between arrivals
// These two numbers serve twice: pests before them are a fault, and at exactly that level the
// curve's row lists them as news.
constexpr int kFirstHareLevel = 4;
constexpr int kFirstRavenLevel = 11;
constexpr int kScreenWidth = 800, kScreenHeight = 600;
// The hand's picture is drawn at this offset from the point it points at, in this size.
constexpr int kHandOffsetX = -33, kHandOffsetY = -58, kHandSize = 48;
// The text box of a hint window, from its corner.
constexpr double kTextLeft = 16, kTextTop = 13, kTextRight = 260, kTextBottomSmall = 108,
                 kTextBottomLarge = 176;

// The tables and the Owned maps are searched with the result, so names from level files must pass
// through here before they are compared.
std::string Lower(const String& s)
{
    return NarrowString(::ToLower(s));
}

std::string LevelName(int number)
{
    return "level " + std::to_string(number);
}

// What the player owns when a level starts: the pumpkin, and every need of the levels up to it
// with the largest count needed, in the order first needed (which is the order bought).
struct Owned
{
    // The largest number of the item asked for so far, as a total to own and not as an addition to
    // earlier needs.
    std::map<std::string, int> count;
    // Holds an item once, at its first need; RecipeOf reads it backwards to find the latest
    // purchase.
    std::vector<std::string> order;

    // Having a key is what counts here, so an item recorded with count 0 is had, while Count gives
    // 0 for it.
    bool Has(const std::string& item) const { return count.count(item) != 0; }
    int Count(const std::string& item) const
    {
        const auto it = count.find(item);
        return it == count.end() ? 0 : it->second;
    }
};

// Reads the needs of levels 1 to number, bonus points included. Number 0 gives the pumpkin alone,
// which is how the checks start their record of what was owned before; a number past the last
// level stops at the last level.
Owned OwnedAt(const LevelSet& set, int number)
{
    Owned owned;
    owned.count["pumpkin"] = 1;
    owned.order.push_back("pumpkin");
    for (int n = 1; n <= number && n <= static_cast<int>(set.levels.size()); ++n)
        for (const NeedItem& need : set.levels[n - 1]->NeedItems)
        {
            // The test for a new item must come before the count is written, since writing creates
            // the key that Has looks for.
            const std::string name = Lower(need.name);
            if (!owned.Has(name))
                owned.order.push_back(name);
            // A need of 2 in one level and 1 in a later one leaves 2 owned; a later 3 raises it to
            // 3, not to 5.
            owned.count[name] = std::max(owned.Count(name), need.count);
        }
    return owned;
}

// One link of a producer chain: whether it can work in the level, and the fields it needs sown.
struct Chain
{
    // A chain starts open and without fields, so a plain Chain() means that nothing stands in the
    // way and nothing has to be sown.
    bool open = true;
    std::string why; // why it is not open
    std::set<std::string> fields;
};

// The reason travels up with the closed chain and ends in the text of the fault, so it must read
// as a sentence part after a colon.
Chain Closed(const std::string& why)
{
    Chain c;
    c.open = false;
    c.why = why;
    return c;
}

// Answers whether a good can be had in one level, by following it from building to recipe to raw
// source until it ends in something the player owns or in a reason why not. Good picks the path,
// Source judges raw goods, Made judges buildings and calls Good again for their inputs, and Input
// sorts out what a recipe's names stand for. The model keeps references to the tables, the set and
// the level, so these must outlive it.
class ChainModel
{
public:
    // The level's own needs count as owned, since OwnedAt includes the level itself.
    ChainModel(const LevelTables& tables, const LevelSet& set, const LevelData& level, int number)
        : tables(tables), set(set), level(level), owned(OwnedAt(set, number))
    {
    }

    // The chain of a good (its price key, or a recipe input's name).
    Chain Good(const std::string& good, int depth = 0) const
    {
        // The depth grows by one with each recipe input followed, so a recipe that leads back to
        // itself ends here instead of recursing without end. Depths 0 to 4 are followed; a longer
        // chain gets the same answer even if it is no circle, so deeper recipes would need a
        // higher limit.
        if (depth > 4)
            return Closed(good + " is made of itself");
        // The order of the three lookups matters: a raw source wins over a building's product of
        // the same name, and both win over a recipe input.
        const auto source = tables.goodSources.find(good);
        if (source != tables.goodSources.end())
            return Source(good, source->second);
        // The first row of the table with this product decides; later rows with the same product
        // are not tried.
        for (const auto& [kind, row] : tables.buildingKinds)
            if (row.product == good)
                return Made(kind, depth);
        const auto input = tables.inputs.find(good);
        if (input != tables.inputs.end())
            return Input(good, input->second, depth);
        return Closed("nothing makes " + good);
    }

    // The young ones of the adult kind growing up.
    Chain Growing(const std::string& adult, int count) const
    {
        const auto kind = tables.animals.find(adult);
        if (kind == tables.animals.end())
            return Closed("no enclosure keeps " + adult);
        // A goal of three young ones needs three adults owned, not one adult breeding three times.
        if (owned.Count(adult) < count)
            return Closed("the player owns " + std::to_string(owned.Count(adult)) + " " + adult + " by then");
        Chain c;
        // The animals eat while the young grow, so their field joins the sowing that the start
        // money must cover.
        c.fields.insert(kind->second.field);
        return c;
    }

    // The reference lives only as long as the model; a caller that carries the goods over to the
    // next level has to copy them.
    const Owned& Owns() const { return owned; }

private:
    // The source text is a rule word and the thing it needs, parted by a blank: plant, animal or
    // hive, then a name. With no second word the name is empty.
    Chain Source(const std::string& good, const std::string& source) const
    {
        const std::vector<std::string> words = SplitWords(source, ' ');
        const std::string how = words[0], what = words.size() > 1 ? words[1] : "";
        if (how == "plant")
        {
            if (!owned.Has(what))
                return Closed("the player does not own the " + what + " by then");
            // Only a plant listed among the recipe inputs is bound to certain homesteads; one
            // without a row there passes on all of them.
            const auto input = tables.inputs.find(what);
            if (input != tables.inputs.end() && input->second.backgrounds.count(level.Background) == 0)
                return Closed(what + " does not grow on homestead " + std::to_string(level.Background));
            return Chain();
        }
        if (how == "animal")
        {
            // Asks for a count and not just for the key, because an animal needed zero times gives
            // no goods.
            if (owned.Count(what) < 1)
                return Closed("the player owns no " + what + " by then");
            const auto kind = tables.animals.find(what);
            if (kind == tables.animals.end())
                return Closed("no enclosure keeps " + what);
            Chain c;
            c.fields.insert(kind->second.field);
            return c;
        }
        if (how == "hive")
        {
            if (!owned.Has(what))
                return Closed("the player does not own " + what + " by then");
            return Chain();
        }
        // A rule word not handled above closes the chain, so a new kind of source in the table
        // shows up as a fault until it gets a branch here.
        return Closed(good + " has no source the checker knows (" + source + ")");
    }

    // The input's value tells its origin: a dash, "field:" and a field, "made:" and a building's
    // kind, or else the name of another good.
    Chain Input(const std::string& name, const RecipeInput& input, int depth) const
    {
        // Tested before the value is read, so the homestead limit holds for all four forms, the
        // water included.
        if (input.backgrounds.count(level.Background) == 0)
            return Closed(name + " cannot be had on homestead " + std::to_string(level.Background));
        if (input.value == "-")
            return Chain(); // the well's water, drawn by the keeper
        // A search backwards that may only start at position 0 is a test for the prefix; the 6
        // below is the length of "field:".
        if (input.value.rfind("field:", 0) == 0)
        {
            const std::string field = input.value.substr(6);
            bool kept = false;
            // One owned kind of animal that feeds on this field is enough; which one it is does
            // not matter.
            for (const auto& [adult, kind] : tables.animals)
                kept = kept || (kind.field == field && owned.Has(adult));
            if (!kept)
                return Closed("the " + field + " needs an animal in its enclosure, and the player owns none");
            Chain c;
            c.fields.insert(field);
            return c;
        }
        // The depth stays as it is here, since Made adds one when it looks up its own inputs; the
        // 5 is the length of "made:".
        if (input.value.rfind("made:", 0) == 0)
            return Made(input.value.substr(5), depth);
        return Good(input.value, depth + 1);
    }

    // The kind its building makes in this level: the most recently bought kind of the building
    // that the homestead allows.
    std::string RecipeOf(const std::string& building) const
    {
        // With kinds A and then B bought for one building, B is the answer where the homestead
        // allows B, and A where it allows only A. Owned items that are no building kind match no
        // row and are passed over.
        for (auto it = owned.order.rbegin(); it != owned.order.rend(); ++it)
            for (const auto& [kind, row] : tables.buildingKinds)
                if (kind == *it && row.building == building && row.backgrounds.count(level.Background) != 0)
                    return kind;
        return "";
    }

    // The tests run from the general to the particular, table, homestead, ownership, current
    // recipe, inputs, and the first that fails gives the reason the reader of the fault sees.
    Chain Made(const std::string& kind, int depth) const
    {
        // The building kinds are a list of pairs in the order of their table, not a map, hence the
        // search by hand.
        const auto row = std::find_if(tables.buildingKinds.begin(), tables.buildingKinds.end(),
                                      [&](const auto& r) { return r.first == kind; });
        if (row == tables.buildingKinds.end())
            return Closed("no building makes the kind " + kind);
        const BuildingKind& b = row->second;
        if (b.backgrounds.count(level.Background) == 0)
            return Closed("the " + b.building + " cannot make " + kind + " on homestead " +
                          std::to_string(level.Background));
        if (!owned.Has(kind))
            return Closed("the player does not own the " + kind + " by then");
        // The windmill is not held to the one-kind rule of the other buildings. It depends on the
        // bakery instead: some bakery kind must be owned and allowed on this homestead.
        if (b.building == "windmill")
        {
            if (RecipeOf("bakery").empty())
                return Closed("the windmill only turns beside a bakery");
        }
        else
        {
            // A building makes one kind in a level, so owning an older kind is not enough once a
            // newer one that the homestead allows has taken its place.
            const std::string current = RecipeOf(b.building);
            if (current != kind)
                return Closed("the " + b.building + " makes " + (current.empty() ? "nothing" : current) +
                              " in this level, not " + kind);
        }
        const auto recipe = set.recipes.find(kind);
        if (recipe == set.recipes.end())
            return Closed("the recipe table has no " + kind);
        Chain c;
        for (const std::string& input : recipe->second.inputs)
        {
            // A single closed input closes the product. The reasons nest, so a fault can read
            // "kind: inner kind: reason" and show the whole way down.
            const Chain in = Good(input, depth + 1);
            if (!in.open)
                return Closed(kind + ": " + in.why);
            // The fields form a set, so a field that two inputs share is sown, and paid for, once.
            c.fields.insert(in.fields.begin(), in.fields.end());
        }
        return c;
    }

    const LevelTables& tables;
    const LevelSet& set;
    const LevelData& level;
    Owned owned;
};

// The kinds a level's goals set, money last.
std::vector<int> GoalKindsOf(const LevelData& level)
{
    std::vector<int> kinds;
    // Any target other than 0 counts as set, a negative one too; CheckLevelSet can then report it
    // instead of passing over the goal.
    for (int k = 0; k < kGoalKinds; ++k)
        if (level.GoalTargets[k] != 0 && k != kMoneyGoalKind)
            kinds.push_back(k);
    if (level.GoalTargets[kMoneyGoalKind] != 0)
        kinds.push_back(kMoneyGoalKind);
    return kinds;
}

// A kind without a row still gets a name, so a fault about it can be written. The money goal is
// named by what it counts, since its row may leave the second word out.
std::string GoalName(const LevelTables& tables, int kind)
{
    const auto it = tables.goalKinds.find(kind);
    if (it == tables.goalKinds.end())
        return "goal kind " + std::to_string(kind);
    return it->second.counts == "money" ? "money" : it->second.what;
}

// What a level's goals pay above the start money, and the fields their chains need sown.
struct Earnings
{
    int earned = 0;
    std::set<std::string> fields;
};

// A key without a price counts as 0, which lowers the earnings or the sowing cost and reports
// nothing.
int Price(const std::map<std::string, int>& prices, const std::string& key)
{
    const auto it = prices.find(key);
    return it == prices.end() ? 0 : it->second;
}

// The earnings of a level whose chains are open: its money goal, or what its goal goods fetch.
Earnings EarningsOf(const LevelTables& tables, const LevelSet& set, const LevelData& level,
                    const ChainModel& model, const std::vector<int>& kinds)
{
    Earnings e;
    int value = 0;
    for (int kind : kinds)
    {
        // The lookup throws for a kind without a row, so call this only once the goal kinds are
        // known to be in the table; CheckLevelSet does so by asking for open chains first.
        const LevelTables::GoalKind& g = tables.goalKinds.at(kind);
        if (g.counts == "money")
            continue;
        const Chain chain =
            g.counts == "animal" ? model.Growing(g.what, level.GoalTargets[kind]) : model.Good(g.what);
        e.fields.insert(chain.fields.begin(), chain.fields.end());
        // Goal animals add their field but no value: young ones are left to grow and are not
        // counted as sold.
        if (g.counts != "animal")
            value += Price(set.sellPrices, g.what) * level.GoalTargets[kind];
    }
    const int money = level.GoalTargets[kMoneyGoalKind];
    // The two ways to earn are not added up, since the goods sold are part of the way to the money
    // goal. With 200 at the start, a money goal of 1000 and goal goods worth 600, the level earns
    // max(800, 600) = 800; without a money goal it earns 600.
    e.earned = std::max(money > 0 ? money - level.Money : 0, value);
    return e;
}

std::string Describe(const LevelTables& tables, const LevelData& level, const std::vector<int>& kinds)
{
    std::string text;
    for (int kind : kinds)
        text += (text.empty() ? "" : ", ") + GoalName(tables, kind) + " " +
                std::to_string(level.GoalTargets[kind]);
    return text;
}

// The target names are compared by their number only, so two settings with different names but
// equally many of them count as the same.
bool Same(const PestSettings& a, const PestSettings& b)
{
    return a.TargetNames.Count() == b.TargetNames.Count() && a.ThrowDelay == b.ThrowDelay &&
           a.MinDelay == b.MinDelay && a.MaxDelay == b.MaxDelay && a.Count == b.Count &&
           a.EatCount == b.EatCount && a.TrackId == b.TrackId && a.Wild == b.Wild;
}

// Whether two records hold the same settings (needs aside).
bool SameSettings(const LevelData& a, const LevelData& b)
{
    // LevelReaderProbe::Takes learns from this comparison whether the level reader took an
    // attribute. A setting of LevelData left out here would make its attribute look unknown, so a
    // new setting needs a line in this function.
    for (int k = 0; k < kGoalKinds; ++k)
        if (a.GoalTargets[k] != b.GoalTargets[k])
            return false;
    for (int k = 0; k < kAnimalTimingKinds; ++k)
    {
        const AnimalTiming &x = a.AnimalTimings[k], &y = b.AnimalTimings[k];
        if (x.EatDelay != y.EatDelay || x.DrinkDelay != y.DrinkDelay || x.EatCount != y.EatCount ||
            x.WaitDelay != y.WaitDelay)
            return false;
    }
    for (int k = 0; k < kPlantTimingKinds; ++k)
    {
        const PlantTiming &x = a.PlantTimings[k], &y = b.PlantTimings[k];
        if (x.Phase1 != y.Phase1 || x.Phase2 != y.Phase2 || x.Phase3 != y.Phase3 ||
            x.WaterDelay != y.WaterDelay || x.HoeDelay != y.HoeDelay || x.HandDelay != y.HandDelay)
            return false;
    }
    return a.Money == b.Money && a.Time == b.Time && a.FailValue == b.FailValue && a.FailMood == b.FailMood &&
           a.AnimalWait == b.AnimalWait && a.MiniGameName == b.MiniGameName && a.Background == b.Background &&
           a.Remind == b.Remind && a.MoneyPerSecond == b.MoneyPerSecond &&
           Same(a.RavenSettings, b.RavenSettings) && Same(a.HareSettings, b.HareSettings);
}

// A bonus game's measured play: every thing found inside the clock at a human pace.
void CheckBonusPlay(const LevelRuns* runs, int number, const std::function<void(const std::string&)>& rule)
{
    // The runs must not be null; the caller asks first. A row that was measured as a homestead
    // level counts as no play of the bonus game.
    const auto measured = runs->rows.find(number);
    if (measured == runs->rows.end() || !measured->second.bonus)
        rule("the automatic player has not played its bonus game (" + std::string(kLevelRunsFile) + ")");
    else if (measured->second.found < measured->second.things ||
             measured->second.seconds > measured->second.clock)
        rule("at a human pace " + std::to_string(measured->second.found) + " of its " +
             std::to_string(measured->second.things) + " things are found inside the clock");
}

} // namespace

// The files are read in a chain of && that ends at the first failure, so the tables after it stay
// empty. The caller must not use the tables when the result is false.
bool LoadLevelTables(const std::string& c, LevelTables& t, std::string& error)
{
    // Loading into tables used before leaves no old rows behind.
    t = LevelTables();
    const std::string tables = c + "/tables/";
    std::vector<std::string> needs;
    const bool read =
        ForEachRow(tables + "goal-kinds.tsv", "kind, icon, counts", error,
                   [&](const std::vector<std::string>& r) {
                       int kind = 0;
                       if (r.size() != 3 || !ToInt(r[0], kind) || kind < 0 || kind >= kGoalKinds)
                           return false;
                       // The third column holds "money" alone, or "good" or "animal" followed by a
                       // name; any other word, or a missing name, refuses the row.
                       const std::vector<std::string> counts = SplitWords(r[2], ' ');
                       LevelTables::GoalKind g{r[1], counts[0], counts.size() > 1 ? counts[1] : ""};
                       if (!(g.counts == "money" ||
                             ((g.counts == "good" || g.counts == "animal") && !g.what.empty())))
                           return false;
                       // A later row for the same kind replaces the earlier one; the animals and
                       // the good sources below behave the same way.
                       t.goalKinds[kind] = g;
                       return true;
                   }) &&
        ForEachRow(tables + "animal-kinds.tsv", "adult, young, field", error,
                   [&](const std::vector<std::string>& r) {
                       if (r.size() != 3)
                           return false;
                       t.animals[r[0]] = {r[1], r[2]};
                       return true;
                   }) &&
        ForEachRow(tables + "good-sources.tsv", "good, source", error,
                   [&](const std::vector<std::string>& r) {
                       if (r.size() != 2)
                           return false;
                       t.goodSources[r[0]] = r[1];
                       return true;
                   }) &&
        LoadBuildingKinds(tables + "building-kinds.tsv", t.buildingKinds, error) &&
        LoadRecipeInputs(tables + "recipe-inputs.tsv", t.inputs, error) &&
        ReadList(tables + "need-items.txt", needs, error);
    // The list is the last link of the chain above, so it is still empty here if an earlier file
    // failed.
    t.needItems.insert(needs.begin(), needs.end());
    return read;
}

// Looks at the file as written, before any level is built from it, because names and attributes
// the level reader does not take would leave no trace in a loaded level. The known callback says
// whether the reader takes an attribute of an element, and is asked in lower case.
void LintLevelFile(const std::string& file, const AttributeProbe& known, const LevelTables& tables,
                   const LevelFault& fault)
{
    Vesk::XMLParser parser;
    if (!parser.OpenFile(file))
    {
        fault(file + ": cannot be opened");
        return;
    }
    Vesk::XMLElement e;
    bool root = false;
    while (parser.NextElement(&e))
    {
        // Only an opening tag carries the names and attributes judged here.
        if (e.mType != Vesk::XMLElement::TYPE_START)
            continue;
        const int line = parser.GetCurrentLineNum();
        const std::string at = file + ", line " + std::to_string(line) + ": ";
        const std::string name = Lower(e.mValue);
        // The section is the path of the elements around this one: empty for the root, "level" for
        // its children, "level/need" for the items in a need.
        const std::string section = Lower(e.mSection);
        if (section.empty())
        {
            if (name != "level")
                fault(at + "the root is \"" + name + "\", not \"level\"");
            // Set even when the root has the wrong name, so that one mistake does not also bring
            // the fault about a missing level at the end.
            root = true;
            continue;
        }
        if (section == "level/need")
        {
            // Inside a need the element's own name is the item, so it is looked up in the list of
            // items; its attributes are not looked at.
            if (tables.needItems.count(name) == 0)
                fault(at + "no level can need \"" + name + "\"");
            continue;
        }
        if (section != "level")
        {
            fault(at + "\"" + name + "\" lies where the level reader does not look (" + section + ")");
            continue;
        }
        // The need element is only a wrapper around its items, so having no attributes is right
        // for it.
        if (name == "need")
            continue;
        if (e.mAttributes.empty())
            fault(at + "\"" + name + "\" sets nothing");
        for (const auto& [key, value] : e.mAttributes)
        {
            const std::string attribute = Lower(key);
            if (!known(name, attribute))
                fault(at + "the level reader takes no \"" + attribute + "\" on \"" + name + "\"");
        }
    }
    // The loop above ends in the same way at the end of the file and at a parse error, so the two
    // are told apart here. After a parse error the missing root is not reported as well.
    if (parser.HasFailed())
        fault(file + ", line " + std::to_string(parser.GetCurrentLineNum()) +
              ": does not parse: " + Vesk::WStringToString(parser.GetErrorText()));
    else if (!root)
        fault(file + ": holds no \"level\"");
}

// Walks the levels in map order once and carries along what the rules compare with: goods owned,
// goals seen, money earned and spent, and the shares of the days before. A broken rule is reported
// and the walk goes on. Bonus points and levels without a goal leave the loop early and change
// none of this, so the next homestead level is compared with the one before them.
void CheckLevelSet(const LevelTables& tables, const LevelSet& set, const LevelFault& fault,
                   std::vector<CurveRow>* curve)
{
    // Without market prices the rules about what the needs cost are skipped.
    const bool marketKnown = !set.market.empty();
    // The measured plays judge the curve, once they are of this content.
    const LevelRuns* runs = set.runs;
    // Plays of other content would give misleading faults for level after level. One fault is
    // reported instead, and the null pointer then switches off the rules that use measured plays.
    if (runs != nullptr && runs->stamp != set.stamp)
    {
        fault(std::string(kLevelRunsFile) + " holds plays of other content (stamp " + runs->stamp +
              ", the content's " + set.stamp +
              "): the all-levels test plays every level again and writes them with HM_UPDATE_LEVEL_RUNS=1");
        runs = nullptr;
    }
    std::vector<double> previousShares;
    int hardest = 0;
    int hardestLevel = 0;
    int lastHomestead = 0;
    int previousMoney = 0;
    std::map<int, int> previousTarget;
    std::set<int> goalsSeen;
    // The first sums what the goals of earlier levels pay, the second what the needs cost up to
    // and including the current level; wide integers keep the sums over the whole map from
    // overflowing.
    long long earnedBefore = 0, spent = 0;
    // Starts with the pumpkin alone, so that it is not news in level 1.
    Owned before = OwnedAt(set, 0);
    int lastGoals = 0;
    for (int number = 1; number <= static_cast<int>(set.levels.size()); ++number)
    {
        const LevelData& level = *set.levels[number - 1];
        const std::string name = LevelName(number);
        auto rule = [&](const std::string& message) { fault(name + ": " + message); };
        CurveRow row;
        row.level = number;
        row.marketKnown = marketKnown;
        row.bonusGame = NarrowString(level.MiniGameName);
        row.day = level.Time;

        // What the reader keeps: every delay and count in range.
        if (level.Time < 1)
            rule("the day must last at least 1 second");
        // These range tests stand before the bonus branch, so a bonus point's record must keep
        // them too.
        if (level.FailValue < 0 || level.FailMood < 0)
            rule("the failure values must not be negative");
        if (level.AnimalWait < 1 || level.Remind < 1)
            rule("the animal wait and the reminder must be at least 1 second");
        for (int k = 0; k < kAnimalTimingKinds; ++k)
        {
            const AnimalTiming& t = level.AnimalTimings[k];
            if (t.EatDelay < 1 || t.DrinkDelay < 1 || t.EatCount < 1 || t.WaitDelay < 1)
                rule(NarrowString(kAnimalTimingNames[k]) +
                     ": every delay and the eat count must be at least 1");
        }
        for (int k = 0; k < kPlantTimingKinds; ++k)
        {
            const PlantTiming& p = level.PlantTimings[k];
            if (p.Phase1 < 1 || p.Phase2 < 1 || p.Phase3 < 1 || p.WaterDelay < 1 || p.HoeDelay < 1 ||
                p.HandDelay < 1)
                rule(NarrowString(kPlantTimingNames[k]) + ": every phase and delay must be at least 1");
        }
        for (const auto* pest : {&level.HareSettings, &level.RavenSettings})
        {
            // Both pests go through the same tests; the address tells which one it is, for the
            // text alone.
            const std::string kind = pest == &level.HareSettings ? "hare" : "raven";
            if (pest->Count < 0)
                rule("the " + kind + " count must not be negative");
            if (pest->MinDelay < 1 || pest->MaxDelay < 1 || pest->ThrowDelay < 1 || pest->EatCount < 1)
                rule("every " + kind + " delay and eat count must be at least 1");
            // Equal waits are allowed and make the pest come at a fixed interval.
            if (pest->MaxDelay < pest->MinDelay)
                rule("the " + kind + "s' longest wait is shorter than their shortest");
        }

        // Points 5, 10, 15 and so on are bonus points.
        const bool bonusPoint = number % 5 == 0;
        // The record decides, not the number: a level that names a game is handled as a bonus
        // point even where the map should have none.
        if (!level.MiniGameName.empty())
        {
            if (!bonusPoint)
                rule("only every fifth map point is a bonus game");
            const auto named = set.bonusGames.find(number);
            // An empty list of bonus games means there is nothing to compare with, so the test is
            // left out.
            if (!set.bonusGames.empty() && (named == set.bonusGames.end() || named->second != row.bonusGame))
                rule("the bonus game is \"" + row.bonusGame + "\", the bonus games name " +
                     (named == set.bonusGames.end() ? std::string("none") : "\"" + named->second + "\"") +
                     " for it");
            if (runs != nullptr)
                CheckBonusPlay(runs, number, rule);
            // A row is added on this way out, on the one for a missing goal and at the end of the
            // loop, so the curve has a row for each level, in map order.
            if (curve)
                curve->push_back(row);
            continue;
        }
        // After this fault the level is still checked as a homestead level.
        if (bonusPoint)
            rule("a bonus point of the map must name its bonus game");

        // The goals.
        const std::vector<int> kinds = GoalKindsOf(level);
        // The play screen's own test: a level without one counts nothing and never ends early.
        if (kinds.empty() || !Level::HasAnyGoal(level))
        {
            rule("a homestead level needs a goal");
            if (curve)
                curve->push_back(row);
            continue;
        }
        // Turns false when a kind has no usable row or target. The chain checks and the earnings
        // look up rows with at(), which throws for a missing one, so they must not run then.
        bool known = true;
        for (int kind : kinds)
        {
            const auto g = tables.goalKinds.find(kind);
            if (g == tables.goalKinds.end() || g->second.icon.empty() || g->second.icon == "-")
            {
                rule("goal kind " + std::to_string(kind) + " has no icon");
                known = false;
            }
            else if (level.GoalTargets[kind] < 0)
            {
                // A target of 0 cannot get here, since GoalKindsOf leaves it out; this catches
                // negative ones.
                rule("the " + GoalName(tables, kind) + " goal's target must be above 0");
                known = false;
            }
        }
        const int money = level.GoalTargets[kMoneyGoalKind];
        // A goal equal to the start money would be met before the first move, so equality is a
        // fault as well.
        if (money != 0 && money <= level.Money)
            rule("the money goal " + std::to_string(money) + " must lie above the start money " +
                 std::to_string(level.Money));
        const int goals = static_cast<int>(kinds.size());
        if (number <= kEarlyLast && goals > kEarlyGoals)
            rule("an early level asks for one or two goals, not " + std::to_string(goals));
        if (number >= kLateFirst && goals < kLateGoals)
            rule("a late level asks for four or five goals, not " + std::to_string(goals));
        if (goals > kMostGoals)
            rule("a level asks for at most five goals, not " + std::to_string(goals));
        // Going from two goals to three passes, from two to four does not, and a drop is free. The
        // 0 before the first homestead level keeps that level out of the comparison.
        if (lastGoals > 0 && goals > lastGoals + 1)
            rule("the goals rise from " + std::to_string(lastGoals) + " to " + std::to_string(goals) +
                 " at once");
        // The new number is kept even after a fault, so one jump is reported once and the next
        // level is measured against what is really there.
        lastGoals = goals;
        if (money > 0 && previousMoney > 0 && money > previousMoney * kMoneyRise)
            rule("the money goal jumps from " + std::to_string(previousMoney) + " to " +
                 std::to_string(money));
        // Levels without a money goal leave the old value standing.
        if (money > 0)
            previousMoney = money;
        for (int kind : kinds)
        {
            if (kind == kMoneyGoalKind)
                continue;
            // Compared by goal kind with the last level that asked for it, so a kind that pauses
            // for some levels is still held to its last count. Its first appearance has no limit.
            const auto last = previousTarget.find(kind);
            if (last != previousTarget.end() && level.GoalTargets[kind] > last->second * kCountRise)
                rule("the " + GoalName(tables, kind) + " goal jumps from " + std::to_string(last->second) +
                     " to " + std::to_string(level.GoalTargets[kind]));
            previousTarget[kind] = level.GoalTargets[kind];
        }

        // Failures and pests.
        if (level.FailValue < 1 || level.FailMood < 1)
            rule("each failed attempt must lengthen the day and the patience");
        if (level.HareSettings.Count > 0 && number < kFirstHareLevel)
            rule("hares come from level " + std::to_string(kFirstHareLevel) + " on");
        // Ravens that have no target named do not count as coming, here and in CheckBriefings
        // alike.
        const bool ravens = level.RavenSettings.Count > 0 && level.RavenSettings.TargetNames.Count() > 0;
        if (ravens && number < kFirstRavenLevel)
            rule("ravens come from level " + std::to_string(kFirstRavenLevel) + " on");
        for (const auto* pest : {&level.HareSettings, &level.RavenSettings})
        {
            const std::string kind = pest == &level.HareSettings ? "hare" : "raven";
            if (pest->Count > kMostPests)
                rule("at most " + std::to_string(kMostPests) + " " + kind + "s at a time, not " +
                     std::to_string(pest->Count));
            // The shortest wait matters only when the pest comes at all.
            if (pest->Count > 0 && pest->MinDelay < kQuickestPestTicks)
                rule("the " + kind + "s must wait at least 10 seconds between arrivals");
        }

        // The chains, the time and the money.
        const ChainModel model(tables, set, level, number);
        // With an unknown goal kind the level cannot count as open, even though the loop below
        // then checks no chain.
        bool open = known;
        for (int kind : kinds)
        {
            if (!known || kind == kMoneyGoalKind)
                continue;
            const LevelTables::GoalKind& g = tables.goalKinds.at(kind);
            const Chain c =
                g.counts == "animal" ? model.Growing(g.what, level.GoalTargets[kind]) : model.Good(g.what);
            if (!c.open)
            {
                rule("the " + GoalName(tables, kind) + " goal cannot be met: " + c.why);
                open = false;
            }
        }
        // What the level newly needs: the items and the animals beyond those owned before.
        const Owned now = model.Owns();
        long long cost = 0;
        std::vector<std::string> news;
        for (const std::string& item : now.order)
        {
            // Only the increase is bought: going from 2 to 3 costs one at the market price. It is
            // no news then, as the item was owned before.
            const int more = now.Count(item) - before.Count(item);
            if (more <= 0)
                continue;
            if (!before.Has(item))
                news.push_back(item);
            if (marketKnown)
            {
                const auto animal = tables.animals.find(item);
                // The market sells an animal as its young one, so the adult's name from the need
                // is turned into the young one's name before the price is looked up.
                const std::string sold = animal != tables.animals.end() ? animal->second.young : item;
                const auto price = set.market.find(sold);
                if (price == set.market.end())
                    rule("the market does not sell \"" + sold + "\", which the level needs");
                else
                    cost += static_cast<long long>(price->second) * more;
            }
        }
        for (int kind : kinds)
            if (goalsSeen.insert(kind).second &&
                std::find(news.begin(), news.end(), GoalName(tables, kind)) == news.end())
                news.push_back(GoalName(tables, kind));
        if (level.HareSettings.Count > 0 && number == kFirstHareLevel)
            news.push_back("hares");
        if (ravens && number == kFirstRavenLevel)
            news.push_back("ravens");
        for (const std::string& item : news)
            row.news += (row.news.empty() ? "" : ", ") + item;
        row.goals = Describe(tables, level, kinds);
        // The cost is added before the comparison and this level's earnings after it, so a
        // purchase must be covered by the goals of earlier levels. With 900 earned and 1000 spent
        // the rule breaks and the margin is -100.
        spent += cost;
        if (marketKnown && spent > earnedBefore)
            rule("what the levels so far need costs " + std::to_string(spent) + ", the goals before paid " +
                 std::to_string(earnedBefore));
        // Without market prices nothing is ever added to the spending, so the margin is then the
        // plain earnings; marketKnown in the row tells the two cases apart.
        row.moneyMargin = static_cast<int>(earnedBefore - spent);
        before = now;
        // A level whose goals cannot be met pays nothing toward later levels, so one closed chain
        // can also bring money faults further on.
        if (open)
        {
            const Earnings e = EarningsOf(tables, set, level, model, kinds);
            earnedBefore += e.earned;
            int sowing = 0;
            // One purchase for each field is counted, however many goals draw on it.
            for (const std::string& field : e.fields)
                sowing += Price(set.buyPrices, field);
            if (level.Money < sowing)
                rule("the start money " + std::to_string(level.Money) +
                     " cannot sow the fields the goals need (" + std::to_string(sowing) + ")");
        }
        lastHomestead = number;
        if (runs != nullptr)
        {
            const auto measured = runs->rows.find(number);
            if (measured == runs->rows.end() || measured->second.bonus)
                rule("the automatic player has not played it (" + std::string(kLevelRunsFile) + ")");
            else if (measured->second.day != level.Time)
                rule("it was played on a day of " + std::to_string(measured->second.day) + " s, its day is " +
                     std::to_string(level.Time) + " s");
            else
            {
                const LevelRunRow& r = measured->second;
                row.human = r.human;
                row.fast = r.fast;
                row.fastUpgrades = r.fastUpgrades;
                row.casual = r.casual;
                // kNotWon marks a lost day and is not a time, so it has to be tested before a
                // value is compared or divided.
                if (r.human == kNotWon)
                    rule("a careful player at the human pace does not win the day on the first try");
                if (r.fast == kNotWon)
                    rule("the fast pace without the optional upgrades does not win the day");
                // On a day of 200 s the limit is 150 s, so 151 s is a fault.
                if (r.fastUpgrades == kNotWon || r.fastUpgrades > kExpertShare * level.Time)
                    rule("the fast pace with the upgrades does not reach the expert time (three quarters of "
                         "the "
                         "day)");
                if (r.casual == kNotWon)
                    rule("the casual mode's day is not won at the human pace");
                if (r.human != kNotWon)
                {
                    // The part of the day used: 120 s of a 200 s day give 0.60.
                    const double share = static_cast<double>(r.human) / level.Time;
                    char text[160];
                    std::snprintf(text, sizeof text, "the human pace takes %d s, %.2f of the day", r.human,
                                  share);
                    if (number <= kEarlyLast && share > kEarlyShare)
                        rule(std::string(text) + ", too much of it early on");
                    if (number >= kLateFirst && share < kLateShare)
                        rule(std::string(text) + ", too easy for a late level (at least " +
                             std::to_string(static_cast<int>(kLateShare * 100)) + " hundredths)");
                    // Measured against the highest share in the memory, not the last one, so an
                    // easy level in between does not make the next one look like a jump. After
                    // 0.50, 0.70 and 0.55 a share may reach about 0.95.
                    if (!previousShares.empty() &&
                        share > *std::max_element(previousShares.begin(), previousShares.end()) + kShareRise)
                        rule(std::string(text) + ", a jump from the levels before");
                    // Added after the comparison, since a level compared with itself could not
                    // show a jump; the fourth share then pushes out the oldest.
                    previousShares.push_back(share);
                    if (previousShares.size() > kShareMemory)
                        previousShares.erase(previousShares.begin());
                    // A tie goes to the later level, so a last day that takes exactly as long as
                    // the hardest one before it satisfies the rule after the loop.
                    if (r.human >= hardest)
                    {
                        hardest = r.human;
                        hardestLevel = number;
                    }
                }
            }
        }
        if (curve)
            curve->push_back(row);
    }
    // The last homestead day is the hardest: no other asks for more of the careful player.
    if (runs != nullptr && lastHomestead > 0 && hardestLevel != lastHomestead)
        fault(LevelName(lastHomestead) +
              ": the last homestead day must take the human pace the longest, level " +
              std::to_string(hardestLevel) + " takes longer (" + std::to_string(hardest) + " s)");
}

LevelReaderProbe::LevelReaderProbe()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "hm-levels-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in the string itself and creates the folder. If
    // it fails, the folder name stays empty, which the destructor tests.
    if (mkdtemp(pattern.data()) != nullptr)
        folder = pattern;
}

LevelReaderProbe::~LevelReaderProbe()
{
    // With an error code remove_all reports trouble there and not by a filesystem exception, which
    // must not leave a destructor.
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::remove_all(folder, ignored);
}

// Finds out what the level reader takes by trying it: a level file with this single attribute is
// written and loaded, and a record that differs from an untouched one shows that the attribute had
// an effect. This way no list of attributes has to be kept in step with the reader.
bool LevelReaderProbe::Takes(const std::string& element, const std::string& attribute)
{
    // Element and attribute names contain no blanks, so the blank keeps two different pairs from
    // sharing a key.
    const std::string key = element + " " + attribute;
    const auto cached = known.find(key);
    if (cached != known.end())
        return cached->second;
    bool takes = false;
    const std::string file = folder + "/probe.xml";
    // Two values are needed because one of them may be the default: a setting that starts at 1
    // looks untouched after reading 1, but not after reading 7.
    for (const char* value : {"1", "7"})
    {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before Load opens the file. Opening it again empties it, so the second value
        // replaces the first.
        std::ofstream(file, std::ios::binary)
            << "<level><" << element << " " << attribute << "=\"" << value << "\"/></level>";
        const LevelData fresh;
        LevelData probed;
        probed.Load(WidenString(file));
        takes = takes || !SameSettings(fresh, probed);
    }
    known[key] = takes;
    return takes;
}

// Gives the number of the first level that brings what a hint teaches, or 0 if none does. The text
// is a word, or a word, a colon and a name, as in "pest:hare", "goal:" with a good or "level:7".
int LevelTeaching(const std::string& teaches, const LevelTables& tables, const LevelSet& set)
{
    const auto colon = teaches.find(':');
    // Without a colon the position is npos, so the first part is the whole text and the name stays
    // empty.
    const std::string how = teaches.substr(0, colon),
                      what = colon == std::string::npos ? "" : teaches.substr(colon + 1);
    for (int number = 1; number <= static_cast<int>(set.levels.size()); ++number)
    {
        const LevelData& level = *set.levels[number - 1];
        // Standing inside the loop, this gives 0 for a set without levels.
        if (how == "first")
            return 1;
        if (how == "level")
        {
            int n = 0;
            // Decided in the first pass; a number that does not parse or lies outside the set
            // gives 0.
            return ToInt(what, n) && n >= 1 && n <= static_cast<int>(set.levels.size()) ? n : 0;
        }
        if (how == "bonus" && !level.MiniGameName.empty())
            return number;
        if (how == "need" && level.Find(WidenString(what)))
            return number;
        // Pest settings in a bonus point's record do not count; pests are taught where they come
        // on the homestead.
        if (how == "pest" && what == "hare" && level.HareSettings.Count > 0 && level.MiniGameName.empty())
            return number;
        if (how == "pest" && what == "raven" && level.RavenSettings.Count > 0 &&
            level.RavenSettings.TargetNames.Count() > 0 && level.MiniGameName.empty())
            return number;
        if (how == "goal")
            for (int k = 0; k < kGoalKinds; ++k)
            {
                const auto g = tables.goalKinds.find(k);
                if (level.GoalTargets[k] != 0 && g != tables.goalKinds.end() && g->second.what == what)
                    return number;
            }
    }
    return 0;
}

bool LoadHelpTopics(const std::string& file, HelpTopics& out, std::string& error)
{
    out.clear();
    return ForEachRow(file, "a picture and its topics, blank between", error,
                      [&](const std::vector<std::string>& r) {
                          // A picture may have one row only; a second one is refused instead of
                          // being merged with the first.
                          if (r.size() != 2 || out.count(r[0]) != 0)
                              return false;
                          const std::vector<std::string> words = SplitWords(r[1], ' ');
                          std::set<std::string>& topics = out[r[0]];
                          for (const std::string& word : words)
                              if (!word.empty())
                                  topics.insert(word);
                          return !topics.empty();
                      });
}

// Compares briefings and levels both ways: what a picture shows must exist in its level, and what
// a level brings for the first time must be shown by one of its pictures. Bonus points need no
// briefing.
void CheckBriefings(const std::vector<BriefingEntry>& briefings, const HelpTopics& topics,
                    const LevelTables& tables, const LevelSet& set, const LevelFault& fault)
{
    // Points into the caller's list. If two briefings name the same level, the later one is used.
    std::map<int, const BriefingEntry*> byLevel;
    for (const BriefingEntry& b : briefings)
        byLevel[b.level] = &b;
    std::set<std::string> goalsSeen;
    bool haresSeen = false, ravensSeen = false;
    Owned before = OwnedAt(set, 0);
    for (int number = 1; number <= static_cast<int>(set.levels.size()); ++number)
    {
        const LevelData& level = *set.levels[number - 1];
        // Things first needed at a bonus point are not lost: the record of what was owned is not
        // updated here, so they are news in the next homestead level.
        if (!level.MiniGameName.empty())
            continue;
        const std::string name = LevelName(number);
        auto rule = [&](const std::string& message) { fault(name + ": the briefing " + message); };
        const ChainModel model(tables, set, level, number);
        const Owned& owned = model.Owns();
        const bool hares = level.HareSettings.Count > 0;
        const bool ravens = level.RavenSettings.Count > 0 && level.RavenSettings.TargetNames.Count() > 0;

        // What the level brings first: a goal, a need, the pests.
        std::vector<std::string> news;
        for (int kind : GoalKindsOf(level))
            if (const std::string goal = GoalName(tables, kind); goalsSeen.insert(goal).second)
                news.push_back(goal);
        for (const std::string& item : owned.order)
            if (!before.Has(item) && std::find(news.begin(), news.end(), item) == news.end())
                news.push_back(item);
        if (hares && !haresSeen)
            news.push_back("hare");
        if (ravens && !ravensSeen)
            news.push_back("raven");
        haresSeen = haresSeen || hares;
        ravensSeen = ravensSeen || ravens;
        // These records are brought up to date before the search for the briefing, which may leave
        // the loop. Otherwise the news of a level without a briefing would be demanded of the next
        // one.
        before = owned;

        const auto found = byLevel.find(number);
        if (found == byLevel.end())
        {
            rule("is missing from the briefings");
            continue;
        }
        // Whether the level has what a topic names.
        const auto has = [&](const std::string& topic) {
            // These topics belong to any homestead level, so nothing in the record has to back
            // them.
            if (topic == "water" || topic == "vehicle" || topic == "money" || topic == "planting")
                return true;
            if (topic == "hoe")
                return level.Background != kOrchardBackground;
            if (topic == "hare")
                return hares;
            if (topic == "raven")
                return ravens;
            // A field counts as present when an owned animal feeds on it.
            for (const auto& [adult, kind] : tables.animals)
                if (kind.field == topic && owned.Has(adult))
                    return true;
            if (owned.Has(topic))
                return true;
            // Asked before the model because Good also accepts names that are only recipe inputs;
            // a topic has to be a good in its own right, from a source or as a building's product.
            const bool good = tables.goodSources.count(topic) != 0 ||
                              std::any_of(tables.buildingKinds.begin(), tables.buildingKinds.end(),
                                          [&](const auto& row) { return row.second.product == topic; });
            return good && model.Good(topic).open;
        };
        std::set<std::string> taught;
        for (const BriefPicture& picture : found->second->pictures)
        {
            const auto t = topics.find(picture.file);
            if (t == topics.end())
            {
                rule("shows " + picture.file + ", which " + std::string(kHelpTopicsFile) + " does not name");
                continue;
            }
            for (const std::string& topic : t->second)
            {
                // Recorded before the test, so a topic the level lacks brings one kind of fault
                // and still counts as shown.
                taught.insert(topic);
                if (!has(topic))
                    rule("shows " + picture.file + " with " + topic + ", which the level does not have");
            }
        }
        for (const std::string& item : news)
            if (taught.count(item) == 0)
                rule("does not show " + item + ", which the level brings");
    }
}

// Checks each hint in two respects: that its window, hand and text fit the screen, and that it
// appears in the level that brings what it teaches. The first part needs the hint alone; the
// second needs its lesson, and a hint without one ends there.
void CheckLevelHints(const std::vector<HintRecord>& hints, const std::vector<PlanHint>& lessons,
                     const LevelTables& tables, const LevelSet& set, const HintGeometry& geometry,
                     const TextHeight& textHeight, const LevelFault& fault)
{
    std::map<int, const PlanHint*> lessonOf;
    for (const PlanHint& l : lessons)
        lessonOf[l.id] = &l;
    for (const HintRecord& h : hints)
    {
        const std::string name = "hint " + std::to_string(h.id);
        auto rule = [&](const std::string& message) { fault(name + ": " + message); };
        const int w = h.large ? geometry.largeWidth : geometry.smallWidth;
        const int height = h.large ? geometry.largeHeight : geometry.smallHeight;
        // A window that ends exactly at 800 or 600 still fits.
        if (h.x < 0 || h.y < 0 || h.x + w > kScreenWidth || h.y + height > kScreenHeight)
            rule("the window at (" + std::to_string(h.x) + ", " + std::to_string(h.y) +
                 ") leaves the screen");
        // A hint without a hand has both coordinates negative. One negative coordinate alone is
        // not a way to say that, and is reported below.
        if (h.px >= 0 || h.py >= 0)
        {
            // A hand pointing at (100, 200) has its picture from (67, 142) to (115, 190); the
            // whole picture must be on the screen, not just the point.
            const int hx = h.px + kHandOffsetX, hy = h.py + kHandOffsetY;
            if (h.px < 0 || h.py < 0 || hx < 0 || hy < 0 || hx + kHandSize > kScreenWidth ||
                hy + kHandSize > kScreenHeight)
                rule("the hand at (" + std::to_string(h.px) + ", " + std::to_string(h.py) +
                     ") leaves the screen");
        }
        // The measuring function may be left empty, and the height of the text is then not
        // checked.
        if (!h.text.empty() && textHeight)
        {
            const double room = (h.large ? kTextBottomLarge : kTextBottomSmall) - kTextTop;
            const double used = textHeight(h.text, kTextRight - kTextLeft);
            if (used > room)
                rule("the text takes " + std::to_string(static_cast<int>(used)) + " pixels, the window has " +
                     std::to_string(static_cast<int>(room)));
        }
        const auto lesson = lessonOf.find(h.id);
        if (lesson == lessonOf.end())
        {
            rule("the hints' source does not say what it teaches");
            continue;
        }
        const int level = LevelTeaching(lesson->second->teaches, tables, set);
        if (level == 0)
        {
            rule("no level brings what it teaches (" + lesson->second->teaches + ")");
            continue;
        }
        // An end level of 0 or below means the hint has no end; the large number stands above any
        // level of the map, so one comparison serves both cases.
        const int last = h.endLevel > 0 ? h.endLevel : 1 << 20;
        if (level < h.startLevel || level > last)
            rule("it shows in levels " + std::to_string(h.startLevel) + " to " +
                 (h.endLevel > 0 ? std::to_string(h.endLevel) : std::string("the end")) + ", but " +
                 lesson->second->teaches + " comes in level " + std::to_string(level));
        // Hints show in the newest open level only, once a level: the first level's tutorial
        // that reached past it showed all over again in the next.
        if (lesson->second->teaches == "first" && h.endLevel != h.startLevel)
            rule("the first level's tutorial shows again in the levels after it");
        // The hundreds of the id name the level: 305 belongs to level 3. Ids below 100 would give
        // 0 and are counted to level 1.
        const int carried = std::max(1, h.id / 100);
        // Hint 305 must teach something of level 3 exactly. If its lesson is marked as later, the
        // thing must come after level 3, so level 4 passes and level 3 does not.
        if (lesson->second->later ? level <= carried : level != carried)
            rule(lesson->second->teaches + " comes in level " + std::to_string(level) +
                 ", its id says level " + std::to_string(carried));
    }
}

} // namespace Content

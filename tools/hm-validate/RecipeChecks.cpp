// The recipe table and the price table, and the economy they make together.
#include "framework/files/XMLParser.h"
#include "framework/util/Common.h"
#include "game/data/Prices.h"
#include "tools/hm-validate/HomesteadParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace Validate
{

namespace
{

// What the recipe loader gives a kind without a "time", and the most inputs it keeps.
constexpr float kDefaultSeconds = 5.0f;
// ReadRecipes reports an input beyond this count and drops it, so a Recipe holds at most three.
constexpr std::size_t kMaxInputs = 3;
// A product must sell for this much more than its inputs would fetch sold raw.
constexpr double kMinMargin = 1.2;
// Portions a bought field stands with.
constexpr int kFieldPortions = 6;
// CheckRecipeRules wants kFlour among the inputs of each kind whose building has this name.
constexpr const char* kBakery = "bakery";
constexpr const char* kFlour = "flour";
// Compared with names and sections that are already lower-cased, so it must itself stay in lower
// case.
constexpr const char* kRootName = "buildings";

using Kind = Content::BuildingKind;
using Input = Content::RecipeInput;

// A kind as the recipe loader keeps it, with the line that gave it.
struct Recipe
{
    // In the file's order, a repeated one kept twice. Each is a key of Tables::inputs, which
    // CheckRecipeRules relies on when it calls at().
    std::vector<std::string> inputs;
    // Stays at the default when the kind gives no usable "time".
    float seconds = kDefaultSeconds;
    // The line of the start tag, kept for faults that show only at the end tag or in the later
    // checks.
    int line = 0;
};

// The content set's own tables, against which the recipe and price files are held. Economy keeps a
// reference to one, so it has to outlive the Economy.
struct Tables
{
    std::vector<std::pair<std::string, Kind>> kinds; // in the table's order
    std::map<std::string, Input> inputs;
    // Each field with the goods of its second column, split at spaces.
    std::vector<std::pair<std::string, std::vector<std::string>>> feeds;
    // Each price key with "sell" or "buy", naming which of its two prices CheckEconomy wants above
    // 0.
    std::vector<std::pair<std::string, std::string>> priceKeys;
};

// The loads are chained with &&, so the first failure stops the rest and is the only one reported.
// The tables may then be partly filled; both callers give up on false.
bool ReadTables(const Content::HomesteadFiles& files, Tables& t, const Report& report)
{
    std::string error;
    const bool read = Content::LoadBuildingKinds(files.buildingKinds, t.kinds, error) &&
                      Content::LoadRecipeInputs(files.recipeInputs, t.inputs, error) &&
                      Content::ForEachRow(files.fieldFeeds, "field, goods", error,
                                          [&](const auto& r) {
                                              // The goods column may not be empty, because
                                              // CheckEconomy looks for the cheapest good of each
                                              // field.
                                              if (r.size() != 2 || r[1].empty())
                                                  return false;
                                              t.feeds.emplace_back(r[0], Content::SplitWords(r[1], ' '));
                                              return true;
                                          }) &&
                      Content::ForEachRow(files.priceKeys, "key, sell or buy", error, [&](const auto& r) {
                          if (r.size() != 2 || (r[1] != "sell" && r[1] != "buy"))
                              return false;
                          t.priceKeys.emplace_back(r[0], r[1]);
                          return true;
                      });
    if (!read)
        report(error);
    return read;
}

// Reads the recipe table by the loader's rules: names, sections and attributes lower-cased; an
// element directly inside the root starts a kind, "time" sets its seconds and "item" adds an
// input (the first three known ones count), and the kind's end tag stores it. What the loader
// would pass over in silence is reported with its line.
std::map<std::string, Recipe> ReadRecipes(const Tables& t, const Report& report)
{
    const std::string file = Content::kRecipeFile;
    std::map<std::string, Recipe> table;
    Vesk::XMLParser parser;
    if (!parser.OpenFile(file))
    {
        report(file + " cannot be opened");
        return table;
    }
    std::set<std::string> known;
    for (const auto& [kind, k] : t.kinds)
        known.insert(kind);
    // The kind being read, empty between kinds; it decides which end tag stores a recipe and
    // whether an element is out of place.
    std::string current;
    Recipe recipe;
    // Counts the "time" elements, good or bad, so a kind whose only "time" has a bad value is not
    // also reported as having none.
    int times = 0;
    bool sawRoot = false;
    Vesk::XMLElement e;
    while (parser.NextElement(&e))
    {
        const int line = parser.GetCurrentLineNum();
        const std::string name = LowerName(e);
        if (e.mType == Vesk::XMLElement::TYPE_END)
        {
            // Any end tag but the open kind's own is passed over, such as that of an "item" or of
            // the root.
            if (current.empty() || name != current)
                continue;
            if (times == 0)
                report.At(file, recipe.line, current + " has no \"time\" (it would take 5 seconds)");
            if (recipe.inputs.empty())
                report.At(file, recipe.line, current + " has no input (a recipe takes one to three)");
            // Asked before the store below, which overwrites the earlier recipe.
            if (table.count(current) != 0)
                report.At(file, recipe.line, current + " is given twice (the later one replaces the first)");
            // Stored even when faults were reported, so that the later checks can still judge the
            // rest of it.
            table[current] = recipe;
            current.clear();
            recipe = Recipe{};
            times = 0;
            continue;
        }
        if (e.mType != Vesk::XMLElement::TYPE_START)
            continue;
        // The first start tag is taken as the root whatever its name. With a wrong name no section
        // below equals kRootName, so no kind starts and the table stays empty.
        if (!sawRoot)
        {
            sawRoot = true;
            if (name != kRootName)
                report.At(file, line,
                          "the root is \"" + Vesk::WStringToString(e.mValue) + "\", not \"buildings\"");
            continue;
        }
        const auto attributes = LowerAttributes(e);
        // The section is the path of the enclosing elements, so it equals the bare root name only
        // for the root's direct children.
        if (LowerSection(e) == kRootName)
        {
            if (!current.empty())
                report.At(file, line, name + " starts inside " + current);
            current = name;
            // Also throws away what a stray "time" or "item" between two kinds has put into
            // recipe.
            recipe = Recipe{};
            recipe.line = line;
            times = 0;
            // An unknown kind is reported but still read, so the faults inside it are found as
            // well.
            if (known.count(name) == 0)
                report.At(file, line, name + " is no kind a building looks up");
            continue;
        }
        if (name == "time")
        {
            ++times;
            if (current.empty())
                report.At(file, line, "a \"time\" outside any kind (it would set the next kind's time)");
            // Tested for exactly two, so a third "time" does not repeat the report.
            if (times == 2)
                report.At(file, line, current + " has a second \"time\" (the last one wins)");
            const auto it = attributes.find("value");
            int seconds = 0;
            // The order matters: the missing attribute is ruled out before its value is read. "12"
            // gives 12 seconds; "0" and "-3" are reported and leave the seconds as they were.
            if (it == attributes.end() || !IsWholeNumber(it->second) ||
                !Content::ToInt(it->second, seconds) || seconds <= 0)
                report.At(file, line, "a \"time\" must be a whole number of seconds above 0");
            else
                recipe.seconds = static_cast<float>(seconds);
            continue;
        }
        if (name == "item")
        {
            if (current.empty())
                report.At(file, line, "an \"item\" outside any kind");
            const auto it = attributes.find("value");
            if (it == attributes.end())
            {
                report.At(file, line, "an \"item\" without a value");
                continue;
            }
            // A full recipe is tested first, so an extra input is reported as such even when it is
            // unknown too. An unknown input is not stored and takes no place: one unknown item
            // among four still leaves three inputs.
            if (recipe.inputs.size() >= kMaxInputs)
                report.At(file, line,
                          current + " has a fourth input \"" + it->second + "\" (at most 3 count)");
            else if (t.inputs.count(it->second) == 0)
                report.At(file, line, "\"" + it->second + "\" is no input a building takes");
            else
                recipe.inputs.push_back(it->second);
            continue;
        }
        report.At(file, line, "\"" + name + "\" means nothing in a recipe");
    }
    // NextElement ends the loop both at the end of the file and at an error; only this tells them
    // apart. Recipes stored before the error are kept.
    if (parser.HasFailed())
        report.At(file, parser.GetCurrentLineNum(),
                  "does not parse: " + Vesk::WStringToString(parser.GetErrorText()));
    return table;
}

// The rules a recipe must keep beyond its form.
void CheckRecipeRules(const Tables& t, const std::map<std::string, Recipe>& table, const Report& report)
{
    const std::string file = Content::kRecipeFile;
    for (const auto& [kind, k] : t.kinds)
    {
        const auto it = table.find(kind);
        // Without a recipe there is nothing more to judge, and CheckEconomy leaves the kind out of
        // its listing.
        if (it == table.end())
        {
            report(file + ": no recipe for " + kind);
            continue;
        }
        const Recipe& r = it->second;
        if (k.building == kBakery && std::find(r.inputs.begin(), r.inputs.end(), kFlour) == r.inputs.end())
            report.At(file, r.line, kind + " is a bakery kind and takes no flour");
        // All inputs at once on one background where the kind can stand.
        bool somewhere = false;
        // One single background has to offer every input. If the kind stands on 1 and 2, one input
        // is found only on 1 and the other only on 2, then 1 fails the second, 2 fails the first,
        // and the recipe is reported. A recipe without inputs passes on any background.
        for (int b : k.backgrounds)
        {
            bool all = true;
            // at() would throw for an unknown input, but ReadRecipes stores only those the table
            // has.
            for (const std::string& input : r.inputs)
                all = all && t.inputs.at(input).backgrounds.count(b) != 0;
            somewhere = somewhere || all;
        }
        if (!somewhere)
            report.At(file, r.line, kind + ": its inputs cannot all be had where it stands");
    }
}

// Every entry of the price file is a direct child of the root, once, with whole numbers; the
// values themselves come from the game's own table.
void LintPrices(const Report& report)
{
    const std::string file = Prices::kFileName;
    Vesk::XMLParser parser;
    if (!parser.OpenFile(file))
        return; // the price table check says so
    std::set<std::string> seen;
    Vesk::XMLElement e;
    while (parser.NextElement(&e))
    {
        // The section is compared in its exact case here, unlike in the recipe table, where it is
        // lower-cased first.
        if (e.mType != Vesk::XMLElement::TYPE_START || Vesk::WStringToString(e.mSection) != "Prices")
            continue;
        const int line = parser.GetCurrentLineNum();
        const std::string id = LowerName(e);
        // insert() gives false in second when the id was there already; ids are lower-cased, so
        // two spellings of one id count as a repeat.
        if (!seen.insert(id).second)
            report.At(file, line, id + " is priced twice (the later one wins)");
        for (const auto& [name, value] : LowerAttributes(e))
            if ((name == "buy" || name == "sell") && !IsWholeNumber(value))
                report.At(file, line, id + ": the " + name + " price \"" + value + "\" is no whole number");
    }
}

// Works out what inputs are worth, ValueOf and InputsOf calling each other for goods that are
// themselves made. It holds only references, so it must not outlive the tables, recipes and prices
// it was given.
struct Economy
{
    const Tables& t;
    const std::map<std::string, Recipe>& recipes;
    const Prices& prices;

    // What an input would fetch, or what it cost: its raw sell price, a sixth of its field, or
    // what the inputs of the building that makes it are worth.
    double ValueOf(const std::string& input, int depth = 0) const
    {
        const auto it = t.inputs.find(input);
        // Unknown inputs and those marked "-" count as 0. The depth limit ends recipes that need
        // each other in a circle, which would otherwise recurse without end; values more than five
        // levels down count as 0.
        if (it == t.inputs.end() || it->second.value == "-" || depth > 4)
            return 0.0;
        const std::string& v = it->second.value;
        // rfind at position 0 tests for a prefix, and 6 is the length of "field:". The division is
        // done in double: a field bought for 100 makes a portion worth 16.67, not 16.
        if (v.rfind("field:", 0) == 0)
            return prices.GetPrice(WidenString(v.substr(6))).buy / static_cast<double>(kFieldPortions);
        // A made input is worth its own inputs, not its selling price: with inputs worth 4 and 6
        // it counts as 10.
        if (v.rfind("made:", 0) == 0)
            return InputsOf(v.substr(5), depth + 1);
        return prices.GetPrice(WidenString(v)).sell;
    }

    // A kind without a recipe sums to 0, and an input listed twice is counted twice.
    double InputsOf(const std::string& kind, int depth = 0) const
    {
        const auto it = recipes.find(kind);
        double sum = 0.0;
        if (it != recipes.end())
            for (const std::string& input : it->second.inputs)
                sum += ValueOf(input, depth);
        return sum;
    }
};

// Prints both listings whether or not anything is wrong; only broken rules go to the report. The
// price file is read twice, by Prices for its values and by LintPrices for its form.
void CheckEconomy(const Tables& t, const std::map<std::string, Recipe>& recipes, const Report& report)
{
    const Prices prices(Prices::kFileName);
    const std::string file = Prices::kFileName;
    if (prices.HasFailed())
        report(file + " does not read whole: " + NarrowString(prices.GetErrorText()));
    LintPrices(report);
    for (const auto& [key, which] : t.priceKeys)
    {
        // The table is searched directly so that a missing entry and a price of 0 get different
        // reports. The key is lower-cased for the search.
        const auto it = prices.GetTable().find(WidenString(Content::ToLower(key)));
        if (it == prices.GetTable().end())
            report(file + " has no price for " + key);
        else if ((which == "sell" ? it->second.sell : it->second.buy) <= 0)
            report(file + ": " + key + " needs a " + which + " price above 0");
    }

    // Filled by position, so the arguments must follow the order of the fields in Economy.
    const Economy economy{t, recipes, prices};
    std::printf("hm-validate: recipes, what their inputs would fetch sold raw, and their products' prices\n");
    std::printf("hm-validate:   %-17s %4s  %-40s %6s %6s %7s\n", "kind", "secs", "inputs (value)", "inputs",
                "sells", "margin");
    for (const auto& [kind, k] : t.kinds)
    {
        const auto it = recipes.find(kind);
        if (it == recipes.end())
            continue;
        std::string inputs;
        for (const std::string& input : it->second.inputs)
        {
            // A longer part is cut at 63 characters, which touches only the printed line; the cost
            // is summed apart from it.
            char part[64];
            std::snprintf(part, sizeof part, "%s%s (%g)", inputs.empty() ? "" : " ", input.c_str(),
                          economy.ValueOf(input));
            inputs += part;
        }
        const double cost = economy.InputsOf(kind);
        // A kind without a product for sale is listed with its cost but has no margin to check.
        if (k.product == "-")
        {
            std::printf("hm-validate:   %-17s %4g  %-40s %6g %6s %7s\n", kind.c_str(), it->second.seconds,
                        inputs.c_str(), cost, "-", "-");
            continue;
        }
        const int sells = prices.GetPrice(WidenString(k.product)).sell;
        // A cost of 0 shows a margin of 0 instead of dividing by it; the check below does not use
        // this number.
        const double margin = cost > 0 ? sells / cost : 0.0;
        std::printf("hm-validate:   %-17s %4g  %-40s %6g %6d %7.2f\n", kind.c_str(), it->second.seconds,
                    inputs.c_str(), cost, sells, margin);
        // Multiplying avoids a division by a cost of 0, and the second test then catches a product
        // without a price. With inputs worth 10, a product sold for 15 passes and one sold for 11
        // is reported.
        if (sells < kMinMargin * cost || sells <= 0)
            report(file + ": " + k.product + " sells for " + std::to_string(sells) +
                   ", below 1.2 x its inputs (" + std::to_string(cost) + ")");
    }
    std::printf("hm-validate: fields: what one costs against what its six portions feed (a meal each)\n");
    for (const auto& [field, goods] : t.feeds)
    {
        const int costs = prices.GetPrice(WidenString(field)).buy;
        std::string cheapest;
        int least = 0;
        for (const std::string& good : goods)
        {
            const int sells = prices.GetPrice(WidenString(good)).sell;
            // The empty name marks the first good, which is taken whatever its price, so least
            // does not stay at its starting 0.
            if (cheapest.empty() || sells < least)
            {
                cheapest = good;
                least = sells;
            }
        }
        // Reckoned with the cheapest good, the worst case. Goods at 15 and 20 give 6 x 15 = 90, so
        // a field for 60 has a margin of 1.50, while one for 90 is reported because breaking even
        // is not enough.
        const int feeds = kFieldPortions * least;
        std::printf("hm-validate:   %-12s costs %4d, feeds at least %4d (6 x %s at %d), margin %.2f\n",
                    field.c_str(), costs, feeds, cheapest.c_str(), least,
                    costs > 0 ? 1.0 * feeds / costs : 0.0);
        if (costs >= feeds)
            report(file + ": " + field + " costs " + std::to_string(costs) +
                   ", not less than what its six portions feed (" + std::to_string(feeds) + ")");
    }
}

} // namespace

// Stops when the tables do not read, since the later checks rest on them. A recipe file that does
// not open gives an empty map instead, and each kind is then reported as having no recipe.
void CheckRecipesAndPrices(const Content::HomesteadFiles& files, const Report& report)
{
    Tables t;
    if (!ReadTables(files, t, report))
        return;
    const auto recipes = ReadRecipes(t, report);
    CheckRecipeRules(t, recipes, report);
    CheckEconomy(t, recipes, report);
}

// Reads the tables and the recipes again with a report that drops its messages, and gives an empty
// map when the tables do not read. Faulty recipes are included as far as they were read.
std::map<std::string, Content::RecipeEntry> ReadRecipeTable(const Content::HomesteadFiles& files)
{
    // The faults were said by the recipe checks already.
    const Report silent{+[](const std::string&) {}};
    Tables t;
    std::map<std::string, Content::RecipeEntry> out;
    if (!ReadTables(files, t, silent))
        return out;
    // The seconds came from an int or from the default of 5, so the cast back to int loses
    // nothing.
    for (const auto& [kind, recipe] : ReadRecipes(t, silent))
        out[kind] = Content::RecipeEntry{kind, static_cast<int>(recipe.seconds), recipe.inputs};
    return out;
}

} // namespace Validate

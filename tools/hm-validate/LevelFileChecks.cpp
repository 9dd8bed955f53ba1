// The level checks as the validator runs them over the built set.
#include "tools/hm-validate/LevelFileChecks.h"

#include "engine/text/Font.h"
#include "framework/files/PakInterface.h"
#include "framework/files/XMLParser.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/Common.h"
#include "game/data/Prices.h"
#include "game/data/StringTable.h"
#include "gameplay/LevelData.h"
#include "tools/contentlib/ContentTables.h"
#include "tools/contentlib/LevelChecks.h"
#include "tools/contentlib/LevelRuns.h"
#include "tools/hm-validate/HomesteadParts.h"

#include <cstdio>
#include <filesystem>

namespace Validate
{

namespace
{

// Collects what the level rules need from two sides: the definitions, prices, market and hints the
// game itself reads, and the plan, tables and recorded plays of the content folder. CheckLevels
// drives it, filling one LevelSet step by step and passing it to the rule functions of Content,
// with the small readers below supplying parts of it. The set must be filled before CheckLevelSet,
// which also yields the curve that is printed at the end. Faults flow through a Report to the
// caller's function; only plan tables that do not load end the checks early.
constexpr const char* kMarketFile = "properties\\market.xml";
// The hint window's text is drawn in the text font at this size.
constexpr float kHintTextSize = 20.0f;

std::map<std::string, int> ReadMarket()
{
    std::map<std::string, int> market;
    PakFile* file = PakFOpen(kMarketFile, "rb");
    if (file == nullptr)
        return market;
    // The handle only shows that the file is there; the parser opens it again by name. A missing
    // market is no fault here and gives an empty map.
    PakFClose(file);
    Vesk::XMLParser parser;
    parser.OpenFile(kMarketFile);
    Vesk::XMLElement e;
    while (parser.NextElement(&e))
    {
        if (e.mType != Vesk::XMLElement::TYPE_START || LowerSection(e) != "market")
            continue;
        const auto attributes = LowerAttributes(e);
        int price = 0;
        // An entry without a whole-number price is left out rather than stored as 0, so a lookup
        // can tell "no price" from "free". A repeated name keeps its last price.
        const auto it = attributes.find("price");
        if (it != attributes.end() && Content::ToInt(it->second, price))
            market[LowerName(e)] = price;
    }
    return market;
}

std::vector<Content::HintRecord> ReadHints(const Report& report)
{
    std::vector<Content::HintRecord> hints;
    const StringTable strings(StringTable::kFileName);
    Vesk::XMLParser parser;
    // Unlike the market file, a hints file that does not open is a fault; the caller then checks
    // an empty list.
    if (!parser.OpenFile(Content::kHintsFile))
    {
        report(std::string(Content::kHintsFile) + " cannot be opened");
        return hints;
    }
    Vesk::XMLElement e;
    while (parser.NextElement(&e))
    {
        if (e.mType != Vesk::XMLElement::TYPE_START || LowerSection(e) != "hints" || LowerName(e) != "hint")
            continue;
        const auto a = LowerAttributes(e);
        // An absent attribute quietly takes the fallback; one that is present but not a whole
        // number is reported with the parser's current line, so this must run before the next
        // element is read.
        auto number = [&](const char* key, int fallback) {
            int v = fallback;
            const auto it = a.find(key);
            if (it != a.end() && !Content::ToInt(it->second, v))
                report.At(Content::kHintsFile, parser.GetCurrentLineNum(),
                          std::string("\"") + key + "\" must be a whole number");
            return v;
        };
        Content::HintRecord h;
        h.id = number("id", -1);
        h.x = number("x", 0);
        h.y = number("y", 0);
        // The fallback -1 keeps an absent px or py apart from a real 0, which x and y do not
        // distinguish.
        h.px = number("px", -1);
        h.py = number("py", -1);
        // "startlevel" wins over "level" when both are given; with neither, the hint starts at 0.
        h.startLevel = a.count("startlevel") ? number("startlevel", 0) : number("level", 0);
        h.endLevel = number("endlevel", 0);
        // With a start of 5, an "endlevel" of 3 is raised to 5, and an absent one reads as 0 and
        // becomes 5 in the second branch. An "endlevel" written as 0 meets neither condition and
        // stays 0.
        if (h.endLevel > 0 && h.endLevel < h.startLevel)
            h.endLevel = h.startLevel;
        else if (a.count("endlevel") == 0)
            h.endLevel = h.startLevel; // a missing last level means the first level only
        // Presence alone counts: large="0" makes the hint large too.
        h.large = a.count("large") != 0;
        // A hint without a string record keeps an empty text and still goes into the list, so the
        // rules see it.
        const TextRecord& text = strings.GetHint(h.id);
        if (!text.id.empty())
            h.text = " " + NarrowString(text.text); // the window shows the text after a blank
        hints.push_back(h);
    }
    return hints;
}

std::map<int, std::string> ReadBonusGames(const std::string& contentFolder)
{
    std::map<int, std::string> games;
    std::vector<std::vector<std::string>> rows;
    std::string error;
    const std::string file = contentFolder + "/bonus-games.tsv";
    if (!std::filesystem::exists(file) || !Content::ReadTable(file, rows, error))
        return games;
    for (const auto& r : rows)
    {
        int level = 0;
        // Rows whose first cell is not a whole number, such as a heading, are passed over; a later
        // row for the same level replaces the earlier one.
        if (r.size() >= 2 && Content::ToInt(r[0], level))
            games[level] = r[1];
    }
    return games;
}

void PrintCurve(const std::vector<Content::CurveRow>& curve)
{
    std::printf(
        "hm-validate: the level curve (the automatic player's plays of content/%s, of the day; money: "
        "what the goals before paid less what the needs so far cost%s)\n",
        Content::kLevelRunsFile,
        !curve.empty() && curve[0].marketKnown ? "" : ", waiting for properties\\market.xml");
    std::printf(
        "| level | new | goals | day s | human s | fast s, no upgrades | fast s | casual s | money margin |\n"
        "|---|---|---|---|---|---|---|---|---|\n");
    for (const Content::CurveRow& r : curve)
    {
        if (!r.bonusGame.empty())
        {
            // The seven empty cells keep this row at the nine columns of the heading.
            std::printf("| %d | bonus game %s | | | | | | | |\n", r.level, r.bonusGame.c_str());
            continue;
        }
        const std::string margin = r.marketKnown ? std::to_string(r.moneyMargin) : "-";
        std::printf("| %d | %s | %s | %d | %s | %s | %s | %s | %s |\n", r.level,
                    r.news.empty() ? "-" : r.news.c_str(), r.goals.c_str(), r.day,
                    Content::PlayText(r.human, r.day).c_str(), Content::PlayText(r.fast, r.day).c_str(),
                    Content::PlayText(r.fastUpgrades, r.day).c_str(),
                    Content::PlayText(r.casual, r.day).c_str(), margin.c_str());
    }
}

} // namespace

// The "properties" paths are relative and read through the pak layer, so the game folder must be
// the current one and its archives added before this call. For the same reason contentFolder has
// to be absolute.
void CheckLevels(const std::string& contentFolder, Vesk::ResourceManager& manager, FaultFunction fault)
{
    const Report report{fault};
    if (!std::filesystem::exists(contentFolder + "/levels/plan.tsv"))
    {
        std::printf("hm-validate: no level plan, no level checks\n");
        return;
    }
    Content::LevelTables tables;
    std::vector<Content::PlanHint> lessons;
    std::string error;
    // The hints are loaded only if the tables were, so error holds the message of the first
    // failure.
    if (!Content::LoadLevelTables(contentFolder, tables, error) ||
        !Content::LoadPlanHints(contentFolder + "/levels/hints.tsv", lessons, error))
    {
        report(error);
        return;
    }
    auto say = [&](const std::string& message) { report(message); };
    // (A manifest that did not read is reported once, by the manifest's check.)
    for (const auto& [kind, goal] : tables.goalKinds)
        if (!manager.mImageMap.empty() && manager.mImageMap.count(goal.icon) == 0)
            report("goal-kinds.tsv: the icon " + goal.icon + " of goal kind " + std::to_string(kind) +
                   " is not in the manifest");

    // The files' grammar, asked of the game's reader.
    Content::LevelReaderProbe probe;
    auto takes = [&](const std::string& element, const std::string& attribute) {
        return probe.Takes(element, attribute);
    };
    Content::LintLevelFile(Content::kGlobalsFile, takes, tables, say);
    for (int n = 1; n <= Content::kLevelCount; ++n)
        Content::LintLevelFile(Content::LevelFileName(n), takes, tables, say);

    // The definitions as the map builds them.
    Content::LevelSet set;
    // Map points are counted from 0 here, while the file names above run from 1.
    for (int i = 0; i < Content::kLevelCount; ++i)
        set.levels.push_back(LevelData::LoadMapPoint(i));
    const Content::HomesteadFiles files(contentFolder);
    set.recipes = ReadRecipeTable(files);
    const Prices prices(Prices::kFileName);
    // Names come from four tables and overlap; the set makes each one be priced once.
    std::set<std::string> keys;
    for (const auto& [good, source] : tables.goodSources)
        keys.insert(good);
    for (const auto& [kind, row] : tables.buildingKinds)
        keys.insert(row.product);
    for (const auto& [kind, g] : tables.goalKinds)
        keys.insert(g.what);
    // Only values that begin with "field:" name something to price: "field:wheat" adds "wheat",
    // the text after the six characters of the prefix.
    for (const auto& [name, input] : tables.inputs)
        if (input.value.rfind("field:", 0) == 0)
            keys.insert(input.value.substr(6));
    for (const std::string& key : keys)
    {
        const Price price = prices.GetPrice(WidenString(key));
        set.sellPrices[key] = price.sell;
        set.buyPrices[key] = price.buy;
    }
    set.market = ReadMarket();
    set.bonusGames = ReadBonusGames(contentFolder);
    // The curve is judged by the automatic player's plays, kept in the content's tables.
    Content::LevelRuns runs;
    // The set holds a bare pointer to runs, which must therefore live as long as the set is used.
    // If the plays do not load, the pointer is left unset and the remaining checks still run.
    if (!Content::LoadLevelRuns(contentFolder + "/" + Content::kLevelRunsFile, runs, error))
        report(error + " (the all-levels test writes the plays with HM_UPDATE_LEVEL_RUNS=1)");
    else
        set.runs = &runs;
    set.stamp = Content::LevelRunsStamp(contentFolder);
    std::vector<Content::CurveRow> curve;
    Content::CheckLevelSet(tables, set, say, &curve);

    // Each briefing against its level, by what its pictures show.
    const Content::ScreenSources screens(contentFolder);
    // Briefings are optional: no file means no check, but a file that is there and does not load
    // is a fault.
    if (std::filesystem::exists(screens.briefings))
    {
        std::vector<Content::BriefingEntry> briefings;
        Content::HelpTopics topics;
        if (!Content::LoadBriefings(screens.briefings, briefings, error) ||
            !Content::LoadHelpTopics(contentFolder + "/" + Content::kHelpTopicsFile, topics, error))
            report(error);
        else
            Content::CheckBriefings(briefings, topics, tables, set, say);
    }

    // The hints, measured in the font the window draws them in.
    gc<Font> font;
    Vesk::Font* hintFont = manager.GetFont("FONT_FONT");
    if (hintFont != nullptr)
    {
        font = gc<Font>(new Font(hintFont));
        font->size = kHintTextSize;
    }
    else
        report("the hint texts cannot be measured: the text font did not load");
    // Without a font each text measures 0, so the hints' other rules still run after the single
    // fault above.
    auto textHeight = [&](const std::string& text, double width) {
        if (!font)
            return 0.0;
        const List<String> lines = font->BreakLines(WidenString(text), static_cast<float>(width));
        double bottom = 0;
        for (int i = 0; i < lines.Count(); ++i)
        {
            const double h = font->DrawAt(lines[i], 0, 0).height;
            // Three lines of height 24 end at 24, 48 and 72, giving 72. The maximum matters when
            // heights differ: lines of 30 and 10 end at 30 and 20, and the answer stays 30.
            bottom = std::max(bottom, i * h + h);
        }
        return bottom;
    };
    Content::HintGeometry geometry;
    std::vector<Content::ImageEntry> images;
    if (Content::LoadImages(Content::SourceFiles(contentFolder).images, images, error))
        for (const Content::ImageEntry& image : images)
        {
            // The comma joins both assignments into one statement, so width and height both depend
            // on the condition. An image that is not listed leaves the geometry's initial values.
            if (image.id == "IMAGE_HINT_SMALL")
                geometry.smallWidth = image.width, geometry.smallHeight = image.height;
            if (image.id == "IMAGE_HINT_LARGE")
                geometry.largeWidth = image.width, geometry.largeHeight = image.height;
        }
    Content::CheckLevelHints(ReadHints(report), lessons, tables, set, geometry, textHeight, say);
    PrintCurve(curve);
}

} // namespace Validate

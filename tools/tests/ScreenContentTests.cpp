// The screens' content on small sets of their own: the level map's points written from the
// road and read back by the engine's spline, the bonus games' files and pictures, the market
// table, the briefings and the comic pages; and for each the validator's rules, which a set
// breaking one of them fails, naming it.
#include "engine/effects/NaturalCubicSpline.h"
#include "framework/files/XMLParser.h"
#include "testing/TempFolder.h"
#include "tools/contentlib/MapRoad.h"
#include "tools/contentlib/ScreenTables.h"
#include "tools/tests/support/ContentToolRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Testing::ToolRun;

// Each row is tab-separated: a kind, a name, then x, y, width and height. The fault cases below
// lean on these numbers: PLAY MAP covers x 660 to 790 and y 532 to 582, the clock's area is 110 x
// 108 from the top left corner, and a shop picture may be at most 80 x 54. Changing a row here can
// change which faults those cases raise.
const char* const kLayout = "map-cell\tframe\t0\t0\t72\t72\n"
                            "map-button\tMENU MAP\t9\t533\t184\t46\n"
                            "map-button\tPLAY MAP\t660\t532\t130\t50\n"
                            "map-point\tpicture\t-16\t-16\t32\t32\n"
                            "shop-item\tlargest\t0\t0\t80\t54\n"
                            "map-item\tlargest\t0\t0\t60\t60\n"
                            "brief-row\tpictures\t60\t304\t680\t102\n"
                            "brief-arrow\tarrow\t0\t0\t30\t40\n"
                            "bonus-area\tscreen\t0\t0\t800\t600\n"
                            "bonus-keepout\tclock\t0\t0\t110\t108\n"
                            "bonus-keepout\tbottom row\t0\t530\t800\t70\n";
// Indexed by the loop in WriteGames, so there must be an entry for each of its twelve games: entry
// i belongs to level 5 * (i + 1), for example kScenes[3], "meadow", to level 20.
const char* const kScenes[] = {"meadow", "lake",     "woods",  "meadow", "orchard", "barnyard",
                               "hills",  "barnyard", "autumn", "mill",   "lake",    "festival"};

// Reads a table of the real content in the source tree, so tests that use it follow edits made
// there: a change to the shipped road or screen texts reaches these small sets too.
std::string SourceFile(const std::string& name)
{
    return Testing::TempFolder::Read(fs::path(HM_SOURCE_DIR) / "content" / name);
}

// A test's set passes through three folders of one temporary folder: the source tables in content,
// what Generate makes of them in stage, and what Pack makes of that in game. Validate compares
// content with game. Most tables go to disk at once through Write, but pictures and texts gather
// in the members images and strings and reach the disk only when Generate runs.
class ScreenContentTest : public ::testing::Test
{
protected:
    ScreenContentTest() { WriteBase(); }

    // What every set has: a cursor, the text font, the locale and the tables of a set.
    void WriteBase()
    {
        // Assigned, not appended: together with clearing the strings this drops whatever an
        // earlier case added. WriteBase must therefore run before WriteMap or WriteMarket, which
        // append their pictures to this text.
        images = "IMAGE_CURSOR_ARROW\tIntro\tData\\Images\\Cursor\\arrow\t32\t32\tcursor\n";
        strings.clear();
        Write("fonts.tsv", "FONT_FONT\tGame\tData\\Fonts\\text.txt\tDejaVuSans.ttf\t24\tplain\ttext\n");
        Write("sounds.tsv", "");
        Write("animations.tsv", "");
        Write("text/prices.tsv", "cowmilk\t0 12\n");
        // The id lists have to agree with the rows above: the cursor is an Intro picture and
        // stands in the intro list, the font belongs to Game and stands in the game list.
        Write("tables/intro-ids.txt", "IMAGE_CURSOR_ARROW\n");
        Write("tables/game-ids.txt", "FONT_FONT\n");
        Write("tables/animation-table.tsv", "");
        Write("tables/string-keys.txt", "LANGUAGE\n");
        Write("tables/screen-layout.tsv", kLayout);
        Write("tables/screen-texts.tsv", SourceFile("tables/screen-texts.tsv"));
    }

    // The name is relative to the content folder and an existing file is replaced. To alter a
    // generated file instead, tests call folder.Write with a path under stage.
    void Write(const std::string& name, const std::string& text) { folder.Write("content/" + name, text); }

    // The string table and the manifest's pictures are written last, from what the test added.
    void WriteTexts()
    {
        // The locale first, as the string table wants it.
        std::string table = "LANGUAGE\tEnglish\n";
        // The map yields its keys in sorted order, so the table comes out the same whatever order
        // a test added its texts in. A LANGUAGE entry put into the map is skipped, since its row
        // is already written.
        for (const auto& [key, text] : strings)
            if (key != "LANGUAGE")
                table += key + "\t" + text + "\n";
        Write("text/strings.tsv", table);
        Write("images.tsv", images);
    }

    ToolRun Tool(const std::string& arguments) { return Testing::RunContentTool(folder, arguments); }
    // Runs the generator from content to stage. The exit code is left to the caller, because some
    // tests expect it to fail.
    ToolRun Generate()
    {
        // Without this the pictures and texts still held in the members would be missing from the
        // set. It also means that images.tsv and text/strings.tsv are written anew on each run, so
        // a direct Write to either is lost.
        WriteTexts();
        return Tool("hm-content '" + Content() + "' '" + Stage() + "' --jobs 2");
    }
    // Turns stage into a game folder: main and data become archives, and loose is copied as plain
    // files. It returns void because the ASSERT macros need that; a failed one leaves Pack early
    // but does not stop the caller.
    void Pack()
    {
        // Tests pack several times into the same folder, so the old one goes first and no archive
        // or loose file of an earlier pack can answer for the new one.
        fs::remove_all(Game());
        fs::create_directories(Game());
        ASSERT_EQ(Tool("hm-pak create '" + Game() + "main.pak' '" + Stage() + "main'").exitCode, 0);
        ASSERT_EQ(Tool("hm-pak create '" + Game() + "data.pak' '" + Stage() + "data'").exitCode, 0);
        fs::copy(Stage() + "loose", Game(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    // It is given the source tables as well as the packed game. That is how a staged file changed
    // after Generate shows up: it no longer agrees with the tables it was made from.
    ToolRun Validate() { return Tool("hm-validate '" + Content() + "' '" + Game() + "'"); }

    // Makes, packs and checks the set; the validator's run.
    ToolRun MakeAndValidate()
    {
        const ToolRun made = Generate();
        // Recorded but not fatal, so packing and checking still run. Cases that go through here
        // must hold faults the generator lets pass; one that it refuses itself is tested with
        // Generate alone.
        EXPECT_EQ(made.exitCode, 0) << made.err;
        Pack();
        return Validate();
    }

    // Each case writes one source over the good set; the validator then fails naming the fault.
    struct Case
    {
        // The path is relative to the content folder. It cannot usefully be images.tsv or
        // text/strings.tsv, which Generate overwrites from the members; change images or strings
        // for those.
        std::string file;
        std::string text;
        // A piece of the message expected in the validator's error output; the rest of the message
        // is free to differ.
        std::string fault;
    };
    void ExpectFaults(const std::vector<Case>& cases, const std::function<void()>& writeGoodSet)
    {
        for (const Case& c : cases)
        {
            // The good set is written again before each case, since the previous case's broken
            // file is still in the folder and could raise its own fault in this one.
            writeGoodSet();
            Write(c.file, c.text);
            const ToolRun checked = MakeAndValidate();
            EXPECT_EQ(checked.exitCode, 1) << c.fault;
            EXPECT_NE(checked.err.find(c.fault), std::string::npos) << c.fault << "\n" << checked.err;
        }
    }

    // This path has no slash at its end, while Stage and Game have one. So names are joined as
    // Content() + "/map-road.tsv" but as Stage() + "data/...".
    std::string Content() const { return folder.Str() + "content"; }
    std::string Stage() const { return folder.Str() + "stage/"; }
    std::string Game() const { return folder.Str() + "game/"; }

    Testing::TempFolder folder;
    // The rows of the picture manifest as plain text. Helpers append to it, so calling one twice
    // without WriteBase in between would list its pictures twice.
    std::string images;
    // Text keys and their texts. Setting a key again replaces its text, which lets a test put a
    // bad text over a good one after the helper has run.
    std::map<std::string, std::string> strings;
};

// ---- The level map ----

class LevelPointsTest : public ScreenContentTest
{
protected:
    void WriteMap()
    {
        Write("map-road.tsv", SourceFile("map-road.tsv"));
        // One cell is enough for the overlap rule. Placed at 31, 85 with the layout's 72 x 72
        // frame, it spans x 31 to 103 and y 85 to 157, which a road at about y 120 runs across.
        Write("tables/map-vocabulary.tsv", "0\tCABBAGE\t31\t85\n");
        images += "IMAGE_MAP_ITEM_CABBAGE\tGame\tData\\Images\\Map\\Items\\map_item_"
                  "cabbage\t56\t56\tshopitem:cabbage\n";
    }
};

TEST_F(LevelPointsTest, PointsAreWrittenFromTheRoadAndReadBackByTheEngine)
{
    WriteMap();
    const ToolRun checked = MakeAndValidate();
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_NE(checked.out.find("60 level points along a road"), std::string::npos) << checked.out;

    std::vector<Content::RoadPoint> road;
    std::string error;
    ASSERT_TRUE(Content::LoadRoad(Content() + "/map-road.tsv", road, error)) << error;
    NaturalCubicSpline spline;
    // The first "data" is the folder that becomes data.pak, the second begins the path inside that
    // archive.
    ASSERT_TRUE(spline.LoadFile(Stage() + "data/data/images/map/levels.xml"));
    EXPECT_FALSE(spline.IsClosed());
    // Fatal on a mismatch, because the loop below uses the spline's count to index the road.
    ASSERT_EQ(spline.GetPointCount(), static_cast<int>(road.size()));
    for (int i = 0; i < spline.GetPointCount(); ++i)
        EXPECT_EQ(spline.GetPoint(i), (SplinePoint{road[i].x, road[i].y})) << i;
    // The first level stands at the road's start, the last one step short of its end.
    const std::vector<FPoint> points = Content::LevelPointsAlong(spline);
    ASSERT_EQ(points.size(), 60u);
    EXPECT_NEAR(points[0].x, road[0].x, 0.01);
    EXPECT_NEAR(points[0].y, road[0].y, 0.01);
    const FPoint end = spline.GetPointAt(spline.GetLength());
    // The short-road case below shows that points must be at least 24 pixels apart. A limit of 20
    // leaves room for measuring straight across a bend, yet fails if the last point stands on the
    // road's end.
    EXPECT_GT(std::hypot(points[59].x - end.x, points[59].y - end.y), 20.0);
}

TEST_F(LevelPointsTest, PointsOffTheirPlacesAreFaults)
{
    // A road may break several rules; only the named one is looked for. The first is about 760
    // pixels long, under 13 for each of 60 steps, so it is too short as well as on the cell. The
    // second is about 201 pixels long, some 3.4 a step. The third is long enough, but at y 6 a
    // point's picture, which starts 16 above it, reaches y -10. The fourth has just two control
    // points.
    const std::vector<Case> cases = {
        // Along the row of cells at the top of the map.
        {"map-road.tsv", "20\t120\n400\t125\n780\t120\n", "lies on the CABBAGE cell"},
        // A road too short for 60 points.
        {"map-road.tsv", "300\t300\n400\t310\n500\t300\n", "pixels apart, less than 24"},
        // Along the top edge.
        {"map-road.tsv", "100\t6\n2000\t8\n3900\t6\n", "leaves the screen"},
        {"map-road.tsv", "100\t300\n700\t300\n", "has no curve"},
        // Over the PLAY MAP button and along the bottom.
        {"map-road.tsv", "200\t560\n500\t565\n790\t560\n", "lies on the PLAY MAP button"},
    };
    ExpectFaults(cases, [&] {
        WriteBase();
        WriteMap();
    });
}

TEST_F(LevelPointsTest, AFileThatDoesNotHoldTheRoadIsAFault)
{
    WriteMap();
    ASSERT_EQ(Generate().exitCode, 0);
    // Three sound control points, so the file reads as a spline and only the comparison with
    // map-road.tsv can reject it.
    folder.Write("stage/data/data/images/map/levels.xml",
                 "<NaturalCubicSpline isClosed=\"false\" granularity=\"24\">\n<Point x=\"40\" y=\"300\"/>\n"
                 "<Point x=\"400\" y=\"320\"/>\n<Point x=\"760\" y=\"300\"/>\n</NaturalCubicSpline>\n");
    // Validate reads the game folder, so a change in stage has no effect until it is packed again.
    Pack();
    const ToolRun checked = Validate();
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_NE(checked.err.find("does not hold the road's control points"), std::string::npos) << checked.err;
    // And a file that is no spline at all.
    folder.Write("stage/data/data/images/map/levels.xml", "<NaturalCubicSpline granularity=\"0\"/>");
    Pack();
    EXPECT_NE(Validate().err.find("does not read as a spline"), std::string::npos);
}

// ---- The bonus games ----

class BonusGamesTest : public ScreenContentTest
{
protected:
    // Twelve games of goslings (a registered pack of four frames), each harder than the last.
    void WriteGames(const std::map<int, std::string>& replaced = {})
    {
        // The pack's name and number must agree with the row of the animation table below, whose
        // last column is the name the games use for the animation. Its four frames are why a game
        // asking for frame 5 is a fault.
        Write("animations.tsv",
              "1\tdata\\images\\gosling\\goslingstand_right\tGosling\\\tGoslingStand_Right\t4\t36\t34"
              "\t100\tForward\tanimal:gosling:stand:right\n");
        Write("tables/animation-table.tsv", "1\tdata\\images\\gosling\\goslingstand_right.xml\tGosling\\\t"
                                            "GoslingStand_Right\tgosling\\goslingstand_right\n");
        std::ostringstream games;
        for (int i = 0; i < 12; ++i)
        {
            const int level = 5 * (i + 1);
            // The key is the level whose row is replaced, and the given text goes in unchanged. It
            // may state another level, as the case that puts level 7 in the place of 60 does.
            if (replaced.count(level))
            {
                games << replaced.at(level) << "\n";
                continue;
            }
            // For i = 3 this gives level 20, mini20, meadow, 105, yes, and 8 + 3 / 2 = 9 goslings
            // in group 6. The fourth column falls by 5 and the count rises by one every second
            // game, so no game is easier than the one before it.
            games << level << "\tmini" << level << "\t" << kScenes[i] << "\t" << 120 - i * 5 << "\t"
                  << (i == 3 || i == 7 || i == 10 ? "yes" : "no") << "\t0.3\t2\t"
                  << "6 gosling\\goslingstand_right 1 " << 8 + i / 2 << "\n";
        }
        Write("bonus-games.tsv", games.str());
        strings["HINT 510"] = "Find them!";
        strings["HINT 520"] = "Careful!";
    }

    // The bonus game's file as the game's reader takes it: its direct children, lower-cased.
    std::vector<std::map<std::string, std::string>> ReadGame(const std::string& name)
    {
        Vesk::XMLParser parser;
        EXPECT_TRUE(parser.OpenFile(Stage() + "data/properties/" + name + ".xml"));
        std::vector<std::map<std::string, std::string>> elements;
        Vesk::XMLElement e;
        while (parser.NextElement(&e))
            if (e.mType == Vesk::XMLElement::TYPE_START && e.mSection == u"minigame")
            {
                // The empty key holds the element's own name, where it cannot clash with an
                // attribute, since those have names.
                std::map<std::string, std::string> a{{"", Vesk::WStringToString(e.mValue)}};
                for (const auto& [key, value] : e.mAttributes)
                    a[Vesk::WStringToString(key)] = Vesk::WStringToString(value);
                elements.push_back(a);
            }
        // The loop ends on a broken file as well as at the end of a good one; this tells the two
        // apart.
        EXPECT_FALSE(parser.HasFailed());
        return elements;
    }
};

TEST_F(BonusGamesTest, EveryAnimalIsHiddenWhereItCanBeFound)
{
    WriteGames();
    const ToolRun checked = MakeAndValidate();
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    // The counts are 8 + i / 2 in whole numbers for i from 0 to 11: twelve times 8 is 96, and the
    // halves add 30, which makes 126.
    EXPECT_NE(checked.out.find("12 bonus games with 126 hidden animals"), std::string::npos) << checked.out;

    // Level 20 is the game with i = 3, one of the three marked "yes" in the table, so it must have
    // the darkness element as well as its nine animals.
    const auto elements = ReadGame("mini20");
    int items = 0;
    bool night = false;
    for (const auto& a : elements)
    {
        if (a.at("") == "darkness")
            night = a.at("value") == "true";
        if (a.at("") != "item")
            continue;
        ++items;
        EXPECT_EQ(a.at("animation"), "gosling\\goslingstand_right");
        EXPECT_EQ(a.at("group"), "6");
        EXPECT_EQ(a.at("x"), a.at("ax")); // the clean frame starts its flight where the animal hides
        EXPECT_TRUE(fs::exists(Stage() + "data/data/images/mini20/" + a.at("img") + ".png")) << a.at("img");
    }
    EXPECT_EQ(items, 9);
    EXPECT_TRUE(night);
    EXPECT_TRUE(fs::exists(Stage() + "data/data/images/mini20/background.png"));
}

TEST_F(BonusGamesTest, GamesAgainstTheRulesAreFaults)
{
    const std::vector<Case> cases = {
        {"bonus-games.tsv", "", "is a bonus point of the map without a bonus game"},
    };
    ExpectFaults(cases, [&] {
        WriteBase();
        WriteGames();
    });
    // These cases spoil one row among eleven good ones, so they pass through WriteGames instead of
    // ExpectFaults, which replaces a whole file.
    struct Replaced
    {
        int level;
        std::string row;
        std::string fault;
    };
    // Each row aims at one rule. The row with three entries hides 9 things, enough in number, but
    // spreads them over groups 6, 2 and 5. The row for level 15 has 200 in its fourth column,
    // above the 115 of mini10, and so counts as easier.
    const Replaced rows[] = {
        {5, "5\tmini5\tmeadow\t120\tno\t0.3\t2\t13 gosling\\goslingstand_right 1 8",
         "group 13 is not 0 to 11"},
        {5, "5\tmini5\tmeadow\t120\tno\t0.3\t2\t6 gosling\\goslingstand_right 5 8", "frame 5 is not a frame"},
        {5,
         "5\tmini5\tmeadow\t120\tno\t0.3\t2\t6 gosling\\goslingstand_right 1 3, 2 "
         "gosling\\goslingstand_right 1 3, 5 "
         "gosling\\goslingstand_right 1 3",
         "3 groups"},
        {10, "10\tmini10\tlake\t120\tno\t0.3\t2\t6 gosling\\goslingstand_right 1 4", "4 hidden things"},
        {15, "15\tmini15\twoods\t200\tno\t0.3\t2\t6 gosling\\goslingstand_right 1 8",
         "is easier than mini10"},
        {60, "7\tmini60\tfestival\t60\tno\t0.3\t2\t6 gosling\\goslingstand_right 1 14",
         "no bonus point of the map"},
    };
    for (const Replaced& r : rows)
    {
        WriteBase();
        WriteGames({{r.level, r.row}});
        const ToolRun checked = MakeAndValidate();
        EXPECT_EQ(checked.exitCode, 1) << r.fault;
        EXPECT_NE(checked.err.find(r.fault), std::string::npos) << r.fault << "\n" << checked.err;
    }
}

TEST_F(BonusGamesTest, AThingUnderTheClockOrUnderAnotherIsAFault)
{
    WriteGames();
    ASSERT_EQ(Generate().exitCode, 0);
    // The first two things of a game moved: one under the clock, one onto the other.
    const std::string file = Stage() + "data/properties/mini5.xml";
    std::string xml = Testing::TempFolder::Read(file);
    std::size_t at = xml.find("<item");
    // The old value is kept under a name of its own: x="137" would become x="20" xx="137". The
    // space before x keeps the search from matching the end of ax. At 20, 20 the thing lies inside
    // the clock's 110 x 108 area.
    xml.replace(xml.find(" x=\"", at), std::string(" x=\"").size(), " x=\"20\" xx=\"");
    xml.replace(xml.find(" y=\"", at), std::string(" y=\"").size(), " y=\"20\" yy=\"");
    folder.Write("stage/data/properties/mini5.xml", xml);
    Pack();
    ToolRun checked = Validate();
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_NE(checked.err.find("lies under the clock"), std::string::npos) << checked.err;

    // A second copy of the first thing, where the first one lies, can never be clicked.
    xml = Testing::TempFolder::Read(file);
    at = xml.find("<item");
    // Takes the item's whole line with its line break, which relies on the generator writing one
    // item to a line.
    const std::string first = xml.substr(at, xml.find('\n', at) - at + 1);
    // The copy goes right after the original and so becomes item 2. Things earlier in the file lie
    // over later ones, and with the same place and picture nothing of the copy stays uncovered.
    xml.insert(xml.find('\n', at) + 1, first);
    folder.Write("stage/data/properties/mini5.xml", xml);
    Pack();
    checked = Validate();
    EXPECT_NE(checked.err.find("item 2: the things before it cover all but 0"), std::string::npos)
        << checked.err;
}

TEST_F(BonusGamesTest, AnAnimationThatNoPackMakesStopsTheGenerator)
{
    // The generator has to look up the animation to draw the hidden goslings, so it stops here and
    // there is nothing to pack or validate.
    WriteGames({{5, "5\tmini5\tmeadow\t120\tno\t0.3\t2\t6 gosling\\nowhere 1 8"}});
    const ToolRun made = Generate();
    EXPECT_EQ(made.exitCode, 1);
    EXPECT_NE(made.err.find("no pack makes the animation gosling\\nowhere"), std::string::npos) << made.err;
}

// ---- The market ----

class MarketTest : public ScreenContentTest
{
protected:
    void WriteMarket()
    {
        // The first number of a row is the price, which the next test reads back as 100 and 120.
        Write("market.tsv", "CABBAGE\t100\t0\t0\t0\t0\nHOE\t120\t30\t0\t5\t0\n");
        Write("tables/shop-ids.tsv", "left\tCABBAGE\nright\tHOE\nequipment\tHOE\n");
        // Both pictures are exactly the 80 x 54 that the layout allows, so the good set also shows
        // that the limit itself is accepted.
        images +=
            "IMAGE_SHOP_ITEM_CABBAGE\tGame\tData\\Images\\Shop\\Items\\cabbage\t80\t54\tshopitem:cabbage\n"
            "IMAGE_SHOP_ITEM_HOE\tGame\tData\\Images\\Shop\\Items\\hoe\t80\t54\tshopitem:hoe\n";
        strings["MARKET CABBAGE NAME"] = "Cabbage";
        strings["MARKET CABBAGE DESCRIPTION"] = "Seeds for the vegetable beds.";
        strings["MARKET HOE NAME"] = "Hoe";
        strings["MARKET HOE DESCRIPTION"] = "The girl hoes faster.";
        strings["BUY HINT"] = "Buy it!";
    }
};

TEST_F(MarketTest, EveryItemOfTheShopHasItsRecordTextsAndPicture)
{
    WriteMarket();
    const ToolRun checked = MakeAndValidate();
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    // HOE stands in two of the shop's lists but has one record, and it is the records that are
    // counted.
    EXPECT_NE(checked.out.find("2 market items"), std::string::npos) << checked.out;
    // The file as the shop reads it: the root "Market", one element per id.
    Vesk::XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(Stage() + "data/properties/market.xml"));
    std::map<std::string, std::string> prices;
    Vesk::XMLElement e;
    while (parser.NextElement(&e))
        if (e.mType == Vesk::XMLElement::TYPE_START && e.mSection == u"Market")
            prices[Vesk::WStringToString(e.mValue)] = Vesk::WStringToString(e.mAttributes[u"price"]);
    // Comparing the whole map also catches an extra element or a missing price, which would read
    // as an empty string. The ids are lower case here though the table writes them in capitals.
    EXPECT_EQ(prices, (std::map<std::string, std::string>{{"cabbage", "100"}, {"hoe", "120"}}));
}

TEST_F(MarketTest, AMissingRecordTextOrPictureIsAFault)
{
    ExpectFaults(
        {{"tables/shop-ids.tsv", "left\tCABBAGE\nright\tHOE\nright\tGLOVES\n", "has no record of GLOVES"}},
        [&] {
            WriteBase();
            WriteMarket();
        });
    // A description that overflows its two lines, a picture too large for the cell.
    WriteBase();
    WriteMarket();
    // Two lines fill the place; this takes four.
    strings["MARKET HOE DESCRIPTION"] = "The girl hoes the beds faster, so much faster that this text goes "
                                        "on and on and does not fit its box, "
                                        "however small the letters are made, because it also tells the whole "
                                        "story of the hoe and of the smith "
                                        "who made it in the village by the river.";
    // Cutting from the HOE row to the end works because WriteMarket appends that row last. The new
    // one is too wide and too high: 100 x 80 against 80 x 54.
    images = images.substr(0, images.find("IMAGE_SHOP_ITEM_HOE")) +
             "IMAGE_SHOP_ITEM_HOE\tGame\tData\\Images\\Shop\\Items\\hoe\t100\t80\tshopitem:hoe\n";
    // One run must report both faults, so the validator has to go on after the first one it meets.
    ToolRun checked = MakeAndValidate();
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_NE(checked.err.find("the shop's HOE: \"The girl hoes the beds faster"), std::string::npos)
        << checked.err;
    EXPECT_NE(checked.err.find("IMAGE_SHOP_ITEM_HOE is 100 x 80, larger than 80 x 54"), std::string::npos)
        << checked.err;
    // Without the text at all.
    WriteBase();
    WriteMarket();
    strings.erase("MARKET HOE NAME");
    checked = MakeAndValidate();
    EXPECT_NE(checked.err.find("no \"MARKET HOE NAME\""), std::string::npos) << checked.err;
    // A root that is not spelled "Market" gives the shop nothing.
    WriteBase();
    WriteMarket();
    ASSERT_EQ(Generate().exitCode, 0);
    std::string xml = Testing::TempFolder::Read(Stage() + "data/properties/market.xml");
    // Both tags are changed so that the file stays well formed; only the spelling of the root
    // differs, and the records inside are untouched.
    for (const char* tag : {"<Market>", "</Market>"})
        xml.replace(xml.find(tag), std::string(tag).size(), tag[1] == '/' ? "</market>" : "<market>");
    folder.Write("stage/data/properties/market.xml", xml);
    Pack();
    EXPECT_NE(Validate().err.find("has no record of CABBAGE"), std::string::npos);
}

// ---- The briefings and the comic pages ----

class BriefingsTest : public ScreenContentTest
{
protected:
    // A text given here replaces the row of level 7; when it is empty, all sixty rows are the good
    // one.
    void WriteBriefings(const std::string& row7 = "")
    {
        std::ostringstream table;
        for (int level = 1; level <= 60; ++level)
        {
            if (level == 7 && !row7.empty())
                table << row7 << "\n";
            else
                table << level << "\tpumpkins\tNeedWater,Coins!,Coins\n";
            // The key carries the plain number, as in "BRIEFING 7", while the generated file has
            // two digits, brief07.xml.
            strings["BRIEFING " + std::to_string(level)] = "Grow pumpkins and sell them.";
        }
        Write("briefings.tsv", table.str());
        Write("pictures.tsv",
              "Data\\Images\\Help\\NeedWater\t120\t100\tvignette meadow | bubble:water @ 40 10 40 40\n"
              "Data\\Images\\Help\\Coins\t120\t100\tvignette paper | mark:coins @ 30 20 60 60\n");
        // The third column is the key of the balloon's text, which is why COMIX 11 is added below.
        Write("tables/comix-pages.tsv",
              "0\tData\\Images\\Comix\\ComixPage01\tCOMIX 11\t45\t34\t210\t49\t18\t15\t0\n");
        strings["COMIX 11"] = "Summer at last!";
    }
};

TEST_F(BriefingsTest, BriefingFilesNameTheirPicturesAndArrows)
{
    WriteBriefings();
    const ToolRun checked = MakeAndValidate();
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_NE(checked.out.find("60 briefings"), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("1 comic pages"), std::string::npos) << checked.out;
    // As the briefing reads it: the pictures in order, "noarrow" after the one without an arrow.
    Vesk::XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(Stage() + "data/properties/brief07.xml"));
    std::vector<std::string> row;
    Vesk::XMLElement e;
    while (parser.NextElement(&e))
        if (e.mType == Vesk::XMLElement::TYPE_START && e.mSection == u"briefing")
            row.push_back(Vesk::WStringToString(e.mValue) + " " +
                          Vesk::WStringToString(e.mAttributes[u"file"]));
    // The row "NeedWater,Coins!,Coins" gives three pictures and four elements, since the
    // exclamation mark becomes a noarrow after its picture. That element has no file attribute, so
    // its entry ends with the space alone.
    EXPECT_EQ(row, (std::vector<std::string>{"image NeedWater", "image Coins", "noarrow ", "image Coins"}));
}

TEST_F(BriefingsTest, RowsPicturesAndTextsOutOfTheirPlacesAreFaults)
{
    const std::vector<Case> cases = {
        {"briefings.tsv", "", "properties\\brief01.xml is missing"},
    };
    ExpectFaults(cases, [&] {
        WriteBase();
        WriteBriefings();
    });
    struct Row
    {
        std::string row;
        std::string fault;
    };
    // The first row names a picture that exists, five times over, so only the count is at fault.
    // The second has a fitting count but names a picture that pictures.tsv does not make.
    const Row rows[] = {
        {"7\tmany\tCoins,Coins,Coins,Coins,Coins", "5 pictures, where a briefing shows one to four"},
        {"7\tnone\tNowhere", "the picture Data\\Images\\Help\\Nowhere does not load"},
    };
    for (const Row& r : rows)
    {
        WriteBase();
        WriteBriefings(r.row);
        const ToolRun checked = MakeAndValidate();
        EXPECT_EQ(checked.exitCode, 1) << r.fault;
        EXPECT_NE(checked.err.find(r.fault), std::string::npos) << r.fault << "\n" << checked.err;
    }
    // Texts too long for the briefing's place and for the comic's balloon.
    WriteBase();
    WriteBriefings();
    // Three lines fill either place; these take five.
    strings["BRIEFING 12"] =
        "Grow pumpkins and sell them, and then grow more of them and sell those too, until the "
        "sun goes down over the fields and the farm, and then go on growing pumpkins by the "
        "light of the moon, and sell those at the market in the morning before the bell.";
    strings["COMIX 11"] =
        "Summer at last! Off to Grandpa's farm at Hollowmere, far away in the green hills, "
        "with the bags, the bicycle, the kite and a basket of sandwiches for the long road.";
    const ToolRun checked = MakeAndValidate();
    // The message quotes the text from its start, so matching the opening words is enough to show
    // which text overflowed.
    EXPECT_NE(checked.err.find("properties\\brief12.xml: \"Grow pumpkins"), std::string::npos)
        << checked.err << checked.out;
    EXPECT_NE(checked.err.find("COMIX 11: \"Summer at last!"), std::string::npos) << checked.err;
}

} // namespace

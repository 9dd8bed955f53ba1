// Level definitions and their files: the defaults, globals.xml read under a level's own file,
// goal names, needs counted under the adult's name, the pests' target names, times in ticks and
// growth phases, values that are no number or leave the 32-bit range, bonus-game names that are
// not plain, damaged and missing files, the day's length after failed attempts, and the kept
// fuzzing finds.
#include "gameplay/LevelData.h"

#include "engine/core/String.h"
#include "game/data/Player.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Drives the reader through real files: a test writes XML into a scratch folder, loads it into a
// LevelData and checks the fields. Several loads into one record pile up as globals.xml and a
// level's own file do in the game, so the order of the calls matters.
class LevelDataTest : public ::testing::Test
{
protected:
    // Writes the file into the scratch folder and returns its path for the reader.
    String Write(const std::string& name, const std::string& xml)
    {
        folder.Write(name, xml);
        return WidenString(folder.Str() + name);
    }
    // The file is read at once, so a later call may overwrite the same name without touching what
    // the record already holds.
    void LoadText(LevelData& data, const std::string& xml, const std::string& name = "level.xml")
    {
        data.Load(Write(name, xml));
    }

    Testing::TempFolder folder;
};

// Delays are held in ticks, a hundred to one unit of the file, so a ThrowDelay of 1000 is what
// throwdelay="10" would give.
void ExpectDefaultPest(const PestSettings& pest)
{
    EXPECT_TRUE(pest.TargetNames.Count() == 0);
    EXPECT_EQ(pest.ThrowDelay, 1000);
    EXPECT_EQ(pest.MinDelay, 500);
    EXPECT_EQ(pest.MaxDelay, 1000);
    EXPECT_EQ(pest.Count, 2);
    EXPECT_EQ(pest.EatCount, 1);
    EXPECT_EQ(pest.TrackId, 1);
    EXPECT_EQ(pest.Wild, 0);
}

// Leaves out LevelIndex, which is not a value of the file; a fresh record has -1 there until a map
// point is loaded.
void ExpectDefaults(const LevelData& data)
{
    for (int kind = 0; kind < kGoalKinds; ++kind)
    {
        EXPECT_EQ(data.GoalTargets[kind], 0) << kind;
        EXPECT_EQ(data.InitialGoalTargets[kind], 0) << kind;
    }
    EXPECT_EQ(data.Money, 0);
    EXPECT_EQ(data.Time, 180);
    EXPECT_EQ(data.FailValue, 25);
    EXPECT_EQ(data.FailMood, 25);
    EXPECT_EQ(data.AnimalWait, 20);
    EXPECT_TRUE(data.MiniGameName.empty());
    EXPECT_EQ(data.Background, 1);
    EXPECT_EQ(data.Remind, 25);
    EXPECT_EQ(data.MoneyPerSecond, 4);
    ExpectDefaultPest(data.RavenSettings);
    ExpectDefaultPest(data.HareSettings);
    for (const AnimalTiming& timing : data.AnimalTimings)
    {
        EXPECT_EQ(timing.EatDelay, 2000);
        EXPECT_EQ(timing.DrinkDelay, 1000);
        EXPECT_EQ(timing.EatCount, 1);
        EXPECT_EQ(timing.WaitDelay, 12000);
    }
    for (const PlantTiming& timing : data.PlantTimings)
    {
        EXPECT_EQ(timing.Phase1, 250);
        EXPECT_EQ(timing.Phase2, 250);
        EXPECT_EQ(timing.Phase3, 250);
        EXPECT_EQ(timing.WaterDelay, 6000);
        EXPECT_EQ(timing.HoeDelay, 6000);
        EXPECT_EQ(timing.HandDelay, 6000);
    }
    EXPECT_EQ(data.NeedItems.Count(), 0);
    EXPECT_TRUE(data.NeededNames.empty());
}

TEST_F(LevelDataTest, FilesThatGiveNothingLeaveTheDefaults)
{
    LevelData fresh;
    ExpectDefaults(fresh);
    EXPECT_EQ(fresh.LevelIndex, -1);

    // Values count only under a root named level. An empty file and an unknown element change
    // nothing either, and none of these stops the test from finding a full set of defaults.
    for (const char* xml : {"<level/>", "<level></level>", "", "<level><unknown value=\"5\"/></level>",
                            "<other><goal breads=\"5\"/><time value=\"9\"/></other>"})
    {
        LevelData data;
        LoadText(data, xml);
        ExpectDefaults(data);
    }
    LevelData missing;
    missing.Load(WidenString(folder.Str() + "no-such-level.xml"));
    ExpectDefaults(missing);
}

TEST_F(LevelDataTest, EveryValueReachesItsTarget)
{
    LevelData data;
    LoadText(data,
             "<level>"
             "<goal pumpkins=\"3\" money=\"500\" whitegoat=\"2\" threads=\"4\"/>"
             "<money value=\"120\"/>"
             "<time value=\"240\" failvalue=\"10\" failmood=\"30\" remind=\"15\" moneypersecond=\"6\"/>"
             "<animalwait value=\"35\"/><background value=\"3\"/><minigame file=\"Catch\"/>"
             "<raven throwdelay=\"7\" mindelay=\"4\" maxdelay=\"9\" count=\"3\" eatcount=\"2\" grain=\"1\"/>"
             "<hare throwdelay=\"2\" mindelay=\"3\" maxdelay=\"4\" count=\"1\" trackid=\"2\" wild=\"1\"/>"
             "<cow eatdelay=\"25\" drinkdelay=\"12\" eatcount=\"3\" waitdelay=\"90\"/>"
             "<flower phase1=\"60\" phase2=\"120\" phase3=\"30\" waterdelay=\"50\" hoedelay=\"40\""
             " handdelay=\"20\"/>"
             "</level>");
    // Targets are indexed by kind number: pumpkins 0, whitegoat 37, threads 31. The initial
    // targets are a second copy, taken when the file has been read.
    EXPECT_EQ(data.GoalTargets[0], 3);
    EXPECT_EQ(data.GoalTargets[kMoneyGoalKind], 500);
    EXPECT_EQ(data.GoalTargets[37], 2);
    EXPECT_EQ(data.GoalTargets[31], 4);
    EXPECT_EQ(data.InitialGoalTargets[kMoneyGoalKind], 500);
    EXPECT_EQ(data.Money, 120);
    EXPECT_EQ(data.Time, 240);
    EXPECT_EQ(data.FailValue, 10);
    EXPECT_EQ(data.FailMood, 30);
    EXPECT_EQ(data.Remind, 15);
    EXPECT_EQ(data.MoneyPerSecond, 6);
    EXPECT_EQ(data.AnimalWait, 35);
    EXPECT_EQ(data.Background, 3);
    EXPECT_EQ(data.MiniGameName, u"catch") << "the bonus game's name is lower-cased";

    const PestSettings& raven = data.RavenSettings;
    // Pest and animal delays are multiplied by 100, so 7 becomes 700 and 25 becomes 2500. Counts,
    // the track and the wild flag are kept as written.
    EXPECT_EQ(raven.ThrowDelay, 700);
    EXPECT_EQ(raven.MinDelay, 400);
    EXPECT_EQ(raven.MaxDelay, 900);
    EXPECT_EQ(raven.Count, 3);
    EXPECT_EQ(raven.EatCount, 2);
    // A pest attribute that is not one of its settings, like grain here, names a target.
    ASSERT_EQ(raven.TargetNames.Count(), 1);
    EXPECT_EQ(raven.TargetNames[0], u"grain");
    const PestSettings& hare = data.HareSettings;
    EXPECT_EQ(hare.ThrowDelay, 200);
    EXPECT_EQ(hare.MinDelay, 300);
    EXPECT_EQ(hare.MaxDelay, 400);
    EXPECT_EQ(hare.Count, 1);
    EXPECT_EQ(hare.TrackId, 2);
    EXPECT_EQ(hare.Wild, 1);

    const AnimalTiming& cow = data.AnimalTimings[FindAnimalTiming(u"cow")];
    // The position in the table is pinned as well as the values, since it is the index into
    // AnimalTimings; the same goes for flower below.
    EXPECT_EQ(FindAnimalTiming(u"cow"), 4);
    EXPECT_EQ(cow.EatDelay, 2500);
    EXPECT_EQ(cow.DrinkDelay, 1200);
    EXPECT_EQ(cow.EatCount, 3);
    EXPECT_EQ(cow.WaitDelay, 9000);
    const PlantTiming& flower = data.PlantTimings[FindPlantTiming(u"flower")];
    EXPECT_EQ(FindPlantTiming(u"flower"), 8);
    // Phases are scaled by 10 / 6, not by 100: 60 gives 100, 120 gives 200 and 30 gives 50. The
    // three delays after them use the factor 100.
    EXPECT_EQ(flower.Phase1, 100);
    EXPECT_EQ(flower.Phase2, 200);
    EXPECT_EQ(flower.Phase3, 50);
    EXPECT_EQ(flower.WaterDelay, 5000);
    EXPECT_EQ(flower.HoeDelay, 4000);
    EXPECT_EQ(flower.HandDelay, 2000);
}

TEST_F(LevelDataTest, EveryGoalNameSetsItsKind)
{
    // Many goals answer to a singular and a plural name, which must land on the same kind. The
    // kinds run from 0 to 37, with money apart at 99.
    struct Case
    {
        const char* name;
        int kind;
    } cases[] = {
        {"pumpkins", 0},    {"cabbages", 1},      {"watermelons", 2},  {"melons", 3},
        {"apples", 4},      {"apple", 4},         {"pears", 5},        {"pear", 5},
        {"plums", 6},       {"plum", 6},          {"peaches", 7},      {"peach", 7},
        {"gooses", 8},      {"gooseeggs", 9},     {"sheeps", 10},      {"wool", 11},
        {"goats", 12},      {"goatmilk", 13},     {"hens", 14},        {"heneggs", 15},
        {"breads", 16},     {"honey", 17},        {"honeypies", 18},   {"turkeys", 19},
        {"cows", 20},       {"cowmilk", 21},      {"sourcream", 22},   {"cheese", 23},
        {"melonpies", 24},  {"melonpie", 24},     {"applepies", 25},   {"applepie", 25},
        {"plumpies", 26},   {"plumpie", 26},      {"pumpkinpies", 27}, {"pumpkinpie", 27},
        {"brownwool", 28},  {"brownwools", 28},   {"peachcurds", 29},  {"peachcurd", 29},
        {"scarfs", 30},     {"scarf", 30},        {"threads", 31},     {"woolmittens", 32},
        {"woolmitten", 32}, {"pearyoghurts", 33}, {"pearyoghurt", 33}, {"turkeyeggs", 34},
        {"turkeyegg", 34},  {"brownsheeps", 35},  {"brownsheep", 35},  {"browncows", 36},
        {"browncow", 36},   {"whitegoats", 37},   {"whitegoat", 37},   {"money", 99},
    };
    for (const Case& c : cases)
    {
        LevelData data;
        LoadText(data, std::string("<level><goal ") + c.name + "=\"7\"/></level>");
        // Looks at the whole array, so a name that also set a second kind would be caught.
        for (int kind = 0; kind < kGoalKinds; ++kind)
            EXPECT_EQ(data.GoalTargets[kind], kind == c.kind ? 7 : 0) << c.name << " kind " << kind;
    }
}

TEST_F(LevelDataTest, OfTwoNamesForOneGoalTheLaterInNameOrderWins)
{
    LevelData data;
    // The attributes are applied in ascending order of their names, not in document order.
    LoadText(data,
             "<level><goal apples=\"5\" apple=\"3\" plum=\"9\" plums=\"2\"/><Goal PEACH=\"4\"/></level>");
    // "apple" sorts before "apples", so the 5 is applied last and stays although the 3 stands
    // later in the text. For plums the two orders agree and 2 stays.
    EXPECT_EQ(data.GoalTargets[4], 5);
    EXPECT_EQ(data.GoalTargets[6], 2);
    EXPECT_EQ(data.GoalTargets[7], 4) << "names in any letter case";

    // Name order holds within one element; separate elements are applied as they come in the
    // document.
    LevelData later;
    LoadText(later, "<level><goal breads=\"5\"/><goal breads=\"8\"/></level>");
    EXPECT_EQ(later.GoalTargets[16], 8) << "later in the document wins";
}

TEST_F(LevelDataTest, TheLevelFileReadsOverGlobals)
{
    String globals = Write("globals.xml", "<level><time value=\"200\"/><money value=\"50\"/>"
                                          "<need><goose/></need><raven grain=\"1\" clover=\"1\"/></level>");
    String onlyGoals =
        Write("goals.xml", "<level><goal breads=\"6\"/><need><Goose/><bakery/></need></level>");
    LevelData data;
    // globals.xml has to go first: the second load overwrites single values it gives, such as
    // time, but adds to the needs and the target names.
    data.Load(globals);
    data.Load(onlyGoals);
    EXPECT_EQ(data.Time, 200);
    EXPECT_EQ(data.Money, 50);
    EXPECT_EQ(data.AnimalWait, 20) << "neither file gives it";
    EXPECT_EQ(data.Background, 1);
    EXPECT_EQ(data.GoalTargets[16], 6);
    ASSERT_EQ(data.NeedItems.Count(), 2);
    // Needs keep the order in which they were first named, so goose from globals.xml stays ahead
    // of bakery, and the second mention, written Goose, raises its count.
    EXPECT_EQ(data.NeedItems[0].name, u"goose");
    EXPECT_EQ(data.NeedItems[0].count, 2) << "a need in both files counts twice";
    EXPECT_EQ(data.NeedItems[1].name, u"bakery");
    EXPECT_EQ(data.NeedItems[1].count, 1);
    EXPECT_EQ(data.RavenSettings.TargetNames.Count(), 2) << "target names stay unless the level removes them";
}

TEST_F(LevelDataTest, YoungAnimalsAreNeededUnderTheirAdultsName)
{
    LevelData data;
    // lamb counts as sheep, gosling as goose and chicken as hen, in any letter case. Lamb and
    // SHEEP therefore make one entry with count 2, and five elements give four entries. The need
    // inside goal is no direct child of the root, so its cow is dropped.
    LoadText(data, "<level><need><lamb/><SHEEP/><gosling/><Windmill/><chicken/></need>"
                   "<goal><need><cow/></need></goal></level>");
    ASSERT_EQ(data.NeedItems.Count(), 4) << "an element nested deeper counts nowhere";
    EXPECT_EQ(data.NeedItems[0].name, u"sheep");
    EXPECT_EQ(data.NeedItems[0].count, 2);
    EXPECT_EQ(data.NeedItems[1].name, u"goose");
    EXPECT_EQ(data.NeedItems[2].name, u"windmill");
    EXPECT_EQ(data.NeedItems[3].name, u"hen");
    EXPECT_EQ(data.NeededNames.size(), 4u);
    // Find ignores letter case, but does not turn a young animal into its adult: that happens when
    // the file is read, and a caller has to ask for the adult.
    EXPECT_TRUE(data.Find(u"GOOSE"));
    EXPECT_TRUE(data.Find(u"goose"));
    EXPECT_FALSE(data.Find(u"gosling")) << "the young name itself is not needed";
    EXPECT_TRUE(data.Find(u"WindMill"));
    EXPECT_FALSE(data.Find(u"cow"));
    EXPECT_FALSE(data.Find(u"need"));
}

TEST_F(LevelDataTest, PestTargetsAreAddedByOneAndRemovedByAnyOtherNumber)
{
    // Every case starts from the targets grain and hay and then applies one level file on top.
    String globals = Write("globals.xml", "<level><raven grain=\"1\" hay=\"1\"/></level>");
    struct Case
    {
        const char* level;
        // The order is part of the expectation: a new name goes to the end, in lower case, and a
        // name that is already there is not added again. "yes" is no number and leaves grain
        // alone, while an empty value reads as 0 and removes hay.
        std::vector<String> targets;
    } cases[] = {
        {"<level><raven grain=\"0\"/></level>", {u"hay"}},
        {"<level><raven grain=\"2\"/></level>", {u"hay"}},
        {"<level><raven grain=\"-1\"/></level>", {u"hay"}},
        {"<level><raven grain=\"1\" Clover=\"1\"/></level>", {u"grain", u"hay", u"clover"}},
        {"<level><raven grain=\"yes\" hay=\"\"/></level>", {u"grain"}},
        {"<level><raven clover=\"0\"/></level>", {u"grain", u"hay"}},
    };
    for (const Case& c : cases)
    {
        LevelData data;
        data.Load(globals);
        LoadText(data, c.level);
        std::vector<String> targets(data.RavenSettings.TargetNames.begin(),
                                    data.RavenSettings.TargetNames.end());
        EXPECT_EQ(targets, c.targets) << c.level;
        // Both pests share the same settings type, so this makes sure the raven's names do not end
        // up with the hare.
        EXPECT_EQ(data.HareSettings.TargetNames.Count(), 0);
    }
}

TEST_F(LevelDataTest, NumbersAreDigitsWithAnOptionalMinus)
{
    // A value that is refused leaves the default count of 2, which tells it from one that is read
    // as 0. The empty text and a lone minus are read as 0; spaces, a plus sign or a decimal point
    // refuse the whole value.
    struct Case
    {
        const char* value;
        int count; // the raven count after reading, from 2
    } cases[] = {
        {"5", 5},
        {"", 0},
        {"-", 0},
        {"-3", -3},
        {"007", 7},
        {"1.5", 2},
        {" 4", 2},
        {"4 ", 2},
        {"+4", 2},
        {"four", 2},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 2},
        {"99999999999999999999", 2},
    };
    for (const Case& c : cases)
    {
        LevelData data;
        LoadText(data, std::string("<level><raven count=\"") + c.value + "\" mindelay=\"3\"/></level>");
        EXPECT_EQ(data.RavenSettings.Count, c.count) << '"' << c.value << '"';
        // Attributes are applied in name order, so mindelay comes after count and would be lost if
        // a refused count ended the element.
        EXPECT_EQ(data.RavenSettings.MinDelay, 300) << "the element's other attributes are still read";
    }
}

TEST_F(LevelDataTest, StoredTimesAndPhasesStayWithinTheirRange)
{
    // The limit applies to the product. 21474836 x 100 = 2147483600 still fits in 32 bits,
    // 21474837 x 100 does not, and the value is dropped so that the default stays. It is neither
    // cut to the limit nor allowed to wrap round.
    struct Case
    {
        const char* attribute;
        const char* value;
        // For phases the step that must fit is the multiplication by 10: 214748365 is refused
        // although dividing by 6 would bring it back into range. The division drops the fraction
        // towards zero, so 7 gives 70 / 6 = 11 and -7 gives -11.
        int stored;
    } cases[] = {
        {"waterdelay", "60", 6000},
        {"waterdelay", "21474836", 2147483600},
        {"waterdelay", "21474837", 6000},
        {"waterdelay", "-21474836", -2147483600},
        {"waterdelay", "-21474837", 6000},
        {"phase1", "150", 250},
        {"phase1", "7", 11},
        {"phase1", "-7", -11},
        {"phase1", "214748364", 357913940},
        {"phase1", "214748365", 250},
        {"phase1", "-214748364", -357913940},
        {"phase1", "-214748365", 250},
    };
    for (const Case& c : cases)
    {
        LevelData data;
        LoadText(data, std::string("<level><pumpkin ") + c.attribute + "=\"" + c.value + "\"/></level>");
        const PlantTiming& pumpkin = data.PlantTimings[FindPlantTiming(u"pumpkin")];
        int stored = std::string(c.attribute) == "phase1" ? pumpkin.Phase1 : pumpkin.WaterDelay;
        EXPECT_EQ(stored, c.stored) << c.attribute << "=" << c.value;
    }
    LevelData pest;
    LoadText(pest, "<level><hare throwdelay=\"30000000\" maxdelay=\"12\"/></level>");
    EXPECT_EQ(pest.HareSettings.ThrowDelay, 1000) << "3,000,000,000 ticks do not fit";
    // The refused throwdelay does not affect its neighbour: 12 x 100 = 1200 is stored.
    EXPECT_EQ(pest.HareSettings.MaxDelay, 1200);
}

TEST_F(LevelDataTest, AttributesOnTheWrongElementAreIgnored)
{
    LevelData data;
    // Most of these attributes are valid on some other element; each must count only where it
    // belongs. Two are meant to work: the lamb's eatdelay and the sheep's waitdelay, the latter in
    // mixed case.
    LoadText(data,
             "<level><lamb waitdelay=\"5\" eatdelay=\"3\"/><hen waitdelay=\"5\"/><Sheep WaitDelay=\"5\"/>"
             "<background file=\"x\"/><goal value=\"5\"/><money file=\"y\" failvalue=\"1\"/>"
             "<pumpkin eatdelay=\"1\"/><cow phase1=\"60\"/><time eatdelay=\"1\"/></level>");
    // A lamb has an eating delay but no waiting delay of its own to set, so one attribute of the
    // same element is ignored and the other gives 3 x 100 = 300. The hen ignores waitdelay too.
    EXPECT_EQ(data.AnimalTimings[FindAnimalTiming(u"lamb")].WaitDelay, 12000);
    EXPECT_EQ(data.AnimalTimings[FindAnimalTiming(u"lamb")].EatDelay, 300);
    EXPECT_EQ(data.AnimalTimings[FindAnimalTiming(u"hen")].WaitDelay, 12000);
    EXPECT_EQ(data.AnimalTimings[FindAnimalTiming(u"sheep")].WaitDelay, 500);
    EXPECT_TRUE(data.MiniGameName.empty());
    EXPECT_EQ(data.FailValue, 25);
    for (int kind = 0; kind < kGoalKinds; ++kind)
        EXPECT_EQ(data.GoalTargets[kind], 0);
    EXPECT_EQ(data.PlantTimings[FindPlantTiming(u"pumpkin")].Phase1, 250);
    // The eatdelay on pumpkin and on time must not reach an animal, so every timing but the lamb's
    // still has its default.
    for (int i = 0; i < kAnimalTimingKinds; ++i)
    {
        if (String(kAnimalTimingNames[i]) != u"lamb")
        {
            EXPECT_EQ(data.AnimalTimings[i].EatDelay, 2000) << i;
        }
    }
    EXPECT_EQ(data.Time, 180);
}

TEST_F(LevelDataTest, TheBonusGameNameMustBePlain)
{
    // The name is loaded over "old", so a refused one shows up as "old" surviving. Refused are the
    // names "." and "..", and those with a slash, a backslash, a colon or a tab. Two dots inside a
    // longer name are fine, and an empty name is accepted and clears the old one.
    struct Case
    {
        const char* file;
        const char16_t* stored;
    } cases[] = {
        {"Berries", u"berries"},
        {"", u""},
        {"..", u"old"},
        {".", u"old"},
        {"..\\..\\secret", u"old"},
        {"../x", u"old"},
        {"sub\\game", u"old"},
        {"\\root", u"old"},
        {"/etc/passwd", u"old"},
        {"c:game", u"old"},
        {"C:\\Windows\\game", u"old"},
        {"tab\tname", u"old"},
        {"two..dots", u"two..dots"},
    };
    for (const Case& c : cases)
    {
        LevelData data;
        // Written under another file name than the second text, as the game has it: globals.xml
        // first, then the level's own file.
        LoadText(data, "<level><minigame file=\"old\"/></level>", "globals.xml");
        LoadText(data, std::string("<level><minigame file=\"") + c.file + "\"/></level>");
        EXPECT_EQ(data.MiniGameName, c.stored) << c.file;
    }
}

TEST_F(LevelDataTest, MissingFilesOnlyRefreshTheInitialGoals)
{
    LevelData data;
    LoadText(data, "<level><goal breads=\"5\"/><time value=\"90\"/></level>");
    // Changed by hand to tell the two arrays apart. If the missing file left everything alone, the
    // initial target would still be 5; it becomes 1 because Load copies the current targets even
    // when there is nothing to read.
    data.GoalTargets[16] = 1;
    EXPECT_FALSE(data.Load(WidenString(folder.Str() + "absent.xml")).Failed())
        << "a level may do without a file of its own";
    EXPECT_EQ(data.GoalTargets[16], 1);
    EXPECT_EQ(data.InitialGoalTargets[16], 1);
    EXPECT_EQ(data.Time, 90);
}

TEST_F(LevelDataTest, ASyntaxErrorKeepsWhatWasReadBeforeItAndIsAnswered)
{
    LevelData data;
    const GameFileProblem problem = data.Load(
        Write("level.xml", "<level>\n<goal breads=\"5\"/>\n<time value=\"90\"/>\n<money value=\"7\"\n"
                           "<background value=\"2\"/>\n</level>\n"));
    EXPECT_EQ(problem.file, folder.Str() + "level.xml");
    EXPECT_EQ(problem.error, u"Unexpected '<'");
    EXPECT_EQ(problem.line, 5);
    EXPECT_EQ(data.GoalTargets[16], 5);
    // The initial targets are copied after a failed read as well, so they agree with the goals
    // that did arrive.
    EXPECT_EQ(data.InitialGoalTargets[16], 5);
    EXPECT_EQ(data.Time, 90);
    EXPECT_EQ(data.Background, 1) << "nothing after the damage is read";

    // Cut short inside a tag, and between two elements with the root still open.
    LevelData cut;
    // The text ends inside the hen tag, so goose, whose element was complete, is the one need that
    // counts.
    EXPECT_EQ(cut.Load(Write("cut.xml", "<level><goal breads=\"5\"/><need><goose/><hen")).error,
              u"Unexpected End of File");
    // Every element here is complete except the root, and that alone is reported as an error.
    EXPECT_EQ(LevelData().Load(Write("open.xml", "<level>\n<goal breads=\"5\"/>\n")).error,
              u"Unexpected End of File");
    EXPECT_EQ(cut.GoalTargets[16], 5);
    ASSERT_EQ(cut.NeedItems.Count(), 1);
    EXPECT_EQ(cut.NeedItems[0].name, u"goose");
}

TEST_F(LevelDataTest, TheDayGrowsWithEveryFailedAttempt)
{
    // Each failure adds failValue per cent of the time, rounded to whole seconds before it is
    // multiplied: 25 per cent of 90 is 22.5, taken as 23, so one failure gives 113 and two give 90
    // + 46 = 136, not 135. The additions do not compound. The last row, 2000000000 + 5 x
    // 2000000000, is held at the largest 32-bit value.
    struct Case
    {
        int time;
        int failValue;
        int failures; // 0: no entry for the level
        int day;
    } cases[] = {
        {100, 25, 1, 125}, {90, 25, 1, 113},  {90, 25, 2, 136},
        {180, 25, 1, 225}, {180, 25, 2, 270}, {180, 25, 0, 180},
        {90, 0, 3, 90},    {60, 10, 4, 84},   {2000000000, 100, 5, 2147483647},
    };
    for (const Case& c : cases)
    {
        LevelData data;
        data.Time = c.time;
        data.FailValue = c.failValue;
        // Picks the entry of failCounts that is used; the level's failures are looked up by this
        // index, not by the number in the file name.
        data.LevelIndex = 7;
        gc<Player> player(new Player(nullptr));
        if (c.failures > 0)
            player->current->failCounts[7] = c.failures;
        player->current->failCounts[6] = 9; // another level's failures change nothing
        EXPECT_EQ(data.GetDayTime(player), c.day) << c.time << " s, " << c.failValue << " %, " << c.failures;
    }
    LevelData data;
    // Without a player there are no failures to count, so the plain default time comes back.
    EXPECT_EQ(data.GetDayTime(gc<Player>()), 180);
}

TEST_F(LevelDataTest, MapPointsReadGlobalsThenTheirOwnFile)
{
    // Map points count from 0 and file names from 1, padded to two digits: point 8 reads
    // level09.xml and point 10 reads level11.xml.
    EXPECT_EQ(LevelFileName(0), u"properties\\level01.xml");
    EXPECT_EQ(LevelFileName(8), u"properties\\level09.xml");
    EXPECT_EQ(LevelFileName(10), u"properties\\level11.xml");
    EXPECT_EQ(LevelFileName(59), u"properties\\level60.xml");

    folder.Write("properties/globals.xml", "<level><time value=\"150\"/><money value=\"10\"/></level>");
    folder.Write("properties/level11.xml", "<level><money value=\"80\"/></level>");
    folder.Write("properties/level09.xml", "<level><money value=\"90\"/></level>");
    const std::filesystem::path previous = std::filesystem::current_path();
    // LoadMapPoint builds paths relative to the current folder, so the whole process is moved into
    // the scratch folder while the loads run.
    std::filesystem::current_path(folder.Path());
    // These three records are read while both files are in order. The damage written further down
    // cannot change them, so they can be checked at the end.
    gc<LevelData> eleventh = LevelData::LoadMapPoint(10);
    gc<LevelData> ninth = LevelData::LoadMapPoint(8);
    gc<LevelData> first = LevelData::LoadMapPoint(0);
    GameFileProblem none;
    // The problem is an optional output: the three calls above do without it, and with undamaged
    // files it must stay empty.
    LevelData::LoadMapPoint(8, &none);
    // The first damaged file of the two is kept: here globals.xml, read before the level's own.
    folder.Write("properties/level09.xml", "<level><money value=\"90\"</level>");
    GameFileProblem own;
    LevelData::LoadMapPoint(8, &own);
    folder.Write("properties/globals.xml", "<level><time value=\"150\"/>");
    GameFileProblem both;
    LevelData::LoadMapPoint(8, &both);
    // Put back before the checks begin, since the current folder belongs to the process and later
    // tests would otherwise start in the scratch folder.
    std::filesystem::current_path(previous);
    EXPECT_FALSE(none.Failed());
    EXPECT_EQ(own.file, "properties\\level09.xml");
    EXPECT_TRUE(own.Failed());
    EXPECT_EQ(both.file, "properties\\globals.xml");
    EXPECT_EQ(eleventh->LevelIndex, 10);
    // The level's own 80 replaces the 10 from globals.xml, while the time, which level11.xml does
    // not give, stays at 150.
    EXPECT_EQ(eleventh->Money, 80);
    EXPECT_EQ(eleventh->Time, 150);
    EXPECT_EQ(ninth->LevelIndex, 8);
    EXPECT_EQ(ninth->Money, 90);
    EXPECT_EQ(first->LevelIndex, 0);
    EXPECT_EQ(first->Money, 10) << "without its own file a level plays with globals.xml";
}

// Every file the fuzzer kept, and hand-made damaged ones, read twice over one record as the map
// reads globals.xml and a level file: the reader finishes and the record keeps its rules.
TEST_F(LevelDataTest, DamagedFilesKeepTheRecordWhole)
{
    const std::filesystem::path fixtures =
        std::filesystem::path(HM_SOURCE_DIR) / "gameplay/tests/fixtures/levels";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fixtures))
    {
        ++files;
        LevelData data;
        String path = WidenString(entry.path().string());
        data.Load(path);
        // The second pass meets a record that is already filled, so it tests adding to existing
        // needs and targets as well as filling an empty record.
        data.Load(path);
        SCOPED_TRACE(entry.path().filename().string());
        // NeededNames is the lookup set for NeedItems. Equal sizes, together with the check that
        // each item's name is in the set, mean that the list holds no name twice.
        EXPECT_EQ(static_cast<int>(data.NeededNames.size()), data.NeedItems.Count());
        for (const NeedItem& need : data.NeedItems)
        {
            EXPECT_GE(need.count, 1);
            EXPECT_TRUE(data.NeededNames.count(need.name) == 1);
        }
        // Holds however early a file breaks off, because the copy is made at the end of every
        // Load.
        for (int kind = 0; kind < kGoalKinds; ++kind)
            EXPECT_EQ(data.InitialGoalTargets[kind], data.GoalTargets[kind]);
        // The same rule as for plain names, now on damaged input: a name that got through must not
        // be able to lead out of its folder.
        EXPECT_EQ(data.MiniGameName.find_first_of(u"\\/:"), String::npos);
        EXPECT_NE(data.MiniGameName, u"..");
        for (const PestSettings* pest : {&data.RavenSettings, &data.HareSettings})
        {
            // Compares every pair once. Reading the same file twice must not list a target twice.
            for (int i = 0; i < pest->TargetNames.Count(); ++i)
                for (int j = i + 1; j < pest->TargetNames.Count(); ++j)
                    EXPECT_NE(pest->TargetNames[i], pest->TargetNames[j]);
        }
    }
    // An empty folder would let the loop pass without checking anything. A folder that does not
    // exist makes the iterator throw, which fails the test as well.
    EXPECT_GT(files, 0);
}

} // namespace

// The player file: its exact layout, reading it back in any letter case, the numbers it holds,
// and what a damaged or hostile file does (a clear refusal, never a half-read record saved
// over it). The committed fixtures are malformed files, some found by fuzzing the reader.
#include "game/data/Player.h"
#include "game/data/tests/support/SaveFolder.h"
#include "testing/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Saves and loads Player records through files in a scratch folder and compares both the bytes
// written and the fields read back. Lines and NewModeSection build the expected text, SaveAndRead
// gives the record a path, saves it and returns the file's bytes, and LoadText writes a given text
// and loads it. The tests go from the exact layout through tolerant reading to files that are
// refused and saves that fail. Levels count from 0 in memory and from 1 in the file, which many of
// the expected numbers depend on.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    // Every line ends in CR LF, and the comparisons are made byte for byte.
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

// The section of a mode record with the game's defaults and the given money, game money and
// open-level count.
std::string NewModeSection(const char* money = "0", const char* gameMoney = "0", const char* levels = "1")
{
    // The blanks after "count=" are part of the compared layout: they bring the opening quotes
    // into one column, so "lambs" takes eight and "whitegoatkids" none.
    return Lines({"\t<Items>",
                  "\t\t<pumpkin/>",
                  "\t</Items>",
                  "\t<DisabledLevels>",
                  "\t</DisabledLevels>",
                  "\t<GoldLevels>",
                  "\t</GoldLevels>",
                  "\t<FailLevels>",
                  "\t</FailLevels>",
                  "\t<NewItems>",
                  "\t</NewItems>",
                  "\t<goslings count=     \"0\"/>",
                  "\t<gooses count=       \"0\"/>",
                  "\t<lambs count=        \"0\"/>",
                  "\t<sheeps count=       \"0\"/>",
                  "\t<goatkids count=     \"0\"/>",
                  "\t<goats count=        \"0\"/>",
                  "\t<calfs count=        \"0\"/>",
                  "\t<cows count=         \"0\"/>",
                  "\t<chickens count=     \"0\"/>",
                  "\t<hens count=         \"0\"/>",
                  "\t<turkeykids count=   \"0\"/>",
                  "\t<turkeys count=      \"0\"/>",
                  "\t<brownlambs count=   \"0\"/>",
                  "\t<brownsheeps count=  \"0\"/>",
                  "\t<browncalfs count=   \"0\"/>",
                  "\t<browncows count=    \"0\"/>",
                  "\t<whitegoatkids count=\"0\"/>",
                  "\t<whitegoats count=   \"0\"/>"}) +
           "\t<money count=        \"" + money + "\"/>\r\n" + "\t<gamemoney count=    \"" + gameMoney +
           "\"/>\r\n" + "\t<levels count=       \"" + levels + "\"/>\r\n";
}

// The base fixture supplies the scratch folder, the path helpers and the captured debugOutput;
// this class adds the two round-trip helpers.
class PlayerFileTest : public GameDataTesting::SaveFolderTest
{
protected:
    // Saves the player to a file of the scratch folder and returns the file's bytes.
    std::string SaveAndRead(Player& player, const std::string& name = "player.xml")
    {
        player.filePath = Path(name);
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so cannot
        // stand in a method that returns a string.
        EXPECT_TRUE(player.Save());
        return Read(name);
    }
    // Hands back the result of Load instead of checking it, so that tests can expect a refusal
    // too.
    bool LoadText(Player& player, const std::string& text, const std::string& name = "given.xml")
    {
        temp.Write(name, text);
        return player.Load(Path(name));
    }
};

TEST_F(PlayerFileTest, ANewPlayersFile)
{
    Player player(nullptr);
    player.name = u"Ann";
    std::string expected =
        Lines({"<Player>", "\t<Name Value=       \"Ann\"/>", "\t<SoundVolume Value=\"1\"/>",
               "\t<MusicVolume Value=\"0.5\"/>", "\t<ShowHints Value=  \"true\"/>", "<Arcade>"}) +
        NewModeSection() + Lines({"</Arcade>", "<Casual>"}) + NewModeSection() +
        Lines({"</Casual>", "</Player>"});
    EXPECT_EQ(SaveAndRead(player), expected);

    Player read(nullptr);
    ASSERT_TRUE(read.Load(Path("player.xml")));
    EXPECT_EQ(read.name, u"Ann");
    // Loading also sets the record's path to the file that was read.
    EXPECT_EQ(read.filePath, Path("player.xml"));
    EXPECT_EQ(read.arcade.levels, 1);
    // Compares addresses: current has to point at this record's own arcade member, not at an equal
    // copy.
    EXPECT_EQ(read.current, &read.arcade);
}

TEST_F(PlayerFileTest, SnapshotsFollowTheLevelsLineInLevelOrder)
{
    Player player(nullptr);
    PlayerProgress& arcade = player.arcade;
    arcade.levels = 12;
    arcade.money.Set(250);
    arcade.gameMoney = 900;
    // The levels are stored out of order, so the order in the file cannot come from the calls.
    // Each snapshot has as many hens as its level number, which identifies it later; the last
    // value, 4, also remains the current inventory.
    for (int level : {9, 0, 4})
    {
        arcade.hens = level;
        arcade.StoreLevelStart(level);
    }
    std::string file = SaveAndRead(player);
    std::size_t levels = file.find("\t<levels count=       \"12\"/>\r\n");
    // The block name is the level plus one in two digits: level 0 is Saved01, level 4 is Saved05
    // and level 9 is Saved10.
    std::size_t first = file.find("<Saved01>\r\n");
    std::size_t fifth = file.find("<Saved05>\r\n");
    std::size_t tenth = file.find("<Saved10>\r\n");
    ASSERT_NE(levels, std::string::npos);
    // A block that is missing gives npos, the largest value, so it fails the comparison in which
    // it stands on the left.
    EXPECT_LT(levels, first);
    EXPECT_LT(first, fifth);
    EXPECT_LT(fifth, tenth);
    EXPECT_LT(tenth, file.find("</Arcade>"));
    EXPECT_EQ(file.find("<Saved", file.find("<Casual>")), std::string::npos);

    // A snapshot block holds the inventory only: no level lists, no money.
    std::size_t end = file.find("</Saved05>\r\n");
    std::string block = file.substr(fifth, end - fifth);
    EXPECT_NE(block.find("\t\t<pumpkin/>"), std::string::npos);
    EXPECT_NE(block.find("\t<hens count=         \"4\"/>"), std::string::npos);
    // The search is case-sensitive: "Levels" covers the three level lists, and "money" below also
    // covers "gamemoney".
    EXPECT_EQ(block.find("Levels"), std::string::npos);
    EXPECT_EQ(block.find("money"), std::string::npos);

    Player read(nullptr);
    ASSERT_TRUE(read.Load(Path("player.xml")));
    ASSERT_EQ(read.arcade.snapshots.size(), 3u);
    // The keys are levels counted from 0 again, so Saved01 is found under 0.
    EXPECT_EQ(read.arcade.snapshots.at(0)->hens, 0);
    EXPECT_EQ(read.arcade.snapshots.at(4)->hens, 4);
    EXPECT_EQ(read.arcade.snapshots.at(9)->hens, 9);
    // A snapshot carries no saved state of its own; only the mode record does.
    EXPECT_FALSE(read.arcade.snapshots.at(9)->savedState);
    EXPECT_EQ(read.arcade.GetMoney(), 250);
    EXPECT_EQ(read.arcade.money.t, 1.0f) << "a loaded amount does not animate";
    EXPECT_EQ(read.arcade.gameMoney, 900);
    EXPECT_EQ(read.arcade.levels, 12);
    EXPECT_EQ(read.arcade.hens, 4);
    EXPECT_EQ(read.arcade.savedState->hens, 4) << "the saved state starts equal to the inventory";
    // -1 means that no level is being replayed.
    EXPECT_EQ(read.arcade.replayedLevel, -1);
}

TEST_F(PlayerFileTest, LevelListsAndFailCountsAreOneBasedInTheFile)
{
    Player player(nullptr);
    player.casual.disabledLevels.Add(0);
    player.casual.disabledLevels.Add(11);
    player.casual.goldLevels.Add(59);
    // Set in falling order of level, yet written as 3 and then 12, because the map is walked by
    // key.
    player.casual.failCounts[11] = 3;
    player.casual.failCounts[2] = 1;
    std::string file = SaveAndRead(player);
    // Levels 0, 11 and 59 appear as 1, 12 and 60. An element name that starts with a digit is not
    // well-formed XML, so this file needs a reader that lets such names pass.
    EXPECT_NE(file.find(Lines({"\t<DisabledLevels>", "\t\t<1/>", "\t\t<12/>", "\t</DisabledLevels>",
                               "\t<GoldLevels>", "\t\t<60/>", "\t</GoldLevels>", "\t<FailLevels>",
                               "\t\t<3 Fails=\"1\"/>", "\t\t<12 Fails=\"3\"/>", "\t</FailLevels>"})),
              std::string::npos);

    Player read(nullptr);
    ASSERT_TRUE(read.Load(Path("player.xml")));
    EXPECT_EQ(read.casual.failCounts, (std::map<int, int>{{2, 1}, {11, 3}}));
    EXPECT_EQ(std::vector<int>(read.casual.disabledLevels.begin(), read.casual.disabledLevels.end()),
              (std::vector<int>{0, 11}));
    EXPECT_EQ(std::vector<int>(read.casual.goldLevels.begin(), read.casual.goldLevels.end()),
              std::vector<int>{59});
    // The lists of one mode must not turn up in the other.
    EXPECT_TRUE(read.arcade.failCounts.empty());
}

TEST_F(PlayerFileTest, VolumesAreWrittenWithTenDigits)
{
    Player player(nullptr);
    player.soundVolume = 0.3f;
    player.musicVolume = 1.0f;
    player.showHints = false;
    std::string file = SaveAndRead(player);
    // The float nearest to 0.3 is about 0.30000001192, which ten significant digits give as
    // 0.3000000119. Nine are enough to get the same float back, hence the exact comparison after
    // loading. Trailing zeros are dropped, so 1.0 is written as "1".
    EXPECT_NE(file.find("\t<SoundVolume Value=\"0.3000000119\"/>\r\n"), std::string::npos);
    EXPECT_NE(file.find("\t<MusicVolume Value=\"1\"/>\r\n"), std::string::npos);
    EXPECT_NE(file.find("\t<ShowHints Value=  \"false\"/>\r\n"), std::string::npos);

    Player read(nullptr);
    ASSERT_TRUE(read.Load(Path("player.xml")));
    EXPECT_EQ(read.soundVolume, 0.3f);
    EXPECT_EQ(read.musicVolume, 1.0f);
    EXPECT_FALSE(read.showHints);
}

TEST_F(PlayerFileTest, NamesKeepEveryCharacter)
{
    // The names cover markup characters and both quotes, Cyrillic with double blanks, a character
    // that takes two UTF-16 units, a tab and a line break. A standard XML reader turns a raw tab
    // or line break in an attribute into a blank, so the last two show that writer and reader
    // together prevent this.
    for (const String& name : {String(u"Ann \"<&>' x"), String(u"\u0410\u043d\u044f  two  spaces"),
                               String(u"\U0001F600 tab\there"), String(u"line\nbreak")})
    {
        Player player(nullptr);
        player.name = name;
        std::string file = SaveAndRead(player);
        Player read(nullptr);
        ASSERT_TRUE(read.Load(Path("player.xml"))) << file;
        EXPECT_EQ(read.name, name) << file;
    }
    Player player(nullptr);
    player.name = u"Ann \"<&>";
    EXPECT_NE(SaveAndRead(player).find("\"Ann &quot;&lt;&amp;&gt;\""), std::string::npos);

    // A NUL cannot stand in an XML file: it is left out rather than cutting the line short.
    player.name = String(u"A\0nn", 4);
    SaveAndRead(player);
    Player read(nullptr);
    ASSERT_TRUE(read.Load(Path("player.xml")));
    EXPECT_EQ(read.name, u"Ann");
}

TEST_F(PlayerFileTest, AReplayIsSavedWithTheLatestInventory)
{
    Player player(nullptr);
    PlayerProgress& arcade = player.arcade;
    arcade.levels = 5;
    // Keeps the inventory from before the hoe and the gooses. Selecting level 1 later brings it
    // back, while the newer inventory has to be what reaches the file.
    arcade.StoreLevelStart(1);
    arcade.items.Add(u"hoe");
    arcade.gooses = 4;
    arcade.SelectLevel(1);
    ASSERT_EQ(arcade.replayedLevel, 1);
    arcade.items.Add(u"gloves"); // bought during the replay

    std::string file = SaveAndRead(player);
    // Cut before the snapshot of level 1, whose own item and count lines would otherwise be
    // searched as well.
    std::string section = file.substr(0, file.find("<Saved02>"));
    EXPECT_NE(section.find("\t\t<hoe/>"), std::string::npos);
    // Items bought during a replay belong to the replayed inventory and are not saved.
    EXPECT_EQ(section.find("gloves"), std::string::npos);
    EXPECT_NE(section.find("\t<gooses count=       \"4\"/>"), std::string::npos);
    // The replay goes on in memory.
    EXPECT_EQ(arcade.replayedLevel, 1);
    EXPECT_EQ(std::vector<String>(arcade.items.begin(), arcade.items.end()),
              (std::vector<String>{u"pumpkin", u"gloves"}));
    EXPECT_EQ(arcade.gooses, 0);

    Player read(nullptr);
    ASSERT_TRUE(read.Load(Path("player.xml")));
    // The replay itself is not stored; after loading, the player is back at the latest inventory.
    EXPECT_EQ(read.arcade.replayedLevel, -1);
    EXPECT_EQ(std::vector<String>(read.arcade.items.begin(), read.arcade.items.end()),
              (std::vector<String>{u"pumpkin", u"hoe"}));
    EXPECT_EQ(read.arcade.gooses, 4);
}

TEST_F(PlayerFileTest, NamesInAnyLetterCaseAreRead)
{
    Player player(nullptr);
    // Root, sections, attributes and item names are all in mixed case, and the items include one
    // that differs from another in case only.
    ASSERT_TRUE(LoadText(
        player, "<PLAYER>\n"
                "  <NAME VALUE=\"Bo\"/><soundVOLUME vAlUe=\"0,5\"/><ShowHints Value=\"FALSE\"/>\n"
                "  <ARCADE><ITEMS><Hoe/><pumpkin/><HOE/></ITEMS>\n"
                "    <NEWITEMS><Hoe/><hoe/></NEWITEMS>\n"
                "    <GoldLevels><3/></GoldLevels><FAILLEVELS><4 FAILS=\"2\"/><5 fails=\"0\"/></FAILLEVELS>\n"
                "    <Cows COUNT=\"7\"/><MONEY Count=\"12\"/><LEVELS count=\"70\"/>\n"
                "    <SAVED03><Hens Count=\"2\"/></SAVED03>\n"
                "  </ARCADE>\n"
                "</PLAYER>\n"));
    EXPECT_EQ(player.name, u"Bo");
    EXPECT_EQ(player.soundVolume, 0.5f) << "a decimal comma";
    EXPECT_FALSE(player.showHints);
    // The pumpkin comes first although the file lists the hoe before it, because a new record
    // already holds the pumpkin.
    EXPECT_EQ(std::vector<String>(player.arcade.items.begin(), player.arcade.items.end()),
              (std::vector<String>{u"pumpkin", u"hoe"}))
        << "an item listed twice is read once";
    EXPECT_EQ(player.arcade.newItems.Count(), 2) << "new items are read as often as listed";
    // The file's level 3 is level 2 in memory; likewise the failure count of level 4 is kept under
    // 3 and SAVED03 under 2.
    EXPECT_EQ(player.arcade.goldLevels.At(0), 2);
    EXPECT_EQ(player.arcade.failCounts, (std::map<int, int>{{3, 2}})) << "a count of 0 is not read";
    EXPECT_EQ(player.arcade.cows, 7);
    EXPECT_EQ(player.arcade.GetMoney(), 12);
    EXPECT_EQ(player.arcade.levels, 70) << "no bounds here; the map applies them";
    ASSERT_EQ(player.arcade.snapshots.count(2), 1u);
    EXPECT_EQ(player.arcade.snapshots.at(2)->hens, 2);
}

TEST_F(PlayerFileTest, UnreadableValuesArePassedOverAlone)
{
    Player player(nullptr);
    // Set to the opposite of a new record's default, so that a reset to the default would show.
    player.showHints = false;
    ASSERT_TRUE(LoadText(player,
                         "<Player><ShowHints Value=\"maybe\"/><MusicVolume Value=\"loud\"/>"
                         "<SoundVolume Value=\"7\"/>"
                         "<Casual><DisabledLevels><x1/><2/><-/><2/></DisabledLevels>"
                         "<FailLevels><y Fails=\"1\"/><3 Fails=\"many\"/><4 Fails=\"1\"/></FailLevels>"
                         "<hens count=\"lots\"/><cows/><geese count=\"9\"/><sheeps count=\" 4\"/>"
                         "<calfs count=\"-3\"/><lambs count=\"99999999999\"/>"
                         "</Casual></Player>"));
    EXPECT_FALSE(player.showHints) << "an unknown switch text leaves it as it was";
    EXPECT_EQ(player.musicVolume, 0.0f) << "a volume that is no number reads 0";
    EXPECT_EQ(player.soundVolume, 1.0f) << "a volume is held within 0 to 1";
    // "x1" is dropped, "2" becomes 1, "-" comes out as -1, and the second "2" is left out as
    // already listed.
    EXPECT_EQ(std::vector<int>(player.casual.disabledLevels.begin(), player.casual.disabledLevels.end()),
              (std::vector<int>{1, -1}));
    // Only the last entry has both a level number and a readable count: level 4, kept under 3.
    EXPECT_EQ(player.casual.failCounts, (std::map<int, int>{{3, 1}}));
    EXPECT_EQ(player.casual.hens, 0);
    EXPECT_EQ(player.casual.cows, 0);
    // A leading blank already makes a count unreadable, so " 4" leaves 0.
    EXPECT_EQ(player.casual.sheeps, 0);
    // A negative count is read as it stands; no lower bound is applied.
    EXPECT_EQ(player.casual.calfs, -3);
    // 99999999999 does not fit in an int, and the value is passed over rather than cut to the
    // largest int.
    EXPECT_EQ(player.casual.lambs, 0);
}

TEST_F(PlayerFileTest, ABadSnapshotNameSkipsThatSnapshotAlone)
{
    Player player(nullptr);
    // A snapshot name needs two digits and a level of at least 1, so Saved5, SavedXY, Saved and
    // Saved00 are skipped and only Saved07 is kept, under 6. Each hens count is different, so a
    // value that lands in the wrong record can be recognised.
    ASSERT_TRUE(LoadText(player,
                         "<Player><Name Value=\"Cy\"/><Arcade>"
                         "<Saved5><hens count=\"1\"/></Saved5>"
                         "<SavedXY><hens count=\"2\"/><Items><hoe/></Items></SavedXY>"
                         "<Saved><Saved07/></Saved>"
                         "<Saved00><hens count=\"3\"/></Saved00>"
                         "<Saved07><hens count=\"4\"/><Saved08><hens count=\"5\"/></Saved08></Saved07>"
                         "<hens count=\"6\"/></Arcade>"
                         "<Casual><levels count=\"3\"/></Casual></Player>"));
    EXPECT_EQ(player.name, u"Cy");
    ASSERT_EQ(player.arcade.snapshots.size(), 1u);
    // Stays 4: the block nested inside it must not overwrite its count with 5.
    EXPECT_EQ(player.arcade.snapshots.at(6)->hens, 4);
    EXPECT_TRUE(player.arcade.snapshots.at(6)->snapshots.empty()) << "a snapshot holds no snapshots";
    EXPECT_EQ(player.arcade.hens, 6);
    // The skipped SavedXY block holds a hoe. Its absence here shows that the contents of a skipped
    // block are passed over too; the hens count alone would not, since the later 6 replaces any
    // earlier value.
    EXPECT_EQ(std::vector<String>(player.arcade.items.begin(), player.arcade.items.end()),
              std::vector<String>{u"pumpkin"});
    // Reading goes on normally in the section after the bad names.
    EXPECT_EQ(player.casual.levels, 3);
}

// The malformed files kept as fixtures, and whether each is a player file that reads whole.
struct FixtureCase
{
    const char* file;
    bool loads;
};

// WithParamInterface adds only the parameter; the test base class already comes through
// PlayerFileTest, so TestWithParam would bring in a second one.
class DamagedPlayerFile : public PlayerFileTest, public ::testing::WithParamInterface<FixtureCase>
{
};

TEST_P(DamagedPlayerFile, IsRefusedOrReadsBackAsWritten)
{
    std::filesystem::path source =
        std::filesystem::path(HM_SOURCE_DIR) / "game/data/tests/fixtures" / GetParam().file;
    // Checked first, so that a missing fixture is not taken for a file that was refused.
    ASSERT_TRUE(std::filesystem::exists(source)) << source;
    std::string bytes = Testing::TempFolder::Read(source);
    Player player(nullptr);
    // Works on a copy in the scratch folder, so the committed fixture is never the file being
    // loaded.
    bool loaded = LoadText(player, bytes);
    EXPECT_EQ(loaded, GetParam().loads) << debugOutput;
    EXPECT_EQ(Read("given.xml"), bytes) << "reading never changes the file";
    if (!loaded)
    {
        EXPECT_NE(debugOutput.find("given.xml"), std::string::npos) << "a refusal says which file";
        return;
    }
    // What was read is written so that it reads back the same.
    std::string first = SaveAndRead(player, "first.xml");
    Player again(nullptr);
    ASSERT_TRUE(again.Load(Path("first.xml"))) << first;
    // Compared with the first save and not with the fixture, whose layout may differ from what the
    // writer produces. Two equal saves show that nothing more is lost or changed by another round.
    EXPECT_EQ(SaveAndRead(again, "second.xml"), first);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DamagedPlayerFile,
    ::testing::Values(
        FixtureCase{"player-truncated.xml", false}, FixtureCase{"player-mismatched-end.xml", false},
        FixtureCase{"player-not-a-player.xml", false}, FixtureCase{"player-empty.xml", false},
        FixtureCase{"player-binary.xml", false}, FixtureCase{"player-bad-utf8.xml", false},
        FixtureCase{"player-utf16.xml", false}, FixtureCase{"player-nested-snapshots.xml", false},
        FixtureCase{"player-extreme-numbers.xml", true}, FixtureCase{"player-nul-in-name.xml", true},
        FixtureCase{"player-markup-in-names.xml", true}, FixtureCase{"player-repeated-sections.xml", true},
        FixtureCase{"player-byte-order-marks.xml", true},
        FixtureCase{"player-fuzz-byte-order-mark-in-name.xml", true}),
    [](const ::testing::TestParamInfo<FixtureCase>& info) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so the dashes are replaced and
        // the extension is cut: "player-bad-utf8.xml" runs as "player_bad_utf8". The names must
        // stay unique within the suite.
        for (const char* c = info.param.file; *c != '\0' && *c != '.'; ++c)
            name += (*c == '-') ? '_' : *c;
        return name;
    });

TEST_F(PlayerFileTest, AMissingFileIsRefused)
{
    Player player(nullptr);
    EXPECT_FALSE(player.Load(Path("nobody.xml")));
    // A failed load must not leave an empty file behind.
    EXPECT_FALSE(Exists("nobody.xml"));
}

TEST_F(PlayerFileTest, AFailedWriteKeepsThePreviousFileAndSaysSo)
{
    Player player(nullptr);
    player.name = u"Ann";
    // This save has to succeed first, as its bytes are the previous file that the failed one must
    // keep.
    std::string before = SaveAndRead(player);
    player.name = u"Someone else";
    {
        // The file being written runs out of room at once, as on a full disk.
        Testing::FileSizeLimit full(0);
        // The limit object lives only inside this block, so it covers this one save.
        EXPECT_FALSE(player.Save());
    }
    // The old bytes still hold "Ann" although the record in memory has the new name.
    EXPECT_EQ(Read("player.xml"), before);
    EXPECT_NE(debugOutput.find("player.xml; the previous file is kept"), std::string::npos) << debugOutput;

    // A record without a file writes nothing.
    debugOutput.clear();
    player.filePath.clear();
    EXPECT_FALSE(player.Save());
    // The log was cleared above, so this text can only come from the save without a path.
    EXPECT_NE(debugOutput.find("no file"), std::string::npos);
    // A path that is a folder is refused.
    std::filesystem::create_directories(Native("folder.xml"));
    player.filePath = Path("folder.xml");
    EXPECT_FALSE(player.Save());
    // The refused save must also leave the folder in place and not put a file there.
    EXPECT_TRUE(std::filesystem::is_directory(Native("folder.xml")));
}

} // namespace

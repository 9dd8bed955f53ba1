// The high-score tables and scores.xml: the order of equal scores, the nine places, the file as
// written and read in any letter case, a file of 8-bit names read as Latin-1, damaged files set
// aside, failed writes that keep the old file, and the malformed files kept from fuzzing.
#include "profiles/scores/HighScoreTable.h"

#include "game/data/tests/support/SaveFolder.h"
#include "game/data/tests/support/StoppedWriter.h"
#include "testing/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

constexpr const char* kFile = "properties/scores.xml";
using Entries = std::vector<std::pair<std::u16string, int>>;

// Flattens a table into name and score pairs in table order, so that one comparison checks names,
// scores and ranking together.
Entries EntriesOf(const List<HighScoreTable::Item>& table)
{
    Entries entries;
    for (const HighScoreTable::Item& item : table)
        entries.emplace_back(item.name, item.score);
    return entries;
}

// Builds the exact bytes a written file must have: CRLF line ends, the arcade section before the
// casual one. Both arguments are whole lines already, so an empty string gives a section with
// nothing between its tags.
std::string FileOf(const std::string& arcade, const std::string& casual)
{
    return "<Scores>\r\n<Arcade>\r\n" + arcade + "</Arcade>\r\n<Casual>\r\n" + casual +
           "</Casual>\r\n</Scores>\r\n";
}

// Nothing is escaped or converted here: the name goes in as the bytes given, so a caller passes it
// as it stands in the file, with its entities and in the encoding the test is about.
std::string Line(const std::string& name, int score)
{
    return "\t<Player Name=\"" + name + "\" Score=\"" + std::to_string(score) + "\"/>\r\n";
}

class HighScoreTableTest : public GameDataTesting::SaveFolderTest
{
protected:
    // Every file in the save folder's "properties" folder.
    std::vector<std::string> PropertiesFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Native("properties")))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives the entries in no specified order, so they are sorted before
        // being compared with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(HighScoreTableTest, TheFileLivesInThePropertiesFolderOfTheSaveFolder)
{
    HighScoreTable scores;
    EXPECT_TRUE(std::filesystem::is_directory(Native("properties")));
    EXPECT_EQ(scores.FilePath(), Path("properties\\scores.xml"));
    EXPECT_FALSE(Exists(kFile)) << "nothing is written before a score or the end of the run";
}

TEST_F(HighScoreTableTest, EqualScoresKeepTheOrderInWhichTheyCame)
{
    HighScoreTable scores;
    ASSERT_TRUE(scores.Load());
    // ANN and BO tie at 100 in that order, CY with 250 goes above both, and DEE, the last 100, has
    // to land below the two that came before it.
    scores.AddScore(HighScoreTable::kArcade, u"ANN", 100);
    scores.AddScore(HighScoreTable::kArcade, u"BO", 100);
    scores.AddScore(HighScoreTable::kArcade, u"CY", 250);
    scores.AddScore(HighScoreTable::kArcade, u"DEE", 100);
    EXPECT_EQ(EntriesOf(scores.tables[0]),
              (Entries{{u"CY", 250}, {u"ANN", 100}, {u"BO", 100}, {u"DEE", 100}}));

    // And so they read back.
    HighScoreTable read;
    // The first table is still alive here, so the file read back was written by AddScore itself
    // and not at the table's end.
    ASSERT_TRUE(read.Load());
    EXPECT_EQ(EntriesOf(read.tables[0]), EntriesOf(scores.tables[0]));
}

TEST_F(HighScoreTableTest, ANinthPlaceTieIsDroppedAndTheFileStillWritten)
{
    HighScoreTable scores;
    ASSERT_TRUE(scores.Load());
    // The scores run from 900 for P0 down to 900 - 800 = 100 for P8, which fills the nine places
    // and leaves 100 as the score to tie with.
    for (int i = 0; i < 9; ++i)
        scores.AddScore(HighScoreTable::kCasual, u"P" + IntToString(i), 900 - 100 * i);
    ASSERT_EQ(scores.tables[1].Count(), 9);
    // With the file gone, finding it again below proves that the next AddScore wrote it, even
    // though that call leaves the table as it was.
    std::filesystem::remove(Native(kFile));

    scores.AddScore(HighScoreTable::kCasual, u"LATE", 100);
    EXPECT_EQ(scores.tables[1].Count(), 9);
    EXPECT_EQ(scores.tables[1].At(8).name, u"P8") << "the equal newcomer goes after the ninth and out";
    ASSERT_TRUE(Exists(kFile)) << "the file is written although nothing changed";
    EXPECT_EQ(Read(kFile).find("LATE"), std::string::npos);

    // A new first place moves the others down by one: P7 with 200 becomes the ninth and P8 with
    // 100 falls out.
    scores.AddScore(HighScoreTable::kCasual, u"TOP", 5000);
    EXPECT_EQ(scores.tables[1].At(0).name, u"TOP");
    EXPECT_EQ(scores.tables[1].At(8).name, u"P7") << "the old ninth is dropped";
    EXPECT_TRUE(scores.tables[0].Count() == 0) << "the other mode's table is untouched";
}

TEST_F(HighScoreTableTest, TheFileIsWrittenLineByLine)
{
    HighScoreTable scores;
    ASSERT_TRUE(scores.Load());
    // The casual score is added first although its section comes last in the file: the order of
    // the sections does not follow the order of the calls.
    scores.AddScore(HighScoreTable::kCasual, u"ZED", 7);
    scores.AddScore(HighScoreTable::kArcade, u"Ann \"& Bo\" <x>", 120);
    scores.AddScore(HighScoreTable::kArcade, u"\u00c5SA", -15);
    // An empty name is a valid entry, and its 0 ranks between 120 and -15, so negative scores are
    // sorted like the others and not refused.
    scores.AddScore(HighScoreTable::kArcade, u"", 0);
    // The quotes, the ampersand and the angle brackets have to come out as entities, and U+00C5 as
    // its two UTF-8 bytes C3 85.
    EXPECT_EQ(Read(kFile),
              FileOf(Line("Ann &quot;&amp; Bo&quot; &lt;x&gt;", 120) + Line("", 0) + Line("\xc3\x85SA", -15),
                     Line("ZED", 7)));

    HighScoreTable read;
    ASSERT_TRUE(read.Load());
    EXPECT_EQ(EntriesOf(read.tables[0]), (Entries{{u"Ann \"& Bo\" <x>", 120}, {u"", 0}, {u"\u00c5SA", -15}}));
    EXPECT_EQ(EntriesOf(read.tables[1]), (Entries{{u"ZED", 7}}));

    // Empty tables still have their sections.
    HighScoreTable empty(Path("properties\\empty.xml"));
    // This table was not loaded first: a direct call to Save writes all the same, unlike the write
    // at a table's end, which a later test shows to depend on Load.
    ASSERT_TRUE(empty.Save());
    EXPECT_EQ(Read("properties/empty.xml"), FileOf("", ""));
}

TEST_F(HighScoreTableTest, ASectionOfTwelveIsReadAsTheNineHighestAndWrittenAsNine)
{
    std::string arcade;
    // Since 5 and 12 share no factor, each value from 0 to 110 turns up once: 0, 50, 100, 30 and
    // so on. The nine highest are therefore 110 down to 30, and 20, 10 and 0 are cut.
    for (int i = 0; i < 12; ++i)
        arcade += Line("P" + std::to_string(i), (i * 5) % 12 * 10); // 0 to 110 in a scrambled order
    temp.Write(kFile, FileOf(arcade, ""));
    {
        HighScoreTable scores;
        ASSERT_TRUE(scores.Load());
        ASSERT_EQ(scores.tables[0].Count(), 9);
        EXPECT_EQ(scores.tables[0].At(0).score, 110);
        EXPECT_EQ(scores.tables[0].At(8).score, 30);
    } // the end of the run writes the tables
    std::string written = Read(kFile);
    std::size_t lines = 0;
    // Counts the entry tags; searching on from one past the last hit keeps the loop from finding
    // the same tag again.
    for (std::size_t at = written.find("<Player"); at != std::string::npos;
         at = written.find("<Player", at + 1))
        ++lines;
    EXPECT_EQ(lines, 9u);
    EXPECT_EQ(written.find(Line("P0", 0)), std::string::npos) << "the lowest are out";
}

TEST_F(HighScoreTableTest, EntriesAreReadInAnyLetterCaseAndAnyElementName)
{
    // The expected entries are listed in table order, highest score first, which can differ from
    // their order in the file.
    struct Case
    {
        const char* what;
        std::string file;
        Entries arcade;
        Entries casual;
    };
    // Among the scores that are no numbers, "12x" has a trailing letter, " 3" a leading space, and
    // 4294967296 is 2 to the power of 32, too big for an int; their entries vanish whole instead
    // of counting as 0. The lowest int is accepted, and is spelled -2147483647 - 1 because
    // 2147483648 by itself does not fit an int.
    const std::vector<Case> cases = {
        {"upper case", "<SCORES><ARCADE><PLAYER NAME=\"A\" SCORE=\"5\"/></ARCADE></SCORES>", {{u"A", 5}}, {}},
        {"lower case", "<scores><casual><player name=\"B\" score=\"6\"/></casual></scores>", {}, {{u"B", 6}}},
        {"any entry name",
         "<Scores><Arcade><Entry Name=\"C\" Score=\"1\"/><x Score=\"2\" Name=\"D\"/></Arcade></Scores>",
         {{u"D", 2}, {u"C", 1}},
         {}},
        // The group is an entry itself (with no name and no score); what it holds is not.
        {"only directly inside a section",
         "<Scores><Arcade><Group><Player Name=\"Deep\" Score=\"9\"/></Group><Player Name=\"E\" Score=\"1\"/>"
         "</Arcade><Player Name=\"Out\" Score=\"3\"/></Scores><Arcade><Player Name=\"Root\" "
         "Score=\"4\"/></Arcade>",
         {{u"E", 1}, {u"", 0}},
         {}},
        {"no score is 0, no name is empty",
         "<Scores><Arcade><Player Name=\"F\"/><Player Score=\"-2\"/><Player Name=\"G\" "
         "Score=\"\"/></Arcade></Scores>",
         {{u"F", 0}, {u"G", 0}, {u"", -2}},
         {}},
        {"scores that are not numbers are skipped",
         "<Scores><Casual><Player Name=\"H\" Score=\"12x\"/><Player Name=\"I\" Score=\"4294967296\"/>"
         "<Player Name=\"J\" Score=\" 3\"/><Player Name=\"K\" Score=\"-2147483648\"/><Player Name=\"L\" "
         "Score=\"1\"/>"
         "</Casual></Scores>",
         {},
         {{u"L", 1}, {u"K", -2147483647 - 1}}},
        {"two sections of one mode add up",
         "<Scores><Arcade><P Name=\"M\" Score=\"1\"/></Arcade><Arcade><P Name=\"N\" "
         "Score=\"2\"/></Arcade></Scores>",
         {{u"N", 2}, {u"M", 1}},
         {}},
        {"other attributes are ignored",
         "<Scores><Arcade><P Level=\"x\" Name=\"O\" Score=\"8\"/></Arcade></Scores>",
         {{u"O", 8}},
         {}},
        {"not a scores file", "<Settings><Player Value=\"Ann\"/></Settings>", {}, {}},
    };
    for (const Case& c : cases)
    {
        // The file is put in place before the table is made, since a loaded table writes the file
        // again at its end and the previous case would otherwise leave its own output for this
        // one.
        temp.Write(kFile, c.file);
        HighScoreTable scores;
        // Even the settings file has to load with success: sound XML without score sections means
        // empty tables, not damage.
        EXPECT_TRUE(scores.Load()) << c.what;
        EXPECT_EQ(EntriesOf(scores.tables[0]), c.arcade) << c.what;
        EXPECT_EQ(EntriesOf(scores.tables[1]), c.casual) << c.what;
        EXPECT_TRUE(scores.LastProblem().empty()) << c.what;
    }
}

TEST_F(HighScoreTableTest, ADamagedFileIsSetAsideAndTheTablesStartEmpty)
{
    // A whole file followed by a second root that breaks off inside an attribute. ANN has been
    // passed by the time the fault is reached, which makes the check for an empty table below
    // meaningful.
    const std::string damaged = FileOf(Line("ANN", 50), "") + "<Scores><Arcade><Player Name=\"BO";
    temp.Write(kFile, damaged);
    {
        HighScoreTable scores;
        EXPECT_FALSE(scores.Load());
        EXPECT_EQ(scores.tables[0].Count(), 0) << "nothing of a damaged file is kept";
        EXPECT_NE(debugOutput.find("scores.xml is damaged"), std::string::npos) << debugOutput;
        EXPECT_NE(debugOutput.find("set aside as"), std::string::npos) << debugOutput;
        // The copy is the only file left, so the damaged one was renamed and not duplicated, and
        // no new scores.xml exists before a score is added.
        EXPECT_EQ(PropertiesFiles(), std::vector<std::string>{"scores.xml.damaged-1"});
        EXPECT_EQ(Read("properties/scores.xml.damaged-1"), damaged) << "the damaged file is kept whole";

        // With the damaged file out of the way the table may write again, and the new file holds
        // this score alone, without ANN.
        scores.AddScore(HighScoreTable::kArcade, u"CY", 10);
    }
    EXPECT_EQ(Read(kFile), FileOf(Line("CY", 10), ""));

    // A second damaged file does not replace the first copy.
    temp.Write(kFile, "\xff\xfe<");
    HighScoreTable again;
    // The name ending in 1 is taken by the first copy, so this one has to get the next number.
    EXPECT_FALSE(again.Load());
    EXPECT_EQ(Read("properties/scores.xml.damaged-1"), damaged);
    EXPECT_EQ(Read("properties/scores.xml.damaged-2"), "\xff\xfe<");
}

TEST_F(HighScoreTableTest, AFileOfEightBitNamesIsReadAsLatinOneAndWrittenBackAsUtf8)
{
    // Names written one byte a character, as 8-bit text has them: no UTF-8 sequence.
    const std::string latin = FileOf(Line("JOS\xc9", 90) + Line("M\xdcLLER", 40), Line("\xc5SA", 7));
    temp.Write(kFile, latin);
    {
        HighScoreTable scores;
        // Falling back to Latin-1 counts as a successful load: it returns true, reports no problem
        // and sets nothing aside.
        EXPECT_TRUE(scores.Load()) << scores.LastProblem();
        EXPECT_EQ(EntriesOf(scores.tables[0]), (Entries{{u"JOS\u00c9", 90}, {u"M\u00dcLLER", 40}}));
        EXPECT_EQ(EntriesOf(scores.tables[1]), (Entries{{u"\u00c5SA", 7}}));
        EXPECT_TRUE(scores.LastProblem().empty());
        EXPECT_EQ(PropertiesFiles(), std::vector<std::string>{"scores.xml"}) << "nothing is set aside";
    }
    // Written back by the game as it writes every file, the names stay the same.
    EXPECT_EQ(Read(kFile),
              FileOf(Line("JOS\xc3\x89", 90) + Line("M\xc3\x9cLLER", 40), Line("\xc3\x85SA", 7)));
    // The second load goes through the UTF-8 form just written, so the same names have now come
    // through both encodings.
    HighScoreTable again;
    EXPECT_TRUE(again.Load());
    EXPECT_EQ(EntriesOf(again.tables[0]), (Entries{{u"JOS\u00c9", 90}, {u"M\u00dcLLER", 40}}));

    // A file whose UTF-8 is sound is never read the other way.
    temp.Write(kFile, FileOf(Line("JOS\xc3\x89", 5), ""));
    HighScoreTable utf8;
    EXPECT_TRUE(utf8.Load());
    // Read as Latin-1, the bytes C3 89 would give two characters. The single U+00C9 shows that
    // UTF-8 is tried first and kept when it is sound.
    EXPECT_EQ(EntriesOf(utf8.tables[0]), (Entries{{u"JOS\u00c9", 5}}));
}

TEST_F(HighScoreTableTest, ADamagedFileThatCannotBeSetAsideIsNeverWrittenOver)
{
    temp.Write(kFile, "<Scores><Arcade>");
    temp.Write("properties/scores.xml.damaged-1", "older");
    // The rename fails while the folder cannot be written.
    std::filesystem::permissions(Native("properties"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // A user such as root is not held by permission bits. The rename would then succeed and the
    // test would prove nothing, so it is skipped.
    if (::access(Native("properties").c_str(), W_OK) == 0)
    {
        // The rights are given back before the skip, which leaves the test at once; the folder
        // could not be emptied afterwards without them.
        std::filesystem::permissions(Native("properties"), std::filesystem::perms::owner_all);
        GTEST_SKIP() << "permissions do not hold for this user";
    }
    {
        HighScoreTable scores;
        EXPECT_FALSE(scores.Load());
        EXPECT_NE(scores.LastProblem().find("could not be set aside"), std::string::npos)
            << scores.LastProblem();
        // The folder can be written again before the score is added, so it is the table's own
        // refusal, and not the missing rights, that keeps the damaged file below.
        std::filesystem::permissions(Native("properties"), std::filesystem::perms::owner_all);
        scores.AddScore(HighScoreTable::kArcade, u"ANN", 3);
        EXPECT_EQ(scores.tables[0].Count(), 1) << "the table in memory still takes scores";
    }
    // By now both AddScore and the table's end have had their chance to write, and the damaged
    // text still stands.
    EXPECT_EQ(Read(kFile), "<Scores><Arcade>");
}

TEST_F(HighScoreTableTest, AFailedWriteKeepsTheOldFileAndTheTableInMemory)
{
    HighScoreTable scores;
    ASSERT_TRUE(scores.Load());
    scores.AddScore(HighScoreTable::kArcade, u"ANN", 10);
    const std::string before = Read(kFile);
    {
        // The limit lasts for this block only, so that just the write made by adding BO fails and
        // the checks after it run under normal conditions.
        Testing::FileSizeLimit full(0);
        scores.AddScore(HighScoreTable::kArcade, u"BO", 20);
    }
    EXPECT_EQ(Read(kFile), before);
    // The failed write does not take the score back: BO stays first in memory while the file still
    // holds ANN alone.
    EXPECT_EQ(EntriesOf(scores.tables[0]), (Entries{{u"BO", 20}, {u"ANN", 10}}));
    EXPECT_NE(scores.LastProblem().find("could not be written"), std::string::npos);
    EXPECT_NE(debugOutput.find("the previous file is kept"), std::string::npos) << debugOutput;
    EXPECT_EQ(PropertiesFiles(), std::vector<std::string>{"scores.xml"}) << "no temporary file is left";

    // A write stopped anywhere leaves the old file or the new one, whole.
    scores.tables[0].RemoveAt(0);
    const std::string after = FileOf(Line("ANN", 10), "");
    for (std::size_t bytes = 0; bytes <= after.size(); bytes += 7)
    {
        GameDataTesting::RunStoppedAfter(bytes, [&] { return scores.Save(); });
        const std::string now = Read(kFile);
        EXPECT_TRUE(now == before || now == after) << bytes << ": " << now;
    }
}

TEST_F(HighScoreTableTest, ATableThatWasNeverLoadedIsNotWrittenAtTheEnd)
{
    temp.Write(kFile, FileOf(Line("KEPT", 1), ""));
    {
        // Load is not called, so the tables are empty; writing them at the end of this block would
        // wipe out KEPT.
        HighScoreTable scores;
    }
    EXPECT_EQ(Read(kFile), FileOf(Line("KEPT", 1), ""));
}

TEST_F(HighScoreTableTest, WithoutAFileOfItsOwnTheDefaultFileIsRead)
{
    // The default is found through the archives and the working folder.
    Testing::TempFolder game;
    game.Write("properties/scores.xml", FileOf(Line("DEFAULT", 42), ""));
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is changed just around Load and put
    // back before anything is checked.
    std::filesystem::current_path(game.Path());
    HighScoreTable scores;
    // The result is kept and checked later, as a failed assertion here could leave the test with
    // the working folder still changed.
    bool read = scores.Load();
    std::filesystem::current_path(before);
    EXPECT_TRUE(read);
    EXPECT_EQ(EntriesOf(scores.tables[0]), (Entries{{u"DEFAULT", 42}}));

    // The save folder's own file wins once it exists.
    scores.AddScore(HighScoreTable::kCasual, u"MINE", 1);
    std::filesystem::current_path(game.Path());
    // Adding MINE has written the save folder's file. The working folder holds the default again
    // during this load, so both files can be found and the choice between them is what is tested.
    HighScoreTable own;
    read = own.Load();
    std::filesystem::current_path(before);
    EXPECT_TRUE(read);
    EXPECT_EQ(EntriesOf(own.tables[1]), (Entries{{u"MINE", 1}}));
    EXPECT_EQ(game.Read(game.Path() / "properties/scores.xml"), FileOf(Line("DEFAULT", 42), ""))
        << "the default file is never written";
}

TEST_F(HighScoreTableTest, OtherModesAreIgnored)
{
    HighScoreTable scores;
    ASSERT_TRUE(scores.Load());
    // The valid modes are the indexes 0 and 1 of the tables; 2 and -1 are the nearest values
    // outside on either side.
    scores.AddScore(2, u"X", 1);
    scores.AddScore(-1, u"Y", 1);
    EXPECT_EQ(scores.tables[0].Count() + scores.tables[1].Count(), 0);
}

// Malformed files found by fuzzing the reader or made by hand: each is read or refused without
// harm, and what is read writes a file that reads back the same.
TEST_F(HighScoreTableTest, MalformedFilesAreReadOrRefusedSafely)
{
    const std::filesystem::path fixtures =
        std::filesystem::path(HM_SOURCE_DIR) / "profiles/scores/tests/fixtures";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fixtures))
    {
        ++count;
        const std::string name = entry.path().filename().string();
        temp.Write(kFile, Testing::TempFolder::Read(entry.path()));
        Entries arcade, casual;
        {
            HighScoreTable scores;
            bool read = scores.Load();
            // The fixture's name carries the expected result: rfind with position 0 matches only
            // at the start, so a name beginning with "damaged-" must be refused and any other must
            // load.
            EXPECT_EQ(read, name.rfind("damaged-", 0) != 0) << name << ": " << scores.LastProblem();
            for (const auto& table : scores.tables)
                EXPECT_LE(table.Count(), HighScoreTable::kMaxEntries) << name;
            arcade = EntriesOf(scores.tables[0]);
            casual = EntriesOf(scores.tables[1]);
        }
        // The first table has ended and had its chance to write, so this load must succeed for a
        // refused fixture too, with the tables empty as they were left then.
        HighScoreTable again;
        EXPECT_TRUE(again.Load()) << name;
        EXPECT_EQ(EntriesOf(again.tables[0]), arcade) << name;
        EXPECT_EQ(EntriesOf(again.tables[1]), casual) << name;
        // Copies set aside are cleared away, so that they do not pile up from one fixture to the
        // next.
        for (const auto& file : std::filesystem::directory_iterator(Native("properties")))
        {
            if (file.path().filename() != "scores.xml")
                std::filesystem::remove(file.path());
        }
    }
    // Without this an empty fixtures folder would pass, the loop having checked nothing.
    EXPECT_GT(count, 0);
}

} // namespace

// The settings file: where it lives, reading it in any letter case, a file that cannot be read
// whole set aside and told, writing it whole or not at all (a failed write told), and the name
// the game keeps when its registry values are written.
#include "game/data/FileProblems.h"
#include "game/data/Player.h"
#include "game/data/Settings.h"
#include "game/data/tests/support/SaveFolder.h"
#include "game/data/tests/support/StoppedWriter.h"
#include "platform/window/MessageBox.h"
#include "testing/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace
{

// Checks Settings by running Load and Save in a scratch application-data folder, then comparing
// the bytes on disk, the name in memory, the debug output and the message boxes. Load has to come
// before Save, which otherwise returns false and writes nothing. This path serves the tests' own
// file helpers; Settings builds its path itself, with a backslash before the file name.
constexpr const char* kFile = "properties/settings.xml";

using SettingsTest = GameDataTesting::SaveFolderTest;

TEST_F(SettingsTest, AFirstStartMakesTheFolderAndWritesNothing)
{
    Settings settings;
    EXPECT_FALSE(settings.Load());
    EXPECT_TRUE(std::filesystem::is_directory(Native("properties")));
    EXPECT_TRUE(settings.playerName.empty());
    EXPECT_EQ(settings.path, temp.Str() + "properties\\settings.xml");
    EXPECT_FALSE(Exists(kFile));

    // The application-data folder itself is made when it is missing.
    Vesk::SetAppDataFolder((temp.Path() / "first" / "Hollowmere").string());
    // Neither "first" nor the folder below it exists yet, so this Load has to make three levels of
    // folders.
    Settings first;
    first.Load();
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "first" / "Hollowmere" / "properties"));
}

TEST_F(SettingsTest, TheNameIsWrittenWithEntitiesAndReadBack)
{
    Settings settings;
    settings.Load();
    // The name holds each kind of character that needs care in the file: quotes, angle brackets
    // and an ampersand, which become entities, and U+00C5, which is written as the two UTF-8 bytes
    // C3 85.
    settings.playerName = u"Ann \"<&>\" \u00c5sa";
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(Read(kFile), "<Settings>\r\n\t<Player Value=\"Ann &quot;&lt;&amp;&gt;&quot; \xc3\x85sa\"/>\r\n"
                           "</Settings>\r\n");
    Settings read;
    EXPECT_TRUE(read.Load());
    EXPECT_EQ(read.playerName, settings.playerName);
}

TEST_F(SettingsTest, NamesInAnyLetterCaseDirectlyInsideTheRoot)
{
    // The player element inside Other is one level too deep to count, and the unknown Volume
    // element is passed over without failing the load.
    temp.Write(kFile, "<SETTINGS>\n\t<PLAYER VALUE=\"Bo\"/>\n\t<Other><Player Value=\"Deep\"/></Other>\n"
                      "\t<Volume Value=\"Loud\"/>\n</SETTINGS>\n");
    Settings settings;
    EXPECT_TRUE(settings.Load());
    EXPECT_EQ(settings.playerName, u"Bo");

    temp.Write(kFile, "<Settings><Player Value=\"First\"/><player value=\"Last\"/></Settings>");
    Settings last;
    EXPECT_TRUE(last.Load());
    EXPECT_EQ(last.playerName, u"Last") << "the last player element wins";
}

TEST_F(SettingsTest, AFileThatCannotBeReadWholeIsSetAsideAndTold)
{
    struct Case
    {
        const char* what;
        // Puts the unreadable thing at the settings path; a function, because one case makes a
        // folder there instead of a file.
        std::function<void()> make;
        // The reason in parentheses, as it appears in the middle of the message to the player.
        const char* told;
        const char16_t* name; // what was read before the damage
    };
    const std::filesystem::path file = Native(kFile);
    const Case cases[] = {
        {"cut short", [this] { temp.Write(kFile, "<Settings>\r\n\t<Player Value=\"Cy\"/>\r\n</Sett"); },
         "(Unexpected End of File, line 3)", u"Cy"},
        {"empty", [this] { temp.Write(kFile, ""); }, "(it holds no settings)", u""},
        {"another file", [this] { temp.Write(kFile, "<Player><Name Value=\"Ann\"/></Player>"); },
         "(it holds no settings)", u""},
        {"a folder", [&] { std::filesystem::create_directories(file); }, "(it is a folder)", u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Removes the previous case's new settings file and its set-aside copy, so that each case
        // can expect the suffix ".damaged-1".
        std::filesystem::remove_all(Native("properties"));
        std::filesystem::create_directories(Native("properties"));
        c.make();
        Platform::ClearShownMessageBoxes();
        // Without this, a cause remembered from an earlier case could keep this case's box from
        // being shown.
        ForgetToldFileProblems();

        Settings settings;
        EXPECT_FALSE(settings.Load());
        EXPECT_EQ(settings.playerName, c.name);
        // symlink_status does not follow links, so even a dangling link left at this path would
        // count as still being there.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file))) << "it went aside";
        EXPECT_TRUE(std::filesystem::exists(Native("properties/settings.xml.damaged-1")));
        ASSERT_EQ(Platform::ShownMessageBoxes().size(), 1u);
        const std::string& told = Platform::ShownMessageBoxes()[0].text;
        EXPECT_EQ(told, "The settings file " + file.string() + " could not be read " + c.told +
                            "; it was set aside as " + file.string() +
                            ".damaged-1, and the game does not know who played last.");
        EXPECT_NE(debugOutput.find(told), std::string::npos);

        // The next save writes a new file and the next start reads it without a word.
        settings.playerName = u"Dee";
        ASSERT_TRUE(settings.Save());
        Settings next;
        EXPECT_TRUE(next.Load());
        EXPECT_EQ(next.playerName, u"Dee");
        // Still the one box from the first Load: neither the save nor the second load added
        // another.
        EXPECT_EQ(Platform::ShownMessageBoxes().size(), 1u);
    }
}

TEST_F(SettingsTest, NothingIsWrittenBeforeLoadOrWhenTheWriteFails)
{
    Settings unloaded;
    unloaded.playerName = u"Ann";
    EXPECT_FALSE(unloaded.Save());

    Settings settings;
    settings.Load();
    settings.playerName = u"Ann";
    ASSERT_TRUE(settings.Save());
    std::string before = Read(kFile);
    settings.playerName = u"Bo";
    {
        // The file being written runs out of room at once, as on a full disk.
        Testing::FileSizeLimit full(0);
        // The limit ends with this block, so it affects only this save. The message expected below
        // is the system's wording for a file over its size limit.
        EXPECT_FALSE(settings.Save());
    }
    // Equal bytes show that the failed save did not truncate or partly overwrite the earlier file.
    EXPECT_EQ(Read(kFile), before);
    EXPECT_NE(debugOutput.find("settings.xml; the previous file is kept"), std::string::npos) << debugOutput;
    ASSERT_EQ(Platform::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(Platform::ShownMessageBoxes()[0].text,
              "Your progress could not be saved: the file is larger than the system allows (" +
                  Native(kFile).string() + ").");
}

TEST_F(SettingsTest, TheEndOfARunKeepsTheCurrentPlayersName)
{
    Settings settings;
    settings.Load();
    settings.playerName = u"Earlier";
    Player current(nullptr);
    current.name = u"Dee";
    // The player's name replaces "Earlier" in the settings object as well as in the file.
    EXPECT_TRUE(settings.SaveForPlayer(&current));
    EXPECT_EQ(settings.playerName, u"Dee");
    settings.playerName = u"Kept";
    EXPECT_TRUE(settings.SaveForPlayer(nullptr)) << "without a current player the name held is written";
    Settings read;
    read.Load();
    EXPECT_EQ(read.playerName, u"Kept");
}

TEST_F(SettingsTest, AStoppedSaveLeavesTheOldOrTheNewFileWhole)
{
    Settings settings;
    settings.Load();
    settings.playerName = u"Ann";
    ASSERT_TRUE(settings.Save());
    std::string before = Read(kFile);
    settings.playerName = u"Ann Marie";
    std::string after = "<Settings>\r\n\t<Player Value=\"Ann Marie\"/>\r\n</Settings>\r\n";
    // The new file is 55 bytes long (12 + 30 + 13 for its three lines), so the limits run from 0
    // to 55. The system stops only a write that goes past the limit, so the last one, equal to the
    // size, lets the save finish. All the runs share one folder, so whatever a stopped run leaves
    // behind must not disturb the next.
    for (std::size_t bytes = 0; bytes <= after.size(); ++bytes)
    {
        // The save runs in a child process, so the settings object here is unchanged by it and
        // each round starts from the same state.
        bool finished = GameDataTesting::RunStoppedAfter(bytes, [&] { return settings.Save(); });
        EXPECT_EQ(finished, bytes == after.size()) << bytes;
        EXPECT_EQ(Read(kFile), bytes < after.size() ? before : after) << bytes;
    }
}

} // namespace

// The settings file: where it lives, reading it in any letter case, writing it whole or not at
// all, and the name the game keeps when its registry values are written.
#include "game/data/Player.h"
#include "game/data/Settings.h"
#include "game/data/tests/support/SaveFolder.h"
#include "testing/FileSizeLimit.h"
#include "game/data/tests/support/StoppedWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

constexpr const char* kFile = "properties/settings.xml";

class SettingsTest : public GameDataTesting::SaveFolderTest
{
};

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
    Settings first;
    first.Load();
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "first" / "Hollowmere" / "properties"));
}

TEST_F(SettingsTest, TheNameIsWrittenWithEntitiesAndReadBack)
{
    Settings settings;
    settings.Load();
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

TEST_F(SettingsTest, ADamagedFileIsReportedAndKeepsWhatWasRead)
{
    temp.Write(kFile, "<Settings>\r\n\t<Player Value=\"Cy\"/>\r\n</Sett");
    Settings settings;
    EXPECT_FALSE(settings.Load());
    EXPECT_EQ(settings.playerName, u"Cy");
    EXPECT_NE(debugOutput.find("settings.xml is damaged"), std::string::npos) << debugOutput;
    EXPECT_EQ(Read(kFile), "<Settings>\r\n\t<Player Value=\"Cy\"/>\r\n</Sett") << "reading changes nothing";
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
        EXPECT_FALSE(settings.Save());
    }
    EXPECT_EQ(Read(kFile), before);
    EXPECT_NE(debugOutput.find("settings.xml; the previous file is kept"), std::string::npos) << debugOutput;
}

TEST_F(SettingsTest, TheEndOfARunKeepsTheCurrentPlayersName)
{
    Settings settings;
    settings.Load();
    settings.playerName = u"Earlier";
    Player current(nullptr);
    current.name = u"Dee";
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
    for (std::size_t bytes = 0; bytes <= after.size(); ++bytes)
    {
        bool finished = GameDataTesting::RunStoppedAfter(bytes, [&] { return settings.Save(); });
        EXPECT_EQ(finished, bytes == after.size()) << bytes;
        EXPECT_EQ(Read(kFile), bytes < after.size() ? before : after) << bytes;
    }
}

} // namespace

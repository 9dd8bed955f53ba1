// The player files of the save folder: listing, creating, deleting with renumbering (and the
// records in memory following their files), the save folder's name, and a writer stopped
// after each of its writes.
#include "game/data/Player.h"
#include "game/data/PlayerFiles.h"
#include "game/data/StringTable.h"
#include "game/data/tests/support/FakeGame.h"
#include "game/data/tests/support/SaveFolder.h"
#include "testing/FileSizeLimit.h"
#include "game/data/tests/support/StoppedWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

class PlayerFilesTest : public GameDataTesting::SaveFolderTest
{
protected:
    PlayerFilesTest() { UseStrings("<strings><string id=\"LANGUAGE\" text=\"English\"/></strings>"); }

    void UseStrings(const std::string& text)
    {
        temp.Write("strings.xml", text);
        files.reset();
        strings = std::make_unique<StringTable>(temp.Str() + "strings.xml");
        files = std::make_unique<PlayerFiles>(&game, *strings);
    }

    // Writes a player file of that number holding only a name.
    void WritePlayer(int number, const std::string& name)
    {
        temp.Write("Saves/player" + std::to_string(number) + ".xml",
                   "<Player>\r\n\t<Name Value=\"" + name + "\"/>\r\n</Player>\r\n");
    }
    std::string NameIn(int number) const
    {
        std::string text = Read("Saves/player" + std::to_string(number) + ".xml");
        std::size_t start = text.find("Value=");
        if (start == std::string::npos)
            return "(none)";
        start = text.find('"', start) + 1;
        return text.substr(start, text.find('"', start) - start);
    }
    std::vector<std::string> Names(const List<gc<Player*>>& players) const
    {
        std::vector<std::string> names;
        for (const gc<Player*>& player : players)
            names.push_back(NarrowString(player->name));
        return names;
    }

    GameDataTesting::FakeGame game;
    std::unique_ptr<StringTable> strings;
    std::unique_ptr<PlayerFiles> files;
};

TEST_F(PlayerFilesTest, PlayersAreListedUpToTheFirstGap)
{
    WritePlayer(1, "Ann");
    WritePlayer(2, "Bo");
    WritePlayer(4, "Dee");
    List<gc<Player*>> players;
    files->LoadPlayers(players);
    EXPECT_EQ(Names(players), (std::vector<std::string>{"Ann", "Bo"}));
    EXPECT_EQ(players.At(1)->fileNumber, 2);
    EXPECT_EQ(players.At(1)->filePath, Path("Saves\\player2.xml"));
    EXPECT_EQ(players.At(1)->game, &game);
    EXPECT_EQ(players.At(1)->current, &players.At(1)->arcade);

    gc<Player*> created = files->CreatePlayer(u"Cy");
    EXPECT_EQ(created->fileNumber, 3) << "the first free number";
    EXPECT_EQ(NameIn(3), "Cy");
    players.Clear();
    files->LoadPlayers(players);
    EXPECT_EQ(Names(players), (std::vector<std::string>{"Ann", "Bo", "Cy", "Dee"}));
}

TEST_F(PlayerFilesTest, AFileThatCannotBeReadIsLeftOutAndNeverWrittenOver)
{
    WritePlayer(1, "Ann");
    temp.Write("Saves/player2.xml", "<Player>\r\n\t<Name Value=\"Bo\"/>\r\n<Arcade>\r\n\t<money count=\"9");
    WritePlayer(3, "Cy");
    std::string damaged = Read("Saves/player2.xml");

    List<gc<Player*>> players;
    files->LoadPlayers(players);
    EXPECT_EQ(Names(players), (std::vector<std::string>{"Ann", "Cy"})) << "the next number is still read";
    EXPECT_EQ(players.At(1)->fileNumber, 3);
    EXPECT_NE(debugOutput.find("player2.xml is damaged"), std::string::npos) << debugOutput;

    // Saving every listed player and creating a new one never touch the damaged file.
    for (const gc<Player*>& player : players)
        EXPECT_TRUE(player->Save());
    EXPECT_EQ(files->CreatePlayer(u"Dee")->fileNumber, 4);
    EXPECT_EQ(Read("Saves/player2.xml"), damaged);
}

TEST_F(PlayerFilesTest, DeletingFileTwoOfFourMovesTheLaterFilesDown)
{
    for (int number = 1; number <= 4; ++number)
        WritePlayer(number, std::string(1, static_cast<char>('A' + number - 1)));
    List<gc<Player*>> screenList; // the profile screen's records
    files->LoadPlayers(screenList);
    List<gc<Player*>> gameList; // the game's own, read earlier from the same files
    files->LoadPlayers(gameList);
    gc<Player*> current = gameList.At(3); // the game's current player, "D"
    gc<Player*> deletedCopy = gameList.At(1);

    EXPECT_TRUE(files->DeletePlayer(screenList.At(1)));
    EXPECT_EQ(NameIn(1), "A");
    EXPECT_EQ(NameIn(2), "C");
    EXPECT_EQ(NameIn(3), "D");
    EXPECT_FALSE(Exists("Saves/player4.xml"));

    // Every record in memory follows its file.
    EXPECT_EQ(current->fileNumber, 3);
    EXPECT_EQ(current->filePath, Path("Saves\\player3.xml"));
    EXPECT_EQ(screenList.At(2)->fileNumber, 2);
    EXPECT_EQ(screenList.At(0)->fileNumber, 1);
    current->arcade.levels = 7;
    EXPECT_TRUE(current->Save());
    EXPECT_EQ(NameIn(3), "D");
    EXPECT_EQ(NameIn(2), "C") << "the current player's save did not write over another player";
    EXPECT_FALSE(Exists("Saves/player4.xml"));

    // The deleted player's records have no file any more: a save brings nothing back.
    EXPECT_EQ(deletedCopy->fileNumber, 0);
    EXPECT_TRUE(deletedCopy->filePath.empty());
    EXPECT_FALSE(deletedCopy->Save());
    EXPECT_FALSE(screenList.At(1)->Save());
    List<gc<Player*>> listed;
    files->LoadPlayers(listed);
    EXPECT_EQ(Names(listed), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(listed.At(2)->arcade.levels, 7);
}

TEST_F(PlayerFilesTest, DeletingWhenTheFileIsGoneStillRenumbers)
{
    WritePlayer(1, "Ann");
    WritePlayer(2, "Bo");
    List<gc<Player*>> players;
    files->LoadPlayers(players);
    std::filesystem::remove(Native("Saves/player1.xml"));
    EXPECT_TRUE(files->DeletePlayer(players.At(0)));
    EXPECT_EQ(NameIn(1), "Bo");
    EXPECT_EQ(players.At(1)->fileNumber, 1);
    EXPECT_FALSE(Exists("Saves/player2.xml"));
}

TEST_F(PlayerFilesTest, ARecordWithoutAFileDeletesNothing)
{
    WritePlayer(1, "Ann");
    WritePlayer(2, "Bo");
    gc<Player*> fresh(new Player(&game));
    EXPECT_FALSE(files->DeletePlayer(fresh));
    EXPECT_FALSE(files->DeletePlayer(gc<Player*>()));
    EXPECT_EQ(NameIn(1), "Ann");
    EXPECT_EQ(NameIn(2), "Bo");
}

TEST_F(PlayerFilesTest, RecordsOutliveTheirManagerAndTheManagerItsRecords)
{
    WritePlayer(1, "Ann");
    WritePlayer(2, "Bo");
    List<gc<Player*>> players;
    files->LoadPlayers(players);
    players.RemoveAt(0); // a record destroyed while bound
    files.reset();
    EXPECT_TRUE(players.At(0)->Save()) << "the file stays the record's own";
    EXPECT_EQ(NameIn(2), "Bo");
}

TEST_F(PlayerFilesTest, AFirstStartMakesTheFolders)
{
    std::filesystem::path appData = temp.Path() / "new user" / "Hollowmere";
    Vesk::SetAppDataFolder(appData.string());
    gc<Player*> created = files->CreatePlayer(u"Ann");
    EXPECT_EQ(created->fileNumber, 1);
    EXPECT_TRUE(std::filesystem::exists(appData / "Saves" / "player1.xml"));
    List<gc<Player*>> players;
    files->LoadPlayers(players);
    EXPECT_EQ(Names(players), std::vector<std::string>{"Ann"});
}

TEST_F(PlayerFilesTest, APlayerThatCannotBeWrittenIsHandedBackWithoutAFile)
{
    std::filesystem::create_directories(Native("Saves"));
    bool saved = true;
    gc<Player*> player;
    {
        // The file being written runs out of room at once, as on a full disk.
        Testing::FileSizeLimit full(0);
        player = files->CreatePlayer(u"Ann", &saved);
    }
    ASSERT_TRUE(player);
    EXPECT_FALSE(saved);
    EXPECT_EQ(player->name, u"Ann");
    EXPECT_EQ(player->fileNumber, 0);
    EXPECT_FALSE(Exists("Saves/player1.xml"));
    EXPECT_EQ(files->CreatePlayer(u"Bo", &saved)->fileNumber, 1) << "no gap was left";
    EXPECT_TRUE(saved);
}

TEST_F(PlayerFilesTest, TheSaveFolderNamesOneFolderBelowTheDataFolder)
{
    struct Case
    {
        const char16_t* given;
        const char16_t* used;
    } cases[] = {
        {u"My Saves", u"My Saves"},
        {u"Profiles.1", u"Profiles.1"},
        {u"..", u"Saves"},
        {u".", u"Saves"},
        {u"", u"Saves"},
        {u"..\\..\\etc", u"Saves"},
        {u"a/b", u"Saves"},
        {u"\\root", u"Saves"},
        {u"C:\\Games", u"Saves"},
        {u"C:", u"Saves"},
        {u"line\nbreak", u"Saves"},
        {u"\u0421\u043e\u0445\u0440", u"\u0421\u043e\u0445\u0440"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveFolderName(c.given), c.used) << NarrowString(c.given);

    UseStrings("<strings><string id=\"LANGUAGE\" text=\"English\"/><string id=\"save dir\" "
               "text=\"Profiles\"/></strings>");
    EXPECT_EQ(files->GetSaveFolder(), Path("Profiles\\"));
    EXPECT_EQ(files->GetPlayerFile(12), Path("Profiles\\player12.xml"));
    UseStrings(
        "<strings><string id=\"LANGUAGE\" text=\"English\"/><string id=\"SAVE DIR\" text=\"..\"/></strings>");
    EXPECT_EQ(files->GetSaveFolder(), Path("Saves\\"));
    files->CreatePlayer(u"Ann");
    EXPECT_TRUE(Exists("Saves/player1.xml"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path().parent_path() / "player1.xml"));
}

// The save of a player stopped at any byte, after each of its writes and inside them, leaves either the old
// file or the new one, whole, and the next start reads that player.
TEST_F(PlayerFilesTest, AStoppedSaveLeavesTheOldOrTheNewFileWhole)
{
    gc<Player*> player = files->CreatePlayer(u"Ann");
    std::string before = Read("Saves/player1.xml");
    ASSERT_EQ(NameIn(1), "Ann");

    player->name = u"Ann Marie";
    player->arcade.levels = 9;
    player->arcade.money.Set(1234);
    for (int level : {0, 3, 7})
        player->arcade.StoreLevelStart(level);
    player->arcade.items.Add(u"truck");
    player->casual.failCounts[4] = 2;
    // What the whole new file is: written once aside.
    String target = player->filePath;
    player->filePath = Path("expected.xml");
    ASSERT_TRUE(player->Save());
    player->filePath = target;
    std::string after = Read("expected.xml");
    ASSERT_NE(after, before);

    // Each line is one write: the writer is stopped before its first write, after each of
    // them, and in the middle of each.
    std::vector<std::size_t> stops{0};
    for (std::size_t lineStart = 0, end; (end = after.find("\r\n", lineStart)) != std::string::npos;
         lineStart = end + 2)
    {
        stops.push_back((lineStart + end) / 2);
        stops.push_back(end + 2);
    }
    ASSERT_EQ(stops.back(), after.size());
    for (std::size_t bytes : stops)
    {
        bool finished = GameDataTesting::RunStoppedAfter(bytes, [&] { return player->Save(); });
        EXPECT_EQ(finished, bytes == after.size()) << bytes;
        std::string left = Read("Saves/player1.xml");
        if (left != (bytes < after.size() ? before : after))
        {
            ADD_FAILURE() << "stopped after " << bytes << " bytes, the file holds:\n" << left;
            break;
        }
        if (bytes == stops[stops.size() / 2])
        {
            // A start after the stop reads the old player, the stopped write's leftovers aside.
            List<gc<Player*>> players;
            files->LoadPlayers(players);
            ASSERT_EQ(players.Count(), 1);
            EXPECT_EQ(players.At(0)->name, u"Ann");
        }
    }
    List<gc<Player*>> players;
    files->LoadPlayers(players);
    ASSERT_EQ(players.Count(), 1);
    EXPECT_EQ(players.At(0)->name, u"Ann Marie");
    EXPECT_EQ(players.At(0)->casual.failCounts.at(4), 2);
    EXPECT_EQ(players.At(0)->arcade.snapshots.size(), 3u);
}

} // namespace

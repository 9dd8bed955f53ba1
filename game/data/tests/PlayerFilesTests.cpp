// The player files of the save folder: listing, creating, deleting with renumbering (and the
// records in memory following their files), damaged files set aside and names that hold no
// readable file passed over (each told once), a failed save told, the save folder's name, and a
// writer stopped after each of its writes.
#include "game/data/FileProblems.h"
#include "game/data/Player.h"
#include "game/data/PlayerFiles.h"
#include "game/data/StringTable.h"
#include "game/data/tests/support/FakeGame.h"
#include "game/data/tests/support/SaveFolder.h"
#include "game/data/tests/support/StoppedWriter.h"
#include "platform/window/MessageBox.h"
#include "testing/FileSizeLimit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Runs PlayerFiles and Player against a temporary save folder and compares three things: the files
// on disk, the records in memory and the message boxes shown. The string table is built first and
// the manager on top of it, because the save folder's name comes from the table. A typical test
// puts small player files in place, lists, creates or deletes players, and then reads the names
// back both from the records and from the raw files. Boxes and log text add up during a test, so a
// count covers everything done so far unless the test clears it.
class PlayerFilesTest : public GameDataTesting::SaveFolderTest
{
protected:
    // The smallest table the tests need. It names no save folder, so the manager falls back to
    // Saves, the folder that the helpers below write to and read from.
    PlayerFilesTest() { UseStrings("<strings><string id=\"LANGUAGE\" text=\"English\"/></strings>"); }

    // Builds table and manager anew from the given XML, which lets a test change the save folder's
    // name midway.
    void UseStrings(const std::string& text)
    {
        temp.Write("strings.xml", text);
        // The manager goes before the table it was built on is replaced, so a live manager can
        // never refer to a dead table.
        files.reset();
        strings = std::make_unique<StringTable>(temp.Str() + "strings.xml");
        files = std::make_unique<PlayerFiles>(&game, *strings);
    }

    // Writes a player file of that number holding only a name.
    void WritePlayer(int number, const std::string& name)
    {
        // The number is not padded: 2 gives player2.xml. The name goes into the XML as it stands,
        // so callers must pass text without quotes, ampersands or angle brackets.
        temp.Write("Saves/player" + std::to_string(number) + ".xml",
                   "<Player>\r\n\t<Name Value=\"" + name + "\"/>\r\n</Player>\r\n");
    }
    // Searches the raw text instead of loading a Player, so the check does not lean on the code
    // under test. It takes the first Value= in the file, which relies on Name being the first
    // element to have one.
    std::string NameIn(int number) const
    {
        std::string text = Read("Saves/player" + std::to_string(number) + ".xml");
        std::size_t start = text.find("Value=");
        if (start == std::string::npos)
            return "(none)";
        // For Value="Bo" the first search lands on the opening quote, + 1 moves to the B, and the
        // second search finds the closing quote, which makes the length 2.
        start = text.find('"', start) + 1;
        return text.substr(start, text.find('"', start) - start);
    }
    // Keeps the order of the list, so comparing the result with a vector checks the players' order
    // as well as their names.
    std::vector<std::string> Names(const List<gc<Player*>>& players) const
    {
        std::vector<std::string> names;
        for (const gc<Player*>& player : players)
            names.push_back(NarrowString(player->name));
        return names;
    }

    // Declared ahead of the table and the manager, so it is destroyed after them: the manager is
    // handed its address, and loaded players hold it too.
    GameDataTesting::FakeGame game;
    std::unique_ptr<StringTable> strings;
    std::unique_ptr<PlayerFiles> files;
};

// Number 3 is missing, so the listing ends after 2 although player4.xml exists. The new player
// takes 3, and with the gap closed the next listing reaches Dee without her file having changed.
TEST_F(PlayerFilesTest, PlayersAreListedUpToTheFirstGap)
{
    WritePlayer(1, "Ann");
    WritePlayer(2, "Bo");
    WritePlayer(4, "Dee");
    List<gc<Player*>> players;
    files->LoadPlayers(players);
    EXPECT_EQ(Names(players), (std::vector<std::string>{"Ann", "Bo"}));
    EXPECT_EQ(players.At(1)->fileNumber, 2);
    // A record spells its path with a backslash, while the disk helpers take a forward slash for
    // the same file.
    EXPECT_EQ(players.At(1)->filePath, Path("Saves\\player2.xml"));
    EXPECT_EQ(players.At(1)->game, &game);
    EXPECT_EQ(players.At(1)->current, &players.At(1)->arcade);

    gc<Player*> created = files->CreatePlayer(u"Cy");
    EXPECT_EQ(created->fileNumber, 3) << "the first free number";
    EXPECT_EQ(NameIn(3), "Cy");
    // Emptied first, so the names compared next can only come from the new listing.
    players.Clear();
    files->LoadPlayers(players);
    EXPECT_EQ(Names(players), (std::vector<std::string>{"Ann", "Bo", "Cy", "Dee"}));
}

// Two damaged files in a row are the hard case: once player2.xml is set aside, the next file takes
// its name, so number 2 has to be read again before going on to 3. Both copies are therefore named
// after player2.xml and differ only in -1 and -2.
TEST_F(PlayerFilesTest, ADamagedFileIsSetAsideToldAndTheLaterFilesMoveDown)
{
    WritePlayer(1, "Ann");
    const std::string damaged = "<Player>\r\n\t<Name Value=\"Bo\"/>\r\n<Arcade>\r\n\t<money count=\"9";
    temp.Write("Saves/player2.xml", damaged);
    // The next one, moved down into the same name, is damaged too and told too.
    temp.Write("Saves/player3.xml", "<Player>");
    WritePlayer(4, "Cy");
    List<gc<Player*>> early; // a record bound before the damage was found follows its file
    files->LoadPlayers(early);

    EXPECT_EQ(Names(early), (std::vector<std::string>{"Ann", "Cy"})) << "the next number is still read";
    // Cy was written as number 4, and two files ahead of it left the row: 4 - 2 = 2.
    EXPECT_EQ(early.At(1)->fileNumber, 2);
    EXPECT_EQ(NameIn(2), "Cy");
    EXPECT_FALSE(Exists("Saves/player3.xml"));
    EXPECT_EQ(Read("Saves/player2.xml.damaged-1"), damaged) << "nothing of the damaged file is lost";
    EXPECT_EQ(Read("Saves/player2.xml.damaged-2"), "<Player>");
    // Fatal when it fails, because the boxes are indexed right after it.
    ASSERT_EQ(Platform::ShownMessageBoxes().size(), 2u);
    EXPECT_NE(Platform::ShownMessageBoxes()[1].text.find("set aside as " +
                                                         Native("Saves/player2.xml.damaged-2").string()),
              std::string::npos);
    const std::string& told = Platform::ShownMessageBoxes()[0].text;
    for (const std::string& part :
         {Native("Saves/player2.xml").string() + " of the profile \"Bo\" is damaged",
          std::string("Unexpected End of File, line 4"),
          "set aside as " + Native("Saves/player2.xml.damaged-1").string()})
        EXPECT_NE(told.find(part), std::string::npos) << part << "\n" << told;
    EXPECT_NE(debugOutput.find(told), std::string::npos) << "the box's text is in the log too";
    EXPECT_EQ(debugOutput.find("left as it is"), std::string::npos)
        << "the log does not say the file stayed where it was set aside:\n" << debugOutput;

    // Saving every listed player and creating a new one never touch the set-aside copy.
    for (const gc<Player*>& player : early)
        EXPECT_TRUE(player->Save());
    // Ann and Cy hold 1 and 2. The set-aside copies take up no number, so 3 is free.
    EXPECT_EQ(files->CreatePlayer(u"Dee")->fileNumber, 3);
    EXPECT_EQ(Read("Saves/player2.xml.damaged-1"), damaged);
    List<gc<Player*>> again;
    files->LoadPlayers(again);
    EXPECT_EQ(Names(again), (std::vector<std::string>{"Ann", "Cy", "Dee"}));
    EXPECT_EQ(Platform::ShownMessageBoxes().size(), 2u) << "nothing is left to tell";
}

// A name that is taken but unreadable differs from a missing one: it does not end the listing, and
// it is not free for a new player. With an obstacle at 1 and Bo at 2, the listing gives Bo and the
// next player gets 3.
TEST_F(PlayerFilesTest, ANameThatHoldsNoReadableFileKeepsItsNumberAndHidesNoLaterPlayer)
{
    // The text in what labels the case in failure output, make puts the obstacle at the given
    // path, and told is the reason expected right after "cannot be read: ".
    struct Case
    {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        const char* told;
    };
    // Each function gets a path that is still free. The loop links the path to itself, and the
    // link to nothing aims at the same name with .gone added, which is never created.
    const Case cases[] = {
        {"a folder", [](const std::filesystem::path& at) { std::filesystem::create_directory(at); },
         "it is a folder"},
        {"a named pipe", [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         "it is not a plain file"},
        {"a link to nothing",
         [](const std::filesystem::path& at) { std::filesystem::create_symlink(at.string() + ".gone", at); },
         "it is a link to nothing"},
        {"a link loop", [](const std::filesystem::path& at) { std::filesystem::create_symlink(at, at); },
         "it is a link that leads round in a loop"},
        {"a file nobody may read",
         [this](const std::filesystem::path& at) {
             // Written while that is still allowed, and only then stripped of its permissions. The
             // name is spelled out here, so it has to stay the file that the path passed in stands
             // for.
             temp.Write("Saves/player1.xml", "<Player><Name Value=\"Locked\"/></Player>");
             std::filesystem::permissions(at, std::filesystem::perms::none);
         },
         "access is denied"},
    };
    for (const Case& c : cases)
    {
        // The case is found by its text, so a new wording in the table has to be repeated here.
        if (std::string(c.what) == "a file nobody may read" && ::geteuid() == 0)
            continue; // the superuser reads it anyway
        SCOPED_TRACE(c.what);
        // The obstacle and players of the case before would shift this one's numbers. remove_all
        // deletes a link itself and does not follow it, so the loop does no harm here.
        std::filesystem::remove_all(Native("Saves"));
        std::filesystem::create_directories(Native("Saves"));
        Platform::ClearShownMessageBoxes();
        // All cases use the same path, and a problem already told is not told again, so without
        // this call a later case could miss its box.
        ForgetToldFileProblems();
        const std::filesystem::path first = Native("Saves/player1.xml");
        c.make(first);
        WritePlayer(2, "Bo");

        List<gc<Player*>> players;
        files->LoadPlayers(players);
        EXPECT_EQ(Names(players), std::vector<std::string>{"Bo"});
        ASSERT_EQ(Platform::ShownMessageBoxes().size(), 1u);
        EXPECT_NE(Platform::ShownMessageBoxes()[0].text.find(first.string() + " cannot be read: " + c.told),
                  std::string::npos)
            << Platform::ShownMessageBoxes()[0].text;
        // symlink_status looks at the link itself; a check that followed it would report the link
        // to nothing as absent.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(first))) << "left as it is";
        EXPECT_EQ(files->CreatePlayer(u"Cy")->fileNumber, 3) << "the taken name is not written over";
        files->LoadPlayers(players);
        EXPECT_EQ(Platform::ShownMessageBoxes().size(), 1u) << "one box a start for the same file";
    }
}

// The player is created while there is room, so an older file exists to be kept. The failing saves
// and the last one write the same record, so only the room differs between them.
TEST_F(PlayerFilesTest, AFailedSaveIsToldOnceAndKeepsTheOldFile)
{
    gc<Player*> player = files->CreatePlayer(u"Ann");
    const std::string before = Read("Saves/player1.xml");
    player->arcade.levels = 5;
    {
        // The file being written runs out of room at once, as on a full disk.
        Testing::FileSizeLimit full(0);
        EXPECT_FALSE(player->Save());
        EXPECT_FALSE(player->Save());
    }
    // The size limit ended with the block above, so this read and the last save run without it.
    EXPECT_EQ(Read("Saves/player1.xml"), before);
    ASSERT_EQ(Platform::ShownMessageBoxes().size(), 1u) << "one box a start for a failed save";
    EXPECT_EQ(Platform::ShownMessageBoxes()[0].text,
              "Your progress could not be saved: the file is larger than the system allows (" +
                  Native("Saves/player1.xml").string() + ").");
    std::size_t logged = 0;
    // Going on from at + 1 steps past the hit just counted; searching from at would find the same
    // one forever.
    for (std::size_t at = debugOutput.find("Your progress could not be saved"); at != std::string::npos;
         at = debugOutput.find("Your progress could not be saved", at + 1))
        ++logged;
    EXPECT_EQ(logged, 2u) << "every failure is in the log";
    EXPECT_TRUE(player->Save()) << "with room again the save goes through";
}

// Each file is loaded twice, so two records stand for it. A delete through one list has to reach
// both: C goes from 3 to 2, D from 4 to 3, and both records of B lose their file.
TEST_F(PlayerFilesTest, DeletingFileTwoOfFourMovesTheLaterFilesDown)
{
    // Numbers 1 to 4 become the names A to D, so a name still tells where a file came from after
    // its number has changed.
    for (int number = 1; number <= 4; ++number)
        WritePlayer(number, std::string(1, static_cast<char>('A' + number - 1)));
    List<gc<Player*>> screenList; // the profile screen's records
    files->LoadPlayers(screenList);
    List<gc<Player*>> gameList; // the game's own, read earlier from the same files
    files->LoadPlayers(gameList);
    gc<Player*> current = gameList.At(3); // the game's current player, "D"
    gc<Player*> deletedCopy = gameList.At(1);

    // The record passed in belongs to screenList, while current and deletedCopy come from
    // gameList, so the checks on those two cover records the call was never given.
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
    // Saving is where a stale number would do harm: a record still bound to 4 would bring
    // player4.xml back, and one bound to 2 would overwrite C.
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
    // The level count comes back through a fresh listing, which proves that the save went to D's
    // new place.
    EXPECT_EQ(listed.At(2)->arcade.levels, 7);
}

// The file disappears between listing and deleting. Bo must still move from 2 to 1, because a hole
// at 1 would end the next listing before it got to Bo.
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

// A new record has file number 0 and an empty pointer has no record at all. Neither names a file,
// so both calls return false and nothing is renumbered.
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

// Deleting updates records in lists the manager was not given, so the two are tied together and
// either may go first. Here one record goes while the manager lives, then the manager goes while a
// record lives.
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

// Three folders are missing at this point: the user's, the data folder in it, and Saves. Creating
// the player has to make them all.
TEST_F(PlayerFilesTest, AFirstStartMakesTheFolders)
{
    std::filesystem::path appData = temp.Path() / "new user" / "Hollowmere";
    // The manager was built before this call and still writes to the new place, so the folder is
    // worked out when it is used, not kept from construction.
    Vesk::SetAppDataFolder(appData.string());
    gc<Player*> created = files->CreatePlayer(u"Ann");
    EXPECT_EQ(created->fileNumber, 1);
    EXPECT_TRUE(std::filesystem::exists(appData / "Saves" / "player1.xml"));
    List<gc<Player*>> players;
    files->LoadPlayers(players);
    EXPECT_EQ(Names(players), std::vector<std::string>{"Ann"});
}

// A failed write is reported through the second argument, and the caller still gets a usable
// record with the name but no number. No file stays behind, so the next player gets 1.
TEST_F(PlayerFilesTest, APlayerThatCannotBeWrittenIsHandedBackWithoutAFile)
{
    // Made beforehand, so the writing of the file is what fails and not the making of the folder.
    std::filesystem::create_directories(Native("Saves"));
    // Starts as true, so the false expected later must come from the call.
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

// The folder's name comes from the string table, so a name that could lead elsewhere gives way to
// Saves: separators, a drive colon, a line break, dots alone or nothing. A dot inside a name, a
// space and letters outside ASCII are kept.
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
    // The folder ends in a backslash and the number follows unpadded, so 12 gives player12.xml.
    EXPECT_EQ(files->GetSaveFolder(), Path("Profiles\\"));
    EXPECT_EQ(files->GetPlayerFile(12), Path("Profiles\\player12.xml"));
    UseStrings(
        "<strings><string id=\"LANGUAGE\" text=\"English\"/><string id=\"SAVE DIR\" text=\"..\"/></strings>");
    EXPECT_EQ(files->GetSaveFolder(), Path("Saves\\"));
    files->CreatePlayer(u"Ann");
    EXPECT_TRUE(Exists("Saves/player1.xml"));
    // Had the two dots been used as they are, the file would lie beside the temporary folder.
    // Looking there checks the write itself, not just the path reported.
    EXPECT_FALSE(std::filesystem::exists(temp.Path().parent_path() / "player1.xml"));
}

// The save of a player stopped at any byte, after each of its writes and inside them, leaves either the old
// file or the new one, whole, and the next start reads that player.
TEST_F(PlayerFilesTest, AStoppedSaveLeavesTheOldOrTheNewFileWhole)
{
    gc<Player*> player = files->CreatePlayer(u"Ann");
    std::string before = Read("Saves/player1.xml");
    ASSERT_EQ(NameIn(1), "Ann");

    // Changes several parts of the record, so the new file has many lines and with them many
    // places to stop.
    player->name = u"Ann Marie";
    player->arcade.levels = 9;
    player->arcade.money.Set(1234);
    for (int level : {0, 3, 7})
        player->arcade.StoreLevelStart(level);
    player->arcade.items.Add(u"truck");
    player->casual.failCounts[4] = 2;
    // What the whole new file is: written once aside.
    String target = player->filePath;
    // Saving under another name yields the exact bytes to expect while player1.xml keeps the old
    // state. The real path is put back before the stopped saves begin.
    player->filePath = Path("expected.xml");
    ASSERT_TRUE(player->Save());
    player->filePath = target;
    std::string after = Read("expected.xml");
    ASSERT_NE(after, before);

    // Each line is one write: the writer is stopped before its first write, after each of
    // them, and in the middle of each.
    std::vector<std::size_t> stops{0};
    // A line from 10 to 20 gives the stops 15, in its middle, and 22, past its two-character line
    // break, where the next line starts.
    for (std::size_t lineStart = 0, end; (end = after.find("\r\n", lineStart)) != std::string::npos;
         lineStart = end + 2)
    {
        stops.push_back((lineStart + end) / 2);
        stops.push_back(end + 2);
    }
    // Holds only when the text ends in a line break. Otherwise no stop would let the whole file
    // through, and the finished save would go untested.
    ASSERT_EQ(stops.back(), after.size());
    // The stops never go down and only the last equals the full size, so the old file must survive
    // every run but that one.
    for (std::size_t bytes : stops)
    {
        // Each run saves to the same place, so whatever one stopped write leaves behind is there
        // when the next begins and must not get in its way.
        bool finished = GameDataTesting::RunStoppedAfter(bytes, [&] { return player->Save(); });
        EXPECT_EQ(finished, bytes == after.size()) << bytes;
        std::string left = Read("Saves/player1.xml");
        if (left != (bytes < after.size() ? before : after))
        {
            ADD_FAILURE() << "stopped after " << bytes << " bytes, the file holds:\n" << left;
            // Later runs would start from the wrong file and only repeat the failure.
            break;
        }
        // Picks the stop halfway through the list, so a write has begun but not finished.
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
    // at throws when the key is missing, whereas [] would quietly add a zero.
    EXPECT_EQ(players.At(0)->casual.failCounts.at(4), 2);
    EXPECT_EQ(players.At(0)->arcade.snapshots.size(), 3u);
}

} // namespace

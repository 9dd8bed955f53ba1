// The program started headless until the end of loading has built the game, with the player's
// files damaged or in the way, and from other folders: a damaged settings, player or scores
// file, or settings store, is set aside and named in a box of its own at the start, once, and
// the game starts with every readable player; a save that runs out of room is told once and
// keeps the old file; a start from another folder, or from "/" with
// "-changedir" to the game's folder, reads the game's texts, prices and hints beside its
// archives.
#include "game/app/tests/support/GameFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

namespace fs = std::filesystem;
using GameTesting::GameFolder;
using GameTesting::GameRun;
using GameTesting::RunOptions;

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

void Write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

class UserFilesAtStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GameTesting::ContentSetBuilt()) << "the content set is made by scripts/build-content.sh";
    }

    GameFolder game{true, true};
};

TEST_F(UserFilesAtStartTest, DamagedFilesAreSetAsideAndEachNamedInABoxOnce)
{
    const fs::path user = game.UserFolder();
    // The game's folder under the data home, the save folder that the texts name below it.
    const fs::path own = user / "data" / "Hollowmere";
    const fs::path settings = own / "properties" / "settings.xml";
    const fs::path scores = own / "properties" / "scores.xml";
    const fs::path saves = own / "Hollowmere";
    const std::string cutSettings = "<Settings>\r\n\t<Player Value=\"Bo\"/>\r\n";
    const std::string cutScores = "<Scores>\r\n<Arcade>\r\n\t<Player Name=\"Ann\" Score=\"12";
    const std::string cutPlayer = "<Player>\r\n\t<Name Value=\"Ann\"/>\r\n<Arcade>\r\n";
    Write(settings, cutSettings);
    Write(scores, cutScores);
    Write(saves / "player1.xml", cutPlayer);
    Write(saves / "player2.xml", "<Player>\r\n\t<Name Value=\"Bo\"/>\r\n</Player>\r\n");
    // The framework's settings store, beside them in the settings home.
    const fs::path store = user / "config" / "hollowmere" / "registry.dat";
    Write(store, "not a settings store");

    const GameRun run = game.Run(RunOptions{{}, {}, user});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string box = "[Hollowmere] ";
    for (const std::string& told :
         {box + "The settings file " + settings.string() +
              " could not be read (Unexpected End of File, line 3); "
              "it was set aside as " +
              settings.string() + ".damaged-1",
          box + "The player file " + (saves / "player1.xml").string() +
              " of the profile \"Ann\" is damaged (Unexpected End of File, line 4); it was set aside as " +
              (saves / "player1.xml.damaged-1").string(),
          box + "The high-score file " + scores.string() + " is damaged (",
          box + "The settings store " + store.string() + " was damaged ("})
    {
        EXPECT_EQ(Count(run.err, told), 1u) << told << "\n" << run.err;
    }
    EXPECT_NE(run.err.find("it was set aside as " + scores.string() + ".damaged-1"), std::string::npos)
        << run.err;
    EXPECT_EQ(Testing::TempFolder::Read(settings.string() + ".damaged-1"), cutSettings);
    EXPECT_EQ(Testing::TempFolder::Read(scores.string() + ".damaged-1"), cutScores);
    EXPECT_EQ(Testing::TempFolder::Read((saves / "player1.xml.damaged-1").string()), cutPlayer);
    EXPECT_EQ(Testing::TempFolder::Read(store.string() + ".damaged-1"), "not a settings store");
    // The readable player moved down into the free number and became the current one.
    EXPECT_NE(Testing::TempFolder::Read((saves / "player1.xml").string()).find("\"Bo\""), std::string::npos);
    EXPECT_FALSE(fs::exists(saves / "player2.xml"));
    EXPECT_NE(Testing::TempFolder::Read(settings.string()).find("\"Bo\""), std::string::npos);

    // The next start has nothing to tell.
    const GameRun again = game.Run(RunOptions{{}, {}, user});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.err.find(box), std::string::npos) << again.err;
}

TEST_F(UserFilesAtStartTest, ASaveThatRunsOutOfRoomIsToldInOneBoxAndKeepsTheOldFile)
{
    const fs::path user = game.UserFolder();
    const fs::path own = user / "data" / "Hollowmere";
    const fs::path playerFile = own / "Hollowmere" / "player1.xml";
    // A player whose file is larger than the room left; the game's other files are small.
    std::string items;
    for (int item = 0; item < 300; ++item)
        items += "\t\t<item" + std::to_string(item) + "/>\r\n";
    const std::string player =
        "<Player>\r\n\t<Name Value=\"Bo\"/>\r\n<Arcade>\r\n\t<Items>\r\n" + items + "\t</Items>\r\n</Arcade>\r\n</Player>\r\n";
    Write(playerFile, player);
    Write(own / "properties" / "settings.xml", "<Settings>\r\n\t<Player Value=\"Bo\"/>\r\n</Settings>\r\n");
    RunOptions options{{}, {}, user};
    // Room for the game's small files, not for the player's.
    options.fileSizeLimitKiB = 4;
    ASSERT_GT(player.size(), 4096u);

    const GameRun run = game.Run(options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string told = "Your progress could not be saved: the file is larger than the system allows (" +
                             playerFile.string() + ").";
    EXPECT_EQ(Count(run.err, "[Hollowmere] "), 1u) << run.err;
    EXPECT_EQ(Count(run.err, "[Hollowmere] " + told), 1u) << run.err;
    EXPECT_EQ(Testing::TempFolder::Read(playerFile), player) << "the old file is kept whole";
}

TEST_F(UserFilesAtStartTest, AStartFromAnotherFolderOrWithChangedirReadsTheGamesOwnFiles)
{
    // A folder of the player's with texts of its own, which must not be read.
    const fs::path elsewhere = game.UserFolder() / "elsewhere";
    Write(elsewhere / "properties" / "strings.xml",
          "<strings><string id=\"LANGUAGE\" text=\"English\"/><string id=\"SAVE DIR\" "
          "text=\"Wrong\"/></strings>");
    const RunOptions starts[] = {
        {elsewhere, "", {}},
        {"/", "'-changedir=" + game.Path().string() + "'", {}},
    };
    for (const RunOptions& start : starts)
    {
        SCOPED_TRACE(start.workingFolder.string() + " " + start.arguments);
        RunOptions options = start;
        options.userFolder = game.UserFolder();
        const GameRun run = game.Run(options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err.find("[FATAL ERROR]"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("could not be read"), std::string::npos) << run.err;
        // The save folder is the one the game's texts name.
        EXPECT_TRUE(fs::is_directory(options.userFolder / "data" / "Hollowmere" / "Hollowmere"));
        EXPECT_FALSE(fs::exists(options.userFolder / "data" / "Hollowmere" / "Wrong"));
        EXPECT_FALSE(fs::exists(options.userFolder / "data" / "Hollowmere" / "Saves"));
    }
}

} // namespace

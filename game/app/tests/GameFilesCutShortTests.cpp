// The program started in a folder of its own, headless, with one of the game's own files cut to
// half its bytes: each stops the start with a box that names the file, and the exit code says
// that the start failed. The loose files are read before any archive, the others from the
// archives, at the start or at the end of loading.
#include "game/app/tests/support/GameFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

namespace fs = std::filesystem;
using GameTesting::GameFolder;
using GameTesting::GameRun;

struct CutFile
{
    // "loose" for the files beside the program, else the archive's tree.
    const char* tree;
    const char* path;
    const char* message;
};

void CutToHalf(const fs::path& file)
{
    ASSERT_TRUE(fs::exists(file)) << file;
    fs::resize_file(file, fs::file_size(file) / 2);
}

void ExpectStopNaming(const GameFolder& folder, const CutFile& cut)
{
    SCOPED_TRACE(cut.path);
    const GameRun run = folder.Run();
    EXPECT_NE(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find(std::string("[FATAL ERROR] ") + cut.message), std::string::npos) << run.err;
}

class GameFilesCutShortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GameTesting::ContentSetBuilt()) << "the content set is made by scripts/build-content.sh";
    }
};

TEST_F(GameFilesCutShortTest, TheLooseFilesStopTheStartNamingThemselves)
{
    const CutFile cuts[] = {
        {"loose", "properties/strings.xml", "The game's file properties\\strings.xml could not be read ("},
        {"loose", "properties/prices.xml", "The game's file properties\\prices.xml could not be read ("},
        {"loose", "properties/hints.xml", "The game's file properties\\hints.xml could not be read ("},
    };
    for (const CutFile& cut : cuts)
    {
        GameFolder folder(true, true);
        CutToHalf(folder.Path() / cut.path);
        ExpectStopNaming(folder, cut);
    }
}

TEST_F(GameFilesCutShortTest, TheArchivesFilesStopTheStartNamingThemselves)
{
    const CutFile cuts[] = {
        {"main", "properties/resources.xml", "Unexpected End of File on Line "},
        {"data", "properties/globals.xml", "The game's file properties\\globals.xml could not be read ("},
        {"data", "properties/level01.xml", "The game's file properties\\level01.xml could not be read ("},
        {"data", "properties/level60.xml", "The game's file properties\\level60.xml could not be read ("},
        {"data", "properties/buildings.xml", "The game's file properties\\buildings.xml could not be read ("},
        {"data", "properties/bikes.xml", "The game's file properties\\bikes.xml could not be read ("},
        {"data", "data/images/dust.xml", "The game's animation pack data\\images\\dust.xml, line "},
        {"data", "data/images/clock/track1.xml",
         "The clock's track data\\images\\clock\\track1.xml is damaged."},
        {"data", "data/images/map/levels.xml",
         "The level map's road Data\\Images\\Map\\levels.xml is missing or damaged."},
    };
    for (const CutFile& cut : cuts)
    {
        GameFolder folder(true, true);
        folder.PackTree(cut.tree, [&](const fs::path& tree) { CutToHalf(tree / cut.path); });
        ExpectStopNaming(folder, cut);
    }
}

} // namespace

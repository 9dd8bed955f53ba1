// The program started in a folder of its own, headless, until the end of loading has built the
// game: a whole content set ends with exit code 0; a missing archive, a resource that does not
// load, an id the binding cannot find, a font that is not an image font, a missing particle
// preset and an animal sprite missing from the packs each show their message and end with a
// non-zero exit code.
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

class GameRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GameTesting::ContentSetBuilt()) << "the content set is made by scripts/build-content.sh";
    }

    static void ExpectFatal(const GameRun& run, const std::string& message)
    {
        EXPECT_NE(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
};

TEST_F(GameRunTest, TheWholeContentSetLoadsAndTheRunEndsWithZero)
{
    const GameRun run = GameFolder(true, true).Run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("FATAL"), std::string::npos) << run.err;
}

TEST_F(GameRunTest, AMissingArchiveStopsTheStart)
{
    // Without main.pak there is no manifest; without data.pak the first resource of "Game" does
    // not load.
    ExpectFatal(GameFolder(false, true).Run(), "properties\\resources.xml");
    ExpectFatal(GameFolder(true, false).Run(), "Failed to load ");
}

TEST_F(GameRunTest, AResourceThatDoesNotLoadStopsTheLoading)
{
    GameFolder folder(true, true);
    folder.PackTree("data", [](const fs::path& tree) {
        std::ofstream(tree / "data" / "images" / "back" / "back1.png", std::ios::trunc) << "not a picture";
    });
    ExpectFatal(folder.Run(), "Failed to load image: Data\\Images\\Back\\back1");
}

TEST_F(GameRunTest, AnIdTheBindingCannotFindStopsTheLoading)
{
    GameFolder folder(true, true);
    folder.PackTree("main", [](const fs::path& tree) {
        ASSERT_TRUE(GameTesting::ReplaceInFile(tree / "properties" / "resources.xml", "id=\"IMAGE_BACK1\"",
                                               "id=\"IMAGE_BACK1_RENAMED\""));
    });
    ExpectFatal(folder.Run(), "Image resource not found: IMAGE_BACK1");
}

TEST_F(GameRunTest, AFontThatIsNotAnImageFontStopsTheEndOfLoading)
{
    GameFolder folder(true, true);
    folder.PackTree("main", [](const fs::path& tree) {
        std::string manifest = Testing::TempFolder::Read(tree / "properties" / "resources.xml");
        const std::size_t at = manifest.find("<Font id=\"FONT_GAMEFONT\"");
        ASSERT_NE(at, std::string::npos);
        const std::size_t end = manifest.find("/>", at);
        manifest.replace(at, end - at, "<Font id=\"FONT_GAMEFONT\" path=\"!sys:DejaVu Sans\" size=\"20\"");
        std::ofstream(tree / "properties" / "resources.xml", std::ios::binary | std::ios::trunc) << manifest;
    });
    ExpectFatal(folder.Run(), "Font resource is not an image font: FONT_GAMEFONT");
}

TEST_F(GameRunTest, AMissingParticlePresetStopsTheEndOfLoading)
{
    GameFolder folder(true, true);
    folder.PackTree("data",
                    [](const fs::path& tree) { fs::remove(tree / "data" / "particles" / "plant.psi"); });
    ExpectFatal(folder.Run(), "Не найдены частицы: Data\\Particles\\plant.psi");
}

TEST_F(GameRunTest, AnAnimalSpriteMissingFromThePacksStopsTheEndOfLoading)
{
    // Animals are also made inside a level's update; the start refuses a content set that lacks
    // any of their sprites, with the registry's message naming the first one missing.
    GameFolder folder(true, true);
    folder.PackTree("data", [](const fs::path& tree) {
        ASSERT_TRUE(fs::remove(tree / "data" / "images" / "whitegoat" / "whitegoatidle_rightback.xml"));
    });
    ExpectFatal(folder.Run(), "Не найдена анимация:WhiteGoat\\WhiteGoatIdle_RightBack");
}

} // namespace

// A test base for the play screen over a game that has loaded the whole content set: one game
// for the whole test program (loading takes a while), started in the build's bin folder with
// user folders of its own, its music replaced by a recorder and its hints read from a file the
// test writes. Each test gets a fresh player (arcade current) and seeded random draws.
#pragma once

#include "engine/effects/ParticleSystem.h"
#include "framework/resources/ResourceManager.h"
#include "game/app/Game.h"
#include "game/app/tests/support/FakeSound.h"
#include "game/app/tests/support/GameFolder.h"
#include "game/data/Player.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "platform/registry/Registry.h"
#include "platform/system/Random.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace GameplayTesting
{

// Records what the level asks of the music besides the fades.
class SongRecorder : public GameTesting::FakeMusic
{
public:
    void PlayMusic(int songId, int offset, bool noLoop) override
    {
        played.push_back(songId);
        lastOffset = offset;
        lastNoLoop = noLoop;
    }
    void StopAllMusic() override { ++stops; }

    std::vector<int> played;
    int stops = 0;
};

class LoadedGameTest : public ::testing::Test
{
protected:
    struct Loaded
    {
        Testing::TempFolder folder;
        std::string dataHome;
        std::string workingFolder;
        std::unique_ptr<Game> game;
        Vesk::MusicInterface* realMusic = nullptr;
    };

    static void SetUpTestSuite()
    {
        if (loaded != nullptr || !GameTesting::ContentSetBuilt())
            return;
        loaded = new Loaded();
        loaded->workingFolder = std::filesystem::current_path().string();
        std::filesystem::current_path(GameTesting::BinFolder());
        Platform::SetRegistryFile((loaded->folder.Path() / "registry.dat").string());
        if (const char* data = std::getenv("XDG_DATA_HOME"))
            loaded->dataHome = data;
        std::filesystem::create_directories(loaded->folder.Path() / "data");
        setenv("XDG_DATA_HOME", (loaded->folder.Path() / "data").c_str(), 1);
        loaded->game = std::make_unique<Game>();
        Game& g = *loaded->game;
        int step = 0;
        while (Game::LoadingStep(&g, step))
            ++step;
        ASSERT_FALSE(g.LoadingFailed()) << g.resourceManager->GetErrorText();
        g.LoadingThreadCompleted();
        g.loadingThreadCompleted = true;
        ASSERT_EQ(g.exitCode, 0);
        loaded->realMusic = g.musicInterface;
    }
    static void TearDownTestSuite()
    {
        if (loaded == nullptr)
            return;
        loaded->game.reset();
        Platform::SetRegistryFile(std::string());
        setenv("XDG_DATA_HOME", loaded->dataHome.c_str(), 1);
        std::filesystem::current_path(loaded->workingFolder);
        delete loaded;
        loaded = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(loaded != nullptr && loaded->game)
            << "the content set is made by scripts/build-content.sh";
        Platform::srand(40);
        Ruv::SetParticleRandomSeed(40);
        game().player = gc<Player*>(new Player(&game()));
        game().musicInterface = &music;
        game().soundOff = false;
        LoadHints("");
    }
    void TearDown() override
    {
        if (loaded == nullptr || !loaded->game)
            return;
        game().musicInterface = loaded->realMusic;
        game().levelData.Release();
    }

    // The hints file of these hint elements (each "<hint .../>").
    void LoadHints(const std::string& elements)
    {
        const std::filesystem::path file =
            hintFolder.Write("hints.xml", "<hints>\n" + elements + "</hints>\n");
        hints().Load(WidenString(file.string()));
    }

    // A level definition of this index and background, the game's current one.
    static gc<LevelData*> MakeData(int levelIndex, int background = 1)
    {
        gc<LevelData*> data(new LevelData());
        data->LevelIndex = levelIndex;
        data->Background = background;
        data->Money = 150;
        data->Time = 300;
        game().levelData = data;
        return data;
    }
    static std::unique_ptr<Level> MakeLevel(gc<LevelData*> data, bool preRoll = false)
    {
        return std::make_unique<Level>(&game(), false, preRoll ? 1 : 0, std::move(data));
    }

    static Game& game() { return *loaded->game; }
    static HintManager& hints() { return *game().hints; }
    static PlayerProgress& progress() { return *game().player->current; }

    static inline Loaded* loaded = nullptr;
    SongRecorder music;
    Testing::TempFolder hintFolder;
};

} // namespace GameplayTesting

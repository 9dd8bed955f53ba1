// A test base for the play screen over the test homestead's game, which has loaded the whole
// content set once for the test program, on the hand-driven clock: its music replaced by a
// recorder, its hints read from a file the test writes, and levels made from level data the test
// sets. Each test gets a fresh player (arcade current) and seeded random draws.
#pragma once

#include "game/app/Game.h"
#include "game/app/tests/support/FakeSound.h"
#include "game/data/Player.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "testing/TempFolder.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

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
    void SetUp() override
    {
        ASSERT_TRUE(Testing::TestHomestead::CanStart())
            << "the content set is made by scripts/build-content.sh";
        // The shared loaded game, on the hand-driven clock, with a fresh player whose newest
        // level is the first, so that hints may show on every level.
        Testing::TestHomestead::Options options;
        options.levelIndex = 0;
        options.preRoll = false;
        options.seed = 40;
        homestead = std::make_unique<Testing::TestHomestead>(options);
        realMusic = game().musicInterface;
        game().musicInterface = &music;
        game().soundOff = false;
        game().loadingThreadCompleted = true;
        LoadHints("");
    }
    void TearDown() override
    {
        if (!homestead)
            return;
        game().musicInterface = realMusic;
        game().levelData.Release();
        homestead.reset();
    }

    // The hints file of these hint elements (each "<hint .../>").
    void LoadHints(const std::string& elements)
    {
        const std::filesystem::path file =
            hintFolder.Write("hints.xml", "<hints>\n" + elements + "</hints>\n");
        hints().Load(WidenString(file.string()));
    }

    // A level definition of this index and background, the game's current one.
    gc<LevelData*> MakeData(int levelIndex, int background = 1)
    {
        gc<LevelData*> data(new LevelData());
        data->LevelIndex = levelIndex;
        data->Background = background;
        data->Money = 150;
        data->Time = 300;
        game().levelData = data;
        return data;
    }
    std::unique_ptr<Level> MakeLevel(gc<LevelData*> data, bool preRoll = false)
    {
        return std::make_unique<Level>(&game(), false, preRoll ? 1 : 0, std::move(data));
    }

    Game& game() const { return homestead->game(); }
    HintManager& hints() const { return *game().hints; }
    PlayerProgress& progress() const { return *game().player->current; }

    std::unique_ptr<Testing::TestHomestead> homestead;
    Vesk::MusicInterface* realMusic = nullptr;
    SongRecorder music;
    Testing::TempFolder hintFolder;
};

} // namespace GameplayTesting

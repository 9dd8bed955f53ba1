// The planting places' tests run on the game with the whole content set loaded once per program
// (the plants' animations, images and prices come from it), and a fresh level for each test on
// a level definition the test shapes: a player of its own, the hints the plants show, and the
// plants' random draws seeded.
#pragma once

#include "engine/core/MathHelpers.h"
#include "engine/effects/ParticleSystem.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "platform/system/Random.h"
#include "testing/TempFolder.h"
#include "testing/game/TitleGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace PlantTesting
{

// The hints the plants and tabs show and close, all in the first level's range.
inline constexpr int kPlantHints[] = {5, 10, 20, 30, 40, 50, 55, 60, 90, 1740, 1750};

class PlantLevelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!Testing::TitleGame::CanStart())
            return;
        title = new Testing::TitleGame();
        title->FinishLoading();
        title->Update(1);
    }
    static void TearDownTestSuite()
    {
        delete title;
        title = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(title != nullptr) << "the content set is made by scripts/build-content.sh";
        Platform::srand(55);
        Ruv::SetParticleRandomSeed(55);
        game().player = gc<Player*>(new Player(&game()));
        std::string hintsFile = "<hints>\n";
        for (int id : kPlantHints)
            hintsFile += "<hint id=\"" + std::to_string(id) + "\" level=\"1\" endlevel=\"0\"/>\n";
        hintsFile += "</hints>\n";
        hints().Load(WidenString(folder.Write("hints.xml", hintsFile).string()));
        data = gc<LevelData*>(new LevelData());
        data->LevelIndex = 0;
        data->Time = 300;
        game().levelData = data;
    }
    void TearDown() override
    {
        level.reset();
    }

    // The level of the test's definition, without the pre-roll; the hints start afresh.
    Level& MakeLevel(bool shopPreview = false)
    {
        level.reset();
        level = std::make_unique<Level>(&game(), shopPreview, 0, data);
        return *level;
    }

    static Game& game() { return title->game(); }
    static HintManager& hints() { return *game().hints; }
    static PlayerProgress& progress() { return *game().player->current; }

    static Testing::TitleGame* title;
    Testing::TempFolder folder;
    gc<LevelData*> data;
    std::unique_ptr<Level> level;
};

inline Testing::TitleGame* PlantLevelTest::title = nullptr;

} // namespace PlantTesting

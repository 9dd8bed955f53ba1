// The planting places' tests run on the test homestead (the loaded content set gives the
// plants' animations, images and prices): a fresh level for each case, with the player's items
// the case names, the hints that the plants and tabs show, and the plants' random draws seeded.
#pragma once

#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PlantTesting
{

// The hints the plants and tabs show and close, in every level's range.
inline constexpr int kPlantHints[] = {5, 10, 20, 30, 40, 50, 55, 60, 90, 1740, 1750};

class PlantLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Testing::TestHomestead::CanStart())
            << "the content set is made by scripts/build-content.sh";
    }
    void TearDown() override
    {
        level = nullptr;
        home.reset();
    }

    // A new homestead without the pre-roll, its player owning the items.
    Level& MakeLevel(const std::vector<std::u16string>& items = {}, int background = 1)
    {
        level = nullptr;
        home.reset();
        Testing::TestHomestead::Options options;
        options.items = items;
        options.preRoll = false;
        options.seed = 55;
        options.levelXml = "<level><time value=\"300\"/><money value=\"150\"/><background value=\"" +
                           std::to_string(background) + "\"/></level>";
        home = std::make_unique<Testing::TestHomestead>(options);
        level = &home->level();
        data = level->Data;
        std::string hintsFile = "<hints>\n";
        for (int id : kPlantHints)
            hintsFile += "<hint id=\"" + std::to_string(id) + "\" level=\"1\" endlevel=\"0\"/>\n";
        hintsFile += "</hints>\n";
        hints().Load(WidenString(home->folder().Write("hints.xml", hintsFile).string()));
        hints().ResetForLevel();
        return *level;
    }

    Game& game() { return home->game(); }
    HintManager& hints() { return *game().hints; }

    std::unique_ptr<Testing::TestHomestead> home;
    Level* level = nullptr;
    gc<LevelData*> data;
};

} // namespace PlantTesting

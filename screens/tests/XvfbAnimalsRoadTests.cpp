// The pens' animal levels in the real program under Xvfb, driven with xdotool: a player whose
// file the test prepares (a white sheep, a white goat, geese, hens, a lamb and a gosling owned,
// the wool level open, hints off) goes from the main menu through the comic and the shop (whose
// PLAY starts the level once its needs are owned) into the level. The clover field and then the
// grain field are made full with their cheat words and Grand harvests each on a click; each
// harvest is told by sampled pixels of the field's place, which change as the crop comes onto
// it. Where to click comes from a level of the same content set and player set up in this test
// program. Screenshots of each step go to xvfb-animals-road/ in the build folder.
#include "screens/tests/support/XvfbLevelTest.h"

#include "game/data/PlayerProgress.h"
#include "gameplay/Level.h"
#include "homestead/CloverField.h"
#include "homestead/GrainField.h"
#include "homestead/Place.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace XvfbRoad;

// The wool level: the sheep pen's first goal, with the clover field beside it.
constexpr int kLevelIndex = 7;

void OwnTheAnimals(PlayerProgress& progress)
{
    progress.levels = kLevelIndex + 1;
    progress.sheeps = 1;
    progress.whiteGoats = 1;
    progress.gooses = 2;
    progress.hens = 2;
    progress.lambs = 1;
    progress.goslings = 1;
}

struct AnimalPoints
{
    RoadPoint cloverField;
    RoadPoint grainField;
    RoadPoint cloverPlace;
    RoadPoint grainPlace;
};

class XvfbAnimalsRoadTest : public XvfbLevelTest
{
protected:
    XvfbAnimalsRoadTest() { mShotsName = "xvfb-animals-road"; }

    void SetUp() override
    {
        XvfbLevelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Testing::TestHomestead::CanStart());
        Testing::TestHomestead::Options options;
        options.levelIndex = kLevelIndex;
        options.mapLevel = true;
        options.preRoll = false;
        options.progress = OwnTheAnimals;
        Testing::TestHomestead homestead(options);
        Level& level = homestead.level();
        mPoints.cloverField = Centre(level.CloverField.Get());
        mPoints.grainField = Centre(level.GrainField.Get());
        mPoints.cloverPlace = Centre(level.Places[kPlaceClover].Get());
        mPoints.grainPlace = Centre(level.Places[kPlaceGrain].Get());
    }

    // The saved file is given the open level and the animals.
    void PreparePlayer()
    {
        XvfbLevelTest::PreparePlayer([](Player& player) {
            OwnTheAnimals(player.arcade);
            if (player.arcade.savedState)
                OwnTheAnimals(*player.arcade.savedState);
        });
    }

    // A field made full by its cheat word and harvested by Grand on a click: he walks to it and
    // brings a portion onto the field's place, where the screen then shows the crop.
    void HarvestOntoPlace(const std::string& step, const std::string& cheat, const RoadPoint& field,
                          const RoadPoint& place)
    {
        TypeWord(cheat);
        const bool harvested = ClickUntilChanged(field, place, step + "b-harvest");
        ASSERT_TRUE(harvested) << "no crop came onto its place";
    }

    AnimalPoints mPoints;
};

TEST_F(XvfbAnimalsRoadTest, APreparedPlayersAnimalLevelStartsAndGrandHarvestsCloverAndGrain)
{
    PreparePlayer();
    ASSERT_FALSE(HasFatalFailure());
    EnterNewestLevel();
    ASSERT_FALSE(HasFatalFailure());
    HarvestOntoPlace("c", "qzj", mPoints.cloverField, mPoints.cloverPlace);
    ASSERT_FALSE(HasFatalFailure());
    HarvestOntoPlace("d", "wqy", mPoints.grainField, mPoints.grainPlace);
}

} // namespace

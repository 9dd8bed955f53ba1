// The pens' animal levels in the real program under Xvfb, driven with xdotool: a player whose
// file the test prepares (a white sheep, a white goat, geese, hens, a lamb and a gosling owned,
// the wool level open, hints off) goes from the main menu through the comic and the shop (whose
// PLAY starts the level once its needs are owned) into the level. The clover field and then the
// grain field are made full with their cheat words and Grand harvests each on a click; each
// harvest is told by sampled pixels of the field's place, which change as the crop comes onto
// it. Where to click comes from a level of the same content set and player set up in this test
// program. Screenshots of each step go to xvfb-animals-road/ in the build folder.
#include "screens/tests/support/XvfbGameTest.h"

#include "engine/core/FRect.h"
#include "engine/core/String.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/Level.h"
#include "homestead/CloverField.h"
#include "homestead/GrainField.h"
#include "homestead/Place.h"
#include "testing/game/RoadPoints.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using namespace XvfbRoad;
using Testing::RoadPoint;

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

RoadPoint Centre(LiveObject* object)
{
    FRect rect;
    if (object != nullptr)
        object->GetRect(&rect);
    return RoadPoint{static_cast<int>(rect.x + rect.width / 2), static_cast<int>(rect.y + rect.height / 2)};
}

struct AnimalPoints
{
    RoadPoint cloverField;
    RoadPoint grainField;
    RoadPoint cloverPlace;
    RoadPoint grainPlace;
};

// A square of pixels around a point, read from a screenshot: whether a thing came or went there.
std::vector<std::uint32_t> Patch(const Screenshot& shot, const RoadPoint& p, int half = 6)
{
    std::vector<std::uint32_t> pixels;
    if (!shot.Valid())
        return pixels;
    for (int y = p.y - half; y <= p.y + half; y += 3)
        for (int x = p.x - half; x <= p.x + half; x += 3)
            pixels.push_back(shot.At(x, y));
    return pixels;
}

// How many of the sampled pixels differ clearly between two patches.
int Changed(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    if (a.size() != b.size())
        return 0;
    int changed = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        changed += Near(a[i], b[i], 30) ? 0 : 1;
    return changed;
}

class XvfbAnimalsRoadTest : public XvfbGameTest
{
protected:
    XvfbAnimalsRoadTest() { mShotsName = "xvfb-animals-road"; }

    void SetUp() override
    {
        XvfbGameTest::SetUp();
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

    // The first start names the player; the saved file is given the open level and the animals.
    void PreparePlayer()
    {
        Start();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitFor("a1-name-entry", [](const Screenshot& shot) {
            return Shows(shot, kNameWindow, {{30, 30}, {30, 320}, {278, 20}});
        }));
        FindWindow();
        Xdo("windowfocus " + mWindow);
        Xdo("type --delay 60 anna");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Xdo("key Return");
        fs::path file;
        for (int i = 0; i < 100 && file.empty(); ++i)
        {
            file = PlayerFile(1);
            if (file.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_FALSE(file.empty()) << "no player file";
        // The file is complete once the main menu shows.
        ASSERT_TRUE(WaitFor("a2-named", [](const Screenshot& shot) {
            return Shows(shot, kButtonPanel, {{20, 20}, {230, 180}, {120, 350}}) &&
                   !Shows(shot, kNameWindow, {{30, 30}, {30, 320}});
        }));
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
        mPid = 0;
        mWindow.clear();

        Testing::TestHomestead homestead;
        gc<Player*> player(new Player(&homestead.game()));
        ASSERT_TRUE(player->Load(WidenString(file.string())));
        // No hint window comes over the pans and places whose pixels the steps compare.
        player->showHints = false;
        OwnTheAnimals(player->arcade);
        if (player->arcade.savedState)
            OwnTheAnimals(*player->arcade.savedState);
        ASSERT_TRUE(player->Save());
    }

    // ARCADE, the comic pages the open levels lead to, the map's PLAY MAP on the newest level,
    // its briefing, and a key into the play screen once its bar has filled.
    void EnterLevel()
    {
        Start();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitFor("b1-main-menu", [](const Screenshot& shot) {
            return Shows(shot, kButtonPanel, {{20, 20}, {230, 180}, {120, 350}});
        }));
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        ASSERT_TRUE(ClickUntil(kPanelButtonX, PanelButtonY(0), "b2-arcade", [](const Screenshot& shot) {
            return Lit(shot) && !Shows(shot, kButtonPanel, {{20, 20}, {230, 180}, {120, 350}});
        }));
        // The comic's arrow stands where PLAY MAP does.
        bool briefing = false;
        for (int page = 0; page < 8 && !briefing; ++page)
        {
            Click(kPlayMapX, kPlayMapY);
            briefing = WaitFor(
                "b3-page", [](const Screenshot& shot) { return ShowsBriefing(shot); }, 4);
        }
        ASSERT_TRUE(briefing);
        std::this_thread::sleep_for(std::chrono::milliseconds(4500));
        ASSERT_TRUE(
            KeyUntil("space", "b4-switch", [](const Screenshot& shot) { return !ShowsBriefing(shot); }));
        ASSERT_TRUE(WaitFor("b5-play-screen", [](const Screenshot& shot) {
            return Lit(shot) && !ShowsFadedBriefing(shot) && !ShowsFadedMap(shot);
        }));
        // "READY" and "GO" drop in before the day's clock runs.
        std::this_thread::sleep_for(std::chrono::seconds(6));
    }

    // A field made full by its cheat word and harvested by Grand on a click: he walks to it and
    // brings a portion onto the field's place, where the screen then shows the crop.
    void HarvestOntoPlace(const std::string& step, const std::string& cheat, const RoadPoint& field,
                          const RoadPoint& place)
    {
        const std::vector<std::uint32_t> emptyPlace = Patch(Shoot(step + "a-before"), place);
        FindWindow();
        Xdo("windowfocus " + mWindow);
        Xdo("type --delay 80 " + cheat);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        bool harvested = false;
        for (int attempt = 0; attempt < 4 && !harvested; ++attempt)
        {
            Click(field.x, field.y);
            harvested = WaitFor(
                step + "b-harvest",
                [&](const Screenshot& shot) { return Changed(Patch(shot, place), emptyPlace) >= 4; }, 15);
        }
        ASSERT_TRUE(harvested) << "no crop came onto its place";
    }

    AnimalPoints mPoints;
};

TEST_F(XvfbAnimalsRoadTest, APreparedPlayersAnimalLevelStartsAndGrandHarvestsCloverAndGrain)
{
    PreparePlayer();
    ASSERT_FALSE(HasFatalFailure());
    EnterLevel();
    ASSERT_FALSE(HasFatalFailure());
    HarvestOntoPlace("c", "qzj", mPoints.cloverField, mPoints.cloverPlace);
    ASSERT_FALSE(HasFatalFailure());
    HarvestOntoPlace("d", "wqy", mPoints.grainField, mPoints.grainPlace);
}

} // namespace

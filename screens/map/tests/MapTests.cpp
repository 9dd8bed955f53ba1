// The level map on the game started on its content set, reached from the main menu's ARCADE:
// the points along the road, picking an open point (the radius, the lower index first, the
// click codes), the open-level count brought into range, the item cells and their needs (young
// and grown animals, the flash of the last lit cell, the cells that are only checked), the
// newest level's needs, completing levels, locked items, Escape and "MENU MAP" back to the main
// menu, and the map on the display against golden pictures at half size (HM_UPDATE_GOLDEN=1
// writes new ones after a deliberate change; look at them before committing).
#include "engine/effects/ParticleSystem.h"
#include "game/app/Game.h"
#include "game/app/GameData.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/ui/Button.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/tests/support/GoldenPicture.h"
#include "profiles/shop/Shop.h"
#include "screens/briefing/Briefing.h"
#include "screens/mainmenu/MainMenu.h"
#include "screens/map/Map.h"
#include "screens/minigame/MiniGame.h"
#include "testing/game/TitleGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using Testing::kPanelButtonX;
using Testing::PanelButtonY;
using Testing::TitleGame;

namespace
{

constexpr const char* kFixtures = "screens/map/tests/fixtures/";
constexpr int kEscape = 27;
constexpr int kFadeUpdates = 110;
// Updates after which the coin sparkles of the gold points are in full swing.
constexpr int kSparkleUpdates = 500;

class MapTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { title = TitleGame::StartAtMainMenu(7, u"ANNA"); }
    static void TearDownTestSuite()
    {
        delete title;
        title = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(title, nullptr) << "the content set is made by scripts/build-content.sh";
        ASSERT_FALSE(game().LoadingFailed());
        ASSERT_EQ(LevelPoints.Count(), kMapLevelCount);
        if (!(game().GetCurrentScreen() == game().mainMenu))
        {
            game().SetScreen(gc<GameWidget*>(game().mainMenu));
            title->Update(kFadeUpdates);
        }
        // ARCADE on the main menu builds a fresh map for the mode and shows it; a new game goes
        // through the first two comic pages on the way.
        Progress().levels = 1;
        Progress().goldLevels.Clear();
        title->Click(kPanelButtonX, PanelButtonY(0));
        title->Update(kFadeUpdates);
        for (int page = 0; page < 2; ++page)
        {
            title->Key(kEscape);
            title->Update(kFadeUpdates);
        }
        ASSERT_TRUE(game().map);
        ASSERT_TRUE(game().GetCurrentScreen() == game().map);
    }

    static Game& game() { return title->game(); }
    static Map& map() { return *game().map; }
    static PlayerProgress& Progress() { return *game().player->current; }
    // A map built anew for the progress as it is now.
    static void Rebuild()
    {
        game().map = gc<Map*>(new Map(&game()));
        game().SetScreen(gc<GameWidget*>(game().map));
        title->Update(kFadeUpdates);
    }
    static void ClickAt(float x, float y, int code)
    {
        map().MouseDown(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), code);
        map().MouseUp(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), code);
    }
    // The selected level's needs replaced by these, and the cells rebuilt.
    static void SetNeeds(std::initializer_list<NeedItem> needs)
    {
        LevelData& level = *map().levels.At(map().selectedLevel);
        level.NeedItems.Clear();
        level.NeededNames.clear();
        for (const NeedItem& need : needs)
        {
            level.NeedItems.Add(need);
            level.NeededNames[need.name] = true;
        }
        map().BuildCells();
    }
    static int CellIndex(const char16_t* id)
    {
        for (int i = 0; i < map().cells.Count(); ++i)
            if (map().cells.At(i)->id == id)
                return i;
        return -1;
    }
    // The briefing of the level is current, over the level's play screen; once its bar is full
    // the map enters that play screen.
    static void ExpectBriefingOf(int index)
    {
        ASSERT_TRUE(game().briefing);
        EXPECT_TRUE(Game::IsSameScreen(game().GetCurrentScreen().Get(), game().briefing));
        EXPECT_EQ(game().briefing->levelData->LevelIndex, index);
        EXPECT_TRUE(game().briefing->playScreen == game().level);
        map().EnterPlayScreen();
        title->Update(kFadeUpdates);
        EXPECT_TRUE(Game::IsSameScreen(game().GetCurrentScreen().Get(), game().level));
    }
    static Map::Cell& CellOf(const char16_t* id) { return *map().cells.At(CellIndex(id)); }

    ::testing::AssertionResult FrameMatches(const std::string& name)
    {
        std::unique_ptr<Vesk::MemoryImage> half = Testing::HalfSize(title->Draw());
        return Testing::MatchesGoldenPicture(*half, std::string(kFixtures) + name + ".png");
    }

    static TitleGame* title;
};

TitleGame* MapTest::title = nullptr;

TEST_F(MapTest, ANewPlayerSeesOneOpenLevelOnTheRoad)
{
    EXPECT_EQ(map().pointCount, kMapLevelCount);
    EXPECT_EQ(map().selectedLevel, 0);
    EXPECT_EQ(map().cells.Count(), kMapCellCount);
    // The points are spread along the road, not stacked.
    EXPECT_NE(LevelPoints.At(0).x, LevelPoints.At(59).x);
    EXPECT_TRUE(FrameMatches("map-new-player"));
}

TEST_F(MapTest, PickingAnOpenPoint)
{
    Progress().levels = 10;
    Rebuild();
    ASSERT_EQ(map().selectedLevel, 9);
    // On whole pixels, so that the distances are exact.
    const FPoint road3 = LevelPoints.At(3);
    LevelPoints.At(3) = FPoint{std::round(road3.x), std::round(road3.y)};
    const FPoint p3 = LevelPoints.At(3);
    // Exactly 12 units away picks nothing; a little nearer picks it.
    ClickAt(static_cast<float>(p3.x) + 12.0f, static_cast<float>(p3.y), 1);
    EXPECT_EQ(map().selectedLevel, 9);
    ClickAt(static_cast<float>(p3.x), static_cast<float>(p3.y) - 11.0f, 1);
    EXPECT_EQ(map().selectedLevel, 3);
    LevelPoints.At(3) = road3;

    // Right and middle clicks select as a left click does.
    struct Case
    {
        int point;
        int code;
    };
    for (Case c : {Case{5, -1}, Case{6, 3}, Case{2, 1}})
    {
        const FPoint p = LevelPoints.At(c.point);
        ClickAt(static_cast<float>(p.x), static_cast<float>(p.y), c.code);
        EXPECT_EQ(map().selectedLevel, c.point) << "click code " << c.code;
        EXPECT_TRUE(game().GetCurrentScreen() == game().map);
    }

    // A point not yet open is never picked.
    const FPoint closed = LevelPoints.At(12);
    ClickAt(static_cast<float>(closed.x), static_cast<float>(closed.y), 1);
    EXPECT_EQ(map().selectedLevel, 2);

    // Between two open points nearer than 12 units each, the lower index wins.
    LevelPoints.Add(
        FPoint{static_cast<double>(LevelPoints.At(1).x) + 8.0, static_cast<double>(LevelPoints.At(1).y)});
    const FPoint saved = LevelPoints.At(4);
    LevelPoints.At(4) = FPoint{LevelPoints.At(1).x + 10.0, LevelPoints.At(1).y};
    ClickAt(static_cast<float>(LevelPoints.At(1).x) + 5.0f, static_cast<float>(LevelPoints.At(1).y), 1);
    EXPECT_EQ(map().selectedLevel, 1);
    LevelPoints.At(4) = saved;
    LevelPoints.RemoveAt(LevelPoints.Count() - 1);
}

TEST_F(MapTest, OpenLevelCountsAreBroughtIntoRange)
{
    struct Case
    {
        int stored;
        int shown;
    };
    for (Case c : {Case{0, 1}, Case{-3, 1}, Case{75, 60}, Case{60, 60}, Case{1, 1}})
    {
        Progress().levels = c.stored;
        Rebuild();
        EXPECT_EQ(Progress().levels, c.shown) << c.stored;
        EXPECT_EQ(map().selectedLevel, c.shown - 1) << c.stored;
    }
    // The newest-level selection brings a count below 1 up as well.
    Progress().levels = 0;
    map().SelectLatestLevel();
    EXPECT_EQ(Progress().levels, 1);
    EXPECT_EQ(map().selectedLevel, 0);
}

TEST_F(MapTest, TwoSheepAgainstOneLamb)
{
    Progress().lambs = 1;
    Progress().sheeps = 0;
    SetNeeds({{u"sheep", 2}});
    const Map::Cell& sheep = CellOf(u"SHEEP");
    EXPECT_TRUE(sheep.shown);
    EXPECT_TRUE(sheep.missing);
    EXPECT_TRUE(sheep.noFlash);
    EXPECT_FALSE(map().needsMet);
    EXPECT_EQ(map().selectedNeeds.counts[1], 2);
    // The cells before it are lit by the row's backfill, with nothing to test.
    EXPECT_TRUE(CellOf(u"CABBAGE").shown);
    EXPECT_EQ(CellOf(u"CABBAGE").need, nullptr);
    EXPECT_FALSE(CellOf(u"BAKERY").shown);
    // What the shop would be asked for: the one lamb still lacking.
    List<String> missing = map().MissingItems();
    ASSERT_EQ(missing.Count(), 1);
    EXPECT_EQ(missing.At(0), u"lamb");

    Progress().lambs = 2;
    map().Update();
    EXPECT_TRUE(map().needsMet);
    Progress().lambs = 0;
}

TEST_F(MapTest, TheLastLitCellFlashesOnce)
{
    SetNeeds({{u"goose", 1}, {u"bakery", 1}});
    Map::Cell& bakery = CellOf(u"BAKERY");
    Map::Cell& goose = CellOf(u"GOOSE");
    EXPECT_TRUE(bakery.missing);
    EXPECT_FALSE(bakery.noFlash);
    EXPECT_TRUE(goose.missing);
    EXPECT_TRUE(goose.noFlash) << "the cell after it is lit";
    title->Update(99);
    EXPECT_NEAR(bakery.flashPhase, 0.5f, 0.01f);
    EXPECT_TRUE(FrameMatches("map-flashing-cell"));
    EXPECT_EQ(goose.flashPhase, 0.0f);
    title->Update(120);
    EXPECT_GT(bakery.flashPhase, 1.0f);
}

TEST_F(MapTest, ANeedFromTheUnplacedCellsIsTestedButNotDrawn)
{
    SetNeeds({{u"pear", 1}});
    const Map::Cell& pear = CellOf(u"PEAR");
    EXPECT_TRUE(pear.shown);
    EXPECT_TRUE(pear.missing);
    EXPECT_LT(pear.x, 0.0f);
    EXPECT_FALSE(map().needsMet);
    for (int i = 0; i < kMapPlacedCells; ++i)
        EXPECT_FALSE(map().cells.At(i)->shown) << i;
    SetNeeds({});
    EXPECT_TRUE(map().needsMet);
    EXPECT_EQ(map().selectedNeeds, NeedCounts());
}

TEST_F(MapTest, TheNewestNeedsSkipABonusPoint)
{
    // The open-level count and the level (0-based) whose needs count as the newest: a newest
    // open point that is a bonus game gives way to the level before it.
    struct Case
    {
        int open;
        int newest;
    };
    for (const Case c : {Case{1, 0}, Case{4, 3}, Case{5, 3}, Case{6, 5}, Case{10, 8}, Case{11, 10},
                         Case{15, 13}, Case{60, 58}})
    {
        Progress().levels = c.open;
        Rebuild();
        const NeedCounts newest = map().newestNeeds;
        map().selectedLevel = c.newest;
        map().BuildCells();
        EXPECT_EQ(newest, map().selectedNeeds) << c.open;
    }
}

TEST_F(MapTest, CompletingLevels)
{
    struct Case
    {
        int open;
        int won; // 0-based
        int openAfter;
        int selectedAfter;
        bool completed;
    };
    for (Case c : {Case{12, 11, 13, 12, false}, Case{12, 3, 12, 3, false}, Case{60, 59, 60, 59, true}})
    {
        Progress().levels = c.open;
        Progress().completed = !c.completed;
        Rebuild();
        map().selectedLevel = c.won;
        map().CompleteLevel();
        EXPECT_EQ(Progress().levels, c.openAfter) << c.won;
        EXPECT_EQ(map().selectedLevel, c.selectedAfter) << c.won;
        if (c.won == c.open - 1)
        {
            EXPECT_EQ(Progress().completed, c.completed) << c.won;
        }
    }
}

TEST_F(MapTest, AnItemIsLockedOnlyByLevelsNotOpen)
{
    for (int i = 0; i < map().levels.Count(); ++i)
    {
        map().levels.At(i)->NeededNames.erase(u"scarf");
    }
    map().levels.At(19)->NeededNames[u"scarf"] = true;
    Progress().levels = 19;
    EXPECT_TRUE(map().IsItemLocked(u"SCARF"));
    Progress().levels = 20;
    EXPECT_FALSE(map().IsItemLocked(u"scarf"));
    EXPECT_FALSE(map().IsItemLocked(u"nothing-needs-this"));
    map().levels.At(19)->NeededNames.erase(u"scarf");
}

TEST_F(MapTest, GoldAndBonusPointsAndASelectedBonusPoint)
{
    Progress().levels = 12;
    Progress().goldLevels.Add(0);
    Progress().goldLevels.Add(5);
    // The gold points glitter with coin sparkles that build up slowly; the seed makes them the
    // same in every run whatever ran before.
    Ruv::SetParticleRandomSeed(11);
    Rebuild();
    const FPoint bonus = LevelPoints.At(9);
    ClickAt(static_cast<float>(bonus.x), static_cast<float>(bonus.y), 1);
    ASSERT_EQ(map().selectedLevel, 9);
    title->Update(kSparkleUpdates);
    EXPECT_TRUE(FrameMatches("map-gold-bonus"));
    Progress().goldLevels.Clear();
}

// What a frame draws changes nothing the updates go on from: the gold points' sparkles come out
// the same after a row of updates with a frame after each as after the row alone, as a demo
// played back at its fastest speed (few frames) must show what was recorded.
TEST_F(MapTest, TheGoldSparklesComeOutTheSameWithOrWithoutFramesBetweenTheUpdates)
{
    Progress().levels = 12;
    Progress().goldLevels.Add(0);
    Progress().goldLevels.Add(5);
    Progress().goldLevels.Add(7);
    const auto sparklesAfter = [](bool drawEachUpdate) {
        Ruv::SetParticleRandomSeed(11);
        Rebuild();
        for (int i = 0; i < kSparkleUpdates / 5; ++i)
        {
            title->Update(1);
            if (drawEachUpdate)
                title->Draw();
        }
        return title->Draw().pixels;
    };
    const std::vector<std::uint32_t> drawn = sparklesAfter(true);
    const std::vector<std::uint32_t> undrawn = sparklesAfter(false);
    ASSERT_FALSE(drawn.empty());
    EXPECT_TRUE(drawn == undrawn);
    Progress().goldLevels.Clear();
}

TEST_F(MapTest, EscapeAndMenuMapGoBackToTheMainMenu)
{
    title->Key(kEscape);
    title->Update(kFadeUpdates);
    EXPECT_TRUE(game().GetCurrentScreen() == game().mainMenu);

    game().SetScreen(gc<GameWidget*>(game().map));
    title->Update(kFadeUpdates);
    map().OnMenu(nullptr);
    title->Update(kFadeUpdates);
    EXPECT_TRUE(game().GetCurrentScreen() == game().mainMenu);
}

TEST_F(MapTest, PlayMapOnTheNewestLevelOpensTheShop)
{
    Progress().levels = 7;
    Rebuild();
    map().OnPlay(nullptr);
    title->Update(kFadeUpdates);
    ASSERT_TRUE(game().shop);
    EXPECT_TRUE(Game::IsSameScreen(game().GetCurrentScreen().Get(), game().shop));
}

TEST_F(MapTest, PlayMapOnTheFirstLevelStoresItsStartAndShowsItsBriefing)
{
    Progress().levels = 1;
    Rebuild();
    Progress().snapshots.clear();
    map().OnPlay(nullptr);
    EXPECT_EQ(Progress().snapshots.count(0), 1u);
    ASSERT_TRUE(game().level);
    ASSERT_TRUE(game().levelData);
    EXPECT_EQ(game().levelData->LevelIndex, 0);
    title->Update(kFadeUpdates);
    ExpectBriefingOf(0);
}

TEST_F(MapTest, AReplayedLevelStoresItsStart)
{
    Progress().levels = 7;
    Rebuild();
    const FPoint p = LevelPoints.At(2);
    Progress().snapshots.clear();
    // A double left click selects the point and starts it.
    ClickAt(static_cast<float>(p.x), static_cast<float>(p.y), 2);
    EXPECT_EQ(map().selectedLevel, 2);
    EXPECT_EQ(Progress().snapshots.count(2), 1u);
    ASSERT_TRUE(game().levelData);
    EXPECT_EQ(game().levelData->LevelIndex, 2);
    title->Update(kFadeUpdates);
    ExpectBriefingOf(2);
}

// The newest open level is a bonus point: no shop, no snapshot, its game behind its briefing.
TEST_F(MapTest, PlayMapOnABonusPointStartsItsGameBehindItsBriefing)
{
    Progress().levels = 5;
    Rebuild();
    ASSERT_EQ(map().selectedLevel, 4);
    ASSERT_FALSE(map().levels.At(4)->MiniGameName.empty());
    Progress().snapshots.clear();
    game().shop = gc<Shop*>();
    map().OnPlay(nullptr);
    EXPECT_TRUE(Progress().snapshots.empty());
    EXPECT_FALSE(game().shop);
    ASSERT_TRUE(game().miniGame);
    EXPECT_EQ(game().miniGame->name, map().levels.At(4)->MiniGameName);
    EXPECT_GT(game().miniGame->items.Count(), 0);
    title->Update(kFadeUpdates);
    ASSERT_TRUE(game().briefing);
    EXPECT_TRUE(Game::IsSameScreen(game().GetCurrentScreen().Get(), game().briefing));
    EXPECT_TRUE(game().briefing->playScreen == game().miniGame);
    map().EnterPlayScreen();
    title->Update(kFadeUpdates);
    EXPECT_TRUE(Game::IsSameScreen(game().GetCurrentScreen().Get(), game().miniGame));
}

} // namespace

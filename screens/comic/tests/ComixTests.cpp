// The comic pages on the game started on its content set: where each page's arrow and keys lead,
// the keys that do nothing, a click beside the arrow, a part without a page, the pages the main
// menu's modes open at the story's turns, and every page on the display against golden pictures
// at half size (HM_UPDATE_GOLDEN=1 writes new ones after a deliberate change; look at them before
// committing).
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/ui/Button.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/tests/support/GoldenPicture.h"
#include "screens/comic/Comix.h"
#include "screens/mainmenu/MainMenu.h"
#include "screens/map/Map.h"
#include "testing/game/TitleGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

using Testing::kPanelButtonX;
using Testing::PanelButtonY;
using Testing::TitleGame;

namespace
{

constexpr const char* kFixtures = "screens/comic/tests/fixtures/";
constexpr int kEscape = 27;
constexpr int kFadeUpdates = 110;

enum class Leads
{
    NextPage,
    Map,
    MainMenu,
};

class ComixTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        title = TitleGame::StartAtMainMenu(5, u"ANNA");
        if (title != nullptr)
            title->game().map = gc<Map*>(new Map(&title->game()));
    }
    static void TearDownTestSuite()
    {
        delete title;
        title = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(title, nullptr) << "the content set is made by scripts/build-content.sh";
        ASSERT_FALSE(game().LoadingFailed());
    }

    static Game& game() { return title->game(); }
    static gc<Comix*> Open(int part)
    {
        gc<Comix*> page(new Comix(&game(), part));
        game().SetScreen(gc<GameWidget*>(page));
        title->Update(kFadeUpdates);
        return page;
    }
    // Whether the screen now current is where the page should have led.
    static ::testing::AssertionResult LedTo(Leads where, int fromPart)
    {
        GameWidget* current = game().GetCurrentScreen().Get();
        switch (where)
        {
        case Leads::NextPage: {
            auto* next = dynamic_cast<Comix*>(current);
            if (next != nullptr && next->part == fromPart + 1)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "not the next page";
        }
        case Leads::Map:
            if (Game::IsSameScreen(current, game().map))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "not the map";
        case Leads::MainMenu:
            if (Game::IsSameScreen(current, game().mainMenu))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "not the main menu";
        }
        return ::testing::AssertionFailure();
    }

    ::testing::AssertionResult FrameMatches(const std::string& name)
    {
        std::unique_ptr<Vesk::MemoryImage> half = Testing::HalfSize(title->Draw());
        return Testing::MatchesGoldenPicture(*half, std::string(kFixtures) + name + ".png");
    }

    static TitleGame* title;
};

TitleGame* ComixTest::title = nullptr;

struct PartCase
{
    int part;
    Leads leads;
    int items;
    bool picture;
};

constexpr PartCase kParts[] = {
    {0, Leads::NextPage, 4, true}, {1, Leads::Map, 5, true},   {2, Leads::Map, 2, true},
    {3, Leads::Map, 4, true},      {4, Leads::Map, 4, true},   {5, Leads::MainMenu, 4, true},
    {6, Leads::Map, 0, false},     {-1, Leads::Map, 0, false},
};

TEST_F(ComixTest, EachPagesArrowAndKeysLeadOn)
{
    for (const PartCase& c : kParts)
    {
        {
            gc<Comix*> page = Open(c.part);
            EXPECT_EQ(page->items.Count(), c.items) << c.part;
            EXPECT_EQ(page->pagePicture != nullptr, c.picture) << c.part;
            ASSERT_TRUE(page->nextButton) << c.part;
            // The arrow, clicked as a player does.
            title->Click(730, 546);
            title->Update(kFadeUpdates);
            EXPECT_TRUE(LedTo(c.leads, c.part)) << c.part << " by the arrow";
        }
        for (int key : {kEscape, 30})
        {
            Open(c.part)->KeyDown(key);
            title->Update(kFadeUpdates);
            EXPECT_TRUE(LedTo(c.leads, c.part)) << c.part << " by key " << key;
        }
    }
}

TEST_F(ComixTest, OtherKeysAndClicksBesideTheArrowDoNothing)
{
    gc<Comix*> page = Open(2);
    for (int key : {13, 32, 65, 29, 31})
    {
        page->KeyDown(key);
        title->Update(kFadeUpdates);
        EXPECT_TRUE(game().GetCurrentScreen() == page) << key;
    }
    for (auto [x, y] : {std::pair{400, 300}, std::pair{700, 536}, std::pair{10, 590}})
    {
        title->Click(x, y);
        title->Update(kFadeUpdates);
        EXPECT_TRUE(game().GetCurrentScreen() == page) << x << "," << y;
    }
    // The in-game menu never opens here.
    EXPECT_FALSE(page->IsMenuShown());
}

TEST_F(ComixTest, TheModesOpenAPageAtTheStorysTurns)
{
    struct TurnCase
    {
        int open;
        int part; // -1: the map at once
    };
    for (const TurnCase& c : {TurnCase{1, 0}, TurnCase{5, 2}, TurnCase{12, 4}, TurnCase{19, 3},
                              TurnCase{2, -1}, TurnCase{13, -1}, TurnCase{60, -1}})
    {
        EXPECT_EQ(Comix::PartForOpenLevels(c.open), c.part) << c.open;
        game().SetScreen(gc<GameWidget*>(game().mainMenu));
        title->Update(kFadeUpdates);
        // Both modes, each with its own progress.
        const bool arcade = c.open % 2 != 0;
        game().player->SetArcadeMode(arcade);
        game().player->current->levels = c.open;
        title->Click(kPanelButtonX, PanelButtonY(arcade ? 0 : 1));
        title->Update(kFadeUpdates);
        auto* page = dynamic_cast<Comix*>(game().GetCurrentScreen().Get());
        if (c.part < 0)
        {
            EXPECT_EQ(page, nullptr) << c.open;
            EXPECT_TRUE(Game::IsSameScreen(game().GetCurrentScreen().Get(), game().map)) << c.open;
        }
        else
        {
            ASSERT_NE(page, nullptr) << c.open;
            EXPECT_EQ(page->part, c.part) << c.open;
        }
    }
    game().player->SetArcadeMode(true);
    game().player->current->levels = 1;
}

TEST_F(ComixTest, EveryPage)
{
    // The pointer away from the arrow, which would show it lit.
    title->MoveTo(400, 300);
    title->Update();
    for (int part = 0; part < Comix::kParts; ++part)
    {
        Open(part);
        EXPECT_TRUE(FrameMatches("comix-" + std::to_string(part))) << part;
    }
}

// In 3D the page goes up as a 32-bit texture: the display shows its own colours, not the bands
// of a 16-bit one.
TEST_F(ComixTest, InThreeDThePageShowsItsOwnColours)
{
    ASSERT_TRUE(game().Is3DAccelerated()) << "the page is drawn through the 3D path";
    title->MoveTo(400, 300);
    title->Update();
    gc<Comix*> page = Open(0);
    auto* picture = dynamic_cast<Vesk::MemoryImage*>(page->pagePicture);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE((picture->mTextureFormatFlags & Vesk::kTextureFormatA8R8G8B8) != 0);
    const Platform::PresentedFrame frame = title->Draw();
    ASSERT_EQ(frame.width, 800);
    ASSERT_GE(picture->mWidth, 800);
    const std::uint32_t* bits = picture->GetBits();
    ASSERT_NE(bits, nullptr);
    // Points of the page away from its texts and its arrow.
    int differ = 0;
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{60, 120}, std::pair{300, 20}, std::pair{760, 300},
                               std::pair{20, 590}, std::pair{500, 280}})
    {
        const std::uint32_t shown = frame.pixels[static_cast<std::size_t>(y * frame.width + x)] & 0xFFFFFFu;
        const std::uint32_t own = bits[y * picture->mWidth + x] & 0xFFFFFFu;
        differ += shown != own ? 1 : 0;
        EXPECT_EQ(shown, own) << x << ", " << y;
    }
    EXPECT_EQ(differ, 0);
}

} // namespace

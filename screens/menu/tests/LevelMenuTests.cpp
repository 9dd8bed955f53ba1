// The in-game menu over a running level: Escape and the level's "LEVEL MENU" button open it,
// the level's play stands still while it shows, and each of its answers (Escape, RESUME GAME,
// RESTART LEVEL, MAIN MENU with NO or YES) leaves the level as a player expects; the menu over
// the level against a golden picture at half size (HM_UPDATE_GOLDEN=1 writes a new one after a
// deliberate change; look at it before committing).
#include "engine/effects/ParticleSystem.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/tests/support/GoldenPicture.h"
#include "homestead/Well.h"
#include "platform/system/Random.h"
#include "screens/mainmenu/MainMenu.h"
#include "screens/menu/Menu.h"
#include "screens/message/Message.h"
#include "testing/game/TitleGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Testing::TitleGame;

namespace
{

constexpr const char* kFixtures = "screens/menu/tests/fixtures/";
constexpr int kEscape = 27;
// Long enough for any cross-fade between screens and for the dimming to reach its top.
constexpr int kSettleUpdates = 120;
// A level past the first, whose tutorial gates would hold the clicks back.
constexpr int kLevelIndex = 2;

class LevelMenuTest : public ::testing::Test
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
        StartLevel();
    }

    static Game& game() { return title->game(); }
    static Level& level() { return *game().level; }

    // A new level of its own as the current screen, with the random numbers seeded, so that
    // every test (in whatever order) plays the same day; it has played a little when it returns.
    static void StartLevel()
    {
        Platform::srand(3);
        Ruv::SetParticleRandomSeed(3);
        gc<LevelData*> data(LevelData::LoadMapPoint(kLevelIndex));
        game().levelData = data;
        game().level = gc<Level*>(new Level(&game(), false, 1, data));
        game().SetScreen(gc<GameWidget*>(game().level));
        title->Update(kSettleUpdates);
    }
    static bool Current(GameWidget* screen) { return game().GetCurrentScreen().Get() == screen; }
    static Menu* ShownMenu() { return dynamic_cast<Menu*>(level().menu.Get()); }
    static void ClickCentre(const GUIObject& control)
    {
        title->Click(static_cast<int>(control.rect.x + control.rect.width / 2),
                     static_cast<int>(control.rect.y + control.rect.height / 2));
    }
    static void ClickMenuButton(int index)
    {
        ASSERT_NE(ShownMenu(), nullptr);
        ClickCentre(*ShownMenu()->controls.At(index));
    }

    static TitleGame* title;
};

TitleGame* LevelMenuTest::title = nullptr;

TEST_F(LevelMenuTest, EscapeStopsThePlayAndASecondEscapeResumesIt)
{
    ASSERT_TRUE(Current(game().level.Get()));
    const float before = level().ElapsedTime;
    title->Key(kEscape);
    ASSERT_TRUE(level().IsMenuShown());
    ASSERT_NE(ShownMenu(), nullptr);
    title->Update(200);
    EXPECT_EQ(level().ElapsedTime, before) << "the day's clock runs on under the menu";

    title->Key(kEscape);
    EXPECT_FALSE(level().IsMenuShown());
    title->Update(200);
    EXPECT_GT(level().ElapsedTime, before);
}

TEST_F(LevelMenuTest, TheLevelMenuButtonOpensTheMenu)
{
    ASSERT_TRUE(level().MenuButton);
    ClickCentre(*level().MenuButton);
    title->Update(1);
    ASSERT_TRUE(level().IsMenuShown());
    // The menu gets the clicks now: its first button resumes the day.
    ClickMenuButton(0);
    title->Update(1);
    EXPECT_FALSE(level().IsMenuShown());
}

// Each answer of the menu, opened with Escape after the level has played a while.
TEST_F(LevelMenuTest, EachAnswerLeavesTheLevelAsThePlayerAsked)
{
    enum Answer
    {
        kPressEscape,
        kResume,
        kRestart,
        kMainMenuNo,
        kMainMenuYes,
    };
    struct Case
    {
        const char* name;
        Answer answer;
        bool menuShown;  // the menu still shown after the answer
        bool rebuilt;    // the level's day started anew on the same screen
        bool atMainMenu; // the main menu is the current screen
    };
    const Case cases[] = {
        {"Escape", kPressEscape, false, false, false},
        {"RESUME GAME", kResume, false, false, false},
        {"RESTART LEVEL", kRestart, false, true, false},
        {"MAIN MENU then NO", kMainMenuNo, true, false, false},
        {"MAIN MENU then YES", kMainMenuYes, false, false, true},
    };
    for (const Case& c : cases)
    {
        StartLevel();
        title->Update(300);
        Level* playing = game().level.Get();
        const float played = level().ElapsedTime;
        ASSERT_GT(played, 0.0f) << c.name;
        const ::Well* well = level().Well.Get();

        title->Key(kEscape);
        ASSERT_TRUE(level().IsMenuShown()) << c.name;
        title->Update(1);
        switch (c.answer)
        {
        case kPressEscape:
            title->Key(kEscape);
            break;
        case kResume:
            ClickMenuButton(0);
            break;
        case kRestart:
            ClickMenuButton(2);
            break;
        case kMainMenuNo:
        case kMainMenuYes: {
            ClickMenuButton(1);
            title->Update(kSettleUpdates);
            Menu* menu = ShownMenu();
            ASSERT_TRUE(menu->abortBox) << c.name;
            // The question stands over the level, not over the menu.
            ASSERT_GT(level().children.Count(), 0) << c.name;
            EXPECT_TRUE(level().children.At(level().children.Count() - 1) == menu->abortBox) << c.name;
            ClickCentre(*menu->abortBox->buttons.At(c.answer == kMainMenuYes ? 0 : 1));
            break;
        }
        }
        title->Update(kSettleUpdates);

        EXPECT_EQ(level().IsMenuShown(), c.menuShown) << c.name;
        EXPECT_EQ(game().level.Get(), playing) << c.name;
        EXPECT_EQ(Current(game().mainMenu.Get()), c.atMainMenu) << c.name;
        EXPECT_EQ(Current(playing), !c.atMainMenu) << c.name;
        EXPECT_EQ(level().Well.Get() != well, c.rebuilt)
            << c.name << ": the well was " << (c.rebuilt ? "kept" : "rebuilt");
        if (c.rebuilt)
        {
            EXPECT_LT(level().ElapsedTime, played) << c.name;
        }
        else
        {
            EXPECT_GE(level().ElapsedTime, played) << c.name;
        }
    }
}

TEST_F(LevelMenuTest, TheMenuOverTheLevel)
{
    title->Key(kEscape);
    title->Update(kSettleUpdates);
    ASSERT_TRUE(level().IsMenuShown());
    std::unique_ptr<Vesk::MemoryImage> half = Testing::HalfSize(title->Draw());
    EXPECT_TRUE(Testing::MatchesGoldenPicture(*half, std::string(kFixtures) + "menu-over-level.png"));
}

// The column for a first button h high: button i at y = 300 - 2.5 (h - 1) + i (h - 1), each
// centred on x = 400, one unit over the button above it.
TEST_F(LevelMenuTest, TheColumnStandsCentredForItsButtonHeight)
{
    Vesk::Image* const face = IMAGE_GUI_INGAME_MENU_BUTTON_NORMAL;
    for (int h : {40, 57, 1})
    {
        Vesk::MemoryImage stand;
        stand.Create(180, h);
        IMAGE_GUI_INGAME_MENU_BUTTON_NORMAL = &stand;
        Menu menu(&game());
        IMAGE_GUI_INGAME_MENU_BUTTON_NORMAL = face;
        ASSERT_EQ(menu.controls.Count(), Menu::kButtonCount);
        for (int i = 0; i < Menu::kButtonCount; ++i)
        {
            const GUIObject& button = *menu.controls.At(i);
            EXPECT_FLOAT_EQ(static_cast<float>(button.rect.y), 300.0f - 2.5f * (h - 1) + i * (h - 1.0f))
                << "h " << h << ", button " << i;
            EXPECT_FLOAT_EQ(static_cast<float>(button.rect.x + button.rect.width / 2), 400.0f) << "h " << h;
        }
    }
}

} // namespace

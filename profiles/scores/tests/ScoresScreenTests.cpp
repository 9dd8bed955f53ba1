// The records screen on the real content set, driven update by update on a hand-driven clock: a
// table written by the test before the start is shown on its two pages (compared with golden
// pictures kept at half size in fixtures/; HM_UPDATE_GOLDEN=1 rewrites them on purpose), the
// arrows that cannot turn further do nothing, Escape and "OK" lead back to the main menu, and the
// page last seen stays.
#include "framework/util/Common.h"
#include "game/app/Game.h"
#include "game/ui/Button.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/tests/support/GoldenPicture.h"
#include "platform/files/Files.h"
#include "platform/system/Random.h"
#include "profiles/scores/Scores.h"
#include "screens/mainmenu/MainMenu.h"
#include "testing/TempFolder.h"
#include "testing/game/TitleGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace
{

using Testing::TitleGame;

constexpr const char* kFixtures = "profiles/scores/tests/fixtures/golden/";
constexpr int kKeyEscape = 27;
constexpr int kKeyEnter = 13;
// The loading screen's logo, from its first frame on.
constexpr int kLogoUpdates = 267;
// A screen switch darkens over 50 updates and brightens over 50.
constexpr int kFadeUpdates = 100;

const char* const kTable = "<Scores>\r\n<Arcade>\r\n"
                           "\t<Player Name=\"MAGGIE\" Score=\"48210\"/>\r\n"
                           "\t<Player Name=\"TOM\" Score=\"31900\"/>\r\n"
                           "\t<Player Name=\"ANN &amp; BO\" Score=\"31900\"/>\r\n"
                           "\t<Player Name=\"GRANDPA\" Score=\"12045\"/>\r\n"
                           "\t<Player Name=\"WILLOWBROOK\" Score=\"-20\"/>\r\n"
                           "</Arcade>\r\n<Casual>\r\n"
                           "\t<Player Name=\"DEE\" Score=\"905\"/>\r\n"
                           "</Casual>\r\n</Scores>\r\n";

::testing::AssertionResult FrameMatches(TitleGame& title, const std::string& name)
{
    std::unique_ptr<Vesk::MemoryImage> half = Testing::HalfSize(title.Draw());
    return Testing::MatchesGoldenPicture(*half, std::string(kFixtures) + name + ".png");
}

class ScoresScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TitleGame::CanStart())
            GTEST_FAIL() << "the content set is made by scripts/build-content.sh";
        Platform::srand(7);
        title = std::make_unique<TitleGame>();
        // The game's save folder is known once the framework has started.
        const std::filesystem::path file =
            Platform::ResolvePath(Vesk::GetAppDataFolder() + "properties\\scores.xml");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << kTable;

        title->Update(kLogoUpdates);
        title->FinishLoading();
        title->Update(1);
        ASSERT_TRUE(game().mainMenu);
        ASSERT_TRUE(game().scores);
        // A first start asks for a name two seconds into the menu's intro.
        title->Update(201);
        ASSERT_EQ(game().mainMenu->children.Count(), 1);
        title->Type(u"ANN");
        // The name entry's OK, and with it Enter, answers from the update after the typing on.
        title->Update(1);
        title->Key(kKeyEnter);
        title->Update(1);
        ASSERT_EQ(game().mainMenu->children.Count(), 0);
    }

    Game& game() { return title->game(); }
    Scores& scores() { return *game().scores; }

    void ShowRecords()
    {
        game().mainMenu->OnRecords(nullptr);
        title->Update(kFadeUpdates + 1);
        ASSERT_TRUE(Game::IsSameScreen(game().GetCurrentScreen().Get(), game().scores));
    }

    void ClickCentre(const Button& button)
    {
        title->Click(static_cast<int>(button.rect.x + button.rect.width / 2),
                     static_cast<int>(button.rect.y + button.rect.height / 2));
        title->Update(1);
    }

    std::unique_ptr<TitleGame> title;
};

TEST_F(ScoresScreenTest, ShowsTheTableReadAtStartOnTwoPages)
{
    ASSERT_EQ(scores().tables[0].Count(), 5);
    EXPECT_EQ(scores().tables[0].At(2).name, u"ANN & BO") << "equal scores keep the file's order";
    ShowRecords();
    EXPECT_EQ(scores().page, 0);
    EXPECT_FALSE(scores().previousButton->enabled);
    EXPECT_TRUE(scores().nextButton->enabled);
    EXPECT_TRUE(FrameMatches(*title, "records-arcade"));

    // The left arrow is disabled on the first page; the right one turns it.
    ClickCentre(*scores().previousButton);
    EXPECT_EQ(scores().page, 0);
    ClickCentre(*scores().nextButton);
    EXPECT_EQ(scores().page, 1);
    title->Update(1);
    EXPECT_FALSE(scores().nextButton->enabled);
    ClickCentre(*scores().nextButton);
    EXPECT_EQ(scores().page, 1);
    EXPECT_TRUE(FrameMatches(*title, "records-casual"));
}

TEST_F(ScoresScreenTest, EscapeAndOkGoBackToTheMainMenuAndThePageStays)
{
    ShowRecords();
    ClickCentre(*scores().nextButton);
    ASSERT_EQ(scores().page, 1);

    title->Key(kKeyEscape);
    title->Update(kFadeUpdates + 1);
    EXPECT_TRUE(game().IsCurrentMainMenu()) << "Escape never opens the in-game menu here";
    EXPECT_FALSE(scores().IsMenuShown());

    // A score added meanwhile shows the next time.
    scores().AddScore(1, u"NEW", 77777);
    ShowRecords();
    EXPECT_EQ(scores().page, 1);
    EXPECT_EQ(scores().tables[1].At(0).name, u"NEW");

    ClickCentre(*dynamic_cast<Button*>(scores().controls.At(0).Get()));
    title->Update(kFadeUpdates + 1);
    EXPECT_TRUE(game().IsCurrentMainMenu());
}

} // namespace

// The hints on a running game with a hand-counted run of updates: reading the file (ranges,
// flags, timed hints, values that are no number, a damaged and a missing file), showing and
// closing with the shown marks, the newest-level rule, switching hints off, the display time,
// the timed hints, and the layout of both window sizes with the hover sound and the clicks.
#include "engine/animation/Animation.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "engine/text/Font.h"
#include "game/app/Game.h"
#include "game/app/tests/support/RunningGame.h"
#include "game/data/Player.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/HintManager.h"
#include "gameplay/LevelData.h"
#include "gameplay/tests/support/ObjectFixtures.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/fonts/tests/support/FontTestSupport.h"
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/images/MemoryImage.h"
#include "platform/system/Debug.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using GameTesting::RunningGame;

namespace
{

constexpr int kToggleSound = 21;
constexpr int kClickSound = 22;

std::unique_ptr<Vesk::MemoryImage> Solid(int width, int height, std::uint32_t pixel)
{
    return GameplayTesting::MakePicture(width, height, [pixel](int, int) { return pixel; });
}

class HintManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RunningGame::CanStart()) << "the content set is made by scripts/build-content.sh";
        running = std::make_unique<RunningGame>();
        game().player = gc<Player*>(new Player(&game()));
        hints = game().hints.Get();
        ASSERT_NE(hints, nullptr) << "the game makes its hint manager at start";
    }
    void TearDown() override
    {
        Platform::SetDebugOutputSink({});
        running.reset();
    }

    Game& game() { return running->game(); }
    // Loads the hints from a file of these lines inside <hints>.
    void LoadHints(const std::string& body)
    {
        hints->Load(WidenString(folder.Write("hints.xml", "<hints>\n" + body + "</hints>\n").string()));
    }
    // Plays the level with this index, the player having opened `opened` levels.
    void EnterLevel(int index, int opened)
    {
        gc<LevelData*> data(new LevelData());
        data->LevelIndex = index;
        game().levelData = data;
        game().player->current->levels = opened;
        hints->ResetForLevel();
    }
    const HintManager::Hint& HintOf(int id) { return hints->Hints.at(id); }

    std::unique_ptr<RunningGame> running;
    HintManager* hints = nullptr;
    Testing::TempFolder folder;
};

TEST_F(HintManagerTest, TheFileGivesEachHintItsRangeFlagsAndPlaces)
{
    LoadHints("<hint id=\"1\" level=\"3\"/>\n"
              "<hint id=\"2\" startlevel=\"3\" endlevel=\"0\"/>\n"
              "<hint id=\"3\" startlevel=\"5\" endlevel=\"2\"/>\n"
              "<hint id=\"4\" startlevel=\"2\" endlevel=\"7\" stop=\"false\"/>\n"
              "<hint id=\"5\" starttime=\"20\" delay=\"8\" stop=\"true\"/>\n"
              "<HINT ID=\"6\" CLICK=\"false\" Large=\"0\" flipx=\"no\" flipy=\"\"/>\n"
              "<hint id=\"7\" x=\"250\" y=\"-20\" px=\"400\" py=\"320\" circlex=\"-5\" circley=\"7\" "
              "circlescale=\"150\"/>\n"
              "<hint id=\"8\" x=\"1.5\" px=\"far\" stop=\"maybe\" circlescale=\"big\" level=\"two\"/>\n"
              "<hint id=\"9\" level=\"4\"/>\n"
              "<hint id=\"9\" level=\"6\" click=\"\"/>\n"
              "<hint level=\"2\"/>\n");

    struct Case
    {
        int id;
        int start, end;
        bool stop, click, small, flipX, flipY;
    };
    const Case cases[] = {
        {1, 2, 2, true, false, true, false, false},      // no "endlevel": its start level only
        {2, 2, 100000, true, false, true, false, false}, // "endlevel" 0: no upper bound
        {3, 4, 4, true, false, true, false, false},      // an end before the start: the start only
        {4, 1, 6, false, false, true, false, false},
        {5, 0, 0, false, false, true, false, false}, // timed: never stops the clock
        {6, 0, 0, true, true, false, true, true},    // the flags count by presence alone
        {8, 0, 0, true, false, true, false, false},  // no numbers: the defaults stay
        {9, 5, 5, true, true, true, false, false},   // the later hint of an id replaces it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("hint " + std::to_string(c.id));
        ASSERT_EQ(hints->Hints.count(c.id), 1u);
        const HintManager::Hint& hint = HintOf(c.id);
        EXPECT_EQ(hint.Id, c.id);
        EXPECT_EQ(hint.StartLevel, c.start);
        EXPECT_EQ(hint.EndLevel, c.end);
        EXPECT_EQ(hint.Stop, c.stop);
        EXPECT_EQ(hint.Click, c.click);
        EXPECT_EQ(hint.Small, c.small);
        EXPECT_EQ(hint.FlipX, c.flipX);
        EXPECT_EQ(hint.FlipY, c.flipY);
    }
    const HintManager::Hint& placed = HintOf(7);
    EXPECT_EQ(placed.WindowX, 250.0f);
    EXPECT_EQ(placed.WindowY, -20.0f);
    EXPECT_EQ(placed.PointerX, 400.0f);
    EXPECT_EQ(placed.PointerY, 320.0f);
    EXPECT_EQ(placed.CircleX, -5.0f);
    EXPECT_EQ(placed.CircleY, 7.0f);
    EXPECT_FLOAT_EQ(placed.CircleScale, 1.5f);
    const HintManager::Hint& dropped = HintOf(8);
    EXPECT_EQ(dropped.WindowX, 0.0f);
    EXPECT_EQ(dropped.PointerX, -1.0f);
    EXPECT_EQ(dropped.CircleScale, 1.0f);
    EXPECT_EQ(HintOf(5).StartTime, 20.0f);
    EXPECT_EQ(HintOf(5).Delay, 8.0f);
    EXPECT_EQ(HintOf(1).StartTime, -1.0f);
    // The text is the string table's for the id after a space.
    EXPECT_EQ(HintOf(1).HintText.text, u" " + game().strings.GetHint(1).text);
    // A hint without an id can never be asked for and is not kept.
    EXPECT_EQ(hints->Hints.count(-1), 0u);
    EXPECT_EQ(hints->Hints.size(), 9u);
    EXPECT_EQ(hints->CurrentId, -1);
}

TEST_F(HintManagerTest, OnlyHintsDirectlyInsideTheRootCountAndTheLastTimeDecides)
{
    hints->Load(WidenString(folder
                                .Write("hints.xml", "<hints>\n<time value=\"4\"/>\n"
                                                    "<group><hint id=\"1\"/></group>\n"
                                                    "<hint id=\"2\"><hint id=\"3\"/></hint>\n"
                                                    "<tip id=\"4\"/>\n<time value=\"soon\"/>\n"
                                                    "<TIME VALUE=\"3\"/>\n</hints>\n"
                                                    "<other><hint id=\"5\"/></other>\n")
                                .string()));
    EXPECT_EQ(hints->Hints.size(), 1u);
    EXPECT_EQ(hints->Hints.count(2), 1u);
    EXPECT_EQ(hints->DisplayTime, 3.0f);

    // The display time is given again at every show: 3 seconds are 300 updates.
    EnterLevel(0, 1);
    hints->ShowHint(2);
    EXPECT_EQ(HintOf(2).TimeLeft, 3.0f);
    running->Update(299);
    EXPECT_EQ(hints->CurrentId, 2);
    running->Update(2);
    EXPECT_EQ(hints->CurrentId, -1);
}

TEST_F(HintManagerTest, ADamagedFileKeepsTheHintsBeforeTheDamageAndSaysWhere)
{
    std::string output;
    Platform::SetDebugOutputSink([&](const std::string& text) { output += text; });
    LoadHints("<hint id=\"1\"/>\n<hint id=\"2\" level=\"2\"/>\n<hint id=\"3\" x=\"4\n<<\n");
    EXPECT_EQ(hints->Hints.count(1), 1u);
    EXPECT_EQ(hints->Hints.count(2), 1u);
    EXPECT_EQ(hints->Hints.count(3), 0u);
    EXPECT_NE(output.find("hints.xml"), std::string::npos) << output;
    EXPECT_NE(output.find("line "), std::string::npos) << output;
}

// Every damaged file kept beside the tests (hand-made and fuzzing finds), read as at start: the
// reader finishes and keeps its rules.
TEST(HintFileTest, EveryKeptDamagedFileLoadsWithItsRulesHeld)
{
    const std::filesystem::path folder =
        std::filesystem::path(HM_SOURCE_DIR) / "gameplay/tests/fixtures/hints";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        HintManager hints(nullptr);
        hints.Load(WidenString(entry.path().string()));
        EXPECT_EQ(hints.CurrentId, -1);
        for (const auto& [id, hint] : hints.Hints)
        {
            EXPECT_EQ(id, hint.Id);
            EXPECT_GE(id, 0);
            EXPECT_LE(hint.StartLevel, hint.EndLevel);
            EXPECT_TRUE(hint.StartTime < 0.0f || !hint.Stop);
        }
        hints.ResetForLevel();
        hints.Update();
    }
    EXPECT_GE(files, 4);

    HintManager cut(nullptr);
    const GameFileProblem problem = cut.Load(WidenString((folder / "cut-in-tag.xml").string()));
    EXPECT_EQ(cut.Hints.size(), 1u) << "the hints before the damage stay";
    EXPECT_EQ(problem.error, u"Unexpected End of File") << "and the damage is answered";
    EXPECT_GT(problem.line, 0);
    HintManager ranges(nullptr);
    ranges.Load(WidenString((folder / "bad-bytes-and-ranges.xml").string()));
    ASSERT_EQ(ranges.Hints.count(9), 1u);
    EXPECT_EQ(ranges.Hints.at(9).WindowX, 0.0f) << "a number beyond 32 bits is dropped";
    EXPECT_EQ(ranges.Hints.at(9).EndLevel, 2147483646);
}

TEST_F(HintManagerTest, WithoutAFileEveryRequestDoesNothing)
{
    EXPECT_FALSE(hints->Load(WidenString(folder.Str() + "none.xml")).Failed()) << "the game may do without";
    EnterLevel(0, 1);
    EXPECT_TRUE(hints->Hints.empty());
    hints->ShowHint(310);
    hints->SetHintPoint(310, 1.0f, 2.0f);
    hints->SetHintLevel(310, 0);
    hints->ClearShown(310);
    hints->MarkHoneyHintShown();
    hints->CloseHint(310);
    hints->UpdateTimedHints(5.0f);
    EXPECT_EQ(hints->CurrentId, -1);
    EXPECT_FALSE(hints->IsShown(310));
    EXPECT_FALSE(hints->IsCurrentStop());
    EXPECT_FALSE(hints->IsCurrentClick());
    EXPECT_FALSE(hints->HitTest(10.0f, 10.0f));
    running->Update(3);
}

TEST_F(HintManagerTest, AHintShowsInItsLevelsOnlyAndOnlyInTheNewestOpenedLevel)
{
    LoadHints("<hint id=\"1\" level=\"3\"/>\n<hint id=\"2\" startlevel=\"3\" endlevel=\"0\"/>\n");
    struct Case
    {
        int id;
        int level;
        int opened;
        bool shows;
    };
    const Case cases[] = {
        {1, 2, 3, true},  {1, 3, 4, false},  {1, 1, 2, false}, // the start level only
        {2, 2, 3, true},  {2, 40, 41, true}, {2, 1, 2, false}, // from the start level on
        {1, 2, 4, false}, {2, 5, 9, false},                    // an older level replayed
        {1, 2, 1, true},                                       // a level ahead of the progress
    };
    for (const Case& c : cases)
    {
        EnterLevel(c.level, c.opened);
        hints->ShowHint(c.id);
        EXPECT_EQ(hints->CurrentId == c.id, c.shows)
            << "hint " << c.id << " in level " << c.level << " with " << c.opened << " open";
    }

    // Without a current level nothing shows.
    EnterLevel(2, 3);
    game().levelData.Release();
    hints->ShowHint(1);
    EXPECT_EQ(hints->CurrentId, -1);

    // The set-up moves a hint to the level it is in.
    EnterLevel(7, 8);
    hints->SetHintLevel(1, 7);
    hints->ShowHint(1);
    EXPECT_EQ(hints->CurrentId, 1);
}

TEST_F(HintManagerTest, ShowingAnotherHintMarksTheCurrentOneShownAndItDoesNotReturn)
{
    LoadHints("<hint id=\"10\"/>\n<hint id=\"20\" click=\"\"/>\n<hint id=\"30\"/>\n");
    EnterLevel(0, 1);
    hints->ShowHint(10);
    EXPECT_EQ(hints->CurrentId, 10);
    EXPECT_TRUE(hints->IsCurrentStop());
    EXPECT_FALSE(hints->IsCurrentClick());
    hints->ShowHint(20);
    EXPECT_EQ(hints->CurrentId, 20);
    EXPECT_TRUE(hints->IsShown(10));
    EXPECT_TRUE(hints->IsCurrentClick());
    hints->ShowHint(10);
    EXPECT_EQ(hints->CurrentId, 20) << "a replaced hint does not come back in this level";

    // Closing a hint that is not current marks nothing.
    hints->CloseHint(30);
    EXPECT_FALSE(hints->IsShown(30));
    EXPECT_EQ(hints->CurrentId, 20);
    hints->CloseHint(20);
    EXPECT_EQ(hints->CurrentId, -1);
    EXPECT_TRUE(hints->IsShown(20));

    // A component may let its hint show again; a new level forgets every mark.
    hints->ClearShown(20);
    hints->ShowHint(20);
    EXPECT_EQ(hints->CurrentId, 20);
    EnterLevel(0, 1);
    EXPECT_EQ(hints->CurrentId, -1);
    EXPECT_FALSE(hints->IsShown(10));
    hints->ShowHint(10);
    EXPECT_EQ(hints->CurrentId, 10);
}

TEST_F(HintManagerTest, SwitchingHintsOffClosesNothingUntilTheNextRequest)
{
    LoadHints("<hint id=\"1\"/>\n<hint id=\"2\"/>\n");
    EnterLevel(0, 1);
    hints->ShowHint(1);
    // The player's switch, as the loading of a player hands it over.
    game().player->showHints = false;
    game().player->Apply();
    EXPECT_FALSE(hints->HintsOn);
    EXPECT_EQ(hints->CurrentId, 1);
    hints->ShowHint(1);
    EXPECT_EQ(hints->CurrentId, 1) << "asking for the hint on screen again leaves it";
    hints->ShowHint(2);
    EXPECT_EQ(hints->CurrentId, -1);
    EXPECT_TRUE(hints->IsShown(1));
    EXPECT_FALSE(hints->IsShown(2));
}

TEST_F(HintManagerTest, EveryHintClosesItselfAfterTheDisplayTimeAndFadesInAndOut)
{
    LoadHints("<hint id=\"1\" click=\"false\"/>\n");
    EnterLevel(0, 1);
    hints->ShowHint(1);
    running->Update(34);
    EXPECT_EQ(HintOf(1).Fade, 1.0f);
    running->Update(999 - 34);
    EXPECT_EQ(hints->CurrentId, 1);
    EXPECT_TRUE(hints->IsCurrentClick());
    running->Update(1);
    EXPECT_EQ(hints->CurrentId, -1) << "1,000 updates of 10 seconds";
    EXPECT_TRUE(hints->IsShown(1));
    running->Update(33);
    EXPECT_GT(HintOf(1).Fade, 0.0f);
    running->Update(1);
    EXPECT_EQ(HintOf(1).Fade, 0.0f);
}

TEST_F(HintManagerTest, TimedHintsComeAndGoWithTheLevelsClock)
{
    LoadHints("<hint id=\"5\" starttime=\"20\" delay=\"8\"/>\n<hint id=\"6\" starttime=\"30\" delay=\"5\"/>\n"
              "<hint id=\"7\" level=\"2\" starttime=\"1\"/>\n");
    EnterLevel(0, 1);
    hints->UpdateTimedHints(19.5f);
    EXPECT_EQ(hints->CurrentId, -1);
    hints->UpdateTimedHints(20.0f);
    EXPECT_EQ(hints->CurrentId, 5);
    EXPECT_FALSE(hints->IsCurrentStop());
    hints->UpdateTimedHints(27.9f);
    EXPECT_EQ(hints->CurrentId, 5);
    hints->UpdateTimedHints(28.0f);
    EXPECT_EQ(hints->CurrentId, -1);
    EXPECT_TRUE(hints->IsShown(5));
    hints->UpdateTimedHints(21.0f);
    EXPECT_EQ(hints->CurrentId, -1) << "a closed timed hint stays closed";
    hints->UpdateTimedHints(31.0f);
    EXPECT_EQ(hints->CurrentId, 6);
    hints->UpdateTimedHints(1.5f);
    EXPECT_EQ(hints->CurrentId, -1) << "leaving its window closes it";
    EXPECT_FALSE(hints->IsShown(7)) << "another level's hint is not touched";
}

class HintLayoutTest : public HintManagerTest
{
protected:
    void SetUp() override
    {
        HintManagerTest::SetUp();
        if (!running)
            return;
        saved = {IMAGE_HINT_SMALL, IMAGE_HINT_LARGE, IMAGE_HINT_CHECK_BUTTON, IMAGE_HINT_CONTINUE_BUTTON};
        savedToggle = SOUND_MENU_TOGLE;
        savedClick = SOUND_MENU_CLICK;
        small = Solid(300, 150, 0xFFE0D0A0u);
        large = Solid(420, 220, 0xFFE0D0A0u);
        check = Solid(104, 26, 0xFF40A040u);
        button = Solid(120, 36, 0xFF4060C0u);
        IMAGE_HINT_SMALL = small.get();
        IMAGE_HINT_LARGE = large.get();
        IMAGE_HINT_CHECK_BUTTON = check.get();
        IMAGE_HINT_CONTINUE_BUTTON = button.get();
        SOUND_MENU_TOGLE = kToggleSound;
        SOUND_MENU_CLICK = kClickSound;
        face = std::make_unique<Vesk::ImageFont>(&game(), Testing::WriteTestFont(fontFolder));
        game().fontGameThin = gc<Font*>(new Font(face.get()));
        game().fontGameThin->size = 7.0f;
    }
    void TearDown() override
    {
        if (running)
        {
            IMAGE_HINT_SMALL = saved[0];
            IMAGE_HINT_LARGE = saved[1];
            IMAGE_HINT_CHECK_BUTTON = saved[2];
            IMAGE_HINT_CONTINUE_BUTTON = saved[3];
            SOUND_MENU_TOGLE = savedToggle;
            SOUND_MENU_CLICK = savedClick;
            hints->CheckFont.Release();
            hints->ContinueFont.Release();
            game().fontGameThin.Release();
        }
        // The face's pictures belong to the game, which goes last.
        face.reset();
        HintManagerTest::TearDown();
    }
    std::size_t Plays(int id) { return running->sounds.Of(static_cast<unsigned int>(id)).size(); }

    std::vector<Vesk::Image*> saved;
    int savedToggle = 0;
    int savedClick = 0;
    std::unique_ptr<Vesk::MemoryImage> small, large, check, button;
    Testing::TempFolder fontFolder;
    std::unique_ptr<Vesk::ImageFont> face;
};

TEST_F(HintLayoutTest, TheCheckBoxAndTheButtonLieWhereBothWindowSizesPutThem)
{
    LoadHints("<hint id=\"1\" x=\"100\" y=\"50\"/>\n<hint id=\"2\" x=\"100\" y=\"50\" large=\"\"/>\n");
    EnterLevel(0, 1);
    ASSERT_TRUE(hints->CheckFont);
    EXPECT_EQ(hints->CheckFont->size, 28.0f);
    EXPECT_EQ(hints->CheckFont->color, Color(49, 135, 49));
    EXPECT_EQ(hints->ContinueFont->color, Color(0, 94, 141));
    const float checkLabel =
        static_cast<float>(game().strings.Get(u"SHOW HINTS").Measure(hints->CheckFont).width);
    const float buttonLabel =
        static_cast<float>(game().strings.Get(u"CONTINUE").Measure(hints->ContinueFont).width);
    ASSERT_GT(checkLabel, 0.0f);
    ASSERT_GT(buttonLabel, 0.0f);

    struct Case
    {
        int id;
        double checkY;
        double buttonY;
        double windowWidth;
    };
    for (const Case& c : {Case{1, 147.0, 147.0, 300.0}, Case{2, 215.0, 216.0, 420.0}})
    {
        SCOPED_TRACE("hint " + std::to_string(c.id));
        hints->ShowHint(c.id);
        ASSERT_EQ(hints->CurrentId, c.id);
        EXPECT_TRUE(hints->HitTest(100.0f, 50.0f));
        EXPECT_TRUE(hints->HitTest(static_cast<float>(100.0 + c.windowWidth - 1.0), 51.0f));
        EXPECT_FALSE(hints->HitTest(static_cast<float>(100.0 + c.windowWidth), 51.0f));
        const HintManager::Hint& hint = HintOf(c.id);
        EXPECT_EQ(hint.CheckRect, FRect(109.0, c.checkY, 26.0 + checkLabel, 26.0));
        // The button's right edge at x + 247 + a third of its picture.
        const double right = 100.0 + 247.0 + 40.0;
        const double width = buttonLabel + 40.0 + 2.0;
        EXPECT_FLOAT_EQ(static_cast<float>(hint.ContinueRect.x), static_cast<float>(right - width));
        EXPECT_FLOAT_EQ(static_cast<float>(hint.ContinueRect.width), static_cast<float>(width));
        EXPECT_EQ(hint.ContinueRect.y, c.buttonY);
        EXPECT_EQ(hint.ContinueRect.height, 36.0);
        // The corners of each rectangle, inside and just outside.
        hints->HitTest(109.0f, static_cast<float>(c.checkY));
        EXPECT_TRUE(hint.CheckHover);
        hints->HitTest(108.9f, static_cast<float>(c.checkY));
        EXPECT_FALSE(hint.CheckHover);
        hints->HitTest(static_cast<float>(right - 0.1), static_cast<float>(c.buttonY + 35.9));
        EXPECT_TRUE(hint.ContinueHover);
        hints->HitTest(static_cast<float>(right), static_cast<float>(c.buttonY + 35.9));
        EXPECT_FALSE(hint.ContinueHover);
        hints->CloseHint(c.id);
    }
    EXPECT_FALSE(hints->HitTest(150.0f, 60.0f)) << "no hint is current";
}

TEST_F(HintLayoutTest, TheHoverSoundPlaysOncePerEntryAndTheClicksSwitchAndClose)
{
    LoadHints("<hint id=\"1\" x=\"100\" y=\"50\" click=\"\"/>\n");
    EnterLevel(0, 1);
    hints->ShowHint(1);
    const HintManager::Hint& hint = HintOf(1);
    hints->HitTest(0.0f, 0.0f);
    const float checkX = 115.0f;
    const float lineY = 160.0f;
    for (int i = 0; i < 5; ++i)
        hints->HitTest(checkX + static_cast<float>(i), lineY);
    EXPECT_EQ(Plays(kToggleSound), 1u);
    hints->HitTest(200.0f, 60.0f);
    hints->HitTest(checkX, lineY);
    EXPECT_EQ(Plays(kToggleSound), 2u);

    // "SHOW HINTS" switches hints for the player and leaves the hint on screen.
    hints->OnClick();
    EXPECT_EQ(Plays(kClickSound), 1u);
    EXPECT_FALSE(hints->HintsOn);
    EXPECT_FALSE(game().player->showHints);
    EXPECT_EQ(hints->CurrentId, 1);
    EXPECT_FALSE(hints->ClosedByClick);
    hints->OnClick();
    EXPECT_TRUE(hints->HintsOn);
    EXPECT_TRUE(game().player->showHints);

    // A click on the window elsewhere does nothing.
    hints->HitTest(200.0f, 60.0f);
    hints->OnClick();
    EXPECT_EQ(Plays(kClickSound), 2u);
    EXPECT_EQ(hints->CurrentId, 1);

    // "CONTINUE" closes it.
    const float buttonX = static_cast<float>(hint.ContinueRect.x + hint.ContinueRect.width - 5.0);
    hints->HitTest(buttonX, 150.0f);
    EXPECT_EQ(Plays(kToggleSound), 3u);
    hints->OnClick();
    EXPECT_EQ(Plays(kClickSound), 3u);
    EXPECT_EQ(hints->CurrentId, -1);
    EXPECT_TRUE(hints->ClosedByClick);
    EXPECT_TRUE(hints->IsShown(1));
}

} // namespace

namespace
{

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/gameplay/tests/fixtures/golden";

using GameplayTesting::MakePicture;

// The pictures: cells of distinct colours, a light with a clear middle, a hand of four coloured
// quarters (so that either mirror shows), labels and text in the graphics tests' capitals.
class HintPictureTest : public HintLayoutTest
{
protected:
    void SetUp() override
    {
        HintLayoutTest::SetUp();
        if (!running)
            return;
        savedLight = IMAGE_HINT_LIGHT;
        constexpr std::uint32_t kCells[] = {0xFF40A040u, 0xFF80E080u, 0xFF206020u, 0xFFA04040u};
        check = MakePicture(104, 26, [&](int x, int) { return kCells[x / 26]; });
        button = MakePicture(120, 36, [&](int x, int) { return kCells[x / 40] ^ 0x00FFFF00u; });
        light = MakePicture(64, 64, [](int x, int y) {
            const int dx = x - 32;
            const int dy = y - 32;
            return dx * dx + dy * dy < 24 * 24 ? 0x00FFFFFFu : 0xFFFFFFFFu;
        });
        hand = MakePicture(40, 60, [](int x, int y) {
            return x < 20 ? (y < 30 ? 0xFFFF0000u : 0xFF00FF00u) : (y < 30 ? 0xFF0000FFu : 0xFFFFFF00u);
        });
        IMAGE_HINT_CHECK_BUTTON = check.get();
        IMAGE_HINT_CONTINUE_BUTTON = button.get();
        IMAGE_HINT_LIGHT = light.get();
        game().fontText = gc<Font*>(new Font(face.get()));
        game().fontText->size = 7.0f;
    }
    void TearDown() override
    {
        if (running)
        {
            IMAGE_HINT_LIGHT = savedLight;
            game().fontText.Release();
            for (auto& [id, hint] : hints->Hints)
                hint.Pointer.Release();
        }
        HintLayoutTest::TearDown();
    }
    // The current hint at full visibility, with the still hand, the pointer at the point.
    void Present(int id, float pointerX, float pointerY)
    {
        // A text of the test's own, so that the pictures do not follow the content set's hints.
        hints->Hints.at(id).HintText.text = u" Fill the pans before the geese get hungry.";
        hints->ShowHint(id);
        ASSERT_EQ(hints->CurrentId, id);
        hints->Hints.at(id).Pointer =
            gc<Animation*>(new Animation(-33.0f, -58.0f, gc<AnimationData>(new AnimationData(hand.get()))));
        // The test font is much wider than the game's: at half the labels' size they fit the
        // window as the game's do.
        hints->CheckFont->size = 14.0f;
        hints->ContinueFont->size = 14.0f;
        running->Update(40);
        hints->HitTest(pointerX, pointerY);
    }
    // The whole screen at half size.
    std::vector<std::uint32_t> Draw()
    {
        return Testing::DrawPicture(kWidth, kHeight, 0xFF6080A0u, [&](Graphics& g) {
            g.SetTransform(Matrix::Scaling(0.5f, 0.5f, 1.0f));
            hints->Draw(g);
        });
    }
    std::uint32_t At(const std::vector<std::uint32_t>& picture, int x, int y)
    {
        return picture[static_cast<std::size_t>(y * kWidth + x)];
    }

    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;
    Vesk::Image* savedLight = nullptr;
    std::unique_ptr<Vesk::MemoryImage> light, hand;
};

TEST_F(HintPictureTest, ASmallHintWithItsHandAndSpotlight)
{
    LoadHints("<hint id=\"1\" x=\"60\" y=\"380\" px=\"500\" py=\"200\" circlex=\"10\" circley=\"-5\" "
              "circlescale=\"150\"/>\n");
    EnterLevel(0, 1);
    // The pointer over the check box: its hover cell.
    Present(1, 75.0f, 490.0f);
    const std::vector<std::uint32_t> drawn = Draw();
    Testing::ExpectGolden(kGoldenFolder, "hint-small-hand-spotlight", kWidth, kHeight, drawn);
    // Darkened to half everywhere but through the light, centred 10 right of and 5 above the
    // hand's point, 96 pixels across.
    EXPECT_EQ(At(drawn, 2, 2), 0xFF304050u);
    EXPECT_EQ(At(drawn, 398, 298), 0xFF304050u);
    EXPECT_EQ(At(drawn, 255, 90), 0xFF6080A0u) << "the middle of the light";
    EXPECT_EQ(At(drawn, 255 + 30, 90), 0xFF304050u) << "the light's opaque edge";
    // The hand's top-left quarter is red, 33 left of and 58 above the point.
    EXPECT_EQ(At(drawn, 250 - 16 + 2, 100 - 29 + 2), 0xFFFF0000u);
}

TEST_F(HintPictureTest, TheContentSetsLightIsARoundHoleInTheShadeWithNoBox)
{
    // The content set's own picture, as the loading binds it.
    const std::unique_ptr<ImageLib::Image> file = ImageLib::LoadImageByName("Data\\Images\\Hint\\hint_light", true);
    ASSERT_TRUE(file) << "the content set's hint light";
    light = MakePicture(file->GetWidth(), file->GetHeight(),
                        [&](int x, int y) { return file->GetBits()[y * file->GetWidth() + x]; });
    ASSERT_EQ(file->GetWidth(), 256);
    IMAGE_HINT_LIGHT = light.get();
    LoadHints("<hint id=\"1\" x=\"60\" y=\"380\" px=\"500\" py=\"200\" circlex=\"0\" circley=\"0\" "
              "circlescale=\"100\"/>\n");
    EnterLevel(0, 1);
    Present(1, 0.0f, 0.0f);
    const std::vector<std::uint32_t> drawn = Draw();
    // At half size the light is 128 pixels across, centred on (250, 100).
    EXPECT_EQ(At(drawn, 270, 120), 0xFF6080A0u) << "clear near the middle, beside the hand";
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{189, 39}, {311, 39}, {189, 161}, {311, 161}})
    {
        EXPECT_EQ(At(drawn, x, y), 0xFF304050u) << "the light's corner " << x << "," << y
                                                << " is as dark as the shade beside it";
        EXPECT_EQ(At(drawn, x, y), At(drawn, x < 250 ? x - 6 : x + 6, y)) << "no edge where the light meets the shade";
    }
}

TEST_F(HintPictureTest, ALargeHintWithItsHandMirroredEitherWay)
{
    LoadHints(
        "<hint id=\"2\" x=\"300\" y=\"60\" px=\"200\" py=\"420\" large=\"\" flipx=\"\"/>\n"
        "<hint id=\"3\" x=\"300\" y=\"60\" px=\"200\" py=\"420\" large=\"\" flipy=\"\"/>\n"
        "<hint id=\"4\" x=\"300\" y=\"60\" px=\"200\" py=\"420\" large=\"1\" flipx=\"1\" flipy=\"1\"/>\n");
    EnterLevel(0, 1);
    // The pointer over the button: its hover cell.
    Present(2, 570.0f, 240.0f);
    EXPECT_TRUE(hints->Hints.at(2).ContinueHover);
    const std::vector<std::uint32_t> flippedX = Draw();
    Testing::ExpectGolden(kGoldenFolder, "hint-large-flipx", kWidth, kHeight, flippedX);
    // Mirrored about x = 200: the red quarter now lies right of the point.
    EXPECT_EQ(At(flippedX, 100 + 16 - 2, 210 - 29 + 2), 0xFFFF0000u);

    Present(3, 10.0f, 10.0f);
    running->Update(40);
    const std::vector<std::uint32_t> flippedY = Draw();
    Testing::ExpectGolden(kGoldenFolder, "hint-large-flipy", kWidth, kHeight, flippedY);
    // Mirrored about y = 420: the red quarter now lies below the point.
    EXPECT_EQ(At(flippedY, 100 - 16 + 2, 210 + 29 - 2), 0xFFFF0000u);

    Present(4, 10.0f, 10.0f);
    running->Update(40);
    const std::vector<std::uint32_t> both = Draw();
    EXPECT_EQ(At(both, 100 + 16 - 2, 210 + 29 - 2), 0xFFFF0000u);
}

} // namespace

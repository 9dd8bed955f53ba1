// The title screens on the real content set, driven update by update on a hand-driven clock as
// the main loop drives them: the loading screen's phases and its picture at three points of the
// loading, the main menu's intro, the name entry of a first start with its refusals, the
// options with their sliders and boxes, the exit question, the in-game menu, and a second start
// that remembers the player. Pictures are compared at fixed update counts with the golden
// pictures in fixtures/ (kept at half size; HM_UPDATE_GOLDEN=1 rewrites them on purpose).
#include "engine/core/FileSystem.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/text/TextProbe.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/Settings.h"
#include "game/ui/Button.h"
#include "game/ui/CheckBox.h"
#include "gameplay/HintManager.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/tests/support/GoldenPicture.h"
#include "platform/system/Random.h"
#include "profiles/newplayer/NewPlayer.h"
#include "profiles/options/Options.h"
#include "profiles/options/Slider.h"
#include "screens/loading/LoadScreen.h"
#include "screens/mainmenu/MainMenu.h"
#include "screens/menu/Menu.h"
#include "screens/message/Message.h"
#include "testing/game/TitleGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace
{

using Testing::kPanelButtonX;
using Testing::PanelButtonY;
using Testing::TitleGame;

constexpr const char* kFixtures = "screens/tests/fixtures/";
constexpr int kKeyEscape = 27;
constexpr int kKeyEnter = 13;
// The content set's one logo, from the first frame on: 4 logo units of 0.015 per 10 ms; then
// loading starts.
constexpr int kLogoUpdates = 267;

::testing::AssertionResult FrameMatches(TitleGame& title, const std::string& name)
{
    std::unique_ptr<Vesk::MemoryImage> half = Testing::HalfSize(title.Draw());
    return Testing::MatchesGoldenPicture(*half, std::string(kFixtures) + name + ".png");
}

class TitleScreensTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TitleGame::CanStart())
            GTEST_FAIL() << "the content set is made by scripts/build-content.sh";
        // The clouds, the smoke and the blink timers draw from the game's random numbers.
        Platform::srand(7);
        Ruv::SetParticleRandomSeed(7);
        title = std::make_unique<TitleGame>();
    }

    Game& game() { return title->game(); }
    MainMenu& menu() { return *game().mainMenu; }
    LoadScreen& loading() { return *game().loadScreen; }

    // Loading to its end, then the update that makes the main menu current.
    void ToMainMenu()
    {
        title->Update(kLogoUpdates);
        title->FinishLoading();
        title->Update(1);
        ASSERT_TRUE(game().mainMenu);
        ASSERT_TRUE(game().GetCurrentScreen() == game().mainMenu);
    }

    // The main menu's intro run to the point where it asked for a name, and the name given.
    void GiveName(const std::u16string& name)
    {
        title->Update(201);
        ASSERT_EQ(menu().children.Count(), 1);
        title->Type(name);
        // The OK button, and with it Enter, answers from the update after the typing on.
        title->Update(1);
        title->Key(kKeyEnter);
        title->Update(1);
    }

    std::unique_ptr<TitleGame> title;
};

TEST_F(TitleScreensTest, TheLoadingScreenShowsItsLogoFromTheFirstFrameThenTheLoadingWithItsFlash)
{
    ASSERT_TRUE(game().loadScreen);
    EXPECT_FALSE(game().autoStartLoadingThread);
    EXPECT_EQ(loading().clouds.Count(), LoadScreen::kCloudCount);
    for (int i = 0; i < loading().clouds.Count(); ++i)
        EXPECT_FLOAT_EQ(loading().clouds.At(i).x, 50.0f + 100.0f * i);
    ASSERT_TRUE(loading().bar.HasMask());

    // The logo is there before the first update and fades in from it: no blank period first.
    ASSERT_TRUE(loading().logoImage);
    EXPECT_FLOAT_EQ(loading().logoTime, 0.0f);
    title->Update(100);
    EXPECT_TRUE(FrameMatches(*title, "loading-logo"));
    // It lasts about 2.67 seconds, and no other logo follows.
    title->Update(kLogoUpdates - 101);
    EXPECT_FALSE(loading().InLoadingPhase());
    EXPECT_TRUE(loading().logoImage);
    title->Update(1);
    EXPECT_TRUE(loading().InLoadingPhase());
    EXPECT_EQ(loading().logoIndex, LoadScreen::kLoadingPhaseIndex);

    // Keys and clicks change nothing from now on: the two updates of the click count on.
    title->Key('A');
    title->Click(400, 300);
    EXPECT_EQ(loading().phaseUpdates, 2);
    EXPECT_EQ(loading().skipOffset, 0.0f);

    // The white flash fades out within half a second.
    EXPECT_TRUE(FrameMatches(*title, "loading-flash"));
    EXPECT_GT(loading().flashLevel, 0.9f);
    title->Update(50);
    title->Draw();
    EXPECT_LE(loading().flashLevel, 0.0f);
}

// The logos keep the game's own time, its updates: however the clock runs meanwhile (a playback
// racing to a jump, a long stall), the logo is over at the same update.
TEST_F(TitleScreensTest, TheLogosCountTheUpdatesNotTheClock)
{
    for (int i = 0; i < 100; ++i)
        game().ReadyToUpdate();
    title->clock().AdvanceMs(60000);
    for (int i = 100; i + 1 < kLogoUpdates; ++i)
        game().ReadyToUpdate();
    EXPECT_FALSE(loading().InLoadingPhase());
    game().ReadyToUpdate();
    EXPECT_TRUE(loading().InLoadingPhase());
    // The loading phase's flash fades by the updates too.
    for (int i = 0; i < 50; ++i)
        game().ReadyToUpdate();
    title->Draw();
    EXPECT_LE(loading().flashLevel, 0.0f);
}

struct SkipCase
{
    float logoTime;
    float offset; // after the skip
};

class LogoSkip : public TitleScreensTest, public ::testing::WithParamInterface<SkipCase>
{
};

// A skip while fading in continues as a fade-out from the brightness reached; while shown it
// starts the fade-out; during the fade-out it changes nothing.
TEST_P(LogoSkip, TurnsTheLogoIntoItsFadeOut)
{
    title->Update(1);
    loading().logoTime = GetParam().logoTime;
    title->clock().AdvanceMs(120);
    title->Key('A');
    EXPECT_FLOAT_EQ(loading().skipOffset, GetParam().offset);
    // (A skip at the very start jumps straight to the end of the logo.)
    if (GetParam().offset != 0.0f && GetParam().offset < 3.9f)
    {
        EXPECT_EQ(loading().phaseUpdates, 0);
        title->Update(1);
        EXPECT_FLOAT_EQ(loading().logoTime, GetParam().offset + 0.015f);
        // A second skip does not restart the clock: the click's two updates count on.
        title->Click(10, 10);
        EXPECT_EQ(loading().phaseUpdates, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Times, LogoSkip,
                         ::testing::Values(SkipCase{0.3f, 3.7f}, SkipCase{0.0f, 4.0f}, SkipCase{1.0f, 3.0f},
                                           SkipCase{2.9f, 3.0f}, SkipCase{3.0f, 0.0f}, SkipCase{3.5f, 0.0f}));

TEST_F(TitleScreensTest, TheLoadingPictureFillsFromTheBottomAsTheResourcesLoad)
{
    title->Update(kLogoUpdates);
    title->Update(60); // past the flash
    EXPECT_TRUE(FrameMatches(*title, "loading-0"));

    // Half of the resources.
    const int half = game().resourceManager->GetNumResources("Game") / 2;
    for (int i = 0; i <= half; ++i)
        ASSERT_TRUE(title->LoadingStep());
    title->Update(1);
    EXPECT_NEAR(game().GetLoadingThreadProgress(), 0.5, 0.01);
    EXPECT_TRUE(FrameMatches(*title, "loading-half"));

    title->FinishLoading();
    // The end of loading: the main menu exists and is pending, the loading screen has left.
    title->Update(1);
    EXPECT_TRUE(game().GetCurrentScreen() == game().mainMenu);
    EXPECT_FALSE(game().widgetManager->HasWidget(game().loadScreen.Get()));
}

TEST_F(TitleScreensTest, TheMainMenuPlaysItsIntroAndTakesTheLoadingScreensCloudsOver)
{
    title->Update(kLogoUpdates);
    title->FinishLoading();
    List<Cloud> clouds = loading().clouds;
    title->Update(1);
    ASSERT_TRUE(game().mainMenu);
    ASSERT_EQ(menu().clouds.Count(), 8);
    for (int i = 0; i < clouds.Count(); ++i)
        EXPECT_FLOAT_EQ(menu().clouds.At(i).x, clouds.At(i).x + 0.1f);
    // The eighth cloud came in from the left.
    EXPECT_FLOAT_EQ(menu().clouds.At(7).x, -75.0f);
    EXPECT_TRUE(menu().newPlayerRequest);

    // The title at the top of its drop, the panel half way, "LOADING" fading.
    title->Update(49);
    EXPECT_NEAR(menu().introTime, 0.5f, 1e-4f);
    EXPECT_TRUE(FrameMatches(*title, "menu-intro"));

    // Before two seconds the menu takes no click.
    title->Click(kPanelButtonX, PanelButtonY(5));
    title->Update(1);
    EXPECT_FALSE(menu().exitBox);

    // The intro has settled: title at 10, panel at 560, the buttons where the panel is.
    title->Update(148);
    EXPECT_EQ(menu().children.Count(), 0);
    title->Update(2);
    EXPECT_GT(menu().introTime, MainMenu::kNewPlayerDelay);
    ASSERT_EQ(menu().children.Count(), 1);
    EXPECT_TRUE(menu().children.At(0) == game().newPlayer);
    EXPECT_FALSE(menu().newPlayerRequest);
    EXPECT_FLOAT_EQ(menu().PanelX(menu().introTime), 560.0f);
    // The buttons stand in the middle of the 240 pixels wide panel.
    EXPECT_EQ(menu().controls.At(0)->rect.x + menu().controls.At(0)->rect.width / 2, 680.0);
    EXPECT_EQ(menu().controls.At(5)->rect.y, 440.0);
    EXPECT_GE(menu().clouds.Count(), MainMenu::kMinimumClouds);
}

TEST_F(TitleScreensTest, AFirstStartAsksForANameThatIsTrimmedUpperCasedAndMustBeNew)
{
    ToMainMenu();
    ASSERT_TRUE(game().CreatePlayer(u"BERT"));
    title->Update(201);
    ASSERT_TRUE(game().newPlayer);
    NewPlayer& entry = *game().newPlayer;
    EXPECT_FALSE(entry.okButton->visible);
    // Enter on an empty field does nothing.
    title->Key(kKeyEnter);
    title->Update(1);
    EXPECT_EQ(menu().children.Count(), 1);

    title->Update(100); // faded in
    title->Type(u"bert");
    title->Update(1);
    EXPECT_EQ(entry.editBox->text, u"BERT");
    EXPECT_TRUE(entry.okButton->visible);
    title->Key(kKeyEnter);
    title->Update(1);
    EXPECT_EQ(entry.problem, PlayerNameProblem::kTaken);
    EXPECT_EQ(menu().children.Count(), 1);
    EXPECT_TRUE(FrameMatches(*title, "name-taken"));

    // Blanks alone are no name; Escape does not leave the screen.
    entry.editBox->SetText(u"   ");
    title->Update(1);
    title->Key(kKeyEnter);
    title->Update(1);
    EXPECT_EQ(entry.problem, PlayerNameProblem::kEmpty);
    title->Key(kKeyEscape);
    title->Update(1);
    EXPECT_EQ(menu().children.Count(), 1);
    EXPECT_FALSE(game().GetCurrentScreen()->IsMenuShown());

    // A tenth character is not taken; blanks around the name go.
    entry.editBox->SetText(u"");
    title->Type(u" anna");
    title->Type(u"bcdefghij");
    title->Update(1);
    EXPECT_EQ(entry.editBox->text.size(), 9u);
    EXPECT_EQ(entry.problem, PlayerNameProblem::kNone);
    title->Key(kKeyEnter);
    title->Update(2);
    EXPECT_EQ(menu().children.Count(), 0);
    ASSERT_TRUE(game().player);
    EXPECT_EQ(game().player->name, u"ANNABCDE");
    EXPECT_TRUE(FileExists(game().player->filePath));
    // The menu has the keyboard again.
    EXPECT_EQ(game().widgetManager->focusWidget, game().mainMenu.Get());
}

TEST_F(TitleScreensTest, OptionsChangeTheVolumesAtOnceAndStoreThemOnlyOnOk)
{
    ToMainMenu();
    GiveName(u"ANNA");
    ASSERT_EQ(menu().children.Count(), 0);
    const double music = game().GetMusicVolume();
    const double sfx = game().GetSfxVolume();

    title->Click(kPanelButtonX, PanelButtonY(2));
    title->Update(1);
    ASSERT_EQ(menu().children.Count(), 1);
    ASSERT_TRUE(menu().children.At(0) == game().options);
    Options& options = *game().options;
    // Opening changes nothing.
    EXPECT_EQ(game().GetMusicVolume(), music);
    EXPECT_EQ(game().GetSfxVolume(), sfx);
    EXPECT_FLOAT_EQ(options.musicSlider->value, static_cast<float>(music));
    EXPECT_FALSE(options.fullScreenBox->checked);
    title->Update(60);
    EXPECT_TRUE(FrameMatches(*title, "options"));

    // The music knob dragged to the left end: silent at once, the file not yet written.
    const float knob = options.musicSlider->TrackStart() + options.musicSlider->value * Slider::kTrackLength;
    const int row = static_cast<int>(options.musicSlider->rect.y) + 17;
    title->Press(static_cast<int>(knob), row);
    title->MoveTo(static_cast<int>(knob) - 60, row + 40);
    EXPECT_LT(game().GetMusicVolume(), music);
    title->MoveTo(100, row);
    title->Release(100, row);
    title->Update(1);
    EXPECT_EQ(game().GetMusicVolume(), 0.0);
    EXPECT_EQ(game().player->musicVolume, 0.0f);
    {
        Player stored(nullptr);
        ASSERT_TRUE(stored.Load(game().player->filePath));
        EXPECT_FLOAT_EQ(stored.musicVolume, static_cast<float>(music));
    }

    // A press on the sound track jumps the value there.
    const float quarter = options.soundSlider->TrackStart() + 0.25f * Slider::kTrackLength;
    title->Click(static_cast<int>(quarter), static_cast<int>(options.soundSlider->rect.y) + 40);
    title->Update(1);
    EXPECT_NEAR(game().GetSfxVolume(), 0.25, 0.01);

    // Escape keeps the new volumes but writes nothing.
    title->Key(kKeyEscape);
    title->Update(1);
    EXPECT_EQ(menu().children.Count(), 0);
    EXPECT_EQ(game().GetMusicVolume(), 0.0);

    // Again, with OK: the player's file holds the new volumes.
    title->Click(kPanelButtonX, PanelButtonY(2));
    title->Update(1);
    ASSERT_EQ(menu().children.Count(), 1);
    title->Click(333 + 86, 400 + 23);
    title->Update(1);
    EXPECT_EQ(menu().children.Count(), 0);
    Player stored(nullptr);
    ASSERT_TRUE(stored.Load(game().player->filePath));
    EXPECT_EQ(stored.musicVolume, 0.0f);
    EXPECT_NEAR(stored.soundVolume, 0.25f, 0.01f);
}

TEST_F(TitleScreensTest, TheHintsBoxFollowsTheHintManagerAndSetsThePlayersSwitch)
{
    ToMainMenu();
    GiveName(u"ANNA");
    ASSERT_TRUE(game().player->showHints);
    ASSERT_TRUE(game().hints);
    // The switch in effect is the hint manager's: the box shows it and the player's follows.
    game().hints->HintsOn = false;
    title->Click(kPanelButtonX, PanelButtonY(2));
    title->Update(1);
    Options& options = *game().options;
    EXPECT_FALSE(options.hintsBox->checked);
    EXPECT_FALSE(game().player->showHints);
    const FRect box = options.hintsBox->rect;
    const int boxX = static_cast<int>(box.x + options.hintsBox->boxOffset) + 17;
    title->Click(boxX, static_cast<int>(box.y) + 17);
    title->Update(1);
    EXPECT_TRUE(options.hintsBox->checked);
    EXPECT_TRUE(game().hints->HintsOn);
    EXPECT_TRUE(game().player->showHints);
    // A press on the label does nothing; one in the box toggles it.
    title->Click(static_cast<int>(box.x) + 20, static_cast<int>(box.y) + 17);
    title->Update(1);
    EXPECT_TRUE(game().player->showHints);
    title->Click(boxX, static_cast<int>(box.y) + 17);
    title->Update(1);
    EXPECT_FALSE(game().player->showHints);
    EXPECT_FALSE(game().hints->HintsOn);
    EXPECT_FALSE(options.hintsBox->checked);
    title->Key(kKeyEnter);
    title->Update(1);
    EXPECT_EQ(menu().children.Count(), 0);
}

TEST_F(TitleScreensTest, ExitAsksAndOnlyYesShutsTheGameDown)
{
    ToMainMenu();
    GiveName(u"ANNA");
    title->Update(100);

    title->Click(kPanelButtonX, PanelButtonY(5));
    title->Update(1);
    ASSERT_TRUE(menu().exitBox);
    ASSERT_EQ(menu().children.Count(), 1);
    Message& box = *menu().exitBox;
    // Two buttons side by side, centred as a pair, their top at 350.
    ASSERT_EQ(box.buttons.Count(), 2);
    EXPECT_EQ(box.buttons.At(0)->rect.x + box.buttons.At(0)->rect.width, 400.0);
    EXPECT_EQ(box.buttons.At(1)->rect.x, 400.0);
    EXPECT_EQ(box.buttons.At(0)->rect.y, 350.0);
    title->Update(60); // the menu darkened under it
    EXPECT_TRUE(FrameMatches(*title, "exit-question"));

    // NO: the box goes, nothing else happens.
    title->Click(400 + 86, 373);
    title->Update(1);
    EXPECT_EQ(menu().children.Count(), 0);
    EXPECT_FALSE(game().shutdown);

    // Escape: the same, and it does not open an in-game menu.
    title->Click(kPanelButtonX, PanelButtonY(5));
    title->Update(1);
    title->Key(kKeyEscape);
    title->Update(1);
    EXPECT_EQ(menu().children.Count(), 0);
    EXPECT_FALSE(menu().IsMenuShown());
    EXPECT_FALSE(game().shutdown);

    title->Click(kPanelButtonX, PanelButtonY(5));
    title->Update(1);
    title->Click(400 - 86, 373);
    EXPECT_TRUE(game().shutdown || game().pendingShutdown);
    EXPECT_EQ(game().exitCode, 0);
}

TEST_F(TitleScreensTest, TheMessageBoxAnswersEachHandlerOnceAndDrawsAPlainBoxWithoutAPicture)
{
    ToMainMenu();
    GiveName(u"ANNA");
    title->Update(100);
    std::vector<int> answers;
    struct Owner
    {
        std::vector<int>* seen;
        void Answer(int answer) { seen->push_back(answer); }
    } first{&answers}, second{&answers};
    gc<Message*> box(new Message(&game(), game().strings.Get(u"EXIT CONFIRM")));
    box->AddAnswerHandler(&first, &Owner::Answer);
    box->AddAnswerHandler(&second, &Owner::Answer);
    menu().AddChild(box);
    title->Update(60);
    EXPECT_TRUE(FrameMatches(*title, "message-plain"));
    // Keys other than Escape change nothing.
    title->Key('Y');
    title->Update(1);
    EXPECT_EQ(menu().children.Count(), 1);
    title->Click(400 - 86, 373);
    EXPECT_EQ(answers, (std::vector<int>{0, 0}));
    EXPECT_TRUE(box->closeRequested);
    title->Update(1);
    EXPECT_EQ(menu().children.Count(), 0);
    EXPECT_EQ(game().widgetManager->focusWidget, game().mainMenu.Get());
}

TEST_F(TitleScreensTest, TheInGameMenuStandsInAColumnAndAsksBeforeLeavingForTheMainMenu)
{
    ToMainMenu();
    GiveName(u"ANNA");
    gc<Menu*> pause(new Menu(&game()));
    ASSERT_EQ(pause->controls.Count(), Menu::kButtonCount);
    const double step = pause->controls.At(0)->rect.height - 1.0;
    for (int i = 0; i < Menu::kButtonCount; ++i)
    {
        EXPECT_EQ(pause->controls.At(i)->rect.y, 300.0 - 2.5 * step + i * step) << i;
        EXPECT_EQ(pause->controls.At(i)->rect.x + pause->controls.At(i)->rect.width / 2, 400.0) << i;
    }
    pause->shown = true;
    pause->KeyDown(kKeyEscape);
    EXPECT_FALSE(pause->shown);

    // "MAIN MENU": the question over the current screen; NO leaves the menu shown.
    pause->shown = true;
    pause->OnMainMenu(nullptr);
    ASSERT_TRUE(pause->abortBox);
    ASSERT_EQ(menu().children.Count(), 1);
    EXPECT_TRUE(menu().children.At(0) == pause->abortBox);
    pause->abortBox->OnButtonClick(pause->abortBox->buttons.At(1).Get());
    EXPECT_TRUE(pause->shown);
    title->Update(1);
    EXPECT_EQ(menu().children.Count(), 0);
    // YES hides it and asks for the main menu.
    pause->OnMainMenu(nullptr);
    pause->abortBox->OnButtonClick(pause->abortBox->buttons.At(0).Get());
    EXPECT_FALSE(pause->shown);

    // Its options entry opens the options over the current screen.
    pause->shown = true;
    pause->OnOptions(nullptr);
    title->Update(1);
    EXPECT_TRUE(menu().children.At(menu().children.Count() - 1) == game().options);
    EXPECT_TRUE(pause->shown);
    pause->OnResume(nullptr);
    EXPECT_FALSE(pause->shown);
}

TEST_F(TitleScreensTest, ASecondStartRemembersThePlayerAndAsksForNoName)
{
    ToMainMenu();
    GiveName(u"ANNA");
    std::shared_ptr<Testing::TempFolder> folders = title->folders();
    title.reset();

    title = std::make_unique<TitleGame>(folders);
    ASSERT_TRUE(game().player);
    EXPECT_EQ(game().player->name, u"ANNA");
    ToMainMenu();
    EXPECT_FALSE(menu().newPlayerRequest);
    // The buttons answer as soon as the panel has slid in, with no name asked for meanwhile.
    title->Update(200);
    EXPECT_EQ(menu().children.Count(), 0);
    title->Click(kPanelButtonX, PanelButtonY(5));
    title->Update(1);
    EXPECT_TRUE(menu().exitBox);
    title->Key(kKeyEscape);
    title->Update(100);
    EXPECT_EQ(menu().children.Count(), 0);
    EXPECT_TRUE(FrameMatches(*title, "menu-settled"));
    List<gc<Player*>> players;
    game().LoadPlayers(players);
    EXPECT_EQ(players.Count(), 1);
}

// The panel's drawing and the texts above it are kept while they look the same. At every step of
// a hover over the arcade button (which shows the mode's text under the panel), the frame drawn
// with what was kept is the frame drawn afresh (a text watcher keeps nothing).
TEST_F(TitleScreensTest, TheMainMenuPartsKeptAcrossFramesAreThePartsDrawnAfresh)
{
    struct Watcher : TextProbe::Watcher
    {
        void TextDrawn(const TextProbe::DrawnText&) override {}
    } watcher;
    auto frameAfresh = [&] {
        TextProbe::SetWatcher(&watcher);
        Platform::PresentedFrame frame = title->Draw();
        TextProbe::SetWatcher(nullptr);
        return frame.pixels;
    };
    ToMainMenu();
    GiveName(u"ANNA");
    title->Update(300);
    const auto atRest = title->Draw().pixels;
    title->Draw();
    // The clouds and the smoke move meanwhile: the button's pixels and the mode text's are
    // compared with the menu at rest.
    const FRect arcade = menu().controls.At(0)->rect;
    const FRect modeText(512.0, 506.0, 280.0, 90.0);
    auto sameAsAtRest = [&](const std::vector<std::uint32_t>& frame, const FRect& r) {
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
                if (frame[y * 800 + x] != atRest[y * 800 + x])
                    return false;
        return true;
    };
    struct Step
    {
        const char* name;
        int x, y, updates;
        bool atRest;
    };
    const Step steps[] = {
        {"at rest", 10, 580, 1, true},
        {"hover fading in", kPanelButtonX, PanelButtonY(0), 3, false},
        {"hovered", kPanelButtonX, PanelButtonY(0), 30, false},
        {"fading out", 10, 580, 3, false},
        {"at rest again", 10, 580, 30, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        title->MoveTo(step.x, step.y);
        title->Update(step.updates);
        const auto kept = title->Draw().pixels;
        EXPECT_TRUE(kept == frameAfresh());
        // The drawing made afresh kept nothing: this one keeps the parts for the next step.
        title->Draw();
        EXPECT_EQ(sameAsAtRest(kept, arcade), step.atRest);
        // The mode's text shows while the pointer is on the button, and goes with it.
        EXPECT_EQ(sameAsAtRest(kept, modeText), step.atRest || step.x == 10);
    }
}

} // namespace

// Switching screens on a hand-counted run of updates: the first switch, the black cross-fade
// (50 updates to black, the exchange, 50 back) seen in the drawn pictures, the mouse refused
// while it runs, the music chosen at the exchange, requests made during a fade, and the shared
// particles stopped at every exchange.
#include "engine/core/MathHelpers.h"
#include "engine/effects/ParticlePreset.h"
#include "engine/effects/ParticleSystem.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/Game.h"
#include "game/app/tests/support/RunningGame.h"
#include "game/app/tests/support/TestScreen.h"
#include "game/ui/Button.h"
#include "game/ui/GameWidget.h"
#include "graphics/display/D3DInterface.h"
#include "graphics/display/DDInterface.h"
#include "graphics/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using GameTesting::MusicCall;
using GameTesting::RunningGame;
using GameTesting::TestScreen;

namespace
{

constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color kBlue{0.0f, 0.0f, 1.0f, 1.0f};

// The screen members of the game name classes of the screens above this layer. The tests stand a
// test screen in for them: the member refers to it without owning it, and the switch tells the
// screens apart by the object they are.
template <class T> gc<T*> StandIn(GameWidget* screen)
{
    return gc<T*>::Weak(reinterpret_cast<T*>(screen));
}

class ScreenSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RunningGame::CanStart()) << "the content set is made by scripts/build-content.sh";
        running = std::make_unique<RunningGame>();
    }
    void TearDown() override
    {
        if (!running)
            return;
        Game& g = game();
        // The stand-in members refer to the test's screens, which go before the game.
        g.level.Release();
        g.miniGame.Release();
        g.options.Release();
        g.help.Release();
        g.mainMenu.Release();
        if (g.currentScreen && g.widgetManager != nullptr)
            g.widgetManager->RemoveWidget(g.currentScreen.Get());
        g.currentScreen.Release();
        g.pendingScreen.Release();
        running.reset();
    }

    Game& game() { return running->game(); }
    gc<GameWidget*> NewScreen(const Color& colour)
    {
        return gc<GameWidget*>(new TestScreen(&game(), colour));
    }
    // A screen already showing, with the music it brought in forgotten.
    gc<GameWidget*> ShowFirst(const Color& colour)
    {
        gc<GameWidget*> screen = NewScreen(colour);
        game().SetScreen(screen);
        running->Update();
        running->music.calls.clear();
        return screen;
    }
    bool InManager(const gc<GameWidget*>& screen) { return game().widgetManager->HasWidget(screen.Get()); }

    std::unique_ptr<RunningGame> running;
};

TEST_F(ScreenSwitchTest, TheFirstSwitchCompletesAtTheFirstUpdateWithTheMenuMusic)
{
    gc<GameWidget*> menu = NewScreen(kRed);
    EXPECT_TRUE(game().SetScreen(menu) == menu);
    // Nothing to darken: the fade stands at its end at once.
    EXPECT_FALSE(game().GetCurrentScreen());
    EXPECT_TRUE(game().pendingScreen == menu);
    EXPECT_EQ(game().fade, 2.0f);
    EXPECT_TRUE(menu->disabled);

    running->Update();
    EXPECT_TRUE(game().GetCurrentScreen() == menu);
    EXPECT_TRUE(InManager(menu));
    EXPECT_EQ(game().widgetManager->focusWidget, menu.Get());
    EXPECT_FALSE(game().pendingScreen);
    EXPECT_EQ(game().fade, -1.0f);
    EXPECT_FALSE(menu->disabled);
    EXPECT_EQ(running->music.calls, (std::vector<MusicCall>{{"in", 1}}));
    EXPECT_EQ(running->music.lastOffset, 1);
    EXPECT_DOUBLE_EQ(running->music.lastSpeed, 0.02);
    EXPECT_FALSE(running->music.lastNoLoop);
    EXPECT_EQ(game().playingMusic, 1);
}

TEST_F(ScreenSwitchTest, TheFadeDarkensForFiftyUpdatesExchangesAndBrightensForFifty)
{
    gc<GameWidget*> from = ShowFirst(kRed);
    gc<GameWidget*> to = NewScreen(kGreen);
    static_cast<TestScreen*>(to.Get())->musicNumber = 2;
    game().level = StandIn<Level>(to.Get());

    game().timeBank = 40.0;
    game().SetScreen(to);
    EXPECT_EQ(game().timeBank, 0.0);
    EXPECT_EQ(game().fade, 0.0f);
    EXPECT_TRUE(from->disabled);
    EXPECT_TRUE(to->disabled);

    // The overlay's alpha follows the eased fade: e(t) = (sin(t pi - pi / 2) + 1) / 2 while
    // darkening, 1 - e(t - 1) while brightening. The picture is the screen's colour times
    // 1 - alpha (the screens fill themselves).
    auto expectShade = [&](int updates, const gc<GameWidget*>& shown, int shift) {
        ASSERT_TRUE(game().GetCurrentScreen() == shown) << updates;
        float f = game().fade;
        float alpha = f < 0.0f   ? 0.0f
                      : f < 1.0f ? SmoothStep(0.0f, 1.0f, f)
                                 : 1.0f - SmoothStep(0.0f, 1.0f, f - 1.0f);
        std::vector<std::uint32_t> picture = GameTesting::DrawScreen(*shown);
        for (auto [x, y] : {std::pair{0, 0}, std::pair{400, 300}, std::pair{799, 599}})
        {
            int value = GameTesting::Channel(GameTesting::PixelAt(picture, x, y), shift);
            EXPECT_NEAR(value, 255.0f * (1.0f - alpha), 2.0f) << "after " << updates << " updates at " << x;
        }
    };

    expectShade(0, from, 16);
    for (int n = 1; n <= 50; ++n)
    {
        running->Update();
        ASSERT_TRUE(game().GetCurrentScreen() == from) << n;
        if (n == 25)
            expectShade(n, from, 16);
    }
    // Black, or all but.
    expectShade(50, from, 16);
    EXPECT_TRUE(running->music.calls.empty());
    EXPECT_TRUE(InManager(from));

    // The 51st update exchanges the screens in the dark and changes the music.
    running->Update();
    EXPECT_TRUE(game().GetCurrentScreen() == to);
    EXPECT_FALSE(InManager(from));
    EXPECT_TRUE(InManager(to));
    EXPECT_EQ(running->music.calls, (std::vector<MusicCall>{{"out", 1}, {"in", 12}}));
    EXPECT_TRUE(to->disabled);
    expectShade(51, to, 8);

    for (int n = 52; n <= 100; ++n)
    {
        running->Update();
        ASSERT_TRUE(game().pendingScreen == to) << n;
        if (n == 75)
            expectShade(n, to, 8);
    }
    EXPECT_TRUE(to->disabled);

    // The 101st ends it: the new screen takes the mouse, the picture is its own.
    running->Update();
    EXPECT_EQ(game().fade, -1.0f);
    EXPECT_FALSE(game().pendingScreen);
    EXPECT_FALSE(to->disabled);
    expectShade(101, to, 8);
    EXPECT_EQ(running->music.calls.size(), 2u);
}

// A screen with one button over its middle that counts its clicks.
class ButtonScreen : public TestScreen
{
public:
    ButtonScreen(Game* owner, const Color& fill) : TestScreen(owner, fill)
    {
        button = gc<Button*>(new Button(this, 300.0f, 250.0f, nullptr, nullptr, nullptr, nullptr));
        button->rect = FRect(300.0, 250.0, 200.0, 100.0);
        button->handlers.Add(this, &ButtonScreen::Clicked);
        controls.Add(button);
    }
    void Clicked(GUIObject*) { ++clicks; }

    gc<Button*> button;
    int clicks = 0;
};

TEST_F(ScreenSwitchTest, NeitherScreenTakesTheMouseWhileTheFadeRuns)
{
    auto* fromScreen = new ButtonScreen(&game(), kRed);
    gc<GameWidget*> from(fromScreen);
    game().SetScreen(from);
    running->Update();
    auto* toScreen = new ButtonScreen(&game(), kBlue);
    gc<GameWidget*> to(toScreen);

    Vesk::WidgetManager& manager = *game().widgetManager;
    // A click goes through before the switch.
    manager.MouseMove(400, 300);
    running->Update();
    manager.MouseDown(400, 300, 1);
    manager.MouseUp(400, 300, 1);
    EXPECT_EQ(fromScreen->clicks, 1);

    game().SetScreen(to);
    for (int n = 1; n <= 100; ++n)
    {
        running->Update();
        // The hit test passes over the disabled screens: nobody is pressed.
        manager.MouseDown(400, 300, 1);
        EXPECT_FALSE(fromScreen->button->pressed) << n;
        EXPECT_FALSE(toScreen->button->pressed) << n;
        manager.MouseUp(400, 300, 1);
    }
    EXPECT_EQ(fromScreen->clicks, 1);
    EXPECT_EQ(toScreen->clicks, 0);

    running->Update();
    manager.MouseMove(401, 300);
    running->Update();
    manager.MouseDown(401, 300, 1);
    EXPECT_TRUE(toScreen->button->pressed);
    manager.MouseUp(401, 300, 1);
    EXPECT_EQ(toScreen->clicks, 1);
}

TEST_F(ScreenSwitchTest, AReleaseDuringTheFadeFiresNothingEvenOnAScreenHeldByTheCapture)
{
    auto* fromScreen = new ButtonScreen(&game(), kRed);
    gc<GameWidget*> from(fromScreen);
    game().SetScreen(from);
    running->Update();
    Vesk::WidgetManager& manager = *game().widgetManager;
    manager.MouseMove(400, 300);
    running->Update();
    // Pressed before the switch, released during the fade.
    manager.MouseDown(400, 300, 1);
    EXPECT_TRUE(fromScreen->button->pressed);
    game().SetScreen(NewScreen(kBlue));
    running->Update(10);
    fromScreen->MouseUp(400, 300, 1);
    EXPECT_FALSE(fromScreen->button->pressed);
    EXPECT_EQ(fromScreen->clicks, 0);
}

TEST_F(ScreenSwitchTest, TheMusicFollowsTheScreenAndOptionsAndHelpKeepIt)
{
    gc<GameWidget*> menu = ShowFirst(kRed);
    gc<GameWidget*> level = NewScreen(kGreen);
    static_cast<TestScreen*>(level.Get())->musicNumber = 3;
    gc<GameWidget*> options = NewScreen(kBlue);
    gc<GameWidget*> help = NewScreen(kBlue);
    gc<GameWidget*> bonus = NewScreen(kBlue);
    game().level = StandIn<Level>(level.Get());
    game().options = StandIn<Options>(options.Get());
    game().help = StandIn<Help>(help.Get());
    game().miniGame = StandIn<MiniGame>(bonus.Get());

    auto switchTo = [&](const gc<GameWidget*>& screen) {
        running->music.calls.clear();
        game().SetScreen(screen);
        running->Update(101);
        ASSERT_TRUE(game().GetCurrentScreen() == screen);
        ASSERT_EQ(game().fade, -1.0f);
    };

    switchTo(level);
    EXPECT_EQ(running->music.calls, (std::vector<MusicCall>{{"out", 1}, {"in", 13}}));
    // The options over a level keep the level's track, and coming back does not restart it;
    // leaving the level for them still ends the win and game-over tracks.
    switchTo(options);
    EXPECT_EQ(running->music.calls, (std::vector<MusicCall>{{"out", 2}, {"out", 4}}));
    EXPECT_TRUE(running->music.lastStop);
    switchTo(level);
    EXPECT_TRUE(running->music.calls.empty());
    switchTo(help);
    EXPECT_EQ(running->music.calls, (std::vector<MusicCall>{{"out", 2}, {"out", 4}}));
    switchTo(bonus);
    EXPECT_EQ(running->music.calls, (std::vector<MusicCall>{{"out", 13}, {"in", 3}}));
    switchTo(menu);
    EXPECT_EQ(running->music.calls, (std::vector<MusicCall>{{"out", 2}, {"out", 4}, {"out", 3}, {"in", 1}}));
    // Another screen of the menus keeps the menu music playing.
    switchTo(NewScreen(kGreen));
    EXPECT_TRUE(running->music.calls.empty());
}

TEST_F(ScreenSwitchTest, RequestsForTheShowingOrTheIncomingScreenChangeNothing)
{
    gc<GameWidget*> from = ShowFirst(kRed);
    gc<GameWidget*> to = NewScreen(kGreen);
    game().SetScreen(from);
    EXPECT_EQ(game().fade, -1.0f);
    EXPECT_FALSE(from->disabled);

    game().SetScreen(to);
    running->Update(20);
    game().timeBank = 30.0;
    game().SetScreen(to);
    game().SetScreen(from);
    EXPECT_EQ(game().timeBank, 30.0) << "nothing happened, so the time stays";
    EXPECT_TRUE(game().GetCurrentScreen() == from);
    EXPECT_NEAR(game().fade, 0.4f, 1e-5f);

    running->Update(40);
    // After the exchange the incoming screen is the current one.
    game().SetScreen(to);
    EXPECT_TRUE(game().GetCurrentScreen() == to);
    running->Update(41);
    EXPECT_EQ(game().fade, -1.0f);
    EXPECT_TRUE(game().GetCurrentScreen() == to);
}

TEST_F(ScreenSwitchTest, AThirdScreenDuringTheDarkeningShowsAtOnceAndTheFirstRequestStillArrives)
{
    gc<GameWidget*> first = ShowFirst(kRed);
    gc<GameWidget*> second = NewScreen(kGreen);
    gc<GameWidget*> third = NewScreen(kBlue);
    game().SetScreen(second);
    running->Update(10);
    game().SetScreen(third);
    EXPECT_TRUE(game().GetCurrentScreen() == third);
    EXPECT_FALSE(InManager(first));
    EXPECT_TRUE(InManager(third));
    // It comes in under the darkening overlay, and waits for the fade's end like the others.
    EXPECT_TRUE(third->disabled);
    EXPECT_NEAR(game().fade, 0.2f, 1e-5f);

    running->Update(41);
    EXPECT_TRUE(game().GetCurrentScreen() == second);
    EXPECT_FALSE(InManager(third));
    running->Update(50);
    EXPECT_EQ(game().fade, -1.0f);
    EXPECT_TRUE(game().GetCurrentScreen() == second);
    // No screen of the fade is left ignoring the mouse, also those that left.
    EXPECT_FALSE(first->disabled);
    EXPECT_FALSE(second->disabled);
    EXPECT_FALSE(third->disabled);
}

TEST_F(ScreenSwitchTest, ARequestDuringTheBrighteningGivesWayToTheFirstAndLeavesNoScreenDisabled)
{
    gc<GameWidget*> first = ShowFirst(kRed);
    gc<GameWidget*> second = NewScreen(kGreen);
    game().SetScreen(second);
    running->Update(60);
    ASSERT_TRUE(game().GetCurrentScreen() == second);
    // Back to the first while the second brightens: exchanged at once, and at the next update
    // the fade brings its own screen back, which is the one left showing.
    game().SetScreen(first);
    EXPECT_TRUE(game().GetCurrentScreen() == first);
    EXPECT_TRUE(first->disabled);
    running->Update();
    EXPECT_TRUE(game().GetCurrentScreen() == second);
    running->Update(40);
    EXPECT_EQ(game().fade, -1.0f);
    EXPECT_TRUE(game().GetCurrentScreen() == second);
    EXPECT_FALSE(first->disabled);
    EXPECT_FALSE(second->disabled);

    // The first screen was disabled by that fade and left: when it comes back it takes the
    // mouse like any other.
    game().SetScreen(first);
    running->Update(101);
    EXPECT_TRUE(game().GetCurrentScreen() == first);
    EXPECT_FALSE(first->disabled);
    EXPECT_EQ(game().widgetManager->HitTest(400, 300), first.Get());
}

TEST_F(ScreenSwitchTest, ANullRequestDuringAFadeTakesTheScreenAwayAndThePendingOneStillArrives)
{
    gc<GameWidget*> first = ShowFirst(kRed);
    gc<GameWidget*> second = NewScreen(kGreen);
    game().SetScreen(gc<GameWidget*>());
    EXPECT_EQ(game().fade, -1.0f) << "ignored while no fade runs";
    EXPECT_TRUE(game().GetCurrentScreen() == first);

    game().SetScreen(second);
    running->Update(5);
    running->music.calls.clear();
    game().SetScreen(gc<GameWidget*>());
    EXPECT_FALSE(game().GetCurrentScreen());
    EXPECT_FALSE(InManager(first));
    EXPECT_TRUE(running->music.calls.empty());
    running->Update(96);
    EXPECT_TRUE(game().GetCurrentScreen() == second);
    EXPECT_EQ(game().fade, -1.0f);
    EXPECT_FALSE(second->disabled);
}

TEST_F(ScreenSwitchTest, EveryExchangeStopsTheSharedParticlesAndTheUpdateStepsThem)
{
    Ruv::ParticlePreset preset;
    preset.lifetime = 10.0f;
    gc<Ruv::ruvParticleSystem*> system(new Ruv::ruvParticleSystem(preset, 0.0f));
    game().sharedParticles.Add(system);
    system->Fire();
    const float age = system->age;
    running->Update();
    EXPECT_NEAR(system->age, age + 0.01f, 1e-6f);
    running->Update(9);
    EXPECT_NEAR(system->age, age + 0.1f, 1e-5f);

    game().SetScreen(NewScreen(kRed));
    running->Update();
    EXPECT_EQ(system->age, Ruv::kParticleSystemStopped);
    EXPECT_EQ(system->GetParticlesAlive(), 0);
    game().sharedParticles.Clear();
}

TEST_F(ScreenSwitchTest, AnInactiveWindowHoldsTheFade)
{
    gc<GameWidget*> first = ShowFirst(kRed);
    game().SetScreen(NewScreen(kGreen));
    running->Update(10);
    game().active = false;
    running->Update(200);
    EXPECT_NEAR(game().fade, 0.2f, 1e-5f);
    EXPECT_TRUE(game().GetCurrentScreen() == first);
    game().active = true;
}

TEST_F(ScreenSwitchTest, TheEndOfTheFadeLetsGoOfTheTexturesOfTheScreenThatWent)
{
    Vesk::D3DInterface* renderer = game().display != nullptr ? game().display->renderer : nullptr;
    if (renderer == nullptr || renderer->device == nullptr)
        GTEST_SKIP() << "the display draws without 3D";
    ShowFirst(kRed);
    // A picture of the screen that goes, one of the screen that comes in, one drawn over both.
    const std::vector<std::uint32_t> pixels(32 * 16, 0x80405060u);
    Vesk::MemoryImage left(&game()), arrived(&game()), overBoth(&game());
    for (Vesk::MemoryImage* image : {&left, &arrived, &overBoth})
    {
        image->SetBits(pixels.data(), 32, 16);
        ASSERT_TRUE(renderer->PrepareTexture(image));
    }
    gc<GameWidget*> to = NewScreen(kGreen);
    game().SetScreen(to);
    running->Update(51);
    ASSERT_TRUE(game().GetCurrentScreen() == to) << "the exchange";
    ASSERT_TRUE(renderer->PrepareTexture(&arrived));
    running->Update(49);
    ASSERT_TRUE(renderer->PrepareTexture(&overBoth));
    EXPECT_NE(left.mTextureData, nullptr) << "let go before the fade ended";

    running->Update();
    EXPECT_EQ(game().fade, -1.0f);
    EXPECT_EQ(left.mTextureData, nullptr);
    EXPECT_NE(arrived.mTextureData, nullptr);
    EXPECT_NE(overBoth.mTextureData, nullptr);
    EXPECT_EQ(std::vector<std::uint32_t>(left.GetBits(), left.GetBits() + pixels.size()), pixels);
}

} // namespace

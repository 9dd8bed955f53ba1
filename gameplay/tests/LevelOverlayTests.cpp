// The level's overlay layer on the loaded content set: the money panel's warning tint, the
// flashing and pulsing draws (a flash never shows in the shop's preview), the debug panel that
// only cheat mode shows while F1 is held, and headless pictures of the layer, of a flashing and
// a pulsing good and of the debug panel compared with golden pictures (HM_UPDATE_GOLDEN=1 writes
// new ones after a deliberate change of the drawing).
#include "engine/render/tests/support/RenderFixtures.h"
#include "framework/widgets/WidgetManager.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/GameWidget.h"
#include "gameplay/tests/support/LoadedGame.h"
#include "homestead/Goods.h"
#include "platform/directdraw/FramePresenter.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using GameplayTesting::LoadedGameTest;

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/gameplay/tests/fixtures/golden";
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kGround = 0xFF7A9A50;

// Records the colour and the additive mode its drawing was made in.
class ColourProbe : public LiveObject
{
public:
    using LiveObject::LiveObject;
    void Draw(Graphics* g) override
    {
        ++draws;
        colour = g->currentColor;
        additive = g->GetAdditiveColor();
    }
    int draws = 0;
    Color colour;
    bool additive = false;
};

// The key's state as the window has seen it: a key message taken from the game window's queue.
void SetKeyHeld(Platform::HWND window, int key, bool held)
{
    Platform::PostMessageW(window, held ? Platform::WM_KEYDOWN : Platform::WM_KEYUP,
                           static_cast<Platform::WPARAM>(key), 0);
    Platform::MSG msg{};
    while (
        Platform::PeekMessageW(&msg, window, Platform::WM_KEYDOWN, Platform::WM_KEYUP, Platform::PM_REMOVE))
    {
    }
}

class LevelOverlayTest : public LoadedGameTest
{
protected:
    void SetUp() override
    {
        LoadedGameTest::SetUp();
        if (HasFatalFailure())
            return;
        data = MakeData(9);
        level = MakeLevel(data);
        level->Goals.Clear();
        game().cheatMode = false;
    }
    void TearDown() override
    {
        if (homestead)
        {
            SetKeyHeld(game().mainWindow, static_cast<int>(Platform::VK_F1), false);
            game().cheatMode = false;
        }
        LoadedGameTest::TearDown();
    }

    std::vector<std::uint32_t> Overlays()
    {
        return Testing::DrawPicture(800, 600, kBlack, [&](Graphics& g) { level->DrawOverlays(g); });
    }

    gc<LevelData*> data;
    std::unique_ptr<Level> level;
};

TEST_F(LevelOverlayTest, TheMoneyWarningTintsGreenAndBlueDownToAQuarter)
{
    struct Case
    {
        float warning;
        float kept;
    };
    const Case cases[] = {{1.5f, 0.25f}, {0.5f, 0.25f}, {1.0f, 1.0f}, {0.0f, 1.0f}, {1.25f, 0.625f}};
    for (const Case& c : cases)
        EXPECT_NEAR(Level::MoneyWarningTint(c.warning), c.kept, 1e-5f) << c.warning;

    // Drawn: red stays, green and blue fall to a quarter.
    auto panel = [&](float warning) {
        level->MoneyWarning = warning;
        return Testing::DrawPicture(240, 60, kBlack, [&](Graphics& g) {
            g.SetViewTransform(Matrix::Translation(-60.0f, -540.0f, 0.0f));
            level->DrawMoneyPanel(g);
        });
    };
    const std::vector<std::uint32_t> plain = panel(1.0f);
    const std::vector<std::uint32_t> red = panel(1.5f);
    EXPECT_EQ(panel(0.0f), plain);
    EXPECT_EQ(panel(0.5f), red);
    int drawn = 0;
    for (std::size_t i = 0; i < plain.size(); ++i)
    {
        const int g0 = (plain[i] >> 8) & 0xFF;
        const int g1 = (red[i] >> 8) & 0xFF;
        const int b0 = plain[i] & 0xFF;
        const int b1 = red[i] & 0xFF;
        ASSERT_EQ((plain[i] >> 16) & 0xFF, (red[i] >> 16) & 0xFF) << "red changed at " << i;
        // Each blended layer (panel, coin, the digits' shadow, ring and face) rounds on its
        // own, so a pixel under several of them may be off by a little more than one step.
        ASSERT_NEAR(g1, g0 * 0.25, 3.0) << "green at " << i;
        ASSERT_NEAR(b1, b0 * 0.25, 3.0) << "blue at " << i;
        drawn += g0 > 8 ? 1 : 0;
    }
    EXPECT_GT(drawn, 100);
}

TEST_F(LevelOverlayTest, AFlashNeverShowsInTheShopPreviewWhileAPulseDoes)
{
    struct Case
    {
        const char* name;
        bool shopPreview;
        bool pulse;
        float flash;
        float phase;
        // The brightening, 0 for a plain draw.
        float f;
    };
    const float pi = 3.14159265f;
    const Case cases[] = {
        {"no flash", false, false, 0.0f, 0.0f, 0.0f},
        {"a flash at its peak", false, false, 0.5f, 0.0f, 0.5f},
        {"a flash at a quarter", false, false, 0.25f, 0.0f, 0.25f},
        {"a flash in the preview", true, false, 0.5f, 0.0f, 0.0f},
        {"a pulse at its peak", false, true, 0.0f, pi / 2.0f, 0.75f},
        {"a pulse in the preview", true, true, 0.0f, pi / 2.0f, 0.75f},
        {"a pulse at its low", false, true, 0.0f, -pi / 2.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        level->ShopPreview = c.shopPreview;
        level->PulsePhase = c.phase;
        gc<ColourProbe*> probe(new ColourProbe(level.get(), 0.0f, 0.0f));
        probe->Flash = c.flash;
        Testing::DrawPicture(8, 8, kBlack, [&](Graphics& g) {
            g.currentColor = Color(1.0f, 0.8f, 0.6f, 0.9f);
            level->DrawFlashing(g, c.pulse, gc<LiveObject*>(probe));
            EXPECT_EQ(g.currentColor, Color(1.0f, 0.8f, 0.6f, 0.9f)) << c.name << ": colour not restored";
            EXPECT_FALSE(g.GetAdditiveColor()) << c.name;
        });
        EXPECT_EQ(probe->draws, 1) << c.name;
        const bool lit = c.f > 1e-4f;
        EXPECT_EQ(probe->additive, lit) << c.name;
        const float f = lit ? c.f : 1.0f;
        EXPECT_NEAR(probe->colour.r, 1.0f * f, 1e-4f) << c.name;
        EXPECT_NEAR(probe->colour.g, 0.8f * f, 1e-4f) << c.name;
        EXPECT_NEAR(probe->colour.b, 0.6f * f, 1e-4f) << c.name;
        EXPECT_FLOAT_EQ(probe->colour.a, 0.9f) << c.name;
    }
}

TEST_F(LevelOverlayTest, TheDebugPanelShowsOnlyInCheatModeWhileF1IsHeld)
{
    level->Counters[GoalKindCounter(16)] = 3;
    level->Counters[GoalKindCounter(21)] = 12;
    level->UpdateGoals();
    const std::vector<std::uint32_t> without = Overlays();
    SetKeyHeld(game().mainWindow, static_cast<int>(Platform::VK_F1), true);
    ASSERT_EQ(Platform::GetKeyState(static_cast<int>(Platform::VK_F1)), Platform::kKeyDownState);
    EXPECT_EQ(Overlays(), without) << "the debug panel showed without cheat mode";
    game().cheatMode = true;
    const std::vector<std::uint32_t> shown = Overlays();
    EXPECT_NE(shown, without);
    Testing::ExpectGolden(kGoldenFolder, "level-debug-panel", 800, 600, shown);
    SetKeyHeld(game().mainWindow, static_cast<int>(Platform::VK_F1), false);
    EXPECT_EQ(Overlays(), without) << "the debug panel stayed after F1 was let go";
}

TEST_F(LevelOverlayTest, TheOverlayLayerMatchesItsPicture)
{
    for (int kind : {16, 21, 23})
        data->GoalTargets[kind] = 4;
    data->GoalTargets[kMoneyGoalKind] = 900;
    progress().extraMoney.Set(275);
    level->Counters[GoalKindCounter(21)] = 1;
    for (int i = 0; i < 30; ++i)
        level->UpdateGoals();
    // One goal kicked a moment ago, the money panel swinging.
    level->Counters[GoalKindCounter(16)] = 2;
    for (int i = 0; i < 8; ++i)
        level->UpdateGoals();
    level->MoneyPulse = 0.12f;
    Testing::ExpectGolden(kGoldenFolder, "level-overlays", 800, 600, Overlays());
}

// A screen over everything else that draws the scene on the ground colour; the brightening's
// additive colour mode is the 3D device's, so these pictures go through the game's own display.
class SceneScreen : public GameWidget
{
public:
    SceneScreen(Game* game, std::function<void(Graphics&)> scene) : GameWidget(game), draw(std::move(scene))
    {
    }
    void DrawContent(Graphics& g) override
    {
        g.FillRect(FRect(0.0, 0.0, 800.0, 600.0), Color(0x7A / 255.0f, 0x9A / 255.0f, 0x50 / 255.0f, 1.0f));
        draw(g);
    }
    std::function<void(Graphics&)> draw;
};

std::vector<std::uint32_t> DrawOnDisplay(Game& game, int width, int height,
                                         std::function<void(Graphics&)> scene)
{
    gc<SceneScreen*> screen(new SceneScreen(&game, std::move(scene)));
    game.widgetManager->AddWidget(screen.Get());
    game.widgetManager->MarkAllDirty();
    game.nextDrawTick = 0;
    game.DrawDirty();
    game.widgetManager->RemoveWidget(screen.Get());
    const Platform::PresentedFrame frame = Platform::GetLastPresentedFrame();
    std::vector<std::uint32_t> picture;
    for (int y = 0; y < height && y < frame.height; ++y)
        for (int x = 0; x < width && x < frame.width; ++x)
            picture.push_back(frame.pixels[static_cast<std::size_t>(y) * frame.width + x] | 0xFF000000u);
    picture.resize(static_cast<std::size_t>(width) * height, 0);
    return picture;
}

TEST_F(LevelOverlayTest, AFlashingAndAPulsingGoodMatchTheirPicture)
{
    gc<HandObject*> flashing(new Bread(level.get(), 10.0f, 10.0f));
    gc<HandObject*> pulsing(new Cheese(level.get(), 70.0f, 10.0f));
    gc<HandObject*> plain(new Bread(level.get(), 130.0f, 10.0f));
    flashing->Flash = 0.5f;
    level->PulsePhase = 1.2f;
    const std::vector<std::uint32_t> picture = DrawOnDisplay(game(), 250, 80, [&](Graphics& g) {
        level->DrawFlashing(g, false, gc<LiveObject*>(flashing));
        level->DrawPulsing(g, gc<LiveObject*>(pulsing));
        level->DrawFlashing(g, false, gc<LiveObject*>(plain));
    });
    // The flashing bread is the plain one brightened: the same picture with the flash run out
    // is darker everywhere the bread is.
    flashing->Flash = 0.0f;
    const std::vector<std::uint32_t> unlit = DrawOnDisplay(
        game(), 250, 80, [&](Graphics& g) { level->DrawFlashing(g, false, gc<LiveObject*>(flashing)); });
    // Only the columns left of the pulsing cheese, which the unlit picture does not draw.
    long brighter = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 66; ++x)
        {
            const std::uint32_t lit = picture[static_cast<std::size_t>(y) * 250 + x];
            const std::uint32_t dark = unlit[static_cast<std::size_t>(y) * 250 + x];
            ASSERT_GE((lit >> 8) & 0xFF, (dark >> 8) & 0xFF) << x << ", " << y;
            brighter += ((lit >> 8) & 0xFF) > ((dark >> 8) & 0xFF) ? 1 : 0;
        }
    EXPECT_GT(brighter, 200);
    Testing::ExpectGolden(kGoldenFolder, "level-flashing-pulsing", 250, 80, picture);
}

} // namespace

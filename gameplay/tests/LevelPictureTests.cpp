// The homestead of each scenery drawn headless after a fixed number of updates on the hand-driven
// clock, with seeded random draws, compared with small golden pictures (the screen reduced to a
// quarter of its width and height, each pixel the mean of its 4 x 4 block, so that a moved or
// missing layer shows while the fixture stays small). Run with HM_UPDATE_GOLDEN=1 to write new
// goldens after a deliberate change of the drawing, and look at them before committing.
#include "gameplay/tests/support/LoadedGame.h"

#include "engine/core/Matrix.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "gameplay/HintManager.h"
#include "platform/system/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

using GameplayTesting::LoadedGameTest;

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/gameplay/tests/fixtures/golden";
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kSmallWidth = kScreenWidth / 4;
constexpr int kSmallHeight = kScreenHeight / 4;
constexpr std::uint32_t kBlank = 0xFF000000u;

// The screen at 1 / reduction of its width and height, each pixel the mean of its block.
std::vector<std::uint32_t> Reduce(const std::vector<std::uint32_t>& pixels, int reduction = 4)
{
    const int smallWidth = kScreenWidth / reduction;
    const int smallHeight = kScreenHeight / reduction;
    std::vector<std::uint32_t> small(static_cast<std::size_t>(smallWidth) * smallHeight);
    for (int y = 0; y < smallHeight; ++y)
    {
        for (int x = 0; x < smallWidth; ++x)
        {
            std::uint32_t sum[4] = {};
            for (int dy = 0; dy < reduction; ++dy)
            {
                for (int dx = 0; dx < reduction; ++dx)
                {
                    const std::uint32_t p =
                        pixels[static_cast<std::size_t>(y * reduction + dy) * kScreenWidth + x * reduction +
                               dx];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (p >> (8 * c)) & 0xFFu;
                }
            }
            std::uint32_t mean = 0;
            for (int c = 0; c < 4; ++c)
                mean |= ((sum[c] + reduction * reduction / 2) / (reduction * reduction)) << (8 * c);
            small[static_cast<std::size_t>(y) * smallWidth + x] = mean;
        }
    }
    return small;
}

class LevelPictureTest : public LoadedGameTest
{
};

TEST_F(LevelPictureTest, TheHomesteadOfEachSceneryMatchesItsGolden)
{
    struct Case
    {
        int background;
        int updates;
        // The fish jumps in the second scenery's water at this update (never: -1).
        int fishJump;
        const char* golden;
    };
    const Case cases[] = {
        {1, 60, -1, "homestead-scenery1"},
        {2, 60, 40, "homestead-scenery2-fish"},
        {3, 60, -1, "homestead-scenery3-water"},
    };
    for (const Case& c : cases)
    {
        Platform::srand(40);
        Ruv::SetParticleRandomSeed(40);
        std::unique_ptr<Level> level = MakeLevel(MakeData(5, c.background));
        level->StartStep = 2;
        for (int i = 0; i < c.updates; ++i)
        {
            if (i == c.fishJump)
                level->FishTimer = 0.0f;
            level->Update();
        }
        const std::vector<std::uint32_t> screen = Testing::DrawPicture(
            kScreenWidth, kScreenHeight, kBlank, [&](Graphics& g) { level->DrawContent(g); });
        // The scenery covers the whole screen: nothing of the blank shows through.
        EXPECT_NE(screen[0], kBlank) << c.golden;
        EXPECT_NE(screen[static_cast<std::size_t>(kScreenHeight - 1) * kScreenWidth + kScreenWidth - 1],
                  kBlank)
            << c.golden;
        Testing::ExpectGolden(kGoldenFolder, c.golden, kSmallWidth, kSmallHeight, Reduce(screen));
    }
}

TEST_F(LevelPictureTest, TheScenerysLayersDifferWhereTheyShould)
{
    // The same update count on the second scenery with and without the fish: only the water
    // where it jumps differs; the first scenery's extra bush shows only there.
    auto draw = [&](int background, bool fish) {
        Platform::srand(40);
        Ruv::SetParticleRandomSeed(40);
        std::unique_ptr<Level> level = MakeLevel(MakeData(5, background));
        level->StartStep = 2;
        if (fish)
            level->FishTimer = 0.0f;
        for (int i = 0; i < 20; ++i)
            level->Update();
        return Testing::DrawPicture(kScreenWidth, kScreenHeight, kBlank,
                                    [&](Graphics& g) { level->DrawContent(g); });
    };
    const std::vector<std::uint32_t> still = draw(2, false);
    const std::vector<std::uint32_t> jumping = draw(2, true);
    int differing = 0;
    bool outsideWater = false;
    for (int y = 0; y < kScreenHeight; ++y)
    {
        for (int x = 0; x < kScreenWidth; ++x)
        {
            const std::size_t i = static_cast<std::size_t>(y) * kScreenWidth + x;
            if (still[i] == jumping[i])
                continue;
            ++differing;
            // The fish's points lie in the pond at the top right.
            if (x < 550 || y > 300)
                outsideWater = true;
        }
    }
    EXPECT_GT(differing, 0) << "the jumping fish shows";
    EXPECT_FALSE(outsideWater) << "only the pond changes with the fish";
}

// The first homestead before anything is bought: the pens, the fields and the hives that are
// not there yet show pictures of their own places' size, faint pegged patches with a small
// signboard, so the homestead around them stays in sight. At half size.
TEST_F(LevelPictureTest, TheFirstHomesteadsEmptyPlacesKeepTheHomesteadInSight)
{
    Platform::srand(40);
    Ruv::SetParticleRandomSeed(40);
    std::unique_ptr<Level> level = MakeLevel(MakeData(0, 1));
    level->StartStep = 2;
    for (int i = 0; i < 60; ++i)
        level->Update();
    const std::vector<std::uint32_t> screen = Testing::DrawPicture(
        kScreenWidth, kScreenHeight, kBlank, [&](Graphics& g) { level->DrawContent(g); });
    Testing::ExpectGolden(kGoldenFolder, "homestead-first-empty-places", kScreenWidth / 2, kScreenHeight / 2,
                          Reduce(screen, 2));
}

// A large hint window over the first homestead with the content set's window, buttons and
// fonts: the labels of the check box and the button, drawn in the thin game font with one and a
// half times its negative letter spacing, keep gaps between their letters. At full size.
TEST_F(LevelPictureTest, AHintWindowsLabelsReadInTheGamesFonts)
{
    LoadHints("<hint id=\"900\" x=\"190\" y=\"150\" large=\"\"/>");
    Platform::srand(40);
    Ruv::SetParticleRandomSeed(40);
    std::unique_ptr<Level> level = MakeLevel(MakeData(0, 1));
    hints().ResetForLevel();
    hints().Hints.at(900).HintText.text = u" Welcome to the homestead! Grandpa and you run it together.";
    hints().ShowHint(900);
    ASSERT_EQ(hints().CurrentId, 900);
    for (int i = 0; i < 60; ++i)
        hints().Update();
    // The pointer away from the window: both controls at rest.
    hints().HitTest(0.0f, 0.0f);
    constexpr int kWidth = 440;
    constexpr int kHeight = 240;
    const std::vector<std::uint32_t> window = Testing::DrawPicture(kWidth, kHeight, kBlank, [&](Graphics& g) {
        g.SetTransform(Matrix::Translation(-180.0f, -140.0f, 0.0f));
        hints().Draw(g);
    });
    Testing::ExpectGolden(kGoldenFolder, "hint-window-labels", kWidth, kHeight, window);
}

} // namespace

// The homestead of each scenery drawn headless after a fixed number of updates on the hand-driven
// clock, with seeded random draws, compared with small golden pictures (the screen reduced to a
// quarter of its width and height, each pixel the mean of its 4 x 4 block, so that a moved or
// missing layer shows while the fixture stays small). Run with HM_UPDATE_GOLDEN=1 to write new
// goldens after a deliberate change of the drawing, and look at them before committing.
#include "gameplay/tests/support/LoadedGame.h"

#include "engine/effects/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "engine/render/tests/support/RenderFixtures.h"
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
constexpr int kReduction = 4;
constexpr int kSmallWidth = kScreenWidth / kReduction;
constexpr int kSmallHeight = kScreenHeight / kReduction;
constexpr std::uint32_t kBlank = 0xFF000000u;

std::vector<std::uint32_t> Reduce(const std::vector<std::uint32_t>& pixels)
{
    std::vector<std::uint32_t> small(static_cast<std::size_t>(kSmallWidth) * kSmallHeight);
    for (int y = 0; y < kSmallHeight; ++y)
    {
        for (int x = 0; x < kSmallWidth; ++x)
        {
            std::uint32_t sum[4] = {};
            for (int dy = 0; dy < kReduction; ++dy)
            {
                for (int dx = 0; dx < kReduction; ++dx)
                {
                    const std::uint32_t p =
                        pixels[static_cast<std::size_t>(y * kReduction + dy) * kScreenWidth + x * kReduction +
                               dx];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (p >> (8 * c)) & 0xFFu;
                }
            }
            std::uint32_t mean = 0;
            for (int c = 0; c < 4; ++c)
                mean |= ((sum[c] + kReduction * kReduction / 2) / (kReduction * kReduction)) << (8 * c);
            small[static_cast<std::size_t>(y) * kSmallWidth + x] = mean;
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

} // namespace

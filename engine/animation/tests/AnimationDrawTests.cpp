// Animation frames drawn through the engine drawing context, pixel by pixel: the frame's texels
// land one to one at the data's offset plus the animation's, mirrored frames are flipped inside
// a destination reflected about the draw point, cleared corners let the background through, and
// a missing or ill-fitting frame draws nothing. Each case is drawn into a memory image and onto a
// display surface and must give the same picture.
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationRegistry.h"
#include "engine/animation/tests/support/PackFixtures.h"
#include "engine/render/Graphics.h"
#include "engine/render/tests/support/RenderFixtures.h"

#include "graphics/display/tests/support/DisplayHarness.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/DDImage.h"
#include "graphics/images/MemoryImage.h"
#include "platform/window/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 6;
constexpr int kFrames = 4;
constexpr int kTargetWidth = 64;
constexpr int kTargetHeight = 32;
constexpr std::uint32_t kBackground = 0xFF202020;

// Every texel of the sheet differs: frame, column and row are in its colour.
std::uint32_t Texel(int frame, int x, int y)
{
    return 0xFF000000u | static_cast<std::uint32_t>((frame * 0x40 + 0x10) << 16 | (x * 0x11 + 0x08) << 8 |
                                                    (y * 0x21 + 0x04));
}

enum class Target
{
    Memory,
    Surface,
};

// The pack of one sheet of four frames side by side, registered under "hen\", and a destination
// of either kind on the harness's display.
class AnimationDrawTest : public ::testing::TestWithParam<Target>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(harness.InitWindowed(), 0);
        std::vector<std::uint32_t> sheet(static_cast<std::size_t>(kFrameWidth * kFrames) * kFrameHeight);
        for (int f = 0; f < kFrames; ++f)
            for (int y = 0; y < kFrameHeight; ++y)
                for (int x = 0; x < kFrameWidth; ++x)
                    sheet[static_cast<std::size_t>(y) * kFrameWidth * kFrames + f * kFrameWidth + x] =
                        Texel(f, x, y);
        ASSERT_TRUE(Testing::WriteSheet(folder, "Peck", kFrameWidth * kFrames, kFrameHeight, sheet));
        std::string sprites = Testing::StripSprites(kFrameWidth, kFrameHeight, kFrames);
        Testing::WritePack(folder, "Peck",
                           "<P><Animation Name=\"Peck\" Delay=\"100\" Filter=\"false\" X=\"-3\" Y=\"2\">" +
                               sprites +
                               "</Animation>"
                               "<Animation Name=\"Wide\" Filter=\"false\"><Sprite Left=\"30\" Width=\"8\" "
                               "Height=\"6\"/></Animation></P>");
        ASSERT_TRUE(registry.Load(u"Hen\\", Testing::PackPath(folder, "Peck")));

        std::vector<std::uint32_t> background(kTargetWidth * kTargetHeight, kBackground);
        if (GetParam() == Target::Memory)
        {
            auto image = std::make_unique<Vesk::MemoryImage>(&harness.app);
            image->SetBits(background.data(), kTargetWidth, kTargetHeight);
            destination = std::move(image);
        }
        else
        {
            destination = harness.Target(kTargetWidth, kTargetHeight, background);
        }
        frame = std::make_unique<Vesk::Graphics>(destination.get());
        Testing::BeginScreenFrame(g, frame.get());
    }

    // Back to the plain background.
    void ClearDestination()
    {
        g.Flush();
        std::vector<std::uint32_t> background(kTargetWidth * kTargetHeight, kBackground);
        if (GetParam() == Target::Memory)
            static_cast<Vesk::MemoryImage*>(destination.get())
                ->SetBits(background.data(), kTargetWidth, kTargetHeight);
        else
            Testing::DisplayHarness::WriteSurface(*static_cast<Vesk::DDImage*>(destination.get()),
                                                  background);
    }

    // The destination's pixels, opaque RGB.
    std::vector<std::uint32_t> Picture()
    {
        g.Flush();
        std::vector<std::uint32_t> pixels;
        if (GetParam() == Target::Memory)
        {
            auto* image = static_cast<Vesk::MemoryImage*>(destination.get());
            pixels.assign(image->GetBits(), image->GetBits() + kTargetWidth * kTargetHeight);
        }
        else
        {
            pixels = Testing::DisplayHarness::Native(*static_cast<Vesk::DDImage*>(destination.get()));
        }
        for (std::uint32_t& p : pixels)
            p = 0xFF000000u | (p & 0xFFFFFFu);
        return pixels;
    }

    // The background with frame f's texels at (left, top), flipped when mirrored; the four
    // corners stay background.
    static std::vector<std::uint32_t> Expected(int f, int left, int top, bool mirrored)
    {
        std::vector<std::uint32_t> pixels(kTargetWidth * kTargetHeight, kBackground);
        for (int y = 0; y < kFrameHeight; ++y)
        {
            for (int x = 0; x < kFrameWidth; ++x)
            {
                int sx = mirrored ? kFrameWidth - 1 - x : x;
                bool corner = (sx == 0 || sx == kFrameWidth - 1) && (y == 0 || y == kFrameHeight - 1);
                if (!corner)
                    pixels[static_cast<std::size_t>(top + y) * kTargetWidth + left + x] = Texel(f, sx, y);
            }
        }
        return pixels;
    }

    Testing::DisplayHarness harness{Testing::k888, kTargetWidth, kTargetHeight};
    Testing::TempFolder folder;
    AnimationRegistry registry{&harness.app};
    std::unique_ptr<Vesk::Image> destination;
    std::unique_ptr<Vesk::Graphics> frame;
    Graphics g{&harness.app};
};

TEST_P(AnimationDrawTest, EachUpdatesFrameLandsTexelForTexelAtItsOffsets)
{
    Animation peck(4, 1, GetAnimation(registry, u"hen\\peck"));
    for (int k = 0; k <= 45; ++k)
    {
        if (k % 10 == 5)
        {
            // The frame of update k: data X + x + ox across, y + oy + data Y down.
            int f = (k / 10) % kFrames;
            ASSERT_EQ(peck.frame, f);
            ClearDestination();
            peck.Draw(g, 20, 10, false);
            EXPECT_EQ(Picture(), Expected(f, 20 - 3 + 4, 10 + 1 + 2, false)) << "update " << k;
        }
        peck.Update(1.0f);
    }
}

TEST_P(AnimationDrawTest, MirroredFramesAreFlippedAroundTheDrawPoint)
{
    gc<Animation> mirrored = Animation(4, 1, GetAnimation(registry, u"HEN\\Peck")).CopyMirrored();
    mirrored->SetFrame(2);
    mirrored->Draw(g, 30, 10, false);
    // The horizontal offset, -3 + 4, is negated about the draw point; the frame still extends
    // to the right of its left edge.
    EXPECT_EQ(Picture(), Expected(2, 30 - (-3 + 4), 10 + 1 + 2, true));
}

TEST_P(AnimationDrawTest, StillSpriteFrameDrawsAtItsPointWithoutOffsets)
{
    gc<AnimationData> data = GetAnimation(registry, u"hen\\peck");
    SpriteFrame still(*data, 3);
    EXPECT_FLOAT_EQ(still.width, 8.0f);
    still.Draw(g, 40, 20);
    EXPECT_EQ(Picture(), Expected(3, 40, 20, false));
}

TEST_P(AnimationDrawTest, HiddenFramelessOrIllFittingAnimationsDrawNothing)
{
    Animation hidden(0, 0, GetAnimation(registry, u"hen\\peck"));
    hidden.visible = false;
    hidden.Draw(g, 20, 10, false);
    // A frame reaching past the sheet's right edge.
    Animation wide(0, 0, GetAnimation(registry, u"hen\\wide"));
    wide.Draw(g, 20, 10, false);
    Animation none(0, 0, GetAnimation(registry, u"hen\\peck"));
    none.delay = 0;
    none.Update(1.0f);
    none.Draw(g, 20, 10, false);
    EXPECT_EQ(Picture(), std::vector<std::uint32_t>(kTargetWidth * kTargetHeight, kBackground));
}

TEST_P(AnimationDrawTest, FilterFollowsTheDataUnlessSmoothingIsForced)
{
    Animation peck(0, 0, GetAnimation(registry, u"hen\\peck"));
    Testing::BatchRecorder recorder;
    Vesk::Graphics recorded(&recorder);
    recorded.SetTextureFilter(2);
    g.Flush();
    g.frameworkContext = &recorded;
    peck.Draw(g, 0, 0, false);
    peck.Draw(g, 8, 0, true);
    g.Flush();
    ASSERT_EQ(recorder.batches.size(), 2u);
    EXPECT_EQ(recorder.batches[0].textureFilter, 0);
    EXPECT_EQ(recorder.batches[1].textureFilter, 1);
    // The context's own filter comes back as on or off.
    EXPECT_EQ(recorded.GetTextureFilter(), 1);
}

INSTANTIATE_TEST_SUITE_P(Targets, AnimationDrawTest, ::testing::Values(Target::Memory, Target::Surface),
                         [](const auto& info) {
                             return info.param == Target::Memory ? "Memory" : "Surface";
                         });

} // namespace

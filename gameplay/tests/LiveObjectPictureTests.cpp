// A live object drawn headless through the engine's drawing context: plain, facing right (its
// left-facing sprite mirrored about the middle of its frame), scaled about its feet, with its
// shadow under it, and all of these at once, compared with golden pictures. Run with
// HM_UPDATE_GOLDEN=1 to write new goldens after a deliberate change of the drawing.
#include "gameplay/LiveObject.h"
#include "gameplay/tests/support/ObjectFixtures.h"

#include "engine/render/Graphics.h"
#include "engine/render/tests/support/RenderFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

using GameplayTesting::MakePicture;
using GameplayTesting::StillAnimation;

constexpr int kWidth = 32;
constexpr int kHeight = 24;
constexpr std::uint32_t kBackground = 0xFFD0D0C0;
constexpr std::uint32_t kGreen = 0xFF20C040;
constexpr std::uint32_t kBlue = 0xFF3050E0;
constexpr std::uint32_t kOrange = 0xFFE08020;

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/gameplay/tests/fixtures/golden";

// A 12 x 8 figure that looks different from either side: a green corner at the top left, a blue
// bar down the right, orange between them, and a transparent foot row on the left.
std::uint32_t Figure(int x, int y)
{
    if (x < 3 && y < 3)
        return kGreen;
    if (x >= 9)
        return kBlue;
    if (y >= 6)
        return 0;
    return kOrange;
}

// A 10 x 4 half-dark oval.
std::uint32_t ShadowPixel(int x, int y)
{
    bool corner = (x == 0 || x == 9) && (y == 0 || y == 3);
    return corner ? 0u : 0x80000000u;
}

class LiveObjectPictureTest : public ::testing::Test
{
protected:
    LiveObjectPictureTest()
        : figure(MakePicture(12, 8, Figure)), shadow(MakePicture(10, 4, ShadowPixel)),
          object(nullptr, 16.0f, 20.0f)
    {
        object.SideAnimation = StillAnimation(figure.get());
        object.HasDirections = true;
    }

    // Faces the direction and draws the object where it stands.
    std::vector<std::uint32_t> Draw(int direction)
    {
        object.SetDirection(direction);
        object.UpdateRect();
        return Testing::DrawPicture(kWidth, kHeight, kBackground, [&](Graphics& g) { object.Draw(&g); });
    }

    static std::uint32_t At(const std::vector<std::uint32_t>& pixels, int x, int y)
    {
        return pixels[static_cast<std::size_t>(y) * kWidth + x];
    }

    std::unique_ptr<Vesk::MemoryImage> figure;
    std::unique_ptr<Vesk::MemoryImage> shadow;
    LiveObject object;
};

TEST_F(LiveObjectPictureTest, PlainAtTheCornerOfItsBounds)
{
    std::vector<std::uint32_t> plain = Draw(kDirectionLeft);
    EXPECT_EQ(object.Bounds, FRect(10, 12, 12, 8));
    EXPECT_EQ(At(plain, 10, 12), kGreen);
    EXPECT_EQ(At(plain, 21, 19), kBlue);
    EXPECT_EQ(At(plain, 14, 13), kOrange);
    EXPECT_EQ(At(plain, 10, 19), kBackground);
    EXPECT_EQ(At(plain, 9, 12), kBackground);
    Testing::ExpectGolden(kGoldenFolder, "object-plain", kWidth, kHeight, plain);
}

TEST_F(LiveObjectPictureTest, FacingRightMirrorsAboutTheMiddleOfTheFrame)
{
    std::vector<std::uint32_t> plain = Draw(kDirectionLeft);
    std::vector<std::uint32_t> mirrored = Draw(kDirectionRight);
    EXPECT_TRUE(object.Mirror);
    // The frame's middle is x = 16, the middle of the picture: the whole picture flips.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(At(mirrored, x, y), At(plain, kWidth - 1 - x, y)) << x << ", " << y;
    Testing::ExpectGolden(kGoldenFolder, "object-mirrored", kWidth, kHeight, mirrored);

    object.InvertMirror = true;
    EXPECT_EQ(Draw(kDirectionRight), plain) << "an inverted mirror draws the right-facing sprite as stored";
}

TEST_F(LiveObjectPictureTest, ScaledAboutItsFeet)
{
    object.SetScale(1.5f);
    std::vector<std::uint32_t> scaled = Draw(kDirectionLeft);
    // 18 x 12 standing on (16, 20): from x 7 to 25, y 8 to 20.
    EXPECT_EQ(At(scaled, 8, 9), kGreen);
    EXPECT_EQ(At(scaled, 24, 19), kBlue);
    EXPECT_EQ(At(scaled, 6, 12), kBackground);
    EXPECT_EQ(At(scaled, 16, 7), kBackground);
    Testing::ExpectGolden(kGoldenFolder, "object-scaled", kWidth, kHeight, scaled);
}

TEST_F(LiveObjectPictureTest, TheShadowLiesUnderTheFigure)
{
    std::vector<std::uint32_t> plain = Draw(kDirectionLeft);
    object.Shadow = shadow.get();
    object.ShadowOffset = FPoint(1.0, 0.0);
    std::vector<std::uint32_t> shaded = Draw(kDirectionLeft);
    // The shadow's top is 0.55 of its height above the feet: 2.2 pixels, from x 12 to 22.
    EXPECT_EQ(At(shaded, 21, 19), kBlue) << "the figure covers its shadow";
    EXPECT_NE(At(shaded, 12, 19), At(plain, 12, 19)) << "the shadow darkens the transparent foot row";
    EXPECT_EQ(At(shaded, 12, 22), kBackground);
    EXPECT_EQ(At(shaded, 8, 19), kBackground);
    Testing::ExpectGolden(kGoldenFolder, "object-shadow", kWidth, kHeight, shaded);
}

TEST_F(LiveObjectPictureTest, MirroredScaledAndShadedAtOnce)
{
    object.Shadow = shadow.get();
    object.SetScale(1.25f);
    object.SideAnimation->data->Filter = true;
    std::vector<std::uint32_t> picture = Draw(kDirectionRight);
    Testing::ExpectGolden(kGoldenFolder, "object-mirrored-scaled-shadow", kWidth, kHeight, picture);
}

} // namespace

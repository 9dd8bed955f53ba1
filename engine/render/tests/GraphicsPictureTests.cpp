// Pictures drawn through the engine drawing context, compared with golden PNG files: a scene of
// turned, scaled, tinted, additive, filled, outlined and vertex-coloured draws, drawn into a
// memory image and onto a display surface, which must both give the golden picture, and through
// the display's 3D path, which must come within the differences of its filtering. Run with
// HM_UPDATE_GOLDEN=1 to write new goldens after a deliberate change.
#include "engine/render/Graphics.h"
#include "engine/render/tests/support/RenderFixtures.h"

#include "engine/core/MathHelpers.h"
#include "graphics/display/tests/support/DisplayHarness.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/DDImage.h"
#include "graphics/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kWidth = 64;
constexpr int kHeight = 48;

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/engine/render/tests/fixtures/golden";

// A background that shows every blend: a gradient in red and green.
std::vector<std::uint32_t> Background()
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(x * 4) << 16 |
                             static_cast<std::uint32_t>(y * 5) << 8 | 0x30);
    return pixels;
}

// An 8 x 8 sprite: a blue-white checker with a transparent ring and a half-transparent centre.
std::unique_ptr<Vesk::MemoryImage> Sprite()
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 8; ++y)
    {
        for (int x = 0; x < 8; ++x)
        {
            std::uint32_t p = (x / 2 + y / 2) % 2 != 0 ? 0xFFFFFFFF : 0xFF2040E0;
            if (x == 0 || y == 0 || x == 7 || y == 7)
                p = 0x00000000;
            else if (x >= 3 && x <= 4 && y >= 3 && y <= 4)
                p = 0x80FF8000;
            pixels.push_back(p);
        }
    }
    auto image = std::make_unique<Vesk::MemoryImage>(nullptr);
    image->SetBits(pixels.data(), 8, 8);
    return image;
}

void DrawScene(Graphics& g, Vesk::MemoryImage* sprite)
{
    // Point-sampled, twice the size through the world transform.
    g.PushTransform(Matrix::Scaling(2.0f, 2.0f, 1.0f));
    DrawImageAt(g, sprite, 1, 1);
    g.PopTransform();

    // Turned by 30 degrees about its centre and smoothed.
    g.PushFilter(kFilterLinear);
    DrawImageRect(g, sprite, FRect(24, 4, 16, 16), Matrix::RotationZ(kPiF / 6), Color::White);
    g.PopFilter();

    // Tinted and half transparent.
    g.currentColor = Color(1.0f, 0.5f, 0.25f, 0.5f);
    DrawImagePart(g, sprite, FRect(44, 4, 16, 8), FRect(0, 0, 1, 0.5), Color::White);
    g.currentColor = Color::White;

    // Added onto the background.
    g.PushAdditiveDrawMode();
    DrawImageRect(g, sprite, FRect(4, 24, 16, 16), Matrix::Identity, Color(0.5f, 0.5f, 0.5f, 1.0f));
    g.PopDrawMode();

    g.FillRect(FRect(24, 26, 10, 6), Color(0.0f, 0.0f, 0.0f, 0.75f));
    g.DrawRectOutline(FRect(22, 24, 14, 10), Color(1.0f, 1.0f, 0.0f, 1.0f));

    // One triangle with a colour at each corner.
    Vertex corners[3];
    corners[0].x = 40;
    corners[0].y = 26;
    corners[0].r = 1.0f;
    corners[0].g = 0.0f;
    corners[0].b = 0.0f;
    corners[1].x = 62;
    corners[1].y = 30;
    corners[1].r = 0.0f;
    corners[1].b = 0.0f;
    corners[2].x = 46;
    corners[2].y = 46;
    corners[2].r = 0.0f;
    corners[2].g = 0.0f;
    g.DrawVertices(nullptr, corners, 1);
    g.Flush();
}

TEST(EnginePicture, SceneMatchesTheGoldenInMemoryAndOnASurface)
{
    Testing::DisplayHarness harness(Testing::k888, kWidth, kHeight);
    ASSERT_EQ(harness.InitWindowed(), 0);
    auto sprite = Sprite();

    Vesk::MemoryImage memory(&harness.app);
    std::vector<std::uint32_t> background = Background();
    memory.SetBits(background.data(), kWidth, kHeight);
    {
        Vesk::Graphics frame(&memory);
        Graphics g(&harness.app);
        Testing::BeginScreenFrame(g, &frame);
        DrawScene(g, sprite.get());
    }
    std::vector<std::uint32_t> inMemory(memory.GetBits(), memory.GetBits() + kWidth * kHeight);
    Testing::ExpectGolden(kGoldenFolder, "scene", kWidth, kHeight, inMemory);

    auto surface = harness.Target(kWidth, kHeight, background);
    {
        Vesk::Graphics frame(surface.get());
        Graphics g(&harness.app);
        Testing::BeginScreenFrame(g, &frame);
        DrawScene(g, sprite.get());
    }
    std::vector<std::uint32_t> onSurface = Testing::DisplayHarness::Native(*surface);
    int differing = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
        differing += (onSurface[i] & 0xFFFFFF) != (inMemory[i] & 0xFFFFFF) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

TEST(EnginePicture, SceneThroughThreeDComesCloseToTheGolden)
{
    // The game's window: its coordinates are the device viewport's pixels. The scene covers the
    // top-left corner.
    Testing::DisplayHarness harness(Testing::k888, 800, 600, 0, 0, 1024, 768);
    harness.display->is3D = true;
    ASSERT_EQ(harness.InitWindowed(), 0) << harness.display->errorText;
    Vesk::DDImage* screen = harness.display->GetScreenImage();
    ASSERT_TRUE(screen->DrawsThrough3D());
    auto sprite = Sprite();
    std::vector<std::uint32_t> background = Background();
    // The drawing surface is the device's render target: its pixels are reached by locking it.
    auto withPixels = [&](auto body) {
        Platform::DDSURFACEDESC desc;
        desc.dwSize = Platform::kDDSurfaceDescSize;
        ASSERT_EQ(harness.display->drawSurface->Lock(nullptr, &desc, Platform::DDLOCK_WAIT, nullptr), 0);
        for (int y = 0; y < static_cast<int>(desc.dwHeight); ++y)
            body(reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(desc.lpSurface) +
                                                  y * desc.lPitch),
                 y);
        harness.display->drawSurface->Unlock(nullptr);
    };
    withPixels([&](std::uint32_t* row, int y) {
        if (y < kHeight)
            std::copy_n(background.data() + y * kWidth, kWidth, row);
    });
    {
        Vesk::Graphics frame(screen);
        Graphics g(&harness.app);
        Testing::BeginScreenFrame(g, &frame);
        DrawScene(g, sprite.get());
    }
    harness.display->renderer->Flush();
    std::vector<std::uint32_t> threeD(kWidth * kHeight);
    withPixels([&](std::uint32_t* row, int y) {
        if (y < kHeight)
            std::copy_n(row, kWidth, threeD.data() + y * kWidth);
    });

    // The software picture, as the golden keeps it.
    Vesk::MemoryImage memory(&harness.app);
    memory.SetBits(background.data(), kWidth, kHeight);
    {
        Vesk::Graphics frame(&memory);
        Graphics g(&harness.app);
        Testing::BeginScreenFrame(g, &frame);
        DrawScene(g, sprite.get());
    }
    const std::uint32_t* software = memory.GetBits();

    // The rasterisers filter and round the turned and scaled sprites' edges differently: most
    // pixels agree closely and none is far off.
    int close = 0;
    int worst = 0;
    double total = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
    {
        int pixelWorst = 0;
        for (int shift = 0; shift < 24; shift += 8)
        {
            const int diff = std::abs(static_cast<int>((software[i] >> shift) & 0xFF) -
                                      static_cast<int>((threeD[i] >> shift) & 0xFF));
            pixelWorst = std::max(pixelWorst, diff);
            total += diff;
        }
        close += pixelWorst <= 16 ? 1 : 0;
        worst = std::max(worst, pixelWorst);
    }
    int drawn = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
        drawn += (threeD[i] & 0xFFFFFF) != (background[i] & 0xFFFFFF) ? 1 : 0;
    EXPECT_GT(drawn, kWidth * kHeight / 5) << "the 3D path drew the scene";
    EXPECT_GE(close, kWidth * kHeight * 93 / 100);
    EXPECT_LT(total / (kWidth * kHeight * 3), 3.0);
}

} // namespace

namespace
{

// The colour a stage operation makes of an opaque sprite drawn over a background, in memory (off
// the 3D path) and through the 3D stand-in.
struct ColourOpPictures
{
    std::vector<std::uint32_t> software;
    std::vector<std::uint32_t> threeD;
};

ColourOpPictures DrawWithColourOp(bool additive, const Color& colour)
{
    constexpr int kSize = 16;
    // An opaque sprite of black, grey and white stripes.
    std::vector<std::uint32_t> stripes;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            stripes.push_back(x < 5 ? 0xFF000000 : x < 10 ? 0xFF808080 : 0xFFFFFFFF);
    Vesk::MemoryImage sprite(nullptr);
    sprite.SetBits(stripes.data(), kSize, kSize);
    auto draw = [&](Graphics& g) {
        if (additive)
            g.SetAdditiveColor(true);
        else
            g.SetSolidColor(true);
        DrawImageRect(g, &sprite, FRect(0, 0, kSize, kSize), Matrix::Identity, colour);
        g.SetAdditiveColor(false);
        g.SetSolidColor(false);
        g.Flush();
    };
    ColourOpPictures pictures;
    pictures.software = Testing::DrawPicture(kSize, kSize, 0xFF204060, draw);

    Testing::DisplayHarness harness(Testing::k888, 800, 600, 0, 0, 1024, 768);
    harness.display->is3D = true;
    EXPECT_EQ(harness.InitWindowed(), 0) << harness.display->errorText;
    Vesk::DDImage* screen = harness.display->GetScreenImage();
    {
        Vesk::Graphics frame(screen);
        Graphics g(&harness.app);
        Testing::BeginScreenFrame(g, &frame);
        draw(g);
        g.EndDraw();
    }
    harness.display->renderer->Flush();
    Platform::DDSURFACEDESC desc;
    desc.dwSize = Platform::kDDSurfaceDescSize;
    EXPECT_EQ(harness.display->drawSurface->Lock(nullptr, &desc, Platform::DDLOCK_WAIT, nullptr), 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            pictures.threeD.push_back(
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch)[x]);
    harness.display->drawSurface->Unlock(nullptr);
    return pictures;
}

TEST(EnginePicture, AnAddedColourBrightensOffThreeDAsThroughIt)
{
    // The level clock's light: yellow added to a black texel is yellow, not black.
    const ColourOpPictures p = DrawWithColourOp(true, Color(1.0f, 0.8f, 0.0f, 1.0f));
    EXPECT_EQ(p.software[0] & 0xFFFFFF, 0xFFCC00u);
    EXPECT_EQ(p.software[7] & 0xFFFFFF, 0xFFFF80u);
    EXPECT_EQ(p.software[12] & 0xFFFFFF, 0xFFFFFFu);
    // The 3D path keeps an opaque picture's texels in 5-6-5: its black and white are exact.
    for (std::size_t i = 0; i < p.software.size(); ++i)
    {
        if (i % 16 < 5 || i % 16 >= 10)
        {
            ASSERT_EQ(p.software[i] & 0xFFFFFF, p.threeD[i] & 0xFFFFFF) << "pixel " << i;
        }
    }
}

TEST(EnginePicture, ASolidColourReplacesTheTexelOffThreeDAsThroughIt)
{
    const ColourOpPictures p = DrawWithColourOp(false, Color(0.0f, 0.4f, 1.0f, 1.0f));
    for (std::size_t i = 0; i < p.software.size(); ++i)
    {
        ASSERT_EQ(p.software[i] & 0xFFFFFF, 0x0066FFu) << "pixel " << i;
        ASSERT_EQ(p.software[i] & 0xFFFFFF, p.threeD[i] & 0xFFFFFF) << "pixel " << i;
    }
}

} // namespace

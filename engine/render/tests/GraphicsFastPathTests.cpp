// The rows of one colour that both rasterisers write through their vector kernels against the
// pixel loops they stand for: one scene of every kind of quad the game draws (at its size,
// mirrored, filtered on and between texel centres, doubled, turned, cut by the clip and running
// past its texture's edges, tinted, added, in a gradient, with the vertex colour added or
// replacing the texel, wider than a chunk of a row, wider than a texture) is drawn through the
// engine context with the kernels and without them, into memory images with and without alpha,
// onto display surfaces in 8-8-8 and 5-6-5 and through the 3D stand-in, and every picture must
// come out the same; and the same scene drawn again piece by piece under scissors must meet the
// whole picture exactly.
#include "engine/render/Graphics.h"
#include "engine/render/tests/support/RenderFixtures.h"

#include "engine/core/MathHelpers.h"
#include "graphics/display/tests/support/DisplayHarness.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/DDImage.h"
#include "graphics/images/MemoryImage.h"
#include "platform/direct3d/RasterKernels.h"
#include "platform/direct3d/TriangleRaster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kWidth = 320;
constexpr int kHeight = 120;

// A background with every channel value and, for the images that keep it, every alpha.
std::vector<std::uint32_t> Background(bool varyAlpha)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const std::uint32_t alpha = varyAlpha ? static_cast<std::uint32_t>((x * 7 + y * 3) & 0xFF) : 0xFF;
            pixels.push_back(alpha << 24 | static_cast<std::uint32_t>(x * 255 / kWidth) << 16 |
                             static_cast<std::uint32_t>(y * 2) << 8 | static_cast<std::uint32_t>((x ^ y) & 0xFF));
        }
    return pixels;
}

// A sprite of width x height: see-through margins of different widths on each row, a soft rim,
// an opaque middle and colours that change from texel to texel.
std::unique_ptr<Vesk::MemoryImage> Sprite(int width, int height)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int margin = 1 + (y % 4);
            std::uint32_t alpha = 255;
            if (x < margin || x >= width - margin + (y % 2) || y == 0)
                alpha = 0;
            else if (x == margin || y == height - 1)
                alpha = 96;
            else if ((x + y) % 5 == 0)
                alpha = 200;
            pixels.push_back(alpha << 24 | static_cast<std::uint32_t>(x * 37 % 256) << 16 |
                             static_cast<std::uint32_t>(y * 53 % 256) << 8 | static_cast<std::uint32_t>(x * y % 256));
        }
    auto image = std::make_unique<Vesk::MemoryImage>(nullptr);
    image->SetBits(pixels.data(), width, height);
    return image;
}

void DrawScene(Graphics& g, Vesk::MemoryImage* sprite, Vesk::MemoryImage* wide, Vesk::MemoryImage* large)
{
    const FRect whole(0.0, 0.0, 1.0, 1.0);
    const auto w = static_cast<double>(sprite->GetWidth());
    const auto h = static_cast<double>(sprite->GetHeight());
    const FPoint centre(w / 2, h / 2);

    // A picture wider than a texture, which the 3D path cuts into a grid of pieces: at its size
    // past the target's edges, and made smaller and turned, filtered, under the rest.
    DrawImageAt(g, large, -150, 88);
    g.PushFilter(kFilterLinear);
    DrawImageRect(g, large, FRect(40, 8, 240, 62), Matrix::RotationZ(0.12f), Color::White);
    g.PopFilter();

    // At its size, point-sampled: straight, mirrored, and cut by the target's left and top.
    DrawImageAt(g, sprite, 2, 2);
    g.DrawImage(sprite, FRect(30, 2, w, h), whole, Matrix::Scaling(-1.0f, 1.0f, 1.0f), centre, Color::White);
    DrawImageAt(g, sprite, -7, -5);
    // A part of the sprite, and a part that runs past its edges.
    DrawImagePart(g, sprite, FRect(60, 2, 12, 10), FRect(0.25, 0.2, 0.5, 0.5), Color::White);
    DrawImagePart(g, sprite, FRect(76, 2, 20, 16), FRect(-0.2, -0.1, 1.4, 1.3), Color::White);
    // Doubled.
    g.PushTransform(Matrix::Scaling(2.0f, 2.0f, 1.0f));
    DrawImageAt(g, sprite, 50, 1);
    g.PopTransform();

    g.PushFilter(kFilterLinear);
    // Filtered on texel centres, and between them straight and mirrored.
    DrawImageAt(g, sprite, 2, 40);
    DrawImageAt(g, sprite, 30.3f, 40.6f);
    g.DrawImage(sprite, FRect(58.7, 40.25, w, h), whole, Matrix::Scaling(-1.0f, 1.0f, 1.0f), centre,
                Color::White);
    // Past the target's right edge, and past the texture's edges.
    DrawImageAt(g, sprite, kWidth - 10.5f, 44.4f);
    DrawImagePart(g, sprite, FRect(150.5, 40.5, 24, 20), FRect(-0.1, -0.2, 1.3, 1.2), Color::White);
    // Turned and scaled: inside the texture and at its edges.
    DrawImageRect(g, sprite, FRect(190, 40, 30, 26), Matrix::RotationZ(kPiF / 7), Color::White);
    DrawImageRect(g, sprite, FRect(230, 40, 20, 20), Matrix::Scaling(1.3f, 0.8f, 1.0f), Color::White);
    // Doubled and filtered.
    g.PushTransform(Matrix::Scaling(2.0f, 2.0f, 1.0f));
    DrawImageAt(g, sprite, 130.5f, 20.2f);
    g.PopTransform();
    // Wider than a chunk of a row.
    DrawImagePart(g, wide, FRect(-3.5, 78.3, 330, 6), whole, Color::White);
    g.PopFilter();

    // Tinted and translucent, through the current colour and through the colour of the draw.
    g.currentColor = Color(1.0f, 0.5f, 0.25f, 0.6f);
    DrawImageAt(g, sprite, 100, 70);
    g.currentColor = Color::White;
    DrawImageRect(g, sprite, FRect(130, 70, w, h), Matrix::Identity, Color(0.2f, 0.9f, 0.4f, 0.8f));
    // Added onto what is there, plain and filtered.
    g.PushAdditiveDrawMode();
    DrawImageAt(g, sprite, 160, 70);
    g.PushFilter(kFilterLinear);
    DrawImageAt(g, sprite, 185.5f, 70.5f);
    g.PopFilter();
    g.PopDrawMode();
    // The vertex colour added, and replacing the texel.
    g.SetAdditiveColor(true);
    DrawImageRect(g, sprite, FRect(215, 70, w, h), Matrix::Identity, Color(0.3f, 0.3f, 0.0f, 1.0f));
    g.SetAdditiveColor(false);
    g.SetSolidColor(true);
    DrawImageRect(g, sprite, FRect(245, 70, w, h), Matrix::Identity, Color(0.1f, 0.2f, 0.9f, 0.7f));
    g.SetSolidColor(false);
    // Fills, and a triangle with a colour at each corner.
    g.FillRect(FRect(270, 70, 30, 12), Color(0.0f, 0.0f, 0.0f, 0.4f));
    g.FillRect(FRect(275, 85, 30, 12), Color(1.0f, 1.0f, 1.0f, 1.0f));
    Vertex corners[3];
    corners[0].x = 280;
    corners[0].y = 95;
    corners[0].g = 0.0f;
    corners[1].x = 318;
    corners[1].y = 100;
    corners[1].r = 0.0f;
    corners[2].x = 290;
    corners[2].y = 118;
    corners[2].b = 0.0f;
    corners[2].a = 0.5f;
    g.DrawVertices(nullptr, corners, 1);
    g.Flush();
}

struct Images
{
    std::unique_ptr<Vesk::MemoryImage> sprite = Sprite(22, 19);
    std::unique_ptr<Vesk::MemoryImage> wide = Sprite(300, 6);
    std::unique_ptr<Vesk::MemoryImage> large = Sprite(700, 160);
};

// The scene drawn onto the target with the kernels and without them; both pictures come back.
// With pieces, the kernels' picture is drawn piece by piece, each under a scissor of its own.
// Each piece is a frame of its own, which endFrame ends (the 3D scene, as a presentation ends it).
template <typename Read>
std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>>
DrawBothWays(Vesk::VeskAppBase* app, Vesk::Image* target, const std::function<void()>& reset, Read read,
             const std::vector<Platform::RasterScissor>& pieces = {Platform::RasterScissor()},
             const std::function<void()>& endFrame = [] {})
{
    Images images;
    std::vector<std::uint32_t> pictures[2];
    for (int withKernels = 0; withKernels < 2; ++withKernels)
    {
        reset();
        Platform::UseTriangleRowKernels(withKernels == 1);
        const std::vector<Platform::RasterScissor> whole = {Platform::RasterScissor()};
        for (const Platform::RasterScissor& piece : withKernels == 1 ? pieces : whole)
        {
            Platform::ScopedRasterScissor scissor(piece);
            Vesk::Graphics frame(target);
            Graphics g(app);
            Testing::BeginScreenFrame(g, &frame);
            DrawScene(g, images.sprite.get(), images.wide.get(), images.large.get());
            g.EndDraw();
            endFrame();
        }
        pictures[withKernels] = read();
    }
    Platform::UseTriangleRowKernels(true);
    return {pictures[0], pictures[1]};
}

// The target cut into pieces of odd sizes, whose edges cross the scene's quads and rows.
std::vector<Platform::RasterScissor> Pieces()
{
    std::vector<Platform::RasterScissor> pieces;
    const int columns[] = {0, 37, 101, 190, 263, kWidth};
    const int rows[] = {0, 23, 61, kHeight};
    for (int r = 0; r + 1 < 4; ++r)
        for (int c = 0; c + 1 < 6; ++c)
            pieces.push_back(Platform::RasterScissor{columns[c], rows[r], columns[c + 1] - 1, rows[r + 1] - 1});
    return pieces;
}

void ExpectSame(const std::vector<std::uint32_t>& pixelLoop, const std::vector<std::uint32_t>& kernels,
                const std::vector<std::uint32_t>& background, std::uint32_t compared, const std::string& what)
{
    ASSERT_EQ(pixelLoop.size(), kernels.size()) << what;
    int differing = 0;
    int drawn = 0;
    for (std::size_t i = 0; i < pixelLoop.size(); ++i)
    {
        if ((pixelLoop[i] & compared) != (kernels[i] & compared))
        {
            if (differing < 5)
                ADD_FAILURE() << what << ": pixel (" << i % kWidth << ", " << i / kWidth << ") " << std::hex
                              << kernels[i] << " through the kernels, " << pixelLoop[i] << " pixel by pixel";
            ++differing;
        }
        drawn += (pixelLoop[i] & compared) != (background[i] & compared) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << what;
    EXPECT_GT(drawn, kWidth * kHeight / 5) << what << ": the scene was drawn";
}

TEST(TriangleRowKernels, GiveThePixelLoopsPicturesInMemoryImages)
{
    for (bool withAlpha : {true, false})
    {
        const std::vector<std::uint32_t> background = Background(withAlpha);
        Vesk::MemoryImage target(nullptr);
        auto reset = [&] {
            target.SetBits(background.data(), kWidth, kHeight);
            // An image known to be opaque is drawn without its alpha.
            if (!withAlpha)
                target.SetAlphaFlags(false, false);
        };
        auto read = [&] { return std::vector<std::uint32_t>(target.GetBits(), target.GetBits() + kWidth * kHeight); };
        auto [pixelLoop, kernels] = DrawBothWays(nullptr, &target, reset, read);
        ExpectSame(pixelLoop, kernels, background, 0xFFFFFFFF, withAlpha ? "image with alpha" : "opaque image");
        auto [whole, inPieces] = DrawBothWays(nullptr, &target, reset, read, Pieces());
        ExpectSame(whole, inPieces, background, 0xFFFFFFFF, withAlpha ? "pieces with alpha" : "opaque pieces");
    }
}

TEST(TriangleRowKernels, GiveThePixelLoopsPicturesOnSurfaces)
{
    for (const Testing::SurfaceFormat& format : {Testing::k888, Testing::k565})
    {
        Testing::DisplayHarness harness(format, kWidth, kHeight);
        ASSERT_EQ(harness.InitWindowed(), 0);
        const std::vector<std::uint32_t> background = Background(false);
        std::unique_ptr<Vesk::DDImage> surface = harness.Target(kWidth, kHeight, background);
        auto reset = [&] {
            Testing::DisplayHarness::WriteSurface(*surface, background);
            surface->SurfaceChanged();
        };
        auto read = [&] { return Testing::DisplayHarness::Native(*surface); };
        auto [pixelLoop, kernels] = DrawBothWays(&harness.app, surface.get(), reset, read);
        auto [whole, inPieces] = DrawBothWays(&harness.app, surface.get(), reset, read, Pieces());
        // The surface's own words, compared as it stores them.
        reset();
        const std::vector<std::uint32_t> stored = read();
        const std::uint32_t compared = format.bits == 16 ? 0xFFFF : 0xFFFFFF;
        ExpectSame(pixelLoop, kernels, stored, compared, format.name);
        ExpectSame(whole, inPieces, stored, compared, std::string(format.name) + " in pieces");
    }
}

TEST(TriangleRowKernels, GiveThePixelLoopsPictureThroughThreeD)
{
    Testing::DisplayHarness harness(Testing::k888, 800, 600, 0, 0, 1024, 768);
    harness.display->is3D = true;
    ASSERT_EQ(harness.InitWindowed(), 0) << harness.display->errorText;
    Vesk::DDImage* screen = harness.display->GetScreenImage();
    ASSERT_TRUE(screen->DrawsThrough3D());
    const std::vector<std::uint32_t> background = Background(false);
    auto withRows = [&](auto body) {
        Platform::DDSURFACEDESC desc;
        desc.dwSize = Platform::kDDSurfaceDescSize;
        ASSERT_EQ(harness.display->drawSurface->Lock(nullptr, &desc, Platform::DDLOCK_WAIT, nullptr), 0);
        for (int y = 0; y < kHeight; ++y)
            body(reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch), y);
        harness.display->drawSurface->Unlock(nullptr);
    };
    auto reset = [&] {
        withRows([&](std::uint32_t* row, int y) { std::copy_n(background.data() + y * kWidth, kWidth, row); });
    };
    auto read = [&] {
        harness.display->renderer->Flush();
        std::vector<std::uint32_t> picture(static_cast<std::size_t>(kWidth) * kHeight);
        withRows([&](std::uint32_t* row, int y) { std::copy_n(row, kWidth, picture.data() + y * kWidth); });
        return picture;
    };
    auto [pixelLoop, kernels] = DrawBothWays(&harness.app, screen, reset, read);
    ExpectSame(pixelLoop, kernels, background, 0xFFFFFF, "3D");
    auto [whole, inPieces] =
        DrawBothWays(&harness.app, screen, reset, read, Pieces(), [&] { harness.display->renderer->Flush(); });
    ExpectSame(whole, inPieces, background, 0xFFFFFF, "3D in pieces");
}

} // namespace

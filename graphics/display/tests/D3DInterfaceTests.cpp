// The Direct3D renderer on the stand-in device: texture limits, piece sizes and formats, uploads
// and read-back, the drawing operations and how many primitives they send, the render states of
// a frame, failures and their record, the polygon clipper, the 3D decision, and one scene drawn
// through the software path and the 3D path that must agree.
#include "graphics/base/Matrix3.h"
#include "graphics/display/D3DTester.h"
#include "graphics/display/tests/support/DisplayHarness.h"
#include "graphics/draw/Graphics.h"
#include "graphics/draw/TriVertex.h"
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/images/tests/support/ImageTestHelpers.h"
#include "platform/direct3d/Direct3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

using Testing::DisplayHarness;
using Vesk::Color;
using Vesk::D3DInterface;
using Vesk::MemoryImage;
using Vesk::Rect;
using Vesk::TextureSet;
using DWORD = Platform::DWORD;

namespace
{

// A display in 3D mode on a 32-bit desktop, its renderer ready.
struct ThreeD
{
    // The harness gets the desktop's pixel form, the drawing size, and a desktop of 1024 x 768.
    // Tests that compare whole pictures pass a larger drawing size than the default 64 x 48, and
    // then index the frame with that width.
    explicit ThreeD(int width = 64, int height = 48) : harness(Testing::k888, width, height, 0, 0, 1024, 768)
    {
        // The mode is chosen before InitWindowed, and the renderer pointer is taken after it, when
        // the display has a renderer to give.
        harness.display->is3D = true;
        EXPECT_EQ(harness.InitWindowed(), Vesk::RESULT_OK) << harness.display->errorText;
        renderer = harness.display->renderer;
        // A constructor cannot hold a fatal assertion, because ASSERT returns from the function
        // with a value-less return. The check is therefore an EXPECT, and a test goes on even when
        // it fails.
        EXPECT_NE(renderer->device, nullptr);
    }

    // The drawing surface's pixels as 0x00RRGGBB, row by row.
    std::vector<std::uint32_t> Frame()
    {
        std::vector<std::uint32_t> out;
        Platform::DDSURFACEDESC desc;
        desc.dwSize = Platform::kDDSurfaceDescSize;
        EXPECT_EQ(harness.display->drawSurface->Lock(nullptr, &desc, Platform::DDLOCK_WAIT, nullptr), 0);
        // lPitch counts bytes and may be larger than width x 4, so the start of a row is found on
        // a byte pointer before the cast to 32-bit pixels. The mask drops the top byte, so tests
        // compare colours alone.
        for (DWORD y = 0; y < desc.dwHeight; ++y)
            for (DWORD x = 0; x < desc.dwWidth; ++x)
                out.push_back(reinterpret_cast<const std::uint32_t*>(
                                  static_cast<const std::uint8_t*>(desc.lpSurface) + y * desc.lPitch)[x] &
                              0xFFFFFF);
        harness.display->drawSurface->Unlock(nullptr);
        return out;
    }

    // An image of one colour, tied to the harness's application. That tie matters: an image with
    // an application may leave its pixels to its textures and read them back, while one without
    // keeps its own bits.
    std::unique_ptr<MemoryImage> Image(int w, int h, std::uint32_t pixel)
    {
        auto image = std::make_unique<MemoryImage>(&harness.app);
        std::vector<std::uint32_t> bits(static_cast<std::size_t>(w) * h, pixel);
        image->SetBits(bits.data(), w, h);
        return image;
    }

    DisplayHarness harness;
    // A plain pointer taken from the display and not deleted here. Tests declare their images
    // after the ThreeD, so the images are destroyed first, while the display and its renderer
    // still exist.
    D3DInterface* renderer = nullptr;
};

Platform::D3DDEVICEDESC7 Caps(DWORD minW, DWORD minH, DWORD maxW, DWORD maxH, DWORD aspect)
{
    // The braces set the remaining fields to zero, so a case depends on the five figures passed in
    // and on nothing left over from the stack.
    Platform::D3DDEVICEDESC7 caps{};
    caps.dwMinTextureWidth = minW;
    caps.dwMinTextureHeight = minH;
    caps.dwMaxTextureWidth = maxW;
    caps.dwMaxTextureHeight = maxH;
    caps.dwMaxTextureAspectRatio = aspect;
    return caps;
}

// ---- Texture limits and pieces ----

TEST(D3DTextureSets, DeviceFiguresBecomeTheTextureLimits)
{
    struct Case
    {
        Platform::D3DDEVICEDESC7 caps;
        int minW, minH, maxW, maxH, aspect;
    };
    // With all figures zero the limits fall back as a whole to 64 x 64 and square. Once the maxima
    // are given, a zero minimum becomes 1, a zero aspect ratio becomes 65536, and 2048 is cut to
    // 1024. Figures within range, as in the last case, pass unchanged.
    const Case cases[] = {
        {Caps(0, 0, 0, 0, 0), 64, 64, 64, 64, 1},
        {Caps(0, 0, 2048, 2048, 0), 1, 1, 1024, 1024, 65536},
        {Caps(8, 4, 256, 512, 2), 8, 4, 256, 512, 2},
    };
    for (const Case& c : cases)
    {
        // The limits are static members, shared by all renderers and still set when a test ends. A
        // test that depends on particular limits therefore sets them itself, as this loop does for
        // each case.
        D3DInterface::SetTextureLimits(c.caps);
        EXPECT_EQ(D3DInterface::minTextureWidth, c.minW);
        EXPECT_EQ(D3DInterface::minTextureHeight, c.minH);
        EXPECT_EQ(D3DInterface::maxTextureWidth, c.maxW);
        EXPECT_EQ(D3DInterface::maxTextureHeight, c.maxH);
        EXPECT_EQ(D3DInterface::maxTextureAspectRatio, c.aspect);
    }
}

TEST(D3DTextureSets, GoodSizesWasteLittle)
{
    // No display is set up here: the choice of a size works from the limits alone, so a renderer
    // that was never initialised is enough.
    D3DInterface renderer;
    D3DInterface::SetTextureLimits(Caps(1, 1, 1024, 1024, 0));
    // Each pair is an image size and the piece size chosen for it, a power of two. 200 takes one
    // piece of 256 and wastes 56 texels, but 800 takes 256, because three full pieces and one of
    // 32 fit it exactly. 600 goes down to 64: nine pieces make 576, and a piece of 32 holds the
    // remaining 24.
    const std::pair<int, int> sizes[] = {{1, 1},     {3, 4},     {100, 128},  {129, 128},
                                         {200, 256}, {300, 256}, {400, 128},  {600, 64},
                                         {640, 512}, {800, 256}, {1000, 1024}};
    for (auto [size, piece] : sizes)
    {
        // The function reads the wanted size from w and h and writes the chosen one back into
        // them, so both are set anew for each size. Equal sides keep the aspect ratio out of the
        // result.
        int w = size, h = size;
        renderer.GetBestTextureDimensions(w, h, false, 0);
        EXPECT_EQ(w, piece) << size;
        EXPECT_EQ(h, piece) << size;
    }
}

TEST(D3DTextureSets, PiecesCoverTheImage)
{
    struct Case
    {
        const char* name;
        Platform::D3DDEVICEDESC7 caps;
        int width, height;
        // The pairs are the full piece (pw, ph), the last piece of the first row (rw, rh), the
        // first piece of the last row (bw, bh) and the corner piece (cw, ch).
        int pw, ph, rw, rh, bw, bh, cw, ch, columns, rows;
        float maxU, maxV;
    };
    // For 800 x 600 the columns are 256 + 256 + 256 + 32, and the rows are nine of 64 and one of
    // 32 for the last 24 lines. maxU and maxV count in full pieces: 800 / 256 = 3.125 and 600 / 64
    // = 9.375. In the last case the square limit raises the height from 64 to 512, of which an
    // eighth is used, hence maxV 0.125.
    const Case cases[] = {
        {"800 x 600", Caps(1, 1, 1024, 1024, 0), 800, 600, 256, 64, 32, 64, 256, 32, 32, 32, 4, 10, 3.125f,
         9.375f},
        {"64 x 64", Caps(1, 1, 256, 256, 0), 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 1, 1, 1.0f, 1.0f},
        {"100 x 30", Caps(1, 1, 1024, 1024, 0), 100, 30, 128, 32, 128, 32, 128, 32, 128, 32, 1, 1,
         100.0f / 128, 30.0f / 32},
        {"1000 wide, 256 at most", Caps(1, 1, 256, 256, 0), 1000, 16, 256, 16, 256, 16, 256, 16, 256, 16, 4,
         1, 1000.0f / 256, 1.0f},
        {"512 x 64, square pieces", Caps(1, 1, 1024, 1024, 1), 512, 64, 512, 512, 512, 512, 512, 512, 512,
         512, 1, 1, 1.0f, 0.125f},
    };
    for (const Case& c : cases)
    {
        D3DInterface renderer;
        D3DInterface::SetTextureLimits(c.caps);
        MemoryImage image(nullptr);
        image.Create(c.width, c.height);
        TextureSet set;
        renderer.CreateTextureDimensions(&set, &image);
        EXPECT_EQ(set.pieceWidth, c.pw) << c.name;
        EXPECT_EQ(set.pieceHeight, c.ph) << c.name;
        // Columns and rows are asserted, not merely expected, because the lines below use them as
        // indices into the piece list.
        ASSERT_EQ(set.columns, c.columns) << c.name;
        ASSERT_EQ(set.rows, c.rows) << c.name;
        // Pieces are stored row by row: index columns - 1 is the top right piece and (rows - 1) x
        // columns the bottom left one. In the 4 x 10 case these are 3 and 36, and the corner is
        // 39.
        const auto& right = set.pieces[set.columns - 1];
        const auto& bottom = set.pieces[static_cast<std::size_t>(set.rows - 1) * set.columns];
        // With a single column the first row's last piece is the first piece, so there is no
        // separate right edge to compare. The same holds for the bottom edge with a single row.
        if (set.columns > 1)
        {
            EXPECT_EQ(right.width, c.rw) << c.name;
            EXPECT_EQ(right.height, c.rh) << c.name;
        }
        if (set.rows > 1)
        {
            EXPECT_EQ(bottom.width, c.bw) << c.name;
            EXPECT_EQ(bottom.height, c.bh) << c.name;
        }
        EXPECT_EQ(set.pieces.back().width, c.cw) << c.name;
        EXPECT_EQ(set.pieces.back().height, c.ch) << c.name;
        EXPECT_FLOAT_EQ(set.maxU, c.maxU) << c.name;
        EXPECT_FLOAT_EQ(set.maxV, c.maxV) << c.name;
    }
}

TEST(D3DTextureSets, FormatFollowsTheImageAndItsFlags)
{
    ThreeD d;
    struct Case
    {
        const char* name;
        std::uint32_t pixel;
        int flags;
        bool palettise;
        int format;
    };
    // Without flags the alpha decides: an opaque image gets 16-bit 5-6-5 texels and a translucent
    // one 32-bit texels. A format flag overrides that choice, and a palettised image gets 8-bit
    // texels even though its colour is translucent.
    const Case cases[] = {
        {"opaque", 0xFF336699, 0, false, Vesk::kTextureR5G6B5},
        {"opaque, a8r8g8b8", 0xFF336699, Vesk::kTextureFormatA8R8G8B8, false, Vesk::kTextureA8R8G8B8},
        {"translucent", 0x80336699, 0, false, Vesk::kTextureA8R8G8B8},
        {"translucent, a4r4g4b4", 0x80336699, Vesk::kTextureFormatA4R4G4B4, false, Vesk::kTextureA4R4G4B4},
        {"palettised", 0x80336699, 0, true, Vesk::kTexturePalette8},
    };
    for (const Case& c : cases)
    {
        auto image = d.Image(20, 10, c.pixel);
        image->mTextureFormatFlags = c.flags;
        if (c.palettise)
        {
            ASSERT_TRUE(image->Palettize());
        }
        ASSERT_TRUE(d.renderer->PrepareTexture(image.get())) << c.name;
        EXPECT_EQ(static_cast<TextureSet*>(image->mTextureData)->format, c.format) << c.name;
        EXPECT_EQ(d.renderer->TexturedImageCount(c.format), 1) << c.name;
        EXPECT_GT(d.renderer->TextureMemory(c.format), 0) << c.name;
        // The counts asked for above are totals over the renderer's images. Two of the cases share
        // the a8r8g8b8 format, so the expected count of 1 holds only if the earlier case's
        // textures were removed.
        d.renderer->RemoveImageTextures(image.get());
        EXPECT_EQ(image->mTextureData, nullptr);
    }
}

// The set and its first surface are remembered across a change of the pixels. The second
// PrepareTexture must fill the same surface, not make a new one, so textures are not rebuilt for
// each edit of an image.
TEST(D3DTextureSets, ChangedPixelsAreUploadedAgainIntoTheSamePieces)
{
    ThreeD d;
    auto image = d.Image(16, 16, 0xFFFF0000);
    image->mTextureFormatFlags = Vesk::kTextureFormatA8R8G8B8;
    ASSERT_TRUE(d.renderer->PrepareTexture(image.get()));
    auto* set = static_cast<TextureSet*>(image->mTextureData);
    Platform::IDirectDrawSurface7* piece = set->pieces[0].surface;
    // The first PrepareTexture left the pixels to the 32-bit texture alone, so GetBits has to
    // bring them back before this write. BitsChanged then marks the texture as out of date, which
    // is what makes the next PrepareTexture upload.
    image->GetBits()[0] = 0xFF00FF00;
    image->BitsChanged();
    ASSERT_TRUE(d.renderer->PrepareTexture(image.get()));
    EXPECT_EQ(set->pieces[0].surface, piece);
    // The surface pointer cannot show whether the new pixel arrived, so the image is drawn and the
    // frame's first pixel is read: green if the upload took place, red if the old texels stayed.
    d.renderer->Blit(image.get(), 0, 0, Rect<int>(0, 0, 16, 16), Color::White, 0, 0);
    EXPECT_EQ(d.Frame()[0], 0x00FF00u);

    // A requested mip-level count of 2 on one 256 x 64 piece gives two levels.
    auto wide = d.Image(256, 64, 0xFF0000FF);
    wide->SetTextureFlags(2);
    ASSERT_TRUE(d.renderer->PrepareTexture(wide.get()));
    auto* wideSet = static_cast<TextureSet*>(wide->mTextureData);
    ASSERT_EQ(wideSet->pieces.size(), 1u);
    Platform::DDSCAPS2 caps;
    caps.dwCaps = Platform::DDSCAPS_TEXTURE | Platform::DDSCAPS_MIPMAP;
    Platform::IDirectDrawSurface7* level = nullptr;
    // The smaller mip level hangs on the piece as an attached surface. Each level halves both
    // sides, so 256 x 64 is followed by 128 x 32.
    ASSERT_EQ(wideSet->pieces[0].surface->GetAttachedSurface(&caps, &level), 0);
    Platform::DDSURFACEDESC2 desc;
    desc.dwSize = Platform::kDDSurfaceDesc2Size;
    level->GetSurfaceDesc(&desc);
    EXPECT_EQ(desc.dwWidth, 128u);
    EXPECT_EQ(desc.dwHeight, 32u);
    Platform::IDirectDrawSurface7* next = nullptr;
    // Asking the second level for a further one must fail, which shows that the chain ends at the
    // requested count and does not run down to 1 x 1.
    EXPECT_NE(level->GetAttachedSurface(&caps, &next), 0);
    // GetAttachedSurface adds a reference to the surface it returns, so this one is given back.
    // The failed call for the next level returned none.
    level->Release();
}

TEST(D3DTextureSets, TexturesHoldThePixelsOfImagesThatDroppedTheirBits)
{
    ThreeD d;
    std::vector<std::uint32_t> pixels(70 * 20);
    // Multiplying the index scatters the colours, so neighbouring pixels differ and a texel read
    // back from the wrong place shows. The alpha is 0x80 throughout, which makes the image
    // translucent and gives it 32-bit texels without a format flag.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0x80000000u | static_cast<std::uint32_t>(i * 2654435761u & 0xFFFFFF);
    auto image = std::make_unique<MemoryImage>(&d.harness.app);
    image->SetBits(pixels.data(), 70, 20);
    image->mDropBitsRequested = true;
    ASSERT_TRUE(d.renderer->PrepareTexture(image.get()));
    EXPECT_FALSE(image->mBits); // the textures now hold them
    // Reading the image now has to fetch the pixels from its textures. The comparison is exact,
    // alpha included, so no channel may lose a bit on the way up or back.
    EXPECT_EQ(Testing::Pixels(*image), pixels);
}

// Pixels of every alpha and colour, so that a texel read back at the wrong place or in fewer
// bits shows.
std::vector<std::uint32_t> MixedPixels(int w, int h, std::uint32_t alphaMask)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    // An alphaMask of 0 leaves the alpha scattered like the colours, so the image counts as
    // translucent. With 0xFF000000 the alpha of each pixel is forced to 255 and the image is
    // opaque.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) | alphaMask;
    return pixels;
}

TEST(D3DTextureSets, OnlyTexturesThatHoldEveryPixelAsItIsTakeThePlaceOfTheBits)
{
    ThreeD d;
    struct Case
    {
        const char* name;
        std::uint32_t alphaMask; // 0xFF000000: opaque
        int flags;
        bool palettise;
        bool application;
        bool bitsKept;
    };
    // The bits may go when two conditions hold: the texels keep all eight bits of each channel,
    // and there is an application to read them back through. 5-6-5 and 4-4-4-4 texels lose low
    // bits, so with them the image keeps its own pixels even though the textures can be drawn.
    const Case cases[] = {
        {"translucent: 32-bit texels", 0, 0, false, true, false},
        {"opaque, a8r8g8b8 asked for", 0xFF000000, Vesk::kTextureFormatA8R8G8B8, false, true, false},
        {"opaque: 5-6-5 texels", 0xFF000000, 0, false, true, true},
        {"translucent, a4r4g4b4 asked for", 0, Vesk::kTextureFormatA4R4G4B4, false, true, true},
        {"no application to read them back", 0, 0, false, false, true},
    };
    for (const Case& c : cases)
    {
        const std::vector<std::uint32_t> pixels = MixedPixels(70, 20, c.alphaMask);
        auto image = std::make_unique<MemoryImage>(c.application ? &d.harness.app : nullptr);
        image->SetBits(pixels.data(), 70, 20);
        image->mTextureFormatFlags = c.flags;
        ASSERT_TRUE(d.renderer->PrepareTexture(image.get())) << c.name;
        // The pointer is looked at before the pixels are read, because reading them can bring the
        // bits back and hide whether they were dropped.
        EXPECT_EQ(image->mBits != nullptr, c.bitsKept) << c.name;
        EXPECT_EQ(Testing::Pixels(*image), pixels) << c.name;
        d.renderer->RemoveImageTextures(image.get());
    }

    // A palette image keeps its palette form, which its 8-bit texels hold too.
    auto palettised = d.Image(20, 10, 0x80336699);
    ASSERT_TRUE(palettised->Palettize());
    // Palettize comes before PrepareTexture, because the texture format is chosen from the form
    // the image has at that moment.
    ASSERT_TRUE(d.renderer->PrepareTexture(palettised.get()));
    EXPECT_FALSE(palettised->mBits);
    EXPECT_TRUE(palettised->mColorTable);
}

TEST(D3DTextureSets, PixelsLeftToTheTexturesOutliveAChangeMarkAndTheTextures)
{
    ThreeD d;
    const std::vector<std::uint32_t> pixels = MixedPixels(40, 30, 0);
    // Each step makes the textures stale or frees them while they are the sole holders of the
    // pixels. The image has to read its pixels back before that happens, since afterwards there is
    // nowhere left to get them from.
    struct Case
    {
        const char* name;
        std::function<void(MemoryImage&)> step;
    };
    const Case cases[] = {
        // A change of the texture flags counts as a change of the pixels: the textures no longer
        // show the current ones after it.
        {"new texture flags", [](MemoryImage& image) { image.SetTextureFlags(image.GetTextureFlags() + 1); }},
        {"a change marked without a write", [](MemoryImage& image) { image.BitsChanged(); }},
        // The renderer's clean-up at a restart of the display lets every texture go (the last
        // case: the device is gone after it).
        {"the renderer's clean-up", [&](MemoryImage&) { d.renderer->Cleanup(); }},
    };
    for (const Case& c : cases)
    {
        auto image = std::make_unique<MemoryImage>(&d.harness.app);
        image->SetBits(pixels.data(), 40, 30);
        ASSERT_TRUE(d.renderer->PrepareTexture(image.get())) << c.name;
        // Without this precondition the test would prove nothing: an image that had kept its own
        // bits would pass the checks after the step trivially.
        ASSERT_TRUE(image->BitsOnlyInTextures()) << c.name;
        c.step(*image);
        EXPECT_TRUE(image->mBits) << c.name;
        EXPECT_EQ(Testing::Pixels(*image), pixels) << c.name;
    }
}

TEST(D3DTextureSets, TexturesUnusedSinceAnEraBeganGoAndTheirImagesKeepTheirPixels)
{
    // From a fresh count, and across the count's wrap (where 0, no era, is passed over).
    for (unsigned startCount : {0u, 0xFFFFFFFEu})
    {
        ThreeD d;
        // The count is set before any image is prepared, so all three carry a use from the
        // starting era and differ only in what happens after it.
        d.renderer->textureEra = startCount;
        const std::vector<std::uint32_t> translucent = MixedPixels(40, 30, 0);
        const std::vector<std::uint32_t> opaque = MixedPixels(40, 30, 0xFF000000);
        auto gone = std::make_unique<MemoryImage>(&d.harness.app);    // its pixels only in its textures
        auto goneOwn = std::make_unique<MemoryImage>(&d.harness.app); // keeps its own (5-6-5 texels)
        auto drawnAgain = std::make_unique<MemoryImage>(&d.harness.app);
        gone->SetBits(translucent.data(), 40, 30);
        goneOwn->SetBits(opaque.data(), 40, 30);
        drawnAgain->SetBits(translucent.data(), 40, 30);
        for (MemoryImage* image : {gone.get(), goneOwn.get(), drawnAgain.get()})
            ASSERT_TRUE(d.renderer->PrepareTexture(image));
        // This image is the hard case of the three: releasing its textures without first reading
        // them back would lose its pixels for good.
        ASSERT_TRUE(gone->BitsOnlyInTextures());

        // The returned number names the era that begins now. Uses before this line are older than
        // it, and the use on the next lines falls within it.
        const unsigned era = d.renderer->StartTextureEra();
        EXPECT_NE(era, 0u) << startCount;
        ASSERT_TRUE(d.renderer->PrepareTexture(drawnAgain.get()));
        // An era started after it leaves that use counted.
        d.renderer->StartTextureEra();
        // Passing the earlier era, not the latest, is the point: images last used before it lose
        // their textures, while one used within it stays, although yet another era has started
        // since.
        d.renderer->ReleaseTexturesUnusedSince(era);

        EXPECT_EQ(gone->mTextureData, nullptr) << startCount;
        EXPECT_EQ(goneOwn->mTextureData, nullptr) << startCount;
        EXPECT_NE(drawnAgain->mTextureData, nullptr) << startCount;
        // An image whose textures go also leaves the renderer's list, so the single entry is the
        // one drawn again.
        EXPECT_EQ(d.renderer->textureImages.size(), 1u) << startCount;
        EXPECT_EQ(Testing::Pixels(*gone), translucent) << startCount;
        EXPECT_EQ(Testing::Pixels(*goneOwn), opaque) << startCount;
        // A picture that is drawn again is cut into textures again.
        d.renderer->Blit(gone.get(), 0, 0, Rect<int>(0, 0, 40, 30), Color::White, 0, 0);
        EXPECT_NE(gone->mTextureData, nullptr) << startCount;
        EXPECT_EQ(Testing::Pixels(*gone), translucent) << startCount;
    }
}

// ---- Drawing operations ----

TEST(D3DTextureSets, AnImageWithoutAnApplicationDropsItsTexturesWhenItGoes)
{
    ThreeD d;
    {
        // The inner block ends the image's life while the renderer is still running. The image has
        // no application through which to find the renderer, yet it must still take itself off the
        // list it joined when it was drawn.
        MemoryImage image(nullptr);
        std::vector<std::uint32_t> bits(16, 0xFF336699);
        image.SetBits(bits.data(), 4, 4);
        d.renderer->Blit(&image, 0.0f, 0.0f, Rect<int>(0, 0, 4, 4), Color::White, 0, 0);
        EXPECT_EQ(d.renderer->textureImages.count(&image), 1u);
    }
    // Nothing is left that the renderer's clean-up would reach through a dangling pointer.
    EXPECT_TRUE(d.renderer->textureImages.empty());
}

// Draw calls are counted as differences of a running total, because the counter also holds what
// came before the blit.
TEST(D3DDrawing, UnscaledBlitCopiesTexelsAndSendsOneQuadAPiece)
{
    ThreeD d(160, 80);
    std::vector<std::uint32_t> pixels(100 * 30);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 40503u & 0xFFFFFF);
    auto image = std::make_unique<MemoryImage>(&d.harness.app);
    image->SetBits(pixels.data(), 100, 30);
    // 32-bit texels keep the colours whole. With the 5-6-5 texels an opaque image otherwise gets,
    // the exact comparison with the source pixels below would fail.
    image->mTextureFormatFlags = Vesk::kTextureFormatA8R8G8B8;
    const auto before = Platform::Direct3DDrawCalls();
    d.renderer->Blit(image.get(), 10, 20, Rect<int>(0, 0, 100, 30), Color::White, 0, 0);
    EXPECT_EQ(Platform::Direct3DDrawCalls() - before, 1u);
    const auto frame = d.Frame();
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 160; ++x)
        {
            // The 100 x 30 image drawn at (10, 20) covers columns 10 to 109 and rows 20 to 49. The
            // pixels around it must stay black, which catches a blit that is one pixel too large
            // or shifted.
            const bool inside = x >= 10 && x < 110 && y >= 20 && y < 50;
            const std::uint32_t expected = inside ? pixels[(y - 20) * 100 + (x - 10)] & 0xFFFFFF : 0;
            ASSERT_EQ(frame[y * 160 + x], expected) << x << "," << y;
        }

    auto big = d.Image(800, 600, 0xFF808080);
    const auto beforeBig = Platform::Direct3DDrawCalls();
    d.renderer->Blit(big.get(), 0, 0, Rect<int>(0, 0, 800, 600), Color::White, 0, 0);
    // 800 x 600 is cut into 4 x 10 pieces, so 40 quads are sent. The drawing surface is just 160 x
    // 80 here: pieces that lie wholly outside it are sent as well.
    EXPECT_EQ(Platform::Direct3DDrawCalls() - beforeBig, 40u);
}

TEST(D3DDrawing, TrianglesAreBatchedAndSplitOverPieces)
{
    ThreeD d;
    auto small = d.Image(32, 32, 0xFFFFFFFF);
    // Only the number of calls matters here, so the triangles' shapes are arbitrary. Three calls
    // for 250 triangles mean full batches of at least 84 and at most 124, for instance 100, 100
    // and 50.
    std::vector<Vesk::TriVertex> tris(250 * 3);
    for (std::size_t i = 0; i < tris.size(); ++i)
        tris[i] = Vesk::TriVertex{static_cast<float>(i % 3), static_cast<float>(i % 2), 0, 0xFFFFFFFF, 0, 0};
    auto before = Platform::Direct3DDrawCalls();
    d.renderer->DrawTrianglesTextured(small.get(), tris.data(), 250, 0, 0, 0, 0);
    EXPECT_EQ(Platform::Direct3DDrawCalls() - before, 3u);

    // An image of 2 x 2 pieces (1024 is wider than the largest piece).
    auto large = d.Image(2048, 2048, 0xFFFFFFFF);
    ASSERT_TRUE(d.renderer->PrepareTexture(large.get()));
    auto* set = static_cast<TextureSet*>(large->mTextureData);
    ASSERT_EQ(set->columns, 2);
    ASSERT_EQ(set->rows, 2);
    // Texture coordinates run from 0 to 1 over the whole image, not over a piece, so the seams of
    // the 2 x 2 pieces lie at 0.5. These corners stay between 0.1 and 0.3, inside the first piece,
    // and one call is enough.
    const Vesk::TriVertex inside[3] = {{1, 1, 0, 0xFFFFFFFF, 0.1f, 0.1f},
                                       {9, 1, 0, 0xFFFFFFFF, 0.3f, 0.1f},
                                       {1, 9, 0, 0xFFFFFFFF, 0.1f, 0.3f}};
    before = Platform::Direct3DDrawCalls();
    d.renderer->DrawTrianglesTextured(large.get(), inside, 1, 0, 0, 0, 0);
    EXPECT_EQ(Platform::Direct3DDrawCalls() - before, 1u);
    // This triangle reaches all four pieces: at v = 0.5 it still spans u from 0.3 to 0.7, on both
    // sides of the seam. It is cut at the seams and sent once for each piece.
    const Vesk::TriVertex across[3] = {{1, 1, 0, 0xFFFFFFFF, 0.1f, 0.1f},
                                       {40, 1, 0, 0xFFFFFFFF, 0.9f, 0.1f},
                                       {20, 40, 0, 0xFFFFFFFF, 0.5f, 0.9f}};
    before = Platform::Direct3DDrawCalls();
    d.renderer->DrawTrianglesTextured(large.get(), across, 1, 0, 0, 0, 0);
    EXPECT_EQ(Platform::Direct3DDrawCalls() - before, 4u);
}

TEST(D3DDrawing, TrianglesInsideOnePieceAreDrawnTogetherWithTheTexelsOfTheirPlace)
{
    ThreeD d(160, 80);
    // 2 x 2 pieces: a full one, and smaller ones at the right and bottom edges.
    constexpr int kW = 1100, kH = 300;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kW) * kH);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 2654435761u) & 0xFFFFFF);
    auto image = std::make_unique<MemoryImage>(&d.harness.app);
    image->SetBits(pixels.data(), kW, kH);
    image->mTextureFormatFlags = Vesk::kTextureFormatA8R8G8B8;
    ASSERT_TRUE(d.renderer->PrepareTexture(image.get()));
    auto* set = static_cast<TextureSet*>(image->mTextureData);
    ASSERT_EQ(set->columns, 2);
    ASSERT_EQ(set->rows, 2);
    // The piece size is read from the set instead of being written down, so the parts below stay
    // next to the seams if the choice of sizes changes.
    const int pieceW = set->pieceWidth;
    const int pieceH = set->pieceHeight;

    // Parts of 12 x 10 texels drawn at their size on pixel centres, point-sampled, as glyphs are:
    // three in the first piece, one in each edge piece, and one across the pieces' seam.
    struct Part
    {
        // sx and sy are the part's corner in the image, in texels; x and y are its place on the
        // frame.
        int sx, sy, x, y;
    };
    // The places are 14 pixels apart for parts 12 wide, so no part covers another. The third part
    // ends one texel short of both seams, the sixth is the image's bottom right corner, and the
    // last has six texels on each side of the vertical seam.
    const Part parts[] = {
        {5, 7, 2, 2},
        {300, 100, 16, 2},
        {pieceW - 13, pieceH - 11, 30, 2},
        {pieceW + 20, 40, 44, 2},
        {60, pieceH + 12, 58, 2},
        {kW - 12, kH - 10, 72, 2},
        {pieceW - 6, 150, 86, 2},
    };
    std::vector<Vesk::TriVertex> tris;
    for (const Part& p : parts)
    {
        // Pixel centres lie on whole coordinates, so the quad starts half a pixel earlier. For x =
        // 2 the left edge is 1.5, and pixel 2 samples half a texel in: the middle of texel sx,
        // where point sampling cannot slip to a neighbour.
        const float x0 = static_cast<float>(p.x) - 0.5f, x1 = x0 + 12.0f;
        const float y0 = static_cast<float>(p.y) - 0.5f, y1 = y0 + 10.0f;
        // The coordinates are fractions of the whole image. The renderer has to turn them into
        // coordinates of a piece, and the edge pieces are smaller than the full one, so a
        // conversion with the wrong piece size would pick wrong texels.
        const float u0 = static_cast<float>(p.sx) / kW, u1 = static_cast<float>(p.sx + 12) / kW;
        const float v0 = static_cast<float>(p.sy) / kH, v1 = static_cast<float>(p.sy + 10) / kH;
        const Vesk::TriVertex quad[6] = {{x0, y0, 0, 0xFFFFFFFF, u0, v0}, {x1, y0, 0, 0xFFFFFFFF, u1, v0},
                                         {x0, y1, 0, 0xFFFFFFFF, u0, v1}, {x0, y1, 0, 0xFFFFFFFF, u0, v1},
                                         {x1, y0, 0, 0xFFFFFFFF, u1, v0}, {x1, y1, 0, 0xFFFFFFFF, u1, v1}};
        tris.insert(tris.end(), quad, quad + 6);
    }
    const auto before = Platform::Direct3DDrawCalls();
    d.renderer->DrawTrianglesTextured(image.get(), tris.data(), static_cast<int>(tris.size() / 3), 0, 0, 0,
                                      0);
    // One call for the three parts of the first piece, one for each edge piece's, and one for
    // each piece that each triangle across the seam reaches.
    EXPECT_EQ(Platform::Direct3DDrawCalls() - before, 4u + 4u);
    const auto frame = d.Frame();
    for (const Part& p : parts)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(frame[static_cast<std::size_t>(p.y + y) * 160 + p.x + x],
                          pixels[static_cast<std::size_t>(p.sy + y) * kW + p.sx + x] & 0xFFFFFF)
                    << "part from (" << p.sx << ", " << p.sy << "), texel (" << x << ", " << y << ")";
}

TEST(D3DDrawing, TrianglesWithoutATextureAreFilledInTheirColours)
{
    ThreeD d;
    // The corners lie on half coordinates so that no edge passes through a pixel centre. Moved by
    // (10, 20), the quad spans 11.5 to 15.5 and 21.5 to 23.5 and covers centres 12 to 15 and 22 to
    // 23.
    const Vesk::TriVertex quad[6] = {{1.5f, 1.5f, 0, 0xFF00FF00, 0, 0}, {5.5f, 1.5f, 0, 0xFF00FF00, 0, 0},
                                     {1.5f, 3.5f, 0, 0xFF00FF00, 0, 0}, {1.5f, 3.5f, 0, 0xFF00FF00, 0, 0},
                                     {5.5f, 1.5f, 0, 0xFF00FF00, 0, 0}, {5.5f, 3.5f, 0, 0xFF00FF00, 0, 0}};
    d.renderer->DrawTrianglesTextured(nullptr, quad, 2, 0, 10, 20, 0);
    const auto frame = d.Frame();
    // The area read is two pixels wider than the quad on each side, so a quad that grew or moved
    // by a pixel is caught too.
    for (int y = 20; y < 26; ++y)
        for (int x = 10; x < 18; ++x)
            EXPECT_EQ(frame[y * 64 + x], x >= 12 && x < 16 && y >= 22 && y < 24 ? 0x00FF00u : 0u)
                << x << "," << y;
}

TEST(D3DDrawing, CentredTransformDrawsWithoutTheHalfPixelShift)
{
    ThreeD d;
    auto image = d.Image(4, 2, 0xFFFF0000);
    Vesk::Matrix3 identity;
    // The identity matrix leaves the given position as the sole movement, so a shift of half a
    // pixel could come from nothing but the centring itself.
    identity.LoadIdentity();
    // Centred on (10, 10): the corners land on 8..12 x 9..11, covering pixel centres 8..11 and 9..10.
    d.renderer->BlitWithTransform(image.get(), nullptr, Color::White, 0, Rect<int>(0, 0, 4, 2), identity, 0,
                                  10, 10, true);
    const auto frame = d.Frame();
    for (int y = 6; y < 14; ++y)
        for (int x = 6; x < 14; ++x)
            EXPECT_EQ(frame[y * 64 + x], x >= 8 && x < 12 && y >= 9 && y < 11 ? 0xFF0000u : 0u)
                << x << "," << y;
}

TEST(D3DDrawing, ClipRectanglesCutRotatedPiecesAndPolygons)
{
    ThreeD d;
    auto image = d.Image(20, 20, 0xFF00FF00);
    const Rect<int> clip(10, 8, 20, 16);
    // The image turns about its own middle, which lands at (15, 15) on the frame. The clip cuts
    // its left, top and bottom, so the edges of the rotated quad and of the clip cross at a slant.
    d.renderer->BlitRotated(image.get(), 5, 5, Rect<int>(0, 0, 20, 20), clip, Color::White, 0, 10, 10, 0.3);
    const auto frame = d.Frame();
    int inside = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const bool in = x >= clip.x && x < clip.x + clip.width && y >= clip.y && y < clip.y + clip.height;
            if (!in)
            {
                ASSERT_EQ(frame[y * 64 + x], 0u) << x << "," << y;
            }
            inside += in && frame[y * 64 + x] != 0;
        }
    // Unrotated, the image and the clip share 15 x 16 = 240 pixels, and the rotation takes a
    // little off the corners. The lower bound shows that clipping did not throw away the visible
    // part as well.
    EXPECT_GT(inside, 200);

    // Polygons: two points draw nothing; a clip that holds the whole polygon changes nothing.
    ThreeD a, b;
    // Four corners of a convex shape. The first call passes just two of them, which enclose no
    // area, so the count of draw calls must not move.
    const Vesk::Point points[] = {{5, 5}, {30, 8}, {25, 30}, {8, 20}};
    const auto before = Platform::Direct3DDrawCalls();
    a.renderer->FillPolygon(points, 2, nullptr, Color(255, 0, 0), 0, 0, 0, true);
    EXPECT_EQ(Platform::Direct3DDrawCalls(), before);
    const Rect<int> all(0, 0, 64, 48);
    a.renderer->FillPolygon(points, 4, nullptr, Color(255, 0, 0), 0, 1, 2, true);
    // The same polygon goes to two separate displays, once with no clip and once with the whole
    // frame as clip. Equal frames show that the clipper's path changes neither the shape nor the
    // fill.
    b.renderer->FillPolygon(points, 4, &all, Color(255, 0, 0), 0, 1, 2, true);
    EXPECT_EQ(a.Frame(), b.Frame());
}

TEST(D3DDrawing, TheScreenImageHandsItsDrawsToTheRenderer)
{
    ThreeD d;
    Vesk::DDImage* screen = d.harness.display->GetScreenImage();
    ASSERT_TRUE(screen->DrawsThrough3D());
    auto image = d.Image(8, 8, 0xFFFF0000);
    Vesk::Graphics g(screen);
    EXPECT_TRUE(g.mIs3D);
    const auto before = Platform::Direct3DDrawCalls();
    // Each of the four draws below fits one piece and makes one call, so the total of 4 also shows
    // that none of them was left to the software path.
    g.DrawImageStretched(image.get(), Rect<int>(2, 2, 16, 16), Rect<int>(0, 0, 8, 8));
    screen->BlitRotated(image.get(), 30, 10, Rect<int>(0, 0, 8, 8), Rect<int>(0, 0, 64, 48), Color::White, 0,
                        0.5, 4, 4);
    screen->BlitAtFloat(image.get(), 40.5f, 30.25f, Rect<int>(0, 0, 8, 8), Rect<int>(0, 0, 64, 48),
                        Color::White, 0);
    // One coverage byte for each pixel of a box 4 wide and 1 high, whose corner (2, 40) is passed
    // with it. The span names the same four pixels, and full coverage leaves the colour unblended.
    const std::uint8_t coverage[4] = {255, 255, 255, 255};
    Vesk::Span span;
    span.mY = 40;
    span.mX = 2;
    span.mWidth = 4;
    screen->FillSpansWithCoverage(&span, 1, Color(0, 0, 255, 255), 0, coverage, 2, 40, 4, 1);
    EXPECT_EQ(Platform::Direct3DDrawCalls() - before, 4u);
    const auto frame = d.Frame();
    EXPECT_EQ(frame[10 * 64 + 10], 0xFF0000u);
    // This pixel is the rotation's centre, (30 + 4, 10 + 4), which the image covers at any angle.
    // The next one lies well inside the 8 x 8 image placed at (40.5, 30.25).
    EXPECT_NE(frame[14 * 64 + 34], 0u);
    EXPECT_NE(frame[34 * 64 + 44], 0u);
    // The filled box is opaque, so its texture is 5-6-5: blue 254 comes back as 255.
    EXPECT_EQ(frame[40 * 64 + 3], 0x0000FFu);
}

// ---- The frame's states and failures ----

TEST(D3DFrame, PreparingResetsTheFilterAndLinearFilteringIsSetOnce)
{
    ThreeD d;
    // Reads the state back from the device itself, so the checks see what was really set and not
    // the renderer's own record of it.
    auto stage = [&](Platform::D3DTEXTURESTAGESTATETYPE state) {
        DWORD value = 0;
        d.renderer->device->GetTextureStageState(0, state, &value);
        return value;
    };
    ASSERT_TRUE(d.renderer->PrepareForDraw());
    d.renderer->SetTextureFilter(0); // already point: nothing is set
    EXPECT_EQ(stage(Platform::D3DTSS_MIPFILTER), static_cast<DWORD>(Platform::D3DTFP_NONE));
    d.renderer->SetTextureFilter(1);
    EXPECT_EQ(stage(Platform::D3DTSS_MAGFILTER), static_cast<DWORD>(Platform::D3DTFG_LINEAR));
    EXPECT_EQ(stage(Platform::D3DTSS_MIPFILTER), static_cast<DWORD>(Platform::D3DTFP_LINEAR));
    d.renderer->Flush();
    EXPECT_FALSE(d.renderer->prepared);
    ASSERT_TRUE(d.renderer->PrepareForDraw());
    // A new frame starts with point sampling again, although the last one ended with linear.
    // SetTextureFilter sets nothing when the wanted filter is already current, so the static
    // record and the device's state have to be reset together.
    EXPECT_EQ(stage(Platform::D3DTSS_MAGFILTER), static_cast<DWORD>(Platform::D3DTFG_POINT));
    EXPECT_EQ(D3DInterface::currentFilter, 0);

    // While the window is minimised nothing is drawn and no scene is opened.
    d.renderer->Flush();
    // The frame was flushed just before, so nothing is prepared, and the refusal below comes from
    // this attempt and not from an earlier state.
    d.harness.app.minimized = true;
    EXPECT_FALSE(d.renderer->PrepareForDraw());
    EXPECT_FALSE(d.renderer->prepared);
    d.harness.app.minimized = false;
}

TEST(D3DFrame, AFailedCallIsRecordedAndThePresentationDropsThreeD)
{
    ThreeD d;
    // The failure is written to the registry at the moment it happens, so the key has to be set
    // before the first draw.
    d.harness.app.registryKey = "HollowmereTests";
    // The failure is used up by the first DrawPrimitive. The second rectangle, from column 4 to 7,
    // is drawn normally, which is why pixel 5 of the frame is red further down.
    Platform::FailDirect3DCall("DrawPrimitive", Platform::DDERR_SURFACELOST);
    d.renderer->FillRect(Rect<int>(0, 0, 4, 4), Color(255, 0, 0), 0);
    d.renderer->FillRect(Rect<int>(4, 0, 4, 4), Color(255, 0, 0), 0); // the rest of the frame is drawn
    EXPECT_EQ(D3DInterface::errorText, "DrawPrimitive (Rect): DDERR_SURFACELOST");
    char recorded[256] = {};
    DWORD type = 0;
    // The length goes in as the room available and one byte is held back. With the buffer zeroed,
    // the text read is then always terminated for the std::string made from it.
    DWORD length = sizeof(recorded) - 1;
    EXPECT_TRUE(d.harness.app.RegistryRead("Test3D\\RuntimeError", &type,
                                           reinterpret_cast<Platform::BYTE*>(recorded), &length));
    EXPECT_EQ(std::string(recorded), D3DInterface::errorText);
    EXPECT_EQ(d.Frame()[5], 0xFF0000u);
    // The failed draw leaves the display in 3D until the frame is presented. Redraw then reports
    // failure and switches the mode off, so the frame has to be read before this call.
    EXPECT_FALSE(d.harness.display->Redraw(nullptr));
    EXPECT_FALSE(d.harness.display->is3D);
    // The error text is static and outlives this display. Left in place, it would be seen by the
    // tests that run after this one.
    D3DInterface::errorText.clear();
}

// ---- The polygon clipper ----

Vesk::D3DVertex Vx(float x, float y, Platform::D3DCOLOR color = 0xFFFFFFFF)
{
    // Position and colour are all that the clipper tests compare, so the other fields are left as
    // the type makes them.
    Vesk::D3DVertex v;
    v.sx = x;
    v.sy = y;
    v.color = color;
    return v;
}

TEST(D3DPolygonClip, KeepsCutsAndDropsAgainstOnePlane)
{
    Vesk::VertexList triangle;
    triangle.Add(Vx(1, 1));
    triangle.Add(Vx(5, 1));
    triangle.Add(Vx(1, 5));
    Vesk::VertexList out;
    // Min keeps what lies at or above the plane. All corners have x of 1 or more, so the polygon
    // must come out whole and in the same order.
    Vesk::ClipPolygonMin(triangle, out, 0.0f, Vesk::kVertexX);
    ASSERT_EQ(out.Count(), 3);
    EXPECT_EQ(out[0].sx, 1.0f); // the same three, starting with vertex 0
    EXPECT_EQ(out[1].sx, 5.0f);
    EXPECT_EQ(out[2].sy, 5.0f);
    // The output list is emptied before each clip, so that Count speaks for that clip alone.
    out.Clear();
    Vesk::ClipPolygonMin(triangle, out, 10.0f, Vesk::kVertexX);
    EXPECT_EQ(out.Count(), 0);
    out.Clear();
    // Corner (5, 1) lies beyond x = 3 and is replaced by two crossings, (3, 1) and (3, 3). With
    // (1, 1) and (1, 5) that makes four corners.
    Vesk::ClipPolygonMax(triangle, out, 3.0f, Vesk::kVertexX); // one corner out: a quadrilateral
    EXPECT_EQ(out.Count(), 4);
    // On the plane: inside for Min, outside for Max, where the crossing equals the vertex.
    Vesk::VertexList edge;
    edge.Add(Vx(0, 0));
    edge.Add(Vx(4, 0));
    edge.Add(Vx(0, 4));
    out.Clear();
    Vesk::ClipPolygonMin(edge, out, 0.0f, Vesk::kVertexX);
    EXPECT_EQ(out.Count(), 3);
    out.Clear();
    Vesk::ClipPolygonMax(edge, out, 4.0f, Vesk::kVertexX);
    // Corner (4, 0) counts as outside, and each of its two edges adds a crossing that falls on it.
    // The result is (0, 0), (4, 0) twice and (0, 4).
    ASSERT_EQ(out.Count(), 4); // both edges at the outside corner cross the plane in it
    bool crossingOnPlane = false;
    for (int i = 0; i < out.Count(); ++i)
        crossingOnPlane = crossingOnPlane || (out[i].sx == 4.0f && out[i].sy == 0.0f);
    EXPECT_TRUE(crossingOnPlane);
    EXPECT_EQ(Vesk::GetVertexCoord(edge[1], 7), 0.0f);
}

TEST(D3DPolygonClip, InterpolationAndListGrowth)
{
    // Each colour channel is interpolated by itself. Halfway, alpha and blue go from 255 to 0 and
    // red from 0 to 255, giving 127.5, which is cut to 127 (0x7F). Interpolating the packed number
    // as one value would carry between channels.
    const Vesk::D3DVertex mid = Vesk::InterpolateVertex(Vx(0, 0, 0xFF0000FF), Vx(10, 20, 0x00FF0000), 0.5f);
    EXPECT_EQ(mid.color, 0x7F7F007Fu);
    EXPECT_EQ(mid.sx, 5.0f);
    EXPECT_EQ(mid.sy, 10.0f);
    Vesk::VertexList list;
    for (int i = 0; i < 250; ++i)
        list.Add(Vx(static_cast<float>(i), 0));
    EXPECT_EQ(list.Count(), 250);
    // The capacity grows in steps larger than one: 400 for 250 vertices fits a start of 100
    // doubled twice. The last vertex is checked as well, since growing has to carry the earlier
    // ones along.
    EXPECT_EQ(list.Capacity(), 400);
    EXPECT_EQ(list[249].sx, 249.0f);
    // The copy is taken after the list has grown, so copying has to cover the enlarged storage
    // too.
    Vesk::VertexList copy = list;
    EXPECT_EQ(copy[123].sx, 123.0f);
}

// ---- The 3D decision ----

TEST(D3DDecision, TheDeviceTestDecidesAndTellsSupport)
{
    struct Case
    {
        const char* name;
        DWORD videoMemory;
        bool is3D, supported, recommended;
        const char* failure;
        const char* warning;
    };
    // The desktop adds 1024 x 768 x 4 bytes (3 megabytes) to what the adapter reports.
    const Case cases[] = {
        {"plenty", 0, true, true, true, "", ""},
        {"below the minimum", 1u << 20, false, false, false, "Not enough video memory.", ""},
        {"below the recommendation", 8u << 20, false, true, false, "", "Low video memory."},
    };
    for (const Case& c : cases)
    {
        Platform::SetVideoMemorySize(c.videoMemory);
        DisplayHarness harness(Testing::k888, 64, 48, 0, 0, 1024, 768);
        harness.app.autoTest3D = true;
        EXPECT_EQ(harness.InitWindowed(), Vesk::RESULT_OK) << c.name << " " << harness.display->errorText;
        ASSERT_NE(harness.display->tester, nullptr) << c.name;
        EXPECT_EQ(harness.display->tester->failureReason, c.failure) << c.name;
        EXPECT_EQ(harness.display->tester->warning, c.warning) << c.name;
        // Support and use are separate answers. In the last case the device is supported, but the
        // low memory warning is enough for the automatic test to leave 3D off.
        EXPECT_EQ(harness.display->is3D, c.is3D) << c.name;
        EXPECT_EQ(harness.app.Is3DSupported(), c.supported) << c.name;
        EXPECT_EQ(harness.app.Is3DRecommended(), c.recommended) << c.name;
        Platform::SetVideoMemorySize(0);
    }
    // Without an automatic test or a stored choice nothing is tested.
    DisplayHarness harness(Testing::k888, 64, 48, 0, 0, 1024, 768);
    EXPECT_EQ(harness.InitWindowed(), Vesk::RESULT_OK);
    EXPECT_EQ(harness.display->tester, nullptr);
    EXPECT_FALSE(harness.app.Is3DSupported());
}

// ---- One scene, two paths ----

// Blits, a tinted blit, stretches, a rotation and fills, drawn onto `target` through `draw`.
template <typename Draw> void DrawScene(MemoryImage& sprite, MemoryImage& photo, Draw draw)
{
    // The opaque fill covers the whole picture first, so both targets start from the same pixels.
    // The order of the later draws matters, since several of them blend with what lies beneath.
    draw.Fill(Rect<int>(0, 0, 160, 120), Color(20, 40, 60, 255));
    draw.Fill(Rect<int>(10, 70, 60, 30), Color(200, 50, 50, 128));
    draw.Blit(photo, 4, 4);
    draw.Blit(sprite, 60, 10);
    draw.Tinted(sprite, 100, 10, Color(255, 128, 64, 200));
    // The two stretches differ in the last argument, so the scene holds both the smooth and the
    // fast way of scaling.
    draw.Stretch(photo, Rect<int>(80, 60, 64, 48), false);
    draw.Stretch(sprite, Rect<int>(20, 40, 48, 24), true);
    draw.Rotate(photo, 30, 72, 0.5);
}

// Adapts a memory image to the calls DrawScene makes. DrawScene is a template, so this type and
// ThreeDScene need no common base, but they must offer members of the same names and parameters.
struct SoftwareScene
{
    MemoryImage& target;
    void Fill(const Rect<int>& r, const Color& c) { target.FillRect(r, c, 0); }
    void Blit(MemoryImage& image, int x, int y)
    {
        target.Blit(&image, x, y, Rect<int>(0, 0, image.mWidth, image.mHeight), Color::White, 0);
    }
    void Tinted(MemoryImage& image, int x, int y, const Color& c)
    {
        target.Blit(&image, x, y, Rect<int>(0, 0, image.mWidth, image.mHeight), c, 0);
    }
    void Stretch(MemoryImage& image, const Rect<int>& dest, bool fast)
    {
        // The clip is the scene's full 160 x 120, written as numbers. It has to follow the size of
        // the target if that ever changes.
        target.BlitStretched(&image, dest, Rect<int>(0, 0, image.mWidth, image.mHeight),
                             Rect<int>(0, 0, 160, 120), Color::White, 0, fast);
    }
    void Rotate(MemoryImage& image, float x, float y, double angle)
    {
        // This path takes the angle before the rotation centre.
        target.BlitRotated(&image, x, y, Rect<int>(0, 0, image.mWidth, image.mHeight),
                           Rect<int>(0, 0, 160, 120), Color::White, 0, angle, image.mWidth / 2.0f,
                           image.mHeight / 2.0f);
    }
};

struct ThreeDScene
{
    // A reference to the display's renderer; the adapter holds no state, so what is drawn lands
    // directly in the frame that the test reads afterwards.
    D3DInterface& r;
    void Fill(const Rect<int>& rect, const Color& c) { r.FillRect(rect, c, 0); }
    void Blit(MemoryImage& image, int x, int y)
    {
        r.Blit(&image, static_cast<float>(x), static_cast<float>(y),
               Rect<int>(0, 0, image.mWidth, image.mHeight), Color::White, 0, 0);
    }
    void Tinted(MemoryImage& image, int x, int y, const Color& c)
    {
        r.Blit(&image, static_cast<float>(x), static_cast<float>(y),
               Rect<int>(0, 0, image.mWidth, image.mHeight), c, 0, 0);
    }
    void Stretch(MemoryImage& image, const Rect<int>& dest, bool fast)
    {
        r.BlitStretched(&image, dest, Rect<int>(0, 0, image.mWidth, image.mHeight), Rect<int>(0, 0, 160, 120),
                        Color::White, 0, fast, false);
    }
    void Rotate(MemoryImage& image, float x, float y, double angle)
    {
        // The renderer takes the centre first and the angle last, the reverse of the software
        // path. All three are floating-point numbers, so the compiler would not notice if they
        // were swapped.
        r.BlitRotated(&image, x, y, Rect<int>(0, 0, image.mWidth, image.mHeight), Rect<int>(0, 0, 160, 120),
                      Color::White, 0, image.mWidth / 2.0f, image.mHeight / 2.0f, angle);
    }
};

TEST(D3DScene, SurfacePathAndThreeDPathAgree)
{
    ThreeD d(160, 120);
    auto sprite = std::make_unique<MemoryImage>(&d.harness.app);
    auto photo = std::make_unique<MemoryImage>(&d.harness.app);
    {
        std::vector<std::uint32_t> s(32 * 24), p(40 * 30);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
            {
                // A disc with a soft rim in a clear square.
                const double r = std::hypot(x - 15.5, y - 11.5);
                // The rim falls from nearly opaque to clear over two pixels: a distance of 10
                // gives (11 - 10) x 127 = 127. Soft alpha makes the two paths show differences in
                // blending that a hard edge would hide.
                const std::uint32_t a = r < 9 ? 255 : r < 11 ? static_cast<std::uint32_t>((11 - r) * 127) : 0;
                s[y * 32 + x] = (a << 24) | (static_cast<std::uint32_t>(x * 8) << 16) |
                                (static_cast<std::uint32_t>(y * 10) << 8) | 0x40;
            }
        // The photo is opaque and has hard steps in green from x ^ y, which reaches 63. Times 8
        // that exceeds a byte, so it is masked before the shift to keep it out of the red channel.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                p[y * 40 + x] = 0xFF000000u | (static_cast<std::uint32_t>(x * 6) << 16) |
                                (static_cast<std::uint32_t>((x ^ y) * 8 & 0xFF) << 8) |
                                static_cast<std::uint32_t>(y * 8);
        sprite->SetBits(s.data(), 32, 24);
        photo->SetBits(p.data(), 40, 30);
    }
    // With the default format the opaque photo would get 5-6-5 texels, and the loss of colour bits
    // would mix with the differences this test is meant to measure.
    sprite->mTextureFormatFlags = photo->mTextureFormatFlags = Vesk::kTextureFormatA8R8G8B8;

    auto reference = Testing::MakeFilled(160, 120, 0xFF000000);
    reference->SetAlphaFlags(false, false);
    DrawScene(*sprite, *photo, SoftwareScene{*reference});
    DrawScene(*sprite, *photo, ThreeDScene{*d.renderer});
    const auto frame = d.Frame();

    // Filtering differs at edges and in the filtered draws: most pixels agree closely.
    int close = 0;
    double total = 0;
    for (int i = 0; i < 160 * 120; ++i)
    {
        const std::uint32_t a = reference->GetBits()[i];
        const std::uint32_t b = frame[i];
        int worst = 0;
        // Three steps of 8 bits visit blue, green and red. The top byte is left out because Frame
        // has cleared it, while the reference carries its alpha there.
        for (int shift = 0; shift < 24; shift += 8)
        {
            const int diff =
                std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
            worst = std::max(worst, diff);
            total += diff;
        }
        // A pixel counts as close when its worst channel is off by 16 at most, so an error in one
        // channel cannot be averaged away by the other two.
        close += worst <= 16;
    }
    // At least 18240 of the 19200 pixels must be close, which leaves room for edges. The mean
    // bound below covers the other kind of error: a shift of 10 levels over the whole picture
    // would pass here but fail there.
    EXPECT_GE(close, 160 * 120 * 95 / 100);
    EXPECT_LT(total / (160 * 120 * 3), 3.0);

    // The 3D picture itself is kept as a golden picture; HM_UPDATE_GOLDEN=1 writes it anew.
    const std::filesystem::path golden =
        std::filesystem::path(HM_SOURCE_DIR) / "graphics/display/tests/fixtures/scene-3d.png";
    auto picture = std::make_unique<MemoryImage>(nullptr);
    // Frame clears the top byte, which would make the picture fully transparent, so the alpha is
    // set to 255 before it is stored or compared.
    std::vector<std::uint32_t> opaque(frame.size());
    for (std::size_t i = 0; i < frame.size(); ++i)
        opaque[i] = 0xFF000000u | frame[i];
    picture->SetBits(opaque.data(), 160, 120);
    // After writing, the run goes on to load and compare the file, so an update also checks that
    // the picture survives being stored.
    if (std::getenv("HM_UPDATE_GOLDEN") != nullptr)
    {
        std::filesystem::create_directories(golden.parent_path());
        ASSERT_TRUE(Testing::WritePng(*picture, golden));
    }
    std::unique_ptr<ImageLib::Image> stored = ImageLib::LoadPng(golden.string());
    ASSERT_NE(stored, nullptr) << "no golden picture at " << golden;
    // The size is asserted before the comparison, because std::equal with three arguments reads as
    // many pixels from the stored picture as the frame has. A smaller file would be read past its
    // end.
    ASSERT_EQ(stored->GetWidth(), 160);
    ASSERT_EQ(stored->GetHeight(), 120);
    // Unlike the comparison with the software path, this one allows no tolerance: any change in
    // the 3D path's output shows up here.
    EXPECT_TRUE(std::equal(opaque.begin(), opaque.end(), stored->GetBits()));
}

} // namespace

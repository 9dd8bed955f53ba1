// The display image: the surface made from the bits with its colour key, read back from it,
// the counted lock, the routing of draws, the life of the two copies of the pixels, and the
// pixels kept whenever the surface cannot take them.
#include "graphics/display/tests/support/DisplayHarness.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using Testing::DisplayHarness;
using Vesk::Color;
using Vesk::DDImage;
using Vesk::DRAWMODE_NORMAL;
using Vesk::Rect;
using Pixels = std::vector<std::uint32_t>;

// Gives the image its ARGB pixels in memory only. No surface exists until MakeSurface, GetSurface
// or a draw asks for one, so a test can choose when that happens.
std::unique_ptr<DDImage> ImageOf(DisplayHarness& harness, int width, int height, const Pixels& argb)
{
    auto image = std::make_unique<DDImage>(harness.display);
    image->SetBits(argb.data(), width, height);
    return image;
}

// Reads the key from the surface itself, so the surface must already exist. A failed GetColorKey
// counts as "no key" and leaves *key as the caller set it.
bool HasKey(DDImage& image, Platform::DWORD* key = nullptr)
{
    Platform::DDCOLORKEY colorKey;
    if (Platform::FAILED(image.mSurface->GetColorKey(Platform::DDCKEY_SRCBLT, &colorKey)))
        return false;
    if (key != nullptr)
        *key = colorKey.dwColorSpaceLowValue;
    return true;
}

TEST(DDImage, ColourKeyNeverHidesAVisiblePixel)
{
    struct Case
    {
        const char* name;
        Testing::SurfaceFormat format;
        Pixels pixels; // 3 x 1
        bool keyed;
        Platform::DWORD key;
    };
    // The key starts from the first clear pixel and moves when a visible pixel stores the same
    // value. In the third case clear red and opaque red are both 0xF800 in 565, and black takes 0,
    // so 0x0001 is expected. In the fourth, 0 and 1 are both taken, which leaves 2. In the last,
    // opaque 0xFF563412 is stored as 0x123456, the clear pixel's own low 24 bits, and black takes
    // 0, which leaves 1.
    const Case cases[] = {
        {"opaque: no key", Testing::k565, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, false, 0},
        {"first clear pixel's colour", Testing::k565, {0xFFFF0000, 0x000000FF, 0xFF00FF00}, true, 0x001F},
        {"taken by a visible pixel", Testing::k565, {0x00FF0000, 0xFFFF0000, 0xFF000000}, true, 0x0001},
        {"32-bit, taken", Testing::k888, {0x00000000, 0xFF000000, 0xFF000001}, true, 0x000002},
        // In the other channel order the visible pixel's stored value is what the key must avoid.
        {"blue high, taken", Testing::kBgr, {0x00123456, 0xFF563412, 0xFF000000}, true, 0x000001},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DisplayHarness harness(c.format);
        ASSERT_EQ(harness.InitWindowed(), 0);
        auto image = ImageOf(harness, 3, 1, c.pixels);
        ASSERT_TRUE(image->MakeSurface());
        Platform::DWORD key = 0;
        ASSERT_EQ(HasKey(*image, &key), c.keyed);
        if (c.keyed)
        {
            EXPECT_EQ(key, c.key);
        }

        // Copied onto the screen through the key, every opaque pixel shows.
        auto target = harness.Target(3, 1, Pixels(3, 0x5A5A));
        target->Blit(image.get(), 0, 0, Rect<int>(0, 0, 3, 1), Color::White, DRAWMODE_NORMAL);
        Pixels shown = DisplayHarness::Native(*target);
        // The expected values are read from the source surface, not worked out from the ARGB
        // input, so the same comparison serves all the formats.
        Pixels stored = DisplayHarness::Native(*image);
        for (int x = 0; x < 3; ++x)
        {
            // The cases hold only alpha 0 and 255. A clear pixel must leave the target's 0x5A5A
            // untouched, whatever colour its hidden bits had.
            if ((c.pixels[x] >> 24) == 255)
                EXPECT_EQ(shown[x], stored[x]) << x;
            else
                EXPECT_EQ(shown[x], 0x5A5Au) << x;
        }
    }
}

TEST(DDImage, PartlyTransparentImagesDrawInSoftware)
{
    DisplayHarness harness(Testing::k565);
    ASSERT_EQ(harness.InitWindowed(), 0);
    auto image = ImageOf(harness, 2, 1, {0xFFFFFFFF, 0x80FFFFFF});
    // Alpha 0x80 is neither opaque nor clear, so a colour key cannot express it and the surface is
    // refused.
    EXPECT_FALSE(image->MakeSurface());
    image->FillRect(Rect<int>(0, 0, 1, 1), {0, 0, 255, 255}, DRAWMODE_NORMAL);
    EXPECT_EQ(image->mSurface, nullptr);
    // The fill went into the memory pixels: the opaque blue is stored exactly, with no rounding to
    // 565.
    EXPECT_EQ(image->GetBits()[0], 0xFF0000FFu);
}

TEST(DDImage, NestedLocksLockTheSurfaceOnce)
{
    DisplayHarness harness(Testing::k888);
    ASSERT_EQ(harness.InitWindowed(), 0);
    auto image = harness.Target(2, 2, Pixels(4, 0));
    // Probes the real surface with a direct lock, past the image's own count: a busy answer means
    // the image still holds it. When the probe does get the lock it gives it back at once, so
    // asking does not change the state under test.
    auto locked = [&] {
        Platform::DDSURFACEDESC desc;
        desc.dwSize = Platform::kDDSurfaceDescSize;
        Platform::HRESULT result = image->mSurface->Lock(nullptr, &desc, Platform::DDLOCK_WAIT, nullptr);
        if (Platform::SUCCEEDED(result))
            image->mSurface->Unlock(nullptr);
        return result == Platform::DDERR_SURFACEBUSY;
    };
    // Two locks raise the count to 2 but lock the surface once. The first unlock brings it to 1
    // and the surface stays busy; the second reaches 0 and releases it.
    ASSERT_TRUE(image->LockSurface());
    ASSERT_TRUE(image->LockSurface());
    EXPECT_TRUE(locked());
    EXPECT_TRUE(image->UnlockSurface());
    EXPECT_TRUE(locked()) << "the first unlock leaves it locked";
    EXPECT_TRUE(image->UnlockSurface());
    EXPECT_FALSE(locked());
    EXPECT_TRUE(image->UnlockSurface()) << "an unlock too many changes nothing";
    // The surplus unlock must not push the count to -1, or the next lock would no longer start
    // from 0.
    EXPECT_EQ(image->mLockCount, 0);
}

TEST(DDImage, ScreenImageIn3DGoesToTheRenderer)
{
    DisplayHarness harness(Testing::k888);
    ASSERT_EQ(harness.InitWindowed(), 0);
    DDImage* screen = harness.display->GetScreenImage();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->mSurfaceAdopted);
    EXPECT_EQ(screen->mWidth, 32);
    // Taken while the 3D flag is still off, and compared after it is switched off again, since
    // LockSurface refuses the screen image while the flag is set.
    Pixels before = DisplayHarness::Native(*screen);
    harness.display->is3D = true;
    EXPECT_TRUE(screen->DrawsThrough3D());
    EXPECT_TRUE(DDImage::ImageDrawsThrough3D(screen));
    EXPECT_TRUE(Vesk::Graphics(screen).mIs3D) << "a drawing context knows it";
    EXPECT_FALSE(screen->LockSurface());
    EXPECT_FALSE(screen->UnlockSurface());
    screen->FillRect(Rect<int>(0, 0, 4, 4), Color::White, DRAWMODE_NORMAL);
    harness.display->is3D = false;
    EXPECT_EQ(DisplayHarness::Native(*screen), before) << "nothing reached the surface";
    // A plain memory image is not a display image, so the static test must answer false for it
    // rather than treat it as one.
    Vesk::MemoryImage memory(nullptr);
    EXPECT_FALSE(DDImage::ImageDrawsThrough3D(&memory));
}

TEST(DDImage, LinesAlongARowOrAColumnAreFills)
{
    DisplayHarness harness(Testing::k565);
    ASSERT_EQ(harness.InitWindowed(), 0);
    Color red{255, 0, 0, 255};
    struct Case
    {
        double x1, y1, x2, y2;
        Rect<int> fill;
    };
    // Coordinates are cut to whole pixels and both ends are drawn, in whichever order they come.
    // From x 10.7 to 3.2 the line covers columns 3 to 10, a width of 8, in row 5. From y 7.8 to
    // 1.1 it covers rows 1 to 7, a height of 7, in column 2.
    const Case cases[] = {{10.7, 5.9, 3.2, 5.9, {3, 5, 8, 1}}, {2.5, 7.8, 2.5, 1.1, {2, 1, 1, 7}}};
    for (const Case& c : cases)
        for (bool smooth : {false, true})
        {
            // Both targets are made afresh for each pass, so the line and the fill start from the
            // same black pixels and nothing carries over from the pass before.
            auto line = harness.Target(12, 9, Pixels(108, 0));
            auto fill = harness.Target(12, 9, Pixels(108, 0));
            if (smooth)
                line->DrawLineSmooth(c.x1, c.y1, c.x2, c.y2, red, DRAWMODE_NORMAL);
            else
                line->DrawLine(c.x1, c.y1, c.x2, c.y2, red, DRAWMODE_NORMAL);
            fill->FillRect(c.fill, red, DRAWMODE_NORMAL);
            EXPECT_EQ(DisplayHarness::Native(*line), DisplayHarness::Native(*fill));
        }
}

TEST(DDImage, ReadBackWidensEachChannelsTopBits)
{
    struct Case
    {
        Testing::SurfaceFormat format;
        std::uint32_t stored;
        std::uint32_t read;
    };
    // A channel's bits move to the top of its byte and the low bits stay 0. In 565, red 31 becomes
    // 31 x 8 = 0xF8 and green 63 becomes 63 x 4 = 0xFC, so white does not come back as 0xFFFFFF.
    // The 32-bit formats lose nothing, but kBgr swaps red and blue.
    const Case cases[] = {{Testing::k565, 0xFFFF, 0xFFF8FCF8},
                          {Testing::k555, 0x7FFF, 0xFFF8F8F8},
                          {Testing::k888, 0x00123456, 0xFF123456},
                          {Testing::kBgr, 0x00123456, 0xFF563412}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format.name);
        DisplayHarness harness(c.format);
        ASSERT_EQ(harness.InitWindowed(), 0);
        auto image = harness.Target(2, 1, Pixels(2, c.stored));
        const std::uint32_t* bits = image->GetBits();
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(bits[0], c.read);
        // The image has 2 pixels, so bits[2] is the word just past them: reading back has to leave
        // the guard word there too.
        EXPECT_EQ(bits[2], Vesk::kBitsGuardWord);
    }
    // The key's pixels come back see-through, so a surface made again is keyed the same.
    DisplayHarness harness(Testing::k888);
    ASSERT_EQ(harness.InitWindowed(), 0);
    auto keyed = ImageOf(harness, 2, 1, {0x00000000, 0xFF102030});
    ASSERT_TRUE(keyed->MakeSurface());
    // Drops the memory copy, so the GetBits calls below must read the surface. Without this they
    // would return the original pixels and prove nothing about the key.
    keyed->SurfaceChanged();
    EXPECT_EQ(keyed->GetBits()[0] >> 24, 0u);
    EXPECT_EQ(keyed->GetBits()[1], 0xFF102030u);
}

TEST(DDImage, OtherDrawModesDrawNothingButTheSurfaceTakesOver)
{
    DisplayHarness harness(Testing::k888);
    ASSERT_EQ(harness.InitWindowed(), 0);
    auto image = ImageOf(harness, 2, 1, {0xFF010203, 0xFF040506});
    ASSERT_TRUE(image->MakeSurface());
    ASSERT_NE(image->mBits, nullptr);
    // Draw mode 2 changes no pixel, yet the call still counts as a surface draw: the memory copy
    // is given up and the surface becomes the only one.
    image->FillRect(Rect<int>(0, 0, 2, 1), Color::White, 2);
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_EQ(DisplayHarness::Native(*image), (Pixels{0x010203, 0x040506}));
}

TEST(DDImage, PixelsStayWhenTheSurfaceCannotTakeThem)
{
    DisplayHarness harness(Testing::k888);
    ASSERT_EQ(harness.InitWindowed(), 0);
    Pixels pixels = {0xFF112233, 0xFF445566};
    for (const char* failing : {"CreateSurface", "Lock"})
    {
        SCOPED_TRACE(failing);
        auto image = ImageOf(harness, 2, 1, pixels);
        // Makes the named call fail once. The fill then finds no usable surface and is lost, but
        // the memory pixels must survive, as they are the only copy.
        Platform::FailDirectDrawCall(failing, Platform::DDERR_OUTOFVIDEOMEMORY);
        image->FillRect(Rect<int>(0, 0, 1, 1), Color::White, DRAWMODE_NORMAL);
        EXPECT_EQ(image->mSurface, nullptr) << "no surface without the pixels on it";
        ASSERT_NE(image->mBits, nullptr);
        EXPECT_EQ(image->mBits[0], pixels[0]);
        EXPECT_EQ(image->mBits[1], pixels[1]);
        // The next draw makes the surface from those pixels.
        image->FillRect(Rect<int>(0, 0, 1, 1), Color::White, DRAWMODE_NORMAL);
        // White lands as 0xFEFEFE in this format, one step below full in each channel. Pixel 1
        // lies outside the filled rectangle, so its value shows that the original pixels were
        // carried onto the new surface.
        EXPECT_EQ(DisplayHarness::Native(*image), (Pixels{0x00FEFEFE, 0x445566}));
    }
    // A surface that holds the only copy stays when its pixels cannot be read back.
    auto image = ImageOf(harness, 2, 1, pixels);
    ASSERT_TRUE(image->MakeSurface());
    image->SurfaceChanged();
    // With locking forbidden the surface cannot be read back, so DropDisplayData must keep it or
    // the pixels would be gone. Once locking is allowed, the same call reads them into memory
    // first and then releases the surface.
    image->mNoLock = true;
    image->DropDisplayData();
    ASSERT_NE(image->mSurface, nullptr);
    image->mNoLock = false;
    image->DropDisplayData();
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_NE(image->mBits, nullptr);
    EXPECT_EQ(image->mBits[1], pixels[1]);
}

TEST(DDImage, TheTwoCopiesTakeTurns)
{
    DisplayHarness harness(Testing::k888);
    ASSERT_EQ(harness.InitWindowed(), 0);
    Pixels pixels = {0xFF112233, 0xFF445566};
    auto image = ImageOf(harness, 2, 1, pixels);

    // Committing with the wish for a surface makes it; dropping the bits leaves it the authority.
    image->mWantsSurface = true;
    image->CommitBits();
    ASSERT_NE(image->mSurface, nullptr);
    image->DropMemoryBits();
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_EQ(image->GetBits()[1], pixels[1]) << "read back from the surface";

    // Changed bits release the surface; the next surface use makes it again from them.
    Pixels changed = {0xFF778899, 0xFFAABBCC};
    image->SetBits(changed.data(), 2, 1);
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_NE(image->GetSurface(), nullptr);
    EXPECT_EQ(DisplayHarness::Native(*image), (Pixels{0x778899, 0xAABBCC}));

    // A move to video memory makes a new surface there, from the same pixels.
    image->SurfaceChanged();
    // SurfaceChanged has just dropped the memory copy, so the move must read the pixels back
    // before it lets the old surface go. The new one is made only when GetSurface asks for it.
    image->SetVideoMemory(true);
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_NE(image->GetSurface(), nullptr);
    Platform::DDSURFACEDESC desc;
    desc.dwSize = Platform::kDDSurfaceDescSize;
    image->mSurface->GetSurfaceDesc(&desc);
    EXPECT_TRUE(desc.ddsCaps.dwCaps & Platform::DDSCAPS_VIDEOMEMORY);
    EXPECT_EQ(DisplayHarness::Native(*image), (Pixels{0x778899, 0xAABBCC}));

    // A change of texture flags while the surface holds the only copy keeps the pixels.
    image->SurfaceChanged();
    ASSERT_EQ(image->mBits, nullptr);
    // Changed flags release the surface as well. The assertion above makes sure that no memory
    // copy is left, so the right pixels afterwards can only have come from a read-back.
    image->SetTextureFlags(1);
    EXPECT_EQ(image->mSurface, nullptr);
    EXPECT_EQ(image->GetBits()[0], changed[0]);
    EXPECT_EQ(image->GetBits()[1], changed[1]);

    // A software draw on an adopted surface lands on that surface.
    DDImage* screen = harness.display->GetScreenImage();
    screen->SetAlphaFlags(true, false); // routes the fill to software
    screen->FillRect(Rect<int>(0, 0, 1, 1), {0, 0, 255, 255}, DRAWMODE_NORMAL);
    // An adopted surface belongs to the display, so the software result is written back into it.
    // Releasing it and making another, as for an ordinary image, would leave the display's own
    // surface without the fill.
    EXPECT_EQ(screen->mSurface, harness.display->drawSurface);
    EXPECT_EQ(DisplayHarness::Native(*screen)[0], 0x0000FFu);
}

} // namespace

// The DirectDraw stand-in: surfaces in every layout, locks, blits with colour keys, stretching
// and clipping, flip chains, display modes, presentation, GDI contexts on surfaces and the entry
// points of "ddraw.dll".
#include "platform/directdraw/DirectDraw.h"
#include "platform/directdraw/FramePresenter.h"
#include "platform/libraries/Library.h"
#include "platform/window/Desktop.h"
#include "platform/window/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace
{

using namespace Platform;

struct Layout
{
    const char* name;
    int bits;
    DWORD red, green, blue;
};

// The order matters: tests pick entry 0 for 5-6-5 and entry 2 for 32-bit pixels by index, and
// write raw values that suit those layouts. Bit counts must be whole bytes, because Read and Write
// divide them by 8 to step from pixel to pixel.
constexpr Layout kLayouts[] = {
    {"565", 16, 0xF800, 0x07E0, 0x001F},    {"555", 16, 0x7C00, 0x03E0, 0x001F},
    {"888", 32, 0xFF0000, 0xFF00, 0xFF},    {"888 blue high", 32, 0xFF, 0xFF00, 0xFF0000},
    {"24-bit", 24, 0xFF0000, 0xFF00, 0xFF},
};

// Makes a handle that is never null and belongs to no created window: 1 gives 0x1001. It serves as
// a key for SetDisplayWindow and the cooperative level. The number is widened to pointer size
// before the cast.
HWND FakeWindow(int n)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1000 + n));
}

// A DirectDraw 7 object at the normal cooperative level, removed at the end of the test.
class DirectDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests use dd without
        // checking it.
        ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr),
                  DD_OK);
        ASSERT_EQ(dd->SetCooperativeLevel(FakeWindow(1), DDSCL_NORMAL), DD_OK);
    }
    void TearDown() override
    {
        dd->Release();
        // These three calls clear state that does not live in the object, so releasing it would
        // leave an injected failure, a small desktop or the fake window's place for the next test.
        ClearDirectDrawFailures();
        ResetDesktopMode();
        RemoveDisplayWindow(FakeWindow(1));
    }

    // Returns a surface that the caller must release. The flags tell CreateSurface which fields of
    // the description count, so a new field needs its flag too. The check is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    IDirectDrawSurface7* OffScreen(int width, int height, const Layout& layout)
    {
        DDSURFACEDESC2 desc;
        desc.dwSize = kDDSurfaceDesc2Size;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.dwWidth = width;
        desc.dwHeight = height;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        desc.ddpfPixelFormat.dwSize = kDDPixelFormatSize;
        desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
        desc.ddpfPixelFormat.dwRGBBitCount = layout.bits;
        desc.ddpfPixelFormat.dwRBitMask = layout.red;
        desc.ddpfPixelFormat.dwGBitMask = layout.green;
        desc.ddpfPixelFormat.dwBBitMask = layout.blue;
        IDirectDrawSurface7* surface = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DD_OK);
        return surface;
    }

    // Gives no width or height, since a primary takes its size from the desktop or the display
    // mode. The back buffer count is flagged only when it is not zero, so the default call
    // describes a lone primary. The caller releases the result.
    IDirectDrawSurface7* Primary(DWORD caps = DDSCAPS_PRIMARYSURFACE, DWORD backBuffers = 0)
    {
        DDSURFACEDESC2 desc;
        desc.dwSize = kDDSurfaceDesc2Size;
        desc.dwFlags = DDSD_CAPS | (backBuffers ? DDSD_BACKBUFFERCOUNT : 0);
        desc.dwBackBufferCount = backBuffers;
        desc.ddsCaps.dwCaps = caps;
        IDirectDrawSurface7* surface = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DD_OK);
        return surface;
    }

    IDirectDraw7* dd = nullptr;
};

// Pixels of a surface, row by row, read through a lock.
std::vector<DWORD> Read(IDirectDrawSurface7* surface)
{
    DDSURFACEDESC2 desc;
    desc.dwSize = kDDSurfaceDesc2Size;
    EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    // Whole bytes per pixel: 2, 3 or 4 for the layouts used here.
    int bytes = desc.ddpfPixelFormat.dwRGBBitCount / 8;
    std::vector<DWORD> pixels;
    for (DWORD y = 0; y < desc.dwHeight; ++y)
        for (DWORD x = 0; x < desc.dwWidth; ++x)
        {
            // Cleared for each pixel, because a 16-bit or 24-bit pixel fills only the low two or
            // three bytes and the rest must compare as zero.
            DWORD v = 0;
            // Rows are stepped by the pitch, not by width times bytes, since a row may be padded
            // at its end.
            std::memcpy(&v, static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * bytes, bytes);
            pixels.push_back(v);
        }
    surface->Unlock(nullptr);
    return pixels;
}

// Copies raw pixel values, not colours: only the low bytes that the layout holds are stored. The
// vector must have width times height entries in row order, without padding, as its size is not
// checked. A failed lock returns from this helper only, and the calling test goes on.
void Write(IDirectDrawSurface7* surface, const std::vector<DWORD>& pixels)
{
    DDSURFACEDESC2 desc;
    desc.dwSize = kDDSurfaceDesc2Size;
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    int bytes = desc.ddpfPixelFormat.dwRGBBitCount / 8;
    for (DWORD y = 0; y < desc.dwHeight; ++y)
        for (DWORD x = 0; x < desc.dwWidth; ++x)
            std::memcpy(static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * bytes,
                        &pixels[y * desc.dwWidth + x], bytes);
    surface->Unlock(nullptr);
}

TEST_F(DirectDrawTest, SurfacesKeepTheirLayoutAndLockOnce)
{
    for (const Layout& layout : kLayouts)
    {
        SCOPED_TRACE(layout.name);
        IDirectDrawSurface7* surface = OffScreen(5, 3, layout);
        DDSURFACEDESC2 desc;
        desc.dwSize = kDDSurfaceDesc2Size;
        ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        EXPECT_EQ(desc.dwWidth, 5u);
        EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, static_cast<DWORD>(layout.bits));
        EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, layout.red);
        EXPECT_EQ(desc.ddpfPixelFormat.dwBBitMask, layout.blue);
        // A lower bound, as the pitch may include padding: five pixels need at least 10 bytes at
        // 16 bits, 15 at 24 bits and 20 at 32 bits.
        EXPECT_GE(desc.lPitch, 5 * layout.bits / 8);
        EXPECT_NE(desc.lpSurface, nullptr);
        DDSURFACEDESC2 again;
        again.dwSize = kDDSurfaceDesc2Size;
        // While the first lock is held, both a second lock and a blit must be turned away. One
        // Unlock then frees the surface and the next finds nothing to undo, which shows that
        // refused locks are not counted.
        EXPECT_EQ(surface->Lock(nullptr, &again, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
        EXPECT_EQ(surface->Blt(nullptr, surface, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
        EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
        EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);
        // A description of the other size is refused.
        IDirectDrawSurface* first = nullptr;
        ASSERT_EQ(surface->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&first)), DD_OK);
        // The older interface takes the older, differently sized description. The size field is
        // the only way for Lock to tell them apart, so it has to be checked before the description
        // is filled in.
        DDSURFACEDESC wrong;
        wrong.dwSize = kDDSurfaceDesc2Size;
        EXPECT_EQ(first->Lock(nullptr, &wrong, 0, nullptr), DDERR_INVALIDPARAMS);
        // QueryInterface handed out a reference of its own, so both pointers are released.
        first->Release();
        surface->Release();
    }
}

TEST_F(DirectDrawTest, ContextsDrawIntoTheSurfaceAndHoldItLocked)
{
    // One font serves every layout and is deleted only after the loop, when no context has it
    // selected any more.
    HFONT font = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, 0,
                             ANTIALIASED_QUALITY, 0, "Tahoma");
    for (const Layout& layout : kLayouts)
    {
        SCOPED_TRACE(layout.name);
        IDirectDrawSurface7* surface = OffScreen(24, 20, layout);
        HDC dc = nullptr;
        ASSERT_EQ(surface->GetDC(&dc), DD_OK);
        ASSERT_NE(dc, nullptr);
        HDC second = nullptr;
        EXPECT_EQ(surface->GetDC(&second), DDERR_SURFACEBUSY);
        DDSURFACEDESC2 desc;
        desc.dwSize = kDDSurfaceDesc2Size;
        EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
        EXPECT_EQ(surface->Blt(nullptr, surface, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
        // The surface is busy because of the context, not because of a lock, so Unlock has nothing
        // to release and must not end the context's hold.
        EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);

        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        // Limits drawing to the left half of the 24-pixel surface. The loop below relies on this:
        // a pixel at x 12 or beyond that is not zero means the clip was ignored.
        IntersectClipRect(dc, 0, 0, 12, 20);
        EXPECT_TRUE(TextOutW(dc, 2, 0, u"HH", 2));
        // The address of a local variable stands in as a handle the surface never gave out.
        // Refusing it must leave the real context valid, which the release on the next line
        // confirms.
        EXPECT_EQ(surface->ReleaseDC(reinterpret_cast<HDC>(&desc)), DDERR_INVALIDPARAMS);
        EXPECT_EQ(surface->ReleaseDC(dc), DD_OK);
        EXPECT_EQ(surface->ReleaseDC(dc), DDERR_INVALIDPARAMS);
        // The context is gone with its release.
        EXPECT_FALSE(TextOutW(dc, 2, 0, u"H", 1));

        const std::vector<DWORD> pixels = Read(surface);
        // All channel bits together are white in any layout: 0xFFFF in 5-6-5, but 0x7FFF in 5-5-5,
        // where the top bit belongs to no channel.
        const DWORD white = layout.red | layout.green | layout.blue;
        int full = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 24; ++x)
            {
                const DWORD pixel = pixels[y * 24 + x];
                // Counts only fully white pixels. The text is antialiased, so its edges may be
                // grey, and the low bound of five avoids depending on the exact shape of the
                // letters.
                full += pixel == white;
                if (x >= 12)
                {
                    EXPECT_EQ(pixel, 0u) << x << "," << y;
                }
            }
        EXPECT_GT(full, 5);
        surface->Release();
    }
    DeleteObject(font);
}

TEST_F(DirectDrawTest, AFailedContextLeavesTheSurfaceFree)
{
    IDirectDrawSurface7* surface = OffScreen(4, 4, kLayouts[0]);
    // Makes the next GetDC fail on purpose. The handle starts as 1 so that the test can see it
    // being set to null by the failing call.
    FailDirectDrawCall("GetDC", DDERR_SURFACELOST);
    HDC dc = reinterpret_cast<HDC>(1);
    EXPECT_EQ(surface->GetDC(&dc), DDERR_SURFACELOST);
    EXPECT_EQ(dc, nullptr);
    EXPECT_EQ(surface->GetDC(nullptr), DDERR_INVALIDPARAMS);
    DDSURFACEDESC2 desc;
    desc.dwSize = kDDSurfaceDesc2Size;
    // A lock that succeeds here proves that neither the injected failure nor the null argument
    // left the surface marked as busy.
    EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    surface->Unlock(nullptr);
    // Released with its context still out, the surface takes the context with it.
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    surface->Release();
    EXPECT_FALSE(TextOutW(dc, 0, 0, u"a", 1));
}

TEST_F(DirectDrawTest, BltCopiesStretchesAndSkipsTheSourceKey)
{
    for (const Layout& layout : kLayouts)
    {
        SCOPED_TRACE(layout.name);
        IDirectDrawSurface7* source = OffScreen(2, 2, layout);
        IDirectDrawSurface7* dest = OffScreen(4, 4, layout);
        // The small values are stored as raw pixels and fit in the low byte of each layout, so the
        // same expected numbers hold for all of them.
        Write(source, {0x11, 0x22, 0x33, 0x44});
        Write(dest, std::vector<DWORD>(16, 0x55));

        RECT whole{0, 0, 4, 4};
        ASSERT_EQ(dest->Blt(&whole, source, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        // Each source pixel becomes a 2 x 2 block with no mixing between neighbours: stretching
        // here repeats pixels, unlike the filtered scaling of presented frames.
        EXPECT_EQ(Read(dest), (std::vector<DWORD>{0x11, 0x11, 0x22, 0x22, 0x11, 0x11, 0x22, 0x22, 0x33, 0x33,
                                                  0x44, 0x44, 0x33, 0x33, 0x44, 0x44}));

        // Low and high ends are equal, so exactly one value is transparent.
        DDCOLORKEY key{0x22, 0x22};
        ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
        Write(dest, std::vector<DWORD>(16, 0x55));
        RECT corner{1, 1, 3, 3};
        ASSERT_EQ(dest->Blt(&corner, source, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
        // The corner rectangle excludes its right and bottom edges, so it covers (1,1) to (2,2) at
        // the source's own size. With four pixels a row, 0x11 lands at 1*4+1 = 5, 0x33 at 9 and
        // 0x44 at 10. Index 6 would receive the key 0x22 and keeps 0x55.
        std::vector<DWORD> keyed(16, 0x55);
        keyed[5] = 0x11;
        keyed[9] = 0x33;
        keyed[10] = 0x44;
        EXPECT_EQ(Read(dest), keyed);
        source->Release();
        dest->Release();
    }
}

TEST_F(DirectDrawTest, BltRefusesWhatIsOutsideOrMismatched)
{
    IDirectDrawSurface7* source = OffScreen(4, 4, kLayouts[0]);
    IDirectDrawSurface7* dest = OffScreen(4, 4, kLayouts[0]);
    IDirectDrawSurface7* other = OffScreen(4, 4, kLayouts[2]);
    RECT inside{0, 0, 2, 2};
    // Reaches to 5 on a 4 x 4 surface. With no clipper set, such a rectangle is refused as a
    // destination and as a source instead of being cut to fit.
    RECT beyond{3, 3, 5, 5};
    // Left equals right, so it has no area; that counts as an error and not as a blit that does
    // nothing.
    RECT empty{1, 1, 1, 2};
    EXPECT_EQ(dest->Blt(&beyond, source, &inside, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    EXPECT_EQ(dest->Blt(&inside, source, &beyond, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    EXPECT_EQ(dest->Blt(&empty, source, &inside, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    // Blits do not convert: a 32-bit source into a 5-6-5 destination is refused even though the
    // sizes match.
    EXPECT_EQ(dest->Blt(nullptr, other, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPIXELFORMAT);
    EXPECT_EQ(dest->Blt(nullptr, source, nullptr, DDBLT_KEYSRC, nullptr), DDERR_NOCOLORKEY);
    DDBLTFX wrongSize;
    wrongSize.dwSize = 99;
    EXPECT_EQ(dest->Blt(nullptr, source, nullptr, DDBLT_WAIT, &wrongSize), DDERR_INVALIDPARAMS);
    for (auto* surface : {source, dest, other})
        surface->Release();
}

TEST_F(DirectDrawTest, ClipperCutsPrimaryBlitsToTheWindow)
{
    SetDesktopMode(DesktopMode{64, 48, 16, 0xF800, 0x07E0, 0x001F, 60});
    // The client area covers x 40 to 55 and y 20 to 27 of the 64 x 48 desktop; the pixel checks
    // below sit on and just past these edges.
    SetDisplayWindow(FakeWindow(1), DisplayWindow{40, 20, 16, 8, nullptr});
    IDirectDrawSurface7* primary = Primary();
    DDSURFACEDESC2 desc;
    desc.dwSize = kDDSurfaceDesc2Size;
    ASSERT_EQ(primary->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.dwWidth, 64u) << "a windowed primary is the whole desktop";

    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
    ASSERT_EQ(clipper->SetHWnd(0, FakeWindow(1)), DD_OK);
    ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
    // The test gives up its reference at once, so the blit below also shows that the primary keeps
    // the clipper alive by itself.
    clipper->Release();

    IDirectDrawSurface7* source = OffScreen(32, 32, kLayouts[0]);
    Write(source, std::vector<DWORD>(32 * 32, 0xFFFF));
    // Half of it falls outside the desktop: only the part on the window is drawn.
    RECT dest{48, 16, 80, 48};
    ASSERT_EQ(primary->Blt(&dest, source, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    std::vector<DWORD> pixels = Read(primary);
    auto at = [&](int x, int y) { return pixels[y * 64 + x]; };
    EXPECT_EQ(at(48, 20), 0xFFFFu);
    EXPECT_EQ(at(55, 27), 0xFFFFu);
    EXPECT_EQ(at(56, 27), 0u) << "right of the window";
    EXPECT_EQ(at(50, 28), 0u) << "below the window";
    EXPECT_EQ(at(50, 19), 0u) << "above the window";
    // Reading from outside the desktop fails.
    RECT offDesktop{60, 40, 70, 48};
    RECT local{0, 0, 10, 8};
    EXPECT_EQ(source->Blt(&local, primary, &offDesktop, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);

    // The frame shown is the window's client area, widened to 8 bits a channel.
    PresentedFrame frame = GetLastPresentedFrame();
    ASSERT_EQ(frame.width, 16);
    ASSERT_EQ(frame.height, 8);
    // Frame pixels count from the client area's corner: index 0 is desktop (40,20), left of the
    // blit, and index 8 is desktop (48,20), its first drawn pixel. The alpha byte is 0xFF even for
    // black.
    EXPECT_EQ(frame.pixels[0], 0xFF000000u);
    EXPECT_EQ(frame.pixels[8], 0xFFFFFFFFu);
    source->Release();
    primary->Release();
}

TEST_F(DirectDrawTest, FullScreenFlipShowsTheBackBuffer)
{
    SetDesktopMode(DesktopMode{1280, 800, 32, 0xFF0000, 0xFF00, 0xFF, 60});
    // Changing the mode needs the exclusive level, so the same kind of call is first refused and
    // then accepted after SetCooperativeLevel. The order of these steps is what is being tested.
    EXPECT_EQ(dd->SetDisplayMode(320, 240, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
    ASSERT_EQ(dd->SetCooperativeLevel(FakeWindow(1), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    EXPECT_EQ(dd->SetDisplayMode(320, 240, 8, 0, 0), DDERR_INVALIDMODE);
    // A tiny mode keeps the whole back buffer to eight pixels, which can be written out and
    // compared in full.
    ASSERT_EQ(dd->SetDisplayMode(4, 2, 16, 0, 0), DD_OK);
    IDirectDrawSurface7* primary = Primary(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1);
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER};
    IDirectDrawSurface7* back = nullptr;
    ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
    DDPIXELFORMAT format;
    format.dwSize = kDDPixelFormatSize;
    ASSERT_EQ(back->GetPixelFormat(&format), DD_OK);
    EXPECT_EQ(format.dwGBitMask, 0x07E0u) << "a 16-bit mode on a 32-bit desktop is 5-6-5";

    Write(back, {0xF800, 0x07E0, 0x001F, 0xFFFF, 0, 0x8410, 0xF800, 0x07E0});
    // The count is compared with its earlier value and not with a fixed number, as presented
    // frames of previous tests may already be in it.
    int before = GetLastPresentedFrame().count;
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    PresentedFrame frame = GetLastPresentedFrame();
    EXPECT_EQ(frame.count, before + 1);
    ASSERT_EQ(frame.width, 4);
    // The mixed value 0x8410 holds red 16, green 32 and blue 16. Widened to 8 bits by repeating
    // the top bits below, 16 becomes 128 + 4 = 0x84 and 32 becomes 128 + 2 = 0x82, hence
    // 0xFF848284.
    EXPECT_EQ(frame.pixels, (std::vector<std::uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                                                        0xFF000000, 0xFF848284, 0xFFFF0000, 0xFF00FF00}));
    EXPECT_EQ(Read(back), std::vector<DWORD>(8, 0)) << "the old front is the new back buffer";
    back->Release();
    primary->Release();
}

// A frame fills as much of its window as its shape allows, centred between black bars.
TEST(FramePlacement, FramesAreScaledToFitAndCentred)
{
    struct Case
    {
        int frameWidth, frameHeight, outputWidth, outputHeight;
        FramePlace place;
    };
    // The smaller of the two ratios sets the scale. For 1280 x 1024 that is 1.6, giving 1280 x 960
    // and bars of (1024 - 960) / 2 = 32. For 500 x 700 the height is 375 and the bar 162.5, which
    // is rounded down to 162.
    const Case cases[] = {
        {800, 600, 800, 600, {0, 0, 800, 600}},      {800, 600, 1280, 1024, {0, 32, 1280, 960}},
        {800, 600, 1920, 1080, {240, 0, 1440, 1080}}, {800, 600, 500, 700, {0, 162, 500, 375}},
        {800, 600, 400, 300, {0, 0, 400, 300}},       {1920, 1080, 1920, 1080, {0, 0, 1920, 1080}},
    };
    for (const Case& c : cases)
    {
        const FramePlace place = PlaceFrame(c.frameWidth, c.frameHeight, c.outputWidth, c.outputHeight);
        EXPECT_EQ(place.x, c.place.x) << c.outputWidth << " x " << c.outputHeight;
        EXPECT_EQ(place.y, c.place.y) << c.outputWidth << " x " << c.outputHeight;
        EXPECT_EQ(place.width, c.place.width) << c.outputWidth << " x " << c.outputHeight;
        EXPECT_EQ(place.height, c.place.height) << c.outputWidth << " x " << c.outputHeight;
    }
}

// A window scaled from the frame is given only what changed: the part scaled into the last
// picture must give the picture of the whole frame scaled, to the last pixel, whatever the scale,
// the part and its place (at the frame's edges the filter holds on the edge pixels).
TEST(FramePlacement, APartScaledMeetsTheWholeFrameScaled)
{
    struct Case
    {
        int outputWidth, outputHeight;
        FramePart part;
    };
    // The 40 x 30 frame is enlarged without bars, enlarged with bars above and below or at the
    // sides, and finally shrunk. The parts include single pixels in opposite corners and strips
    // across the full width and height, where the filter's taps are held at the edge.
    const Case cases[] = {
        {64, 48, {13, 7, 9, 6}},  {67, 53, {13, 7, 9, 6}},  {67, 53, {0, 0, 1, 1}}, {67, 53, {39, 29, 1, 1}},
        {67, 53, {0, 10, 40, 3}}, {101, 40, {5, 0, 3, 30}}, {27, 19, {10, 10, 12, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.outputWidth << " x " << c.outputHeight << ", part at "
                                          << c.part.x << ", " << c.part.y);
        PresentedFrame frame;
        frame.width = 40;
        frame.height = 30;
        // The multiplier wraps in unsigned arithmetic and gives neighbouring pixels unrelated
        // colours, so a filter reading the wrong neighbour shows up. The shift leaves 24 bits,
        // keeping the alpha at 0xFF.
        for (int i = 0; i < 40 * 30; ++i)
            frame.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8));
        const FramePlace placed = PlaceFrame(40, 30, c.outputWidth, c.outputHeight);
        const FramePart whole{0, 0, 40, 30};
        std::vector<std::uint32_t> shown(static_cast<std::size_t>(c.outputWidth) * c.outputHeight, 0);
        ScaleFramePart(frame, placed, whole, shown.data(), c.outputWidth);

        // Flipping all colour bits guarantees that each pixel of the part really changes.
        for (int y = c.part.y; y < c.part.y + c.part.height; ++y)
            for (int x = c.part.x; x < c.part.x + c.part.width; ++x)
                frame.pixels[y * 40 + x] ^= 0x00FFFFFFu;
        // More must be rewritten than the part's own scaled area, because output pixels beside it
        // also mix it in. From 40 to 64 columns, output column 20 sits at 20.5 * 0.625 - 0.5 =
        // 12.31 and so reads frame columns 12 and 13: a part starting at 13 already affects it.
        const FramePart written = ScaleFramePart(frame, placed, c.part, shown.data(), c.outputWidth);
        EXPECT_GE(written.x, placed.x);
        EXPECT_LE(written.x + written.width, placed.x + placed.width);
        std::vector<std::uint32_t> fresh(shown.size(), 0);
        ScaleFramePart(frame, placed, whole, fresh.data(), c.outputWidth);
        // Mismatches are counted and checked once, so a broken case gives one failure instead of
        // thousands. The bars start as zero in both pictures and compare equal if left alone.
        int wrong = 0;
        for (std::size_t i = 0; i < shown.size(); ++i)
            wrong += shown[i] != fresh[i];
        EXPECT_EQ(wrong, 0);
    }
}

TEST(FramePlacement, TheDifferingPartBoundsEveryChangedPixel)
{
    const std::vector<std::uint32_t> before(6 * 4, 0xFF102030u);
    EXPECT_EQ(DifferingPart(before, before, 6, 4).width, 0) << "the same frame";
    std::vector<std::uint32_t> after = before;
    // The changes are at (4,1) and (1,2), so the left edge comes from one and the right edge from
    // the other. The box runs over columns 1 to 4 and rows 1 to 2.
    after[1 * 6 + 4] = 0xFFFFFFFFu;
    after[2 * 6 + 1] = 0xFF000000u;
    const FramePart part = DifferingPart(before, after, 6, 4);
    EXPECT_EQ(part.x, 1);
    EXPECT_EQ(part.y, 1);
    EXPECT_EQ(part.width, 4);
    EXPECT_EQ(part.height, 2);
    after = before;
    // First and last pixel together must give the whole frame, which catches a search that stops
    // short of either end.
    after[0] = after[6 * 4 - 1] = 0;
    const FramePart corners = DifferingPart(before, after, 6, 4);
    EXPECT_EQ(corners.width * corners.height, 6 * 4);
}

// Changes far apart down the frame are shown as parts of their own; changes near each other as
// one; and every changed pixel lies in a part.
TEST(FramePlacement, ChangesFarApartAreShownApart)
{
    constexpr int kWidth = 120, kHeight = 200;
    const std::vector<std::uint32_t> before(kWidth * kHeight, 0xFF102030u);
    std::vector<std::uint32_t> after = before;
    auto change = [&](int x, int y) { after[y * kWidth + x] ^= 0x00FFFFFFu; };
    // The first three changes lie in rows 2, 4 and 20 and are joined, spanning columns 3 to 110.
    // Rows 170 and 190 form the second part, after a gap of 149 unchanged rows. Its width of 6
    // shows that each part is bounded by its own columns.
    change(3, 2);
    change(110, 4);
    change(60, 20);
    change(40, 170);
    change(45, 190);
    const std::vector<FramePart> parts = DifferingParts(before, after, kWidth, kHeight);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].x, 3);
    EXPECT_EQ(parts[0].y, 2);
    EXPECT_EQ(parts[0].width, 108);
    EXPECT_EQ(parts[0].height, 19);
    EXPECT_EQ(parts[1].x, 40);
    EXPECT_EQ(parts[1].y, 170);
    EXPECT_EQ(parts[1].width, 6);
    EXPECT_EQ(parts[1].height, 21);
    EXPECT_TRUE(DifferingParts(before, before, kWidth, kHeight).empty());

    // Scattered changes, in frames big enough to be compared on several threads.
    constexpr int kBig = 800;
    std::vector<std::uint32_t> big(kBig * kBig, 0), changed = big;
    // A fixed seed repeats the same positions on each run. The low bits of this kind of generator
    // repeat quickly, so they are shifted away before the remainder is taken. Hitting a position
    // twice does no harm.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 300; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        changed[(seed >> 8) % changed.size()] = 1;
    }
    const std::vector<FramePart> scattered = DifferingParts(big, changed, kBig, kBig);
    int outside = 0;
    for (int y = 0; y < kBig; ++y)
        for (int x = 0; x < kBig; ++x)
        {
            if (big[y * kBig + x] == changed[y * kBig + x])
                continue;
            bool inside = false;
            // Only coverage is checked, not the number of parts or their sizes; parts may hold
            // unchanged pixels, but no change may lie outside them.
            for (const FramePart& p : scattered)
                inside = inside || (x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height);
            outside += !inside;
        }
    EXPECT_EQ(outside, 0);
}

// Leaves all messages to the default handling, so the size seen by the test comes from the mode
// change and not from the window's own code.
LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// A full-screen window shows the display mode that the program set, scaled over the whole
// desktop: its client area takes the mode's size (as the exclusive window covers the new mode's
// screen) and the pointer on the desktop counts in the mode's pixels.
TEST_F(DirectDrawTest, AFullScreenModeIsTheWindowsSizeAndThePointersPixels)
{
    WNDCLASSEXW windowClass;
    windowClass.lpfnWndProc = PlainProc;
    windowClass.lpszClassName = u"FullScreenTest";
    RegisterClassExW(&windowClass);
    HWND window = CreateWindowExW(WS_EX_TOPMOST, u"FullScreenTest", u"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    // The window was created as 800 x 600, so a client area of 640 x 480 can only come from this
    // call.
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 32, 0, 0), DD_OK);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);

    IDirectDrawSurface7* primary = Primary(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(GetLastPresentedFrame().width, 640);

    // The SDL window is the desktop's size; its middle is the mode's middle, its last pixel the
    // mode's last.
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(GetSdlWindow(window), &width, &height);
    // The real desktop's size is not known in advance, so the expected points are worked out from
    // the same placement that shows the frame, bars included.
    const FramePlace place = PlaceFrame(640, 480, width, height);
    const POINT middle = WindowPointToFrame(window, width, height, POINT{width / 2, height / 2});
    EXPECT_EQ(middle.x, 320);
    EXPECT_EQ(middle.y, 240);
    const POINT last =
        WindowPointToFrame(window, width, height, POINT{place.x + place.width - 1, place.y + place.height - 1});
    EXPECT_EQ(last.x, 639);
    EXPECT_EQ(last.y, 479);
    primary->Release();
    // The object is moved off the real window before that window is destroyed, so that TearDown
    // does not release it while it still refers to a dead handle.
    ASSERT_EQ(dd->SetCooperativeLevel(FakeWindow(1), DDSCL_NORMAL), DD_OK);
    DestroyWindow(window);
}

TEST_F(DirectDrawTest, AnotherThreadsChangeWaitsForThePresentingThread)
{
    SetDesktopMode(DesktopMode{8, 8, 32, 0xFF0000, 0xFF00, 0xFF, 60});
    SetDisplayWindow(FakeWindow(1), DisplayWindow{0, 0, 8, 8, nullptr});
    IDirectDrawSurface7* primary = Primary();
    IDirectDrawSurface7* dot = OffScreen(1, 1, kLayouts[2]);
    Write(dot, {0x123456});
    int before = GetLastPresentedFrame().count;
    // The blit must succeed on this thread without showing anything. Joining before the count is
    // read makes the comparison below free of races.
    std::thread cursor([&] {
        RECT at{2, 3, 3, 4};
        EXPECT_EQ(primary->Blt(&at, dot, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        EXPECT_FALSE(PresentChangedPrimary()) << "only the presenting thread shows frames";
    });
    cursor.join();
    EXPECT_EQ(GetLastPresentedFrame().count, before);
    // The first call shows the waiting change and reports it; the second finds nothing left. The
    // dot covers only (2,3), which is index 3 * 8 + 2 because the window starts at the desktop's
    // corner.
    EXPECT_TRUE(PresentChangedPrimary());
    EXPECT_FALSE(PresentChangedPrimary()) << "nothing changed since";
    PresentedFrame frame = GetLastPresentedFrame();
    EXPECT_EQ(frame.count, before + 1);
    EXPECT_EQ(frame.pixels[3 * 8 + 2], 0xFF123456u);
    dot->Release();
    primary->Release();
}

// A frame is written into the storage of the frame before last, and only where the primary
// changed since that one: every frame shown must still be the whole window as the primary holds
// it, through blits that each change a part, writes through a lock, another thread's blit and a
// window that moves.
TEST_F(DirectDrawTest, EveryPresentedFrameIsTheWholeWindowWhenOnlyChangesAreCopied)
{
    SetDesktopMode(DesktopMode{24, 12, 32, 0xFF0000, 0xFF00, 0xFF, 60});
    DisplayWindow window{2, 1, 16, 8, nullptr};
    SetDisplayWindow(FakeWindow(1), window);
    IDirectDrawSurface7* primary = Primary();
    IDirectDrawSurface7* dot = OffScreen(3, 2, kLayouts[2]);
    // The primary is read through a copy: unlocking it would show it whole.
    IDirectDrawSurface7* copy = OffScreen(24, 12, kLayouts[2]);
    // Compares the last frame with the part of the primary under the window. The window is
    // captured by reference, so the check follows its later move. A failed ASSERT leaves only this
    // lambda, not the test.
    auto expectShown = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(copy->Blt(nullptr, primary, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        const std::vector<DWORD> desktop = Read(copy);
        const PresentedFrame frame = GetLastPresentedFrame();
        ASSERT_EQ(frame.width, window.clientWidth);
        ASSERT_EQ(frame.height, window.clientHeight);
        int wrong = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                wrong += frame.pixels[y * frame.width + x] !=
                         (desktop[(y + window.clientY) * 24 + x + window.clientX] | 0xFF000000u);
        EXPECT_EQ(wrong, 0);
    };
    auto blit = [&](LONG x, LONG y, DWORD colour) {
        Write(dot, std::vector<DWORD>(6, colour));
        RECT at{x, y, x + 3, y + 2};
        ASSERT_EQ(primary->Blt(&at, dot, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    };
    blit(2, 1, 0x101010);
    expectShown("first frame");
    blit(4, 2, 0x202020);
    expectShown("a part");
    // The storage now holds the first frame, which lacks both parts.
    blit(12, 6, 0x303030);
    expectShown("another part, far from the first");
    // If two storages alternate, this frame goes into that of the second one, which lacks the
    // previous blit at this same place as well as the new one.
    blit(12, 6, 0x404040);
    expectShown("the same part again");
    // The window ends at column 17 and row 8, so this blit changes the primary but must leave the
    // shown picture as it was.
    blit(20, 10, 0x505050);
    expectShown("a part off the window");

    ASSERT_EQ(copy->Blt(nullptr, primary, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    std::vector<DWORD> desktop = Read(copy);
    // Changes the single pixel (9,3), inside the window, in an otherwise identical desktop. A lock
    // does not say which pixels were written, so the frame has to pick it up without a blit's
    // rectangle.
    desktop[3 * 24 + 9] = 0xABCDEF;
    Write(primary, desktop);
    expectShown("a write through a lock");
    blit(6, 4, 0x606060);
    expectShown("a part after the lock");

    std::thread other([&] { blit(8, 5, 0x707070); });
    other.join();
    EXPECT_TRUE(PresentChangedPrimary());
    expectShown("another thread's part");

    // After the move each frame pixel stands for another desktop pixel, so copying only the
    // blitted part would leave an old picture around it. The second blit below matters too: its
    // storage may also date from before the move.
    window.clientX = 5;
    window.clientY = 3;
    SetDisplayWindow(FakeWindow(1), window);
    blit(6, 4, 0x808080);
    expectShown("a part after the window moved");
    blit(14, 8, 0x909090);
    expectShown("the next part");
    copy->Release();
    dot->Release();
    primary->Release();
}

TEST_F(DirectDrawTest, MonitorFrequencyAndInjectedFailures)
{
    DWORD hz = 0;
    SetDesktopMode(DesktopMode{640, 480, 32, 0xFF0000, 0xFF00, 0xFF, 75});
    ASSERT_EQ(dd->GetMonitorFrequency(&hz), DD_OK);
    EXPECT_EQ(hz, 75u);
    // A rate of 0 in the desktop mode is answered with an error instead of being passed on as a
    // frequency.
    SetDesktopMode(DesktopMode{640, 480, 32, 0xFF0000, 0xFF00, 0xFF, 0});
    EXPECT_EQ(dd->GetMonitorFrequency(&hz), DDERR_UNSUPPORTED);

    // The last argument lets one call through first: OffScreen succeeds, the next CreateSurface
    // fails and leaves its output null, and the one after that works again.
    FailDirectDrawCall("CreateSurface", DDERR_OUTOFVIDEOMEMORY, 1);
    IDirectDrawSurface7* first = OffScreen(2, 2, kLayouts[0]);
    DDSURFACEDESC2 desc;
    desc.dwSize = kDDSurfaceDesc2Size;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = desc.dwHeight = 2;
    IDirectDrawSurface7* second = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &second, nullptr), DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(dd->CreateSurface(&desc, &second, nullptr), DD_OK) << "a failure happens once";
    first->Release();
    second->Release();
}

TEST(DirectDrawLibrary, EntryPointsAreBuiltIn)
{
    HMODULE module = LoadLibraryA("ddraw.dll");
    ASSERT_NE(module, nullptr);
    auto create = reinterpret_cast<DirectDrawCreateFunc>(GetProcAddress(module, "DirectDrawCreate"));
    auto createEx = reinterpret_cast<DirectDrawCreateExFunc>(GetProcAddress(module, "DirectDrawCreateEx"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(createEx, nullptr);
    IDirectDraw* dd = nullptr;
    ASSERT_EQ(create(nullptr, &dd, nullptr), DD_OK);
    IDirectDraw7* dd7 = nullptr;
    ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&dd7)), DD_OK);
    // Both interfaces share one reference count: releasing the newer one leaves 1 for the older
    // pointer, and only the second release reaches 0.
    EXPECT_EQ(dd7->Release(), 1u);
    EXPECT_EQ(dd->Release(), 0u);
    GUID someDriver{1};
    EXPECT_NE(create(&someDriver, &dd, nullptr), DD_OK);
    FreeLibrary(module);
}

TEST(DirectDrawVideoMemory, TheVersionFourInterfaceAnswersAsVersionSeven)
{
    // No surface is created in this test, so the free amount must equal the total.
    SetVideoMemorySize(1000);
    IDirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    IDirectDraw4* dd4 = nullptr;
    ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4)), DD_OK);
    EXPECT_EQ(dd->Release(), 1u);
    DDSCAPS2 caps;
    caps.dwCaps = DDSCAPS_LOCALVIDMEM;
    DWORD total = 0;
    DWORD free = 0;
    EXPECT_EQ(dd4->GetAvailableVidMem(&caps, &total, &free), DD_OK);
    EXPECT_EQ(total, 1000u);
    EXPECT_EQ(free, 1000u);
    EXPECT_EQ(dd4->Release(), 0u);
    // This test does not use the fixture, so it has to reset the size itself before later tests
    // run.
    SetVideoMemorySize(0);
}

} // namespace

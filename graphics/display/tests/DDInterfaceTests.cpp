// The display: set-up windowed and full screen with its format fields, saturation tables,
// refresh rate and result codes; presentation of a frame with a colour-keyed image and the
// software cursor; the cursor moved by another thread and near the screen's edge.
#include "graphics/display/tests/support/DisplayHarness.h"
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/images/MemoryImage.h"
#include "platform/directdraw/FramePresenter.h"
#include "platform/libraries/Library.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{

using Testing::DisplayHarness;
using Vesk::Color;
using Vesk::DDInterface;
using Vesk::DRAWMODE_NORMAL;
using Vesk::Rect;
using Pixels = std::vector<std::uint32_t>;

// Drives a display on a simulated desktop and compares result codes, public fields and whole
// presented frames with exact values. The plain tests build a harness, adjust the desktop, library
// or application, and then call Init, where those settings take effect. The fixture tests draw
// into the screen image, present it with Redraw or a cursor move, and read the last presented
// frame back. Desktop mode, armed failures and the registered ddraw.dll outlive a single display,
// so the harness destructor or the test itself puts them back.
TEST(DDInterface, FormatFieldsAndSaturationTablesFollowThePrimary)
{
    // A table has one entry for each possible sum of two channel values: 2 * 63 + 1 = 127 for the
    // 6-bit green of 565, 2 * 255 + 1 = 511 for 8 bits.
    struct Case
    {
        Testing::SurfaceFormat format;
        int bits[3];
        int shifts[3];
        std::size_t tables[3];
        bool rgbOrder;
    };
    const Case cases[] = {{Testing::k888, {8, 8, 8}, {16, 8, 0}, {511, 511, 511}, true},
                          {Testing::k565, {5, 6, 5}, {11, 5, 0}, {63, 127, 63}, true},
                          {Testing::kBgr, {8, 8, 8}, {0, 8, 16}, {511, 511, 511}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format.name);
        DisplayHarness harness(c.format);
        ASSERT_EQ(harness.InitWindowed(), Vesk::RESULT_OK);
        DDInterface& d = *harness.display;
        EXPECT_TRUE(d.initialized);
        EXPECT_EQ(d.mBitsPerPixel, c.format.bits);
        EXPECT_EQ((std::vector<int>{d.mRedBits, d.mGreenBits, d.mBlueBits}),
                  (std::vector<int>{c.bits[0], c.bits[1], c.bits[2]}));
        EXPECT_EQ((std::vector<int>{d.mRedShift, d.mGreenShift, d.mBlueShift}),
                  (std::vector<int>{c.shifts[0], c.shifts[1], c.shifts[2]}));
        EXPECT_EQ(d.redAddTable.size(), c.tables[0]);
        EXPECT_EQ(d.greenAddTable.size(), c.tables[1]);
        EXPECT_EQ(d.blueAddTable.size(), c.tables[2]);
        // Small sums come back unchanged and the largest is held at the channel's maximum: index
        // 126 gives 63 for 565.
        EXPECT_EQ(d.greenAddTable[3], 3);
        EXPECT_EQ(d.greenAddTable.back(), (1 << c.bits[1]) - 1);
        EXPECT_EQ(Vesk::gSurfaceRgbOrder.load(), c.rgbOrder);
        EXPECT_EQ(harness.app.drawOffset, Rect<int>(0, 0, 32, 16));
    }
}

TEST(DDInterface, ADesktopOfAnotherDepthIsRefused)
{
    DisplayHarness harness(Testing::SurfaceFormat{"24-bit", 24, 0xFF0000, 0xFF00, 0xFF});
    // The text set beforehand shows that this refusal returns its code without touching errorText,
    // unlike a failed DirectDraw call, which overwrites it.
    harness.display->errorText = "earlier";
    EXPECT_EQ(harness.InitWindowed(), Vesk::RESULT_INVALID_COLORDEPTH);
    EXPECT_EQ(harness.display->errorText, "earlier");
    EXPECT_FALSE(harness.display->initialized);
    EXPECT_FALSE(harness.display->Redraw(nullptr));
}

TEST(DDInterface, ResultNames)
{
    const std::pair<int, const char*> names[] = {
        {0, "RESULT_OK"},
        {1, "RESULT_FAIL"},
        {2, "RESULT_DD_CREATE_FAIL"},
        {3, "RESULT_SURFACE_FAIL"},
        {4, "RESULT_EXCLUSIVE_FAIL"},
        {5, "RESULT_DISPCHANGE_FAIL"},
        {6, "RESULT_INVALID_COLORDEPTH"},
        {7, "RESULT_UNKNOWN"},
        {-1, "RESULT_UNKNOWN"},
    };
    for (auto [code, name] : names)
        EXPECT_EQ(DDInterface::ResultToString(code), name) << code;
}

TEST(DDInterface, RefreshRateIsKeptBetween60And100)
{
    struct Case
    {
        int monitor;
        int rate;
        int frameTime;
        bool broken;
    };
    // frameTime is in whole milliseconds, 1000 / rate with the fraction dropped: 75 gives 13, 60
    // gives 16. A rate moved to a limit also sets vsyncBroken, and a reported 0 is raised to 60
    // like 50 is.
    const Case cases[] = {{50, 60, 16, true}, {120, 100, 10, true}, {75, 75, 13, false}, {0, 60, 16, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.monitor);
        DisplayHarness harness(Testing::k888);
        // The harness constructor has already set a 60 Hz desktop, so the case's mode must replace
        // it after construction and before Init.
        Platform::SetDesktopMode(Platform::DesktopMode{64, 48, 32, 0xFF0000, 0xFF00, 0xFF, c.monitor});
        ASSERT_EQ(harness.InitWindowed(), Vesk::RESULT_OK);
        EXPECT_EQ(harness.display->refreshRate, c.rate);
        EXPECT_EQ(harness.display->frameTime, c.frameTime);
        EXPECT_EQ(harness.app.vsyncBroken, c.broken);
    }
}

TEST(DDInterface, FullScreenModeAndWidescreenPresentation)
{
    // Both passes ask for 800 x 600 on a 1280 x 800 desktop. Software switches to the
    // application's size and fills it, while 3D has to fit the frame into the desktop's size.
    for (bool threeD : {false, true})
    {
        SCOPED_TRACE(threeD ? "3D" : "software");
        DisplayHarness harness(Testing::k888, 800, 600, 0, 0, 1280, 800);
        harness.app.fullScreenBits = 32;
        harness.display->is3D = threeD;
        int result = harness.display->Init(Testing::TestWindow(), false);
        DDInterface& d = *harness.display;
        if (!threeD)
        {
            ASSERT_EQ(result, Vesk::RESULT_OK);
            EXPECT_FALSE(d.widescreen);
            EXPECT_EQ(d.displayWidth, 800);
            EXPECT_EQ(d.presentationRect, Rect<int>(0, 0, 800, 600));
            continue;
        }
        // The display mode is the desktop's and the frame is centred on it, the borders black.
        EXPECT_TRUE(d.widescreen);
        EXPECT_EQ(d.displayWidth, 1280);
        EXPECT_EQ(d.displayHeight, 800);
        // Height limits the fit: 800 * 800 / 600 gives a width of 1066, and (1280 - 1066) / 2
        // leaves 107 columns on the left.
        EXPECT_EQ(d.presentationRect, Rect<int>(107, 0, 1066, 800));
        Platform::DDSURFACEDESC desc;
        desc.dwSize = Platform::kDDSurfaceDescSize;
        ASSERT_NE(d.primarySurface, nullptr);
        d.primarySurface->GetSurfaceDesc(&desc);
        EXPECT_EQ(desc.dwWidth, 1280u);
        // The renderer's device runs on the drawing surface.
        EXPECT_EQ(result, Vesk::RESULT_OK) << d.errorText;
        EXPECT_NE(d.renderer->device, nullptr);
    }
}

TEST(DDInterface, EachFailedStepReturnsItsCodeAndText)
{
    // skip is the number of calls of the operation let through before one fails. For
    // CreateSurface, 0 hits the primary, 1 the drawing surface and 3 the cursor area, so
    // reordering the surfaces in Init shifts these numbers.
    struct Case
    {
        const char* operation;
        int skip;
        bool windowed;
        int result;
        const char* text;
    };
    const Case cases[] = {
        {"DirectDrawCreateEx", 0, true, 2, "DirectDrawCreateEx: DDERR_INVALIDPARAMS"},
        {"CreateSurface", 0, true, 3, "CreateSurface Windowed Primary: DDERR_INVALIDPARAMS"},
        {"CreateSurface", 1, true, 3, "CreateSurface Windowed DrawSurface: DDERR_INVALIDPARAMS"},
        {"CreateClipper", 0, true, 1, "CreateClipper Windowed: DDERR_INVALIDPARAMS"},
        {"CreateSurface", 3, true, 3, "CreateSurface NewCursorArea: DDERR_INVALIDPARAMS"},
        {"SetCooperativeLevel", 0, false, 4, "SetCooperativeLevel FullScreen: DDERR_INVALIDPARAMS"},
        {"SetDisplayMode", 0, false, 5, "SetDisplayMode FullScreen: DDERR_INVALIDPARAMS"},
        {"GetAttachedSurface", 0, false, 3, "GetAttachedSurface: DDERR_INVALIDPARAMS"},
        {"CreateClipper", 0, false, 1, "CreateClipper FullScreen: DDERR_INVALIDPARAMS"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        DisplayHarness harness(Testing::k565);
        // Armed before Init, which makes the calls. The failure is used up once it has struck,
        // which lets the second Init below succeed in the same harness.
        Platform::FailDirectDrawCall(c.operation, Platform::DDERR_INVALIDPARAMS, c.skip);
        EXPECT_EQ(harness.display->Init(Testing::TestWindow(), c.windowed), c.result);
        EXPECT_EQ(harness.display->errorText, c.text);
        EXPECT_FALSE(harness.display->initialized);
        // The next Init starts over and succeeds.
        EXPECT_EQ(harness.display->Init(Testing::TestWindow(), c.windowed), Vesk::RESULT_OK);
    }
    DisplayHarness harness(Testing::k565);
    ASSERT_EQ(harness.InitWindowed(), Vesk::RESULT_OK);
    // Armed only after Init has succeeded, so that Redraw is the call that meets it.
    Platform::FailDirectDrawCall("Blt", Platform::DDERR_SURFACELOST);
    EXPECT_FALSE(harness.display->Redraw(nullptr));
    EXPECT_EQ(harness.display->errorText, "Redraw Windowed: DDERR_SURFACELOST");
}

TEST(DDInterface, WithoutTheVersion7EntryPointTheFirstInterfaceServes)
{
    // The replacement exports DirectDrawCreate alone, so Init finds no DirectDrawCreateEx and
    // leaves directDraw7 null.
    Platform::UnregisterBuiltinLibrary("ddraw.dll");
    Platform::RegisterBuiltinLibrary(
        "ddraw.dll",
        {{"DirectDrawCreate", reinterpret_cast<Platform::FARPROC>(&Platform::DirectDrawCreate)}});
    {
        DisplayHarness harness(Testing::k555);
        EXPECT_EQ(harness.InitWindowed(), Vesk::RESULT_OK);
        EXPECT_EQ(harness.display->directDraw7, nullptr);
        // 0x001F is full blue in 5-5-5. Reading it back shifts the five bits up by three, 31 << 3
        // = 0xF8, and makes the pixel opaque.
        auto image = harness.Target(2, 1, Pixels{0x7FFF, 0x001F});
        EXPECT_EQ(image->GetBits()[1], 0xFF0000F8u);
    }
    // The registration outlasts this test, so it is put back for later ones. The checks above are
    // EXPECTs, which do not return early; an ASSERT there could skip this call.
    Platform::RegisterBuiltinLibrary(
        "ddraw.dll",
        {{"DirectDrawCreateEx", reinterpret_cast<Platform::FARPROC>(&Platform::DirectDrawCreateEx)}});
}

// The frame of a 32 x 16 window at (8, 4) on the desktop: a filled background, a colour-keyed
// ring and a cross-shaped cursor.
class PresentationTest : public ::testing::Test
{
protected:
    // The fill stores these channels one lower than asked: 20, 40, 60 become 0x13, 0x27, 0x3B.
    static constexpr std::uint32_t kBackground = 0xFF13273B; // (20, 40, 60) as the 32-bit fill writes it
    static constexpr std::uint32_t kRed = 0xFFFF0000;
    static constexpr std::uint32_t kWhite = 0xFFFFFFFF;

    PresentationTest() : harness(Testing::k888, 32, 16, 8, 4)
    {
        EXPECT_EQ(harness.InitWindowed(), Vesk::RESULT_OK);
        screen = harness.display->GetScreenImage();
        screen->FillRect(Rect<int>(0, 0, 32, 16), {20, 40, 60, 255}, DRAWMODE_NORMAL);
        // The middle pixel has alpha 0, so the blit must leave the background there; Expected
        // skips it as index 4.
        Pixels ring = {kRed, kRed, kRed, kRed, 0x00FFFFFF, kRed, kRed, kRed, kRed};
        keyed = std::make_unique<Vesk::DDImage>(harness.display);
        keyed->SetBits(ring.data(), 3, 3);
        EXPECT_TRUE(keyed->MakeSurface());
        screen->Blit(keyed.get(), 2, 2, Rect<int>(0, 0, 3, 3), Color::White, DRAWMODE_NORMAL);
        Pixels cross = {0, kWhite, 0, kWhite, kWhite, kWhite, 0, kWhite, 0};
        cursor = std::make_unique<Vesk::MemoryImage>(&harness.app);
        cursor->SetBits(cross.data(), 3, 3);
        harness.display->SetCursorImage(cursor.get());
    }

    // The frame expected with the cursor's hot spot at (x, y) of the window.
    static Pixels Expected(int x, int y)
    {
        // Painted in the order background, ring, cursor, so that the cursor wins where they
        // overlap. A 3-wide image starts at (64 - 3) / 2 = 30 in its area, which puts its middle
        // at 31, one short of the centre at 32. Expected(20, 8) therefore has the cross centred on
        // (19, 7).
        Pixels frame(32 * 16, kBackground);
        for (int i = 0; i < 9; ++i)
            if (i != 4)
                frame[(2 + i / 3) * 32 + 2 + i % 3] = kRed;
        // The 3 x 3 cursor sits centred in its 64 x 64 area, whose centre is the position: the
        // image's middle pixel is one up and one to the left of it.
        for (auto [dx, dy] : {std::pair{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}})
            frame[(y - 1 + dy) * 32 + x - 1 + dx] = kWhite;
        return frame;
    }

    // Declared first and so destroyed last: the two owned images below are built on its display
    // and application.
    DisplayHarness harness;
    Vesk::DDImage* screen = nullptr;
    std::unique_ptr<Vesk::DDImage> keyed;
    std::unique_ptr<Vesk::MemoryImage> cursor;
};

TEST_F(PresentationTest, FrameShowsTheKeyedImageAndTheCursor)
{
    // Setting the fields directly moves the cursor without the presentation SetCursorPos can
    // bring, so the count rises by Redraw alone.
    harness.display->cursorX = 20;
    harness.display->cursorY = 8;
    int before = Platform::GetLastPresentedFrame().count;
    ASSERT_TRUE(harness.display->Redraw(nullptr));
    Platform::PresentedFrame frame = Platform::GetLastPresentedFrame();
    EXPECT_EQ(frame.count, before + 1);
    ASSERT_EQ(frame.width, 32);
    ASSERT_EQ(frame.height, 16);
    EXPECT_EQ(frame.pixels, Expected(20, 8));
    EXPECT_TRUE(harness.display->cursorDrawn);
    // The drawn frame got its background back: only the presented one shows the cursor.
    EXPECT_EQ(screen->GetBits()[8 * 32 + 20], kBackground);

    Testing::TempFolder folder;
    ImageLib::Image picture;
    ASSERT_TRUE(picture.Create(frame.width, frame.height));
    std::copy(frame.pixels.begin(), frame.pixels.end(), picture.GetBits());
    EXPECT_TRUE(ImageLib::SavePng((folder.Path() / "frame.png").string(), picture));
}

TEST_F(PresentationTest, CursorThreadsMoveIsShownByTheMainThread)
{
    harness.display->cursorX = 20;
    harness.display->cursorY = 8;
    ASSERT_TRUE(harness.display->Redraw(nullptr));
    int before = Platform::GetLastPresentedFrame().count;
    // On another thread SetCursorPos records the position without presenting. The join makes sure
    // the move is complete before the count is read.
    std::thread cursorThread([&] { harness.display->SetCursorPos(4, 3); });
    cursorThread.join();
    EXPECT_EQ(Platform::GetLastPresentedFrame().count, before) << "no other thread presents";
    harness.display->PresentCursorChanges();
    EXPECT_EQ(Platform::GetLastPresentedFrame().count, before + 1);
    EXPECT_EQ(Platform::GetLastPresentedFrame().pixels, Expected(4, 3));
    // And an overlapping move: the old picture is restored where the new one does not cover it.
    harness.display->SetCursorPos(5, 3);
    // On the main thread SetCursorPos presents at once. The cross goes from (3, 2) to (4, 2), so
    // (2, 2) must turn red again while (3, 2) stays white.
    EXPECT_EQ(Platform::GetLastPresentedFrame().pixels, Expected(5, 3));
}

TEST_F(PresentationTest, APositionHandedOverDuringAPresentationIsOnlyRecorded)
{
    // Raising the flag by hand imitates a presentation under way without a second thread.
    harness.display->redrawing = true;
    int before = Platform::GetLastPresentedFrame().count;
    harness.display->SetCursorPos(10, 5);
    // drawnCursorX holds where the cursor was last drawn, not where it was asked to go, so it
    // keeps its initial 0.
    EXPECT_EQ(harness.display->drawnCursorX, 0);
    EXPECT_FALSE(harness.display->cursorDrawn);
    EXPECT_EQ(Platform::GetLastPresentedFrame().count, before);
    harness.display->redrawing = false;
    ASSERT_TRUE(harness.display->Redraw(nullptr));
    EXPECT_EQ(Platform::GetLastPresentedFrame().pixels, Expected(10, 5));
}

// A part of the frame is shown into the last frame on the primary. The cursor, which moved
// while a presentation was under way, still leaves its old place, though that lies outside.
TEST_F(PresentationTest, APartOfTheFrameIsShownIntoTheLastOneAndTheCursorLeavesItsOldPlace)
{
    harness.display->cursorX = 20;
    harness.display->cursorY = 8;
    ASSERT_TRUE(harness.display->Redraw(nullptr));
    // With the flag up the move is recorded but not shown, which leaves the cursor's old place for
    // the partial Redraw to repair.
    harness.display->redrawing = true;
    harness.display->SetCursorPos(28, 12);
    harness.display->redrawing = false;

    // (254, 0, 0) as the 32-bit fill writes it.
    constexpr std::uint32_t kFilled = 0xFFFE0000;
    screen->FillRect(Rect<int>(2, 12, 1, 1), {255, 0, 0, 255}, DRAWMODE_NORMAL);
    screen->FillRect(Rect<int>(30, 1, 1, 1), {255, 0, 0, 255}, DRAWMODE_NORMAL);
    // Covers columns 0 to 5 and rows 10 to 15. Both crosses, around (19, 7) and (27, 11), lie
    // outside it, so Redraw has to update their places in addition to the part.
    const Rect<int> part(0, 10, 6, 6);
    ASSERT_TRUE(harness.display->Redraw(&part));
    Pixels expected = Expected(28, 12);
    expected[12 * 32 + 2] = kFilled;
    EXPECT_EQ(Platform::GetLastPresentedFrame().pixels, expected) << "(30, 1) lies outside the part";

    // Once the window has moved, the primary holds no frame where it stands: all of it is shown.
    harness.MoveWindow(3, 2);
    ASSERT_TRUE(harness.display->Redraw(&part));
    expected[1 * 32 + 30] = kFilled;
    EXPECT_EQ(Platform::GetLastPresentedFrame().pixels, expected);
}

TEST(DDInterfaceCursor, NearTheScreensEdgeOnlyThePartOnItIsSavedAndRestored)
{
    // The window's client area runs off the desktop's right edge.
    DisplayHarness harness(Testing::k888, 32, 16, 40, 30);
    // The client area starts at column 40 of a 64-wide desktop, so window columns 0 to 23 are on
    // it and 24 to 31 are not.
    ASSERT_EQ(harness.InitWindowed(), Vesk::RESULT_OK);
    Vesk::DDImage* screen = harness.display->GetScreenImage();
    screen->FillRect(Rect<int>(0, 0, 32, 16), {20, 40, 60, 255}, DRAWMODE_NORMAL);
    ASSERT_TRUE(harness.display->Redraw(nullptr));
    Pixels plain = Platform::GetLastPresentedFrame().pixels;

    Pixels dot = {0xFFFFFFFF};
    Vesk::MemoryImage cursor(&harness.app);
    cursor.SetBits(dot.data(), 1, 1);
    harness.display->SetCursorImage(&cursor);
    // The dot is drawn at (21, 9) of the window, (61, 39) of the desktop; the cursor's area
    // reaches past the desktop's right edge.
    harness.display->SetCursorPos(22, 10);
    // The position is (62, 40) on the desktop, so the 64-wide area spans columns 30 to 93, of
    // which 30 to 63 exist.
    EXPECT_TRUE(harness.display->cursorDrawn) << "the part of the area on the screen was saved";
    Pixels shown = Platform::GetLastPresentedFrame().pixels;
    EXPECT_EQ(shown[9 * 32 + 21], 0xFFFFFFFFu);
    EXPECT_EQ(shown[9 * 32 + 25], 0xFF000000u) << "off the desktop";

    harness.display->SetCursorPos(3, 2);
    Pixels moved = Platform::GetLastPresentedFrame().pixels;
    Pixels expected = plain;
    // A 1-pixel image starts at (64 - 1) / 2 = 31 in its area, again one short of the centre, so
    // (3, 2) puts the dot at (2, 1). Comparing with the whole plain frame also proves that the old
    // dot is gone.
    expected[1 * 32 + 2] = 0xFFFFFFFF;
    EXPECT_EQ(moved, expected);
}

} // namespace

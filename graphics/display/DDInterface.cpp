// The display's set-up, surfaces and presentation.
#include "graphics/display/DDInterface.h"

#include "framework/app/VeskAppBase.h"
#include "framework/util/Debug.h"
#include "graphics/base/DirectXErrors.h"
#include "graphics/display/D3DTester.h"
#include "graphics/images/DDImage.h"
#include "platform/window/Desktop.h"
#include "platform/directdraw/FramePresenter.h"
#include "platform/libraries/Library.h"

#include <algorithm>
#include <cstring>

namespace Vesk
{

using namespace Platform;

namespace
{

// The entry points of the DirectDraw library, looked up when a display is made; null when the
// library lacks them.
DirectDrawCreateFunc gDirectDrawCreate = nullptr;
// Init uses this entry point when it is present, as it yields the version 7 object as well. With
// it null, Init falls back to gDirectDrawCreate, and directDraw7 stays null.
DirectDrawCreateExFunc gDirectDrawCreateEx = nullptr;

// ReadRefreshRate keeps refreshRate within these two limits, ends included. Since the lower one is
// above zero, the division that gives frameTime cannot divide by zero.
constexpr int kMinRefreshRate = 60;
constexpr int kMaxRefreshRate = 100;
constexpr int kMillisecondsPerSecond = 1000;

// The right and bottom edges lie one past the last pixel, as DirectDraw rectangles expect: x 10, y
// 20, width 30, height 40 becomes left 10, top 20, right 40, bottom 60.
RECT ToRECT(const Rect<int>& r)
{
    return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

// The debug formats use %lu, which needs an unsigned long argument; an int passed straight through
// the variable argument list would not match it.
unsigned long Unsigned(int value)
{
    return static_cast<unsigned long>(value);
}

} // namespace

// The renderer is made here and lives until the destructor, so Init and RemoveImageTextures use it
// without a null test. No DirectDraw object is made yet; that waits for Init.
DDInterface::DDInterface(VeskAppBase* app) : application(app)
{
    renderer = new D3DInterface();
    HMODULE library = GetModuleHandleA("ddraw.dll");
    // A missing library leaves both entry points null. The constructor reports nothing; Init then
    // puts DDERR_UNSUPPORTED in place of a result and returns RESULT_DD_CREATE_FAIL.
    gDirectDrawCreate =
        library != nullptr
            ? reinterpret_cast<DirectDrawCreateFunc>(GetProcAddress(library, "DirectDrawCreate"))
            : nullptr;
    gDirectDrawCreateEx =
        library != nullptr
            ? reinterpret_cast<DirectDrawCreateExFunc>(GetProcAddress(library, "DirectDrawCreateEx"))
            : nullptr;
}

DDInterface::~DDInterface()
{
    redAddTable.clear();
    greenAddTable.clear();
    blueAddTable.clear();
    // Must run before the renderer is deleted, because Cleanup calls into the renderer before it
    // releases the surfaces and the DirectDraw objects.
    Cleanup();
    delete renderer;
    renderer = nullptr;
    delete tester;
    tester = nullptr;
    // Images that outlive their display keep their pixels and forget it.
    CriticalSectionLock lock(displayLock);
    for (DDImage* image : ddImages)
        image->mDDInterface = nullptr;
    ddImages.clear();
}

std::string DDInterface::ResultToString(int result)
{
    switch (result)
    {
    case RESULT_OK:
        return "RESULT_OK";
    case RESULT_FAIL:
        return "RESULT_FAIL";
    case RESULT_DD_CREATE_FAIL:
        return "RESULT_DD_CREATE_FAIL";
    case RESULT_SURFACE_FAIL:
        return "RESULT_SURFACE_FAIL";
    case RESULT_EXCLUSIVE_FAIL:
        return "RESULT_EXCLUSIVE_FAIL";
    case RESULT_DISPCHANGE_FAIL:
        return "RESULT_DISPCHANGE_FAIL";
    case RESULT_INVALID_COLORDEPTH:
        return "RESULT_INVALID_COLORDEPTH";
    default:
        return "RESULT_UNKNOWN";
    }
}

// Note the sense: true means failure, so callers write "if (CheckResult(...)) return code". A
// success leaves errorText as it was, so the text of an earlier failure stays until another one
// replaces it.
bool DDInterface::CheckResult(const char* step, HRESULT result)
{
    if (!FAILED(result))
        return false;
    errorText = std::string(step) + ": " + GetDirectXErrorName(result);
    return true;
}

// ---- Surfaces ----

HRESULT DDInterface::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface** surface)
{
    CriticalSectionLock lock(displayLock);
    *surface = nullptr;
    HRESULT result = DD_OK;
    if (directDraw7 != nullptr)
    {
        IDirectDrawSurface7* made = nullptr;
        result = directDraw7->CreateSurface(desc, &made, nullptr);
        if (FAILED(result))
            return result;
        // The version 7 object makes a version 7 surface, while the rest of the display works with
        // version 1 interfaces. QueryInterface adds a reference of its own, so releasing the first
        // interface leaves the surface alive with just the caller's reference.
        result = made->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(surface));
        made->Release();
        if (FAILED(result))
            return result;
    }
    else if (directDraw != nullptr)
    {
        // The version-1 description carries everything but the colour keys.
        DDSURFACEDESC old;
        old.dwSize = kDDSurfaceDescSize;
        old.dwFlags = desc->dwFlags;
        old.dwHeight = desc->dwHeight;
        old.dwWidth = desc->dwWidth;
        old.lPitch = desc->lPitch;
        old.dwBackBufferCount = desc->dwBackBufferCount;
        old.dwRefreshRate = desc->dwRefreshRate;
        old.dwAlphaBitDepth = desc->dwAlphaBitDepth;
        old.dwReserved = desc->dwReserved;
        old.lpSurface = desc->lpSurface;
        old.ddpfPixelFormat = desc->ddpfPixelFormat;
        old.ddsCaps.dwCaps = desc->ddsCaps.dwCaps;
        // Both descriptions use the same flag bits for the fields copied above, so the flags can
        // be passed on unchanged.
        result = directDraw->CreateSurface(&old, surface, nullptr);
        if (FAILED(result))
            return result;
    }
    else
    {
        return DDERR_INVALIDOBJECT;
    }

    // The display's format is the primary's; while the primary itself is being made, that is
    // the new surface.
    IDirectDrawSurface* primary = primarySurface != nullptr ? primarySurface : *surface;
    DDSURFACEDESC format;
    format.dwSize = kDDSurfaceDescSize;
    format.dwFlags = DDSD_PIXELFORMAT;
    primary->GetSurfaceDesc(&format);
    const DDPIXELFORMAT& pf = format.ddpfPixelFormat;
    // With 16-bit 5-6-5 masks, blue 0x001F is below green 0x07E0, which is below red 0xF800, so
    // the flag is true. Swapping red and blue makes it false.
    gSurfaceRgbOrder = pf.dwBBitMask < pf.dwGBitMask && pf.dwGBitMask < pf.dwRBitMask;
    // The new surface is given back and the pointer cleared, so the caller has nothing to release.
    // InitWindowed turns this error code into RESULT_INVALID_COLORDEPTH.
    if (pf.dwRGBBitCount != 16 && pf.dwRGBBitCount != 32)
    {
        (*surface)->Release();
        *surface = nullptr;
        return DDERR_INVALIDPIXELFORMAT;
    }
    return result;
}

// Fills in a description and passes it to CreateSurface. The flags say which fields count: the
// primary surfaces are made with sizes of 0 because DDSD_WIDTH and DDSD_HEIGHT are not among their
// flags.
HRESULT DDInterface::MakeSurface(DWORD flags, DWORD caps, int surfaceWidth, int surfaceHeight,
                                 DWORD backBuffers, IDirectDrawSurface** surface)
{
    DDSURFACEDESC2 desc;
    desc.dwSize = kDDSurfaceDesc2Size;
    desc.dwFlags = flags;
    desc.dwWidth = static_cast<DWORD>(surfaceWidth);
    desc.dwHeight = static_cast<DWORD>(surfaceHeight);
    desc.dwBackBufferCount = backBuffers;
    desc.ddsCaps.dwCaps = caps;
    return CreateSurface(&desc, surface);
}

void DDInterface::ClearSurface(IDirectDrawSurface* surface)
{
    if (surface == nullptr)
        return;
    DDSURFACEDESC desc;
    desc.dwSize = kDDSurfaceDescSize;
    // The lock fills the description with the memory address, pitch and size used below. If it
    // fails the surface is left as it is, and the caller is not told.
    if (surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr) != DD_OK)
        return;
    auto* row = static_cast<std::uint8_t*>(desc.lpSurface);
    // Rows are cleared by their visible width but stepped by the pitch, which may be larger. At
    // 800 pixels and 16 bits, 1600 bytes are cleared per row; with a pitch of 2048, the other 448
    // are not touched.
    std::size_t rowBytes = static_cast<std::size_t>(desc.dwWidth) * (desc.ddpfPixelFormat.dwRGBBitCount / 8);
    for (DWORD y = 0; y < desc.dwHeight; ++y, row += desc.lPitch)
        std::memset(row, 0, rowBytes);
    surface->Unlock(nullptr);
}

DDImage* DDInterface::AdoptSurface(IDirectDrawSurface* surface)
{
    auto* image = new DDImage(this);
    image->SetSurface(surface);
    image->SetAlphaFlags(false, false);
    return image;
}

// Chooses which surface the screen image wraps, then builds that image anew, so pointers from an
// earlier GetScreenImage are dead afterwards. Init calls it last among the surface steps, since it
// needs drawSurface.
void DDInterface::SetVideoMemoryDrawing(bool videoMemory)
{
    CriticalSectionLock lock(displayLock);
    videoMemoryDrawing = videoMemory;
    if (drawSurface == nullptr)
        return; // not set up: the next Init applies the choice
    // In full screen secondarySurface is already the back buffer and is used as it is. In a window
    // it is made on first need. If that fails, drawing falls back to drawSurface and the stored
    // choice becomes false.
    if (secondarySurface == nullptr &&
        FAILED(MakeSurface(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_VIDEOMEMORY, width, height, 0,
                           &secondarySurface)))
        videoMemoryDrawing = false;
    delete screenImage;
    screenImage = AdoptSurface(videoMemoryDrawing ? secondarySurface : drawSurface);
    screenImage->mNoLock = videoMemoryDrawing;
    screenImage->mVideoMemory = videoMemoryDrawing;
}

// Ties a clipper to the window, so that blits to the primary stay within the window's visible
// part. The primary must exist already. A refused window handle is not an error here: the display
// goes on without a clipper.
int DDInterface::AttachClipper(const char* step)
{
    IDirectDrawClipper* clipper = nullptr;
    if (CheckResult(step, directDraw->CreateClipper(0, &clipper, nullptr)))
        return RESULT_FAIL;
    if (SUCCEEDED(clipper->SetHWnd(0, window)))
        primarySurface->SetClipper(clipper);
    // The primary holds its own reference once the clipper is set, so this one can go. Without a
    // set clipper, this frees it.
    clipper->Release();
    return RESULT_OK;
}

void DDInterface::MakeSaturationTables()
{
    auto make = [](std::vector<int>& table, int bits) {
        int top = (1 << bits) - 1;
        // Sized for the largest sum of two channel values. For 5 bits, top is 31 and the table has
        // 63 entries, 0 to 62: entry 20 holds 20, while entry 62, from 31 + 31, holds 31.
        table.assign(static_cast<std::size_t>((1 << (bits + 1)) - 1), 0);
        for (int i = 0; i < static_cast<int>(table.size()); ++i)
            table[i] = std::min(i, top);
    };
    make(redAddTable, mRedBits);
    make(greenAddTable, mGreenBits);
    make(blueAddTable, mBlueBits);
}

void DDInterface::ReadRefreshRate()
{
    DWORD frequency = 0;
    HRESULT result = directDraw->GetMonitorFrequency(&frequency);
    // Cutting the unsigned value to 101 before the cast keeps a huge one from turning negative,
    // yet still leaves it above the upper limit. So 144 becomes 101, then 100 with vsyncBroken
    // set. A failed query counts as 0 and ends as 60, also with vsyncBroken set.
    int rate = SUCCEEDED(result) ? static_cast<int>(std::min<DWORD>(frequency, kMaxRefreshRate + 1)) : 0;
    // Outside what vsync-locked updating can pace, it is given up for the run.
    if (rate < kMinRefreshRate)
    {
        rate = kMinRefreshRate;
        application->vsyncBroken = true;
    }
    else if (rate > kMaxRefreshRate)
    {
        rate = kMaxRefreshRate;
        application->vsyncBroken = true;
    }
    refreshRate = rate;
    // Whole milliseconds, rounded down: 60 Hz gives 16 and 100 Hz gives 10.
    frameTime = kMillisecondsPerSecond / refreshRate;
}

// ---- Set-up ----

int DDInterface::Init(HWND newWindow, bool isWindowed)
{
    // The lock is held through the whole set-up, while Cleanup, CreateSurface and
    // SetVideoMemoryDrawing take it again on the same thread. It must therefore stay re-entrant.
    CriticalSectionLock lock(displayLock);
    initialized = false;
    Cleanup();
    if (application == nullptr)
        return RESULT_FAIL;

    HRESULT createResult = DD_OK;
    bool madeWithoutEx = false;
    if (gDirectDrawCreateEx != nullptr)
    {
        void* object = nullptr;
        if (CheckResult("DirectDrawCreateEx",
                        gDirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr)))
            return RESULT_DD_CREATE_FAIL;
        directDraw7 = static_cast<IDirectDraw7*>(object);
        if (CheckResult("QueryrInterface IID_IDirectDraw",
                        directDraw7->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&directDraw))))
            return RESULT_DD_CREATE_FAIL;
    }
    else
    {
        madeWithoutEx = true;
        createResult = gDirectDrawCreate != nullptr ? gDirectDrawCreate(nullptr, &directDraw, nullptr)
                                                    : DDERR_UNSUPPORTED;
    }

    // Comes after the DirectDraw object is made, because the test runs on it, and before
    // InitWindowed or InitFullScreen, because is3D picks their surface capabilities. The tester is
    // valid on the right-hand side, since DecideOn3D returns true just after running it.
    if (DecideOn3D(newWindow) && tester->freshResult)
        application->New3DResultHook();

    window = newWindow;
    width = application->width;
    height = application->height;
    aspect.Set(width, height);
    desktopWidth = GetSystemMetrics(SM_CXSCREEN);
    desktopHeight = GetSystemMetrics(SM_CYSCREEN);
    desktopAspect.Set(desktopWidth, desktopHeight);

    // Starting values for a display as large as the drawing. InitFullScreen replaces them for a
    // widescreen display; resetting them here keeps an earlier widescreen set-up from leaking into
    // this one.
    widescreen = false;
    displayWidth = width;
    displayHeight = height;
    displayAspect = aspect;
    presentationRect = Rect<int>(0, 0, width, height);
    application->drawOffset = presentationRect;

    displayBits = application->fullScreenBits;
    windowed = isWindowed;
    cursorDrawn = false;
    OutputDebug(u"Application requests %4lu x %4lu [%2d:%2d]\n", Unsigned(width), Unsigned(height),
                aspect.mNumerator, aspect.mDenominator);

    // The fallback's failure is reported after the sizes are stored, so width, height and
    // presentationRect are filled in even then. A failing DirectDrawCreateEx returns before that
    // point.
    if (madeWithoutEx && CheckResult("DirectDrawCreate", createResult))
        return RESULT_DD_CREATE_FAIL;

    int result = windowed ? InitWindowed() : InitFullScreen();
    if (result != RESULT_OK)
        return result;

    OutputDebug(u"Draw buffer is       %4lu x %4lu [%2d:%2d]\n", Unsigned(width), Unsigned(height),
                aspect.mNumerator, aspect.mDenominator);
    // Asked after the mode is set, so that in full screen the rate belongs to the new mode and not
    // to the desktop's.
    ReadRefreshRate();

    DWORD areaFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    DWORD areaCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    if (CheckResult("CreateSurface OldCursorArea",
                    MakeSurface(areaFlags, areaCaps, cursorAreaWidth, cursorAreaHeight, 0, &oldCursorArea)))
        return RESULT_SURFACE_FAIL;
    if (CheckResult("CreateSurface NewCursorArea",
                    MakeSurface(areaFlags, areaCaps, cursorAreaWidth, cursorAreaHeight, 0, &newCursorArea)))
        return RESULT_SURFACE_FAIL;
    oldCursorAreaImage = AdoptSurface(oldCursorArea);
    newCursorAreaImage = AdoptSurface(newCursorArea);

    DDSURFACEDESC format;
    format.dwSize = kDDSurfaceDescSize;
    format.dwFlags = DDSD_PIXELFORMAT | DDSD_WIDTH | DDSD_HEIGHT;
    primarySurface->GetSurfaceDesc(&format);
    const DDPIXELFORMAT& pf = format.ddpfPixelFormat;
    if (pf.dwRGBBitCount != 16 && pf.dwRGBBitCount != 32)
        return RESULT_INVALID_COLORDEPTH;
    SetPixelFormat(static_cast<int>(pf.dwRGBBitCount), static_cast<int>(pf.dwRBitMask),
                   static_cast<int>(pf.dwGBitMask), static_cast<int>(pf.dwBBitMask));
    // The tables are built from the channel bit counts, so this has to follow SetPixelFormat.
    MakeSaturationTables();

    SetVideoMemoryDrawing(videoMemoryDrawing);

    if (is3D && !renderer->Init(this))
    {
        errorText = "3D init error: " + renderer->errorText;
        return RESULT_3D_FAIL;
    }
    initialized = true;
    return RESULT_OK;
}

int DDInterface::InitWindowed()
{
    OutputDebug(u"Window is            %4lu x %4lu [%2d:%2d]\n", Unsigned(displayWidth),
                Unsigned(displayHeight), displayAspect.mNumerator, displayAspect.mDenominator);
    directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);

    // With 3D on, the primary and the drawing surface are both made with the 3D device capability,
    // and the drawing surface moves from system to video memory.
    DWORD threeD = is3D ? DDSCAPS_3DDEVICE : 0;
    HRESULT result = MakeSurface(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE | threeD, 0, 0, 0, &primarySurface);
    if (result == DDERR_INVALIDPIXELFORMAT)
        return RESULT_INVALID_COLORDEPTH;
    if (CheckResult("CreateSurface Windowed Primary", result))
        return RESULT_SURFACE_FAIL;

    DWORD drawCaps = is3D ? DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY | DDSCAPS_3DDEVICE
                          : DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    if (CheckResult(
            "CreateSurface Windowed DrawSurface",
            MakeSurface(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, drawCaps, width, height, 0, &drawSurface)))
        return RESULT_SURFACE_FAIL;
    return AttachClipper("CreateClipper Windowed");
}

int DDInterface::InitFullScreen()
{
    OutputDebug(u"Desktop is           %4lu x %4lu [%2d:%2d]\n", Unsigned(desktopWidth),
                Unsigned(desktopHeight), desktopAspect.mNumerator, desktopAspect.mDenominator);
    // Either test holding is enough: the two truncations can each miss a narrow margin.
    const Ratio& a = aspect;
    const Ratio& d = desktopAspect;
    // Compares the two shapes by cross-multiplying in integers. A 4:3 drawing on a 16:9 desktop
    // gives 4 * 9 / 3 = 12, below 16, so the desktop is wider. On a 5:4 desktop, 4 * 4 / 3 = 5 is
    // not below 5, and 4 is not below 5 * 3 / 4 = 3, so it is not. The zero tests protect the
    // divisions.
    bool desktopWider = a.mDenominator != 0 && d.mDenominator != 0 &&
                        ((a.mNumerator * d.mDenominator) / a.mDenominator < d.mNumerator ||
                         a.mNumerator < (d.mNumerator * a.mDenominator) / d.mDenominator);
    if (is3D && desktopWider && height > 0)
    {
        widescreen = true;
        displayWidth = desktopWidth;
        displayHeight = desktopHeight;
        displayAspect = desktopAspect;
        // Scales the frame to the desktop's full height and centres it. A drawing of 800 x 600 on
        // a desktop of 1920 x 1080 is shown 800 * 1080 / 600 = 1440 wide, starting at (1920 -
        // 1440) / 2 = 240. The drawing surface itself keeps 800 x 600; the presenting blit does
        // the stretching.
        int shownWidth = width * desktopHeight / height;
        presentationRect = Rect<int>((desktopWidth - shownWidth) / 2, 0, shownWidth, desktopHeight);
    }
    OutputDebug(u"Display is           %4lu x %4lu [%2d:%2d]\n", Unsigned(displayWidth),
                Unsigned(displayHeight), displayAspect.mNumerator, displayAspect.mDenominator);

    // Exclusive level has to be gained before the mode is changed and before a flipping primary is
    // made; DirectDraw refuses both steps without it.
    if (CheckResult("SetCooperativeLevel FullScreen",
                    directDraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)))
        return RESULT_EXCLUSIVE_FAIL;
    if (CheckResult("SetDisplayMode FullScreen", directDraw->SetDisplayMode(static_cast<DWORD>(displayWidth),
                                                                            static_cast<DWORD>(displayHeight),
                                                                            static_cast<DWORD>(displayBits))))
        return RESULT_DISPCHANGE_FAIL;

    DWORD threeD = is3D ? DDSCAPS_3DDEVICE : 0;
    if (CheckResult("CreateSurface FullScreen Primary",
                    MakeSurface(DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
                                DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | threeD, 0, 0, 1,
                                &primarySurface)))
        return RESULT_SURFACE_FAIL;
    DDSCAPS backBufferCaps{DDSCAPS_BACKBUFFER};
    // The back buffer was made together with the primary as one chain, so it is fetched here and
    // not created. The call adds a reference, which Cleanup releases through secondarySurface.
    if (CheckResult("GetAttachedSurface",
                    primarySurface->GetAttachedSurface(&backBufferCaps, &secondarySurface)))
        return RESULT_SURFACE_FAIL;
    if (widescreen)
    {
        // The borders beside the centred frame stay black.
        ClearSurface(primarySurface);
        ClearSurface(secondarySurface);
    }

    DWORD drawCaps = is3D ? DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY | DDSCAPS_3DDEVICE
                          : DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    if (CheckResult(
            "CreateSurface FullScreen DrawSurface",
            MakeSurface(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, drawCaps, width, height, 0, &drawSurface)))
        return RESULT_SURFACE_FAIL;
    int result = AttachClipper("CreateClipper FullScreen");
    if (result != RESULT_OK)
        return result;
    if (!application->fullScreenFlip)
        directDraw->FlipToGDISurface();
    return RESULT_OK;
}

bool DDInterface::DecideOn3D(HWND newWindow)
{
    // A tester left from an earlier Init means the decision has been made. It is not taken again,
    // so an is3D switched off later by Redraw stays off through this path.
    if (tester != nullptr || !(application->autoTest3D || application->is3DChoiceStored))
        return false;
    tester = new D3DTester();
    tester->application = application;
    tester->SetVidMemoryConstraints(application->minVideoMemory, application->recommendedVideoMemory);
    tester->Run(directDraw7, newWindow);
    // A clean automatic test turns 3D on and a failure turns it off. A warning turns it off just
    // when the result is fresh; with an older result, is3D keeps the value it had, so a stored
    // choice survives.
    if (application->autoTest3D && tester->failureReason.empty() && tester->warning.empty())
        is3D = true;
    if (!tester->failureReason.empty())
        is3D = false;
    if (tester->freshResult && (!tester->failureReason.empty() || !tester->warning.empty()))
        is3D = false;
    return true;
}

// Undoes Init from any stage, since each object is tested for null. Pointers are cleared as it
// goes, so it can run twice in a row. The tester, is3D and videoMemoryDrawing are kept, and the
// next Init builds on them.
void DDInterface::Cleanup()
{
    CriticalSectionLock lock(displayLock);
    initialized = false;
    // The primary is about to go, so the next Redraw must show a whole frame before it can show
    // parts again.
    mPrimaryHoldsFrame = false;
    if (renderer != nullptr)
        renderer->Cleanup();
    auto release = [](auto*& object) {
        if (object != nullptr)
            object->Release();
        object = nullptr;
    };
    // The image wrappers go before the surfaces they wrap, so none is left pointing at a released
    // surface.
    delete oldCursorAreaImage;
    oldCursorAreaImage = nullptr;
    delete newCursorAreaImage;
    newCursorAreaImage = nullptr;
    release(oldCursorArea);
    release(newCursorArea);
    delete screenImage;
    screenImage = nullptr;
    release(drawSurface);
    release(secondarySurface);
    release(primarySurface);
    // Gives up exclusive mode while the object still exists; after the release below there would
    // be nothing to call.
    if (directDraw != nullptr)
        directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);
    release(directDraw);
    release(directDraw7);
}

// ---- Images ----

void DDInterface::AddDDImage(DDImage* image)
{
    CriticalSectionLock lock(displayLock);
    ddImages.insert(image);
}

void DDInterface::RemoveDDImage(DDImage* image)
{
    CriticalSectionLock lock(displayLock);
    ddImages.erase(image);
}

void DDInterface::RemoveImageTextures(MemoryImage* image)
{
    renderer->RemoveImageTextures(image);
}

// ---- Presentation ----

bool DDInterface::Redraw(const Rect<int>* rect)
{
    CriticalSectionLock lock(displayLock);
    if (!initialized)
        return false;
    DDBLTFX effects;
    effects.dwSize = kDDBltFxSize;
    redrawing = true;

    if (is3D)
    {
        // A renderer error ends 3D drawing: the flag goes off and this frame is not shown. The
        // caller learns of it from the false result.
        if (!renderer->errorText.empty())
        {
            redrawing = false;
            is3D = false;
            return false;
        }
        renderer->Flush();
    }

    // Only a part of the frame is shown where the primary holds the last frame around it: after
    // a frame shown by a blit at the same place. A flip shows the other buffer of the chain,
    // which holds the frame before.
    const bool flipping = !windowed && !application->popupActive && application->fullScreenFlip;
    POINT origin;
    ClientToScreen(window, &origin);
    const bool partOnly = rect != nullptr && !widescreen && !flipping && mPrimaryHoldsFrame &&
                          origin.x == mPresentedOrigin.x && origin.y == mPresentedOrigin.y;
    // Cleared once partOnly has read it. A blit sets it again through KeepPresentedOrigin, while a
    // flip leaves it false, so the frame after a flip is shown whole.
    mPrimaryHoldsFrame = false;
    // Read once, because the cursor thread may change the position meanwhile. The part's rectangle
    // and the drawn cursor must agree on one place, or the cursor could be cut off at the part's
    // edge.
    const int newCursorX = cursorX;
    const int newCursorY = cursorY;
    RECT source;
    RECT dest;
    if (partOnly)
    {
        Rect<int> part = *rect;
        // The cursor drawn into the frame leaves its old place and takes its new one.
        if (windowed && cursorImage != nullptr)
            part = part.Union(CursorImageRect(drawnCursorX, drawnCursorY))
                       .Union(CursorImageRect(newCursorX, newCursorY));
        // Cuts the part to the drawing. In a drawing 640 wide, x 600 with width 100 becomes width
        // 40, so source runs from 600 to 640; with a window origin of x 50, dest runs from 650 to
        // 690. A part wholly outside comes out empty, and the blit is skipped as a success.
        part = part.Intersection(Rect<int>(0, 0, width, height));
        source = dest = ToRECT(part);
    }
    else
    {
        dest = ToRECT(presentationRect);
        source = RECT{0, 0, width, height};
    }
    dest.left += origin.x;
    dest.right += origin.x;
    dest.top += origin.y;
    dest.bottom += origin.y;

    // Makes the drawing queued on the drawing surface finish before the presentation.
    DDSURFACEDESC finished;
    finished.dwSize = kDDSurfaceDescSize;
    // A lock with DDLOCK_WAIT returns once the surface is no longer busy. Nothing is read, and a
    // failed lock does not stop the presentation.
    if (drawSurface->Lock(nullptr, &finished, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) == DD_OK)
        drawSurface->Unlock(nullptr);

    HRESULT result = DD_OK;
    if (windowed)
    {
        IDirectDrawSurface* frame = videoMemoryDrawing ? secondarySurface : drawSurface;
        drawnCursorX = newCursorX;
        drawnCursorY = newCursorY;
        // The cursor goes into the frame before the blit and is taken out after it, so it reaches
        // the screen together with the frame and does not stay in the drawing.
        DrawCursor(frame, false);
        result = source.right > source.left && source.bottom > source.top
                     ? primarySurface->Blt(&dest, frame, &source, DDBLT_WAIT, &effects)
                     : DD_OK;
        // The frame on screen shows the cursor; the drawn frame gets its background back, which
        // the old area keeps for the cursor thread's moves.
        if (cursorDrawn)
        {
            RestoreCursorArea(frame);
            // The flag is raised again because the cursor is still on screen, although its
            // background is back in the drawn frame.
            cursorDrawn = true;
        }
        KeepPresentedOrigin(result == DD_OK, origin);
        redrawing = false;
        return !CheckResult("Redraw Windowed", result);
    }
    if (flipping)
    {
        // With video-memory drawing the frame is already in the back buffer, so there is nothing
        // to copy.
        if (!videoMemoryDrawing)
            secondarySurface->Blt(&dest, drawSurface, &source, DDBLT_WAIT, &effects);
        drawnCursorX = cursorX;
        drawnCursorY = cursorY;
        // Drawn after the copy, which would otherwise cover it, and before the flip that shows
        // this buffer.
        DrawCursor(secondarySurface, true);
        result = primarySurface->Flip(nullptr, DDFLIP_WAIT);
        redrawing = false;
        return !CheckResult("Redraw FullScreen Flip", result);
    }
    // A popup is shown, or flipping is not allowed: no drawn cursor, the system's shows.
    IDirectDrawSurface* frame = videoMemoryDrawing ? secondarySurface : drawSurface;
    result = source.right > source.left && source.bottom > source.top
                 ? primarySurface->Blt(&dest, frame, &source, DDBLT_WAIT, &effects)
                 : DD_OK;
    KeepPresentedOrigin(result == DD_OK, origin);
    redrawing = false;
    return !CheckResult("Redraw FullScreen Blt", result);
}

// Called after a blit, not after a flip. A failed blit records false, so the next Redraw shows the
// whole frame; the origin is compared there to notice that the window has moved.
void DDInterface::KeepPresentedOrigin(bool presented, POINT origin)
{
    mPrimaryHoldsFrame = presented;
    mPresentedOrigin = origin;
}

void DDInterface::PresentCursorChanges()
{
    PresentChangedPrimary();
}

} // namespace Vesk

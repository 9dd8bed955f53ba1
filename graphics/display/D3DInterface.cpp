// The Direct3D renderer's device: start-up on the display's surfaces, capabilities and texture
// limits, the per-frame render states, draw modes and filters, the error record and clean-up.
// Texture sets are in D3DTextures.cpp, the drawing operations in D3DDraw.cpp.
#include "graphics/display/D3DInterface.h"

#include "framework/app/VeskAppBase.h"
#include "graphics/base/DirectXErrors.h"
#include "graphics/display/DDInterface.h"
#include "graphics/images/MemoryImage.h"
#include "platform/window/Desktop.h"
#include "platform/window/Window.h"

namespace Vesk
{

using namespace Platform;

namespace
{

constexpr int kDefaultTextureSide = 64;
constexpr int kTextureSideLimit = 1024;
// Sides never exceed kTextureSideLimit, so the longest possible ratio is 1024 to 1 and a limit of
// 65536 can never bind.
constexpr int kNoAspectLimit = 65536;
constexpr D3DCOLOR kClearColor = 0xFF000000;

// One row ties a texture format code to the exact DirectDraw pixel format that stands for it. Both
// conversion functions search the same rows, so a format added here works in both directions.
struct FormatRow
{
    int code;
    DWORD flags;
    DWORD bits;
    DWORD alpha, red, green, blue;
};

// The palettised row has zero masks because its pixels are indices; the other rows are told apart
// by flags, bit count and masks together.
const FormatRow kFormatRows[] = {
    {kTextureA8R8G8B8, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF},
    {kTextureA4R4G4B4, DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0xF000, 0xF00, 0xF0, 0xF},
    {kTextureR5G6B5, DDPF_RGB, 16, 0, 0xF800, 0x7E0, 0x1F},
    {kTexturePalette8, DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0},
};

} // namespace

D3DInterface::D3DInterface()
{
    // Registration lets the static ForgetImage reach this renderer. The limits below are
    // process-wide statics, so constructing a renderer also puts them back to 64 x 64 until a
    // device reports its own.
    liveRenderers.insert(this);
    minTextureWidth = minTextureHeight = maxTextureWidth = maxTextureHeight = kDefaultTextureSide;
    maxTextureAspectRatio = 1;
}

D3DInterface::~D3DInterface()
{
    Cleanup();
    liveRenderers.erase(this);
}

// Works without knowing which renderer cut the image: each live one is asked whether the image is
// in its textureImages. The data pointer is tested again on every turn, so the search has no
// further effect once the textures are gone.
void D3DInterface::ForgetImage(MemoryImage* image)
{
    for (D3DInterface* renderer : liveRenderers)
        if (image->mTextureData != nullptr && renderer->textureImages.count(image) != 0)
            renderer->RemoveImageTextures(image);
}

// Returns 0 for a format that matches no row exactly. A 16-bit format with a red mask of 0x7C00,
// for example, agrees with the 5-6-5 row in flags and bit count but fails on the masks.
int D3DInterface::PixelFormatToTextureFormat(const DDPIXELFORMAT& format)
{
    for (const FormatRow& row : kFormatRows)
    {
        if (format.dwFlags != row.flags || format.dwRGBBitCount != row.bits)
            continue;
        // Flags and bit count settle a palettised format, so whatever the driver left in its masks
        // is not compared.
        if (row.code == kTexturePalette8)
            return row.code;
        if (format.dwRGBAlphaBitMask == row.alpha && format.dwRBitMask == row.red &&
            format.dwGBitMask == row.green && format.dwBBitMask == row.blue)
            return row.code;
    }
    return 0;
}

DDPIXELFORMAT D3DInterface::TextureFormatToPixelFormat(int format)
{
    DDPIXELFORMAT pf;
    pf.dwSize = kDDPixelFormatSize;
    for (const FormatRow& row : kFormatRows)
    {
        if (row.code != format)
            continue;
        pf.dwFlags = row.flags;
        pf.dwRGBBitCount = row.bits;
        pf.dwRGBAlphaBitMask = row.alpha;
        pf.dwRBitMask = row.red;
        pf.dwGBitMask = row.green;
        pf.dwBBitMask = row.blue;
    }
    return pf;
}

// The return value is inverted from the usual sense: true means the call failed, so callers write
// "if (CheckResult(...)) return false". Success codes other than zero count as success too. A
// later failure overwrites an earlier one in errorText.
bool D3DInterface::CheckResult(const char* step, HRESULT result)
{
    if (result >= 0)
        return false;
    errorText = std::string(step) + ": " + GetDirectXErrorName(result);
    // Before Init has set the display, the global application is the fallback; with neither, the
    // error stays in errorText only.
    VeskAppBase* app = display != nullptr ? display->application : gVeskApp;
    if (app != nullptr)
        app->RegistryWriteString("Test3D\\RuntimeError", errorText);
    return true;
}

bool D3DInterface::Init(DDInterface* newDisplay)
{
    errorText.clear();
    display = newDisplay;
    directDraw7 = display->directDraw7;
    window = display->window;
    width = display->width;
    height = display->height;
    // A repeated Init would otherwise overwrite the pointer and lose the reference taken by the
    // previous QueryInterface.
    ReleaseAndClear(renderTarget);
    // CheckResult is given a fixed failure code, so this records the error and returns false in
    // one expression.
    if (display->drawSurface == nullptr)
        return !CheckResult("Query DrawSurface", DDERR_INVALIDOBJECT);
    if (CheckResult("Query DrawSurface",
                    display->drawSurface->QueryInterface(IID_IDirectDrawSurface7,
                                                         reinterpret_cast<void**>(&renderTarget))))
        return false;
    windowed = display->windowed;
    return InitDevice();
}

HRESULT D3DInterface::EnumTextureFormatsCallback(DDPIXELFORMAT* format, void* /*context*/)
{
    // Codes are single bits, so the formats add up by OR: codes 1 and 4 give 5. An unrecognised
    // format contributes 0.
    supportedTextureFormats |= PixelFormatToTextureFormat(*format);
    return D3DENUMRET_OK;
}

HRESULT D3DInterface::EnumZBufferFormatsCallback(DDPIXELFORMAT* format, void* context)
{
    // The flags must equal DDPF_ZBUFFER exactly, which passes over depth formats that also carry
    // stencil bits. The first match is copied out and the enumeration cancelled.
    if (format->dwFlags != DDPF_ZBUFFER)
        return D3DENUMRET_OK;
    *static_cast<DDPIXELFORMAT*>(context) = *format;
    return D3DENUMRET_CANCEL;
}

void D3DInterface::SetTextureLimits(const D3DDEVICEDESC7& caps)
{
    minTextureWidth = static_cast<int>(caps.dwMinTextureWidth);
    minTextureHeight = static_cast<int>(caps.dwMinTextureHeight);
    // The maximums are capped before the cast, since a DWORD above 0x7FFFFFFF would turn negative
    // as an int and then win every std::min below.
    maxTextureWidth = static_cast<int>(std::min<DWORD>(caps.dwMaxTextureWidth, 0x7FFFFFFF));
    maxTextureHeight = static_cast<int>(std::min<DWORD>(caps.dwMaxTextureHeight, 0x7FFFFFFF));
    maxTextureAspectRatio = static_cast<int>(std::min<DWORD>(caps.dwMaxTextureAspectRatio, 0x7FFFFFFF));
    if (maxTextureWidth == 0)
    {
        minTextureWidth = minTextureHeight = maxTextureWidth = maxTextureHeight = kDefaultTextureSide;
        maxTextureAspectRatio = 1;
    }
    else
    {
        // For example, a device reporting 2048 wide, height 0 and aspect 0 ends with 1024 x 1024
        // and a ratio of 65536. The height is filled in after the width is cut, so it inherits the
        // limited figure.
        maxTextureWidth = std::min(maxTextureWidth, kTextureSideLimit);
        maxTextureHeight = std::min(maxTextureHeight, kTextureSideLimit);
        minTextureWidth = std::max(minTextureWidth, 1);
        minTextureHeight = std::max(minTextureHeight, 1);
        // A device without a height figure could not hold a single piece: it is as wide as tall.
        if (maxTextureHeight == 0)
            maxTextureHeight = maxTextureWidth;
        if (maxTextureAspectRatio == 0)
            maxTextureAspectRatio = kNoAspectLimit;
    }
}

bool D3DInterface::InitDevice()
{
    // A display made without the version-7 object has nothing to ask for Direct3D.
    if (directDraw7 == nullptr)
        return !CheckResult("QueryInterface IID_IDirect3D7", DDERR_NOINTERFACE);
    if (CheckResult("QueryInterface IID_IDirect3D7",
                    directDraw7->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&direct3D))))
        return false;
    if (CheckResult("CreateDevice IID_IDirect3DHALDevice",
                    direct3D->CreateDevice(IID_IDirect3DHALDevice, renderTarget, &device)))
        return false;
    D3DDEVICEDESC7 caps{};
    if (CheckResult("", device->GetCaps(&caps)))
        return false;

    SetTextureLimits(caps);
    currentFilter = 0;

    // The callback only adds bits to this static, so formats of an earlier device must be emptied
    // out first.
    supportedTextureFormats = 0;
    device->EnumTextureFormats(&EnumTextureFormatsCallback, nullptr);
    // Palettised textures are offered only if the device can take alpha from the palette;
    // otherwise bit 8 is removed, turning 15 into 7.
    if (!(caps.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE))
        supportedTextureFormats &= ~kTexturePalette8;

    // This must follow device creation, so that the viewport reaches the device, and precede the
    // depth buffer, which takes its size from the viewport.
    UpdateViewport();
    // Cleared first so that a device offering no matching depth format does not keep the format of
    // an earlier one.
    mZBufferFormat = DDPIXELFORMAT{};
    direct3D->EnumZBufferFormats(IID_IDirect3DHALDevice, &EnumZBufferFormatsCallback, &mZBufferFormat);

    VeskAppBase* app = display != nullptr ? display->application : gVeskApp;
    if (app != nullptr && app->wantsDepthBuffer)
    {
        DDSURFACEDESC2 desc;
        desc.dwSize = kDDSurfaceDesc2Size;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
        desc.dwWidth = viewport.dwWidth;
        desc.dwHeight = viewport.dwHeight;
        desc.ddpfPixelFormat = mZBufferFormat;
        if (CheckResult("", directDraw7->CreateSurface(&desc, &depthBuffer, nullptr)))
            return false;
        if (CheckResult("", renderTarget->AddAttachedSurface(depthBuffer)))
            return false;
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kClearColor, 1.0f, 0);
    return true;
}

void D3DInterface::UpdateViewport()
{
    RECT client{};
    if (!GetClientRect(window, &client))
    {
        // A window this program's window layer did not make: its area as the desktop knows it,
        // else the drawing size.
        DisplayWindow info = GetDisplayWindow(window);
        client = RECT{0, 0, info.clientWidth > 0 ? info.clientWidth : width,
                      info.clientHeight > 0 ? info.clientHeight : height};
    }
    // Only the difference of the two converted corners is used below, so the window's position on
    // the screen cancels out.
    POINT topLeft{client.left, client.top};
    POINT bottomRight{client.right, client.bottom};
    ClientToScreen(window, &topLeft);
    ClientToScreen(window, &bottomRight);
    // The device draws on the drawing surface: a full-screen window bigger than it (a widescreen
    // display mode) would make a viewport past the surface's edges, which magnifies the frame.
    LONG shownWidth = std::max<LONG>(bottomRight.x - topLeft.x, 0);
    LONG shownHeight = std::max<LONG>(bottomRight.y - topLeft.y, 0);
    // With a drawing size of 640 x 480, a 1920 x 1080 window gives a 640 x 480 viewport, while a
    // 320 x 240 window keeps its own size. An unset drawing size imposes no limit.
    if (width > 0 && height > 0)
    {
        shownWidth = std::min<LONG>(shownWidth, width);
        shownHeight = std::min<LONG>(shownHeight, height);
    }
    viewport = D3DVIEWPORT7{};
    viewport.dwWidth = static_cast<DWORD>(shownWidth);
    viewport.dwHeight = static_cast<DWORD>(shownHeight);
    viewport.dvMinZ = 0.0f;
    viewport.dvMaxZ = 1.0f;
    if (device != nullptr)
        device->SetViewport(&viewport);
}

// Every draw can call this: the state block runs once per frame, until Flush resets the prepared
// flag. The minimised and missing-device checks come before that flag and so apply in mid-frame
// too.
bool D3DInterface::PrepareForDraw()
{
    VeskAppBase* app = display != nullptr ? display->application : gVeskApp;
    if (app != nullptr && app->minimized)
        return false;
    if (device == nullptr)
        return false;
    if (!prepared)
    {
        if (FAILED(device->SetRenderTarget(renderTarget, 0)))
        {
            // The prepared flag stays false, so the next draw tries the render target again.
            renderTargetError = true;
            return false;
        }
        renderTargetError = false;
        const bool depth = app != nullptr && app->wantsDepthBuffer;
        if (depth)
        {
            device->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
            device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
            device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
            // With a reference of 1 and greater-or-equal, pixels of alpha 0 are rejected, so fully
            // transparent parts of an image leave no depth behind to hide later draws.
            device->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1);
            device->SetRenderState(D3DRENDERSTATE_ALPHAREF, 1);
            device->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        }
        else
        {
            device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
            device->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
            device->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 0);
        }
        device->BeginScene();
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
        device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_NONE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
        device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, 0);
        device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, 0);
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        prepared = true;
        // Must agree with the point filters set above. If it still held 1 from the last frame,
        // SetTextureFilter(1) would return early and the image would be drawn with point sampling.
        currentFilter = 0;
    }
    return true;
}

// Does nothing without an open scene, in which case errorText is kept too. A frame's error has to
// be read before this call, because ending the scene empties it.
void D3DInterface::Flush()
{
    if (!prepared)
        return;
    if (device != nullptr)
        device->EndScene();
    prepared = false;
    errorText.clear();
}

// Needs a device, so PrepareForDraw must have succeeded first. Mode 0 blends and any other mode
// adds: a source of 200 at half alpha over 100 gives 150 in mode 0 and 200 otherwise.
void D3DInterface::SetDrawMode(int drawMode)
{
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, drawMode == 0 ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
}

// The early return saves three device calls per draw, and relies on no other code changing the
// filter states without updating currentFilter.
void D3DInterface::SetTextureFilter(int filter)
{
    if (filter == currentFilter)
        return;
    // Modes 1 and 2 are linear; every other mode samples the nearest texel.
    const bool linear = filter == 1 || filter == 2;
    const char* step = linear ? "SetTextureStageState LINEAR" : "SetTextureStageState Point";
    CheckResult(step,
                device->SetTextureStageState(0, D3DTSS_MINFILTER, linear ? D3DTFN_LINEAR : D3DTFN_POINT));
    CheckResult(step,
                device->SetTextureStageState(0, D3DTSS_MAGFILTER, linear ? D3DTFG_LINEAR : D3DTFG_POINT));
    CheckResult(step, device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_LINEAR));
    currentFilter = filter;
}

void D3DInterface::Cleanup()
{
    // The scene has to be closed while the device still exists.
    Flush();
    // Each image loses its texture set; the next draw after a restart makes a new one. Pixels
    // that only the textures hold are read back first.
    for (MemoryImage* image : textureImages)
    {
        auto* set = static_cast<TextureSet*>(image->mTextureData);
        if (set != nullptr)
        {
            // Reading back needs the surfaces, so it comes before their release and while the
            // device objects are still alive.
            if (image->BitsOnlyInTextures())
                image->TakeBitsFromTextures(*this);
            ReleaseTextures(set);
            delete set;
        }
        // The image outlives its set, so the pointer is cleared to keep later draws and
        // ForgetImage away from freed memory.
        image->mTextureData = nullptr;
    }
    textureImages.clear();
    // The device goes before the Direct3D object that created it and the surfaces it draws on.
    // directDraw7 is borrowed from the display and is not released here.
    ReleaseAndClear(device);
    ReleaseAndClear(direct3D);
    ReleaseAndClear(renderTarget);
    ReleaseAndClear(depthBuffer);
}

} // namespace Vesk

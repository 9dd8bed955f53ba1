// The DirectDraw 7 stand-in: the display objects the program draws through.
//
// Surfaces are memory buffers with a pitch and channel masks: 16-bit (5-6-5, 5-5-5 or any other
// masks), 24-bit and 32-bit (8-8-8 in either channel order). A windowed primary surface is the
// whole desktop in the desktop's format (Desktop.h); a full-screen primary has the display mode's
// size and format and a flip chain with one back buffer. What callers may rely on:
// - Lock gives the pointer and pitch of the whole surface or of a rectangle; a locked surface
//   cannot be locked again, blitted to or from, or flipped (DDERR_SURFACEBUSY).
// - Blt copies between surfaces of one format, stretching (nearest pixel) when the rectangles
//   differ in size, with the source colour key (DDBLT_KEYSRC, or DDBLT_KEYSRCOVERRIDE with the
//   key in the DDBLTFX). A source rectangle outside the source fails with DDERR_INVALIDRECT;
//   so does a destination rectangle outside the destination, unless a clipper is attached to it:
//   the blit is then cut to the clipper's window (its client area on the desktop) and to the
//   surface.
// - Flip swaps the primary's pixels with its back buffer's.
// - A blit or flip onto a primary surface presents it (FramePresenter.h): on the thread that
//   made the DirectDraw object at once, from any other thread at that thread's next
//   PresentChangedPrimary.
// - GetMonitorFrequency reports the desktop's refresh rate; DDERR_UNSUPPORTED when it has none.
// - The object also answers for IDirectDraw4, whose video-memory query is the version-7 one.
// - GetDC hands out a GDI context (Gdi.h) that draws into the surface's pixels; until ReleaseDC
//   the surface counts as locked (DDERR_SURFACEBUSY for a second context or a lock).
// - Textures may have an alpha mask or be 8-bit palettised, and may carry a chain of mip-map
//   levels (GetAttachedSurface with DDSCAPS_MIPMAP walks it); a depth buffer can be attached to a
//   3D render target. The DirectDraw object hands out the Direct3D 7 object (Direct3D.h) that
//   draws into these surfaces.
// The result codes are DirectDraw's. Interface pointers are counted like COM objects: every
// pointer handed out holds a reference that its holder releases.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/system/Unknown.h"
#include "platform/system/WinTypes.h"

#include <string>

namespace Platform
{

// ---- Result codes ----

inline constexpr HRESULT DD_OK = 0;
inline constexpr HRESULT MakeDDResult(int code)
{
    return static_cast<HRESULT>(0x88760000u + static_cast<DWORD>(code));
}
inline constexpr HRESULT DDERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT DDERR_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT DDERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT DDERR_INVALIDCAPS = MakeDDResult(100);
inline constexpr HRESULT DDERR_INVALIDMODE = MakeDDResult(120);
inline constexpr HRESULT DDERR_INVALIDOBJECT = MakeDDResult(130);
inline constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDDResult(145);
inline constexpr HRESULT DDERR_INVALIDRECT = MakeDDResult(150);
inline constexpr HRESULT DDERR_NOCOLORKEY = MakeDDResult(215);
inline constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeDDResult(225);
inline constexpr HRESULT DDERR_NOTFOUND = MakeDDResult(255);
inline constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MakeDDResult(380);
inline constexpr HRESULT DDERR_SURFACEBUSY = MakeDDResult(430);
inline constexpr HRESULT DDERR_SURFACELOST = MakeDDResult(450);
inline constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = MakeDDResult(564);
inline constexpr HRESULT DDERR_BLTFASTCANTCLIP = MakeDDResult(574);
inline constexpr HRESULT DDERR_NOTFLIPPABLE = MakeDDResult(582);
inline constexpr HRESULT DDERR_NOTLOCKED = MakeDDResult(584);
inline constexpr HRESULT DDERR_NODC = MakeDDResult(586);

// ---- Flags ----

// Surface description fields that are set.
inline constexpr DWORD DDSD_CAPS = 0x1;
inline constexpr DWORD DDSD_HEIGHT = 0x2;
inline constexpr DWORD DDSD_WIDTH = 0x4;
inline constexpr DWORD DDSD_PITCH = 0x8;
inline constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x20;
inline constexpr DWORD DDSD_LPSURFACE = 0x800;
inline constexpr DWORD DDSD_PIXELFORMAT = 0x1000;
inline constexpr DWORD DDSD_CKSRCBLT = 0x10000;
inline constexpr DWORD DDSD_MIPMAPCOUNT = 0x20000;

// Surface capabilities.
inline constexpr DWORD DDSCAPS_BACKBUFFER = 0x4;
inline constexpr DWORD DDSCAPS_COMPLEX = 0x8;
inline constexpr DWORD DDSCAPS_FLIP = 0x10;
inline constexpr DWORD DDSCAPS_FRONTBUFFER = 0x20;
inline constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x40;
inline constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x200;
inline constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x800;
inline constexpr DWORD DDSCAPS_TEXTURE = 0x1000;
inline constexpr DWORD DDSCAPS_3DDEVICE = 0x2000;
inline constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x4000;
inline constexpr DWORD DDSCAPS_ZBUFFER = 0x20000;
inline constexpr DWORD DDSCAPS_MIPMAP = 0x400000;
inline constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;
// Second capabilities: Direct3D pages the texture in and out of video memory.
inline constexpr DWORD DDSCAPS2_D3DTEXTUREMANAGE = 0x20000;

// Pixel format flags.
inline constexpr DWORD DDPF_ALPHAPIXELS = 0x1;
inline constexpr DWORD DDPF_PALETTEINDEXED8 = 0x20;
inline constexpr DWORD DDPF_RGB = 0x40;
// A depth buffer: dwRGBBitCount holds the depth's bits, dwGBitMask its mask.
inline constexpr DWORD DDPF_ZBUFFER = 0x400;

// Palettes: 256 entries of 8 bits, each with an alpha in its flags byte.
inline constexpr DWORD DDPCAPS_8BIT = 0x4;
inline constexpr DWORD DDPCAPS_ALLOW256 = 0x40;
inline constexpr DWORD DDPCAPS_ALPHA = 0x400;

// Lock.
inline constexpr DWORD DDLOCK_WAIT = 0x1;
inline constexpr DWORD DDLOCK_READONLY = 0x10;
inline constexpr DWORD DDLOCK_WRITEONLY = 0x20;

// Blt, BltFast and Flip.
inline constexpr DWORD DDBLT_KEYSRC = 0x8000;
inline constexpr DWORD DDBLT_KEYSRCOVERRIDE = 0x10000;
inline constexpr DWORD DDBLT_WAIT = 0x1000000;
inline constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x0;
inline constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x1;
inline constexpr DWORD DDBLTFAST_WAIT = 0x10;
inline constexpr DWORD DDFLIP_WAIT = 0x1;
// Show the back buffer at once, without waiting for the vertical blank.
inline constexpr DWORD DDFLIP_NOVSYNC = 0x8;

// Colour keys.
inline constexpr DWORD DDCKEY_SRCBLT = 0x8;

// Cooperative levels.
inline constexpr DWORD DDSCL_FULLSCREEN = 0x1;
inline constexpr DWORD DDSCL_NORMAL = 0x8;
inline constexpr DWORD DDSCL_EXCLUSIVE = 0x10;

// The sizes the description structures carry in their size fields; every call checks them.
inline constexpr DWORD kDDSurfaceDesc2Size = 124;
inline constexpr DWORD kDDSurfaceDescSize = 108;
inline constexpr DWORD kDDPixelFormatSize = 32;
inline constexpr DWORD kDDBltFxSize = 100;

// ---- Structures ----

struct DDCOLORKEY
{
    DWORD dwColorSpaceLowValue = 0;
    DWORD dwColorSpaceHighValue = 0;
};

struct DDPIXELFORMAT
{
    DWORD dwSize = 0;
    DWORD dwFlags = 0;
    DWORD dwFourCC = 0;
    DWORD dwRGBBitCount = 0;
    DWORD dwRBitMask = 0;
    DWORD dwGBitMask = 0;
    DWORD dwBBitMask = 0;
    DWORD dwRGBAlphaBitMask = 0;
};

struct PALETTEENTRY
{
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0; // the alpha of a palette made with DDPCAPS_ALPHA
};

struct DDSCAPS
{
    DWORD dwCaps = 0;
};

struct DDSCAPS2
{
    DWORD dwCaps = 0;
    DWORD dwCaps2 = 0;
    DWORD dwCaps3 = 0;
    DWORD dwCaps4 = 0;
};

// The surface description of the version-7 interfaces (size field 124).
struct DDSURFACEDESC2
{
    DWORD dwSize = 0;
    DWORD dwFlags = 0;
    DWORD dwHeight = 0;
    DWORD dwWidth = 0;
    LONG lPitch = 0;
    DWORD dwBackBufferCount = 0;
    DWORD dwRefreshRate = 0; // the mip-map count of a texture (DDSD_MIPMAPCOUNT)
    DWORD dwAlphaBitDepth = 0;
    DWORD dwReserved = 0;
    void* lpSurface = nullptr;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS2 ddsCaps;
    DWORD dwTextureStage = 0;
};

// The surface description of the version-1 interfaces (size field 108).
struct DDSURFACEDESC
{
    DWORD dwSize = 0;
    DWORD dwFlags = 0;
    DWORD dwHeight = 0;
    DWORD dwWidth = 0;
    LONG lPitch = 0;
    DWORD dwBackBufferCount = 0;
    DWORD dwRefreshRate = 0;
    DWORD dwAlphaBitDepth = 0;
    DWORD dwReserved = 0;
    void* lpSurface = nullptr;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
};

// Blit effects: only the size and the colour keys are read.
struct DDBLTFX
{
    DWORD dwSize = 0;
    DWORD dwDDFX = 0;
    DWORD dwROP = 0;
    DWORD dwFillColor = 0;
    DDCOLORKEY ddckDestColorkey;
    DDCOLORKEY ddckSrcColorkey;
};

// The display adapter's identity as the DirectDraw object reports it.
struct DDDEVICEIDENTIFIER2
{
    char szDriver[512] = {};
    char szDescription[512] = {};
    LONGLONG liDriverVersion = 0;
    DWORD dwVendorId = 0;
    DWORD dwDeviceId = 0;
    DWORD dwSubSysId = 0;
    DWORD dwRevision = 0;
    GUID guidDeviceIdentifier;
    DWORD dwWHQLLevel = 0;
};

// ---- Interfaces ----

inline constexpr IID IID_IDirectDraw{0x48D00001, 0x4844, 0x5244, {'H', 'M', 'D', 'D', 'R', 'A', 'W', '1'}};
inline constexpr IID IID_IDirectDraw4{0x48D00004, 0x4844, 0x5244, {'H', 'M', 'D', 'D', 'R', 'A', 'W', '4'}};
inline constexpr IID IID_IDirectDraw7{0x48D00007, 0x4844, 0x5244, {'H', 'M', 'D', 'D', 'R', 'A', 'W', '7'}};
inline constexpr IID IID_IDirectDrawSurface{
    0x48D10001, 0x4844, 0x5244, {'H', 'M', 'D', 'D', 'S', 'R', 'F', '1'}};
inline constexpr IID IID_IDirectDrawSurface7{
    0x48D10007, 0x4844, 0x5244, {'H', 'M', 'D', 'D', 'S', 'R', 'F', '7'}};
inline constexpr IID IID_IDirectDrawClipper{
    0x48D20001, 0x4844, 0x5244, {'H', 'M', 'D', 'D', 'C', 'L', 'I', 'P'}};
inline constexpr IID IID_IDirectDrawPalette{
    0x48D30001, 0x4844, 0x5244, {'H', 'M', 'D', 'D', 'P', 'A', 'L', '1'}};

class IDirectDrawClipper : public IUnknown
{
public:
    // Clips blits onto the surfaces it is attached to to the window's client area.
    virtual HRESULT SetHWnd(DWORD flags, HWND window) = 0;
    virtual HRESULT GetHWnd(HWND* window) = 0;

protected:
    ~IDirectDrawClipper() = default;
};

class IDirectDrawPalette : public IUnknown
{
public:
    virtual HRESULT GetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* entries) = 0;
    virtual HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, const PALETTEENTRY* entries) = 0;

protected:
    ~IDirectDrawPalette() = default;
};

class IDirectDrawSurface7;

class IDirectDrawSurface : public IUnknown
{
public:
    virtual HRESULT Blt(RECT* destRect, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags,
                        DDBLTFX* effects) = 0;
    virtual HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, RECT* sourceRect, DWORD trans) = 0;
    virtual HRESULT Flip(IDirectDrawSurface* targetOverride, DWORD flags) = 0;
    virtual HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** surface) = 0;
    virtual HRESULT GetClipper(IDirectDrawClipper** clipper) = 0;
    virtual HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
    virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) = 0;
    virtual HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event) = 0;
    virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
    virtual HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
    virtual HRESULT Unlock(void* surfaceData) = 0;
    virtual HRESULT GetDC(HDC* dc) = 0;
    virtual HRESULT ReleaseDC(HDC dc) = 0;

protected:
    ~IDirectDrawSurface() = default;
};

class IDirectDrawSurface7 : public IUnknown
{
public:
    virtual HRESULT Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags,
                        DDBLTFX* effects) = 0;
    virtual HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD trans) = 0;
    virtual HRESULT Flip(IDirectDrawSurface7* targetOverride, DWORD flags) = 0;
    virtual HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** surface) = 0;
    virtual HRESULT GetClipper(IDirectDrawClipper** clipper) = 0;
    virtual HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
    virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) = 0;
    virtual HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) = 0;
    virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
    virtual HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
    virtual HRESULT Unlock(RECT* rect) = 0;
    virtual HRESULT GetDC(HDC* dc) = 0;
    virtual HRESULT ReleaseDC(HDC dc) = 0;
    // A depth buffer attached to a 3D render target.
    virtual HRESULT AddAttachedSurface(IDirectDrawSurface7* surface) = 0;
    // The palette of an 8-bit palettised surface (a texture).
    virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
    virtual HRESULT GetPalette(IDirectDrawPalette** palette) = 0;

protected:
    ~IDirectDrawSurface7() = default;
};

// Releases a counted interface pointer when there is one and forgets it.
template <typename T> void ReleaseAndClear(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// The version-1 interface of the DirectDraw object.
class IDirectDraw : public IUnknown
{
public:
    virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) = 0;
    virtual HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, IUnknown* outer) = 0;
    virtual HRESULT FlipToGDISurface() = 0;
    virtual HRESULT GetDisplayMode(DDSURFACEDESC* desc) = 0;
    virtual HRESULT GetMonitorFrequency(DWORD* frequency) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) = 0;

protected:
    ~IDirectDraw() = default;
};

class IDirectDraw7 : public IUnknown
{
public:
    virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) = 0;
    virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) = 0;
    virtual HRESULT FlipToGDISurface() = 0;
    virtual HRESULT GetDisplayMode(DDSURFACEDESC2* desc) = 0;
    virtual HRESULT GetMonitorFrequency(DWORD* frequency) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                                   DWORD flags) = 0;
    virtual HRESULT CreatePalette(DWORD flags, const PALETTEENTRY* entries, IDirectDrawPalette** palette,
                                  IUnknown* outer) = 0;
    // The video memory of the kinds of surfaces the capabilities name: all of it and what is free.
    virtual HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) = 0;
    // The adapter's driver file, description and device identifier (AdapterIdentity below).
    virtual HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* identifier, DWORD flags) = 0;

protected:
    ~IDirectDraw7() = default;
};

// The version-4 interface of the DirectDraw object: only its video-memory query.
class IDirectDraw4 : public IUnknown
{
public:
    virtual HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) = 0;

protected:
    ~IDirectDraw4() = default;
};

// The entry points of "ddraw.dll", which the program looks up by name. Only the default driver
// (a null GUID) exists.
HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** directDraw, IUnknown* outer);
HRESULT DirectDrawCreateEx(GUID* driver, void** directDraw, REFIID iid, IUnknown* outer);
using DirectDrawCreateFunc = HRESULT (*)(GUID*, IDirectDraw**, IUnknown*);
using DirectDrawCreateExFunc = HRESULT (*)(GUID*, void**, REFIID, IUnknown*);

// For tests: the next calls of an operation fail. The operation is named as the interface
// method or entry point ("CreateSurface", "Lock", "Blt", "SetDisplayMode", "DirectDrawCreateEx",
// "QueryInterface", ...); the call after `skip` further successful ones gives `result`. Cleared by
// ClearDirectDrawFailures.
void FailDirectDrawCall(const std::string& operation, HRESULT result, int skip = 0);
void ClearDirectDrawFailures();

// The display adapter's memory. Surfaces in video memory (textures included) take their size of
// it; a surface that does not fit is refused with DDERR_OUTOFVIDEOMEMORY. Tests may set another
// size; SetVideoMemorySize(0) restores the default.
inline constexpr DWORD kDefaultVideoMemory = 64u << 20;
void SetVideoMemorySize(DWORD bytes);

// The display adapter that the DirectDraw object and the Direct3D 8 stand-in identify: the
// rasteriser is part of the program, so its driver file is the program's own file. Tests may
// describe another adapter; ResetAdapterIdentity restores the program's.
struct AdapterIdentity
{
    std::string driver;
    std::string description;
    GUID deviceIdentifier;
};
AdapterIdentity GetAdapterIdentity();
void SetAdapterIdentity(const AdapterIdentity& identity);
void ResetAdapterIdentity();

} // namespace Platform

// The objects behind the DirectDraw stand-in's interfaces, shared by its source files. Callers
// outside the stand-in use DirectDraw.h and FramePresenter.h only.
#pragma once

#include "platform/direct3d/TexelRows.h"
#include "platform/directdraw/DirectDraw.h"
#include "platform/directdraw/FramePresenter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Platform::DirectDrawImpl
{

// Every call of the stand-in holds this lock while it touches surface state or pixels; a locked
// surface's pixels belong to the locker until it unlocks.
std::recursive_mutex& StandInMutex();

// The injected failure of a call (FailDirectDrawCall), or DD_OK.
HRESULT InjectedFailure(const char* operation);

struct PixelLayout
{
    int bitsPerPixel = 32;
    DWORD redMask = 0xFF0000;
    DWORD greenMask = 0xFF00; // the depth mask of a depth buffer
    DWORD blueMask = 0xFF;
    DWORD alphaMask = 0;      // with DDPF_ALPHAPIXELS
    DWORD flags = DDPF_RGB;   // DDPF_RGB, DDPF_ALPHAPIXELS, DDPF_PALETTEINDEXED8, DDPF_ZBUFFER

    int BytesPerPixel() const { return bitsPerPixel / 8; }
    bool operator==(const PixelLayout&) const = default;
};

// One channel of a pixel layout: its mask, lowest bit and width. Widening repeats the channel's
// top bits below it, so that a full channel becomes 255; narrowing keeps the top bits.
struct ChannelMask
{
    explicit ChannelMask(DWORD m = 0) : mask(m)
    {
        if (mask == 0)
            return;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        while (shift + bits < 32 && ((mask >> (shift + bits)) & 1) != 0)
            ++bits;
    }
    std::uint32_t Widen(DWORD pixel) const
    {
        if (mask == 0)
            return 0;
        std::uint32_t value = (pixel & mask) >> shift;
        if (bits >= 8)
            return (value >> (bits - 8)) & 0xFF;
        std::uint32_t wide = value << (8 - bits);
        for (int filled = bits; filled < 8; filled *= 2)
            wide |= wide >> filled;
        return wide & 0xFF;
    }
    DWORD Narrow(std::uint32_t value) const
    {
        if (mask == 0)
            return 0;
        DWORD v = bits >= 8 ? static_cast<DWORD>(value) << (bits - 8) : static_cast<DWORD>(value) >> (8 - bits);
        return (v << shift) & mask;
    }
    DWORD mask;
    int shift = 0;
    int bits = 0;
};

// The layout of a pixel format; false when the stand-in cannot hold it.
bool LayoutFromFormat(const DDPIXELFORMAT& format, PixelLayout& layout);
bool ValidLayout(const PixelLayout& layout);

// What a DirectDraw object shares with the surfaces it made: they outlive it as memory.
struct DeviceState
{
    std::thread::id presentThread; // the thread that made the object: the one that talks to SDL
    HWND window = nullptr;
    DWORD cooperativeLevel = 0;
    bool modeSet = false;
    int modeWidth = 0;
    int modeHeight = 0;
    PixelLayout modeLayout;
    class SurfaceObject* primary = nullptr; // not counted; cleared when the primary goes

    bool FullScreen() const { return (cooperativeLevel & DDSCL_EXCLUSIVE) != 0; }
};

class ClipperObject final : public IDirectDrawClipper
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SetHWnd(DWORD flags, HWND window) override;
    HRESULT GetHWnd(HWND* window) override;

    HWND mWindow = nullptr;

private:
    std::atomic<ULONG> mRefs{1};
};

// The creation request of a surface, from either description form.
struct SurfaceRequest
{
    DWORD flags = 0;
    int width = 0;
    int height = 0;
    DWORD backBufferCount = 0;
    DWORD caps = 0;
    bool hasFormat = false;
    PixelLayout layout;
    bool hasSourceKey = false;
    DDCOLORKEY sourceKey;
    DWORD caps2 = 0;
    DWORD mipMapCount = 0; // with DDSD_MIPMAPCOUNT
};

// Draws recorded against surfaces and not made yet: the 3D device keeps a scene's draws and makes
// them together. Whatever reads or writes a surface's pixels, or changes what a draw would read of
// it, has them made first (SurfaceObject::SettleDraws).
class PendingDraws
{
public:
    virtual void Settle() = 0;

protected:
    ~PendingDraws() = default;
};

class PaletteObject final : public IDirectDrawPalette
{
public:
    explicit PaletteObject(DWORD caps) : mCaps(caps) {}

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* entries) override;
    HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, const PALETTEENTRY* entries) override;

    const PALETTEENTRY* Entries() const { return mEntries; }
    // Counts up with every change of the entries, so that users can keep converted copies.
    unsigned Version() const { return mVersion; }

    // The device whose recorded draws read the palette through a texture; only under the
    // stand-in's lock. New entries are set after those draws are made.
    PendingDraws* pendingDraws = nullptr;

private:
    std::atomic<ULONG> mRefs{1};
    DWORD mCaps;
    PALETTEENTRY mEntries[256] = {};
    unsigned mVersion = 0;
};

// The bytes of video memory that surfaces hold now.
std::size_t VideoMemoryInUse();
std::size_t VideoMemorySize();

class SurfaceObject;
// Makes the Direct3D object of a DirectDraw object (Direct3D.h); the DirectDraw object hands it
// out from QueryInterface. It holds a reference to the DirectDraw object.
HRESULT CreateDirect3D(IDirectDraw7* directDraw, const std::shared_ptr<struct DeviceState>& device,
                       void** object);

class SurfaceObject final : public IDirectDrawSurface, public IDirectDrawSurface7
{
public:
    // A surface of the size and layout, zeroed.
    SurfaceObject(std::shared_ptr<DeviceState> device, int width, int height, const PixelLayout& layout,
                  DWORD caps);
    ~SurfaceObject();
    SurfaceObject(const SurfaceObject&) = delete;
    SurfaceObject& operator=(const SurfaceObject&) = delete;

    // Makes a surface (and, for a flip chain, its back buffer) for the device.
    static HRESULT Create(const std::shared_ptr<DeviceState>& device, const SurfaceRequest& request,
                          SurfaceObject** made);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // Version 1.
    HRESULT Blt(RECT* destRect, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags,
                DDBLTFX* effects) override;
    HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, RECT* sourceRect, DWORD trans) override;
    HRESULT Flip(IDirectDrawSurface* targetOverride, DWORD flags) override;
    HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** surface) override;
    HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) override;
    HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event) override;
    HRESULT Unlock(void* surfaceData) override;

    // Version 7.
    HRESULT Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags,
                DDBLTFX* effects) override;
    HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD trans) override;
    HRESULT Flip(IDirectDrawSurface7* targetOverride, DWORD flags) override;
    HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** surface) override;
    HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override;
    HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) override;
    HRESULT Unlock(RECT* rect) override;

    // Both.
    HRESULT GetClipper(IDirectDrawClipper** clipper) override;
    HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) override;
    HRESULT GetPixelFormat(DDPIXELFORMAT* format) override;
    HRESULT SetClipper(IDirectDrawClipper* clipper) override;
    HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override;
    HRESULT GetDC(HDC* dc) override;
    HRESULT ReleaseDC(HDC dc) override;

    // Version 7 only.
    HRESULT AddAttachedSurface(IDirectDrawSurface7* surface) override;
    HRESULT SetPalette(IDirectDrawPalette* palette) override;
    HRESULT GetPalette(IDirectDrawPalette** palette) override;

    // What the Direct3D stand-in draws into and samples; only under the stand-in's lock.
    std::uint8_t* Pixels() { return mPixels.data(); }
    LONG Pitch() const { return mPitch; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    const PixelLayout& Layout() const { return mLayout; }
    DWORD Caps() const { return mCaps; }
    bool IsLocked() const { return mLocked; }
    SurfaceObject* NextMipLevel() const { return mNextMip; }
    SurfaceObject* DepthBuffer() const { return mDepthBuffer; }
    PaletteObject* Palette() const { return mPalette; }
    // Counts up with every lock for writing, blit or flip onto the surface, so that users can
    // keep converted copies of its pixels.
    unsigned Version() const { return mVersion; }

    // The device whose recorded draws use the surface, as their target, depth buffer or texture;
    // only under the stand-in's lock.
    PendingDraws* pendingDraws = nullptr;
    // Makes the draws recorded against the surface, if any.
    void SettleDraws() const
    {
        if (pendingDraws != nullptr)
            pendingDraws->Settle();
    }

    // The Direct3D stand-in's copy of a texture level's texels as 0xAARRGGBB with their row
    // bounds, and the surface and palette versions it was made from. A level that holds its
    // pixels so, row after row, is read in place and has no copy.
    std::vector<std::uint32_t> decodedTexels;
    TexelRowBounds decodedBounds;
    unsigned decodedVersion = 0;
    unsigned decodedPaletteVersion = 0;
    bool decodedValid = false;

    // The frame of a primary surface as the player sees it (FramePresenter.h), taken in two
    // steps: the rows under the stand-in's lock, their conversion after it.
    struct FrameCapture
    {
        // What is known of a frame this surface kind presented: which one it was, of which
        // surface and part of it, in which layout, and what changed on the surface since the
        // frame shown before it (all of it where `changedAll`).
        struct Shown
        {
            int count = 0;
            const SurfaceObject* surface = nullptr;
            RECT area{};
            PixelLayout layout;
            RECT changed{};
            bool changedAll = true;
        };
        PresentedFrame frame;
        // The rows of the part of the frame on the surface as the surface holds them, when its
        // layout is not plain 8-8-8 (which is copied into the frame at once).
        std::vector<std::uint8_t> raw;
        PixelLayout layout;
        int firstRow = 0;
        int rows = 0;
        int firstColumn = 0;
        int columns = 0;
        // The last frame shown and the one before it, whose storage the next frame is written
        // into.
        Shown last;
        Shown beforeLast;
    };
    // The part of the surface that the player sees, in its pixels (it may reach past them).
    RECT VisibleArea() const;
    // Takes the frame into the capture's storage; where `only` is given, the storage holds the
    // same frame taken at the same place with nothing changed outside `only`, and only that part
    // is copied.
    void CaptureVisibleFrame(FrameCapture& capture, const RECT* only = nullptr) const;
    static void ConvertCapturedFrame(FrameCapture& capture);
    // Shows the frame now; only on the presenting thread.
    void PresentNow();
    std::thread::id PresentThread() const { return mDevice->presentThread; }

private:
    HRESULT BltCore(const RECT* destRect, SurfaceObject* source, const RECT* sourceRect, DWORD flags,
                    const DDBLTFX* effects, bool clip);
    HRESULT FlipCore(SurfaceObject* targetOverride);
    HRESULT LockCore(const RECT* rect, void** pixels, DWORD flags);
    HRESULT UnlockCore();
    template <typename Desc> void Describe(Desc& desc) const;
    template <typename Desc> HRESULT LockInto(RECT* rect, Desc* desc, DWORD expectedSize, DWORD flags);
    bool IsVisiblePrimary() const;
    // A blit, flip or unlock changed what the player sees (in `area` of the surface, or
    // anywhere): present it.
    void Changed(const RECT* area = nullptr);

    std::atomic<ULONG> mRefs{1};
    std::shared_ptr<DeviceState> mDevice;
    int mWidth;
    int mHeight;
    PixelLayout mLayout;
    LONG mPitch;
    std::vector<std::uint8_t> mPixels;
    DWORD mCaps;
    bool mLocked = false;
    HDC mDC = nullptr; // the context handed out by GetDC; the surface is locked while it is out
    bool mHasSourceKey = false;
    DDCOLORKEY mSourceKey;
    ClipperObject* mClipper = nullptr;    // counted
    SurfaceObject* mBackBuffer = nullptr; // counted; the flip chain's back buffer
    SurfaceObject* mNextMip = nullptr;    // counted; the next smaller mip-map level
    SurfaceObject* mDepthBuffer = nullptr; // counted; attached to a render target
    PaletteObject* mPalette = nullptr;     // counted
    unsigned mVersion = 0;
    // On a visible primary: the part changed since it was last presented, under the stand-in's
    // lock. Empty where nothing changed; mUnshownAll where any of it may have.
    RECT mUnshown{};
    bool mUnshownAll = true;
};

} // namespace Platform::DirectDrawImpl

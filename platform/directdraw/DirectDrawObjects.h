// The objects behind the DirectDraw stand-in's interfaces, shared by its source files. Callers
// outside the stand-in use DirectDraw.h and FramePresenter.h only.
#pragma once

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
    DWORD greenMask = 0xFF00;
    DWORD blueMask = 0xFF;

    int BytesPerPixel() const { return bitsPerPixel / 8; }
    bool operator==(const PixelLayout&) const = default;
};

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
};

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

    // The frame of a primary surface as the player sees it (FramePresenter.h).
    PresentedFrame VisibleFrame() const;
    // Shows the frame now; only on the presenting thread.
    void PresentNow();
    std::thread::id PresentThread() const { return mDevice->presentThread; }

private:
    HRESULT BltCore(const RECT* destRect, SurfaceObject* source, const RECT* sourceRect, DWORD flags,
                    const DDBLTFX* effects, bool clip);
    HRESULT FlipCore(SurfaceObject* targetOverride);
    HRESULT LockCore(const RECT* rect, void** pixels);
    HRESULT UnlockCore();
    template <typename Desc> void Describe(Desc& desc) const;
    template <typename Desc> HRESULT LockInto(RECT* rect, Desc* desc, DWORD expectedSize);
    bool IsVisiblePrimary() const;
    // A blit, flip or unlock changed what the player sees: present it.
    void Changed();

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
};

} // namespace Platform::DirectDrawImpl

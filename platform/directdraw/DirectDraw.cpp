// The DirectDraw stand-in's object: cooperative level, display modes, surface and clipper
// creation, the monitor frequency, the entry points of "ddraw.dll" and the injected failures.
#include "platform/directdraw/DirectDraw.h"

#include "platform/window/Desktop.h"
#include "platform/window/Window.h"
#include "platform/direct3d/Direct3D.h"
#include "platform/directdraw/DirectDrawObjects.h"

#include <map>
#include <type_traits>

namespace Platform
{

namespace DirectDrawImpl
{

namespace
{

constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
// MakeDDResult adds the code to 0x88760000, so 212 becomes 0x887600D4.
constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = MakeDDResult(212);
constexpr HRESULT DDERR_INVALIDDIRECTDRAWGUID = MakeDDResult(561);
// Largest width or height SetMode accepts: 8192 passes, 8193 is refused.
constexpr int kMaxModeSide = 8192;

// A failure waiting for one named operation: the next `skip` calls go through, then one call gets
// `result`.
struct Failure
{
    HRESULT result;
    int skip;
};

// Pending failures by operation name, at most one for each. Callers hold StandInMutex while they
// use the map. It is allocated on first use and not destroyed at exit, so a call made while other
// statics are torn down still finds it.
std::map<std::string, Failure>& Failures()
{
    static auto* failures = new std::map<std::string, Failure>;
    return *failures;
}

// The layout a display mode of this depth takes: the desktop's when the depths agree, else
// 5-6-5 or 8-8-8 with red highest.
bool ModeLayout(DWORD bitsPerPixel, PixelLayout& layout)
{
    DesktopMode desktop = GetDesktopMode();
    layout.bitsPerPixel = static_cast<int>(bitsPerPixel);
    // Taking the desktop's own masks keeps pixels in one format on both sides: on a 16-bit desktop
    // with 5-5-5 masks, a 16-bit mode is 5-5-5 too and not the 5-6-5 below.
    if (desktop.bitsPerPixel == static_cast<int>(bitsPerPixel))
    {
        layout.redMask = desktop.redMask;
        layout.greenMask = desktop.greenMask;
        layout.blueMask = desktop.blueMask;
        return true;
    }
    switch (bitsPerPixel)
    {
    case 16:
        layout.redMask = 0xF800;
        layout.greenMask = 0x07E0;
        layout.blueMask = 0x001F;
        return true;
    case 24:
    case 32:
        layout.redMask = 0xFF0000;
        layout.greenMask = 0xFF00;
        layout.blueMask = 0xFF;
        return true;
    // Any other depth, 8-bit included, is refused unless the desktop itself has it. The layout's
    // depth has been overwritten by then, so a caller must drop the layout when this returns
    // false.
    default:
        return false;
    }
}

// Turns either version of the surface description into the one request type that surface creation
// works from. A field is read only when its DDSD flag is set; otherwise the request keeps its
// default, so leftovers in the caller's structure do no harm.
template <typename Desc> SurfaceRequest RequestFrom(const Desc& desc)
{
    SurfaceRequest request;
    request.flags = desc.dwFlags;
    if (desc.dwFlags & DDSD_WIDTH)
        request.width = static_cast<int>(desc.dwWidth);
    if (desc.dwFlags & DDSD_HEIGHT)
        request.height = static_cast<int>(desc.dwHeight);
    if (desc.dwFlags & DDSD_BACKBUFFERCOUNT)
        request.backBufferCount = desc.dwBackBufferCount;
    if (desc.dwFlags & DDSD_CAPS)
        request.caps = desc.ddsCaps.dwCaps;
    if (desc.dwFlags & DDSD_PIXELFORMAT)
    {
        request.hasFormat = true;
        if (!LayoutFromFormat(desc.ddpfPixelFormat, request.layout))
            request.layout.bitsPerPixel = 0; // refused when the surface is made
    }
    // The version-1 description has only dwCaps, so this branch must be discarded at compile time
    // for it; a plain `if` would not compile.
    if constexpr (std::is_same_v<Desc, DDSURFACEDESC2>)
    {
        if (desc.dwFlags & DDSD_CAPS)
            request.caps2 = desc.ddsCaps.dwCaps2;
    }
    // The mip-map count travels in the refresh-rate field, and the flag tells which of the two
    // meanings applies.
    if (desc.dwFlags & DDSD_MIPMAPCOUNT)
        request.mipMapCount = desc.dwRefreshRate;
    if (desc.dwFlags & DDSD_CKSRCBLT)
    {
        request.hasSourceKey = true;
        request.sourceKey = desc.ddckCKSrcBlt;
    }
    return request;
}

// Fills in the mode that callers should see: the one set by SetMode while modeSet is true, else
// the desktop's. The caller holds StandInMutex, so size and layout come from the same mode. dwSize
// is left as the caller set it.
template <typename Desc> void DescribeMode(const DeviceState& device, Desc& desc)
{
    DesktopMode desktop = GetDesktopMode();
    PixelLayout layout;
    layout.bitsPerPixel = desktop.bitsPerPixel;
    layout.redMask = desktop.redMask;
    layout.greenMask = desktop.greenMask;
    layout.blueMask = desktop.blueMask;
    int width = desktop.width;
    int height = desktop.height;
    if (device.modeSet)
    {
        layout = device.modeLayout;
        width = device.modeWidth;
        height = device.modeHeight;
    }
    desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    // Bytes from one row to the next, without padding: 800 pixels of 2 bytes give 1600.
    desc.lPitch = width * layout.BytesPerPixel();
    // The rate is the desktop's even when a mode is set, since SetDisplayMode ignores the rate it
    // is given.
    desc.dwRefreshRate = static_cast<DWORD>(desktop.refreshRate);
    desc.ddpfPixelFormat.dwSize = kDDPixelFormatSize;
    desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
    desc.ddpfPixelFormat.dwRGBBitCount = static_cast<DWORD>(layout.bitsPerPixel);
    desc.ddpfPixelFormat.dwRBitMask = layout.redMask;
    desc.ddpfPixelFormat.dwGBitMask = layout.greenMask;
    desc.ddpfPixelFormat.dwBBitMask = layout.blueMask;
}

// One object behind three interfaces. Each has its own IUnknown base, but the single AddRef and
// Release here override them all, so a reference taken through one interface may be released
// through another. The state sits in a shared DeviceState, which is also handed to surfaces and to
// the Direct3D object.
class DirectDrawObject final : public IDirectDraw, public IDirectDraw4, public IDirectDraw7
{
public:
    DirectDrawObject() : mDevice(std::make_shared<DeviceState>())
    {
        mDevice->presentThread = std::this_thread::get_id();
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return DDERR_INVALIDPARAMS;
        // Checked after the null test, so a call with a null pointer does not use up a pending
        // failure.
        if (HRESULT injected = InjectedFailure("QueryInterface"); FAILED(injected))
        {
            *object = nullptr;
            return injected;
        }
        // The casts matter: each interface lies at its own address within the object, and a void
        // pointer must hold exactly the one that was asked for.
        if (iid == IID_IDirectDraw)
            *object = static_cast<IDirectDraw*>(this);
        else if (iid == IID_IDirectDraw4)
            *object = static_cast<IDirectDraw4*>(this);
        else if (iid == IID_IDirectDraw7)
            *object = static_cast<IDirectDraw7*>(this);
        else if (iid == IID_IDirect3D7)
            return CreateDirect3D(static_cast<IDirectDraw7*>(this), mDevice, object);
        else
        {
            *object = nullptr;
            return DDERR_NOINTERFACE;
        }
        // Reached only when the pointer handed out is this object's own; the Direct3D branch has
        // returned before it.
        AddRef();
        return DD_OK;
    }
    ULONG AddRef() override { return ++mRefs; }
    ULONG Release() override
    {
        ULONG left = --mRefs;
        if (left == 0)
        {
            // The mutex is not a member, so the guard can still unlock it after `delete this`. The
            // mode and level are cleared first because others may still share the DeviceState, and
            // they must not go on seeing a full-screen mode.
            std::lock_guard lock(StandInMutex());
            mDevice->modeSet = false;
            mDevice->cooperativeLevel = 0;
            delete this;
        }
        // `left` is a local copy, as mRefs may be gone by now.
        return left;
    }

    HRESULT CreateClipper(DWORD /*flags*/, IDirectDrawClipper** clipper, IUnknown* outer) override
    {
        if (HRESULT injected = InjectedFailure("CreateClipper"); FAILED(injected))
            return injected;
        if (clipper == nullptr)
            return DDERR_INVALIDPARAMS;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        *clipper = new ClipperObject;
        return DD_OK;
    }

    HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, IUnknown* outer) override
    {
        // The size field tells the two structure versions apart: 108 is required here and 124 in
        // the overload below. A bad description is refused before Create, so it does not use up a
        // pending failure.
        if (desc == nullptr || desc->dwSize != kDDSurfaceDescSize || surface == nullptr)
            return DDERR_INVALIDPARAMS;
        // Starts as null, so when Create refuses early the caller's pointer becomes null and does
        // not stay stale.
        SurfaceObject* made = nullptr;
        HRESULT result = Create(RequestFrom(*desc), outer, &made);
        *surface = made;
        return result;
    }
    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) override
    {
        if (desc == nullptr || desc->dwSize != kDDSurfaceDesc2Size || surface == nullptr)
            return DDERR_INVALIDPARAMS;
        SurfaceObject* made = nullptr;
        HRESULT result = Create(RequestFrom(*desc), outer, &made);
        *surface = made;
        return result;
    }

    // The GDI surface is the primary's front: nothing to do with memory surfaces.
    HRESULT FlipToGDISurface() override { return DD_OK; }

    HRESULT GetDisplayMode(DDSURFACEDESC* desc) override
    {
        if (desc == nullptr || desc->dwSize != kDDSurfaceDescSize)
            return DDERR_INVALIDPARAMS;
        std::lock_guard lock(StandInMutex());
        DescribeMode(*mDevice, *desc);
        return DD_OK;
    }
    HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override
    {
        if (desc == nullptr || desc->dwSize != kDDSurfaceDesc2Size)
            return DDERR_INVALIDPARAMS;
        std::lock_guard lock(StandInMutex());
        DescribeMode(*mDevice, *desc);
        return DD_OK;
    }

    HRESULT GetMonitorFrequency(DWORD* frequency) override
    {
        if (HRESULT injected = InjectedFailure("GetMonitorFrequency"); FAILED(injected))
            return injected;
        if (frequency == nullptr)
            return DDERR_INVALIDPARAMS;
        int rate = GetDesktopMode().refreshRate;
        // A desktop without a known rate reports zero or less; `*frequency` is then left
        // untouched.
        if (rate <= 0)
            return DDERR_UNSUPPORTED;
        *frequency = static_cast<DWORD>(rate);
        return DD_OK;
    }

    // Dropping modeSet is enough: the stored size and layout are ignored without it, and
    // GetDisplayMode reports the desktop again. The cooperative level and the window stay as they
    // are.
    HRESULT RestoreDisplayMode() override
    {
        std::lock_guard lock(StandInMutex());
        mDevice->modeSet = false;
        return DD_OK;
    }

    // Must come before SetDisplayMode and before a primary surface is created. Valid flags are
    // DDSCL_NORMAL (0x8) alone, or exclusive with full screen (0x11) and a window; 0, 0x10 and
    // 0x19 are refused. Other bits are not checked but are stored with the rest.
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        if (HRESULT injected = InjectedFailure("SetCooperativeLevel"); FAILED(injected))
            return injected;
        bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
        bool fullScreen = (flags & DDSCL_FULLSCREEN) != 0;
        bool normal = (flags & DDSCL_NORMAL) != 0;
        // Full screen and exclusive go together; normal excludes both.
        if (exclusive != fullScreen || normal == exclusive || (exclusive && window == nullptr))
            return DDERR_INVALIDPARAMS;
        std::lock_guard lock(StandInMutex());
        // Going back to normal ends the display mode as well. Setting an exclusive level again
        // keeps the current one.
        if (!exclusive)
            mDevice->modeSet = false;
        mDevice->cooperativeLevel = flags;
        mDevice->window = window;
        return DD_OK;
    }

    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) override
    {
        return SetMode(width, height, bitsPerPixel);
    }
    // The refresh rate and flags are accepted and ignored, so both versions share SetMode and the
    // one failure name "SetDisplayMode".
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD /*refreshRate*/,
                           DWORD /*flags*/) override
    {
        return SetMode(width, height, bitsPerPixel);
    }

    // `entries`, when given, must point to 256 entries, since all are read. On an injected failure
    // `*palette` is left untouched; later refusals set it to null.
    HRESULT CreatePalette(DWORD flags, const PALETTEENTRY* entries, IDirectDrawPalette** palette,
                          IUnknown* outer) override
    {
        if (HRESULT injected = InjectedFailure("CreatePalette"); FAILED(injected))
            return injected;
        if (palette == nullptr)
            return DDERR_INVALIDPARAMS;
        *palette = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        // Only the 256-entry palettes of 8-bit textures exist here.
        if (!(flags & DDPCAPS_8BIT))
            return DDERR_UNSUPPORTED;
        auto* made = new PaletteObject(flags);
        if (entries != nullptr)
            made->SetEntries(0, 0, 256, entries);
        *palette = made;
        return DD_OK;
    }

    HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) override
    {
        if (HRESULT injected = InjectedFailure("GetAvailableVidMem"); FAILED(injected))
            return injected;
        if (caps == nullptr)
            return DDERR_INVALIDPARAMS;
        // System memory is not counted: only the adapter's own.
        const bool video = (caps->dwCaps & DDSCAPS_SYSTEMMEMORY) == 0;
        const std::size_t size = video ? VideoMemorySize() : 0;
        // Use is capped at the size because the size can be lowered while surfaces exist: with 20
        // MB in use of 16 MB, the free amount is 0, where an unsigned subtraction would wrap to a
        // huge number.
        const std::size_t used = video ? std::min(VideoMemoryInUse(), size) : 0;
        if (total != nullptr)
            *total = static_cast<DWORD>(size);
        if (free != nullptr)
            *free = static_cast<DWORD>(size - used);
        return DD_OK;
    }

    HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* identifier, DWORD /*flags*/) override
    {
        if (HRESULT injected = InjectedFailure("GetDeviceIdentifier"); FAILED(injected))
            return injected;
        if (identifier == nullptr)
            return DDERR_INVALIDPARAMS;
        *identifier = DDDEVICEIDENTIFIER2{};
        // A copy taken under the adapter's own lock, so another thread may replace the identity
        // meanwhile.
        const AdapterIdentity adapter = GetAdapterIdentity();
        // std::string::copy writes no terminator. The structure was zeroed above and at most 511
        // of the 512 characters are written, so the last byte stays zero and a long path is cut
        // short.
        adapter.driver.copy(identifier->szDriver, sizeof(identifier->szDriver) - 1);
        adapter.description.copy(identifier->szDescription, sizeof(identifier->szDescription) - 1);
        identifier->guidDeviceIdentifier = adapter.deviceIdentifier;
        return DD_OK;
    }

private:
    // Common end of both CreateSurface versions, so a failure named "CreateSurface" hits whichever
    // is called next.
    HRESULT Create(const SurfaceRequest& request, IUnknown* outer, SurfaceObject** made)
    {
        if (HRESULT injected = InjectedFailure("CreateSurface"); FAILED(injected))
            return injected;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        // Only a primary surface needs SetCooperativeLevel first; the level is 0 until then.
        if ((request.caps & DDSCAPS_PRIMARYSURFACE) && mDevice->cooperativeLevel == 0)
            return DDERR_NOCOOPERATIVELEVELSET;
        return SurfaceObject::Create(mDevice, request, made);
    }

    // Checks everything before it changes anything, so a refused mode leaves the current one in
    // force.
    HRESULT SetMode(DWORD width, DWORD height, DWORD bitsPerPixel)
    {
        if (HRESULT injected = InjectedFailure("SetDisplayMode"); FAILED(injected))
            return injected;
        HWND window = nullptr;
        {
            std::lock_guard lock(StandInMutex());
            if (!mDevice->FullScreen())
                return DDERR_NOEXCLUSIVEMODE;
            PixelLayout layout;
            // The sides are unsigned, so a negative value from a caller arrives as a huge one and
            // fails the upper limit.
            if (width == 0 || height == 0 || width > kMaxModeSide || height > kMaxModeSide ||
                !ModeLayout(bitsPerPixel, layout))
                return DDERR_INVALIDMODE;
            mDevice->modeSet = true;
            mDevice->modeWidth = static_cast<int>(width);
            mDevice->modeHeight = static_cast<int>(height);
            mDevice->modeLayout = layout;
            // Copied while locked, because another thread may set a new window once the lock is
            // released.
            window = mDevice->window;
        }
        // The exclusive window covers the screen of the new mode: its client area takes the
        // mode's size, which the window shows scaled over the whole desktop. (Outside the lock:
        // the window's procedure hears of the change at once.)
        if (IsWindow(window))
            MoveWindow(window, 0, 0, static_cast<int>(width), static_cast<int>(height), TRUE);
        return DD_OK;
    }

    // Private, so outside code cannot delete the object or place it on the stack; Release is the
    // way to end it.
    ~DirectDrawObject() = default;

    // Starts at 1: the reference that the creating entry point passes to its caller without an
    // AddRef.
    std::atomic<ULONG> mRefs{1};
    std::shared_ptr<DeviceState> mDevice;
};

} // namespace

// Guards the device state, the pending failures and the clippers' windows. It is recursive so that
// a thread already holding it can call InjectedFailure, which locks it again. Like the failure
// map, it is not destroyed at exit.
std::recursive_mutex& StandInMutex()
{
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

// Gives the result a call must fail with, or DD_OK to let it proceed. Every call counts down: with
// a skip of 2, the first two calls pass, the third fails, and the fourth passes again because the
// entry is gone.
HRESULT InjectedFailure(const char* operation)
{
    std::lock_guard lock(StandInMutex());
    auto& failures = Failures();
    auto it = failures.find(operation);
    if (it == failures.end())
        return DD_OK;
    if (it->second.skip > 0)
    {
        --it->second.skip;
        return DD_OK;
    }
    // Copied before the erase, which destroys the entry.
    HRESULT result = it->second.result;
    failures.erase(it);
    return result;
}

HRESULT ClipperObject::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr)
        return DDERR_INVALIDPARAMS;
    if (!(iid == IID_IDirectDrawClipper))
    {
        *object = nullptr;
        return DDERR_NOINTERFACE;
    }
    *object = static_cast<IDirectDrawClipper*>(this);
    AddRef();
    return DD_OK;
}

ULONG ClipperObject::AddRef()
{
    return ++mRefs;
}

ULONG ClipperObject::Release()
{
    ULONG left = --mRefs;
    if (left == 0)
        delete this;
    return left;
}

// The handle is stored unchecked, and null is accepted. No reference or ownership of the window is
// taken.
HRESULT ClipperObject::SetHWnd(DWORD /*flags*/, HWND window)
{
    std::lock_guard lock(StandInMutex());
    mWindow = window;
    return DD_OK;
}

HRESULT ClipperObject::GetHWnd(HWND* window)
{
    if (window == nullptr)
        return DDERR_INVALIDPARAMS;
    std::lock_guard lock(StandInMutex());
    *window = mWindow;
    return DD_OK;
}

} // namespace DirectDrawImpl

// The new object's first reference goes to the caller. An injected failure returns before
// `*directDraw` is cleared, so callers should go by the result and not by the pointer.
HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** directDraw, IUnknown* outer)
{
    using namespace DirectDrawImpl;
    if (HRESULT injected = InjectedFailure("DirectDrawCreate"); FAILED(injected))
        return injected;
    if (directDraw == nullptr)
        return DDERR_INVALIDPARAMS;
    *directDraw = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    if (driver != nullptr)
        return DDERR_INVALIDDIRECTDRAWGUID;
    *directDraw = new DirectDrawObject;
    return DD_OK;
}

HRESULT DirectDrawCreateEx(GUID* driver, void** directDraw, REFIID iid, IUnknown* outer)
{
    using namespace DirectDrawImpl;
    if (HRESULT injected = InjectedFailure("DirectDrawCreateEx"); FAILED(injected))
        return injected;
    if (directDraw == nullptr)
        return DDERR_INVALIDPARAMS;
    *directDraw = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    if (driver != nullptr)
        return DDERR_INVALIDDIRECTDRAWGUID;
    // Only the version-7 interface can be requested here; the others are reached through
    // QueryInterface. The cast below picks that interface's address, as a plain conversion to a
    // void pointer would give the start of the object.
    if (!(iid == IID_IDirectDraw7))
        return DDERR_INVALIDPARAMS;
    *directDraw = static_cast<IDirectDraw7*>(new DirectDrawObject);
    return DD_OK;
}

void FailDirectDrawCall(const std::string& operation, HRESULT result, int skip)
{
    std::lock_guard lock(DirectDrawImpl::StandInMutex());
    // Replaces a failure already pending for this operation, along with what was left of its skip
    // count. The name is not checked, so a misspelt one simply stays in the map until it is
    // cleared.
    DirectDrawImpl::Failures()[operation] = {result, skip};
}

void ClearDirectDrawFailures()
{
    std::lock_guard lock(DirectDrawImpl::StandInMutex());
    DirectDrawImpl::Failures().clear();
}

} // namespace Platform

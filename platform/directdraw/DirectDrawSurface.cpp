// The DirectDraw stand-in's surfaces: memory with a pitch and channel masks, locking, blits
// with colour keys, stretching and clipping, flip chains, and the presentation of the primary.
#include "platform/directdraw/DirectDrawObjects.h"
#include "platform/gdi/PixelContext.h"
#include "platform/system/Clock.h"
#include "platform/window/Desktop.h"

#include <algorithm>
#include <cstring>
#include <atomic>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Platform
{

namespace DirectDrawImpl
{

namespace
{

// Create refuses a requested width or height above this, which also keeps the pixel sizes of a
// surface and its mip-map chain well inside the integer types they are worked out in.
constexpr int kMaxSurfaceSide = 8192;
constexpr HRESULT DDERR_NOCLIPPERATTACHED = MakeDDResult(568);
// Rows are padded past their pixels, as display memory often is: code that assumes packed rows
// shows up in the tests. A texture's rows are packed, so that the 3D device reads its texels where
// they are instead of keeping a copy of every texture.
constexpr LONG kRowPadding = 8;
constexpr LONG kRowAlignment = 8;

// Rounds the row up to whole 8-byte units, then adds the padding unless the surface is a texture.
// A 5-pixel row of 16 bits is 10 bytes: a texture gets a pitch of 16, another surface 24. Even a
// texture's pitch can thus exceed its pixels, so step from row to row by the pitch, not by the
// width.
LONG RowPitch(int width, const PixelLayout& layout, DWORD caps)
{
    const LONG aligned = ((width * layout.BytesPerPixel() + kRowAlignment - 1) / kRowAlignment) * kRowAlignment;
    return (caps & DDSCAPS_TEXTURE) ? aligned : aligned + kRowPadding;
}

// Surfaces with DDSCAPS_VIDEOMEMORY add the size of their pixels in the constructor and take it
// off in the destructor. The counters are atomic because VideoMemoryInUse and VideoMemorySize read
// them without taking StandInMutex.
std::atomic<std::size_t> gVideoMemoryInUse{0};
std::atomic<std::size_t> gVideoMemorySize{kDefaultVideoMemory};

// Counts the levels of a full mip-map chain down to 1x1, where each side halves and stops at 1.
// 64x16 gives 32x8, 16x4, 8x2, 4x1, 2x1 and 1x1 after the top, so 7 levels. Create uses the result
// both as the default count and as the highest one it accepts.
int MipLevels(int width, int height)
{
    int levels = 1;
    while ((width > 1 || height > 1) && levels < 32)
    {
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        ++levels;
    }
    return levels;
}

// The primary that another thread changed and the presenting thread has not shown yet.
SurfaceObject*& PendingPrimary()
{
    // The slot holds a counted reference, taken in Changed and given back in PresentNow or when
    // another primary replaces this one. Read and write it only under StandInMutex.
    static SurfaceObject* pending = nullptr;
    return pending;
}

// The size and pixel layout a primary gets, and the layout of another surface whose request names
// no format. Exclusive mode alone is not enough for the device's own mode: until a mode is set,
// the desktop's is used. Both size pointers must be valid, as both branches write through them.
PixelLayout CurrentLayout(const DeviceState& device, int* width, int* height)
{
    if (device.FullScreen() && device.modeSet)
    {
        *width = device.modeWidth;
        *height = device.modeHeight;
        return device.modeLayout;
    }
    DesktopMode desktop = GetDesktopMode();
    *width = desktop.width;
    *height = desktop.height;
    // The flags and the alpha mask keep their defaults, so a desktop layout is plain RGB without
    // alpha.
    PixelLayout layout;
    layout.bitsPerPixel = desktop.bitsPerPixel;
    layout.redMask = desktop.redMask;
    layout.greenMask = desktop.greenMask;
    layout.blueMask = desktop.blueMask;
    return layout;
}

// Puts a pixel together from its bytes, lowest first: the bytes 34 12 read as 0x1234. It works for
// 1 to 4 bytes at any address, which 24-bit pixels need.
DWORD ReadPixel(const std::uint8_t* at, int bytes)
{
    DWORD value = 0;
    // Little-endian bytes, whatever the alignment of the pitch.
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<DWORD>(at[i]) << (8 * i);
    return value;
}

// The reverse of ReadPixel: it stores just the low bytes of the value, so a 3-byte pixel leaves
// the first byte of its neighbour alone.
void WritePixel(std::uint8_t* at, int bytes, DWORD value)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The colour bits that a colour key compares.
DWORD KeyMask(const PixelLayout& layout)
{
    // Alpha is left out, so 0x00FF00FF and 0x80FF00FF both match a key of 0xFF00FF. Palette
    // layouts have no colour masks and compare the whole index instead, which is 0xFF for 8 bits.
    // The shift is done in 64 bits because a shift by 32 does not fit a DWORD.
    DWORD mask = layout.redMask | layout.greenMask | layout.blueMask;
    if (mask == 0)
        mask = static_cast<DWORD>((std::uint64_t(1) << layout.bitsPerPixel) - 1);
    return mask;
}

// Turns pixels of one layout into 0xFFRRGGBB, each channel widened to 8 bits by repeating its
// top bits below it. 16-bit layouts go through a table of every value, made once a layout.
class FrameConverter
{
public:
    explicit FrameConverter(const PixelLayout& layout)
        : mLayout(layout), mRed(layout.redMask), mGreen(layout.greenMask), mBlue(layout.blueMask)
    {
        // Words that already lie as 8-8-8 need only their top byte set, so Row skips the channel
        // work for them.
        mPlain = layout.BytesPerPixel() == 4 && layout.redMask == 0xFF0000 && layout.greenMask == 0xFF00 &&
                 layout.blueMask == 0xFF;
        if (layout.BytesPerPixel() == 2)
        {
            // A 16-bit pixel has 65536 possible values, so one lookup replaces three widenings per
            // pixel. With masks F800, 07E0 and 001F, the entry for 0xF800 is 0xFFFF0000: the five
            // red bits 11111 become 11111000 and then 11111111.
            mTable.resize(std::size_t(1) << 16);
            for (DWORD v = 0; v < mTable.size(); ++v)
                mTable[v] = Convert(v);
        }
    }
    const PixelLayout& Layout() const { return mLayout; }

    // One row of count pixels.
    void Row(const std::uint8_t* from, std::uint32_t* to, int count) const
    {
        int bytes = mLayout.BytesPerPixel();
        for (int x = 0; x < count; ++x, from += bytes)
        {
            DWORD v = ReadPixel(from, bytes);
            // An empty table means the layout is not 16-bit; such pixels are converted one by one
            // unless they are plain.
            to[x] = mPlain            ? (0xFF000000u | (v & 0xFFFFFF))
                    : !mTable.empty() ? mTable[v & 0xFFFF]
                                      : Convert(v);
        }
    }

private:
    std::uint32_t Convert(DWORD v) const
    {
        return 0xFF000000u | (mRed.Widen(v) << 16) | (mGreen.Widen(v) << 8) | mBlue.Widen(v);
    }

    PixelLayout mLayout;
    ChannelMask mRed, mGreen, mBlue;
    bool mPlain = false;
    std::vector<std::uint32_t> mTable;
};

// The converter of the last presented layout; only the presenting thread builds frames, under
// the stand-in's lock.
const FrameConverter& ConverterFor(const PixelLayout& layout)
{
    // PresentNow converts its frame after it has let go of StandInMutex, so what guards this
    // shared object is that one thread uses it, not the lock. The returned reference is good until
    // a call with a different layout replaces the converter.
    static std::unique_ptr<FrameConverter> converter;
    if (!converter || !(converter->Layout() == layout))
        converter = std::make_unique<FrameConverter>(layout);
    return *converter;
}

RECT Whole(int width, int height)
{
    return RECT{0, 0, width, height};
}

// An empty or inverted rectangle counts as not inside, so a caller that passes this test can rely
// on a width and height of at least 1.
bool Inside(const RECT& r, int width, int height)
{
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.left < r.right &&
           r.top < r.bottom;
}

// Rectangles that do not meet give an inverted result, with left not below right or top not below
// bottom. Callers have to test for that before they use it as a size.
RECT Intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

} // namespace

// The palette and depth cases are decided first, since their masks do not describe colour
// channels. For the others the masks must not share a bit and must fit the pixel: a red mask of
// 0x1F0000 is refused at 16 bits, where the limit is 0xFFFF. A mask of zero is accepted as a
// missing channel.
bool ValidLayout(const PixelLayout& layout)
{
    if (layout.flags & DDPF_PALETTEINDEXED8)
        return layout.bitsPerPixel == 8;
    if (layout.flags & DDPF_ZBUFFER)
        return layout.bitsPerPixel == 16 || layout.bitsPerPixel == 32;
    if (layout.bitsPerPixel != 8 && layout.bitsPerPixel != 16 && layout.bitsPerPixel != 24 &&
        layout.bitsPerPixel != 32)
        return false;
    // The alpha mask counts only with its flag, so a leftover value in an unused field does not
    // make the layout invalid.
    DWORD alpha = (layout.flags & DDPF_ALPHAPIXELS) ? layout.alphaMask : 0;
    DWORD all = layout.redMask | layout.greenMask | layout.blueMask | alpha;
    std::uint64_t limit = (std::uint64_t(1) << layout.bitsPerPixel) - 1;
    DWORD masks[4] = {layout.redMask, layout.greenMask, layout.blueMask, alpha};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (masks[i] & masks[j])
                return false;
    return all <= limit;
}

// Fills the layout from the first kind that matches: depth, palette, then plain colour. The layout
// is written even when the result is false, so callers must check the result before they use it.
bool LayoutFromFormat(const DDPIXELFORMAT& format, PixelLayout& layout)
{
    layout = PixelLayout();
    layout.bitsPerPixel = static_cast<int>(format.dwRGBBitCount);
    if (format.dwFlags & DDPF_ZBUFFER)
    {
        layout.flags = DDPF_ZBUFFER;
        layout.redMask = layout.blueMask = 0;
        // In a DirectDraw pixel format the depth mask shares its storage with the green mask, so
        // it is read from there and kept there.
        layout.greenMask = format.dwGBitMask;
    }
    else if (format.dwFlags & DDPF_PALETTEINDEXED8)
    {
        layout.flags = DDPF_RGB | DDPF_PALETTEINDEXED8;
        layout.redMask = layout.greenMask = layout.blueMask = 0;
        // A palette format may leave the bit count at zero; the flag already says 8 bits.
        if (layout.bitsPerPixel == 0)
            layout.bitsPerPixel = 8;
    }
    else
    {
        layout.flags = DDPF_RGB | (format.dwFlags & DDPF_ALPHAPIXELS);
        layout.redMask = format.dwRBitMask;
        layout.greenMask = format.dwGBitMask;
        layout.blueMask = format.dwBBitMask;
        layout.alphaMask = (format.dwFlags & DDPF_ALPHAPIXELS) ? format.dwRGBAlphaBitMask : 0;
    }
    return ValidLayout(layout);
}

std::size_t VideoMemoryInUse()
{
    return gVideoMemoryInUse.load();
}

std::size_t VideoMemorySize()
{
    return gVideoMemorySize.load();
}

HRESULT PaletteObject::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr)
        return DDERR_INVALIDPARAMS;
    if (!(iid == IID_IDirectDrawPalette))
    {
        *object = nullptr;
        return DDERR_NOINTERFACE;
    }
    *object = static_cast<IDirectDrawPalette*>(this);
    AddRef();
    return DD_OK;
}

ULONG PaletteObject::AddRef()
{
    return ++mRefs;
}

ULONG PaletteObject::Release()
{
    ULONG left = --mRefs;
    if (left == 0)
    {
        // The destructor runs under the lock so that no other call is in the middle of using the
        // palette. The count was copied into a local first, because the member is gone after the
        // delete.
        std::lock_guard lock(StandInMutex());
        delete this;
    }
    return left;
}

HRESULT PaletteObject::GetEntries(DWORD /*flags*/, DWORD start, DWORD count, PALETTEENTRY* entries)
{
    // The start is tested before the subtraction, which would otherwise wrap around in unsigned
    // arithmetic. With start 250 up to 6 entries fit, so a count of 10 is refused; start 256 with
    // count 0 passes and copies nothing.
    if (entries == nullptr || start > 256 || count > 256 - start)
        return DDERR_INVALIDPARAMS;
    std::lock_guard lock(StandInMutex());
    std::copy(mEntries + start, mEntries + start + count, entries);
    return DD_OK;
}

HRESULT PaletteObject::SetEntries(DWORD /*flags*/, DWORD start, DWORD count, const PALETTEENTRY* entries)
{
    if (entries == nullptr || start > 256 || count > 256 - start)
        return DDERR_INVALIDPARAMS;
    std::lock_guard lock(StandInMutex());
    // Draws recorded earlier must still see the old colours, so they are made before any entry
    // changes.
    if (pendingDraws != nullptr)
        pendingDraws->Settle();
    std::copy(entries, entries + count, mEntries + start);
    // Without DDPCAPS_ALPHA the flags byte is no alpha: entries are opaque.
    if (!(mCaps & DDPCAPS_ALPHA))
        for (DWORD i = start; i < start + count; ++i)
            mEntries[i].peFlags = 0xFF;
    // Tells holders of converted texels that their copy was made from older entries.
    ++mVersion;
    return DD_OK;
}

// The pitch is declared before the pixels in the class, and so is initialised first, which the
// size of the pixel vector depends on. The surface shares the device state, so it stays usable
// after the DirectDraw object is gone.
SurfaceObject::SurfaceObject(std::shared_ptr<DeviceState> device, int width, int height,
                             const PixelLayout& layout, DWORD caps)
    : mDevice(std::move(device)), mWidth(width), mHeight(height), mLayout(layout),
      mPitch(RowPitch(width, layout, caps)),
      mPixels(static_cast<std::size_t>(mPitch) * height, 0), mCaps(caps)
{
    if (mCaps & DDSCAPS_VIDEOMEMORY)
        gVideoMemoryInUse += mPixels.size();
}

SurfaceObject::~SurfaceObject()
{
    // The device's pointer to its primary is not counted, so it has to be cleared here; Create
    // could otherwise never make another primary, and others would follow a dead pointer.
    if (mDevice->primary == this)
        mDevice->primary = nullptr;
    // This gives up the chain's own reference. A back buffer that a caller still holds through
    // GetAttachedSurface lives on.
    if (mBackBuffer != nullptr)
        mBackBuffer->Release();
    if (mClipper != nullptr)
        mClipper->Release();
    // A context still out would draw into freed memory.
    if (mDC != nullptr)
        DeleteDC(mDC);
    // Letting go of one level lets go of the next in turn, so a mip-map chain unwinds down to its
    // smallest level unless a caller still holds one of them.
    if (mNextMip != nullptr)
        mNextMip->Release();
    if (mDepthBuffer != nullptr)
        mDepthBuffer->Release();
    if (mPalette != nullptr)
        mPalette->Release();
    // Takes off what the constructor added. A flip swaps the pixel vectors of two surfaces of
    // equal size, so the sum still comes out even.
    if (mCaps & DDSCAPS_VIDEOMEMORY)
        gVideoMemoryInUse -= mPixels.size();
}

// Makes either the primary, sized by the display, or a surface sized by the request, under the
// lock throughout so that two threads cannot both make a primary. The caller receives the first
// reference. The result pointer is null on each refusal, as it is set only once the surface is
// complete.
HRESULT SurfaceObject::Create(const std::shared_ptr<DeviceState>& device, const SurfaceRequest& request,
                              SurfaceObject** made)
{
    *made = nullptr;
    std::lock_guard lock(StandInMutex());
    DWORD caps = request.caps;
    if ((caps & DDSCAPS_VIDEOMEMORY) && (caps & DDSCAPS_SYSTEMMEMORY))
        return DDERR_INVALIDCAPS;
    // A request that names neither memory kind is treated as video memory and so counts against
    // its size.
    if (!(caps & (DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY)))
        caps |= DDSCAPS_VIDEOMEMORY;
    try
    {
        if (caps & DDSCAPS_PRIMARYSURFACE)
        {
            // The primary takes its size and format from the display, so a request that states its
            // own is refused.
            if (request.flags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT))
                return DDERR_INVALIDPARAMS;
            if (device->primary != nullptr)
                return DDERR_PRIMARYSURFACEALREADYEXISTS;
            bool flip = (caps & DDSCAPS_FLIP) != 0;
            // A flip chain needs exclusive mode, the complex flag and exactly one back buffer. No
            // buffers gives DDERR_INVALIDCAPS and two or more give DDERR_UNSUPPORTED.
            if (flip)
            {
                if (!device->FullScreen())
                    return DDERR_NOEXCLUSIVEMODE;
                if (!(caps & DDSCAPS_COMPLEX) || request.backBufferCount == 0)
                    return DDERR_INVALIDCAPS;
                if (request.backBufferCount > 1)
                    return DDERR_UNSUPPORTED;
                caps |= DDSCAPS_FRONTBUFFER;
            }
            int width = 0;
            int height = 0;
            PixelLayout layout = CurrentLayout(*device, &width, &height);
            auto* primary = new SurfaceObject(device, width, height, layout, caps);
            if (flip)
            {
                // The back buffer keeps the other flags, the flip flag among them, but loses the
                // primary and front-buffer ones. That is how FlipCore and IsVisiblePrimary tell
                // the two apart. Its size, layout and pitch equal the primary's, which the swap in
                // FlipCore relies on.
                DWORD backCaps =
                    (caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER;
                primary->mBackBuffer = new SurfaceObject(device, width, height, layout, backCaps);
            }
            device->primary = primary;
            *made = primary;
        }
        else
        {
            if (!(request.flags & DDSD_WIDTH) || !(request.flags & DDSD_HEIGHT) || request.width <= 0 ||
                request.height <= 0 || request.width > kMaxSurfaceSide || request.height > kMaxSurfaceSide)
                return DDERR_INVALIDPARAMS;
            // Only a texture's mip-map chain is a complex surface here.
            const bool mipmapped = (caps & DDSCAPS_MIPMAP) && (caps & DDSCAPS_COMPLEX) &&
                                   (caps & DDSCAPS_TEXTURE) && !(caps & DDSCAPS_FLIP);
            if ((caps & DDSCAPS_FLIP) || ((caps & DDSCAPS_COMPLEX) && !mipmapped))
                return DDERR_INVALIDCAPS;
            int width = 0;
            int height = 0;
            // The two locals only satisfy CurrentLayout; the size of this surface comes from the
            // request.
            PixelLayout layout = request.hasFormat ? request.layout : CurrentLayout(*device, &width, &height);
            if ((caps & DDSCAPS_ZBUFFER) != 0 && !request.hasFormat)
                return DDERR_INVALIDPIXELFORMAT;
            // The depth flag in the caps and the one in the format must agree both ways: a depth
            // buffer with a colour format is refused, and so is a colour surface with a depth
            // format.
            if (!ValidLayout(layout) || ((caps & DDSCAPS_ZBUFFER) != 0) != ((layout.flags & DDPF_ZBUFFER) != 0))
                return DDERR_INVALIDPIXELFORMAT;
            int levels = 1;
            if (mipmapped)
            {
                const int most = MipLevels(request.width, request.height);
                // A count too large for an int turns negative in the cast and is caught by the
                // test for less than 1, so the loops below run between 1 and the full number of
                // levels.
                levels = (request.flags & DDSD_MIPMAPCOUNT) ? static_cast<int>(request.mipMapCount) : most;
                if (levels < 1 || levels > most)
                    return DDERR_INVALIDPARAMS;
            }
            // Video memory that is not managed must fit what is left.
            std::size_t bytes = 0;
            for (int i = 0, w = request.width, h = request.height; i < levels; ++i)
            {
                // Adds up the pixels of the levels to be made: 4x4 at 32 bits with 3 levels is 64
                // + 16 + 4 = 84 bytes.
                bytes += static_cast<std::size_t>(w) * h * std::max(layout.BytesPerPixel(), 1);
                w = std::max(w / 2, 1);
                h = std::max(h / 2, 1);
            }
            if ((caps & DDSCAPS_VIDEOMEMORY) && !(request.caps2 & DDSCAPS2_D3DTEXTUREMANAGE) &&
                VideoMemoryInUse() + bytes > VideoMemorySize())
                return DDERR_OUTOFVIDEOMEMORY;
            auto* top = new SurfaceObject(device, request.width, request.height, layout, caps);
            SurfaceObject* level = top;
            // The sizes halve in the same way as in MipLevels and the sum above. Each level owns
            // the first reference to the next, and all levels carry the same caps and layout.
            for (int i = 1, w = request.width, h = request.height; i < levels; ++i)
            {
                w = std::max(w / 2, 1);
                h = std::max(h / 2, 1);
                level->mNextMip = new SurfaceObject(device, w, h, layout, caps);
                level = level->mNextMip;
            }
            *made = top;
        }
    }
    catch (const std::bad_alloc&)
    {
        // The caps were completed before the try block, so the error can name the kind of memory
        // that the surface would have used.
        return (caps & DDSCAPS_VIDEOMEMORY) ? DDERR_OUTOFVIDEOMEMORY : DDERR_OUTOFMEMORY;
    }
    // The key goes on the surface returned to the caller; back buffers and smaller mip-map levels
    // do not get it.
    if (request.hasSourceKey)
    {
        (*made)->mHasSourceKey = true;
        (*made)->mSourceKey = request.sourceKey;
    }
    return DD_OK;
}

HRESULT SurfaceObject::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr)
        return DDERR_INVALIDPARAMS;
    // The object has two interface bases, each with its own table of methods, so the two pointers
    // handed out differ. The cast to the right base has to come before the conversion to void.
    if (iid == IID_IDirectDrawSurface)
        *object = static_cast<IDirectDrawSurface*>(this);
    else if (iid == IID_IDirectDrawSurface7)
        *object = static_cast<IDirectDrawSurface7*>(this);
    else
    {
        *object = nullptr;
        return DDERR_NOINTERFACE;
    }
    AddRef();
    return DD_OK;
}

ULONG SurfaceObject::AddRef()
{
    return ++mRefs;
}

ULONG SurfaceObject::Release()
{
    ULONG left = --mRefs;
    if (left == 0)
    {
        // The destructor releases attached surfaces, whose own Release takes this lock again on
        // the same thread; that works because the mutex is recursive.
        std::lock_guard lock(StandInMutex());
        delete this;
    }
    return left;
}

// ---- Blits ----

HRESULT SurfaceObject::BltCore(const RECT* destRect, SurfaceObject* source, const RECT* sourceRect,
                               DWORD flags, const DDBLTFX* effects, bool clip)
{
    // Does the work of both blit calls in three stages: settle and check the surfaces, cut the
    // destination to what may be written, then copy row by row. There is no fill without a source.
    // Nothing is written before the last check has passed, so a refused blit leaves the pixels and
    // the version alone.
    if (source == nullptr)
        return DDERR_INVALIDPARAMS;
    if (effects != nullptr && effects->dwSize != kDDBltFxSize)
        return DDERR_INVALIDPARAMS;
    std::lock_guard lock(StandInMutex());
    // Both surfaces may have recorded draws: the source's must land before it is read, and the
    // destination's before they are overwritten, or they would appear on top of the blit.
    SettleDraws();
    source->SettleDraws();
    if (mLocked || source->mLocked)
        return DDERR_SURFACEBUSY;
    // Pixels are copied as they are, without conversion, so the whole layout has to match, flags
    // and alpha mask included.
    if (!(source->mLayout == mLayout))
        return DDERR_INVALIDPIXELFORMAT;

    RECT src = sourceRect != nullptr ? *sourceRect : Whole(source->mWidth, source->mHeight);
    if (!Inside(src, source->mWidth, source->mHeight))
        return DDERR_INVALIDRECT;
    // The destination may reach past the surface at this point; only an empty one is refused.
    // Whether overhang is cut or rejected depends on the clipper below.
    RECT dst = destRect != nullptr ? *destRect : Whole(mWidth, mHeight);
    if (dst.left >= dst.right || dst.top >= dst.bottom)
        return DDERR_INVALIDRECT;

    RECT visible = dst;
    if (clip && mClipper != nullptr)
    {
        RECT region = Whole(mWidth, mHeight);
        // In a window the primary stands for the whole desktop, so the client area in desktop
        // coordinates is the region that may be drawn. The clipper's window is preferred, then the
        // device's. In exclusive mode the surface bounds alone apply.
        if (!mDevice->FullScreen())
        {
            HWND window = mClipper->mWindow != nullptr ? mClipper->mWindow : mDevice->window;
            DisplayWindow info = GetDisplayWindow(window);
            region = Intersect(region, RECT{info.clientX, info.clientY, info.clientX + info.clientWidth,
                                            info.clientY + info.clientHeight});
        }
        visible = Intersect(dst, region);
        // Nothing is left to draw, which counts as success. This comes before the key checks, so a
        // blit that is clipped away does not report a missing key.
        if (visible.left >= visible.right || visible.top >= visible.bottom)
            return DD_OK;
    }
    else if (!Inside(dst, mWidth, mHeight))
    {
        return DDERR_INVALIDRECT;
    }

    bool keyed = false;
    DDCOLORKEY key;
    // A key given with the call wins over the source surface's own key when both flags are set.
    if (flags & DDBLT_KEYSRCOVERRIDE)
    {
        if (effects == nullptr)
            return DDERR_INVALIDPARAMS;
        keyed = true;
        key = effects->ddckSrcColorkey;
    }
    else if (flags & DDBLT_KEYSRC)
    {
        if (!source->mHasSourceKey)
            return DDERR_NOCOLORKEY;
        keyed = true;
        key = source->mSourceKey;
    }

    ++mVersion;
    int bytes = mLayout.BytesPerPixel();
    const std::uint8_t* sourceBase = source->mPixels.data();
    std::vector<std::uint8_t> sourceCopy;
    // A blit within one surface may overlap itself, so it reads from a copy taken before the first
    // write. Without it, later rows would pick up pixels already replaced.
    if (source == this)
    {
        sourceCopy = mPixels;
        sourceBase = sourceCopy.data();
    }
    // The extents are 64-bit because stretching multiplies a position by a length before it
    // divides.
    long long destWidth = dst.right - dst.left;
    long long destHeight = dst.bottom - dst.top;
    long long sourceWidth = src.right - src.left;
    long long sourceHeight = src.bottom - src.top;
    bool stretched = destWidth != sourceWidth || destHeight != sourceHeight;
    DWORD keyMask = KeyMask(mLayout);
    // The bounds are cut to the same bits as the pixels, so stray alpha bits in a key cannot keep
    // it from matching.
    DWORD keyLow = key.dwColorSpaceLowValue & keyMask;
    DWORD keyHigh = key.dwColorSpaceHighValue & keyMask;

    for (LONG y = visible.top; y < visible.bottom; ++y)
    {
        // Positions are measured from the full destination, not from its visible part, so clipping
        // cuts the picture without shifting or rescaling it. Two source rows over four destination
        // rows give 0, 0, 1, 1.
        LONG sy = static_cast<LONG>(src.top + (y - dst.top) * sourceHeight / destHeight);
        std::uint8_t* destRow = mPixels.data() + static_cast<std::size_t>(y) * mPitch;
        const std::uint8_t* sourceRow = sourceBase + static_cast<std::size_t>(sy) * source->mPitch;
        // With equal sizes and no key, the visible part of a row is copied in one piece. The areas
        // cannot overlap, since a blit onto itself reads from the copy.
        if (!stretched && !keyed)
        {
            std::memcpy(destRow + static_cast<std::size_t>(visible.left) * bytes,
                        sourceRow + static_cast<std::size_t>(src.left + visible.left - dst.left) * bytes,
                        static_cast<std::size_t>(visible.right - visible.left) * bytes);
            continue;
        }
        // Rows start on an 8-byte boundary, so 2- and 4-byte pixels are read in place.
        auto copyRow = [&](auto read, auto write) {
            // Walks the visible columns and picks the nearest source pixel by the same rule as the
            // rows. A pixel whose masked value lies between the two key bounds, both included, is
            // skipped, so the destination shows through. The range is tested on the whole value,
            // not channel by channel; the value written keeps its alpha bits.
            for (LONG x = visible.left; x < visible.right; ++x)
            {
                LONG sx = stretched ? static_cast<LONG>(src.left + (x - dst.left) * sourceWidth / destWidth)
                                    : src.left + x - dst.left;
                DWORD value = read(sx);
                DWORD colour = value & keyMask;
                if (keyed && colour >= keyLow && colour <= keyHigh)
                    continue;
                write(x, value);
            }
        };
        if (bytes == 2)
            copyRow(
                [&](LONG sx) { return DWORD(reinterpret_cast<const std::uint16_t*>(sourceRow)[sx]); },
                [&](LONG x, DWORD v) { reinterpret_cast<std::uint16_t*>(destRow)[x] = std::uint16_t(v); });
        else if (bytes == 4)
            copyRow([&](LONG sx) { return DWORD(reinterpret_cast<const std::uint32_t*>(sourceRow)[sx]); },
                    [&](LONG x, DWORD v) { reinterpret_cast<std::uint32_t*>(destRow)[x] = v; });
        else
            copyRow(
                [&](LONG sx) { return ReadPixel(sourceRow + static_cast<std::size_t>(sx) * bytes, bytes); },
                [&](LONG x, DWORD v) {
                    WritePixel(destRow + static_cast<std::size_t>(x) * bytes, bytes, v);
                });
    }
    return DD_OK;
}

HRESULT SurfaceObject::Blt(RECT* destRect, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags,
                           DDBLTFX* effects)
{
    if (HRESULT injected = InjectedFailure("Blt"); FAILED(injected))
        return injected;
    HRESULT result = BltCore(destRect, static_cast<SurfaceObject*>(source), sourceRect, flags, effects, true);
    // Called after BltCore has let go of the lock, because showing a frame should not keep other
    // threads out while it converts. A null rectangle marks the whole surface as changed.
    if (result == DD_OK && IsVisiblePrimary())
        Changed(destRect);
    return result;
}

HRESULT SurfaceObject::Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags,
                           DDBLTFX* effects)
{
    // The two interface types are unrelated, so the pointer goes through the object to reach the
    // other base. A null pointer stays null through both casts.
    return Blt(destRect, static_cast<IDirectDrawSurface*>(static_cast<SurfaceObject*>(source)), sourceRect,
               flags, effects);
}

HRESULT SurfaceObject::BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, RECT* sourceRect, DWORD trans)
{
    if (HRESULT injected = InjectedFailure("BltFast"); FAILED(injected))
        return injected;
    auto* from = static_cast<SurfaceObject*>(source);
    if (from == nullptr)
        return DDERR_INVALIDPARAMS;
    RECT src;
    {
        std::lock_guard lock(StandInMutex());
        // A fast blit does no clipping, so a surface with a clipper refuses it.
        if (mClipper != nullptr)
            return DDERR_BLTFASTCANTCLIP;
        src = sourceRect != nullptr ? *sourceRect : Whole(from->mWidth, from->mHeight);
    }
    // The destination takes the size of the source rectangle, so nothing is stretched. BltCore is
    // told not to clip and refuses overhang: a 100-pixel-wide source at x 600 does not fit a
    // surface 640 wide.
    RECT dst{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x) + (src.right - src.left),
             static_cast<LONG>(y) + (src.bottom - src.top)};
    DWORD flags = (trans & DDBLTFAST_SRCCOLORKEY) ? DDBLT_KEYSRC : 0;
    HRESULT result = BltCore(&dst, from, &src, flags, nullptr, false);
    if (result == DD_OK && IsVisiblePrimary())
        Changed(&dst);
    return result;
}

HRESULT SurfaceObject::BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD trans)
{
    return BltFast(x, y, static_cast<IDirectDrawSurface*>(static_cast<SurfaceObject*>(source)), sourceRect,
                   trans);
}

// ---- Flip chains ----

HRESULT SurfaceObject::FlipCore(SurfaceObject* targetOverride)
{
    std::lock_guard lock(StandInMutex());
    // The back buffer carries the flip flag too but not the front-buffer one, so a flip has to be
    // asked of the primary.
    if (!(mCaps & DDSCAPS_FLIP) || !(mCaps & DDSCAPS_FRONTBUFFER) || mBackBuffer == nullptr)
        return DDERR_NOTFLIPPABLE;
    if (targetOverride != nullptr && targetOverride != mBackBuffer)
        return DDERR_INVALIDPARAMS;
    // Recorded draws belong to a surface object, not to its memory. They have to be made before
    // the swap, or they would land in the other picture.
    SettleDraws();
    mBackBuffer->SettleDraws();
    if (mLocked || mBackBuffer->mLocked)
        return DDERR_SURFACEBUSY;
    // Swapping the vectors exchanges the pictures without copying, while each object keeps its
    // identity and role. Pixel pointers taken earlier now belong to the other surface, which is
    // why a locked surface or one with a context out cannot flip.
    mPixels.swap(mBackBuffer->mPixels);
    // Both surfaces now hold different pixels, so converted copies of either are out of date.
    ++mVersion;
    ++mBackBuffer->mVersion;
    return DD_OK;
}

namespace
{

// A flip shows the back buffer at the display's next vertical blank, as the hardware does: the
// blanks come on a grid of the desktop's refresh period on the program's clock, and a flip
// sleeps until the next one. So frames follow at the display's rate however fast they are
// drawn, and the program's vsync-locked updating is paced as it expects. A desktop without a
// known rate has no blanks to wait for.
void WaitForVerticalBlank()
{
    // Finds how far the clock is into the current period and sleeps for the rest. At 10000 ticks a
    // second and 50 Hz the period is 200; at tick 10075 the rest is 125 ticks, or 12.5 ms, which
    // rounds up to 13. Exactly on a blank, the wait is one whole period.
    const int rate = GetDesktopMode().refreshRate;
    if (rate <= 0)
        return;
    Clock& clock = GetClock();
    const LONGLONG frequency = clock.PerformanceFrequency();
    if (frequency <= 0)
        return;
    // A rate above the clock's frequency would give a period of zero, which the remainder below
    // cannot divide by.
    const LONGLONG period = frequency / rate;
    if (period <= 0)
        return;
    const LONGLONG now = clock.PerformanceCounter();
    const LONGLONG wait = period - now % period;
    // Sleep takes whole milliseconds: the blank is met at the millisecond after it.
    const LONGLONG milliseconds = (wait * 1000 + frequency - 1) / frequency;
    if (milliseconds > 0)
        clock.Sleep(static_cast<DWORD>(milliseconds));
}

} // namespace

HRESULT SurfaceObject::Flip(IDirectDrawSurface* targetOverride, DWORD flags)
{
    if (HRESULT injected = InjectedFailure("Flip"); FAILED(injected))
        return injected;
    // The wait comes before FlipCore takes the lock, so other threads can go on using surfaces
    // meanwhile.
    if ((flags & DDFLIP_NOVSYNC) == 0 && IsVisiblePrimary())
        WaitForVerticalBlank();
    HRESULT result = FlipCore(static_cast<SurfaceObject*>(targetOverride));
    // The swap may have changed any pixel, so no area is given and the whole frame counts as
    // changed.
    if (result == DD_OK)
        Changed();
    return result;
}

HRESULT SurfaceObject::Flip(IDirectDrawSurface7* targetOverride, DWORD flags)
{
    return Flip(static_cast<IDirectDrawSurface*>(static_cast<SurfaceObject*>(targetOverride)), flags);
}

HRESULT SurfaceObject::GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** surface)
{
    if (HRESULT injected = InjectedFailure("GetAttachedSurface"); FAILED(injected))
        return injected;
    if (caps == nullptr || surface == nullptr)
        return DDERR_INVALIDPARAMS;
    std::lock_guard lock(StandInMutex());
    *surface = nullptr;
    SurfaceObject* found = nullptr;
    // When several flags are set, the first match in this order decides: back buffer, next mip-map
    // level, depth buffer.
    if (caps->dwCaps & DDSCAPS_BACKBUFFER)
        found = mBackBuffer;
    else if (caps->dwCaps & DDSCAPS_MIPMAP)
        found = mNextMip;
    else if (caps->dwCaps & DDSCAPS_ZBUFFER)
        found = mDepthBuffer;
    if (found == nullptr)
        return DDERR_NOTFOUND;
    // The caller gets its own reference and has to release it.
    found->AddRef();
    *surface = found;
    return DD_OK;
}

HRESULT SurfaceObject::GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** surface)
{
    if (caps == nullptr || surface == nullptr)
        return DDERR_INVALIDPARAMS;
    DDSCAPS oldCaps{caps->dwCaps};
    IDirectDrawSurface* found = nullptr;
    // Passes on the reference that the version 1 call added, so none is taken here. On failure the
    // local stays null, and so does the caller's pointer.
    HRESULT result = GetAttachedSurface(&oldCaps, &found);
    *surface = static_cast<SurfaceObject*>(found);
    return result;
}

// ---- Descriptions and locks ----

template <typename Desc> void SurfaceObject::Describe(Desc& desc) const
{
    // Serves both description versions, whose fields used here have the same names. It does not
    // write the size field, which callers have to set and which is checked before this runs. The
    // pixel pointer is cleared; only LockInto fills it in.
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc.dwWidth = static_cast<DWORD>(mWidth);
    desc.dwHeight = static_cast<DWORD>(mHeight);
    desc.lPitch = mPitch;
    desc.lpSurface = nullptr;
    if (mBackBuffer != nullptr)
    {
        desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = 1;
    }
    if (mHasSourceKey)
    {
        desc.dwFlags |= DDSD_CKSRCBLT;
        desc.ddckCKSrcBlt = mSourceKey;
    }
    if (mNextMip != nullptr || (mCaps & DDSCAPS_MIPMAP))
    {
        // Counts from this surface downwards: in a chain of three the levels report 3, 2 and 1.
        DWORD levels = 1;
        for (const SurfaceObject* s = mNextMip; s != nullptr; s = s->mNextMip)
            ++levels;
        desc.dwFlags |= DDSD_MIPMAPCOUNT;
        // In DirectDraw's descriptions the mip-map count and the refresh rate share one field, and
        // DDSD_MIPMAPCOUNT says which of them it holds.
        desc.dwRefreshRate = levels;
    }
    desc.ddpfPixelFormat = DDPIXELFORMAT{};
    desc.ddpfPixelFormat.dwSize = kDDPixelFormatSize;
    desc.ddpfPixelFormat.dwFlags = mLayout.flags;
    desc.ddpfPixelFormat.dwRGBBitCount = static_cast<DWORD>(mLayout.bitsPerPixel);
    desc.ddpfPixelFormat.dwRBitMask = mLayout.redMask;
    desc.ddpfPixelFormat.dwGBitMask = mLayout.greenMask;
    desc.ddpfPixelFormat.dwBBitMask = mLayout.blueMask;
    desc.ddpfPixelFormat.dwRGBAlphaBitMask = mLayout.alphaMask;
    desc.ddsCaps.dwCaps = mCaps;
}

HRESULT SurfaceObject::GetSurfaceDesc(DDSURFACEDESC* desc)
{
    // The size field tells which structure the caller passed; a wrong one is refused before
    // anything is written into it.
    if (desc == nullptr || desc->dwSize != kDDSurfaceDescSize)
        return DDERR_INVALIDPARAMS;
    std::lock_guard lock(StandInMutex());
    Describe(*desc);
    return DD_OK;
}

HRESULT SurfaceObject::GetSurfaceDesc(DDSURFACEDESC2* desc)
{
    if (desc == nullptr || desc->dwSize != kDDSurfaceDesc2Size)
        return DDERR_INVALIDPARAMS;
    std::lock_guard lock(StandInMutex());
    Describe(*desc);
    return DD_OK;
}

HRESULT SurfaceObject::LockCore(const RECT* rect, void** pixels, DWORD flags)
{
    if (HRESULT injected = InjectedFailure("Lock"); FAILED(injected))
        return injected;
    std::lock_guard lock(StandInMutex());
    // Needed for a read-only lock too, as the caller would otherwise read pixels that recorded
    // draws have yet to change.
    SettleDraws();
    if (mLocked)
        return DDERR_SURFACEBUSY;
    RECT area = rect != nullptr ? *rect : Whole(mWidth, mHeight);
    // With a pitch of 24 and 16-bit pixels, a rectangle starting at column 2 and row 3 yields a
    // pointer 3 * 24 + 2 * 2 = 76 bytes into the surface.
    if (!Inside(area, mWidth, mHeight))
        return DDERR_INVALIDRECT;
    *pixels = mPixels.data() + static_cast<std::size_t>(area.top) * mPitch +
              static_cast<std::size_t>(area.left) * mLayout.BytesPerPixel();
    // This flag, not the mutex, is what protects the pixels until the unlock: the mutex is let go
    // on return, while blits, flips, further locks and GetDC refuse a surface with the flag set.
    mLocked = true;
    // The write happens outside any call here, so the version goes up when the lock is granted,
    // whether or not the caller then writes.
    if (!(flags & DDLOCK_READONLY))
        ++mVersion;
    return DD_OK;
}

template <typename Desc>
HRESULT SurfaceObject::LockInto(RECT* rect, Desc* desc, DWORD expectedSize, DWORD flags)
{
    if (desc == nullptr || desc->dwSize != expectedSize)
        return DDERR_INVALIDPARAMS;
    void* pixels = nullptr;
    HRESULT result = LockCore(rect, &pixels, flags);
    if (FAILED(result))
        return result;
    // The surface is already marked as locked, so its pixels stay in place between LockCore and
    // this point.
    std::lock_guard lock(StandInMutex());
    Describe(*desc);
    // Has to follow Describe, which clears the pointer and sets the flags afresh.
    desc->lpSurface = pixels;
    desc->dwFlags |= DDSD_LPSURFACE;
    return DD_OK;
}

HRESULT SurfaceObject::Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE /*event*/)
{
    return LockInto(rect, desc, kDDSurfaceDescSize, flags);
}

HRESULT SurfaceObject::Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE /*event*/)
{
    return LockInto(rect, desc, kDDSurfaceDesc2Size, flags);
}

HRESULT SurfaceObject::UnlockCore()
{
    {
        // The lock ends with this block, before the frame is shown. No record is kept of which
        // rectangle was locked, so a primary counts as changed all over.
        std::lock_guard lock(StandInMutex());
        // A surface whose context is out is released by ReleaseDC, not unlocked.
        if (!mLocked || mDC != nullptr)
            return DDERR_NOTLOCKED;
        mLocked = false;
    }
    // Writes into a locked primary are what the player sees.
    if (IsVisiblePrimary())
        Changed();
    return DD_OK;
}

HRESULT SurfaceObject::Unlock(void* /*surfaceData*/)
{
    return UnlockCore();
}

HRESULT SurfaceObject::Unlock(RECT* /*rect*/)
{
    return UnlockCore();
}

HRESULT SurfaceObject::GetDC(HDC* dc)
{
    if (dc == nullptr)
        return DDERR_INVALIDPARAMS;
    *dc = nullptr;
    if (HRESULT injected = InjectedFailure("GetDC"); FAILED(injected))
        return injected;
    std::lock_guard lock(StandInMutex());
    // What the 3D device recorded must be in the pixels before GDI draws over them.
    SettleDraws();
    if (mLocked)
        return DDERR_SURFACEBUSY;
    PixelTarget target;
    // The context draws straight into the surface's memory. That memory stays put while the
    // context is out, since the lock flag set below keeps flips away.
    target.pixels = mPixels.data();
    target.pitch = mPitch;
    target.width = mWidth;
    target.height = mHeight;
    target.bitsPerPixel = mLayout.bitsPerPixel;
    target.redMask = mLayout.redMask;
    target.greenMask = mLayout.greenMask;
    target.blueMask = mLayout.blueMask;
    // Palette surfaces have no colours a context could draw in.
    HDC made = CreatePixelDC(target);
    // On failure the surface stays unlocked and its version unchanged.
    if (made == nullptr)
        return DDERR_NODC;
    // Both are set together: the flag keeps other users out, and the context makes UnlockCore
    // refuse, so that ReleaseDC is the one way to end this lock.
    mDC = made;
    mLocked = true;
    // The context writes into the pixels, as a lock for writing does.
    ++mVersion;
    *dc = made;
    return DD_OK;
}

HRESULT SurfaceObject::ReleaseDC(HDC dc)
{
    {
        std::lock_guard lock(StandInMutex());
        // Null has to be refused separately, because with no context out the member is null as
        // well and would compare equal.
        if (dc == nullptr || dc != mDC)
            return DDERR_INVALIDPARAMS;
        DeleteDC(mDC);
        mDC = nullptr;
        mLocked = false;
    }
    // What GDI drew on a visible primary is what the player sees.
    if (IsVisiblePrimary())
        Changed();
    return DD_OK;
}

// ---- Attached surfaces and palettes ----

HRESULT SurfaceObject::AddAttachedSurface(IDirectDrawSurface7* surface)
{
    if (HRESULT injected = InjectedFailure("AddAttachedSurface"); FAILED(injected))
        return injected;
    auto* depth = static_cast<SurfaceObject*>(surface);
    if (depth == nullptr || depth == this)
        return DDERR_INVALIDPARAMS;
    std::lock_guard lock(StandInMutex());
    // Only a depth buffer can be attached, and not to another depth buffer.
    if (!(depth->mCaps & DDSCAPS_ZBUFFER) || (mCaps & DDSCAPS_ZBUFFER))
        return DDERR_UNSUPPORTED;
    // The depth buffer may be larger than the target but not smaller, as each target pixel needs
    // its depth value.
    if (depth->mWidth < mWidth || depth->mHeight < mHeight)
        return DDERR_INVALIDPARAMS;
    // Draws recorded with the old attachment are made before it changes: those on the target, on
    // the new buffer and on the one being replaced.
    SettleDraws();
    depth->SettleDraws();
    if (mDepthBuffer != nullptr)
        mDepthBuffer->SettleDraws();
    // The new reference is taken before the old one is dropped. Attaching the same buffer again
    // could otherwise destroy it in between.
    depth->AddRef();
    if (mDepthBuffer != nullptr)
        mDepthBuffer->Release();
    mDepthBuffer = depth;
    return DD_OK;
}

HRESULT SurfaceObject::SetPalette(IDirectDrawPalette* palette)
{
    if (HRESULT injected = InjectedFailure("SetPalette"); FAILED(injected))
        return injected;
    std::lock_guard lock(StandInMutex());
    // Null detaches the palette and is accepted for any layout.
    if (palette != nullptr && !(mLayout.flags & DDPF_PALETTEINDEXED8))
        return DDERR_INVALIDPIXELFORMAT;
    SettleDraws();
    auto* attached = static_cast<PaletteObject*>(palette);
    // As with the depth buffer, add first and release second, so that setting the current palette
    // again keeps it alive.
    if (attached != nullptr)
        attached->AddRef();
    if (mPalette != nullptr)
        mPalette->Release();
    mPalette = attached;
    // The indices are unchanged, but the colours they stand for are not, so converted copies must
    // be made again.
    ++mVersion;
    return DD_OK;
}

HRESULT SurfaceObject::GetPalette(IDirectDrawPalette** palette)
{
    if (palette == nullptr)
        return DDERR_INVALIDPARAMS;
    std::lock_guard lock(StandInMutex());
    *palette = mPalette;
    // The caller's pointer is already null here, matching the error.
    if (mPalette == nullptr)
        return DDERR_NOTFOUND;
    mPalette->AddRef();
    return DD_OK;
}

// ---- Clippers, colour keys, format ----

HRESULT SurfaceObject::GetClipper(IDirectDrawClipper** clipper)
{
    if (clipper == nullptr)
        return DDERR_INVALIDPARAMS;
    std::lock_guard lock(StandInMutex());
    *clipper = mClipper;
    if (mClipper == nullptr)
        return DDERR_NOCLIPPERATTACHED;
    mClipper->AddRef();
    return DD_OK;
}

HRESULT SurfaceObject::SetClipper(IDirectDrawClipper* clipper)
{
    if (HRESULT injected = InjectedFailure("SetClipper"); FAILED(injected))
        return injected;
    std::lock_guard lock(StandInMutex());
    auto* attached = static_cast<ClipperObject*>(clipper);
    // Add first, release second, as for the palette; null takes the clipper away.
    if (attached != nullptr)
        attached->AddRef();
    if (mClipper != nullptr)
        mClipper->Release();
    mClipper = attached;
    return DD_OK;
}

HRESULT SurfaceObject::GetColorKey(DWORD flags, DDCOLORKEY* key)
{
    if (key == nullptr || flags != DDCKEY_SRCBLT)
        return DDERR_INVALIDPARAMS;
    std::lock_guard lock(StandInMutex());
    if (!mHasSourceKey)
        return DDERR_NOCOLORKEY;
    *key = mSourceKey;
    return DD_OK;
}

HRESULT SurfaceObject::SetColorKey(DWORD flags, DDCOLORKEY* key)
{
    if (flags != DDCKEY_SRCBLT)
        return DDERR_UNSUPPORTED;
    std::lock_guard lock(StandInMutex());
    // A null key removes the key, after which a blit with DDBLT_KEYSRC fails with
    // DDERR_NOCOLORKEY.
    mHasSourceKey = key != nullptr;
    if (key != nullptr)
        mSourceKey = *key;
    return DD_OK;
}

HRESULT SurfaceObject::GetPixelFormat(DDPIXELFORMAT* format)
{
    if (format == nullptr || format->dwSize != kDDPixelFormatSize)
        return DDERR_INVALIDPARAMS;
    std::lock_guard lock(StandInMutex());
    // Goes through Describe so that the format is filled in at one place and matches what
    // GetSurfaceDesc and Lock report.
    DDSURFACEDESC2 desc;
    Describe(desc);
    *format = desc.ddpfPixelFormat;
    return DD_OK;
}

// ---- Presentation ----

bool SurfaceObject::IsVisiblePrimary() const
{
    // Create strips this flag from the back buffer, and the caps do not change after construction,
    // so the test needs no lock.
    return (mCaps & DDSCAPS_PRIMARYSURFACE) != 0;
}

namespace
{

// Copies a row of 8-8-8 words with their top byte set, four at a time where the processor has
// SSE2 (every x86-64 does).
void CopyOpaqueRow(std::uint32_t* to, const std::uint8_t* from, int count)
{
    // Of 10 pixels, the vector loop takes 8 in two steps and the last loop takes 2; without SSE2
    // the last loop takes them all. Unaligned loads and stores are used, and memcpy in the last
    // loop, because a row may start at any pixel.
    int x = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; x + 4 <= count; x += 4)
    {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 4 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_or_si128(words, opaque));
    }
#endif
    for (; x < count; ++x)
    {
        std::uint32_t word;
        std::memcpy(&word, from + 4 * x, sizeof word);
        to[x] = word | 0xFF000000u;
    }
}

} // namespace

RECT SurfaceObject::VisibleArea() const
{
    // In exclusive mode the player sees the whole surface. In a window, the primary covers the
    // desktop and the client area says which part of it is seen; that part can hang over an edge.
    if (mDevice->FullScreen())
        return Whole(mWidth, mHeight);
    DisplayWindow info = GetDisplayWindow(mDevice->window);
    return RECT{info.clientX, info.clientY, info.clientX + info.clientWidth, info.clientY + info.clientHeight};
}

void SurfaceObject::CaptureVisibleFrame(FrameCapture& capture, const RECT* only) const
{
    SettleDraws();
    const RECT area = VisibleArea();
    PresentedFrame& frame = capture.frame;
    frame.width = std::max<LONG>(area.right - area.left, 0);
    frame.height = std::max<LONG>(area.bottom - area.top, 0);
    // The storage of an earlier frame is written over: only what lies off the surface is filled.
    frame.pixels.resize(static_cast<std::size_t>(frame.width) * frame.height);
    // Cuts the visible area to the surface and keeps it at least empty, never inverted. For an
    // area from -10 to 310 on a wide enough surface, the columns run from 0 to 310: firstColumn is
    // 10 and 310 columns are copied, leaving 10 black ones on the left.
    const LONG left = std::max<LONG>(area.left, 0);
    const LONG right = std::max(left, std::min<LONG>(area.right, mWidth));
    const LONG top = std::clamp<LONG>(area.top, 0, mHeight);
    const LONG bottom = std::max(top, std::min<LONG>(area.bottom, mHeight));
    capture.layout = mLayout;
    capture.firstRow = static_cast<int>(top - area.top);
    capture.rows = static_cast<int>(bottom - top);
    capture.firstColumn = static_cast<int>(left - area.left);
    capture.columns = static_cast<int>(right - left);
    const int bytes = mLayout.BytesPerPixel();
    const bool plain =
        bytes == 4 && mLayout.redMask == 0xFF0000 && mLayout.greenMask == 0xFF00 && mLayout.blueMask == 0xFF;
    // The short way works only for plain layouts, whose pixels go straight into the frame. Other
    // layouts ignore the given part and are taken whole, since their rows are converted later.
    if (only != nullptr && plain)
    {
        // The rest of the frame, and what lies off the surface, is there already.
        capture.raw.clear();
        // The given part is in surface coordinates. It is cut to the visible area here and moved
        // to frame coordinates when the target address is worked out.
        const LONG fromX = std::max(left, only->left);
        const LONG toX = std::min(right, only->right);
        const LONG fromY = std::max(top, only->top);
        const LONG toY = std::min(bottom, only->bottom);
        // The column test in the condition keeps a part that lies beside the visible area from
        // giving a negative count.
        for (LONG y = fromY; y < toY && fromX < toX; ++y)
            CopyOpaqueRow(frame.pixels.data() + static_cast<std::size_t>(y - area.top) * frame.width +
                              (fromX - area.left),
                          mPixels.data() + static_cast<std::size_t>(y) * mPitch +
                              static_cast<std::size_t>(fromX) * bytes,
                          static_cast<int>(toX - fromX));
        return;
    }
    auto black = [&](int y, int from, int to) {
        std::fill(frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width + from,
                  frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width + to, 0xFF000000u);
    };
    // Reused storage still holds an old picture, so each pixel that the surface does not cover is
    // painted black: whole rows above and below, and the strips to the left and right of the
    // covered columns.
    for (int y = 0; y < frame.height; ++y)
    {
        if (y < capture.firstRow || y >= capture.firstRow + capture.rows || capture.columns == 0)
        {
            black(y, 0, frame.width);
            continue;
        }
        black(y, 0, capture.firstColumn);
        black(y, capture.firstColumn + capture.columns, frame.width);
    }
    if (capture.columns == 0 || capture.rows == 0)
        return;
    // Raw rows are packed without the surface's padding, so ConvertCapturedFrame has to step by
    // this length and not by the pitch.
    const std::size_t rowBytes = static_cast<std::size_t>(capture.columns) * bytes;
    if (!plain)
        capture.raw.resize(rowBytes * capture.rows);
    for (int r = 0; r < capture.rows; ++r)
    {
        const std::uint8_t* row = mPixels.data() + static_cast<std::size_t>(top + r) * mPitch +
                                  static_cast<std::size_t>(left) * bytes;
        if (!plain)
        {
            std::memcpy(capture.raw.data() + rowBytes * r, row, rowBytes);
            continue;
        }
        // 8-8-8: the words themselves with the top byte set, in one pass.
        std::uint32_t* to = frame.pixels.data() +
                            static_cast<std::size_t>(capture.firstRow + r) * frame.width + capture.firstColumn;
        CopyOpaqueRow(to, row, capture.columns);
    }
    // Empty raw rows tell ConvertCapturedFrame that the frame is already finished.
    if (plain)
        capture.raw.clear();
}

void SurfaceObject::ConvertCapturedFrame(FrameCapture& capture)
{
    // The plain layout was copied straight into the frame, so there is nothing left to do.
    if (capture.raw.empty())
        return;
    const FrameConverter& converter = ConverterFor(capture.layout);
    // Uses only what the capture holds and never the surface, so it can run without the lock while
    // other threads draw.
    const std::size_t rowBytes = static_cast<std::size_t>(capture.columns) * capture.layout.BytesPerPixel();
    for (int r = 0; r < capture.rows; ++r)
        converter.Row(capture.raw.data() + rowBytes * r,
                      capture.frame.pixels.data() +
                          static_cast<std::size_t>(capture.firstRow + r) * capture.frame.width +
                          capture.firstColumn,
                      capture.columns);
}

namespace
{

bool EmptyRect(const RECT& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

// The smallest rectangle holding both; an empty one adds nothing.
RECT UnionOf(const RECT& a, const RECT& b)
{
    // An empty rectangle must not take part in the minimum and maximum: the cleared 0,0,0,0 would
    // pull the result to the corner. Two separate parts give one that also covers the gap, such as
    // 0,0,10,10 and 50,50,60,60 giving 0,0,60,60.
    if (EmptyRect(a))
        return b;
    if (EmptyRect(b))
        return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

} // namespace

void SurfaceObject::Changed(const RECT* area)
{
    {
        std::lock_guard lock(StandInMutex());
        if (area == nullptr)
        {
            mUnshownAll = true;
        }
        else
        {
            // The blit's rectangle may reach past the surface, so it is cut first; a part wholly
            // outside adds nothing.
            const RECT part{std::max<LONG>(area->left, 0), std::max<LONG>(area->top, 0),
                            std::min<LONG>(area->right, mWidth), std::min<LONG>(area->bottom, mHeight)};
            if (!EmptyRect(part))
                mUnshown = UnionOf(mUnshown, part);
        }
    }
    // The block above has let go of the lock, so PresentNow can do its conversion without holding
    // up other threads.
    if (std::this_thread::get_id() == mDevice->presentThread)
    {
        PresentNow();
        return;
    }
    // Only the presenting thread talks to SDL: it shows this at its next look.
    std::lock_guard lock(StandInMutex());
    SurfaceObject*& pending = PendingPrimary();
    // The slot needs its own reference because the caller may release the surface before the
    // presenting thread gets to it. A surface already waiting is not added twice: its further
    // changes gather in mUnshown and are shown together.
    if (pending != this)
    {
        AddRef();
        if (pending != nullptr)
            pending->Release();
        pending = this;
    }
}

void SurfaceObject::PresentNow()
{
    // The rows are taken under the lock, into the storage of an earlier frame; anything that
    // needs converting is converted after it, so other threads wait no longer than a copy.
    static FrameCapture capture;
    // Only the frame is reset. The capture itself is static, so the records of the last two frames
    // and the raw buffer carry over from call to call, which is one reason to call this on a
    // single thread.
    capture.frame = PresentedFrame();
    int storageCount = 0;
    capture.frame.pixels = TakeFrameStorage(&storageCount);
    HWND window = nullptr;
    FrameCapture::Shown shown;
    {
        std::lock_guard lock(StandInMutex());
        shown.surface = this;
        shown.area = VisibleArea();
        shown.layout = mLayout;
        auto samePlace = [&](const FrameCapture::Shown& other) {
            // A count of zero marks a record that was never filled. Comparing addresses is enough
            // even if a new surface takes the place of a destroyed one, because a new surface
            // starts with mUnshownAll set.
            return other.count != 0 && other.surface == this && other.layout == mLayout &&
                   other.area.left == shown.area.left && other.area.top == shown.area.top &&
                   other.area.right == shown.area.right && other.area.bottom == shown.area.bottom;
        };
        // The changes are read and cleared under the same lock as the copy, so a change made by
        // another thread is either in this frame or kept for the next.
        shown.changed = mUnshown;
        shown.changedAll = mUnshownAll || !samePlace(capture.last);
        mUnshown = RECT{};
        mUnshownAll = false;
        // The storage holds the frame before last. Where that was this surface's, taken at the
        // same place as the last one and as this one, the two frames since differ from it only
        // where the surface changed in between, which is all that is copied.
        const bool storageKnown = storageCount != 0 && storageCount == capture.beforeLast.count &&
                                  capture.last.count == storageCount + 1 && samePlace(capture.beforeLast) &&
                                  !capture.last.changedAll && !shown.changedAll;
        if (storageKnown)
        {
            const RECT both = UnionOf(capture.last.changed, shown.changed);
            CaptureVisibleFrame(capture, &both);
        }
        else
        {
            CaptureVisibleFrame(capture);
        }
        window = mDevice->window;
        SurfaceObject*& pending = PendingPrimary();
        if (pending == this)
        {
            pending = nullptr;
            Release(); // the caller's reference keeps the surface
        }
    }
    ConvertCapturedFrame(capture);
    // The window holds the last frame: it needs what changed since.
    FramePart part;
    if (!shown.changedAll)
    {
        const LONG left = std::max(shown.changed.left, shown.area.left);
        const LONG top = std::max(shown.changed.top, shown.area.top);
        const LONG right = std::min(shown.changed.right, shown.area.right);
        const LONG bottom = std::min(shown.changed.bottom, shown.area.bottom);
        if (left < right && top < bottom)
            part = FramePart{static_cast<int>(left - shown.area.left), static_cast<int>(top - shown.area.top),
                             static_cast<int>(right - left), static_cast<int>(bottom - top)};
    }
    shown.count = ShowFrame(window, std::move(capture.frame), shown.changedAll ? nullptr : &part);
    capture.beforeLast = capture.last;
    capture.last = shown;
}

} // namespace DirectDrawImpl

void SetVideoMemorySize(DWORD bytes)
{
    DirectDrawImpl::gVideoMemorySize = bytes != 0 ? bytes : kDefaultVideoMemory;
}

bool PresentChangedPrimary()
{
    using namespace DirectDrawImpl;
    SurfaceObject* pending = nullptr;
    {
        std::lock_guard lock(StandInMutex());
        pending = PendingPrimary();
        if (pending == nullptr || pending->PresentThread() != std::this_thread::get_id())
            return false;
        pending->AddRef();
    }
    pending->PresentNow();
    pending->Release();
    return true;
}

} // namespace Platform

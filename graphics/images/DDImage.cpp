// The display image: its surface and memory forms kept consistent, the lock, the read-back and
// the routing of each draw.
#include "graphics/images/DDImage.h"

#include "framework/app/VeskAppBase.h"
#include "graphics/display/DDInterface.h"
#include "graphics/images/DrawBounds.h"
#include "graphics/images/NativeDisplay.h"
#include "graphics/images/PixelBlend.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Vesk
{

using namespace Platform;

namespace
{

// A table of one bit per value takes 65536 / 64 = 1024 words for 16-bit pixels and 262144 words, 2
// MB, for 24-bit ones.
constexpr std::size_t kValues16 = std::size_t(1) << 16;
constexpr std::size_t kValues24 = std::size_t(1) << 24;
constexpr DWORD kLow24 = 0xFFFFFF;

// The format of a locked surface, with each channel's bit count and shift.
NativeDisplay LockedFormat(const DDSURFACEDESC& desc)
{
    NativeDisplay format;
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    format.SetPixelFormat(static_cast<int>(pf.dwRGBBitCount), static_cast<int>(pf.dwRBitMask),
                          static_cast<int>(pf.dwGBitMask), static_cast<int>(pf.dwBBitMask));
    return format;
}

// An ARGB pixel in the surface's format: each channel's top bits moved to its field.
struct PixelPacker
{
    explicit PixelPacker(const NativeDisplay& f)
        : r(static_cast<DWORD>(f.mRedMask)), g(static_cast<DWORD>(f.mGreenMask)),
          b(static_cast<DWORD>(f.mBlueMask)), rb(f.mRedBits), gb(f.mGreenBits), bb(f.mBlueBits),
          rs(f.mRedShift), gs(f.mGreenShift), bs(f.mBlueShift)
    {
    }
    // Each shift brings the channel's top bits down to bit 0, then up to its field; the mask cuts
    // off the alpha and higher channels that come along. With 5-6-5 masks 0x00FF8040 gives red
    // 0x1F << 11, green 0x20 << 5 and blue 0x08, together 0xFC08.
    DWORD operator()(std::uint32_t p) const
    {
        return (((p >> (24 - rb)) << rs) & r) | (((p >> (16 - gb)) << gs) & g) |
               (((p >> (8 - bb)) << bs) & b);
    }
    DWORD r, g, b;
    int rb, gb, bb, rs, gs, bs;
};

// The lowest value that no marked pixel uses, in a table of one bit per possible value.
DWORD LowestUnused(const std::vector<std::uint64_t>& used)
{
    // Full words are skipped whole. With word 0 full and bits 0 to 2 set in word 1, the answer is
    // 64 + 3 = 67.
    for (std::size_t word = 0; word < used.size(); ++word)
    {
        if (used[word] == ~std::uint64_t(0))
            continue;
        for (int bit = 0; bit < 64; ++bit)
            if ((used[word] & (std::uint64_t(1) << bit)) == 0)
                return static_cast<DWORD>(word * 64 + bit);
    }
    return 0;
}

} // namespace

// ---- Life ----

DDImage::DDImage(DDInterface* display)
    : MemoryImage(display != nullptr ? display->application : gVeskApp), mDDInterface(display)
{
    if (mDDInterface != nullptr)
        mDDInterface->AddDDImage(this);
}

// The surface and its lock count are not taken over: each destructor releases its own reference,
// so two images must not hold one between them. The copy makes a surface of its own when one is
// asked for.
DDImage::DDImage(const DDImage& other)
    : MemoryImage(other), mDDInterface(other.mDDInterface), mVideoMemory(other.mVideoMemory),
      mWantsSurface(other.mWantsSurface)
{
    if (mDDInterface != nullptr)
        mDDInterface->AddDDImage(this);
}

DDImage::~DDImage()
{
    if (mSurface != nullptr)
    {
        // One Unlock is enough whatever the count, because nested locks share a single real lock
        // (see LockSurface).
        if (mLockCount > 0)
            mSurface->Unlock(nullptr);
        // The reference dropped here is the one CreateSurface gave, or the one SetSurface added
        // for an adopted surface.
        mSurface->Release();
    }
    if (mDDInterface != nullptr)
        mDDInterface->RemoveDDImage(this);
}

// True only for the image that stands on the display's own draw surface while 3D is on. Its draws
// go to the renderer, and LockSurface refuses it, so its pixels cannot be reached from memory.
bool DDImage::DrawsThrough3D() const
{
    return mDDInterface != nullptr && mDDInterface->is3D && mSurface != nullptr &&
           mSurface == mDDInterface->drawSurface;
}

bool DDImage::ImageDrawsThrough3D(const Image* image)
{
    const auto* display = dynamic_cast<const DDImage*>(image);
    return display != nullptr && display->DrawsThrough3D();
}

// Reads the alpha flags as they stand and does not refresh them. A surface has no alpha channel
// here, only a colour key, so pictures with any see-through pixels are drawn in memory instead.
bool DDImage::SurfaceDrawable() const
{
    return !mHasTransparency && !mHasPartialAlpha && mDDInterface != nullptr && !mDDInterface->is3D;
}

// ---- The surface ----

IDirectDrawSurface* DDImage::GetSurface()
{
    // Made on first use. The result is still null when there is no display, the picture has
    // partial alpha, or the surface could not be created or filled.
    if (mSurface == nullptr)
        MakeSurface();
    return mSurface;
}

void DDImage::PrepareSurface()
{
    MakeSurface();
}

bool DDImage::MakeSurface()
{
    if (mSurface != nullptr)
        return true;
    if (mDDInterface == nullptr)
        return false;
    // The flags must be fresh here, since CheckAlpha leaves them alone once a surface exists.
    CheckAlpha();
    // A colour key can only tell see-through from solid, so half-transparent pixels would be lost
    // on a surface.
    if (mHasPartialAlpha)
        return false;
    // Set before anything can fail, so that CommitBits tries again later even if this attempt
    // gives no surface.
    mWantsSurface = true;
    // The surface is made from ARGB bits: from the palette form, or from the premultiplied form
    // when only that is left, so that no pixel is lost once the surface holds them.
    if (!mBits && (mColorTable || mPremultipliedBits))
        GetBits();

    DDSURFACEDESC2 desc;
    desc.dwSize = kDDSurfaceDesc2Size;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = static_cast<DWORD>(mWidth);
    desc.dwHeight = static_cast<DWORD>(mHeight);
    desc.ddsCaps.dwCaps = mVideoMemory ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;

    // Held until the method returns, so creating, locking and filling the surface happen as one
    // step under the display's lock.
    CriticalSectionLock lock(mDDInterface->displayLock);
    IDirectDrawSurface* made = nullptr;
    if (FAILED(mDDInterface->CreateSurface(&desc, &made)) || made == nullptr)
        return false;
    // Must be set before LockSurface, which calls GetSurface: with mSurface still null that would
    // come straight back into this method.
    mSurface = made;
    if (!LockSurface())
    {
        // A surface that does not hold the pixels is not kept: the memory forms stay the
        // authority and the next draw tries again.
        mSurface->Release();
        mSurface = nullptr;
        return false;
    }
    WriteBitsToSurface();
    UnlockSurface();
    return true;
}

// Copies mBits to the surface, which must be locked already. The area counts only for opaque
// pictures; one with transparency is written whole, because changed pixels may call for another
// colour key and every keyed pixel must then carry it.
void DDImage::WriteBitsToSurface(const Rect<int>* area)
{
    const std::uint32_t* bits = mBits.get();
    int depth = static_cast<int>(mLockedSurfaceDesc.ddpfPixelFormat.dwRGBBitCount);
    if (bits == nullptr || (depth != 16 && depth != 32))
        return;
    PixelPacker pack(LockedFormat(mLockedSurfaceDesc));
    // The surface may be smaller than the picture, so only the part common to both is written.
    int width = std::min<int>(mWidth, static_cast<int>(mLockedSurfaceDesc.dwWidth));
    int height = std::min<int>(mHeight, static_cast<int>(mLockedSurfaceDesc.dwHeight));
    auto* base = static_cast<std::uint8_t*>(mLockedSurfaceDesc.lpSurface);
    LONG pitch = mLockedSurfaceDesc.lPitch;
    auto put = [&](int x, int y, DWORD value) {
        // The pitch is the distance between rows in bytes and may exceed the width of the pixels,
        // so rows are found by bytes and only then indexed as pixels.
        std::uint8_t* row = base + static_cast<std::ptrdiff_t>(y) * pitch;
        if (depth == 16)
            reinterpret_cast<std::uint16_t*>(row)[x] = static_cast<std::uint16_t>(value);
        else
            reinterpret_cast<std::uint32_t*>(row)[x] = value;
    };
    auto pixel = [&](int x, int y) { return bits[static_cast<std::size_t>(y) * mWidth + x]; };

    if (!mHasTransparency)
    {
        Rect<int> part = Rect<int>(0, 0, width, height);
        if (area != nullptr)
            part = part.Intersection(*area);
        for (int y = part.y; y < part.y + part.height; ++y)
            for (int x = part.x; x < part.x + part.width; ++x)
                put(x, y, pack(pixel(x, y)));
        return;
    }

    // The key: the first see-through pixel's colour, unless a visible pixel would then vanish.
    // The comparisons are made in the surface's format, where the blits compare.
    DWORD valueMask = depth == 16 ? 0xFFFF : kLow24;
    DWORD key = 0;
    bool found = false;
    for (int y = 0; y < height && !found; ++y)
        for (int x = 0; x < width && !found; ++x)
            if ((pixel(x, y) >> 24) < 255)
            {
                // Any alpha below 255 counts as see-through here, and the search stops at the
                // first such pixel.
                key = depth == 16 ? pack(pixel(x, y)) & 0xFFFF : pixel(x, y);
                found = true;
            }
    bool clash = false;
    // Different colours can meet once packed. In 5-6-5 both a clear 0x00000000 and a visible
    // 0xFF070307 become 0, so with key 0 the visible pixel would not be drawn by a keyed blit. At
    // 32 bits the mask leaves the top byte out of the comparison.
    for (int y = 0; y < height && !clash; ++y)
        for (int x = 0; x < width && !clash; ++x)
            clash = (pixel(x, y) >> 24) == 255 && (pack(pixel(x, y)) & valueMask) == (key & valueMask);
    if (clash)
    {
        // Slow path, taken only on a clash: every visible colour is marked and the lowest free
        // value becomes the key. If 0 and 1 are taken and 2 is not, the key is 2.
        std::vector<std::uint64_t> used((depth == 16 ? kValues16 : kValues24) / 64, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((pixel(x, y) >> 24) > 0)
                {
                    DWORD value = pack(pixel(x, y)) & valueMask;
                    // Value 70 sets bit 6 of word 1.
                    used[value / 64] |= std::uint64_t(1) << (value % 64);
                }
        key = LowestUnused(used);
    }
    // All see-through pixels get the one key value, so their own colours are gone from the surface
    // and a later read-back gives them the key's colour with alpha 0.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put(x, y, (pixel(x, y) >> 24) == 255 ? pack(pixel(x, y)) : key);
    // Low and high bounds are equal, so exactly one value is keyed. BltSurfaceRects blits by this
    // key and ReadSurfaceArea uses it to restore the alpha.
    DDCOLORKEY colorKey{key, key};
    mSurface->SetColorKey(DDCKEY_SRCBLT, &colorKey);
}

void DDImage::DeleteSurface()
{
    // The test below has a side effect: when no bits, palette or texture hold the picture, its
    // GetBits call reads the surface back into mBits. With any of them present the surface goes
    // without a read-back, so a caller that needs mBits itself must call GetBits first.
    if (mSurface == nullptr)
        return;
    // Keep the surface when it is the only copy of the pixels and they cannot be read back.
    if (!mBits && !mColorTable && mTextureData == nullptr && GetBits() == nullptr)
        return;
    if (mLockCount > 0)
    {
        mSurface->Unlock(nullptr);
        mLockCount = 0;
    }
    mSurface->Release();
    mSurface = nullptr;
}

void DDImage::SurfaceChanged()
{
    // Only a surface can stand in for the memory forms.
    if (mSurface == nullptr)
        return;
    // After a draw on the surface every form in memory is out of date. With mBits gone, the next
    // GetBits reads the surface again.
    mBits.reset();
    mPremultipliedBits.reset();
    mAdditiveShares.reset();
    mAdditiveRunTable.reset();
    mNormalRunTable.reset();
    mTexelRowBounds.reset();
    mColorTable.reset();
    mColorIndices.reset();
}

// Locks nest: only the first call locks the surface, later ones just count, and all share
// mLockedSurfaceDesc. Each successful call needs one UnlockSurface; a failed one leaves the count
// as it was and needs none.
bool DDImage::LockSurface()
{
    if (DrawsThrough3D())
        return false;
    if (mLockCount == 0)
    {
        mLockedSurfaceDesc = DDSURFACEDESC();
        // DirectDraw checks the size field and refuses a description without it.
        mLockedSurfaceDesc.dwSize = kDDSurfaceDescSize;
        // This may create the surface, and MakeSurface locks and unlocks it on the way; the count
        // is back at 0 when it returns, so the real lock below is still the first.
        IDirectDrawSurface* surface = GetSurface();
        if (surface == nullptr || FAILED(surface->Lock(nullptr, &mLockedSurfaceDesc, DDLOCK_WAIT, nullptr)))
            return false;
    }
    ++mLockCount;
    return true;
}

bool DDImage::UnlockSurface()
{
    if (DrawsThrough3D())
        return false;
    // An unlock without a lock changes nothing: the count never goes below 0.
    if (mLockCount == 0)
        return true;
    // Only the last unlock reaches the surface; with a count of 2 the first call just brings it
    // down to 1.
    if (--mLockCount == 0 && mSurface != nullptr)
        mSurface->Unlock(nullptr);
    return true;
}

HRESULT DDImage::SetSurface(IDirectDrawSurface* surface)
{
    // The new reference is taken before the old one is dropped, so passing the surface already
    // held cannot destroy it in between.
    if (surface != nullptr)
        surface->AddRef();
    if (mSurface != nullptr)
        mSurface->Release();
    // From now on the surface is the picture itself: the Drop methods leave it alone and
    // BitsChanged writes onto it rather than deleting it.
    mSurfaceAdopted = true;
    mSurface = surface;
    // The spare buffer has the old picture's size, and BeginSoftwareDraw reuses it without
    // checking that.
    mSpareBits.reset();
    DDSURFACEDESC desc;
    desc.dwSize = kDDSurfaceDescSize;
    desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT;
    // The image takes the surface's size. For a null surface the call reports DDERR_INVALIDPARAMS
    // and the old size stays.
    HRESULT result = surface != nullptr ? surface->GetSurfaceDesc(&desc) : DDERR_INVALIDPARAMS;
    if (SUCCEEDED(result))
    {
        mWidth = static_cast<int>(desc.dwWidth);
        mHeight = static_cast<int>(desc.dwHeight);
    }
    mNoLock = false;
    return result;
}

void DDImage::SetVideoMemory(bool videoMemory)
{
    if (videoMemory == mVideoMemory)
        return;
    mVideoMemory = videoMemory;
    // The pixels are fetched while the old surface still exists. The next surface made from them
    // goes into the newly chosen kind of memory.
    GetBits();
    DeleteSurface();
}

// ---- The pixel forms ----

void DDImage::CheckAlpha()
{
    // A surface keeps the flags that were current when it was made.
    if (mSurface != nullptr)
        return;
    MemoryImage::CheckAlpha();
}

void DDImage::BitsChanged()
{
    MemoryImage::BitsChanged();
    if (mSurface == nullptr)
        return;
    if (!mSurfaceAdopted)
    {
        // The surface may hold the only copy of the pixels: they are read back before it goes.
        DeleteSurface();
        return;
    }
    // An adopted surface stays: the changed pixels go onto it, only the area a software draw
    // may have changed when that is known.
    if (mBits && LockSurface())
    {
        // The area is the one BeginSoftwareDraw noted. Outside it a partly read mBits holds no
        // real pixels, so writing more would spoil the surface.
        WriteBitsToSurface(mChangeAreaSet ? &mChangeArea : nullptr);
        UnlockSurface();
    }
}

void DDImage::Create(int width, int height)
{
    mBits.reset();
    // The spare buffer is sized for the old picture and must not outlive it.
    mSpareBits.reset();
    // A palette of the old size would no longer match the pixels.
    mColorTable.reset();
    mColorIndices.reset();
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    // The old pixels are not wanted: a surface of our own goes without being read back.
    if (mSurface != nullptr && !mSurfaceAdopted)
    {
        if (mLockCount > 0)
            mSurface->Unlock(nullptr);
        mSurface->Release();
        mSurface = nullptr;
        mLockCount = 0;
    }
    BitsChanged();
}

// The bits in memory win, then the base class's other forms when there is no surface, and last a
// read-back of the whole surface. The result is null if the surface may not be locked or the lock
// fails. The image keeps ownership of the array.
std::uint32_t* DDImage::GetBits()
{
    if (mBits)
        return mBits.get();
    if (mSurface == nullptr)
        return MemoryImage::GetBits();
    if (mNoLock || !LockSurface())
        return nullptr;
    std::size_t count = static_cast<std::size_t>(std::max(mWidth, 0)) * std::max(mHeight, 0);
    // The array starts as zeros, so pixels the read-back does not reach, as with a surface smaller
    // than the picture, are clear black. The extra element holds the guard word.
    mBits = std::make_unique<std::uint32_t[]>(count + 1);
    mBits[count] = kBitsGuardWord;
    ReadSurfaceArea(Rect<int>(0, 0, mWidth, mHeight));
    UnlockSurface();
    return mBits.get();
}

// Fills the given area of mBits from the surface. The surface must be locked and mBits must
// already have room for the whole picture, since pixels go to their full-picture positions.
void DDImage::ReadSurfaceArea(const Rect<int>& area)
{
    int depth = static_cast<int>(mLockedSurfaceDesc.ddpfPixelFormat.dwRGBBitCount);
    if (depth != 16 && depth != 32)
        return;
    NativeDisplay format = LockedFormat(mLockedSurfaceDesc);
    // Bits outside the three channels, such as the top byte at 32 bits, may hold anything and must
    // not decide whether a pixel matches the key.
    DWORD colorMask = static_cast<DWORD>(format.mRedMask | format.mGreenMask | format.mBlueMask);
    // Pixels of the colour key were see-through in the bits the surface was made from.
    DDCOLORKEY key{};
    // The call fails when no key was set, and then every pixel reads as opaque.
    bool keyed = SUCCEEDED(mSurface->GetColorKey(DDCKEY_SRCBLT, &key));
    DWORD keyValue = key.dwColorSpaceLowValue & colorMask;
    const Rect<int> part =
        area.Intersection(Rect<int>(0, 0, std::min<int>(mWidth, static_cast<int>(mLockedSurfaceDesc.dwWidth)),
                                    std::min<int>(mHeight, static_cast<int>(mLockedSurfaceDesc.dwHeight))));
    const auto* base = static_cast<const std::uint8_t*>(mLockedSurfaceDesc.lpSurface);
    std::uint32_t* bits = mBits.get();
    for (int y = part.y; y < part.y + part.height; ++y)
    {
        const std::uint8_t* row = base + static_cast<std::ptrdiff_t>(y) * mLockedSurfaceDesc.lPitch;
        for (int x = part.x; x < part.x + part.width; ++x)
        {
            DWORD v = depth == 16 ? reinterpret_cast<const std::uint16_t*>(row)[x]
                                  : reinterpret_cast<const std::uint32_t*>(row)[x];
            // The reverse of PixelPacker, with the lost low bits left at 0: 0xFC08 in 5-6-5 gives
            // red 0xF8, green 0x80 and blue 0x40. A trip through a 16-bit surface is therefore not
            // exact; white comes back as 0xFFF8FCF8.
            std::uint32_t red = ((v >> format.mRedShift) << (8 - format.mRedBits)) & 0xFF;
            std::uint32_t green = ((v >> format.mGreenShift) << (8 - format.mGreenBits)) & 0xFF;
            std::uint32_t blue = ((v >> format.mBlueShift) << (8 - format.mBlueBits)) & 0xFF;
            std::uint32_t alpha = keyed && (v & colorMask) == keyValue ? 0u : 0xFFu;
            bits[static_cast<std::size_t>(y) * mWidth + x] =
                (alpha << 24) | (red << 16) | (green << 8) | blue;
        }
    }
}

// Gets mBits ready for a draw in memory; false means there is nothing to draw on. For an adopted
// surface only the touched area is read back, which spares a full read for each small draw.
// EndSoftwareDraw must follow, after BitsChanged has put the area back.
bool DDImage::BeginSoftwareDraw(const Rect<int>& touched, const Image* source)
{
    mChangeAreaSet = false;
    if (!mSurfaceAdopted || mSurface == nullptr)
        return mBits || GetBits() != nullptr;
    // Clipped to the picture, so a draw wholly outside it ends here without locking anything.
    const Rect<int> area = touched.Intersection(Rect<int>(0, 0, mWidth, mHeight));
    if (area.width <= 0 || area.height <= 0)
        return false;
    if (!mBits)
    {
        // A draw from this image itself reads more than the area: the whole picture comes back.
        if (source == this || mNoLock)
        {
            if (GetBits() == nullptr)
                return false;
        }
        else
        {
            if (!LockSurface())
                return false;
            std::size_t count = static_cast<std::size_t>(std::max(mWidth, 0)) * std::max(mHeight, 0);
            // The buffer is reused or left unfilled on purpose: only the area is read into it, and
            // everything outside holds leftovers that must be neither read nor written back.
            mBits = mSpareBits ? std::move(mSpareBits)
                               : std::make_unique_for_overwrite<std::uint32_t[]>(count + 1);
            mBits[count] = kBitsGuardWord;
            ReadSurfaceArea(area);
            UnlockSurface();
            // Tells EndSoftwareDraw that mBits is not a full copy.
            mPartialBits = true;
        }
    }
    mChangeAreaSet = true;
    mChangeArea = area;
    return true;
}

void DDImage::EndSoftwareDraw()
{
    mChangeAreaSet = false;
    if (!mPartialBits)
        return;
    // Bits read back for one area are no copy of the picture: the surface stays the only one.
    mPartialBits = false;
    // Moving the buffer out leaves mBits empty, so GetBits goes to the surface again, and the next
    // small draw is spared an allocation.
    mSpareBits = std::move(mBits);
}

void DDImage::CommitBits()
{
    MemoryImage::CommitBits();
    if (mWantsSurface)
        MakeSurface();
}

void DDImage::DropMemoryBits()
{
    if (mSurfaceAdopted)
        return;
    // Without 3D a surface can take over as the only copy of the pixels; with 3D the surface goes
    // and the pixels return to memory first.
    mDropBitsRequested = true;
    CheckAlpha();
    bool threeD = mApp != nullptr ? mApp->Is3DAccelerated() : mDDInterface != nullptr && mDDInterface->is3D;
    if (!threeD)
    {
        if (mWantsSurface && MakeSurface())
        {
            // MakeSurface succeeded, so the surface holds the picture and the memory forms can go.
            mBits.reset();
            mColorIndices.reset();
            mColorTable.reset();
            return;
        }
        MemoryImage::DropMemoryBits();
        return;
    }
    // Textures are made from memory bits.
    if (mSurface != nullptr)
    {
        // Called outright because DeleteSurface alone skips the read-back when a palette or
        // texture exists.
        GetBits();
        DeleteSurface();
    }
    MemoryImage::DropMemoryBits();
}

void DDImage::DropDisplayData()
{
    // An adopted surface is not a cache that could be rebuilt from memory, so nothing is dropped.
    if (mSurfaceAdopted)
        return;
    MemoryImage::DropDisplayData();
    DeleteSurface();
}

void DDImage::DropCaches()
{
    if (mSurfaceAdopted)
        return;
    MemoryImage::DropCaches();
    DeleteSurface();
}

bool DDImage::LeaveBitsToTextures()
{
    // An image on a surface reads its pixels from the surface, not from textures.
    if (mSurfaceAdopted || mSurface != nullptr)
        return false;
    return MemoryImage::LeaveBitsToTextures();
}

bool DDImage::Palettize()
{
    if (mSurfaceAdopted || !MemoryImage::Palettize())
        return false;
    // This comes after the palette is made: with mColorTable set, DeleteSurface needs no
    // read-back.
    DeleteSurface();
    return true;
}

// ---- Routing ----

bool DDImage::FillPolygon(const Point* points, int count, const Rect<int>* clip, const Color& color,
                          int drawMode, int offsetX, int offsetY, bool convex)
{
    // False means the polygon was not drawn here.
    if (!DrawsThrough3D())
        return false;
    mDDInterface->renderer->FillPolygon(points, count, clip, color, drawMode, offsetX, offsetY, convex);
    return true;
}

void DDImage::FillRect(const Rect<int>& rect, const Color& color, int drawMode)
{
    if (DrawsThrough3D())
    {
        mDDInterface->renderer->FillRect(rect, color, drawMode);
        return;
    }
    // SurfaceDrawable goes by the alpha flags, so they are refreshed first.
    CheckAlpha();
    if (!SurfaceDrawable())
    {
        // The qualified call picks the base class's fill; a plain FillRect would come back to this
        // override without end.
        DrawInSoftware(rect, nullptr, [&] { MemoryImage::FillRect(rect, color, drawMode); });
        return;
    }
    if (drawMode == DRAWMODE_NORMAL)
        SurfaceFillRect(rect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        SurfaceFillRectAdditive(rect, color);
    SurfaceChanged();
}

void DDImage::DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                       int drawMode)
{
    DrawLineRouted(startX, startY, endX, endY, color, drawMode, false);
}

void DDImage::DrawLineSmooth(double startX, double startY, double endX, double endY, const Color& color,
                             int drawMode)
{
    DrawLineRouted(startX, startY, endX, endY, color, drawMode, true);
}

void DDImage::DrawLineRouted(double startX, double startY, double endX, double endY, const Color& color,
                             int drawMode, bool smooth)
{
    if (DrawsThrough3D())
    {
        // The renderer gets no smooth flag, so both kinds of line look the same in 3D.
        mDDInterface->renderer->DrawLine(startX, startY, endX, endY, color, drawMode);
        return;
    }
    if (!SurfaceDrawable())
    {
        // The line's box, with a pixel to spare around it for the anti-aliased line's neighbours.
        auto edge = [](double v, int limit) {
            // The clamp comes before the cast because converting a double beyond the range of int
            // is undefined. In a picture 100 wide, a line from x = -1e12 to 50.7 gives left -1 - 1
            // = -2 and right 50 + 1 = 51, a box 54 wide.
            return static_cast<int>(std::clamp(std::floor(v), -1.0, limit + 1.0));
        };
        const int left = edge(std::min(startX, endX), mWidth) - 1;
        const int top = edge(std::min(startY, endY), mHeight) - 1;
        const int right = edge(std::max(startX, endX), mWidth) + 1;
        const int bottom = edge(std::max(startY, endY), mHeight) + 1;
        DrawInSoftware(Rect<int>(left, top, right - left + 1, bottom - top + 1), nullptr, [&] {
            if (smooth)
                MemoryImage::DrawLineSmooth(startX, startY, endX, endY, color, drawMode);
            else
                MemoryImage::DrawLine(startX, startY, endX, endY, color, drawMode);
        });
        return;
    }
    // Lines along a row or a column are fills.
    if (startY == endY)
    {
        int left = TruncToInt(std::min(startX, endX));
        int right = TruncToInt(std::max(startX, endX));
        // Both end pixels are included: from 2.9 to 5.1 the fill covers columns 2 to 5, a width of
        // 4. FillRect does its own routing and drops the stale memory forms, so nothing is left to
        // do after it.
        FillRect(Rect<int>(left, TruncToInt(startY), right - left + 1, 1), color, drawMode);
        return;
    }
    if (startX == endX)
    {
        int top = TruncToInt(std::min(startY, endY));
        int bottom = TruncToInt(std::max(startY, endY));
        FillRect(Rect<int>(TruncToInt(startX), top, 1, bottom - top + 1), color, drawMode);
        return;
    }
    CheckAlpha();
    if (drawMode == DRAWMODE_NORMAL)
    {
        if (smooth)
            SurfaceDrawLineSmooth(startX, startY, endX, endY, color);
        else
            SurfaceDrawLine(startX, startY, endX, endY, color);
    }
    else if (drawMode == DRAWMODE_ADDITIVE)
    {
        if (smooth)
            SurfaceDrawLineSmoothAdditive(startX, startY, endX, endY, color);
        else
            SurfaceDrawLineAdditive(startX, startY, endX, endY, color);
    }
    SurfaceChanged();
}

void DDImage::Blit(Image* source, int x, int y, const Rect<int>& srcRect, const Color& color, int drawMode)
{
    if (source == nullptr)
        return;
    source->mDrawn = true;
    CheckAlpha();
    if (DrawsThrough3D())
    {
        auto* display = dynamic_cast<DDImage*>(source);
        // A plain surface blit can neither tint, add nor blend, so it is used only for a normal,
        // white draw of a source without partial alpha that already has a surface. The renderer
        // takes the rest.
        if (display != nullptr && display->mSurface != nullptr && drawMode == DRAWMODE_NORMAL &&
            color.IsWhite() && !display->mHasPartialAlpha)
            BltSurface(display, x, y, srcRect);
        else
            mDDInterface->renderer->Blit(source, static_cast<float>(x), static_cast<float>(y), srcRect, color,
                                         drawMode, 0);
        return;
    }
    // The cursor areas take surface blits even while the screen draws through 3D.
    bool cursorArea = mDDInterface != nullptr &&
                      (this == mDDInterface->oldCursorAreaImage || this == mDDInterface->newCursorAreaImage);
    // The same conditions as SurfaceDrawable, except that the cursor areas pass while 3D is on.
    if (!mHasPartialAlpha && !mHasTransparency && mDDInterface != nullptr &&
        (!mDDInterface->is3D || cursorArea))
    {
        if (drawMode == DRAWMODE_NORMAL)
            SurfaceBlit(source, x, y, srcRect, color);
        else if (drawMode == DRAWMODE_ADDITIVE)
            SurfaceBlitAdditive(source, x, y, srcRect, color);
        SurfaceChanged();
        return;
    }
    // The source is handed on because a blit from this image to itself needs more than the
    // destination area read back.
    DrawInSoftware(Rect<int>(x, y, srcRect.width, srcRect.height), source,
                   [&] { MemoryImage::Blit(source, x, y, srcRect, color, drawMode); });
}

void DDImage::BlitMirrored(Image* source, int x, int y, const Rect<int>& srcRect, const Color& color,
                           int drawMode)
{
    if (source == nullptr)
        return;
    CheckAlpha();
    if (DrawsThrough3D())
    {
        mDDInterface->renderer->BlitMirrored(source, static_cast<float>(x), static_cast<float>(y), srcRect,
                                             color, drawMode);
        return;
    }
    if (drawMode == DRAWMODE_NORMAL)
        SurfaceBlitMirrored(source, x, y, srcRect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        SurfaceBlitMirroredAdditive(source, x, y, srcRect, color);
    SurfaceChanged();
}

void DDImage::BltSurface(DDImage* source, int x, int y, const Rect<int>& srcRect)
{
    BlitArea area;
    if (!ClipBlit(mWidth, mHeight, source->mWidth, source->mHeight, x, y, srcRect, area))
        return;
    // Right and bottom edges are exclusive: x = 10 with width 4 gives 10 to 14. Both rectangles
    // have the same size, so the blit never stretches.
    RECT dest{area.mDestX, area.mDestY, area.mDestX + area.mWidth, area.mDestY + area.mHeight};
    RECT src{area.mSrcX, area.mSrcY, area.mSrcX + area.mWidth, area.mSrcY + area.mHeight};
    BltSurfaceRects(source, dest, src);
}

bool DDImage::BltSurfaceRects(DDImage* source, RECT dest, RECT src)
{
    // Either call may create the surface. The source's must come before its mHasTransparency is
    // read below, since MakeSurface refreshes that flag and sets the key that DDBLT_KEYSRC relies
    // on.
    IDirectDrawSurface* from = source->GetSurface();
    IDirectDrawSurface* to = GetSurface();
    if (from == nullptr || to == nullptr)
        return false;
    // No blit reaches a locked surface: the lock is let go around it and taken again.
    if (mLockCount > 0)
        to->Unlock(nullptr);
    DDBLTFX effects;
    effects.dwSize = kDDBltFxSize;
    to->Blt(&dest, from, &src, DDBLT_WAIT | (source->mHasTransparency ? DDBLT_KEYSRC : 0), &effects);
    if (mLockCount == 0)
        return true;
    // The new lock may give another address, so the description is filled afresh and pixel
    // pointers taken before the blit are no longer valid. mLockCount is left unchanged, so callers
    // still owe the same number of unlocks.
    mLockedSurfaceDesc = DDSURFACEDESC();
    mLockedSurfaceDesc.dwSize = kDDSurfaceDescSize;
    return SUCCEEDED(to->Lock(nullptr, &mLockedSurfaceDesc, DDLOCK_WAIT, nullptr));
}

} // namespace Vesk

// The memory image's pixel forms: construction and registration, the ARGB pixels with their
// guard word, the palette form, the premultiplied form, the run tables and the alpha analysis.
#include "graphics/images/MemoryImage.h"

#include "framework/app/VeskAppBase.h"
#include "graphics/display/DDInterface.h"
#include "graphics/images/NativeDisplay.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <vector>

namespace Vesk
{

namespace
{

constexpr int kPaletteSize = 256;
constexpr int kMaxRunLength = 255;
constexpr std::size_t kSaturationSize = 256;

// Writes one row of run bytes: within a run of length L of one class the bytes count down
// min(L, 255), ..., 2, 1, so a blitter at any pixel reads how many alike pixels follow.
template <typename ClassOf> void EncodeRunRow(std::uint8_t* out, int width, ClassOf classOf)
{
    int start = 0;
    while (start < width)
    {
        int cls = classOf(start);
        int end = start + 1;
        while (end < width && classOf(end) == cls)
            ++end;
        for (int i = start; i < end; ++i)
            out[i] = static_cast<std::uint8_t>(std::min(end - i, kMaxRunLength));
        start = end;
    }
}

template <typename ClassOf>
std::unique_ptr<std::uint8_t[]> MakeRunTable(int width, int height, ClassOf classOf)
{
    std::size_t count = static_cast<std::size_t>(width) * height;
    auto table = std::make_unique<std::uint8_t[]>(count);
    if (width == 1)
    {
        std::fill(table.get(), table.get() + count, 1);
        return table;
    }
    for (int y = 0; y < height; ++y)
        EncodeRunRow(table.get() + static_cast<std::size_t>(y) * width, width,
                     [&](int x) { return classOf(y * width + x); });
    return table;
}

// The format that stands in when there is no display: 32-bit 8-8-8.
const NativeDisplay* DefaultDisplay()
{
    static const NativeDisplay display = [] {
        NativeDisplay d;
        d.SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF);
        return d;
    }();
    return &display;
}

std::uint32_t Premultiply(std::uint32_t p, const NativeDisplay* d)
{
    std::uint32_t a = p >> 24;
    std::uint32_t f = a + 1;
    std::uint32_t red = ((((p & 0xFF0000) * f) >> 8) >> (24 - d->mRedBits) << d->mRedShift) &
                        static_cast<std::uint32_t>(d->mRedMask);
    std::uint32_t green = ((((p & 0xFF00) * f) >> 8) >> (16 - d->mGreenBits) << d->mGreenShift) &
                          static_cast<std::uint32_t>(d->mGreenMask);
    std::uint32_t blue = ((((p & 0xFF) * f) >> 8) >> (8 - d->mBlueBits) << d->mBlueShift) &
                         static_cast<std::uint32_t>(d->mBlueMask);
    return (a << 24) | red | green | blue;
}

// The inverse of Premultiply as far as the display's format keeps the bits: each channel comes
// back with the format's bits at the top of its byte.
std::uint32_t Unpremultiply(std::uint32_t w, const NativeDisplay* d)
{
    std::uint32_t a = w >> 24;
    auto channel = [&](int mask, int shift, int bits) {
        std::uint32_t m = static_cast<std::uint32_t>(mask);
        return (((((w & m) << 8) / (a + 1)) & m) << 8) >> (shift + bits);
    };
    std::uint32_t red = channel(d->mRedMask, d->mRedShift, d->mRedBits);
    std::uint32_t green = channel(d->mGreenMask, d->mGreenShift, d->mGreenBits);
    std::uint32_t blue = channel(d->mBlueMask, d->mBlueShift, d->mBlueBits);
    return (a << 24) | ((red & 0xFF) << 16) | ((green & 0xFF) << 8) | (blue & 0xFF);
}

std::size_t PixelCount(int width, int height)
{
    return static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
}

} // namespace

std::uint64_t MemoryImage::NextSerial()
{
    static std::atomic<std::uint64_t> made{0};
    return ++made;
}

MemoryImage::MemoryImage() : MemoryImage(gVeskApp) {}

MemoryImage::MemoryImage(VeskAppBase* app) : mApp(app)
{
    if (mApp)
        mApp->AddMemoryImage(this);
}

MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other), mTextureFlags(other.mTextureFlags), mBitsChangedCount(other.mBitsChangedCount),
      mTextureFormatFlags(other.mTextureFormatFlags), mForcedAlphaFlags(other.mForcedAlphaFlags),
      mHasTransparency(other.mHasTransparency), mHasPartialAlpha(other.mHasPartialAlpha),
      mPaletteBlit(other.mPaletteBlit), mDropBitsRequested(other.mDropBitsRequested),
      mPalettized(other.mPalettized), mAlphaStale(other.mAlphaStale), mApp(other.mApp)
{
    std::size_t count = PixelCount(mWidth, mHeight);
    auto copyOf = [](const auto& from, std::size_t n) {
        using T = std::remove_reference_t<decltype(from[0])>;
        std::unique_ptr<std::remove_const_t<T>[]> to;
        if (from)
        {
            to = std::make_unique<std::remove_const_t<T>[]>(n);
            std::copy(from.get(), from.get() + n, to.get());
        }
        return to;
    };

    // An image that holds neither pixels nor a palette lends its pixels for the copy and is
    // left as it was.
    MemoryImage& source = const_cast<MemoryImage&>(other);
    bool madeSourceBits = !source.mBits && !source.mColorTable;
    if (madeSourceBits)
        source.GetBits();

    mBits = copyOf(source.mBits, count + 1);
    mColorTable = copyOf(source.mColorTable, kPaletteSize);
    mColorIndices = copyOf(source.mColorIndices, count);
    mPremultipliedBits = copyOf(source.mPremultipliedBits, source.mColorTable ? kPaletteSize : count);
    mNormalRunTable = copyOf(source.mNormalRunTable, count);
    mAdditiveRunTable = copyOf(source.mAdditiveRunTable, count);
    mAdditiveShares = copyOf(source.mAdditiveShares, source.mColorTable ? kPaletteSize : count);

    if (madeSourceBits)
        source.mBits.reset();
    if (mApp)
        mApp->AddMemoryImage(this);
}

MemoryImage::~MemoryImage()
{
    if (mApp)
        mApp->RemoveMemoryImage(this);
    // The renderer must not keep an image that is gone among those it made textures for.
    if (mTextureData != nullptr)
        D3DInterface::ForgetImage(this);
}

const std::uint8_t* MemoryImage::SaturationTable() const
{
    VeskAppBase* app = mApp != nullptr ? mApp : gVeskApp;
    if (app != nullptr)
        return app->addClampTable.data();
    // An image made without an application (in a tool) uses a table of its own.
    static const auto table = [] {
        std::array<std::uint8_t, 2 * kSaturationSize> t{};
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = static_cast<std::uint8_t>(std::min<std::size_t>(i, kSaturationSize - 1));
        return t;
    }();
    return table.data();
}

const NativeDisplay* MemoryImage::AppDisplay() const
{
    return mApp != nullptr ? mApp->display : nullptr;
}

void MemoryImage::FreeBits()
{
    mBits.reset();
}

void MemoryImage::AllocateBits(bool zeroed)
{
    std::size_t count = PixelCount(mWidth, mHeight);
    mBits = zeroed ? std::make_unique<std::uint32_t[]>(count + 1)
                   : std::make_unique_for_overwrite<std::uint32_t[]>(count + 1);
    mBits[count] = kBitsGuardWord;
}

std::uint32_t* MemoryImage::GetPremultipliedBits(const NativeDisplay* display)
{
    if (mPremultipliedBits)
        return mPremultipliedBits.get();
    CheckAlpha();
    if (!display)
        display = DefaultDisplay();

    if (mColorTable)
    {
        mPremultipliedBits = std::make_unique<std::uint32_t[]>(kPaletteSize);
        for (int i = 0; i < kPaletteSize; ++i)
            mPremultipliedBits[i] = Premultiply(mColorTable[i], display);
    }
    else
    {
        std::uint32_t* bits = GetBits();
        // Pixels in no memory form (a surface that cannot be read) have no derived forms.
        if (bits == nullptr)
            return nullptr;
        std::size_t count = PixelCount(mWidth, mHeight);
        mPremultipliedBits = std::make_unique<std::uint32_t[]>(count);
        for (std::size_t i = 0; i < count; ++i)
            mPremultipliedBits[i] = Premultiply(bits[i], display);
    }
    return mPremultipliedBits.get();
}

const std::uint32_t* MemoryImage::GetAdditiveShares()
{
    if (mAdditiveShares)
        return mAdditiveShares.get();
    auto share = [](std::uint32_t p) {
        std::uint32_t a = p >> 24;
        return (p & 0xFF000000) | ((((p & 0xFF00FF) * a) >> 8) & 0xFF00FF) |
               ((((p & 0xFF00) * a) >> 8) & 0xFF00);
    };
    const std::uint32_t* words = mColorTable ? mColorTable.get() : GetBits();
    if (words == nullptr)
        return nullptr;
    std::size_t count = mColorTable ? kPaletteSize : PixelCount(mWidth, mHeight);
    mAdditiveShares = std::make_unique<std::uint32_t[]>(count);
    for (std::size_t i = 0; i < count; ++i)
        mAdditiveShares[i] = share(words[i]);
    return mAdditiveShares.get();
}

std::uint8_t* MemoryImage::GetNormalRunTable()
{
    CheckAlpha();
    if (mNormalRunTable)
        return mNormalRunTable.get();

    const std::uint32_t* alphaSource = nullptr;
    if (!mColorTable)
    {
        alphaSource = mPremultipliedBits ? mPremultipliedBits.get() : GetBits();
        if (alphaSource == nullptr)
            return nullptr;
    }
    auto classOf = [&](int i) {
        std::uint32_t a = (mColorTable ? mColorTable[mColorIndices[i]] : alphaSource[i]) >> 24;
        return a == 0 ? kRunTransparent : a == 255 ? kRunOpaque : kRunPartial;
    };
    mNormalRunTable = MakeRunTable(std::max(mWidth, 0), std::max(mHeight, 0), classOf);
    return mNormalRunTable.get();
}

const Platform::TexelRowBounds* MemoryImage::GetTexelRowBounds()
{
    if (mTexelRowBounds)
        return mTexelRowBounds.get();
    const std::uint32_t* bits = GetBits();
    if (bits == nullptr || mWidth <= 0 || mHeight <= 0)
        return nullptr;
    mTexelRowBounds =
        std::make_unique<Platform::TexelRowBounds>(Platform::MakeTexelRowBounds(bits, mWidth, mHeight));
    return mTexelRowBounds.get();
}

Rect<int> MemoryImage::GetOpaqueArea()
{
    if (mOpaqueAreaKnown)
        return mOpaqueArea;
    if (mWidth <= 0 || mHeight <= 0)
        return Rect<int>();
    // Pixels known to be opaque, each of them, need no look.
    if (!mAlphaStale && !mForcedAlphaFlags && !mHasTransparency && !mHasPartialAlpha)
    {
        mOpaqueArea = Rect<int>(0, 0, mWidth, mHeight);
        mOpaqueAreaKnown = true;
        return mOpaqueArea;
    }
    // The pixels or the palette as they are; where only the textures hold the pixels, they are
    // read back for the look alone and let go again.
    std::unique_ptr<std::uint32_t[]> readBack;
    const std::uint32_t* words = mBits.get();
    if (words == nullptr && !mColorTable)
    {
        if (mTextureData == nullptr || mApp == nullptr || mApp->display == nullptr ||
            mApp->display->renderer == nullptr)
            return Rect<int>();
        AllocateBits();
        const bool read = mApp->display->renderer->TexturesToBits(this);
        readBack = std::move(mBits);
        if (!read)
            return Rect<int>();
        words = readBack.get();
    }
    auto opaque = [&](std::size_t i) {
        return ((mColorTable ? mColorTable[mColorIndices[i]] : words[i]) >> 24) == 0xFF;
    };
    // Row by row, the height of the opaque column above each texel; the largest rectangle
    // standing on the row is found among them with a stack of rising heights.
    const auto width = static_cast<std::size_t>(mWidth);
    std::vector<int> heights(width + 1, 0);
    std::vector<std::size_t> rising;
    Rect<int> best;
    long long bestArea = 0;
    for (int y = 0; y < mHeight; ++y)
    {
        for (std::size_t x = 0; x < width; ++x)
            heights[x] = opaque(static_cast<std::size_t>(y) * width + x) ? heights[x] + 1 : 0;
        rising.clear();
        for (std::size_t x = 0; x <= width; ++x)
        {
            while (!rising.empty() && heights[rising.back()] >= heights[x])
            {
                const int h = heights[rising.back()];
                rising.pop_back();
                const std::size_t left = rising.empty() ? 0 : rising.back() + 1;
                const long long area = static_cast<long long>(h) * static_cast<long long>(x - left);
                if (area > bestArea)
                {
                    bestArea = area;
                    best = Rect<int>(static_cast<int>(left), y - h + 1, static_cast<int>(x - left), h);
                }
            }
            rising.push_back(x);
        }
    }
    mOpaqueArea = best;
    mOpaqueAreaKnown = true;
    return mOpaqueArea;
}

std::uint8_t* MemoryImage::GetAdditiveRunTable(const NativeDisplay* display)
{
    if (mAdditiveRunTable)
        return mAdditiveRunTable.get();
    const std::uint32_t* premultiplied = GetPremultipliedBits(display);
    if (premultiplied == nullptr)
        return nullptr;
    auto classOf = [&](int i) {
        std::uint32_t w = mColorTable ? premultiplied[mColorIndices[i]] : premultiplied[i];
        return (w & 0xFFFFFF) != 0 ? 1 : 0;
    };
    mAdditiveRunTable = MakeRunTable(std::max(mWidth, 0), std::max(mHeight, 0), classOf);
    return mAdditiveRunTable.get();
}

void MemoryImage::DropMemoryBits()
{
    mDropBitsRequested = true;
    if (mApp && mApp->Is3DAccelerated())
    {
        // The textures hold the pixels once they exist; until then the bits are kept.
        if (mTextureData)
        {
            FreeBits();
            mColorTable.reset();
            mColorIndices.reset();
        }
        return;
    }
    // The premultiplied form stands in for the bits only in a display's format: without a
    // display the bits are kept.
    const NativeDisplay* display = AppDisplay();
    if (!display || (!mBits && !mColorIndices))
        return;
    GetPremultipliedBits(display);
    FreeBits();
    if (mTextureData)
    {
        mColorTable.reset();
        mColorIndices.reset();
    }
}

void MemoryImage::TakeBitsFromTextures(D3DInterface& renderer)
{
    if (!BitsOnlyInTextures())
        return;
    AllocateBits();
    renderer.TexturesToBits(this);
    mAdditiveShares.reset();
}

bool MemoryImage::LeaveBitsToTextures()
{
    // Only a renderer of the application's display reads the pixels back (GetBits).
    if (!mBits || mColorTable || mTextureData == nullptr || mApp == nullptr || mApp->display == nullptr ||
        mApp->display->renderer == nullptr)
        return false;
    FreeBits();
    return true;
}

void MemoryImage::DropDerivedData()
{
    if (!mBits && !mColorTable)
        GetBits();
    mPremultipliedBits.reset();
    mAdditiveShares.reset();
    mNormalRunTable.reset();
    mAdditiveRunTable.reset();
    mTexelRowBounds.reset();
    mOpaqueAreaKnown = false;
}

void MemoryImage::DropTextures()
{
    if (mApp)
        mApp->Remove3DData(this);
}

void MemoryImage::DropCaches()
{
    DropDerivedData();
    DropTextures();
}

void MemoryImage::CommitBits()
{
    if (mPalettized)
        Palettize();
    if (mDropBitsRequested)
        DropMemoryBits();
}

void MemoryImage::BitsChanged()
{
    // Textures are read back only while they show the current pixels: where they hold the only
    // copy (nothing was written, as there were no pixels to write to), it is taken before the
    // count moves on.
    if (BitsOnlyInTextures())
        GetBits();
    ++mBitsChangedCount;
    mAlphaStale = true;
    mPremultipliedBits.reset();
    mAdditiveShares.reset();
    mNormalRunTable.reset();
    mAdditiveRunTable.reset();
    mTexelRowBounds.reset();
    mOpaqueAreaKnown = false;
}

void MemoryImage::CheckAlpha()
{
    if (!mAlphaStale || mForcedAlphaFlags)
        return;
    mHasPartialAlpha = false;
    auto scan = [&](const std::uint32_t* words, std::size_t count) {
        mHasTransparency = false;
        for (std::size_t i = 0; i < count; ++i)
        {
            std::uint32_t a = words[i] >> 24;
            if (a == 0)
                mHasTransparency = true;
            else if (a != 255)
                mHasPartialAlpha = true;
        }
    };
    if (mBits)
        scan(mBits.get(), PixelCount(mWidth, mHeight));
    else if (mColorTable)
        scan(mColorTable.get(), kPaletteSize);
    else
        mHasTransparency = true;
    mAlphaStale = false;
}

void MemoryImage::DropDisplayData()
{
    if (!mBits && !mColorTable)
        GetBits();
    mPremultipliedBits.reset();
    mAdditiveShares.reset();
    mAdditiveRunTable.reset();
}

void MemoryImage::Clear()
{
    std::uint32_t* bits = GetBits();
    if (bits == nullptr)
        return;
    std::fill(bits, bits + PixelCount(mWidth, mHeight), 0u);
    BitsChanged();
}

void MemoryImage::SetBits(const std::uint32_t* bits, int width, int height, bool commitBits)
{
    if (bits != nullptr && bits == mBits.get())
        return;
    width = std::max(width, 0);
    height = std::max(height, 0);
    mColorIndices.reset();
    mColorTable.reset();
    if (!mBits || width != mWidth || height != mHeight)
    {
        mWidth = width;
        mHeight = height;
        // Every pixel is written just below.
        AllocateBits(false);
    }
    std::size_t count = PixelCount(width, height);
    if (bits)
        std::copy(bits, bits + count, mBits.get());
    else
        std::fill(mBits.get(), mBits.get() + count, 0u);
    mBits[count] = kBitsGuardWord;
    BitsChanged();
    if (commitBits)
        CheckAlpha();
}

void MemoryImage::Create(int width, int height)
{
    FreeBits();
    // A palette of the old size would no longer match the pixels.
    mColorIndices.reset();
    mColorTable.reset();
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    mHasTransparency = true;
    mHasPartialAlpha = true;
    BitsChanged();
}

std::uint32_t* MemoryImage::GetBits()
{
    if (mBits)
        return mBits.get();
    AllocateBits();
    std::size_t count = PixelCount(mWidth, mHeight);
    if (mColorTable)
    {
        for (std::size_t i = 0; i < count; ++i)
            mBits[i] = mColorTable[mColorIndices[i]];
        // The run tables still describe these pixels and stay.
        mColorIndices.reset();
        mColorTable.reset();
        mPremultipliedBits.reset();
    }
    else if (mPremultipliedBits)
    {
        const NativeDisplay* display = AppDisplay();
        if (!display)
            display = DefaultDisplay();
        for (std::size_t i = 0; i < count; ++i)
            mBits[i] = Unpremultiply(mPremultipliedBits[i], display);
    }
    else if (mTextureData != nullptr && mApp != nullptr && mApp->display != nullptr &&
             mApp->display->renderer != nullptr)
    {
        // The textures hold the pixels: they are read back (when they were made from the
        // current ones; otherwise the pixels stay zero).
        mApp->display->renderer->TexturesToBits(this);
    }
    // Otherwise the pixels stay zero (AllocateBits zeroes them).
    // Pixels brought back from another form may differ from those the shares were made of.
    mAdditiveShares.reset();
    return mBits.get();
}

void MemoryImage::SetAlphaFlags(bool hasTransparency, bool hasPartialAlpha)
{
    mHasTransparency = hasTransparency;
    mHasPartialAlpha = hasPartialAlpha;
    mForcedAlphaFlags = true;
}

void MemoryImage::SetPaletteBlit(bool allowed)
{
    mPaletteBlit = allowed;
}

bool MemoryImage::Palettize()
{
    CheckAlpha();
    if (mColorTable)
        return true;
    std::uint32_t* bits = GetBits();
    if (!bits)
        return false;

    std::size_t count = PixelCount(mWidth, mHeight);
    auto indices = std::make_unique<std::uint8_t[]>(count);
    auto table = std::make_unique<std::uint32_t[]>(kPaletteSize);
    // Entries past the last colour found repeat the first colour, so that the alpha analysis
    // and the premultiplied table, which read all 256, see nothing that no pixel has.
    std::fill(table.get(), table.get() + kPaletteSize, count > 0 ? bits[0] : 0u);
    if (!QuantizeColors(bits, indices.get(), mWidth, mHeight, table.get()))
    {
        mPalettized = false;
        return false;
    }
    mColorIndices = std::move(indices);
    mColorTable = std::move(table);
    FreeBits();
    mPremultipliedBits.reset();
    mAdditiveShares.reset();
    mPalettized = true;
    return true;
}

int MemoryImage::SetTextureFlags(int flags)
{
    if (flags != mTextureFlags)
    {
        mTextureFlags = flags;
        BitsChanged();
    }
    return mTextureFlags;
}

} // namespace Vesk

// The Direct3D renderer's texture sets: each image is covered by a grid of power-of-two textures
// sized to waste little texture memory, made on the image's first 3D draw, uploaded again when
// its pixels change, read back when the image has no other copy of its pixels, and freed with
// the image or the device.
#include "framework/app/VeskAppBase.h"
#include "graphics/display/D3DInterface.h"
#include "graphics/display/DDInterface.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/MemoryImage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

namespace Vesk
{

using namespace Platform;

namespace
{

// GoodSizes has one entry for each size from 0 to 1023. A larger size is clamped to the last
// entry, which holds 1024, so the table never proposes a piece above 1024 texels however large the
// device's maximum is.
constexpr int kGoodSizeCount = 1024;
// This limit works twice in GoodSizes: as the most texels a single covering piece may waste, and
// as the leftover below which a smaller piece size is accepted at once.
constexpr int kMaxWaste = 64;
constexpr int kMaxMipLevels = 8;
constexpr int kPaletteBytes = 1024;
constexpr int kPaletteEntries = 256;

// For each size, the piece size that covers it well: one power of two when that wastes at most
// 64 texels, else the largest smaller power of two whose leftover is small or itself a power of
// two.
const std::array<int, kGoodSizeCount>& GoodSizes()
{
    // Built once, on the first call, and shared by all later ones. Size 200 gives 256 (56 wasted),
    // 300 gives 256 (44 left over), 640 gives 512 (the leftover 128 is a power of two), and 600
    // gives 64.
    static const std::array<int, kGoodSizeCount> table = [] {
        std::array<int, kGoodSizeCount> t{};
        for (int i = 0; i < kGoodSizeCount; ++i)
        {
            int p = 1;
            while (i > p)
                p *= 2;
            if (p - i <= kMaxWaste)
            {
                t[i] = p;
                continue;
            }
            int s = p / 2;
            int r = i % s;
            // Halving must end: once s reaches 64 the remainder is below 64. For 600 the remainder
            // is 88 at 512, 256 and 128, which is neither small nor a power of two, and then 24 at
            // 64.
            while (r >= kMaxWaste && !std::has_single_bit(static_cast<unsigned>(r)))
            {
                s /= 2;
                r = i % s;
            }
            t[i] = s;
        }
        return t;
    }();
    return table;
}

int NextPowerOfTwo(int v)
{
    return v <= 1 ? 1 : static_cast<int>(std::bit_ceil(static_cast<unsigned>(v)));
}

int BytesPerTexel(int format)
{
    switch (format)
    {
    case kTexturePalette8:
        return 1;
    case kTextureA4R4G4B4:
    case kTextureR5G6B5:
        return 2;
    default:
        return 4;
    }
}

// Gives 0 for 1 and for anything below it, so a one-texel side yields no mip levels.
int FloorLog2(int v)
{
    return v <= 1 ? 0 : std::bit_width(static_cast<unsigned>(v)) - 1;
}

// Packs a 0xAARRGGBB pixel by keeping the top bits of each channel, without rounding: 0x80FF4020
// becomes 0x8F42 in A4R4G4B4. R5G6B5 has no room for alpha and loses it, which is why
// CreateTextures picks it only for images flagged as having neither kind of alpha.
std::uint32_t ToTexel(std::uint32_t c, int format)
{
    switch (format)
    {
    case kTextureA4R4G4B4:
        return ((c >> 16) & 0xF000) | ((c >> 12) & 0xF00) | ((c >> 8) & 0xF0) | ((c >> 4) & 0xF);
    case kTextureR5G6B5:
        return ((c >> 8) & 0xF800) | ((c >> 5) & 0x7E0) | ((c >> 3) & 0x1F);
    default:
        return c;
    }
}

// Stores the low byte first whatever the machine's byte order. ReadTexel is its exact inverse, and
// both must change together.
void WriteTexel(std::uint8_t* at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t ReadTexel(const std::uint8_t* at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return v;
}

} // namespace

// Turns the size of the area to cover, passed in width and height, into the size of one piece. The
// result may be smaller than the area when edge is false, because more pieces can follow. With
// edge true, or with the minimum-subdivision flag, it is the next power of two up to the device's
// maximum, so that one piece holds the whole remainder.
void D3DInterface::GetBestTextureDimensions(int& width, int& height, bool edge, int flags)
{
    const auto& good = GoodSizes();
    int w = 0;
    int h = 0;
    if (!edge && !(flags & kTextureFormatMinSubdivide))
    {
        w = width < maxTextureWidth ? good[std::clamp(width, 0, kGoodSizeCount - 1)] : maxTextureWidth;
        h = height < maxTextureHeight ? good[std::clamp(height, 0, kGoodSizeCount - 1)] : maxTextureHeight;
    }
    else
    {
        w = width < maxTextureWidth ? NextPowerOfTwo(width) : maxTextureWidth;
        h = height < maxTextureHeight ? NextPowerOfTwo(height) : maxTextureHeight;
    }
    w = std::max(w, minTextureWidth);
    h = std::max(h, minTextureHeight);
    // A ratio below 1 counts as 1, meaning square textures only; a factor of 0 would keep the
    // loops below from ending. Only the shorter side grows: with a ratio of 8, 1024 x 64 becomes
    // 1024 x 128.
    const long long aspect = std::max(maxTextureAspectRatio, 1);
    if (h < w)
        while (aspect * h < w)
            h *= 2;
    else if (w < h)
        while (aspect * w < h)
            w *= 2;
    width = w;
    height = h;
}

// Lays out the grid without making any surface. The image must be at least 1 x 1, since the last
// element of the piece list is written unconditionally. For 300 x 200, with an aspect ratio of 4
// or more allowed, the main piece is 256 x 256, the 44 leftover columns get a 64 x 256 piece, and
// the grid is two columns by one row.
void D3DInterface::CreateTextureDimensions(TextureSet* set, MemoryImage* image)
{
    const int W = image->mWidth;
    const int H = image->mHeight;
    const int flags = image->mTextureFormatFlags;
    int pw = W, ph = H;
    GetBestTextureDimensions(pw, ph, false, flags);
    // A remainder of 0 means that the last column or row consists of full pieces, so it takes the
    // main size instead of being measured as an edge.
    int rw = W % pw, rh = ph;
    if (rw > 0)
        GetBestTextureDimensions(rw, rh, true, flags);
    else
        rw = pw;
    int bw = pw, bh = H % ph;
    if (bh > 0)
        GetBestTextureDimensions(bw, bh, true, flags);
    else
        bh = ph;
    int cw = rw, ch = bh;
    GetBestTextureDimensions(cw, ch, true, flags);

    set->pieceWidth = pw;
    set->pieceHeight = ph;
    set->columns = (W + pw - 1) / pw;
    set->rows = (H + ph - 1) / ph;
    // Interior pieces have the main size. The last column, the bottom row and the corner are then
    // overwritten in that order; the corner belongs to both edges and has to come last. In a grid
    // of one row or one column the same overwriting still leaves the right sizes.
    set->pieces.assign(static_cast<std::size_t>(set->columns) * set->rows, TexturePiece{nullptr, pw, ph});
    for (int row = 0; row < set->rows; ++row)
    {
        TexturePiece& last = set->pieces[static_cast<std::size_t>(row) * set->columns + set->columns - 1];
        last.width = rw;
        last.height = rh;
    }
    for (int column = 0; column < set->columns; ++column)
    {
        TexturePiece& bottom = set->pieces[static_cast<std::size_t>(set->rows - 1) * set->columns + column];
        bottom.width = bw;
        bottom.height = bh;
    }
    set->pieces.back().width = cw;
    set->pieces.back().height = ch;
    // The image's extent in units of the main piece, so it exceeds 1 when there are several
    // pieces: 300 / 256 is about 1.17.
    set->maxU = static_cast<float>(W) / static_cast<float>(pw);
    set->maxV = static_cast<float>(H) / static_cast<float>(ph);
}

// Returns a surface whose reference the caller owns, or null on failure. Stage 0 is unbound first,
// and a failure there also gives null. Direct3D manages the texture's placement in video memory.
IDirectDrawSurface7* D3DInterface::CreateTextureSurface(int pieceWidth, int pieceHeight, int format,
                                                        int mipLevels)
{
    if (CheckResult("SetTexture NULL", device->SetTexture(0, nullptr)))
        return nullptr;
    DDSURFACEDESC2 desc;
    desc.dwSize = kDDSurfaceDesc2Size;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    desc.ddsCaps.dwCaps2 = DDSCAPS2_D3DTEXTUREMANAGE;
    desc.dwWidth = static_cast<DWORD>(pieceWidth);
    desc.dwHeight = static_cast<DWORD>(pieceHeight);
    desc.ddpfPixelFormat = TextureFormatToPixelFormat(format);
    // The level count includes the full-size one and is limited by the shorter side: 64 x 256
    // allows at most 6 levels, the last being 2 x 8. CreateTextures repeats this calculation to
    // know how many levels to fill, so the two must agree.
    const int levels = std::min({mipLevels, FloorLog2(std::min(pieceWidth, pieceHeight)), kMaxMipLevels});
    if (levels > 1)
    {
        desc.dwFlags |= DDSD_MIPMAPCOUNT;
        // In DDSURFACEDESC2 the refresh rate and the mip-map count share the same storage; with
        // DDSD_MIPMAPCOUNT set, DirectDraw reads this value as the number of levels.
        desc.dwRefreshRate = static_cast<DWORD>(levels);
        desc.ddsCaps.dwCaps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    }
    IDirectDrawSurface7* surface = nullptr;
    if (FAILED(directDraw7->CreateSurface(&desc, &surface, nullptr)))
        return nullptr;
    return surface;
}

// Fills a piece of w x h texels from the image area starting at x, y. Where the piece reaches past
// the image, only the real pixels and one repeated edge texel are written: 44 pixels in a 64-wide
// piece fill texels 0 to 43, texel 44 repeats 43, and the rest of the row is not written.
void D3DInterface::CopyImageToTexture(IDirectDrawSurface7* surface, MemoryImage* image, int x, int y, int w,
                                      int h, int format)
{
    if (surface == nullptr)
        return;
    DDSURFACEDESC2 desc;
    desc.dwSize = kDDSurfaceDesc2Size;
    if (CheckResult("Lock Texture", surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr)))
        return;
    const int W = image->mWidth;
    const int H = image->mHeight;
    const int cw = w >= W - x ? W - x : w;
    const int ch = h >= H - y ? H - y : h;
    const bool extendRight = cw < w;
    const bool extendDown = ch < h;
    const int bytes = BytesPerTexel(format);
    auto* base = static_cast<std::uint8_t*>(desc.lpSurface);
    const std::uint32_t* table = image->mColorTable.get();
    const std::uint8_t* indices = image->mColorIndices.get();
    // A colour-table image is read through its indices, so GetBits is not called for it. The
    // direct row copy therefore applies only to images without a table.
    const std::uint32_t* bits = table != nullptr ? nullptr : image->GetBits();
    // 32-bit texels are the pixels themselves, byte for byte.
    const bool copiesRows =
        bits != nullptr && format == kTextureA8R8G8B8 && std::endian::native == std::endian::little;
    if (cw > 0 && ch > 0 && (bits != nullptr || (table != nullptr && indices != nullptr)))
    {
        for (int row = 0; row < ch; ++row)
        {
            // Rows are stepped by the locked surface's pitch, which may be larger than the row's
            // texels take up.
            std::uint8_t* to = base + static_cast<std::ptrdiff_t>(row) * desc.lPitch;
            const std::size_t from = static_cast<std::size_t>(y + row) * W + x;
            if (copiesRows)
                std::memcpy(to, bits + from, static_cast<std::size_t>(cw) * sizeof(std::uint32_t));
            for (int col = 0; col < cw && !copiesRows; ++col)
            {
                std::uint32_t value;
                if (format == kTexturePalette8)
                    value = indices != nullptr ? indices[from + col] : 0;
                else
                    value = ToTexel(table != nullptr ? table[indices[from + col]] : bits[from + col], format);
                WriteTexel(to + col * bytes, value, bytes);
            }
            // The edge repeats once, so that filtering at it reads no undefined texel.
            if (extendRight)
                std::copy(to + (cw - 1) * bytes, to + cw * bytes, to + cw * bytes);
        }
        if (extendDown)
        {
            // The whole last row is repeated by its pitch, after its right edge was extended, so
            // the corner texel is filled too.
            std::uint8_t* last = base + static_cast<std::ptrdiff_t>(ch - 1) * desc.lPitch;
            std::copy(last, last + desc.lPitch, last + desc.lPitch);
        }
    }
    // Reached even when there was nothing to copy, because the lock above has succeeded by then
    // and must be paired.
    CheckResult("Texture Unlock", surface->Unlock(nullptr));
}

// Empties the set but does not delete it. The cleared piece list is what makes the keep test in
// CreateTextures fail, so the next build starts from a new grid.
void D3DInterface::ReleaseTextures(TextureSet* set)
{
    for (TexturePiece& piece : set->pieces)
        if (piece.surface != nullptr)
            piece.surface->Release();
    set->pieces.clear();
    set->textureMemory = 0;
    if (set->palette != nullptr)
        set->palette->Release();
    set->palette = nullptr;
}

// Chooses the texel format, rebuilds the grid or reuses it, and uploads each piece. Opaque images
// prefer R5G6B5; an indexed image overrides that with the palette format when a palette can be
// made; only an image still at A8R8G8B8 may move to A4R4G4B4, by request or because the device
// lacks the 32-bit format.
void D3DInterface::CreateTextures(TextureSet* set, MemoryImage* image)
{
    image->DropDerivedData();
    image->CheckAlpha();

    int format = kTextureA8R8G8B8;
    const int flags = image->mTextureFormatFlags;
    if (!image->mHasTransparency && !image->mHasPartialAlpha && (supportedTextureFormats & kTextureR5G6B5) &&
        !(flags & kTextureFormatA8R8G8B8))
        format = kTextureR5G6B5;
    IDirectDrawPalette* palette = nullptr;
    if (image->mColorIndices && image->mColorTable && (supportedTextureFormats & kTexturePalette8))
    {
        PALETTEENTRY entries[kPaletteEntries];
        for (int i = 0; i < kPaletteEntries; ++i)
        {
            const std::uint32_t c = image->mColorTable[i];
            // The entry's flags byte carries alpha, as DDPCAPS_ALPHA requires. TexturesToBits
            // reads it back from the same place. The colour table must hold 256 entries.
            entries[i] = PALETTEENTRY{static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8),
                                      static_cast<BYTE>(c), static_cast<BYTE>(c >> 24)};
        }
        if (SUCCEEDED(directDraw7->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries,
                                                 &palette, nullptr)))
            format = kTexturePalette8;
        else
            supportedTextureFormats &= ~kTexturePalette8; // no later image tries again
    }
    if (format == kTextureA8R8G8B8 &&
        (((flags & kTextureFormatA4R4G4B4) && (supportedTextureFormats & kTextureA4R4G4B4)) ||
         !(supportedTextureFormats & kTextureA8R8G8B8)))
        format = kTextureA4R4G4B4;

    // The value returned here serves as the wanted number of mip levels.
    const int mipLevels = image->GetTextureFlags();
    // With size, format, flags and level count unchanged, the surfaces stay and only their pixels
    // are written again, which saves creating textures for an image that changes often. A failed
    // build left format 0, which matches no real format and so forces a rebuild.
    const bool keep = set->width == image->mWidth && set->height == image->mHeight && set->format == format &&
                      set->flags == flags && set->mipLevels == mipLevels && !set->pieces.empty();
    if (!keep)
    {
        ReleaseTextures(set);
        set->format = format;
        set->flags = flags;
        CreateTextureDimensions(set, image);
    }
    if (set->palette != nullptr)
        set->palette->Release();
    set->palette = palette;
    // Counted only for a rebuilt set, whose total ReleaseTextures has just reset to 0; a kept
    // set's total already includes its palette.
    if (palette != nullptr && !keep)
        set->textureMemory += kPaletteBytes;

    const int bytes = BytesPerTexel(format);
    for (int row = 0; row < set->rows; ++row)
    {
        for (int column = 0; column < set->columns; ++column)
        {
            TexturePiece& piece = set->pieces[static_cast<std::size_t>(row) * set->columns + column];
            const int x = column * set->pieceWidth;
            const int y = row * set->pieceHeight;
            int levels = 0;
            if (!keep)
            {
                // Only the top-left piece gets mip levels, and none in the palette format. The
                // other pieces are created with a level count of 0, which makes plain textures.
                if (row == 0 && column == 0 && format != kTexturePalette8)
                    levels =
                        std::min({mipLevels, FloorLog2(std::min(piece.width, piece.height)), kMaxMipLevels});
                piece.surface = CreateTextureSurface(piece.width, piece.height, format, levels);
                if (piece.surface == nullptr)
                {
                    // The size and change count are not updated on this path. The surfaces made so
                    // far stay in the set until the next attempt or the set's deletion releases
                    // them.
                    set->format = 0; // unusable until the next try, which rebuilds the pieces
                    return;
                }
                if (palette != nullptr)
                    piece.surface->SetPalette(palette);
                set->textureMemory += piece.width * piece.height * bytes;
            }
            CopyImageToTexture(piece.surface, image, x, y, piece.width, piece.height, format);
            if (levels > 1)
            {
                // Each level's colours come from an opaque copy (no dark fringes where the image
                // is clear), its alpha from the image.
                MemoryImage opaque(*image);
                std::uint32_t* opaqueBits = opaque.GetBits();
                for (int i = 0; i < opaque.mWidth * opaque.mHeight; ++i)
                    opaqueBits[i] |= 0xFF000000;
                opaque.BitsChanged();
                IDirectDrawSurface7* level = piece.surface;
                // The walk releases each level as it moves to the next, so it needs its own
                // reference to the first one; the piece keeps the other. GetAttachedSurface
                // supplies the references for the later levels, and the one still held at the end
                // is released after the loop.
                level->AddRef();
                for (int l = 1; l < levels; ++l)
                {
                    DDSCAPS2 caps;
                    caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
                    IDirectDrawSurface7* next = nullptr;
                    const HRESULT found = level->GetAttachedSurface(&caps, &next);
                    level->Release();
                    level = next;
                    if (FAILED(found) || next == nullptr)
                        break;
                    DDSURFACEDESC2 desc;
                    desc.dwSize = kDDSurfaceDesc2Size;
                    next->GetSurfaceDesc(&desc);
                    const int lw = static_cast<int>(desc.dwWidth);
                    const int lh = static_cast<int>(desc.dwHeight);
                    set->textureMemory += lw * lh * bytes;
                    MemoryImage levelImage(image->mApp);
                    levelImage.Create(lw, lh);
                    // Each level is scaled down from the full-size image and not from the level
                    // before it, so scaling losses do not add up.
                    const Rect<int> source(x, y, piece.width, piece.height);
                    {
                        Graphics g(&levelImage);
                        g.DrawImageStretched(&opaque, Rect<int>(0, 0, lw, lh), source);
                    }
                    std::uint32_t* levelBits = levelImage.GetBits();
                    // Clears alpha but keeps the colours the opaque copy left. The second draw
                    // then brings in the image's own alpha.
                    for (int i = 0; i < lw * lh; ++i)
                        levelBits[i] &= 0x00FFFFFF;
                    levelImage.BitsChanged();
                    {
                        Graphics g(&levelImage);
                        g.DrawImageStretched(image, Rect<int>(0, 0, lw, lh), source);
                    }
                    CopyImageToTexture(next, &levelImage, 0, 0, lw, lh, format);
                }
                if (level != nullptr)
                    level->Release();
            }
        }
    }
    // Recorded only after every piece is uploaded. CheckCreateTextures and TexturesToBits compare
    // these values to tell whether the textures still match the image.
    set->width = image->mWidth;
    set->height = image->mHeight;
    set->changeCount = image->mBitsChangedCount;
    set->mipLevels = mipLevels;
}

// Rebuilds or uploads only when something differs: a failed earlier build, the size, the pixels'
// change count, the format flags or the mip level count. Code that alters pixels must therefore
// raise the change count, or the old textures stay in use.
void D3DInterface::CheckCreateTextures(TextureSet* set, MemoryImage* image)
{
    if (set->format != 0 && set->width == image->mWidth && set->height == image->mHeight &&
        set->changeCount == image->mBitsChangedCount && set->flags == image->mTextureFormatFlags &&
        set->mipLevels == image->GetTextureFlags())
        return;
    CreateTextures(set, image);
}

// The entry point before an image is drawn: it makes and registers the image's set if there is
// none, marks it as used in the current era, brings the textures up to date, and returns whether
// they can be drawn. GetTexture may be called on the set after a true result.
bool D3DInterface::PrepareTexture(MemoryImage* image)
{
    // An image without pixels has nothing to cut into textures.
    if (image == nullptr || device == nullptr || image->mWidth <= 0 || image->mHeight <= 0)
        return false;
    bool made = false;
    bool dropBits = false;
    auto* set = static_cast<TextureSet*>(image->mTextureData);
    if (set == nullptr)
    {
        set = new TextureSet;
        image->mTextureData = set;
        // The request is noted here but carried out only after the upload, which still needs the
        // pixels. It applies only in the call that creates the set.
        dropBits = image->mDropBitsRequested;
        made = true;
        if (display != nullptr)
        {
            // The lock covers the registration alone; the textures are built after it is released.
            CriticalSectionLock lock(display->displayLock);
            textureImages.insert(image);
        }
        else
        {
            textureImages.insert(image);
        }
    }
    // Stamped on every call, even when nothing is uploaded, since ReleaseTexturesUnusedSince
    // judges use by this value.
    set->era = textureEra;
    CheckCreateTextures(set, image);
    if (made && set->format != 0)
    {
        // The textures now hold the image's pixels. 32-bit texels hold them as they are, so the
        // memory copy goes even where none was asked to go (it is read back if asked for); the
        // other formats keep fewer bits a pixel than the image, which keeps its own.
        if (dropBits)
            image->DropMemoryBits();
        else if (set->format == kTextureA8R8G8B8 && display != nullptr && display->renderer == this &&
                 image->mApp != nullptr && image->mApp->display == display)
            image->LeaveBitsToTextures();
    }
    return set->format != 0;
}

// Leaves the image registered in textureImages, so the caller must take it out, as
// RemoveImageTextures does.
void D3DInterface::DeleteTextureSet(MemoryImage* image)
{
    auto* set = static_cast<TextureSet*>(image->mTextureData);
    if (set == nullptr)
        return;
    ReleaseTextures(set);
    delete set;
    image->mTextureData = nullptr;
}

// Does not read pixels back. When the textures hold the only copy, TakeBitsFromTextures has to run
// first, as in ReleaseTexturesUnusedSince. An image without a set is ignored, so repeated calls do
// nothing.
void D3DInterface::RemoveImageTextures(MemoryImage* image)
{
    if (image == nullptr || image->mTextureData == nullptr)
        return;
    DeleteTextureSet(image);
    if (display != nullptr)
    {
        CriticalSectionLock lock(display->displayLock);
        textureImages.erase(image);
    }
    else
    {
        textureImages.erase(image);
    }
}

unsigned D3DInterface::StartTextureEra()
{
    // 0 is no era, for the callers to tell.
    if (++textureEra == 0)
        ++textureEra;
    return textureEra;
}

// Frees the sets last prepared before the given era; a set used in that era itself is kept. With
// the current era 10 and era 8, a set from era 7 goes (distance 3 against 2) and one from era 8
// stays.
void D3DInterface::ReleaseTexturesUnusedSince(unsigned era)
{
    // The loading thread may register images meanwhile.
    std::optional<CriticalSectionLock> lock;
    if (display != nullptr)
        lock.emplace(display->displayLock);
    // Collected first because RemoveImageTextures erases from textureImages, which would
    // invalidate the loop's iterator. It also takes the display lock again while this method holds
    // it, so that lock must be re-entrant.
    std::vector<MemoryImage*> unused;
    for (MemoryImage* image : textureImages)
    {
        const auto* set = static_cast<const TextureSet*>(image->mTextureData);
        // Eras are compared as distances, so that the count may wrap.
        if (set != nullptr && textureEra - set->era > textureEra - era)
            unused.push_back(image);
    }
    for (MemoryImage* image : unused)
    {
        image->TakeBitsFromTextures(*this);
        RemoveImageTextures(image);
    }
}

// Fills the image's already allocated pixel array from its textures. It refuses when the textures
// are missing, failed, or do not match the image's size or change count. If a lock fails midway it
// returns false with the earlier pieces already written, so the array is complete only after a
// true result.
bool D3DInterface::TexturesToBits(MemoryImage* image)
{
    auto* set = static_cast<TextureSet*>(image->mTextureData);
    if (set == nullptr || set->changeCount != image->mBitsChangedCount || set->format == 0 || !image->mBits ||
        set->width != image->mWidth || set->height != image->mHeight)
        return false;
    PALETTEENTRY entries[kPaletteEntries] = {};
    if (set->format == kTexturePalette8 && set->palette != nullptr)
        set->palette->GetEntries(0, 0, kPaletteEntries, entries);
    const int bytes = BytesPerTexel(set->format);
    std::uint32_t* bits = image->mBits.get();
    const int W = image->mWidth;
    const int H = image->mHeight;
    for (int row = 0; row < set->rows; ++row)
    {
        for (int column = 0; column < set->columns; ++column)
        {
            TexturePiece& piece = set->pieces[static_cast<std::size_t>(row) * set->columns + column];
            const int x = column * set->pieceWidth;
            const int y = row * set->pieceHeight;
            DDSURFACEDESC2 desc;
            desc.dwSize = kDDSurfaceDesc2Size;
            if (piece.surface == nullptr ||
                CheckResult("Lock Texture",
                            piece.surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
                return false;
            // Cut to the image's bounds, which leaves out the repeated edge texels and anything
            // beyond them.
            const int cw = std::min(piece.width, W - x);
            const int ch = std::min(piece.height, H - y);
            for (int r = 0; r < ch; ++r)
            {
                const auto* from = static_cast<const std::uint8_t*>(desc.lpSurface) +
                                   static_cast<std::ptrdiff_t>(r) * desc.lPitch;
                std::uint32_t* to = bits + static_cast<std::size_t>(y + r) * W + x;
                // 32-bit texels are the pixels themselves, byte for byte.
                if (set->format == kTextureA8R8G8B8 && std::endian::native == std::endian::little)
                {
                    std::memcpy(to, from, static_cast<std::size_t>(cw) * sizeof(std::uint32_t));
                    continue;
                }
                for (int c = 0; c < cw; ++c)
                {
                    const std::uint32_t t = ReadTexel(from + c * bytes, bytes);
                    switch (set->format)
                    {
                    case kTextureA4R4G4B4:
                        // The low four bits of each channel come back as 0: 0x80FF4020 was stored
                        // as 0x8F42 and returns as 0x80F04020.
                        to[c] =
                            ((t & 0xF000) << 16) | ((t & 0xF00) << 12) | ((t & 0xF0) << 8) | ((t & 0xF) << 4);
                        break;
                    case kTextureR5G6B5:
                        // Alpha is set to opaque because the format has none. The lost low bits
                        // stay 0, so white returns as 0xFFF8FCF8.
                        to[c] = 0xFF000000 | (((t >> 11) & 0x1F) << 19) | (((t >> 5) & 0x3F) << 10) |
                                ((t & 0x1F) << 3);
                        break;
                    case kTexturePalette8: {
                        const PALETTEENTRY& e = entries[t & 0xFF];
                        to[c] = (static_cast<std::uint32_t>(e.peFlags) << 24) |
                                (static_cast<std::uint32_t>(e.peRed) << 16) |
                                (static_cast<std::uint32_t>(e.peGreen) << 8) | e.peBlue;
                        break;
                    }
                    default:
                        to[c] = t;
                        break;
                    }
                }
            }
            CheckResult("Texture Unlock", piece.surface->Unlock(nullptr));
        }
    }
    return true;
}

// Finds the piece containing x, y and cuts width and height down to what that piece can supply, so
// a caller draws a larger area by advancing by the returned size. In a 300-wide image with pieces
// of 256 and 64, x 200 and width 100 give width 56 with u from 0.78125 to 1; then x 256 and width
// 44 give u from 0 to 0.6875. The returned surface gets no added reference and still belongs to
// the set.
IDirectDrawSurface7* D3DInterface::GetTexture(TextureSet* set, int x, int y, int& width, int& height,
                                              float& left, float& top, float& right, float& bottom)
{
    const int column = std::clamp(x / set->pieceWidth, 0, set->columns - 1);
    const int row = std::clamp(y / set->pieceHeight, 0, set->rows - 1);
    const TexturePiece& piece = set->pieces[static_cast<std::size_t>(row) * set->columns + column];
    const int lx = x - column * set->pieceWidth;
    const int ly = y - row * set->pieceHeight;
    const int r = std::min(lx + width, piece.width);
    const int b = std::min(ly + height, piece.height);
    width = r - lx;
    height = b - ly;
    // Coordinates are relative to this piece's own size, not the main piece size, because edge
    // pieces may be smaller.
    left = static_cast<float>(lx) / static_cast<float>(piece.width);
    top = static_cast<float>(ly) / static_cast<float>(piece.height);
    right = static_cast<float>(r) / static_cast<float>(piece.width);
    bottom = static_cast<float>(b) / static_cast<float>(piece.height);
    return piece.surface;
}

// Sums the bytes recorded in the sets, with format 0 standing for all formats. The figures come
// from texel counts, so row padding in the surfaces is not included.
int D3DInterface::TextureMemory(int format) const
{
    int total = 0;
    for (MemoryImage* image : textureImages)
    {
        const auto* set = static_cast<const TextureSet*>(image->mTextureData);
        if (set != nullptr && (format == 0 || set->format == format))
            total += set->textureMemory;
    }
    return total;
}

// Here format 0 is no wildcard, unlike in TextureMemory: it matches the sets whose last build
// failed.
int D3DInterface::TexturedImageCount(int format) const
{
    int count = 0;
    for (MemoryImage* image : textureImages)
    {
        const auto* set = static_cast<const TextureSet*>(image->mTextureData);
        if (set != nullptr && set->format == format)
            ++count;
    }
    return count;
}

} // namespace Vesk

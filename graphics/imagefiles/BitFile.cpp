// The program's own ".bit" picture format: a 12-byte header (3 unread bytes, width, height,
// format) and the pixels in one of six layouts. Every size in the header is checked against
// the bytes that are left, so a truncated or inconsistent file decodes to nothing and the next
// format is tried.
#include "graphics/imagefiles/ByteReader.h"
#include "graphics/imagefiles/ImageFile.h"
#include "graphics/imagefiles/ImageLib.h"

namespace ImageLib
{

namespace
{

constexpr std::size_t kBitHeaderUnread = 3;

enum BitFormat : std::uint8_t
{
    kBitBgra = 0,
    kBitBgr = 1,
    kBitArgb4444 = 2,
    kBitNoPixels = 3,
    kBitPalette = 4,
    kBitRgb565 = 5,
};

// The values that DecodePalette accepts are the bits of alpha stored per pixel; any other value
// refuses the file.
enum BitAlphaMode : std::uint8_t
{
    kBitAlphaOpaque = 0,
    kBitAlphaOneBit = 1,
    kBitAlphaByte = 8,
};

constexpr std::uint32_t kOpaque = 0xFF000000;

std::uint32_t Pixel(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha)
{
    return alpha << 24 | red << 16 | green << 8 | blue;
}

// Reads its blocks strictly in stored order: count, colours, one index byte per pixel, alpha mode,
// then the alpha data if the mode has any. The out array must hold n pixels. Every failure returns
// before the first write to it.
bool DecodePalette(ByteReader& in, std::size_t n, std::uint32_t* out)
{
    std::uint8_t countByte = 0;
    if (!in.ReadU8(countByte))
        return false;
    // A byte cannot hold 256, so 0 stands for a full palette, whose entries then take 768 bytes.
    const std::size_t count = countByte == 0 ? 256 : countByte;
    const std::uint8_t* entries = in.Take(count * 3);
    const std::uint8_t* indexes = in.Take(n);
    std::uint8_t alphaMode = 0;
    if (entries == nullptr || indexes == nullptr || !in.ReadU8(alphaMode))
        return false;

    // Indexes past the palette's entries read a zeroed colour.
    std::uint32_t palette[256] = {};
    // Entries are stored red first, unlike the blue-first pixels of the plain layouts. Their alpha
    // stays 0 so that each pixel's own alpha can be ORed in below.
    for (std::size_t i = 0; i < count; ++i)
        palette[i] = Pixel(entries[i * 3], entries[i * 3 + 1], entries[i * 3 + 2], 0);

    const std::uint8_t* alpha = nullptr;
    if (alphaMode == kBitAlphaOneBit)
        alpha = in.Take((n + 7) / 8);
    else if (alphaMode == kBitAlphaByte)
        alpha = in.Take(n);
    else if (alphaMode != kBitAlphaOpaque)
        return false;
    if (alphaMode != kBitAlphaOpaque && alpha == nullptr)
        return false;

    for (std::size_t i = 0; i < n; ++i)
    {
        std::uint32_t a = 0xFF;
        // The highest bit comes first: pixel 10 tests 0x20 of byte 1.
        if (alphaMode == kBitAlphaOneBit)
            a = (alpha[i / 8] & (0x80 >> (i % 8))) != 0 ? 0xFF : 0x00;
        else if (alphaMode == kBitAlphaByte)
            a = alpha[i];
        out[i] = palette[indexes[i]] | a << 24;
    }
    return true;
}

} // namespace

bool DecodeBit(const std::uint8_t* data, std::size_t size, Image& image)
{
    image.Clear();
    ByteReader in(data, size);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t format = 0;
    if (!in.Skip(kBitHeaderUnread) || !in.ReadU32(width) || !in.ReadU32(height) || !in.ReadU8(format))
        return false;
    // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and slip under the cap.
    const std::uint64_t n = std::uint64_t(width) * height;
    if (width == 0 || height == 0 || n > kMaxImagePixels)
        return false;

    // Sizes are checked before the picture is made, so a damaged header costs no allocation.
    static constexpr std::uint64_t kBytesPerPixel[] = {4, 3, 2, 0, 0, 2};
    // The range test must come first, as it guards the table index. Passing here means the Take
    // calls of the plain layouts below cannot return null; the palette layout has a variable size,
    // so DecodePalette checks its own reads.
    if (format > kBitRgb565 || (format != kBitPalette && n * kBytesPerPixel[format] > in.Left()))
        return false;
    if (!image.Create(int(width), int(height)))
        return false;

    std::uint32_t* out = image.GetBits();
    bool ok = true;
    switch (format)
    {
    case kBitBgra: {
        const std::uint8_t* p = in.Take(n * 4);
        for (std::size_t i = 0; i < n; ++i, p += 4)
            out[i] = Pixel(p[2], p[1], p[0], p[3]);
        break;
    }
    case kBitBgr: {
        const std::uint8_t* p = in.Take(n * 3);
        for (std::size_t i = 0; i < n; ++i, p += 3)
            out[i] = kOpaque | Pixel(p[2], p[1], p[0], 0);
        break;
    }
    case kBitArgb4444: {
        const std::uint8_t* p = in.Take(n * 2);
        for (std::size_t i = 0; i < n; ++i, p += 2)
            out[i] = Pixel(p[1] & 0xF0, (p[0] & 0x0F) << 4, p[0] & 0xF0, (p[1] & 0x0F) << 4);
        break;
    }
    // Succeeds with the zeroed pixels that Create made, so the picture is fully transparent black.
    case kBitNoPixels:
        break;
    case kBitPalette:
        ok = DecodePalette(in, std::size_t(n), out);
        break;
    case kBitRgb565: {
        const std::uint8_t* p = in.Take(n * 2);
        for (std::size_t i = 0; i < n; ++i, p += 2)
        {
            // The low byte comes first. Channels are shifted up without filling their low bits, so
            // 0xFFFF becomes 0xFFF8FCF8.
            const std::uint32_t v = std::uint32_t(p[0] | p[1] << 8);
            out[i] = kOpaque | Pixel((v >> 11 & 0x1F) << 3, (v >> 5 & 0x3F) << 2, (v & 0x1F) << 3, 0);
        }
        break;
    }
    }
    // DecodePalette can fail after the picture was created, and a refused file must leave it
    // empty.
    if (!ok)
        image.Clear();
    return ok;
}

std::unique_ptr<Image> LoadBit(const std::string& name)
{
    return LoadWithDecoder(name, DecodeBit);
}

} // namespace ImageLib

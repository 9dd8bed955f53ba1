// Helpers of the picture file tests: byte builders for the program's own formats (".bit",
// ".tga" and a plain GIF writer), and a test pattern. Header only, so the other graphics test
// programs, which share this folder's sources, are not burdened with it.
#pragma once

#include "graphics/imagefiles/Image.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace ImageFixtures
{

inline std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += char(v);
    return out;
}

inline void Put16(std::string& out, unsigned value)
{
    out += char(value & 0xFF);
    out += char(value >> 8 & 0xFF);
}

inline void Put32(std::string& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A ".bit" file: 3 unread bytes, width, height, format, then the payload as given.
inline std::string MakeBit(std::uint32_t width, std::uint32_t height, int format, const std::string& payload)
{
    std::string out = "BIT";
    Put32(out, width);
    Put32(out, height);
    out += char(format);
    return out + payload;
}

struct TgaHeader
{
    int idLength = 0;
    int colourMapType = 0;
    int imageType = 2;
    int colourMapLength = 0;
    int colourMapBits = 0;
    int width = 0;
    int height = 0;
    int depth = 32;
    int descriptor = 0x28;
};

// A ".tga" file: the header, the ID field and colour map filled with 0xEE, then the pixels as
// blue, green, red, alpha bytes.
inline std::string MakeTga(const TgaHeader& h, const std::vector<std::uint32_t>& pixels)
{
    std::string out;
    out += char(h.idLength);
    out += char(h.colourMapType);
    out += char(h.imageType);
    Put16(out, 0);
    Put16(out, unsigned(h.colourMapLength));
    out += char(h.colourMapBits);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, unsigned(h.width));
    Put16(out, unsigned(h.height));
    out += char(h.depth);
    out += char(h.descriptor);
    out += std::string(std::size_t(h.idLength), '\xEE');
    if (h.colourMapType == 1)
        out += std::string(std::size_t(h.colourMapLength) * ((h.colourMapBits + 7) / 8), '\xEE');
    for (std::uint32_t p : pixels)
        Put32(out, p);
    return out;
}

struct GifOptions
{
    const char* signature = "GIF89a";
    int rootBits = 0; // 0: the least that holds the palette (at least 2)
    int transparent = -1;
    bool interlaced = false;
    bool localTable = false;
};

// The LZW code stream of indexes, written so plainly that any decoder reads it: a clear code
// before every run of codes short enough that the code size never grows.
inline std::string GifCodes(const std::vector<int>& indexes, int rootBits)
{
    const int clear = 1 << rootBits;
    const int codeSize = rootBits + 1;
    const int runLength = (1 << rootBits) - 2;
    std::string data;
    std::uint32_t buffer = 0;
    int bits = 0;
    auto emit = [&](int code) {
        buffer |= std::uint32_t(code) << bits;
        bits += codeSize;
        while (bits >= 8)
        {
            data += char(buffer & 0xFF);
            buffer >>= 8;
            bits -= 8;
        }
    };
    for (std::size_t i = 0; i < indexes.size(); ++i)
    {
        if (i % std::size_t(runLength) == 0)
            emit(clear);
        emit(indexes[i]);
    }
    emit(clear + 1);
    if (bits > 0)
        data += char(buffer & 0xFF);
    return data;
}

// Codes packed least significant bit first, each with its own size.
inline std::string GifPackCodes(const std::vector<std::pair<int, int>>& codes)
{
    std::string data;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (auto [code, size] : codes)
    {
        buffer |= std::uint32_t(code) << bits;
        for (bits += size; bits >= 8; bits -= 8, buffer >>= 8)
            data += char(buffer & 0xFF);
    }
    if (bits > 0)
        data += char(buffer & 0xFF);
    return data;
}

// A code stream at root size 2 (clear 4, end 5) whose table fills without a clear code and is
// used as it is (a deferred clear): 4100 codes of index 1, with the code size growing as a
// decoder grows it, then code 4000 (an entry made before the table filled: "1 1"), index 2,
// a clear at last, index 3 and the end code. It stands for 4104 pixels: 4102 of index 1, one
// of 2 and one of 3.
inline std::vector<std::pair<int, int>> GifDeferredClearCodes()
{
    constexpr int kTableSize = 4096;
    constexpr int kMaxCodeBits = 12;
    std::vector<std::pair<int, int>> codes = {{4, 3}};
    int freeCode = 6;
    int size = 3;
    for (int i = 0; i < 4100; ++i)
    {
        codes.push_back({1, size});
        // The first code after a clear makes no entry.
        if (i > 0 && freeCode < kTableSize && (++freeCode & ((1 << size) - 1)) == 0 && size < kMaxCodeBits)
            ++size;
    }
    codes.insert(codes.end(), {{4000, kMaxCodeBits}, {2, kMaxCodeBits}, {4, kMaxCodeBits}, {3, 3}, {5, 3}});
    return codes;
}

// Sub-blocks of at most 255 bytes and the terminator.
inline std::string GifSubBlocks(const std::string& data)
{
    std::string out;
    for (std::size_t i = 0; i < data.size(); i += 255)
    {
        const std::string part = data.substr(i, 255);
        out += char(part.size());
        out += part;
    }
    return out + '\0';
}

inline int GifTableBits(std::size_t colours)
{
    int bits = 0;
    while ((std::size_t(2) << bits) < colours)
        ++bits;
    return bits;
}

// A one-image GIF. The palette is 0x00RRGGBB colours; rows are the image's indexes in
// display order (the writer reorders them when interlaced).
inline std::string MakeGif(int width, int height, const std::vector<std::uint32_t>& palette,
                           const std::vector<int>& indexes, const GifOptions& options = {})
{
    const int tableBits = GifTableBits(palette.size());
    const std::size_t tableSize = std::size_t(2) << tableBits;
    std::string table;
    for (std::size_t i = 0; i < tableSize; ++i)
    {
        const std::uint32_t c = i < palette.size() ? palette[i] : 0;
        table += char(c >> 16 & 0xFF);
        table += char(c >> 8 & 0xFF);
        table += char(c & 0xFF);
    }
    std::string out = options.signature;
    Put16(out, unsigned(width));
    Put16(out, unsigned(height));
    out += char(options.localTable ? 0 : 0x80 | tableBits);
    out += '\0';
    out += '\0';
    if (!options.localTable)
        out += table;
    if (options.transparent >= 0)
        out += Bytes({0x21, 0xF9, 4, 1, 0, 0, options.transparent, 0});
    out += Bytes({0x21, 0xFE, 3, 'h', 'i', '!', 0}); // a comment, to be skipped
    out += ',';
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, unsigned(width));
    Put16(out, unsigned(height));
    out += char((options.localTable ? 0x80 | tableBits : 0) | (options.interlaced ? 0x40 : 0));
    if (options.localTable)
        out += table;

    std::vector<int> ordered;
    if (options.interlaced)
    {
        const int starts[] = {0, 4, 2, 1};
        const int steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = starts[pass]; y < height; y += steps[pass])
                ordered.insert(ordered.end(), indexes.begin() + y * width, indexes.begin() + (y + 1) * width);
    }
    else
    {
        ordered = indexes;
    }
    const int rootBits = options.rootBits != 0 ? options.rootBits : std::max(2, tableBits + 1);
    out += char(rootBits);
    out += GifSubBlocks(GifCodes(ordered, rootBits));
    return out + ';';
}

// A test pattern: every pixel different, alpha varying too.
inline std::vector<std::uint32_t> Pattern(int width, int height, bool opaque)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const std::uint32_t alpha = opaque ? 0xFF : std::uint32_t(0x20 + 0x30 * ((x + y) % 5));
            pixels.push_back(alpha << 24 | std::uint32_t(x * 37 & 0xFF) << 16 |
                             std::uint32_t(y * 53 & 0xFF) << 8 | std::uint32_t((x * y * 11 + 7) & 0xFF));
        }
    return pixels;
}

// A picture's pixels, row by row, for comparing whole pictures.
inline std::vector<std::uint32_t> Pixels(const ImageLib::Image& image)
{
    return std::vector<std::uint32_t>(image.GetBits(),
                                      image.GetBits() + std::size_t(image.mWidth) * image.mHeight);
}

// A one-image GIF over the palette whose image data is the given code stream at the given
// root code size. The palette must not hold the byte 0x2C (the image introducer).
inline std::string MakeGifWithCodes(int width, int height, const std::vector<std::uint32_t>& palette,
                                    int rootBits, const std::string& codes)
{
    std::string file = MakeGif(width, height, palette, {}, {});
    file = file.substr(0, file.find(',') + 10); // up to the image descriptor's flags
    return file + char(rootBits) + GifSubBlocks(codes) + ';';
}

} // namespace ImageFixtures

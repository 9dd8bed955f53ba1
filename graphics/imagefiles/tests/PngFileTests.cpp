// PNG files: our writer's files come back pixel for pixel; every kind of file libpng can
// hold (palette with transparency, grey, grey with alpha, low bit depths, 16 bits, interlaced)
// becomes 8-bit ARGB; damaged files give no picture.
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/imagefiles/tests/support/ImageFixtures.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

using ImageFixtures::Pixels;

namespace
{

// The parts of a PNG written straight through libpng, for kinds our writer never makes.
struct RawPng
{
    int width = 0;
    int height = 0;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::vector<std::uint8_t>> rows; // packed as the file stores them
    // Left empty, no palette chunk is written.
    std::vector<png_color> palette;
    // One alpha for each palette entry from the first on; it may be shorter than the palette, and
    // the entries beyond it are opaque.
    std::vector<std::uint8_t> paletteAlpha;
};

// Fills in what every kind needs; interlacing and the palette keep their defaults and are set by
// the caller afterwards. The rows are taken by value and moved in.
RawPng Raw(int width, int height, int colorType, int bitDepth, std::vector<std::vector<std::uint8_t>> rows)
{
    RawPng raw;
    raw.width = width;
    raw.height = height;
    raw.colorType = colorType;
    raw.bitDepth = bitDepth;
    raw.rows = std::move(rows);
    return raw;
}

void WriteRawPng(const std::string& path, const RawPng& raw)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // No error handlers are given and no jump is set up, so a libpng error ends the whole test
    // program. The header, palette and rows passed in must therefore agree with each other.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    // The header comes first because libpng checks the palette against its colour type, and the
    // palette comes before its alpha, whose length is checked against the number of entries. All
    // of them must be set before png_write_info writes them out.
    png_set_IHDR(png, info, png_uint_32(raw.width), png_uint_32(raw.height), raw.bitDepth, raw.colorType,
                 raw.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!raw.palette.empty())
        png_set_PLTE(png, info, raw.palette.data(), int(raw.palette.size()));
    if (!raw.paletteAlpha.empty())
        png_set_tRNS(png, info, raw.paletteAlpha.data(), int(raw.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    // libpng wants an array with one pointer for each row of the height. The pointers lead into
    // raw, which must outlive the writing.
    std::vector<png_bytep> rows;
    for (const auto& row : raw.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    // Takes whole rows even for an interlaced file: libpng goes over them once for each pass and
    // picks that pass's pixels itself.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

TEST(PngFile, OwnFilesRoundTrip)
{
    Testing::TempFolder folder;
    ImageLib::Image image;
    ASSERT_TRUE(image.Create(13, 7));
    const std::vector<std::uint32_t> pattern = ImageFixtures::Pattern(13, 7, false);
    std::copy(pattern.begin(), pattern.end(), image.GetBits());
    ASSERT_TRUE(ImageLib::SavePng(folder.Str() + "shot.png", image));
    auto loaded = ImageLib::LoadPng(folder.Str() + "shot.png");
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->mWidth, 13);
    ASSERT_EQ(loaded->mHeight, 7);
    // PNG is lossless, so alpha and colour are compared exactly, with no tolerance as for JPEG.
    EXPECT_EQ(Pixels(*loaded), pattern);
}

TEST(PngFile, EveryKindBecomesEightBitArgb)
{
    RawPng palette = Raw(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1, 2}});
    palette.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    // Two alphas for three entries: the first is fully transparent yet must keep its colour
    // (0x000A141E), the second gives 0x80 over 40, 50, 60 (0x8028323C), and the third, having
    // none, comes out opaque (0xFF46505A).
    palette.paletteAlpha = {0x00, 0x80};
    const RawPng rgb = Raw(2, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6}});
    const RawPng grey = Raw(4, 1, PNG_COLOR_TYPE_GRAY, 8, {{0x00, 0x55, 0xAA, 0xFF}});
    // The grey value is repeated in red, green and blue while its alpha moves to the top byte:
    // 0x33 with 0x44 becomes 0x44333333.
    const RawPng greyAlpha = Raw(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{0x33, 0x44}});
    // Two bits a pixel: 0, 1, 2, 3 packed in one byte, expanded to 0x00, 0x55, 0xAA, 0xFF.
    const RawPng lowGrey = Raw(4, 1, PNG_COLOR_TYPE_GRAY, 2, {{0x1B}});
    // 16 bits a channel: 0xABAB scales to 0xAB.
    const RawPng deep =
        Raw(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {{0xAB, 0xAB, 0x12, 0x12, 0xFF, 0xFF, 0x80, 0x80}});
    // The two-bit byte 0x1B is 00 01 10 11 with the leftmost pixel in the high bits, and each
    // value is multiplied by 0x55. The 16-bit samples have two equal bytes, so scaling them and
    // dropping the low byte give the same result.
    const struct
    {
        const char* what;
        RawPng raw;
        std::vector<std::uint32_t> pixels;
    } cases[] = {
        {"palette with transparency", palette, {0x000A141E, 0x8028323C, 0xFF46505A}},
        {"RGB without alpha", rgb, {0xFF010203, 0xFF040506}},
        {"grey", grey, {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
        {"grey with alpha", greyAlpha, {0x44333333}},
        {"two-bit grey", lowGrey, {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
        {"16 bits a channel", deep, {0x80AB12FF}},
    };
    Testing::TempFolder folder;
    for (const auto& c : cases)
    {
        WriteRawPng(folder.Str() + "kind.png", c.raw);
        auto image = ImageLib::LoadPng(folder.Str() + "kind.png");
        ASSERT_NE(image, nullptr) << c.what;
        EXPECT_EQ(Pixels(*image), c.pixels) << c.what;
    }
}

TEST(PngFile, InterlacedFilesComeOutInRowOrder)
{
    // 16-bit RGBA, interlaced: both need libpng's own handling to fit a row of 4 bytes a pixel.
    const int width = 11, height = 9;
    const std::vector<std::uint32_t> pattern = ImageFixtures::Pattern(width, height, false);
    // The rows start empty and are filled below. At 11 x 9 the picture is larger than Adam7's 8 x
    // 8 cell, so all seven passes hold pixels and some cells are only partly filled.
    RawPng raw = Raw(width, height, PNG_COLOR_TYPE_RGB_ALPHA, 16, {});
    raw.interlaced = true;
    for (int y = 0; y < height; ++y)
    {
        std::vector<std::uint8_t> row;
        for (int x = 0; x < width; ++x)
        {
            const std::uint32_t p = pattern[std::size_t(y * width + x)];
            // The file order is red, green, blue, alpha, hence 24 last. Writing each byte twice
            // makes a 16-bit sample that scales back exactly: 0x80102030 is stored as 10 10 20 20
            // 30 30 80 80.
            for (int shift : {16, 8, 0, 24})
                row.insert(row.end(), 2, std::uint8_t(p >> shift));
        }
        raw.rows.push_back(row);
    }
    Testing::TempFolder folder;
    WriteRawPng(folder.Str() + "laced.png", raw);
    auto image = ImageLib::LoadPng(folder.Str() + "laced.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), pattern);
}

// A chunk with its length and CRC, as a file holds it.
std::string Chunk(const std::string& type, const std::string& data)
{
    std::string out;
    // The length is big-endian and counts the data alone, not the type: a 13-byte header gives 00
    // 00 00 0D.
    for (int shift : {24, 16, 8, 0})
        out += char(data.size() >> shift & 0xFF);
    out += type + data;
    // The CRC covers the type and the data but not the length.
    const std::string crcInput = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(crcInput.data()), uInt(crcInput.size()));
    for (int shift : {24, 16, 8, 0})
        out += char(crc >> shift & 0xFF);
    return out;
}

TEST(PngFile, DamagedFilesGiveNoPicture)
{
    Testing::TempFolder folder;
    ImageLib::Image image;
    image.Create(16, 16);
    ASSERT_TRUE(ImageLib::SavePng(folder.Str() + "good.png", image));
    const std::string good = Testing::TempFolder::Read(folder.Path() / "good.png");
    std::string badCrc = good;
    // The four letters and the two bytes of the zlib header come first, so this hits the first
    // byte of compressed data. XOR with a value other than zero is sure to change it, and the
    // stored CRC no longer fits.
    badCrc[good.find("IDAT") + 6] ^= 0x5A;
    const std::string signature = good.substr(0, 8);
    // The bytes 0, 1, 0x86, 0xA0 are 0x186A0, or 100000, for width and for height; 8 and 6 mean
    // 8-bit RGBA. At 4 bytes a pixel that asks for 40,000,000,000 bytes, more than 32 bits can
    // count. Chunk adds a matching CRC, so the checksum is no reason to refuse it.
    const std::string hugeHeader = ImageFixtures::Bytes({0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0, 8, 6, 0, 0, 0});
    const struct
    {
        const char* what;
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"not a PNG", "plain text, nothing more"},
        {"signature only", signature},
        {"cut inside the image data", good.substr(0, good.find("IDAT") + 10)},
        {"damaged image data", badCrc},
        {"100000 x 100000", signature + Chunk("IHDR", hugeHeader) + Chunk("IEND", "")},
    };
    for (const auto& c : cases)
    {
        folder.Write("bad.png", c.file);
        EXPECT_EQ(ImageLib::LoadPng(folder.Str() + "bad.png"), nullptr) << c.what;
    }
    EXPECT_EQ(ImageLib::LoadPng(folder.Str() + "missing.png"), nullptr);
}

TEST(PngFile, WriterRefusesEmptyPicturesAndUnwritablePlaces)
{
    Testing::TempFolder folder;
    ImageLib::Image empty;
    // Create was not called on this picture, so it has no pixels to write.
    EXPECT_FALSE(ImageLib::SavePng(folder.Str() + "empty.png", empty));
    ImageLib::Image image;
    // A real pixel, so that the missing folder is the only reason left for the refusal.
    image.Create(1, 1);
    EXPECT_FALSE(ImageLib::SavePng(folder.Str() + "no/such/folder/x.png", image));
}

} // namespace

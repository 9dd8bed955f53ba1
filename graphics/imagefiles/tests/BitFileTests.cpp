// The ".bit" decoder: every pixel layout, and files whose sizes do not add up decode to nothing.
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/imagefiles/tests/support/ImageFixtures.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ImageFixtures::Bytes;
using ImageFixtures::MakeBit;

namespace
{

// Builds small files in memory with MakeBit and compares the decoded pixels, as 32-bit values with
// alpha in the top byte, with values worked out by hand. Decode copies the pixels out because the
// image is local to it, and gives an empty vector for a refused file, with the result in ok if
// asked for. The last test goes through files on disk, where a refusal must let another format be
// tried.
std::vector<std::uint32_t> Decode(const std::string& file, bool* ok = nullptr)
{
    ImageLib::Image image;
    const bool decoded =
        ImageLib::DecodeBit(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), image);
    if (ok)
        *ok = decoded;
    if (!decoded)
        return {};
    return std::vector<std::uint32_t>(image.GetBits(), image.GetBits() + image.mWidth * image.mHeight);
}

struct BitCase
{
    const char* what;
    std::uint32_t width;
    std::uint32_t height;
    int format;
    std::string payload;
    std::vector<std::uint32_t> pixels;
};

TEST(BitFile, DecodesEveryLayout)
{
    // A palette payload is the entry count, three bytes per entry with red first, one index per
    // pixel, then the alpha mode and its data. In 5-6-5 the channels are shifted up without
    // filling the low bits, so full white is F8FCF8.
    const BitCase cases[] = {
        {"BGRA", 2, 1, 0, Bytes({1, 2, 3, 4, 5, 6, 7, 8}), {0x04030201, 0x08070605}},
        {"BGR opaque", 2, 1, 1, Bytes({0x10, 0x20, 0x30, 0x40, 0x50, 0x60}), {0xFF302010, 0xFF605040}},
        {"4-bit channels", 1, 1, 2, Bytes({0x12, 0x34}), {0x40302010}},
        {"no pixel data", 2, 2, 3, "", {0, 0, 0, 0}},
        {"5-6-5", 2, 1, 5, Bytes({0xFF, 0xFF, 0x1F, 0x00}), {0xFFF8FCF8, 0xFF0000F8}},
        {"palette, opaque",
         3,
         1,
         4,
         Bytes({2, 10, 20, 30, 40, 50, 60, 1, 0, 1, 0}),
         {0xFF28323C, 0xFF0A141E, 0xFF28323C}},
        {"palette, index past the entries reads zeroed",
         2,
         1,
         4,
         Bytes({1, 10, 20, 30, 0, 7, 0}),
         {0xFF0A141E, 0xFF000000}},
        {"palette, byte alpha", 2, 1, 4, Bytes({1, 1, 2, 3, 0, 0, 8, 0x80, 0x7F}), {0x80010203, 0x7F010203}},
    };
    for (const BitCase& c : cases)
    {
        bool ok = false;
        EXPECT_EQ(Decode(MakeBit(c.width, c.height, c.format, c.payload), &ok), c.pixels) << c.what;
        EXPECT_TRUE(ok) << c.what;
    }
}

TEST(BitFile, PaletteCountZeroHoldsAllEntriesAndOneBitAlphaPacksMostSignificantFirst)
{
    // 256 entries, entry i = (i, 255 - i, 7); ten pixels of indexes 0, 255, 2, 3, ...
    std::string payload(1, '\0');
    for (int i = 0; i < 256; ++i)
        payload += Bytes({i, 255 - i, 7});
    const std::string indexes = Bytes({0, 255, 2, 3, 4, 5, 6, 7, 8, 9});
    payload += indexes;
    // The bits 1011 0000 01 in reading order are the ten values of opaque below.
    payload += Bytes({1, 0b10110000, 0b01000000}); // mode 1: two bytes, six bits unused
    const std::vector<std::uint32_t> pixels = Decode(MakeBit(10, 1, 4, payload));
    ASSERT_EQ(pixels.size(), 10u);
    const bool opaque[] = {true, false, true, true, false, false, false, false, false, true};
    for (int i = 0; i < 10; ++i)
    {
        // The cast keeps index 255 from turning negative where char is signed.
        const std::uint32_t index = std::uint8_t(indexes[std::size_t(i)]);
        // A clear alpha bit leaves the colour in place: index 255 gives 0x00FF0007.
        EXPECT_EQ(pixels[std::size_t(i)],
                  (opaque[i] ? 0xFF000000u : 0u) | index << 16 | (255 - index) << 8 | 7)
            << i;
    }
}

TEST(BitFile, TruncatedFileLetsTheNextFormatLoad)
{
    Testing::TempFolder folder;
    // Four pixels of four bytes need 16 bytes, and only 3 are there.
    folder.Write("tree.bit", MakeBit(2, 2, 0, Bytes({1, 2, 3})));
    folder.Write("tree.tga", ImageFixtures::MakeTga({.width = 1, .height = 1}, {0x11223344}));
    EXPECT_EQ(ImageLib::LoadBit(folder.Str() + "tree.bit"), nullptr);
    auto image = ImageLib::LoadImageByName(folder.Str() + "tree", false);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->mWidth, 1);
    EXPECT_EQ(image->GetBits()[0], 0x11223344u);
}

} // namespace

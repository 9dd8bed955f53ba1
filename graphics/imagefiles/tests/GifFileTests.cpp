// The ".gif" decoder: the first image with its colour table, transparency and interlace; the
// LZW decoder's growth, its "code being defined" case and its full table; and the files it
// refuses.
#include "graphics/imagefiles/GifFile.h"
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/imagefiles/tests/support/ImageFixtures.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using ImageFixtures::Bytes;
using ImageFixtures::GifOptions;
using ImageFixtures::MakeGif;

using ImageFixtures::Pixels;

namespace
{

const std::vector<std::uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xABCDEF};

bool Decode(const std::string& file, ImageLib::Image& image)
{
    return ImageLib::DecodeGif(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), image);
}

std::string PackCodes(const std::vector<std::pair<int, int>>& codes)
{
    return ImageFixtures::GifPackCodes(codes);
}

// A GIF of the given size over kPalette (8 entries) whose image data is the given code stream.
std::string GifWithData(int width, int height, int rootBits, const std::string& codes)
{
    return ImageFixtures::MakeGifWithCodes(width, height, kPalette, rootBits, codes);
}

std::vector<std::uint32_t> Expected(const std::vector<int>& indexes, int transparent = -1)
{
    std::vector<std::uint32_t> out;
    for (int i : indexes)
        out.push_back(i == transparent ? 0 : 0xFF000000u | kPalette[std::size_t(i)]);
    return out;
}

TEST(GifFile, DecodesPlainFiles)
{
    std::vector<int> indexes;
    for (int i = 0; i < 7 * 11; ++i)
        indexes.push_back((i * 7 + i / 7) % 5);
    const struct
    {
        const char* what;
        GifOptions options;
    } cases[] = {
        {"GIF89a", {}},
        {"GIF87a", {.signature = "GIF87a"}},
        {"local colour table", {.localTable = true}},
        {"wide root codes", {.rootBits = 8}},
        {"interlaced comes out in row order", {.interlaced = true}},
        {"transparent index", {.transparent = 3}},
    };
    for (const auto& c : cases)
    {
        ImageLib::Image image;
        ASSERT_TRUE(Decode(MakeGif(7, 11, kPalette, indexes, c.options), image)) << c.what;
        ASSERT_EQ(image.mWidth, 7);
        ASSERT_EQ(image.mHeight, 11);
        EXPECT_EQ(Pixels(image), Expected(indexes, c.options.transparent)) << c.what;
    }
}

TEST(GifFile, LzwGrowsTheCodeSizeAndDecodesTheCodeBeingDefined)
{
    // Root size 2 (clear 4, end 5): 0, then 6 and 7 each the code being defined right then
    // ("0 0" and "0 0 0"); adding entry 7 takes the free code to 8, so the end code has 4 bits.
    const std::string codes = PackCodes({{4, 3}, {0, 3}, {6, 3}, {7, 3}, {1, 4}, {5, 4}});
    ImageLib::Image image;
    ASSERT_TRUE(Decode(GifWithData(7, 1, 2, codes), image));
    EXPECT_EQ(Pixels(image), Expected({0, 0, 0, 0, 0, 0, 1}));
}

// A table that fills without a clear code is used as it is until a clear comes, as GIF allows.
TEST(GifFile, FullTableWithoutClearKeepsDecodingWithTheTable)
{
    ImageLib::Image image;
    ASSERT_TRUE(Decode(GifWithData(4104, 1, 2, PackCodes(ImageFixtures::GifDeferredClearCodes())), image));
    const std::vector<std::uint32_t> pixels = Pixels(image);
    std::vector<int> expected(4102, 1);
    expected.insert(expected.end(), {2, 3});
    EXPECT_EQ(pixels, Expected(expected));
}

TEST(GifFile, MissingDataLeavesTheRestZeroAndOddIndexesReadZeroedColours)
{
    ImageLib::Image image;
    // Three pixels' codes filling two bytes exactly, then the data ends without an end code.
    ASSERT_TRUE(Decode(GifWithData(2, 2, 3, PackCodes({{8, 4}, {2, 4}, {1, 4}, {0, 4}})), image));
    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0}));

    // A root size of 4 gives codes 0..15 over a palette of 8 entries: 9 reads a zeroed colour.
    ASSERT_TRUE(Decode(GifWithData(2, 1, 4, PackCodes({{16, 5}, {9, 5}, {2, 5}, {17, 5}})), image));
    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{0, 0xFF0000FF}));

    // No colour table at all: every index reads zeroed.
    std::string noTable = GifWithData(1, 1, 2, PackCodes({{4, 3}, {1, 3}, {5, 3}}));
    noTable[10] = 0;       // no global table flag
    noTable.erase(13, 24); // and its 8 entries gone
    ASSERT_TRUE(Decode(noTable, image));
    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{0}));
}

TEST(GifFile, SubBlocksCutShortGiveWhatIsThere)
{
    const std::string data = Bytes({3, 'a', 'b', 'c', 5, 'd', 'e'});
    ImageLib::ByteReader in(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    std::uint8_t block[ImageLib::kGifBlockSize];
    EXPECT_EQ(ImageLib::GifGetDataBlock(in, block), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 3), "abc");
    EXPECT_EQ(ImageLib::GifGetDataBlock(in, block), 2);
    EXPECT_EQ(ImageLib::GifGetDataBlock(in, block), 0);
}

TEST(GifFile, LoadsThroughTheFileLayer)
{
    Testing::TempFolder folder;
    folder.Write("fence.gif", MakeGif(2, 1, kPalette, {4, 2}));
    auto image = ImageLib::LoadImageByName(folder.Str() + "fence", false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), Expected({4, 2}));
}

} // namespace

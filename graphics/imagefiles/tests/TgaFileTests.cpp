// The ".tga" subset: 32-bit uncompressed true colour with the first row at the top; any other
// kind, and files shorter than their header says, give no picture.
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/imagefiles/tests/support/ImageFixtures.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ImageFixtures::MakeTga;
using ImageFixtures::TgaHeader;

namespace
{

bool Decode(const std::string& file, ImageLib::Image& image)
{
    return ImageLib::DecodeTga(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), image);
}

TEST(TgaFile, ReadsPixelsAsStoredAfterTheIdFieldAndColourMap)
{
    const std::vector<std::uint32_t> pixels = ImageFixtures::Pattern(3, 2, false);
    const TgaHeader headers[] = {
        {.width = 3, .height = 2},
        {.idLength = 5, .width = 3, .height = 2},
        // A colour map of 3 entries of 15 bits takes 2 bytes each.
        {.idLength = 2,
         .colourMapType = 1,
         .colourMapLength = 3,
         .colourMapBits = 15,
         .width = 3,
         .height = 2},
    };
    for (const TgaHeader& header : headers)
    {
        ImageLib::Image image;
        ASSERT_TRUE(Decode(MakeTga(header, pixels), image)) << header.idLength;
        ASSERT_EQ(image.mWidth, 3);
        ASSERT_EQ(image.mHeight, 2);
        EXPECT_EQ(std::vector<std::uint32_t>(image.GetBits(), image.GetBits() + 6), pixels)
            << header.idLength;
    }
}

TEST(TgaFile, LoadsThroughTheFileLayer)
{
    Testing::TempFolder folder;
    folder.Write("grass.tga", MakeTga({.width = 1, .height = 2}, {0x80FF0000, 0x0000FF00}));
    auto image = ImageLib::LoadImageByName(folder.Str() + "grass.TGA", false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBits()[0], 0x80FF0000u);
    EXPECT_EQ(image->GetBits()[1], 0x0000FF00u);
    EXPECT_EQ(ImageLib::LoadTga(folder.Str() + "missing.tga"), nullptr);
}

} // namespace

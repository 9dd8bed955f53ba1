// JPEG files: our writer's files come back close to what was written; grey files become
// opaque grey; CMYK and YCCK files are converted from their inks; a file cut short decodes
// with the end of the picture made up; empty and damaged files give no picture.
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/imagefiles/tests/support/ImageFixtures.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace
{

// Takes one byte out of an ARGB pixel: shift 24 is alpha, 16 red, 8 green, 0 blue.
// Channel(0xFF7F3010, 8) gives 0x30. The result is a signed int so that EXPECT_NEAR can subtract
// two channels without wrapping.
int Channel(std::uint32_t pixel, int shift)
{
    return int(pixel >> shift & 0xFF);
}

// Writes samples of the given colour space straight through libjpeg.
void WriteRawJpeg(const std::string& path, int width, int height, int components, J_COLOR_SPACE in,
                  J_COLOR_SPACE stored, bool adobeMarker, const std::vector<std::uint8_t>& samples)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // A fatal assertion returns from this helper only, which is why it must return void; the
    // calling test goes on.
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = in;
    // The order matters: the defaults are chosen from in_color_space, jpeg_set_colorspace then
    // replaces the stored space and sets the Adobe flag itself for CMYK and YCCK, so the caller's
    // choice of marker must come last or it would be lost.
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, stored);
    info.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
    // Quality 100 brings the quantisation steps down to 1, so what differs after decoding is
    // little more than rounding.
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y)
    {
        // libjpeg's row type is not const, but compression only reads the samples. Rows follow
        // each other without padding: with 32 pixels of 4 components, row 1 starts at byte 128.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + std::size_t(y * width * components));
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing writes out what libjpeg still buffers, so it must come before the file is closed.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

// Compares alpha exactly, since a JPEG has none and the loader has to supply it, and allows the
// tolerance on each colour channel separately.
void ExpectNear(std::uint32_t actual, std::uint32_t expected, int tolerance, const char* what)
{
    EXPECT_EQ(actual >> 24, expected >> 24) << what;
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(Channel(actual, shift), Channel(expected, shift), tolerance)
            << what << " channel at bit " << shift << std::hex << ": 0x" << actual << " for 0x" << expected;
}

TEST(JpegFile, OwnFilesRoundTripOpaque)
{
    Testing::TempFolder folder;
    ImageLib::Image image;
    // At this size x * 6 ends at 234 and y * 10 at 230, so no value below spills into the
    // neighbouring channel.
    ASSERT_TRUE(image.Create(40, 24));
    // Smooth colours with a varying alpha that the file drops.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            image.GetBits()[y * 40 + x] =
                std::uint32_t(x * 6) << 24 | std::uint32_t(x * 6) << 16 | std::uint32_t(y * 10) << 8 | 0x80;
    ASSERT_TRUE(ImageLib::SaveJpeg(folder.Str() + "thumb.jpg", image));
    auto loaded = ImageLib::LoadJpeg(folder.Str() + "thumb.jpg");
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->mWidth, 40);
    ASSERT_EQ(loaded->mHeight, 24);
    // The source alpha runs from 0 to 234, so the expected pixel gets its alpha forced to 0xFF
    // before comparing.
    for (int i = 0; i < 40 * 24; ++i)
        ExpectNear(loaded->GetBits()[i], image.GetBits()[i] | 0xFF000000, 12, "round trip");
}

TEST(JpegFile, GreyAndInkFilesBecomeOpaqueRgb)
{
    // Red, green, blue, grey as inks (cyan, magenta, yellow, black; 255 is full ink).
    const std::vector<std::uint8_t> inks = {0, 255, 255, 0, 255, 0, 255, 0, 255, 255, 0, 0, 0, 0, 0, 128};
    // In the inverted form 0 is full ink and 255 none, so red's 0, 255, 255, 0 becomes 255, 0, 0,
    // 255.
    std::vector<std::uint8_t> inverted;
    for (std::uint8_t v : inks)
        inverted.push_back(std::uint8_t(255 - v));
    // Each channel is what its ink and black leave over. The last colour has only black at 128,
    // and 255 - 128 = 127, or 0x7F, in all three channels.
    const std::vector<std::uint32_t> colours = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF7F7F7F};
    const struct
    {
        const char* what;
        J_COLOR_SPACE stored;
        bool adobe;
        const std::vector<std::uint8_t>& samples;
    } cases[] = {
        {"CMYK by Adobe's convention, inks inverted", JCS_CMYK, true, inverted},
        {"YCCK by Adobe's convention", JCS_YCCK, true, inverted},
        {"CMYK without the marker, inks as they are", JCS_CMYK, false, inks},
    };
    Testing::TempFolder folder;
    for (const auto& c : cases)
    {
        // Every colour fills an 8 x 8 block, so compression does not blur one into the next.
        std::vector<std::uint8_t> samples;
        // x / 8 picks the colour and * 4 its first ink: x = 17 gives 2 * 4 = 8, where blue's four
        // inks start.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x)
                samples.insert(samples.end(), c.samples.begin() + x / 8 * 4,
                               c.samples.begin() + x / 8 * 4 + 4);
        // The input is given as CMYK in every case; for YCCK libjpeg converts it while
        // compressing, so the same samples serve both.
        WriteRawJpeg(folder.Str() + "ink.jpg", 32, 8, 4, JCS_CMYK, c.stored, c.adobe, samples);
        auto image = ImageLib::LoadJpeg(folder.Str() + "ink.jpg");
        ASSERT_NE(image, nullptr) << c.what;
        // Looks at row 4, column 4 of each block (index 148 for block 2), away from the borders
        // where YCCK's coarser chroma can mix neighbouring colours.
        for (int block = 0; block < 4; ++block)
            ExpectNear(image->GetBits()[4 * 32 + block * 8 + 4], colours[std::size_t(block)], 6, c.what);
    }

    // The first 32 samples are the upper four rows of 8, so pixel 0 is dark and pixel 63 light.
    std::vector<std::uint8_t> grey;
    for (int i = 0; i < 64; ++i)
        grey.push_back(std::uint8_t(i < 32 ? 0x30 : 0xD0));
    WriteRawJpeg(folder.Str() + "grey.jpg", 8, 8, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, false, grey);
    auto image = ImageLib::LoadJpeg(folder.Str() + "grey.jpg");
    ASSERT_NE(image, nullptr);
    ExpectNear(image->GetBits()[0], 0xFF303030, 3, "grey top");
    ExpectNear(image->GetBits()[63], 0xFFD0D0D0, 3, "grey bottom");
    // Exact on purpose: with a tolerance of 3 around the same value, red and blue could differ by
    // 6 and the tint would pass.
    EXPECT_EQ(Channel(image->GetBits()[63], 16), Channel(image->GetBits()[63], 0)) << "grey stays grey";
}

TEST(JpegFile, FileCutAfterItsFirstBlockDecodesAndEmptyOrDamagedFilesDoNot)
{
    Testing::TempFolder folder;
    ImageLib::Image image;
    ASSERT_TRUE(image.Create(160, 120));
    const std::vector<std::uint32_t> pattern = ImageFixtures::Pattern(160, 120, true);
    std::copy(pattern.begin(), pattern.end(), image.GetBits());
    ASSERT_TRUE(ImageLib::SaveJpeg(folder.Str() + "full.jpg", image));
    const std::string full = Testing::TempFolder::Read(folder.Path() / "full.jpg");
    // Makes sure the cut at 5000 bytes really takes away over a thousand bytes.
    ASSERT_GT(full.size(), 6000u);

    folder.Write("cut.jpg", full.substr(0, 5000));
    auto cut = ImageLib::LoadJpeg(folder.Str() + "cut.jpg");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->mWidth, 160);
    EXPECT_EQ(cut->mHeight, 120);
    // The part that was there decodes as in the whole file.
    auto whole = ImageLib::LoadJpeg(folder.Str() + "full.jpg");
    ASSERT_NE(whole, nullptr);
    // Only the top row of 160 pixels is compared, because rows after the cut are made up and may
    // differ from the whole file.
    EXPECT_EQ(std::vector<std::uint32_t>(cut->GetBits(), cut->GetBits() + 160),
              std::vector<std::uint32_t>(whole->GetBits(), whole->GetBits() + 160));

    // The 20 bytes of the last case are fewer than a single quantisation table needs, so unlike
    // the cut file above there is no picture data to start from.
    const struct
    {
        const char* what;
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"not a JPEG", "GIF89a and then some"},
        {"header only", full.substr(0, 20)},
    };
    for (const auto& c : cases)
    {
        folder.Write("bad.jpg", c.file);
        EXPECT_EQ(ImageLib::LoadJpeg(folder.Str() + "bad.jpg"), nullptr) << c.what;
    }
    EXPECT_EQ(ImageLib::LoadJpeg(folder.Str() + "missing.jpg"), nullptr);
    // The picture is the one already saved above, so only the missing folder can make this fail.
    EXPECT_FALSE(ImageLib::SaveJpeg(folder.Str() + "no/such/folder/x.jpg", image));
}

} // namespace

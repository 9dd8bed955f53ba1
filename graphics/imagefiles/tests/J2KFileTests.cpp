// JPEG 2000 files through the codec library built beside the programs: code streams and JP2
// files decode to the expected, opaque pixels; damaged files give nothing; without the library
// the formats are off. The fixtures are 7 x 5 lossless files of the test pattern (the alpha one
// carries the pattern's alpha as a fourth component; the grey one is its red channel in 12 bits).
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/imagefiles/tests/support/ImageFixtures.h"
#include "platform/files/Folders.h"
#include "platform/libraries/Library.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using ImageFixtures::Pixels;

namespace
{

const std::string kData = std::string(HM_SOURCE_DIR) + "/graphics/imagefiles/tests/fixtures/j2k/";

class J2KFile : public ::testing::Test
{
protected:
    void SetUp() override { ImageLib::LoadJ2KCodec(); }
    void TearDown() override { ImageLib::FreeJ2KCodec(); }
};

TEST_F(J2KFile, DecodesCodeStreamsAndJp2FilesOpaque)
{
    const std::vector<std::uint32_t> colour = ImageFixtures::Pattern(7, 5, true);
    std::vector<std::uint32_t> grey;
    for (std::uint32_t p : colour)
        grey.push_back(0xFF000000 | (p >> 16 & 0xFF) * 0x010101);
    const struct
    {
        const char* file;
        const std::vector<std::uint32_t>& pixels;
    } cases[] = {
        {"pattern.j2k", colour},
        {"alpha.jp2", colour},
        {"grey12.jp2", grey},
    };
    for (const auto& c : cases)
    {
        auto image = ImageLib::LoadJ2K(kData + c.file);
        ASSERT_NE(image, nullptr) << c.file;
        ASSERT_EQ(image->mWidth, 7) << c.file;
        ASSERT_EQ(image->mHeight, 5) << c.file;
        EXPECT_EQ(Pixels(*image), c.pixels) << c.file;
    }
}

TEST_F(J2KFile, BothExtensionsAreTriedLastAndDamagedFilesGiveNothing)
{
    Testing::TempFolder folder;
    const std::string stream = Testing::TempFolder::Read(kData + "pattern.j2k");
    folder.Write("field.jp2", Testing::TempFolder::Read(kData + "alpha.jp2"));
    auto image = ImageLib::LoadImageByName(folder.Str() + "field", false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mWidth, 7);

    const struct
    {
        const char* what;
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"not JPEG 2000", "\xFF\xD8\xFF\xE0 a JPEG's start"},
        {"header cut", stream.substr(0, 30)},
        {"code stream cut", stream.substr(0, stream.size() / 2)},
    };
    for (const auto& c : cases)
    {
        folder.Write("bad.j2k", c.file);
        EXPECT_EQ(ImageLib::LoadJ2K(folder.Str() + "bad.j2k"), nullptr) << c.what;
    }
}

TEST_F(J2KFile, WithoutTheLibraryTheFormatsAreOff)
{
    Testing::TempFolder empty;
    ImageLib::FreeJ2KCodec();
    Platform::SetLibraryFolder(empty.Path().string());
    ImageLib::LoadJ2KCodec();
    EXPECT_EQ(ImageLib::LoadJ2K(kData + "pattern.j2k"), nullptr);
    EXPECT_EQ(ImageLib::LoadImageByName(kData + "alpha", false), nullptr);
    ImageLib::FreeJ2KCodec();

    // Back in the program's folder the library loads again and its entry points are found anew.
    Platform::SetLibraryFolder(Platform::GetProgramFolder());
    ImageLib::LoadJ2KCodec();
    EXPECT_NE(ImageLib::LoadJ2K(kData + "pattern.j2k"), nullptr);
}

} // namespace

// LoadImageByName: which loader a name reaches, and how a separate alpha picture is merged.
#include "framework/files/PakInterface.h"
#include "framework/files/PakWriter.h"
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/imagefiles/tests/support/ImageFixtures.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using ImageFixtures::MakeBit;
using ImageFixtures::MakeTga;

namespace
{

// Writes small single-coloured pictures into a temporary folder, loads them by name and tells from
// a pixel's colour or the picture's size which file was used. The fixture's helpers write the
// files and fetch the first pixel; most tests add files step by step, so the order of writes and
// checks matters. The last two tests pack pictures into archives and register them with the pak
// layer before loading. JPEG values are compared with a tolerance because the format is lossy.
std::unique_ptr<ImageLib::Image> Solid(int width, int height, std::uint32_t pixel)
{
    auto image = std::make_unique<ImageLib::Image>();
    image->Create(width, height);
    for (int i = 0; i < width * height; ++i)
        image->GetBits()[i] = pixel;
    return image;
}

std::string Tga(int width, int height, std::uint32_t pixel)
{
    return MakeTga({.width = width, .height = height},
                   std::vector<std::uint32_t>(std::size_t(width * height), pixel));
}

class ImageLoader : public ::testing::Test
{
protected:
    // Creates the parent folders as a side effect, so a test can save to a nested name straight
    // away; for a name that is only loaded this does no harm.
    std::string Path(const std::string& name) const
    {
        std::filesystem::create_directories((folder.Path() / name).parent_path());
        return folder.Str() + name;
    }
    // Returns void because ASSERT_TRUE leaves the function with a plain return; a failure ends
    // this helper, not the calling test.
    void WritePng(const std::string& name, std::uint32_t pixel, int width = 2, int height = 2)
    {
        ASSERT_TRUE(ImageLib::SavePng(Path(name), *Solid(width, height, pixel)));
    }
    void WriteJpeg(const std::string& name, std::uint32_t pixel, int width = 2, int height = 2)
    {
        ASSERT_TRUE(ImageLib::SaveJpeg(Path(name), *Solid(width, height, pixel)));
    }
    // A failed load gives 0xDEADBEEF, which no test expects, so it shows up as a wrong colour
    // instead of a null access.
    std::uint32_t FirstPixel(const std::string& name, bool alpha = false)
    {
        auto image = ImageLib::LoadImageByName(Path(name), alpha);
        return image ? image->GetBits()[0] : 0xDEADBEEF;
    }

    Testing::TempFolder folder;
};

TEST_F(ImageLoader, WithoutExtensionTheFirstFormatInOrderWins)
{
    // Each file has its own colour, and they are added one at a time so that every check shows
    // whether the newcomer takes over. The TGA is the one that must not, as the PNG is already
    // there.
    WriteJpeg("sprites/tree.jpg", 0xFF0000FF);
    EXPECT_NEAR(double(FirstPixel("sprites/tree") & 0xFF), 0xFF, 2) << "only the JPEG";
    WritePng("sprites/tree.png", 0xFF00FF00);
    EXPECT_EQ(FirstPixel("sprites/tree"), 0xFF00FF00u) << "the PNG before the JPEG";
    folder.Write("sprites/tree.tga", Tga(2, 2, 0xFF123456));
    EXPECT_EQ(FirstPixel("sprites/tree"), 0xFF00FF00u) << "the PNG before the TGA";
    folder.Write("sprites/tree.bit", MakeBit(1, 1, 1, ImageFixtures::Bytes({1, 2, 3})));
    // The backslash checks that both separators reach the same file. The bytes 1, 2, 3 are blue,
    // green and red, hence 0xFF030201.
    EXPECT_EQ(FirstPixel("sprites\\tree"), 0xFF030201u) << "the .bit before all";
    // A dot before the last separator is no extension.
    folder.Write("a.b/tree.gif", ImageFixtures::MakeGif(1, 1, {0x445566}, {0}));
    EXPECT_EQ(FirstPixel("a.b/tree"), 0xFF445566u);
}

TEST_F(ImageLoader, AnExtensionPicksItsLoaderOnly)
{
    WritePng("sprites/tree.png", 0xFF00FF00);
    WriteJpeg("sprites/tree.jpg", 0xFFFF0000);
    // ".JPG" reaches the JPEG loader, which opens the lower-case name.
    EXPECT_NEAR(double(FirstPixel("sprites/tree.JPG") >> 16 & 0xFF), 0xFF, 2);
    // The PNG and the JPEG of the same name are both there, so null shows that a named extension
    // does not fall back to other formats.
    EXPECT_EQ(ImageLib::LoadImageByName(Path("sprites/tree.bmp"), true), nullptr);
    EXPECT_EQ(ImageLib::LoadImageByName(Path("sprites/tree.gif"), true), nullptr);
    EXPECT_EQ(ImageLib::LoadImageByName(Path("sprites/none"), true), nullptr);
}

TEST_F(ImageLoader, AlphaPictureGivesItsBlueChannelAsAlpha)
{
    folder.Write("sprites/tree.tga", Tga(2, 1, 0x7F112233));
    // The other channels and the alpha differ between the two pixels, so the expected 0x40 and
    // 0xC0 can only come from blue. They replace the 0x7F stored in the picture itself.
    folder.Write("sprites/_tree.tga", MakeTga({.width = 2, .height = 1}, {0x00FFFF40, 0xFF0000C0}));
    auto image = ImageLib::LoadImageByName(Path("sprites/tree.tga"), true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBits()[0], 0x40112233u);
    EXPECT_EQ(image->GetBits()[1], 0xC0112233u);
    // Not asked for: the picture as stored.
    EXPECT_EQ(FirstPixel("sprites/tree.tga", false), 0x7F112233u);

    // An alpha picture of another size is not merged.
    folder.Write("sprites/bush.tga", Tga(2, 1, 0xFF112233));
    // Merged by mistake, this one would turn the first pixel's alpha into 0x40.
    folder.Write("sprites/_bush.tga", Tga(1, 1, 0xFF000040));
    EXPECT_EQ(FirstPixel("sprites/bush.tga", true), 0xFF112233u);

    // A JPEG takes its alpha from the blue channel of the underscore JPEG.
    WriteJpeg("sprites/hay.jpg", 0xFF808080);
    WriteJpeg("sprites/_hay.jpg", 0xFF000040);
    EXPECT_NEAR(double(FirstPixel("sprites/hay.jpg", true) >> 24), 0x40, 3);
}

TEST_F(ImageLoader, SecondAlphaNameIsTheNameWithAnUnderscore)
{
    // The load below names no extension, so the underscore goes at the end of the bare name, and
    // blue 0x55 becomes the alpha.
    folder.Write("sprites/well.tga", Tga(1, 1, 0xFF112233));
    folder.Write("sprites/well_.tga", Tga(1, 1, 0xFF000055));
    EXPECT_EQ(FirstPixel("sprites/well", true), 0x55112233u);
}

TEST_F(ImageLoader, AlphaPictureAloneIsInTheComposeColourOfThatLoad)
{
    WritePng("sprites/_glow.png", 0xFF000080);
    // The blue value 0x80 becomes the alpha, over white when no compose colour is given; the next
    // load gives its own colour and must not get white.
    EXPECT_EQ(FirstPixel("sprites/glow", true), 0x80FFFFFFu);
    auto tinted = ImageLib::LoadImageByName(Path("sprites/glow"), true, 0x00336699);
    ASSERT_NE(tinted, nullptr);
    EXPECT_EQ(tinted->GetBits()[0], 0x80336699u);
    // Without the alpha lookup the underscore file does not count, so the name has no picture at
    // all.
    EXPECT_EQ(ImageLib::LoadImageByName(Path("sprites/glow"), false), nullptr);
}

TEST_F(ImageLoader, PicturesComeFromArchives)
{
    // Every loader reads through the pak layer: whole-file decoders, libpng's and libjpeg's
    // readers, and the JPEG 2000 codec's seeks.
    WritePng("tree.png", 0xFF00FF00);
    WriteJpeg("hay.jpg", 0xFFFF0000, 16, 16);
    // The JPEG 2000 sample is read from the source tree, as these helpers write only the other
    // formats.
    const std::string data = std::string(HM_SOURCE_DIR) + "/graphics/imagefiles/tests/fixtures/j2k/";
    PakWriter writer;
    const std::pair<const char*, std::string> files[] = {
        {"images\\tree.png", Testing::TempFolder::Read(folder.Path() / "tree.png")},
        {"images\\_tree.tga", Tga(2, 2, 0xFF000033)},
        {"images\\hay.jpg", Testing::TempFolder::Read(folder.Path() / "hay.jpg")},
        {"images\\fence.gif", ImageFixtures::MakeGif(1, 1, {0x445566}, {0})},
        {"images\\field.j2k", Testing::TempFolder::Read(data + "pattern.j2k")},
    };
    for (const auto& [name, bytes] : files)
        ASSERT_TRUE(writer.AddFile(name, bytes, {}));
    ASSERT_TRUE(writer.WriteArchive(Path("pictures.pak")));
    ASSERT_NE(GetPakPtr(), nullptr);
    ASSERT_TRUE(GetPakPtr()->AddPakFile(Path("pictures.pak"))) << GetPakPtr()->GetErrorText();

    // The archive holds the name in lower case, so this also checks that case is ignored. The
    // alpha 0x33 comes from the TGA stored beside the PNG, so both files are found in the archive.
    auto tree = ImageLib::LoadImageByName("Images\\Tree", true);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetBits()[0], 0x3300FF00u);
    auto hay = ImageLib::LoadImageByName("images/hay.jpg", true);
    ASSERT_NE(hay, nullptr);
    EXPECT_NEAR(double(hay->GetBits()[0] >> 16 & 0xFF), 0xFF, 2);
    auto fence = ImageLib::LoadImageByName("images\\fence", true);
    ASSERT_NE(fence, nullptr);
    EXPECT_EQ(fence->GetBits()[0], 0xFF445566u);
    // The codec is loaded only around this one picture. The decoded image is looked at after the
    // codec is freed, so its pixels must not depend on the library.
    ImageLib::LoadJ2KCodec();
    auto field = ImageLib::LoadImageByName("images\\field", false);
    ImageLib::FreeJ2KCodec();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->mWidth, 7);
}

TEST_F(ImageLoader, TheArchivesAreAskedForEveryFormatBeforeTheDisk)
{
    // The disk holds the name in a format that comes first in the order, an archive in a later
    // one: the archive's picture is the one found, without the disk's being read.
    const std::filesystem::path working = std::filesystem::current_path();
    // The load uses a relative name, which reaches the disk only from this folder; the old working
    // directory is put back before the assertions that could end the test.
    std::filesystem::current_path(folder.Path());
    WritePng("yard/bush.png", 0xFF00FF00);
    // Saved 8 by 8 while the PNG is 2 by 2, so the width alone tells which picture was loaded.
    WriteJpeg("yard/bush.jpg", 0xFF0000FF, 8, 8);
    PakWriter writer;
    ASSERT_TRUE(writer.AddFile("yard\\bush.jpg", Testing::TempFolder::Read(folder.Path() / "yard/bush.jpg"), {}));
    ASSERT_TRUE(writer.WriteArchive(Path("yard.pak")));
    ASSERT_TRUE(GetPakPtr()->AddPakFile(Path("yard.pak"))) << GetPakPtr()->GetErrorText();
    // With the loose JPEG gone, a blue picture can only come from the archive.
    std::filesystem::remove(folder.Path() / "yard/bush.jpg");
    auto bush = ImageLib::LoadImageByName("yard\\bush", false);
    // Only a picture of the disk's format would be taken otherwise: the PNG comes before the JPEG.
    std::filesystem::current_path(working);
    ASSERT_NE(bush, nullptr);
    EXPECT_EQ(bush->mWidth, 8);
    EXPECT_NEAR(double(bush->GetBits()[0] & 0xFF), 0xFF, 2);
}

} // namespace

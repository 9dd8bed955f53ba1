// Our GIF and TGA decoding of a set of files matches an independent decoder's: ImageMagick's
// convert, when it is installed (the tests are skipped otherwise). The set holds files that
// convert itself wrote from pictures of ours (compressed, interlaced, transparent GIFs;
// top-left 32-bit TGAs) and files of our own fixture writers.
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/imagefiles/tests/support/ImageFixtures.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

int RunQuietly(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

class ReferenceDecoder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A real conversion, not just a name on the path: a 1 x 1 picture must come back as
        // its four bytes.
        folder.Write("probe.tga", ImageFixtures::MakeTga({.width = 1, .height = 1}, {0x80102030}));
        if (RunQuietly("convert " + Path("probe.tga") + "[0] -depth 8 rgba:" + Path("probe.rgba")) != 0 ||
            Testing::TempFolder::Read(folder.Path() / "probe.rgba") !=
                ImageFixtures::Bytes({0x10, 0x20, 0x30, 0x80}))
            GTEST_SKIP() << "ImageMagick's convert is not installed";
    }

    std::string Path(const std::string& name) const { return folder.Str() + name; }

    // Writes a source picture through our PNG writer.
    void Source(const std::string& name, int width, int height, const std::vector<std::uint32_t>& pixels)
    {
        ImageLib::Image image;
        ASSERT_TRUE(image.Create(width, height));
        std::copy(pixels.begin(), pixels.end(), image.GetBits());
        ASSERT_TRUE(ImageLib::SavePng(Path(name), image));
    }

    // Both decoders agree on every pixel: the same alpha, and the same colour where the pixel
    // is not fully transparent (ours makes those black, convert keeps the palette colour).
    void ExpectSameAsConvert(const std::string& name, ImageLib::Image& ours)
    {
        SCOPED_TRACE(name);
        ASSERT_EQ(RunQuietly("convert " + Path(name) + "[0] -depth 8 rgba:" + Path(name + ".rgba")), 0);
        const std::string theirs = Testing::TempFolder::Read(folder.Path() / (name + ".rgba"));
        ASSERT_EQ(theirs.size(), std::size_t(ours.mWidth) * ours.mHeight * 4);
        int mismatches = 0;
        for (std::size_t i = 0; i < theirs.size() / 4 && mismatches < 5; ++i)
        {
            const std::uint8_t* t = reinterpret_cast<const std::uint8_t*>(theirs.data()) + i * 4;
            std::uint32_t expected =
                std::uint32_t(t[3]) << 24 | std::uint32_t(t[0]) << 16 | std::uint32_t(t[1]) << 8 | t[2];
            std::uint32_t actual = ours.GetBits()[i];
            if (expected >> 24 == 0)
            {
                expected = 0;
                actual &= 0xFF000000;
            }
            if (actual != expected)
            {
                ++mismatches;
                ADD_FAILURE() << "pixel " << i << std::hex << ": ours 0x" << actual << ", convert's 0x"
                              << expected;
            }
        }
    }

    void MakeSources()
    {
        // Few colours (no dithering), smooth many colours (convert quantises and dithers), and
        // on-off transparency.
        std::vector<std::uint32_t> few, many, holes;
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x)
            {
                few.push_back(0xFF000000 | std::uint32_t((x / 4) * 40) << 16 |
                              std::uint32_t((y / 3) * 45) << 8 | 0x80);
                many.push_back(0xFF000000 | std::uint32_t(x * 11) << 16 | std::uint32_t(y * 15) << 8 |
                               std::uint32_t((x * y) & 0xFF));
                holes.push_back((x + y) % 3 == 0 ? 0 : 0xFF000000 | std::uint32_t(x * 10) << 16 | 0x3300);
            }
        Source("few.png", 23, 17, few);
        Source("many.png", 23, 17, many);
        Source("holes.png", 23, 17, holes);
        Source("alpha.png", 23, 17, ImageFixtures::Pattern(23, 17, false));
    }

    Testing::TempFolder folder;
};

TEST_F(ReferenceDecoder, GifFilesDecodeAlike)
{
    MakeSources();
    std::vector<std::string> files;
    for (const char* source : {"few", "many", "holes"})
    {
        const std::string png = Path(std::string(source) + ".png");
        ASSERT_EQ(RunQuietly("convert " + png + " " + Path(std::string(source) + ".gif")), 0);
        ASSERT_EQ(
            RunQuietly("convert " + png + " -interlace GIF " + Path(std::string(source) + "-laced.gif")), 0);
        files.push_back(std::string(source) + ".gif");
        files.push_back(std::string(source) + "-laced.gif");
    }
    const std::vector<std::uint32_t> palette = {0x102030, 0xFFFFFF, 0x000000, 0x7F0000, 0x00907F};
    std::vector<int> indexes;
    for (int i = 0; i < 9 * 13; ++i)
        indexes.push_back((i * 3 + i / 9) % 5);
    folder.Write("plain.gif", ImageFixtures::MakeGif(9, 13, palette, indexes, {.signature = "GIF87a"}));
    folder.Write("plain-laced.gif", ImageFixtures::MakeGif(9, 13, palette, indexes, {.interlaced = true}));
    folder.Write("plain-clear.gif", ImageFixtures::MakeGif(9, 13, palette, indexes, {.transparent = 2}));
    folder.Write("plain-local.gif", ImageFixtures::MakeGif(9, 13, palette, indexes, {.localTable = true}));
    files.insert(files.end(), {"plain.gif", "plain-laced.gif", "plain-clear.gif", "plain-local.gif"});
    // A table that fills without a clear and is used as it is.
    folder.Write(
        "deferred-clear.gif",
        ImageFixtures::MakeGifWithCodes(4104, 1, palette, 2,
                                        ImageFixtures::GifPackCodes(ImageFixtures::GifDeferredClearCodes())));
    files.push_back("deferred-clear.gif");

    for (const std::string& file : files)
    {
        auto image = ImageLib::LoadGif(Path(file));
        ASSERT_NE(image, nullptr) << file;
        ExpectSameAsConvert(file, *image);
    }
}

TEST_F(ReferenceDecoder, TgaFilesDecodeAlike)
{
    MakeSources();
    std::vector<std::string> files;
    for (const char* source : {"few", "many", "holes", "alpha"})
    {
        // 32 bits with the first row at the top: the kind the program reads.
        const std::string tga = std::string(source) + ".tga";
        ASSERT_EQ(RunQuietly("convert " + Path(std::string(source) + ".png") +
                             " -alpha set -orient TopLeft " + Path(tga)),
                  0);
        files.push_back(tga);
    }
    folder.Write("own.tga", ImageFixtures::MakeTga({.idLength = 3, .width = 5, .height = 4},
                                                   ImageFixtures::Pattern(5, 4, false)));
    files.push_back("own.tga");

    for (const std::string& file : files)
    {
        auto image = ImageLib::LoadTga(Path(file));
        ASSERT_NE(image, nullptr) << file;
        ExpectSameAsConvert(file, *image);
    }
}

} // namespace

// Damaged files of the program's own formats, kept as fixtures: the hand-made ones (each named
// after its fault: sizes past the end, sizes that wrap 32 bits or pass the size cap, unknown
// layouts, LZW codes outside the table, root code sizes outside 2..8) give no picture; the
// fuzzers' inputs decode or are refused, never touching memory outside their buffers (the
// test build runs under AddressSanitizer).
#include "graphics/imagefiles/ImageLib.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

const std::filesystem::path kFixtures =
    std::filesystem::path(HM_SOURCE_DIR) / "graphics/imagefiles/tests/fixtures";

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        files.push_back(item.path());
    return files;
}

TEST(MalformedFiles, HandMadeFilesGiveNoPicture)
{
    const std::vector<std::filesystem::path> files = FilesIn(kFixtures / "malformed");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files)
        EXPECT_EQ(ImageLib::LoadImageByName(file.string(), false), nullptr) << file.filename();
}

TEST(MalformedFiles, FuzzerInputsDecodeOrAreRefusedCleanly)
{
    using Decoder = bool (*)(const std::uint8_t*, std::size_t, ImageLib::Image&);
    const std::pair<const char*, Decoder> decoders[] = {
        {"bit", ImageLib::DecodeBit}, {"tga", ImageLib::DecodeTga}, {"gif", ImageLib::DecodeGif}};
    for (const auto& [folder, decode] : decoders)
    {
        const std::vector<std::filesystem::path> files = FilesIn(kFixtures / "fuzz" / folder);
        ASSERT_FALSE(files.empty()) << folder;
        for (const auto& file : files)
        {
            std::ifstream in(file, std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            ImageLib::Image image;
            if (!decode(bytes.data(), bytes.size(), image))
            {
                EXPECT_EQ(image.GetBits(), nullptr) << file;
                continue;
            }
            ASSERT_GT(image.mWidth, 0) << file;
            ASSERT_GT(image.mHeight, 0) << file;
            ASSERT_LE(std::uint64_t(image.mWidth) * std::uint64_t(image.mHeight), ImageLib::kMaxImagePixels)
                << file;
            // Every pixel is there to be read.
            volatile std::uint32_t sink = 0;
            for (int i = 0; i < image.mWidth * image.mHeight; ++i)
                sink = sink + image.GetBits()[i];
        }
    }
}

} // namespace

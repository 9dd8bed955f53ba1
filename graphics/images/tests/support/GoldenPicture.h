// Pictures compared with golden PNG files committed beside the tests. A picture that differs is
// written to golden-failures/ in the build folder for a look; the golden files are only ever
// rewritten on purpose, by running the tests with HM_UPDATE_GOLDEN=1.
#pragma once

#include "graphics/imagefiles/ImageLib.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/tests/support/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace Testing
{

// Compares a picture with a stored PNG and hands the outcome to gtest as an assertion result.
// MatchesGoldenPicture asks UpdatingGoldenPictures for the mode first: in update mode the picture
// overwrites the golden file and nothing is compared. Otherwise the sizes are checked and then the
// pixels, and a mismatch goes through SaveAsPng before the failure is reported.
inline bool UpdatingGoldenPictures()
{
    const char* update = std::getenv("HM_UPDATE_GOLDEN");
    // The null test has to come first, as a std::string cannot be built from a null pointer. Only
    // the exact text "1" turns updating on; "true" or "01" does not.
    return update != nullptr && std::string(update) == "1";
}

inline bool SaveAsPng(Vesk::MemoryImage& image, const std::filesystem::path& file)
{
    std::error_code ec;
    // With an error code the call does not throw; a folder that could not be made shows up as
    // false from WritePng.
    std::filesystem::create_directories(file.parent_path(), ec);
    return WritePng(image, file);
}

// The image against the golden picture at the path (from the source folder): every pixel equal.
inline ::testing::AssertionResult MatchesGoldenPicture(Vesk::MemoryImage& image,
                                                       const std::string& relativePath)
{
    const std::filesystem::path golden = std::filesystem::path(HM_SOURCE_DIR) / relativePath;
    if (UpdatingGoldenPictures())
    {
        if (!SaveAsPng(image, golden))
            return ::testing::AssertionFailure() << "could not write " << golden;
        return ::testing::AssertionSuccess();
    }
    // Only the last part of the path is kept, so a/b/pie.png goes to golden-failures/pie.png and
    // golden file names need to be unique across folders.
    const std::filesystem::path failed =
        std::filesystem::path(HM_BINARY_DIR) / "golden-failures" / golden.filename();
    std::unique_ptr<ImageLib::Image> expected = ImageLib::LoadPng(golden.string());
    if (expected == nullptr)
    {
        SaveAsPng(image, failed);
        return ::testing::AssertionFailure()
               << "no golden picture " << golden << " (run with HM_UPDATE_GOLDEN=1 to make it; this one is "
               << failed << ")";
    }
    // The loop below uses one index for both pixel buffers, so the sizes must agree before any
    // pixel is read.
    if (expected->GetWidth() != image.mWidth || expected->GetHeight() != image.mHeight)
    {
        SaveAsPng(image, failed);
        return ::testing::AssertionFailure()
               << relativePath << " is " << expected->GetWidth() << "x" << expected->GetHeight()
               << ", the picture " << image.mWidth << "x" << image.mHeight;
    }
    const std::uint32_t* bits = image.GetBits();
    const std::uint32_t* want = expected->GetBits();
    int differing = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < image.mHeight; ++y)
        for (int x = 0; x < image.mWidth; ++x)
        {
            const std::size_t i = static_cast<std::size_t>(y) * image.mWidth + x;
            if (bits[i] != want[i])
            {
                // True only at the first mismatch, which in this scan order is the leftmost one in
                // the topmost differing row.
                if (differing++ == 0)
                {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    SaveAsPng(image, failed);
    // At least one pixel differs here, so firstX and firstY are no longer -1. With width 10 and a
    // first mismatch at (3, 2) the index is 23.
    const std::size_t first = static_cast<std::size_t>(firstY) * image.mWidth + firstX;
    return ::testing::AssertionFailure()
           << differing << " pixels differ from " << relativePath << ", the first at (" << firstX << ", "
           << firstY << "): 0x" << std::hex << bits[first] << " for 0x" << want[first] << "; the picture is "
           << failed;
}

} // namespace Testing

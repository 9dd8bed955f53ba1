// Helpers of the image tests: images made from literal pixels, their pixels as a list, and a
// picture written as PNG.
#pragma once

#include "graphics/imagefiles/ImageLib.h"
#include "graphics/images/MemoryImage.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace Testing
{

// A memory image of the given pixels (row by row), registered with no application.
inline std::unique_ptr<Vesk::MemoryImage> MakeImage(int width, int height,
                                                    const std::vector<std::uint32_t>& pixels)
{
    auto image = std::make_unique<Vesk::MemoryImage>(nullptr);
    image->SetBits(pixels.data(), width, height);
    return image;
}

// A memory image of one colour.
inline std::unique_ptr<Vesk::MemoryImage> MakeFilled(int width, int height, std::uint32_t pixel)
{
    return MakeImage(width, height,
                     std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, pixel));
}

inline std::uint32_t PixelOf(Vesk::MemoryImage& image, int x, int y)
{
    return image.GetBits()[y * image.mWidth + x];
}

// All pixels of a small image, row by row.
inline std::vector<std::uint32_t> Pixels(Vesk::MemoryImage& image)
{
    const std::uint32_t* bits = image.GetBits();
    return std::vector<std::uint32_t>(bits, bits + static_cast<std::size_t>(image.mWidth) * image.mHeight);
}

// Writes the image's ARGB pixels as a PNG file; false when it cannot be written.
inline bool WritePng(Vesk::MemoryImage& image, const std::filesystem::path& file)
{
    ImageLib::Image picture;
    if (!picture.Create(image.mWidth, image.mHeight))
        return false;
    const std::uint32_t* bits = image.GetBits();
    std::copy(bits, bits + static_cast<std::size_t>(image.mWidth) * image.mHeight, picture.GetBits());
    return ImageLib::SavePng(file.string(), picture);
}

} // namespace Testing

// The bodies shared by the picture fuzz targets: decode arbitrary bytes (from memory, or from a
// file through a loader), and on success read every pixel, so a picture that claims more
// pixels than it holds shows at once.
#pragma once

#include "graphics/imagefiles/ImageLib.h"
#include "platform/system/Threads.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

inline void ReadEveryPixel(const ImageLib::Image& image)
{
    volatile std::uint32_t sink = 0;
    for (std::size_t i = 0, n = std::size_t(image.mWidth) * std::size_t(image.mHeight); i < n; ++i)
        sink = sink + image.GetBits()[i];
}

inline int FuzzImageDecoder(bool (*decode)(const std::uint8_t*, std::size_t, ImageLib::Image&),
                            const std::uint8_t* data, std::size_t size)
{
    ImageLib::Image image;
    if (decode(data, size, image))
        ReadEveryPixel(image);
    return 0;
}

// For the formats decoded by their libraries, which read the file through the pak layer: the
// bytes become a file with the format's extension, which the loader then reads.
inline int FuzzImageLoader(std::unique_ptr<ImageLib::Image> (*load)(const std::string&),
                           const char* extension, const std::uint8_t* data, std::size_t size)
{
    static const std::string path =
        "/tmp/hm-fuzz-" + std::to_string(Platform::GetCurrentProcessId()) + "." + extension;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    if (std::unique_ptr<ImageLib::Image> image = load(path))
        ReadEveryPixel(*image);
    return 0;
}

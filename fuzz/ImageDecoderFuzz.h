// The body shared by the picture decoder fuzz targets: decode arbitrary bytes, and on success
// read every pixel, so a picture that claims more pixels than it holds shows at once.
#pragma once

#include "graphics/imagefiles/ImageLib.h"

#include <cstddef>
#include <cstdint>

inline int FuzzImageDecoder(bool (*decode)(const std::uint8_t*, std::size_t, ImageLib::Image&),
                            const std::uint8_t* data, std::size_t size)
{
    ImageLib::Image image;
    if (decode(data, size, image))
    {
        volatile std::uint32_t sink = 0;
        for (std::size_t i = 0, n = std::size_t(image.mWidth) * std::size_t(image.mHeight); i < n; ++i)
            sink = sink + image.GetBits()[i];
    }
    return 0;
}

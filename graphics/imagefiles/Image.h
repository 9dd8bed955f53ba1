// ImageLib::Image: a decoded picture of 32-bit pixels 0xAARRGGBB with straight alpha, row by row
// from the top, no padding (in memory each pixel's bytes are blue, green, red, alpha). Every
// loader makes one and both writers take one. It is the file layer's own plain picture, apart
// from the display's image classes.
#pragma once

#include <cstdint>

namespace ImageLib
{

// The largest picture any loader makes, in pixels. Sizes come from file headers, so without
// a cap a few damaged bytes could ask for gigabytes.
inline constexpr std::uint64_t kMaxImagePixels = 8192ull * 8192ull;

class Image
{
public:
    Image() = default;
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Gives the picture width x height zeroed pixels (dropping any it had). False, leaving the
    // picture empty, when a side is not positive or the size is above kMaxImagePixels.
    bool Create(int width, int height);
    // Frees the pixels: width and height 0, no bits.
    void Clear();

    std::uint32_t* GetBits() { return mBits; }
    const std::uint32_t* GetBits() const { return mBits; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }

    // The fields in the order the picture has always had them; a caller that takes the bits
    // over sets mBits to null so the destructor leaves them alone (they come from new[]).
    int mWidth = 0;
    int mHeight = 0;
    std::uint32_t* mBits = nullptr;
};

} // namespace ImageLib

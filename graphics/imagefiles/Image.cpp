// ImageLib::Image: the plain decoded picture.
#include "graphics/imagefiles/Image.h"

#include <new>

namespace ImageLib
{

Image::~Image()
{
    delete[] mBits;
}

void Image::Clear()
{
    delete[] mBits;
    mBits = nullptr;
    mWidth = 0;
    mHeight = 0;
}

bool Image::Create(int width, int height)
{
    Clear();
    if (width <= 0 || height <= 0 || std::uint64_t(width) * std::uint64_t(height) > kMaxImagePixels)
        return false;
    // The trailing parentheses zero the pixels, which decoders rely on when they leave some
    // unwritten; nothrow turns a failed allocation into a null.
    mBits = new (std::nothrow) std::uint32_t[std::size_t(width) * std::size_t(height)]();
    if (mBits == nullptr)
        return false;
    // Set only now, so a failed allocation leaves the size at 0.
    mWidth = width;
    mHeight = height;
    return true;
}

} // namespace ImageLib

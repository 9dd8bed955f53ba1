// The pixel format of the display's drawing surface. The display fills it when it makes that
// surface; images read it whenever they pack pixels for the screen.
#pragma once

namespace Vesk
{

class NativeDisplay
{
public:
    NativeDisplay() = default;
    virtual ~NativeDisplay() = default;

    // Stores the depth and the three channel masks and derives each channel's bit count and
    // the position of its lowest set bit from its mask.
    void SetPixelFormat(int bitsPerPixel, int redMask, int greenMask, int blueMask);

    int mBitsPerPixel = 0; // 16 or 32 on every surface that is drawn on
    int mRedMask = 0;
    int mGreenMask = 0;
    int mBlueMask = 0;
    int mRedBits = 0;
    int mGreenBits = 0;
    int mBlueBits = 0;
    int mRedShift = 0;
    int mGreenShift = 0;
    int mBlueShift = 0;
};

} // namespace Vesk

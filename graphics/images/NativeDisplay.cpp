// The display's pixel format fields.
#include "graphics/images/NativeDisplay.h"

#include <bit>
#include <cstdint>

namespace Vesk
{

// Keeps a surface's depth and channel masks and measures each mask by its set bits, so a red mask
// of 0xF800 gives 5 bits at shift 11.
void NativeDisplay::SetPixelFormat(int bitsPerPixel, int redMask, int greenMask, int blueMask)
{
    auto bits = [](int mask) { return std::popcount(static_cast<std::uint32_t>(mask)); };
    // For a mask of 0 countr_zero would give 32, too wide a shift for a 32-bit word.
    auto shift = [](int mask) { return mask == 0 ? 0 : std::countr_zero(static_cast<std::uint32_t>(mask)); };
    mBitsPerPixel = bitsPerPixel;
    mRedMask = redMask;
    mGreenMask = greenMask;
    mBlueMask = blueMask;
    mRedBits = bits(redMask);
    mGreenBits = bits(greenMask);
    mBlueBits = bits(blueMask);
    mRedShift = shift(redMask);
    mGreenShift = shift(greenMask);
    mBlueShift = shift(blueMask);
}

} // namespace Vesk

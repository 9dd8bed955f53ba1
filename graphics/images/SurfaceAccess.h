// How the display image's surface routines reach the locked surface: a scoped lock, the rows,
// the masks and the layout class that picks each routine's inner loop, and the 16-bit "spread"
// form in which both colour halves of a pixel are blended with one multiply.
#pragma once

#include "graphics/display/DDInterface.h"
#include "graphics/images/DDImage.h"
#include "graphics/images/PixelBlend.h"
#include "graphics/images/PixelKernels.h"

#include <cstdint>

namespace Vesk
{

enum class SurfaceLayout
{
    k565,     // 16 bits, green in 0x07E0 between two 5-bit fields
    k555,     // 16 bits, green in 0x03E0 between two 5-bit fields
    kOther16, // any other 16-bit masks
    k32,      // 32 bits, 8-8-8 in the low 24 bits
};

inline constexpr std::uint32_t kSpreadMask565 = 0x07E0F81F;
inline constexpr std::uint32_t kSpreadMask555 = 0x03E07C1F;

// The green field moved up to bits 21 and above, leaving room above each field for a product
// with a 5-bit factor.
inline std::uint32_t Spread565(std::uint32_t v)
{
    return ((v & 0x07E0) << 16) | (v & 0xF81F);
}
inline std::uint32_t Spread555(std::uint32_t v)
{
    return ((v & 0x03E0) << 16) | (v & 0x7C1F);
}
inline std::uint32_t Fold(std::uint32_t v)
{
    return ((v >> 16) | v) & 0xFFFF;
}

// A colour's components kept to 0..255 for the arithmetic.
struct ColorParts
{
    explicit ColorParts(const Color& c)
        : r(Component(c.mRed)), g(Component(c.mGreen)), b(Component(c.mBlue)), a(Component(c.mAlpha))
    {
    }
    std::uint32_t r, g, b, a;
};

// One channel of the additive routines: its field, and the display's saturation table for it.
struct AddChannel
{
    std::uint32_t mask;
    int shift;
    int bits;
    const int* table;

    // table[field of d + k] back in the field.
    std::uint32_t Add(std::uint32_t d, std::uint32_t k) const
    {
        return static_cast<std::uint32_t>(table[((d & mask) >> shift) + k]) << shift;
    }
};

struct AddChannels
{
    explicit AddChannels(const DDInterface& d)
        : red{static_cast<std::uint32_t>(d.mRedMask), d.mRedShift, d.mRedBits, d.redAddTable.data()},
          green{static_cast<std::uint32_t>(d.mGreenMask), d.mGreenShift, d.mGreenBits,
                d.greenAddTable.data()},
          blue{static_cast<std::uint32_t>(d.mBlueMask), d.mBlueShift, d.mBlueBits, d.blueAddTable.data()}
    {
    }
    AddChannel red, green, blue;
};

// The additive colour of fills and lines: each channel adds (component x alpha) / 255 at the
// channel's precision, saturating at the channel's maximum.
class AdditiveColor
{
public:
    AdditiveColor(const DDInterface& display, const Color& color) : mChannels(display)
    {
        ColorParts c(color);
        auto part = [&](const AddChannel& channel, std::uint32_t component) {
            return ((component * c.a) / 255) >> (8 - channel.bits);
        };
        mRed = part(mChannels.red, c.r);
        mGreen = part(mChannels.green, c.g);
        mBlue = part(mChannels.blue, c.b);
    }
    std::uint32_t operator()(std::uint32_t d) const
    {
        return mChannels.red.Add(d, mRed) | mChannels.green.Add(d, mGreen) | mChannels.blue.Add(d, mBlue);
    }

private:
    AddChannels mChannels;
    std::uint32_t mRed, mGreen, mBlue;
};

// The image's surface, locked for one draw and unlocked when the scope ends. ok is false (draw
// nothing) when the lock failed, the surface is unreadable and the draw needs to read it, or
// the surface is not in a layout the routines know: 16 or 32 bits, channels of at most 8 bits,
// the display's format (its saturation tables and premultiplied forms are in that format).
class LockedSurface
{
public:
    LockedSurface(DDImage& image, bool mustBeReadable);
    ~LockedSurface();
    LockedSurface(const LockedSurface&) = delete;
    LockedSurface& operator=(const LockedSurface&) = delete;

    // The lock was taken (ok may still be false: a layout the routines do not draw in).
    bool Locked() const { return mLocked; }

    template <typename Pixel> Pixel* Row(int y) const
    {
        return reinterpret_cast<Pixel*>(mBase + static_cast<std::ptrdiff_t>(y) * mPitch);
    }

    bool ok = false;
    int depth = 0;
    // The area the routines may touch: the image, and never more than the surface.
    int width = 0;
    int height = 0;
    std::uint32_t R = 0, G = 0, B = 0;
    SurfaceLayout layout = SurfaceLayout::k32;
    const DDInterface* display = nullptr;

private:
    DDImage& mImage;
    bool mLocked = false;
    std::uint8_t* mBase = nullptr;
    long mPitch = 0;
};

// The fields of a 16-bit surface for the row kernels.
inline Field16 FieldOf(std::uint32_t mask)
{
    return Field16{mask, mask ? __builtin_ctz(mask) : 0, __builtin_popcount(mask)};
}

inline Layout16 LayoutOf(const LockedSurface& s)
{
    return Layout16{FieldOf(s.R), FieldOf(s.G), FieldOf(s.B)};
}

// True when each of the three masks is one whole byte of the low 24 bits (either channel
// order), where the 32-bit kernels treat the three bytes alike.
inline bool ByteChannels(const LockedSurface& s)
{
    auto byte = [](std::uint32_t m) { return m == 0xFF || m == 0xFF00 || m == 0xFF0000; };
    return byte(s.R) && byte(s.G) && byte(s.B) && (s.R | s.G | s.B) == 0xFFFFFF;
}

} // namespace Vesk

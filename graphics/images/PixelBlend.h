// Small integer helpers shared by the software blitters: colour components kept to 0..255 for
// arithmetic and a float-to-int truncation that cannot overflow; the over blend's alpha and
// weight and the channel mixes come from the pixel arithmetic the 3D stand-in shares.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "graphics/base/Color.h"
#include "platform/system/PixelArithmetic.h"

namespace Vesk
{

// Truncation toward zero; values beyond the int range give its ends and NaN gives 0, so that
// wild coordinates cannot make the conversion undefined.
inline int TruncToInt(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// A colour component for pixel arithmetic. Callers keep components in 0..255; a stray value
// must not be able to make a blend divide by zero.
inline std::uint32_t Component(int v)
{
    return static_cast<std::uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

inline std::uint32_t PackComponents(const Color& c)
{
    return (Component(c.mAlpha) << 24) | (Component(c.mRed) << 16) | (Component(c.mGreen) << 8) |
           Component(c.mBlue);
}

using Platform::MixPairs;
using Platform::MixPairsSeparately;
using Platform::Over;
using Platform::OverWeights;

} // namespace Vesk

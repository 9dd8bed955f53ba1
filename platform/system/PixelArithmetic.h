// The integer arithmetic of straight-alpha pixels (0xAARRGGBB) that the software blitters and
// the triangle rasterisers share: the over blend's new alpha and weight and the channel mixes.
#pragma once

#include <cstdint>

namespace Platform
{

// The over blend of a source alpha a (1..255) onto a destination alpha da: the new alpha
// N = da + ((255 - da) x a) / 255 and the source's weight w = (a x 255) / N out of 256 for the
// colour channels.
struct OverWeights
{
    std::uint32_t mAlpha;
    std::uint32_t mWeight;
};

inline OverWeights Over(std::uint32_t da, std::uint32_t a)
{
    // Onto an opaque pixel the formulas give N = 255 and w = a exactly; most pixels are
    // opaque, and this spares them the division.
    if (da == 255)
        return {255, a};
    std::uint32_t n = da + ((255 - da) * a) / 255;
    return {n, static_cast<std::uint32_t>(static_cast<int>(a * 255) / static_cast<int>(n))};
}

// Per channel (d x (256 - w) + s x w) >> 8, red with blue in one word and green in another.
inline std::uint32_t MixPairs(std::uint32_t d, std::uint32_t s, std::uint32_t w)
{
    std::uint32_t rb = (((d & 0xFF00FF) * (256 - w) + (s & 0xFF00FF) * w) >> 8) & 0xFF00FF;
    std::uint32_t g = (((d & 0xFF00) * (256 - w) + (s & 0xFF00) * w) >> 8) & 0xFF00;
    return rb | g;
}

// Per channel ((d x (256 - w)) >> 8) + ((s x w) >> 8): each side rounded down on its own.
inline std::uint32_t MixPairsSeparately(std::uint32_t d, std::uint32_t s, std::uint32_t w)
{
    std::uint32_t rb = ((((d & 0xFF00FF) * (256 - w)) >> 8) + (((s & 0xFF00FF) * w) >> 8)) & 0xFF00FF;
    std::uint32_t g = ((((d & 0xFF00) * (256 - w)) >> 8) + (((s & 0xFF00) * w) >> 8)) & 0xFF00;
    return rb | g;
}

} // namespace Platform

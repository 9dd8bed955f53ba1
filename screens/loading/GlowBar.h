// The glow bar of the loading screen: a soft band riding on the boundary between the grey
// homestead picture and its coloured part. Each frame the bar's alpha is made anew from the
// alpha the bar was loaded with (its mask) and the coloured picture's alpha in the rows that
// the bar covers, then softened sideways, so the glow lies only where the picture is opaque.
#pragma once

#include <cstdint>
#include <vector>

class GlowBar
{
public:
    // The softening passes run over every row of the bar.
    static constexpr int kSmoothingPasses = 10;

    // Keeps the bar's alpha as it was loaded: width x height bytes, row by row. Without pixels
    // (or with a size of 0) the mask stays empty and the bar never glows.
    void TakeMask(const std::uint32_t* barBits, int barWidth, int barHeight);

    // Whether a bar of this mask can ride on a picture of that height: it must have its mask and
    // be less tall than the picture, or the rows it reads would lie outside the picture.
    bool FitsPicture(int pictureHeight) const;

    // The picture row the bar's top row stands on, for a filled share s (0..1, eased) of the
    // picture: the boundary h x (1 - s) less half the bar's height, rounded (an exact half
    // down) and kept within 0 .. h - bar height - 1. Only meaningful when the bar fits.
    int RowFor(float filled, int pictureHeight) const;

    // Rebuilds the bar's alpha for its top row at the picture's row `top`: each pixel's alpha
    // is mask x picture alpha / 256, then the rows are softened. Colour bytes stay. Nothing is
    // written, and false comes back, when either buffer is missing, the size differs from the
    // mask's, or the bar would read outside the picture. No allocation.
    bool Rebuild(std::uint32_t* barBits, int barWidth, int barHeight, const std::uint32_t* pictureBits,
                 int pictureWidth, int pictureHeight, int top) const;

    bool HasMask() const { return !mask.empty(); }
    int Width() const { return width; }
    int Height() const { return height; }

private:
    std::vector<std::uint8_t> mask;
    int width = 0;
    int height = 0;
};

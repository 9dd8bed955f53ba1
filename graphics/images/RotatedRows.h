// The row walk of every rotated and sub-pixel draw, shared by memory images and display-image
// surfaces: where each destination row starts sampling the source (16.16 fixed point) and which
// of its pixels keep their 2 x 2 bilinear footprint inside the source rectangle. The margins are
// part of what the program draws and are kept exactly; only pixels that also lie inside the
// destination are handed on, so the loops need no bounds tests.
#pragma once

#include "framework/widgets/Rect.h"
#include "graphics/images/PixelBlend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Vesk
{

inline constexpr std::int64_t kRotatedOne = 0x10000;     // 1.0 in 16.16
inline constexpr std::int64_t kRotatedEdgeNear = 0x7FFF; // margins that keep the footprint inside
inline constexpr std::int64_t kRotatedEdgeFar = 0x17FFF;
inline constexpr std::int64_t kRotatedEdgeFarBack = 0x27FFF;

// Cuts the pixels k of a row to those whose 2 x 2 footprint stays inside a source extent of
// `size` pixels along one axis, for a start position p and a step d per pixel (16.16). The two
// axes end a backward walk by slightly different margins. False when no pixel is left.
inline bool CutRotatedRow(std::int64_t p, std::int64_t d, std::int64_t size, bool horizontal,
                          std::int64_t& kmin, std::int64_t& kmax)
{
    if (d >= 1)
    {
        if ((p >> 16) >= size - 1)
            return false;
        kmin = std::max(kmin, (kRotatedOne - p) / d);
        kmax = std::min(kmax, (size * kRotatedOne - p - kRotatedEdgeFar) / d);
    }
    else if (d <= -1)
    {
        if (p < 0)
            return false;
        kmin = std::max(kmin, (size * kRotatedOne - p - kRotatedEdgeFarBack) / d);
        kmax = std::min(kmax, horizontal ? (kRotatedEdgeNear - p) / d : -(p / d));
    }
    else if (p < 0 || p >= (size - 1) * kRotatedOne)
    {
        return false;
    }
    return kmin <= kmax;
}

// One draw's walk: the destination box (from RotatedBounds), the placement, the centre and the
// angle, the source rectangle's size and the destination's size.
struct RotatedWalk
{
    RotatedWalk(const Rect<double>& box, float x, float y, float centerX, float centerY, double angle,
                int srcWidth, int srcHeight, int destWidth, int destHeight)
        : mBox(box), mX(x), mY(y), mCenterX(centerX), mCenterY(centerY), mCos(std::cos(angle)),
          mSin(std::sin(angle)), mSrcWidth(srcWidth), mSrcHeight(srcHeight), mDestWidth(destWidth),
          mDestHeight(destHeight)
    {
        du = TruncToInt(mCos * kRotatedOne);
        dv = TruncToInt(mSin * kRotatedOne);
        x0 = TruncToInt(box.x);
        y0 = TruncToInt(box.y);
    }

    // Calls row(destY, first, last, u, v) for every row with pixels to draw: destination
    // columns x0 + first .. x0 + last, the first sampling the source at (u, v) relative to the
    // source rectangle's corner, each next one (du, dv) further on.
    template <typename Row> void ForEachRow(Row row) const
    {
        const std::int64_t rowLast = std::min<std::int64_t>(TruncToInt(mBox.width - 1), mDestWidth - 1 - x0);
        const auto a = static_cast<float>(x0 - mCenterX - mX);
        for (int r = 0; r < mBox.height; ++r)
        {
            const int destY = y0 + r;
            if (destY < 0 || destY >= mDestHeight)
                continue;
            const auto b = static_cast<float>(destY - mCenterY - mY);
            std::int64_t u = TruncToInt((a * mCos - b * mSin + mCenterX) * kRotatedOne);
            std::int64_t v = TruncToInt((a * mSin + b * mCos + mCenterY) * kRotatedOne);
            std::int64_t first = std::max(0, -x0);
            std::int64_t last = rowLast;
            if (!CutRotatedRow(u, du, mSrcWidth, true, first, last) ||
                !CutRotatedRow(v, dv, mSrcHeight, false, first, last))
                continue;
            row(destY, static_cast<int>(first), static_cast<int>(last), u + first * du, v + first * dv);
        }
    }

    std::int64_t du = 0;
    std::int64_t dv = 0;
    int x0 = 0;
    int y0 = 0;

private:
    Rect<double> mBox;
    float mX, mY, mCenterX, mCenterY;
    double mCos, mSin;
    int mSrcWidth, mSrcHeight, mDestWidth, mDestHeight;
};

// The source rectangle cut to the source image: the picture stays where it was, so the
// placement moves by the cut and the centre moves back by it. False when nothing is left.
inline bool CutRotatedSource(const Rect<int>& srcRect, int srcWidth, int srcHeight, Rect<int>& cut, float& x,
                             float& y, float& centerX, float& centerY)
{
    cut = srcRect.Intersection(Rect<int>(0, 0, srcWidth, srcHeight));
    if (cut.width <= 0 || cut.height <= 0)
        return false;
    x += static_cast<float>(cut.x - srcRect.x);
    y += static_cast<float>(cut.y - srcRect.y);
    centerX -= static_cast<float>(cut.x - srcRect.x);
    centerY -= static_cast<float>(cut.y - srcRect.y);
    return true;
}

// The bilinear weights of one sample position: the four neighbours' shares out of 65536
// (odd fractions keep the products inside 32 bits), each >> 16.
struct BilinearWeights
{
    explicit BilinearWeights(std::int64_t u, std::int64_t v)
    {
        const auto fu = static_cast<std::uint32_t>((u & 0xFFFE) + 1);
        const auto fv = static_cast<std::uint32_t>((v & 0xFFFE) + 1);
        w[0] = ((0x10000 - fu) * (0x10000 - fv)) >> 16;
        w[1] = (fu * (0x10000 - fv)) >> 16;
        w[2] = ((0x10000 - fu) * fv) >> 16;
        w[3] = (fu * fv) >> 16;
    }
    std::uint32_t w[4];
};

} // namespace Vesk

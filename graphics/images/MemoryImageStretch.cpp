// Stretched blits into a memory image: a fast point-sampled loop and a smooth filter in two
// separable passes (linear when enlarging, a box when shrinking), then a blend.
#include "graphics/images/MemoryImage.h"

#include "graphics/images/DrawBounds.h"
#include "graphics/images/PixelBlend.h"
#include "graphics/images/SourcePixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Vesk
{

namespace
{

// The smooth filter's horizontal weights total 257 per destination pixel, its vertical ones 256.
constexpr int kHorizontalWeight = 257;
constexpr int kVerticalWeight = 256;
// The filter buffers keep spare columns and rows around the destination area.
constexpr int kBufferMargin = 4;

// Blue, green, red and alpha sums of one buffer entry.
using ChannelSums = std::array<std::uint32_t, 4>;

void AddWeighted(ChannelSums& sums, std::uint32_t pixel, std::uint32_t weight)
{
    sums[0] += (pixel & 0xFF) * weight;
    sums[1] += ((pixel >> 8) & 0xFF) * weight;
    sums[2] += ((pixel >> 16) & 0xFF) * weight;
    sums[3] += (pixel >> 24) * weight;
}

void AddWeighted(ChannelSums& sums, const ChannelSums& from, std::uint32_t weight)
{
    for (int i = 0; i < 4; ++i)
        sums[i] += from[i] * weight;
}

std::uint32_t ClampWeight(int weight, int total)
{
    return static_cast<std::uint32_t>(std::clamp(weight, 0, total));
}

// Where one source column (or row) of a shrinking box filter lands: the destination cells
// `first` and `first + 1` (counted from 1, as the buffers are) with weights out of `total`.
// The cell's start is never negative, so truncating it is taking its floor.
struct BoxShare
{
    int first;
    std::uint32_t weights[2];
};

BoxShare BoxFilterShare(double position, double scale, int total)
{
    double start = position * scale + 1;
    double end = start + scale;
    int c0 = TruncToInt(start);
    int c1 = TruncToInt(end);
    if (c0 == c1)
        return {c0, {ClampWeight(TruncToInt(scale * total), total), 0}};
    return {c0,
            {ClampWeight(TruncToInt((c1 - start) * total), total),
             ClampWeight(TruncToInt((end - c1) * total), total)}};
}

// Cuts the source rectangle to the source image and the destination rectangle by the same
// share, so that a stretch never samples outside the source. False when nothing is left.
bool ClipStretchSource(const Image& source, Rect<int>& srcRect, Rect<int>& destRect)
{
    if (srcRect.width <= 0 || srcRect.height <= 0)
        return false;
    Rect<int> inside = srcRect.Intersection(Rect<int>(0, 0, source.mWidth, source.mHeight));
    if (inside == srcRect)
        return true;
    if (inside.width <= 0 || inside.height <= 0)
        return false;
    auto edge = [](int destStart, int destSize, int srcStart, int srcSize, int at) {
        return destStart +
               static_cast<int>(std::lround(static_cast<double>(at - srcStart) * destSize / srcSize));
    };
    int left = edge(destRect.x, destRect.width, srcRect.x, srcRect.width, inside.x);
    int right = edge(destRect.x, destRect.width, srcRect.x, srcRect.width, inside.x + inside.width);
    int top = edge(destRect.y, destRect.height, srcRect.y, srcRect.height, inside.y);
    int bottom = edge(destRect.y, destRect.height, srcRect.y, srcRect.height, inside.y + inside.height);
    srcRect = inside;
    destRect = Rect<int>(left, top, right - left, bottom - top);
    return destRect.width > 0 && destRect.height > 0;
}

} // namespace

void MemoryImage::BlitStretched(Image* source, const Rect<int>& destRect, const Rect<int>& srcRect,
                                const Rect<int>& clip, const Color& color, int, bool fastStretch)
{
    source->mDrawn = true;
    Rect<int> src = srcRect;
    Rect<int> dest = destRect;
    if (!ClipStretchSource(*source, src, dest))
        return;
    Rect<int> clipped;
    Rect<double> area;
    if (!StretchClip(dest, src, clip.Intersection(Rect<int>(0, 0, mWidth, mHeight)), clipped, area))
        return;
    if (fastStretch)
        BlitStretchedFast(source, clipped, area, color);
    else
        BlitStretchedSmooth(source, clipped, area);
}

void MemoryImage::BlitStretchedFast(Image* source, const Rect<int>& clipped, const Rect<double>& area,
                                    const Color& color)
{
    auto* src = dynamic_cast<MemoryImage*>(source);
    Rect<int> target = clipped.Intersection(Rect<int>(0, 0, mWidth, mHeight));
    if (src && color.IsWhite() && clipped.width > 0 && clipped.height > 0)
    {
        std::uint32_t* dest = GetBits();
        int srcWidth = src->mWidth;
        int srcHeight = src->mHeight;
        double xstep = area.width / clipped.width;
        double ystep = area.height / clipped.height;

        // The sampled column of each destination column, the position accumulated step by step
        // as the rows will use it; a column outside the source is not drawn.
        std::vector<int> columns(clipped.width);
        double pos = area.x;
        for (int& column : columns)
        {
            column = TruncToInt(pos);
            pos += xstep;
        }

        WithSourcePixels(src, [&](auto pixels) {
            double rowPos = area.y;
            for (int r = 0; r < clipped.height; ++r, rowPos += ystep)
            {
                int sy = TruncToInt(rowPos);
                int dy = clipped.y + r;
                if (sy < 0 || sy >= srcHeight || dy < target.y || dy >= target.y + target.height)
                    continue;
                std::uint32_t* d = dest + static_cast<std::size_t>(dy) * mWidth;
                int rowStart = sy * srcWidth;
                for (int j = 0; j < clipped.width; ++j)
                {
                    int sx = columns[j];
                    int dx = clipped.x + j;
                    if (sx < 0 || sx >= srcWidth || dx < target.x || dx >= target.x + target.width)
                        continue;
                    std::uint32_t s = pixels(rowStart + sx);
                    std::uint32_t a = s >> 24;
                    if (a == 0)
                        continue;
                    OverWeights o = Over(d[dx] >> 24, a);
                    d[dx] = MixPairsSeparately(d[dx], s, o.mWeight) | (o.mAlpha << 24);
                }
            }
        });
    }
    BitsChanged();
}

void MemoryImage::BlitStretchedSmooth(Image* source, const Rect<int>& clipped, const Rect<double>& area)
{
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || clipped.width <= 0 || clipped.height <= 0)
        return;

    // The source pixels the filter reads: whole pixels around the area, inside the image.
    int fx = static_cast<int>(std::floor(area.x));
    int fy = static_cast<int>(std::floor(area.y));
    int regionWidth = static_cast<int>(std::ceil(area.x - fx + area.width));
    int regionHeight = static_cast<int>(std::ceil(area.y - fy + area.height));
    fx = std::max(fx, 0);
    fy = std::max(fy, 0);
    regionWidth = std::min(regionWidth, src->mWidth - fx);
    regionHeight = std::min(regionHeight, src->mHeight - fy);
    if (regionWidth < 1 || regionHeight < 1)
        return;

    const int columns = clipped.width + kBufferMargin;
    const int rows = clipped.height + kBufferMargin;
    const int srcWidth = src->mWidth;
    std::vector<ChannelSums> across(static_cast<std::size_t>(columns) * regionHeight, ChannelSums{});
    std::vector<ChannelSums> down(static_cast<std::size_t>(columns) * rows, ChannelSums{});

    // Horizontal pass: destination column j goes to buffer column j + 1.
    WithSourcePixels(src, [&](auto pixels) {
        if (clipped.width > area.width)
        {
            double step = clipped.width == 1 ? area.width : (area.width - 1) / (clipped.width - 1);
            int lastColumn = fx + regionWidth - 1;
            for (int j = 0; j <= clipped.width + 1; ++j)
            {
                double pos = j * step + area.x;
                int ix = TruncToInt(pos);
                std::uint32_t f =
                    ClampWeight(TruncToInt((1 - (pos - ix)) * kHorizontalWeight), kHorizontalWeight);
                // Never past the region: the last column stands in for the one after it.
                int c0 = std::clamp(ix, fx, lastColumn);
                int c1 = std::clamp(ix + 1, fx, lastColumn);
                for (int row = 0; row < regionHeight; ++row)
                {
                    int base = (fy + row) * srcWidth;
                    ChannelSums& sums = across[static_cast<std::size_t>(row) * columns + j + 1];
                    AddWeighted(sums, pixels(base + c0), f);
                    AddWeighted(sums, pixels(base + c1), kHorizontalWeight - f);
                }
            }
        }
        else
        {
            double scale = clipped.width / area.width;
            for (int i = 0; i < regionWidth; ++i)
            {
                BoxShare share = BoxFilterShare(fx - area.x + i, scale, kHorizontalWeight);
                for (int t = 0; t < 2; ++t)
                {
                    int target = share.first + t;
                    if (share.weights[t] == 0 || target < 0 || target >= columns)
                        continue;
                    for (int row = 0; row < regionHeight; ++row)
                        AddWeighted(across[static_cast<std::size_t>(row) * columns + target],
                                    pixels((fy + row) * srcWidth + fx + i), share.weights[t]);
                }
            }
        }
    });

    // Vertical pass: destination row r goes to buffer row r + 1.
    if (clipped.height > area.height)
    {
        double step = clipped.height == 1 ? area.height : (area.height - 1) / (clipped.height - 1);
        double first = area.y - std::trunc(area.y);
        for (int r = 0; r < clipped.height; ++r)
        {
            double pos = first + r * step;
            int k = TruncToInt(pos);
            std::uint32_t g = ClampWeight(TruncToInt((1 - (pos - k)) * kVerticalWeight), kVerticalWeight);
            k = std::clamp(k, 0, regionHeight - 1);
            int next = std::min(k + 1, regionHeight - 1);
            for (int col = 1; col <= clipped.width + 2; ++col)
            {
                ChannelSums& sums = down[static_cast<std::size_t>(r + 1) * columns + col];
                AddWeighted(sums, across[static_cast<std::size_t>(k) * columns + col], g);
                AddWeighted(sums, across[static_cast<std::size_t>(next) * columns + col],
                            kVerticalWeight - g);
            }
        }
    }
    else
    {
        double scale = clipped.height / area.height;
        for (int i = 0; i < regionHeight; ++i)
        {
            BoxShare share = BoxFilterShare(fy - area.y + i, scale, kVerticalWeight);
            for (int t = 0; t < 2; ++t)
            {
                int target = share.first + t;
                if (share.weights[t] == 0 || target < 0 || target >= rows)
                    continue;
                for (int col = 0; col < columns; ++col)
                    AddWeighted(down[static_cast<std::size_t>(target) * columns + col],
                                across[static_cast<std::size_t>(i) * columns + col], share.weights[t]);
            }
        }
    }

    // Compose: the filtered colour over the destination by the filtered alpha.
    std::uint32_t* dest = GetBits();
    Rect<int> target = clipped.Intersection(Rect<int>(0, 0, mWidth, mHeight));
    for (int y = target.y; y < target.y + target.height; ++y)
    {
        std::uint32_t* d = dest + static_cast<std::size_t>(y) * mWidth;
        const ChannelSums* sums = &down[static_cast<std::size_t>(y - clipped.y + 1) * columns + 1];
        for (int x = target.x; x < target.x + target.width; ++x)
        {
            const ChannelSums& e = sums[x - clipped.x];
            std::uint32_t a = e[3] >> 16;
            if (a == 0)
                continue;
            std::uint32_t p = d[x];
            std::uint32_t out = 0;
            for (int c = 0; c < 3; ++c)
            {
                int shift = 8 * c;
                std::uint32_t v = ((e[c] >> 16) * a >> 8) + ((((p >> shift) & 0xFF) * (256 - a)) >> 8);
                out |= (v & 0xFF) << shift;
            }
            std::uint32_t da = p >> 24;
            d[x] = out | ((da + ((255 - da) * a) / 255) << 24);
        }
    }
    BitsChanged();
}

} // namespace Vesk

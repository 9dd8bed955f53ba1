// Stretched blits into a memory image: a fast point-sampled loop and a smooth filter in two
// separable passes (linear when enlarging, a box when shrinking), then a blend.
#include "graphics/images/MemoryImage.h"

#include "graphics/images/DrawBounds.h"
#include "graphics/images/PixelBlend.h"
#include "graphics/images/PixelKernels.h"
#include "graphics/images/SourcePixels.h"

#include <algorithm>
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

// Blue, green, red and alpha sums in each buffer entry.
constexpr int kChannels = 4;

void AddWeighted(std::uint16_t* sums, std::uint32_t pixel, std::uint32_t weight)
{
    for (int c = 0; c < kChannels; ++c)
        sums[c] = static_cast<std::uint16_t>(sums[c] + ((pixel >> (8 * c)) & 0xFF) * weight);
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

// The stretch loops' working rows, kept from one draw to the next (each thread its own).
struct StretchScratch
{
    std::vector<int> columns, first, second;
    std::vector<std::uint16_t> weight, across;
    std::vector<std::uint32_t> pixels, down;
    std::vector<BoxShare> shares;
};

StretchScratch& Scratch()
{
    thread_local StretchScratch scratch;
    return scratch;
}

} // namespace

void MemoryImage::BlitStretched(Image* source, const Rect<int>& destRect, const Rect<int>& srcRect,
                                const Rect<int>& clip, const Color& color, int, bool fastStretch)
{
    source->mDrawn = true;
    Rect<int> src = srcRect;
    Rect<int> dest = destRect;
    if (!ClipStretchSource(source->mWidth, source->mHeight, src, dest))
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
    std::uint32_t* dest =
        src && color.IsWhite() && target.width > 0 && target.height > 0 ? GetBits() : nullptr;
    // Pixels in no memory form (a surface that cannot be read) are neither drawn on nor from.
    if (dest != nullptr && (src->mColorTable || src->GetBits() != nullptr))
    {
        int srcWidth = src->mWidth;
        int srcHeight = src->mHeight;
        double xstep = area.width / clipped.width;
        double ystep = area.height / clipped.height;
        StretchScratch& scratch = Scratch();

        // The sampled column of each destination column, the position accumulated step by step
        // as the rows will use it. The columns grow with j, so the ones drawn (inside the
        // target and sampling inside the source) are one span, found once for every row.
        std::vector<int>& columns = scratch.columns;
        columns.resize(static_cast<std::size_t>(clipped.width));
        double pos = area.x;
        for (int& column : columns)
        {
            column = TruncToInt(pos);
            pos += xstep;
        }
        int first = target.x - clipped.x;
        int end = first + target.width;
        while (first < end && columns[first] < 0)
            ++first;
        while (end > first && columns[end - 1] >= srcWidth)
            --end;
        if (first < end)
        {
            const int span = end - first;
            const PixelKernels& k = Kernels();
            WithSourcePixels(src, [&](auto pixels) {
                SourceRows rows(pixels);
                double rowPos = area.y;
                for (int r = 0; r < clipped.height; ++r, rowPos += ystep)
                {
                    int sy = TruncToInt(rowPos);
                    int dy = clipped.y + r;
                    if (sy < 0 || sy >= srcHeight || dy < target.y || dy >= target.y + target.height)
                        continue;
                    k.blendOverColumns(dest + static_cast<std::size_t>(dy) * mWidth + clipped.x + first,
                                       rows.Row(sy * srcWidth, srcWidth), srcWidth, columns.data() + first,
                                       span);
                }
            });
        }
    }
    BitsChanged();
}

void MemoryImage::BlitStretchedSmooth(Image* source, const Rect<int>& clipped, const Rect<double>& area)
{
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || clipped.width <= 0 || clipped.height <= 0)
        return;
    // Pixels in no memory form (a surface that cannot be read) are neither drawn on nor from.
    if ((!src->mColorTable && src->GetBits() == nullptr) || GetBits() == nullptr)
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

    // Buffer columns are counted from 1 (destination column j is buffer column j + 1); the
    // spare columns and rows catch the box filter's shares past the edges.
    const int columns = clipped.width + kBufferMargin;
    const int rows = clipped.height + kBufferMargin;
    const int srcWidth = src->mWidth;
    const PixelKernels& k = Kernels();
    StretchScratch& scratch = Scratch();
    // Four 16-bit sums a buffer entry: each is at most 255 x 257.
    std::vector<std::uint16_t>& across = scratch.across;
    across.resize(static_cast<std::size_t>(columns) * regionHeight * kChannels);
    auto acrossAt = [&](int row, int column) {
        return across.data() + (static_cast<std::size_t>(row) * columns + column) * kChannels;
    };

    // Horizontal pass, a source row at a time.
    WithSourcePixels(src, [&](auto pixels) {
        SourceRows rowsOf(pixels);
        if (clipped.width > area.width)
        {
            double step = clipped.width == 1 ? area.width : (area.width - 1) / (clipped.width - 1);
            int lastColumn = fx + regionWidth - 1;
            scratch.first.resize(static_cast<std::size_t>(clipped.width));
            scratch.second.resize(static_cast<std::size_t>(clipped.width));
            scratch.weight.resize(static_cast<std::size_t>(clipped.width));
            for (int j = 0; j < clipped.width; ++j)
            {
                double pos = j * step + area.x;
                int ix = TruncToInt(pos);
                scratch.weight[j] = static_cast<std::uint16_t>(
                    ClampWeight(TruncToInt((1 - (pos - ix)) * kHorizontalWeight), kHorizontalWeight));
                // Never past the region: the last column stands in for the one after it.
                scratch.first[j] = std::clamp(ix, fx, lastColumn) - fx;
                scratch.second[j] = std::clamp(ix + 1, fx, lastColumn) - fx;
            }
            StretchTaps taps{scratch.first.data(), scratch.second.data(), scratch.weight.data()};
            for (int row = 0; row < regionHeight; ++row)
                k.stretchTaps(acrossAt(row, 1), rowsOf.Row((fy + row) * srcWidth + fx, regionWidth),
                              regionWidth, taps, clipped.width);
        }
        else
        {
            std::fill(across.begin(), across.end(), 0);
            double scale = clipped.width / area.width;
            std::vector<BoxShare>& shares = scratch.shares;
            shares.resize(static_cast<std::size_t>(regionWidth));
            for (int i = 0; i < regionWidth; ++i)
                shares[i] = BoxFilterShare(fx - area.x + i, scale, kHorizontalWeight);
            for (int row = 0; row < regionHeight; ++row)
            {
                const std::uint32_t* p = rowsOf.Row((fy + row) * srcWidth + fx, regionWidth);
                std::uint16_t* sums = acrossAt(row, 0);
                for (int i = 0; i < regionWidth; ++i)
                    for (int t = 0; t < 2; ++t)
                    {
                        int target = shares[i].first + t;
                        if (shares[i].weights[t] != 0 && target >= 0 && target < columns)
                            AddWeighted(sums + target * kChannels, p[i], shares[i].weights[t]);
                    }
            }
        }
    });

    // Vertical pass and compose, a destination row at a time: the filtered colour over the
    // destination by the filtered alpha.
    std::uint32_t* dest = GetBits();
    Rect<int> target = clipped.Intersection(Rect<int>(0, 0, mWidth, mHeight));
    if (target.width <= 0 || target.height <= 0)
    {
        BitsChanged();
        return;
    }
    const int firstColumn = target.x - clipped.x + 1;
    scratch.pixels.resize(static_cast<std::size_t>(target.width));
    std::uint32_t* filtered = scratch.pixels.data();
    auto destRow = [&](int r) { return dest + static_cast<std::size_t>(clipped.y + r) * mWidth + target.x; };
    auto drawn = [&](int r) { return clipped.y + r >= target.y && clipped.y + r < target.y + target.height; };
    if (clipped.height > area.height)
    {
        double step = clipped.height == 1 ? area.height : (area.height - 1) / (clipped.height - 1);
        double start = area.y - std::trunc(area.y);
        for (int r = 0; r < clipped.height; ++r)
        {
            if (!drawn(r))
                continue;
            double pos = start + r * step;
            int row = TruncToInt(pos);
            std::uint32_t g = ClampWeight(TruncToInt((1 - (pos - row)) * kVerticalWeight), kVerticalWeight);
            row = std::clamp(row, 0, regionHeight - 1);
            int next = std::min(row + 1, regionHeight - 1);
            k.mixSumRows(filtered, acrossAt(row, firstColumn), acrossAt(next, firstColumn), g, target.width);
            k.composeFiltered(destRow(r), filtered, target.width);
        }
    }
    else
    {
        // Each source row adds into one or two destination rows: the sums need 32 bits.
        std::vector<std::uint32_t>& down = scratch.down;
        down.assign(static_cast<std::size_t>(rows) * target.width * kChannels, 0);
        double scale = clipped.height / area.height;
        for (int i = 0; i < regionHeight; ++i)
        {
            BoxShare share = BoxFilterShare(fy - area.y + i, scale, kVerticalWeight);
            const std::uint16_t* from = acrossAt(i, firstColumn);
            for (int t = 0; t < 2; ++t)
            {
                int to = share.first + t;
                if (share.weights[t] == 0 || to < 0 || to >= rows)
                    continue;
                std::uint32_t* sums = down.data() + static_cast<std::size_t>(to) * target.width * kChannels;
                for (int c = 0; c < target.width * kChannels; ++c)
                    sums[c] += from[c] * share.weights[t];
            }
        }
        for (int r = 0; r < clipped.height; ++r)
        {
            if (!drawn(r))
                continue;
            const std::uint32_t* sums =
                down.data() + static_cast<std::size_t>(r + 1) * target.width * kChannels;
            for (int x = 0; x < target.width; ++x)
            {
                std::uint32_t p = 0;
                for (int c = 0; c < kChannels; ++c)
                    p |= (sums[x * kChannels + c] >> 16) << (8 * c);
                filtered[x] = p;
            }
            k.composeFiltered(destRow(r), filtered, target.width);
        }
    }
    BitsChanged();
}

} // namespace Vesk

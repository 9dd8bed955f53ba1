// The samples of a triangle's row: whole texel rows where the row runs along one, the vector
// kernels' filtered mixes inside the texture, one by one at its edges; and the run of pixels
// that can show anything.
#include "platform/direct3d/TexelRows.h"

#include "platform/direct3d/RasterKernels.h"

#include <limits>

namespace Platform
{

namespace
{

constexpr std::int64_t kTexelStep = std::int64_t(1) << 16;
constexpr std::int64_t kNoBound = std::numeric_limits<std::int32_t>::max();
// Nearest samples of fewer pixels than this are taken one by one: the kernel's set-up would cost
// more than their few texels.
constexpr int kGatheredSpan = 8;

bool OneTexelAPixel(std::int64_t du, std::int64_t dv)
{
    return dv == 0 && (du == kTexelStep || du == -kTexelStep);
}

// Whether a filtered sample at (u, v) lies on a texel centre in both directions, where the
// filter's weights are 0 and it gives the nearest texel.
bool OnTexelCentre(std::int64_t u, std::int64_t v)
{
    return (((u - 0x8000) | (v - 0x8000)) & 0xFF00) == 0;
}

// The columns [lo, hi] outside of which the texel rows hold only see-through texels; a bound at
// the texture's edge is open, since samples past the edge read the edge column.
void ColumnBounds(const TexelSource& t, std::int64_t row, std::int64_t otherRow, std::int64_t& lo,
                  std::int64_t& hi)
{
    lo = -kNoBound;
    hi = kNoBound;
    if (t.bounds == nullptr)
        return;
    const std::int64_t first = std::min(t.bounds->first[row], t.bounds->first[otherRow]);
    const std::int64_t last = std::max(t.bounds->last[row], t.bounds->last[otherRow]);
    if (first > last)
    {
        lo = kNoBound;
        hi = -kNoBound;
        return;
    }
    if (first > 0)
        lo = first;
    if (last < t.width - 1)
        hi = last;
}

// The pixels [0, n) of a row whose column at pixel i is c0 + step i (step one or minus one) and
// which also read the next column (wide), cut to those that can reach the columns [lo, hi].
TexelRun Cut(const std::uint32_t* samples, int n, std::int64_t c0, int step, bool wide, std::int64_t lo,
             std::int64_t hi)
{
    // Pixel i reaches columns c0 + step i .. c0 + step i + (wide ? 1 : 0).
    std::int64_t from = 0;
    std::int64_t to = n - 1;
    const std::int64_t reach = wide ? 1 : 0;
    if (step > 0)
    {
        if (lo != -kNoBound)
            from = std::max<std::int64_t>(from, lo - reach - c0);
        if (hi != kNoBound)
            to = std::min<std::int64_t>(to, hi - c0);
    }
    else
    {
        if (hi != kNoBound)
            from = std::max<std::int64_t>(from, c0 - hi);
        if (lo != -kNoBound)
            to = std::min<std::int64_t>(to, c0 + reach - lo);
    }
    if (from > to)
        return TexelRun{samples, 0, 0};
    return TexelRun{samples, static_cast<int>(from), static_cast<int>(to - from + 1)};
}

// The filtered samples of a row drawn one texel a pixel, straight (du one texel) or mirrored
// (minus one): every sample mixes the same two texel rows by the same weights. The samples whose
// texels lie inside the texture go through the kernel, the few at its edges one by one.
TexelRun FilteredAlongRows(const TexelSource& t, std::int64_t u, std::int64_t du, std::int64_t v, int n,
                           TexelRowScratch& s)
{
    const std::int64_t su = u - 0x8000;
    const std::int64_t sv = v - 0x8000;
    const std::int64_t x0 = su >> 16;
    const std::int64_t y0 = sv >> 16;
    const auto fx = static_cast<std::uint32_t>((su >> 8) & 0xFF);
    const auto fy = static_cast<std::uint32_t>((sv >> 8) & 0xFF);
    // Past the top or bottom edge the fetch holds the row on the edge row.
    const std::int64_t upperRow = std::clamp<std::int64_t>(y0, 0, t.height - 1);
    const std::int64_t lowerRow = std::clamp<std::int64_t>(y0 + 1, 0, t.height - 1);
    const std::uint32_t* upper = t.texels + static_cast<std::size_t>(upperRow) * t.width;
    const std::uint32_t* lower = t.texels + static_cast<std::size_t>(lowerRow) * t.width;
    const bool mirrored = du < 0;
    std::int64_t lo = 0, hi = 0;
    ColumnBounds(t, upperRow, lowerRow, lo, hi);
    // Pixel i reads columns x0 + i and x0 + i + 1 (straight) or x0 - i and x0 - i + 1 (mirrored).
    const TexelRun run = Cut(s.texels, n, x0, mirrored ? -1 : 1, true, lo, hi);
    if (run.count == 0)
        return run;
    const std::int64_t runEnd = run.first + run.count;
    const std::int64_t first =
        std::max<std::int64_t>(run.first, mirrored ? x0 + 2 - t.width : -x0);
    const std::int64_t last = std::min<std::int64_t>(runEnd - 1, mirrored ? x0 : t.width - 2 - x0);
    auto oneByOne = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t i = from; i < to; ++i)
            s.texels[i] = SampleFiltered(t, u + i * du, v);
    };
    if (first > last)
    {
        oneByOne(run.first, runEnd);
        return run;
    }
    oneByOne(run.first, first);
    oneByOne(last + 1, runEnd);
    const int count = static_cast<int>(last - first + 1);
    if (!mirrored)
    {
        Raster().bilinearRow(s.texels + first, upper + x0 + first, lower + x0 + first, count, fx, fy);
        return run;
    }
    // Turned round, pixel first + j reads the turned rows at j + 1 (left) and j (right): the
    // weight toward the right becomes 256 - fx, which gives the same sums.
    const std::int64_t right = x0 - first + 1;
    for (int j = 0; j <= count; ++j)
    {
        s.upper[j] = upper[right - j];
        s.lower[j] = lower[right - j];
    }
    Raster().bilinearRow(s.texels + first, s.upper, s.lower, count, 256 - fx, fy);
    return run;
}

// Whether 32-bit arithmetic holds every position of the n pixels, and a whole row of texels
// times a column: the positions change linearly, so the ends decide.
bool FitsThirtyTwoBits(const TexelSource& t, std::int64_t u, std::int64_t du, std::int64_t v, std::int64_t dv,
                       int n)
{
    constexpr std::int64_t kReach = std::int64_t(1) << 30;
    const std::int64_t ends[4] = {u, u + (n - 1) * du, v, v + (n - 1) * dv};
    for (std::int64_t end : ends)
        if (end < -kReach || end > kReach)
            return false;
    return static_cast<std::int64_t>(t.width) * t.height < kReach && du >= -kReach / (8 * kTexelRowChunk) &&
           du <= kReach / (8 * kTexelRowChunk) && dv >= -kReach / (8 * kTexelRowChunk) &&
           dv <= kReach / (8 * kTexelRowChunk);
}

// The pixels [0, n) of a turned or scaled row, pixel i at (u + i du, v + i dv), cut to those
// that can read a texel that is not see-through: a filtered sample (wide) reads the columns and
// rows x and x + 1, y and y + 1 of its position less half a texel, a nearest one those of its
// position. Rows that cross many texel rows are not cut.
TexelRun CutAcross(const std::uint32_t* samples, const TexelSource& t, std::int64_t u, std::int64_t du,
                   std::int64_t v, std::int64_t dv, int n, bool wide)
{
    constexpr std::int64_t kMostRows = 8;
    const TexelRun whole{samples, 0, n};
    if (t.bounds == nullptr)
        return whole;
    const std::int64_t reach = wide ? 1 : 0;
    if (wide)
    {
        u -= 0x8000;
        v -= 0x8000;
    }
    const std::int64_t ya = v >> 16, yb = (v + (n - 1) * dv) >> 16;
    const std::int64_t top = std::clamp<std::int64_t>(std::min(ya, yb), 0, t.height - 1);
    const std::int64_t bottom = std::clamp<std::int64_t>(std::max(ya, yb) + reach, 0, t.height - 1);
    if (bottom - top >= kMostRows)
        return whole;
    std::int64_t first = t.bounds->first[top], last = t.bounds->last[top];
    for (std::int64_t row = top + 1; row <= bottom; ++row)
    {
        first = std::min<std::int64_t>(first, t.bounds->first[row]);
        last = std::max<std::int64_t>(last, t.bounds->last[row]);
    }
    if (first > last)
        return TexelRun{samples, 0, 0};
    // Pixel i shows anything only where its column x lies in [first - reach, last], held columns
    // past the texture's edges reading the edge column: (first - reach) 65536 <= u + i du <
    // (last + 1) 65536, with no bound on a side where the texels reach the edge.
    // Most rows lie within the bounds at both ends, and so all along: the divisions, which cost
    // more than the rest of a short row's cut, are left to those that do not.
    std::int64_t from = 0, to = n - 1;
    const std::int64_t uLast = u + (n - 1) * du;
    auto atLeast = [&](std::int64_t low) { // the pixels whose u + i du >= low
        if (std::min(u, uLast) >= low)
            return;
        if (du > 0)
            from = std::max(from, RasterTriangle::CeilDiv(low - u, du));
        else if (du < 0)
            to = std::min(to, RasterTriangle::FloorDiv(u - low, -du));
        else
            to = -1;
    };
    auto below = [&](std::int64_t high) { // the pixels whose u + i du < high
        if (std::max(u, uLast) < high)
            return;
        if (du > 0)
            to = std::min(to, RasterTriangle::FloorDiv(high - 1 - u, du));
        else if (du < 0)
            from = std::max(from, RasterTriangle::CeilDiv(u - (high - 1), -du));
        else
            to = -1;
    };
    if (first > 0)
        atLeast((first - reach) * kTexelStep);
    if (last < t.width - 1)
        below((last + 1) * kTexelStep);
    if (from > to)
        return TexelRun{samples, 0, 0};
    return TexelRun{samples, static_cast<int>(from), static_cast<int>(to - from + 1)};
}

} // namespace

TexelRowBounds MakeTexelRowBounds(const std::uint32_t* texels, int width, int height)
{
    TexelRowBounds bounds;
    bounds.first.assign(static_cast<std::size_t>(std::max(height, 0)), 0);
    bounds.last.assign(static_cast<std::size_t>(std::max(height, 0)), -1);
    for (int y = 0; y < height; ++y)
    {
        const std::uint32_t* row = texels + static_cast<std::size_t>(y) * width;
        int first = 0;
        while (first < width && (row[first] >> 24) == 0)
            ++first;
        int last = width - 1;
        while (last >= first && (row[last] >> 24) == 0)
            --last;
        bounds.first[y] = first;
        bounds.last[y] = last;
    }
    return bounds;
}

TexelRun NearestTexelRow(const TexelSource& t, std::int64_t u, std::int64_t du, std::int64_t v, std::int64_t dv,
                         int n, TexelRowScratch& scratch)
{
    std::uint32_t* out = scratch.texels;
    if (t.width == 1 && t.height == 1)
    {
        std::fill_n(out, n, t.texels[0]);
        return TexelRun{out, 0, n};
    }
    if (dv == 0)
    {
        const std::int64_t ty = v >> 16;
        const std::int64_t first = u >> 16;
        const std::int64_t last = (u + (n - 1) * du) >> 16;
        if (ty >= 0 && ty < t.height && std::min(first, last) >= 0 && std::max(first, last) < t.width)
        {
            const std::uint32_t* row = t.texels + static_cast<std::size_t>(ty) * t.width;
            if (du == kTexelStep || du == -kTexelStep)
            {
                std::int64_t lo = 0, hi = 0;
                ColumnBounds(t, ty, ty, lo, hi);
                const int step = du > 0 ? 1 : -1;
                if (step > 0)
                    return Cut(row + first, n, first, 1, false, lo, hi);
                TexelRun run = Cut(out, n, first, -1, false, lo, hi);
                for (int i = run.first; i < run.first + run.count; ++i)
                    out[i] = row[first - i];
                return run;
            }
            if (n < kGatheredSpan)
            {
                for (int i = 0; i < n; ++i, u += du)
                    out[i] = row[u >> 16];
                return TexelRun{out, 0, n};
            }
        }
    }
    // Elsewhere each sample is a texel of its own, which the kernel gathers.
    const TexelRun run = CutAcross(out, t, u, du, v, dv, n, false);
    if (run.count == 0)
        return run;
    u += run.first * du;
    v += run.first * dv;
    if (run.count >= kGatheredSpan && FitsThirtyTwoBits(t, u, du, v, dv, run.count))
    {
        Raster().nearestSpan(out + run.first, t.texels, t.width, t.height, static_cast<std::int32_t>(u),
                             static_cast<std::int32_t>(du), static_cast<std::int32_t>(v),
                             static_cast<std::int32_t>(dv), run.count);
        return run;
    }
    for (int i = run.first; i < run.first + run.count; ++i, u += du, v += dv)
        out[i] = SampleNearest(t, u, v);
    return run;
}

TexelRun FilteredTexelRow(const TexelSource& t, std::int64_t u, std::int64_t du, std::int64_t v, std::int64_t dv,
                          int n, TexelRowScratch& scratch)
{
    std::uint32_t* out = scratch.texels;
    // A texture of one texel is the nearest sample everywhere: four equal texels mix to it.
    if (t.width == 1 && t.height == 1)
        return NearestTexelRow(t, u, du, v, dv, n, scratch);
    if (OneTexelAPixel(du, dv))
    {
        // Along texel centres every sample is one texel, as the nearest one.
        if (OnTexelCentre(u, v))
            return NearestTexelRow(t, u, du, v, dv, n, scratch);
        return FilteredAlongRows(t, u, du, v, n, scratch);
    }
    const TexelRun run = CutAcross(out, t, u, du, v, dv, n, true);
    if (run.count == 0)
        return run;
    u += run.first * du;
    v += run.first * dv;
    if (FitsThirtyTwoBits(t, u, du, v, dv, run.count))
    {
        Raster().filteredSpan(out + run.first, t.texels, t.width, t.height, static_cast<std::int32_t>(u),
                              static_cast<std::int32_t>(du), static_cast<std::int32_t>(v),
                              static_cast<std::int32_t>(dv), run.count);
        return run;
    }
    for (int i = run.first; i < run.first + run.count; ++i, u += du, v += dv)
        out[i] = SampleFiltered(t, u, v);
    return run;
}

} // namespace Platform

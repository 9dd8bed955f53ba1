// The samples of a triangle's row: whole texel rows where the row runs along one, the vector
// kernel's filtered mix of two where it runs along them at a fraction, texel by texel otherwise.
#include "platform/direct3d/TexelRows.h"

#include "platform/direct3d/RasterKernels.h"

namespace Platform
{

namespace
{

constexpr std::int64_t kTexelStep = std::int64_t(1) << 16;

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

// The filtered samples of a row drawn one texel a pixel, straight (du one texel) or mirrored
// (minus one): every sample mixes the same two texel rows by the same weights. The samples whose
// texels lie inside the texture go through the kernel, the few at its edges one by one.
void FilteredAlongRows(const TexelSource& t, std::int64_t u, std::int64_t du, std::int64_t v, int n,
                       TexelRowScratch& s)
{
    const std::int64_t su = u - 0x8000;
    const std::int64_t sv = v - 0x8000;
    const std::int64_t x0 = su >> 16;
    const std::int64_t y0 = sv >> 16;
    const auto fx = static_cast<std::uint32_t>((su >> 8) & 0xFF);
    const auto fy = static_cast<std::uint32_t>((sv >> 8) & 0xFF);
    // Past the top or bottom edge the fetch holds the row on the edge row.
    const std::uint32_t* upper =
        t.texels + static_cast<std::size_t>(std::clamp<std::int64_t>(y0, 0, t.height - 1)) * t.width;
    const std::uint32_t* lower =
        t.texels + static_cast<std::size_t>(std::clamp<std::int64_t>(y0 + 1, 0, t.height - 1)) * t.width;
    const bool mirrored = du < 0;
    // Pixel i reads columns x0 + i and x0 + i + 1 (straight) or x0 - i and x0 - i + 1 (mirrored).
    const std::int64_t first =
        mirrored ? std::max<std::int64_t>(0, x0 + 2 - t.width) : std::max<std::int64_t>(0, -x0);
    const std::int64_t last =
        mirrored ? std::min<std::int64_t>(n - 1, x0) : std::min<std::int64_t>(n - 1, t.width - 2 - x0);
    auto oneByOne = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t i = from; i < to; ++i)
            s.texels[i] = SampleFiltered(t, u + i * du, v);
    };
    if (first > last)
    {
        oneByOne(0, n);
        return;
    }
    oneByOne(0, first);
    oneByOne(last + 1, n);
    const int count = static_cast<int>(last - first + 1);
    if (!mirrored)
    {
        Raster().bilinearRow(s.texels + first, upper + x0 + first, lower + x0 + first, count, fx, fy);
        return;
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
}

} // namespace

const std::uint32_t* NearestTexelRow(const TexelSource& t, std::int64_t u, std::int64_t du, std::int64_t v,
                                     std::int64_t dv, int n, TexelRowScratch& scratch)
{
    std::uint32_t* out = scratch.texels;
    if (t.width == 1 && t.height == 1)
    {
        std::fill_n(out, n, t.texels[0]);
        return out;
    }
    if (dv == 0)
    {
        const std::int64_t ty = v >> 16;
        const std::int64_t first = u >> 16;
        const std::int64_t last = (u + (n - 1) * du) >> 16;
        if (ty >= 0 && ty < t.height && std::min(first, last) >= 0 && std::max(first, last) < t.width)
        {
            const std::uint32_t* row = t.texels + static_cast<std::size_t>(ty) * t.width;
            if (du == kTexelStep)
                return row + first;
            if (du == -kTexelStep)
            {
                for (int i = 0; i < n; ++i)
                    out[i] = row[first - i];
                return out;
            }
            for (int i = 0; i < n; ++i, u += du)
                out[i] = row[u >> 16];
            return out;
        }
    }
    for (int i = 0; i < n; ++i, u += du, v += dv)
        out[i] = SampleNearest(t, u, v);
    return out;
}

const std::uint32_t* FilteredTexelRow(const TexelSource& t, std::int64_t u, std::int64_t du, std::int64_t v,
                                      std::int64_t dv, int n, TexelRowScratch& scratch)
{
    std::uint32_t* out = scratch.texels;
    // Four equal texels mix to themselves.
    if (t.width == 1 && t.height == 1)
    {
        std::fill_n(out, n, t.texels[0]);
        return out;
    }
    if (OneTexelAPixel(du, dv))
    {
        // Along texel centres every sample is one texel, as the nearest one.
        if (OnTexelCentre(u, v))
            return NearestTexelRow(t, u, du, v, dv, n, scratch);
        FilteredAlongRows(t, u, du, v, n, scratch);
        return out;
    }
    for (int i = 0; i < n; ++i, u += du, v += dv)
        out[i] = SampleFiltered(t, u, v);
    return out;
}

} // namespace Platform

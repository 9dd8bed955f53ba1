// The reference form of the triangle row loops, in plain C++ on 32-bit words, and the choice of
// the table in use.
#include "platform/direct3d/RasterKernels.h"

#include "platform/direct3d/TriangleRaster.h"
#include "platform/system/PixelArithmetic.h"

#include <atomic>

namespace Platform
{

namespace
{

// A multiplier of this value leaves texels as they are, so the row loops compare against it and
// skip ModulatePixel.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;


// Blends colour only: the top byte of each destination word survives whatever the source alpha is.
void TriangleKeep(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t m)
{
    for (int i = 0; i < n; ++i)
    {
        const std::uint32_t c = m == kWhite ? s[i] : ModulatePixel(s[i], m);
        const std::uint32_t a = c >> 24;
        if (a == 0)
            continue;
        // The mix is ORed beneath the kept alpha, so its top byte has to be zero.
        d[i] = (d[i] & 0xFF000000) | (a == 255 ? c & 0xFFFFFF : MixPairsSeparately(d[i], c, a));
    }
}

void TriangleOver(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t m)
{
    for (int i = 0; i < n; ++i)
    {
        const std::uint32_t c = m == kWhite ? s[i] : ModulatePixel(s[i], m);
        const std::uint32_t a = c >> 24;
        if (a == 0)
            continue;
        if (a == 255)
        {
            d[i] = 0xFF000000 | c;
            continue;
        }
        // The destination may be partly transparent, so the mix uses the weight Over derives from
        // both alphas, not the source alpha itself.
        OverWeights o = Over(d[i] >> 24, a);
        d[i] = MixPairsSeparately(d[i], c, o.mWeight) | (o.mAlpha << 24);
    }
}

void TriangleAdd(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t m)
{
    for (int i = 0; i < n; ++i)
    {
        const std::uint32_t c = m == kWhite ? s[i] : ModulatePixel(s[i], m);
        const std::uint32_t a = c >> 24;
        std::uint32_t out = d[i] & 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8)
        {
            // Adding 1 to alpha makes 255 an exact factor of one: 200 * 256 >> 8 is 200. At alpha
            // 0 a channel adds nothing, so no early skip is needed.
            const std::uint32_t sum = ((d[i] >> shift) & 0xFF) + ((((c >> shift) & 0xFF) * (a + 1)) >> 8);
            // Without the cap at 255 a sum would carry into the neighbouring channel.
            out |= (sum > 255 ? 255 : sum) << shift;
        }
        d[i] = out;
    }
}

void DeviceBlend(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t m)
{
    for (int i = 0; i < n; ++i)
        d[i] = DeviceBlendPixel(d[i], m == kWhite ? s[i] : ModulatePixel(s[i], m));
}

// Blends two channels per multiplication, in 16-bit lanes. The weight f runs from 0 to 256; a lane
// then peaks at 255 * 256, which still fits. Channels 100 and 200 at f = 64 give (19200 + 12800)
// >> 8 = 125.
inline std::uint32_t LerpWords(std::uint32_t a, std::uint32_t b, std::uint32_t f)
{
    const std::uint32_t rb = (((a & 0xFF00FF) * (256 - f) + (b & 0xFF00FF) * f) >> 8) & 0xFF00FF;
    // This pair is shifted down before multiplying, so the products land in their final bytes and
    // only the fraction needs masking off.
    const std::uint32_t ag = (((a >> 8) & 0xFF00FF) * (256 - f) + ((b >> 8) & 0xFF00FF) * f) & 0xFF00FF00;
    return rb | ag;
}

// Reads n + 1 texels from each source row, since every output also uses its right-hand neighbour.
// One pair of fractions serves the whole row.
void BilinearRow(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, int n,
                 std::uint32_t fx, std::uint32_t fy)
{
    for (int i = 0; i < n; ++i)
        out[i] = LerpWords(LerpWords(upper[i], upper[i + 1], fx), LerpWords(lower[i], lower[i + 1], fx), fy);
}

void FilteredSpan(std::uint32_t* out, const std::uint32_t* texels, int width, int height, std::int32_t u,
                  std::int32_t du, std::int32_t v, std::int32_t dv, int n)
{
    // Clamping repeats the edge texels outside the texture; width and height must be at least 1.
    auto at = [&](std::int64_t x, std::int64_t y) {
        x = x < 0 ? 0 : x >= width ? width - 1 : x;
        y = y < 0 ? 0 : y >= height ? height - 1 : y;
        return texels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
    };
    for (int i = 0; i < n; ++i)
    {
        // Coordinates are 16.16 fixed point. Taking off half a texel puts whole values at texel
        // centres: u = 0x18000 becomes 0x10000, texel 1 with fraction 0. The 64-bit arithmetic
        // keeps i * du from overflowing.
        const std::int64_t su = static_cast<std::int64_t>(u) + static_cast<std::int64_t>(i) * du - 0x8000;
        const std::int64_t sv = static_cast<std::int64_t>(v) + static_cast<std::int64_t>(i) * dv - 0x8000;
        const std::int64_t x = su >> 16;
        const std::int64_t y = sv >> 16;
        out[i] = BilinearPixel(at(x, y), at(x + 1, y), at(x, y + 1), at(x + 1, y + 1),
                               static_cast<std::uint32_t>((su >> 8) & 0xFF), static_cast<std::uint32_t>((sv >> 8) & 0xFF));
    }
}

// Alpha is always the product of both alphas; colour is the saturated sum for kAdd and m's own
// colour for any other op.
void ColourTexels(std::uint32_t* out, const std::uint32_t* s, int n, std::uint32_t m, TexelColourOp op)
{
    for (int i = 0; i < n; ++i)
    {
        const std::uint32_t t = s[i];
        std::uint32_t rgb = m & 0xFFFFFF;
        if (op == TexelColourOp::kAdd)
        {
            rgb = 0;
            for (int shift = 0; shift < 24; shift += 8)
            {
                const std::uint32_t sum = ((t >> shift) & 0xFF) + ((m >> shift) & 0xFF);
                rgb |= (sum > 255 ? 255 : sum) << shift;
            }
        }
        out[i] = (((t >> 24) * ((m >> 24) + 1)) >> 8) << 24 | rgb;
    }
}

// Unlike FilteredSpan there is no half-texel shift: dropping the fraction already finds the texel
// containing the point, so 0x1FFFF gives texel 1.
void NearestSpan(std::uint32_t* out, const std::uint32_t* texels, int width, int height, std::int32_t u,
                 std::int32_t du, std::int32_t v, std::int32_t dv, int n)
{
    for (int i = 0; i < n; ++i)
    {
        std::int64_t x = (static_cast<std::int64_t>(u) + static_cast<std::int64_t>(i) * du) >> 16;
        std::int64_t y = (static_cast<std::int64_t>(v) + static_cast<std::int64_t>(i) * dv) >> 16;
        x = x < 0 ? 0 : x >= width ? width - 1 : x;
        y = y < 0 ? 0 : y >= height ? height - 1 : y;
        out[i] = texels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
    }
}

} // namespace

const RasterKernels& ScalarRasterKernels()
{
    // The entries are positional and must follow the field order of RasterKernels.
    static const RasterKernels kernels = {
        SimdLevel::kScalar, TriangleKeep, TriangleOver, TriangleAdd, DeviceBlend,
        BilinearRow,        FilteredSpan, ColourTexels, NearestSpan,
    };
    return kernels;
}

// Returns null for a level above BestSimdLevel, which relies on the enumerators being ordered from
// least to most capable.
const RasterKernels* RasterKernelsFor(SimdLevel level)
{
    if (level > BestSimdLevel())
        return nullptr;
    switch (level)
    {
    case SimdLevel::kScalar:
        return &ScalarRasterKernels();
    case SimdLevel::kSse2:
        return &Sse2RasterKernels();
    case SimdLevel::kAvx2:
        return &Avx2RasterKernels();
    }
    return &ScalarRasterKernels();
}

namespace
{
// Relaxed ordering is enough because the flag is read and written on its own. Raster does not
// consult it.
std::atomic<bool> gRowKernelsInUse{true};
} // namespace

void UseTriangleRowKernels(bool use)
{
    gRowKernelsInUse.store(use, std::memory_order_relaxed);
}

bool TriangleRowKernelsInUse()
{
    return gRowKernelsInUse.load(std::memory_order_relaxed);
}

const RasterKernels& Raster()
{
    // Chosen once, on the first call; a later change in SimdLevelInUse has no effect here. That
    // level must not exceed BestSimdLevel, as the pointer is dereferenced unchecked.
    static const RasterKernels* const chosen = RasterKernelsFor(SimdLevelInUse());
    return *chosen;
}

} // namespace Platform

// The AVX2 form of the triangle row loops: eight pixels a register. Only the functions below the
// target switch use AVX2, and the table is used only on processors that report it.
#include "platform/direct3d/RasterKernels.h"

#include <algorithm>
#include <cstdint>
#include <immintrin.h>

namespace Platform
{

namespace
{

#include "platform/system/Avx2TargetOn.inl"

#include "platform/system/SimdAvx2.inl"
#include "platform/system/SimdVector.inl"

#include "platform/direct3d/RasterKernelsVector.inl"

#include "platform/system/LerpLanesAvx2.inl"

// The columns of a window of texels, two registers' worth.
constexpr int kWindow = 16;

void FilteredSpanAvx2(std::uint32_t* out, const std::uint32_t* texels, int width, int height, std::int32_t u,
                      std::int32_t du, std::int32_t v, std::int32_t dv, int n)
{
    const auto* base = reinterpret_cast<const int*>(texels);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // The positions less half a texel. Each texel's column and row are held inside the texture,
    // as the per-pixel fetch holds them.
    __m256i su = _mm256_add_epi32(_mm256_set1_epi32(u - 0x8000), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(du)));
    __m256i sv = _mm256_add_epi32(_mm256_set1_epi32(v - 0x8000), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(dv)));
    const __m256i stepU = _mm256_set1_epi32(du * 8);
    const __m256i stepV = _mm256_set1_epi32(dv * 8);
    const __m256i w = _mm256_set1_epi32(width);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i lastColumn = _mm256_set1_epi32(width - 1);
    const __m256i lastRow = _mm256_set1_epi32(height - 1);
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i beforeLastColumn = _mm256_set1_epi32(width - 2);
    const __m256i beforeLastRow = _mm256_set1_epi32(height - 2);
    const __m256i pairs = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    auto held = [&](__m256i i, __m256i last) { return _mm256_min_epi32(_mm256_max_epi32(i, zero), last); };
    // The left and right texels of eight pixels, each pair read at once from its row: the left
    // ones in the lower half of each result, the right ones in the upper.
    alignas(32) std::int32_t at[8];
    auto pairAt = [&](int lane, int offset) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + at[lane] + offset));
    };
    auto sideBySide = [&](int offset, __m256i& left, __m256i& right) {
        const __m256i low = _mm256_permutevar8x32_epi32(
            _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(pairAt(0, offset), pairAt(1, offset))),
                                    _mm_unpacklo_epi64(pairAt(2, offset), pairAt(3, offset)), 1),
            pairs);
        const __m256i high = _mm256_permutevar8x32_epi32(
            _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(pairAt(4, offset), pairAt(5, offset))),
                                    _mm_unpacklo_epi64(pairAt(6, offset), pairAt(7, offset)), 1),
            pairs);
        left = _mm256_permute2x128_si256(low, high, 0x20);
        right = _mm256_permute2x128_si256(low, high, 0x31);
    };
    // A row of a picture drawn near its size, slightly scaled or turned, reads from only a few
    // texel rows and a few neighbouring columns in each register. Its texels are then picked out
    // of a window of sixteen columns of each row, loaded whole, which costs far less than the
    // loads of each pixel's pairs. The window lies inside the texture, so reading it needs no
    // holding; the held columns and rows are what each lane picks.
    const bool windows = width >= kWindow;
    for (int i = 0; i < n; i += 8)
    {
        // Past the last pixel the lanes are neither read nor written.
        const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lanes);
        const __m256i x = _mm256_srai_epi32(su, 16);
        const __m256i y = _mm256_srai_epi32(sv, 16);
        __m256i p00, p10, p01, p11;
        // The columns and rows of the register's first and last live pixels bound all of its
        // pixels', since the positions change linearly.
        const std::int64_t lastLane = std::min(7, n - i - 1);
        const std::int64_t firstU = std::int64_t(u - 0x8000) + std::int64_t(i) * du;
        const std::int64_t firstV = std::int64_t(v - 0x8000) + std::int64_t(i) * dv;
        const std::int64_t xa = firstU >> 16, xb = (firstU + lastLane * du) >> 16;
        const std::int64_t ya = firstV >> 16, yb = (firstV + lastLane * dv) >> 16;
        const std::int64_t lowColumn = std::clamp<std::int64_t>(std::min(xa, xb), 0, width - 1);
        const std::int64_t highColumn = std::clamp<std::int64_t>(std::max(xa, xb) + 1, 0, width - 1);
        const std::int64_t topRow = std::min(ya, yb);
        const std::int64_t rows = std::max(ya, yb) - topRow;
        if (windows && rows <= 1 && highColumn - lowColumn < kWindow)
        {
            const std::int64_t left = std::min<std::int64_t>(lowColumn, width - kWindow);
            const __m256i leftColumn = _mm256_set1_epi32(static_cast<int>(left));
            const __m256i k0 = _mm256_sub_epi32(held(x, lastColumn), leftColumn);
            const __m256i k1 = _mm256_sub_epi32(held(_mm256_add_epi32(x, one), lastColumn), leftColumn);
            // Column k of the window, k in 0..15: of the first register's or the second's.
            auto pick = [&](__m256i a, __m256i b, __m256i k) {
                const __m256 second = _mm256_castsi256_ps(_mm256_slli_epi32(k, 28));
                const __m256 fromA = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(a, k));
                const __m256 fromB = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(b, k));
                return _mm256_castps_si256(_mm256_blendv_ps(fromA, fromB, second));
            };
            auto window = [&](std::int64_t row, __m256i& at0, __m256i& at1) {
                const int* from = base + std::clamp<std::int64_t>(row, 0, height - 1) * width + left;
                const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
                const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 8));
                at0 = pick(a, b, k0);
                at1 = pick(a, b, k1);
            };
            window(topRow, p00, p10);
            window(topRow + 1, p01, p11);
            if (rows == 1)
            {
                // The lanes a row further down take the rows one further down.
                __m256i q01, q11;
                window(topRow + 2, q01, q11);
                const __m256i down = _mm256_cmpgt_epi32(y, _mm256_set1_epi32(static_cast<int>(topRow)));
                p00 = _mm256_blendv_epi8(p00, p01, down);
                p10 = _mm256_blendv_epi8(p10, p11, down);
                p01 = _mm256_blendv_epi8(p01, q01, down);
                p11 = _mm256_blendv_epi8(p11, q11, down);
            }
        }
        else
        {
            // Pixels whose four texels all lie inside the texture need no holding: each pair of
            // neighbours is read with one load, which costs far less than the gathers. Lanes past
            // the last pixel read the first one's texels, which lie inside too.
            const __m256i outsideColumns =
                _mm256_or_si256(_mm256_cmpgt_epi32(zero, x), _mm256_cmpgt_epi32(x, beforeLastColumn));
            const __m256i outsideRows =
                _mm256_or_si256(_mm256_cmpgt_epi32(zero, y), _mm256_cmpgt_epi32(y, beforeLastRow));
            const __m256i outside = _mm256_and_si256(live, _mm256_or_si256(outsideColumns, outsideRows));
            if (_mm256_testz_si256(outside, outside))
            {
                __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(y, w), x);
                if (i + 8 > n)
                    index = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(index, zero), index, live);
                _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
                sideBySide(0, p00, p10);
                sideBySide(width, p01, p11);
            }
            else
            {
                const __m256i x0 = held(x, lastColumn);
                const __m256i x1 = held(_mm256_add_epi32(x, one), lastColumn);
                const __m256i row0 = _mm256_mullo_epi32(held(y, lastRow), w);
                const __m256i row1 = _mm256_mullo_epi32(held(_mm256_add_epi32(y, one), lastRow), w);
                p00 = _mm256_mask_i32gather_epi32(zero, base, _mm256_add_epi32(row0, x0), live, 4);
                p10 = _mm256_mask_i32gather_epi32(zero, base, _mm256_add_epi32(row0, x1), live, 4);
                p01 = _mm256_mask_i32gather_epi32(zero, base, _mm256_add_epi32(row1, x0), live, 4);
                p11 = _mm256_mask_i32gather_epi32(zero, base, _mm256_add_epi32(row1, x1), live, 4);
            }
        }
        __m256i fx = _mm256_and_si256(_mm256_srai_epi32(su, 8), byte);
        __m256i fy = _mm256_and_si256(_mm256_srai_epi32(sv, 8), byte);
        fx = _mm256_or_si256(fx, _mm256_slli_epi32(fx, 16));
        fy = _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16));
        const __m256i mixed = LerpLanes(LerpLanes(p00, p10, fx), LerpLanes(p01, p11, fx), fy);
        if (i + 8 <= n)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), mixed);
        else
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), live, mixed);
        su = _mm256_add_epi32(su, stepU);
        sv = _mm256_add_epi32(sv, stepV);
    }
}

// Eight pixels at a time, each texel's column and row held inside the texture and the texels
// gathered; the lanes past the last pixel are neither read nor written.
void NearestSpanAvx2(std::uint32_t* out, const std::uint32_t* texels, int width, int height, std::int32_t u,
                     std::int32_t du, std::int32_t v, std::int32_t dv, int n)
{
    const auto* base = reinterpret_cast<const int*>(texels);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i su = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(du)));
    __m256i sv = _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(dv)));
    const __m256i stepU = _mm256_set1_epi32(du * 8);
    const __m256i stepV = _mm256_set1_epi32(dv * 8);
    const __m256i w = _mm256_set1_epi32(width);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lastColumn = _mm256_set1_epi32(width - 1);
    const __m256i lastRow = _mm256_set1_epi32(height - 1);
    for (int i = 0; i < n; i += 8)
    {
        const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lanes);
        const __m256i x = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(su, 16), zero), lastColumn);
        const __m256i y = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(sv, 16), zero), lastRow);
        const __m256i texel =
            _mm256_mask_i32gather_epi32(zero, base, _mm256_add_epi32(_mm256_mullo_epi32(y, w), x), live, 4);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), live, texel);
        su = _mm256_add_epi32(su, stepU);
        sv = _mm256_add_epi32(sv, stepV);
    }
}

#include "platform/system/Avx2TargetOff.inl"

} // namespace

const RasterKernels& Avx2RasterKernels()
{
    static const RasterKernels kernels =
        MakeVectorRasterKernels<Avx2>(SimdLevel::kAvx2, FilteredSpanAvx2, NearestSpanAvx2);
    return kernels;
}

} // namespace Platform

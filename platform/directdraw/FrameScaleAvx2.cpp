// The AVX2 form of the scale's kernels: eight pixels a register. A group of eight output pixels
// of a frame scaled up reads at most eight neighbouring frame pixels, which are loaded at once
// and picked by index; only a group that reads wider (a frame scaled down) is gathered. Only the
// functions below the target switch use AVX2, and the table is used only on processors that
// report it.
#include "platform/directdraw/FrameScale.h"

#include <cstdint>
#include <immintrin.h>

namespace Platform
{

namespace
{

#include "platform/system/Avx2TargetOn.inl"

#include "platform/system/LerpLanesAvx2.inl"

__m256i Load(const void* p)
{
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

void ScaleAcrossAvx2(std::uint32_t* out, const std::uint32_t* row, const ScaleTaps& taps, int from, int to)
{
    const auto* base = reinterpret_cast<const int*>(row);
    for (int i = from; i < to; i += kScaleGroup)
    {
        const std::int32_t window = taps.window[i / kScaleGroup];
        __m256i a, b;
        if (window >= 0)
        {
            const __m256i pixels = Load(row + window);
            a = _mm256_permutevar8x32_epi32(pixels, Load(taps.firstAt.data() + i));
            b = _mm256_permutevar8x32_epi32(pixels, Load(taps.secondAt.data() + i));
        }
        else
        {
            a = _mm256_i32gather_epi32(base, Load(taps.first.data() + i), 4);
            b = _mm256_i32gather_epi32(base, Load(taps.second.data() + i), 4);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), LerpLanes(a, b, Load(taps.weight.data() + i)));
    }
}

// The pixels [i, n) of the row, through a register of their own, neither read nor written past n.
void MixLast(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, int i, int n, __m256i f2)
{
    const __m256i live =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i a = _mm256_maskload_epi32(reinterpret_cast<const int*>(upper + i), live);
    const __m256i b = _mm256_maskload_epi32(reinterpret_cast<const int*>(lower + i), live);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), live, LerpLanes(a, b, f2));
}

void MixRowsAvx2(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, int n, std::uint32_t f)
{
    const __m256i f2 = _mm256_set1_epi32(static_cast<int>(f | (f << 16)));
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), LerpLanes(Load(upper + i), Load(lower + i), f2));
    if (i < n)
        MixLast(out, upper, lower, i, n, f2);
}

#include "platform/system/Avx2TargetOff.inl"

} // namespace

const FrameScaleKernels& Avx2FrameScaleKernels()
{
    static const FrameScaleKernels kernels = {SimdLevel::kAvx2, ScaleAcrossAvx2, MixRowsAvx2};
    return kernels;
}

} // namespace Platform

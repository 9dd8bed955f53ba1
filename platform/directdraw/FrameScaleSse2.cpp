// The SSE2 form of the scale's kernels: four pixels a register, the taps of a row read one pixel
// at a time (SSE2 has no way to pick lanes by index).
#include "platform/directdraw/FrameScale.h"

#include <cstdint>
#include <emmintrin.h>

namespace Platform
{

namespace
{

// Per 16-bit lane (a (256 - f) + b f) >> 8 with a weight f (0..255, in both halves of each lane):
// every product and sum fits 16 bits, so it is the reference's arithmetic.
__m128i LerpLanes(__m128i a, __m128i b, __m128i f2)
{
    const __m128i if2 = _mm_sub_epi32(_mm_set1_epi32(0x01000100), f2);
    const __m128i rbMask = _mm_set1_epi32(0xFF00FF);
    const __m128i rb = _mm_and_si128(
        _mm_srli_epi32(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(a, rbMask), if2),
                                     _mm_mullo_epi16(_mm_and_si128(b, rbMask), f2)),
                       8),
        rbMask);
    const __m128i ag = _mm_and_si128(
        _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(a, 8), if2), _mm_mullo_epi16(_mm_srli_epi16(b, 8), f2)),
        _mm_set1_epi32(static_cast<int>(0xFF00FF00)));
    return _mm_or_si128(rb, ag);
}

__m128i Pick(const std::uint32_t* row, const std::int32_t* at)
{
    return _mm_setr_epi32(static_cast<int>(row[at[0]]), static_cast<int>(row[at[1]]), static_cast<int>(row[at[2]]),
                          static_cast<int>(row[at[3]]));
}

void ScaleAcrossSse2(std::uint32_t* out, const std::uint32_t* row, const ScaleTaps& taps, int from, int to)
{
    const std::int32_t* first = taps.first.data();
    const std::int32_t* second = taps.second.data();
    int i = from;
    for (; i + 4 <= to; i += 4)
    {
        const __m128i f2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps.weight.data() + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), LerpLanes(Pick(row, first + i), Pick(row, second + i), f2));
    }
    for (; i < to; ++i)
    {
        const __m128i f2 = _mm_cvtsi32_si128(static_cast<int>(taps.weight[i]));
        out[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(LerpLanes(
            _mm_cvtsi32_si128(static_cast<int>(row[first[i]])), _mm_cvtsi32_si128(static_cast<int>(row[second[i]])), f2)));
    }
}

void MixRowsSse2(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, int n, std::uint32_t f)
{
    const __m128i f2 = _mm_set1_epi32(static_cast<int>(f | (f << 16)));
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         LerpLanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + i)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + i)), f2));
    for (; i < n; ++i)
        out[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(LerpLanes(
            _mm_cvtsi32_si128(static_cast<int>(upper[i])), _mm_cvtsi32_si128(static_cast<int>(lower[i])), f2)));
}

} // namespace

const FrameScaleKernels& Sse2FrameScaleKernels()
{
    static const FrameScaleKernels kernels = {SimdLevel::kSse2, ScaleAcrossSse2, MixRowsSse2};
    return kernels;
}

} // namespace Platform

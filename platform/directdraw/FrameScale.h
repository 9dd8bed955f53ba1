// The filtered scale of a presented frame into its place in a window, in two passes that give the
// 3D stand-in's filtered span's pixels to the bit: each frame row that the output rows read is
// first scaled across (every output column mixing the two frame pixels around its centre), then
// every output row mixes the two scaled rows around it. The filtered span mixes each pixel's four
// texels in the same order (across, then down), so the two passes are its arithmetic, only with
// each scaled row made once instead of for every output row that reads it. Which frame pixels
// each output column and row reads, and by how much, is worked out once per frame size and place
// size. Each kernel has a plain C++ reference and SSE2 and AVX2 forms that give exactly its
// pixels; the level in use is the one Platform::SimdLevelInUse names.
#pragma once

#include "platform/system/Simd.h"

#include <cstdint>
#include <vector>

namespace Platform
{

// The output pixels the vector forms take at once; the taps are padded to a whole number of them.
inline constexpr int kScaleGroup = 8;

// The two taps of every output pixel along one side of the place (counted from its start), as
// the filtered span positions them: the pixel at (i + 1/2) frameSide / placeSide - 1/2 in 16.16,
// between frame pixels first[i] and second[i] (held inside the frame), weight[i] / 256 of the way
// to the second, kept twice (in both 16-bit halves) for the vector forms.
struct ScaleTaps
{
    int frameSide = 0;
    int placeSide = 0;
    std::vector<std::int32_t> first;
    std::vector<std::int32_t> second;
    std::vector<std::uint32_t> weight;
    // Per group of kScaleGroup output pixels: the first of kScaleGroup frame pixels, inside the
    // frame, that hold both taps of each of the group's pixels, or -1 where they do not (a frame
    // scaled down, or narrower than a group); firstAt and secondAt then count the taps from it.
    std::vector<std::int32_t> window;
    std::vector<std::int32_t> firstAt;
    std::vector<std::int32_t> secondAt;

    int Padded() const { return static_cast<int>(first.size()); }
};

ScaleTaps MakeScaleTaps(int frameSide, int placeSide);

struct FrameScaleKernels
{
    SimdLevel level;
    // The output pixels [from, to) of a frame row scaled across (both multiples of kScaleGroup,
    // to at most the taps' padded size): out[i] mixes row[first[i]] and row[second[i]] by
    // weight[i], per channel (a (256 - w) + b w) >> 8.
    void (*scaleAcross)(std::uint32_t* out, const std::uint32_t* row, const ScaleTaps& taps, int from, int to);
    // out[i] = per channel (upper[i] (256 - f) + lower[i] f) >> 8, f in 0..255.
    void (*mixRows)(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, int n,
                    std::uint32_t f);
};

// The table in use.
const FrameScaleKernels& FrameScale();
// The table of one level, for tests and benchmarks; null when the processor cannot run it.
const FrameScaleKernels* FrameScaleKernelsFor(SimdLevel level);
const FrameScaleKernels& ScalarFrameScaleKernels();
const FrameScaleKernels& Sse2FrameScaleKernels();
const FrameScaleKernels& Avx2FrameScaleKernels();

} // namespace Platform

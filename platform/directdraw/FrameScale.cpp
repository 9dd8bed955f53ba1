// The taps of a scaled side, the reference form of the scale's kernels, and the choice of the
// table in use.
#include "platform/directdraw/FrameScale.h"

#include "platform/direct3d/TriangleRaster.h"

#include <algorithm>

namespace Platform
{

ScaleTaps MakeScaleTaps(int frameSide, int placeSide)
{
    ScaleTaps taps;
    taps.frameSide = frameSide;
    taps.placeSide = placeSide;
    if (frameSide <= 0 || placeSide <= 0)
        return taps;
    // The step and first position as the filtered span is given them: the step rounded down in
    // 16.16, the first pixel half a step in.
    const auto step = static_cast<std::int32_t>((static_cast<long long>(frameSide) << 16) / placeSide);
    const int padded = (placeSide + kScaleGroup - 1) / kScaleGroup * kScaleGroup;
    taps.first.resize(padded);
    taps.second.resize(padded);
    taps.weight.resize(padded);
    for (int i = 0; i < padded; ++i)
    {
        // Past the place the last pixel's taps are repeated: the padding reads inside the frame.
        const int at = std::min(i, placeSide - 1);
        const std::int64_t position = static_cast<std::int64_t>(step / 2) + static_cast<std::int64_t>(at) * step - 0x8000;
        const std::int64_t pixel = position >> 16;
        taps.first[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(pixel, 0, frameSide - 1));
        taps.second[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(pixel + 1, 0, frameSide - 1));
        const auto w = static_cast<std::uint32_t>((position >> 8) & 0xFF);
        taps.weight[i] = w | (w << 16);
    }
    const int groups = padded / kScaleGroup;
    taps.window.assign(groups, -1);
    taps.firstAt.assign(padded, 0);
    taps.secondAt.assign(padded, 0);
    if (frameSide < kScaleGroup)
        return taps;
    for (int g = 0; g < groups; ++g)
    {
        // The taps only grow along the side: the group's first and last bound all of its own.
        const int from = g * kScaleGroup;
        const int window = std::min(taps.first[from], frameSide - kScaleGroup);
        if (taps.second[from + kScaleGroup - 1] - window >= kScaleGroup)
            continue;
        taps.window[g] = window;
        for (int i = from; i < from + kScaleGroup; ++i)
        {
            taps.firstAt[i] = taps.first[i] - window;
            taps.secondAt[i] = taps.second[i] - window;
        }
    }
    return taps;
}

namespace
{

void ScaleAcross(std::uint32_t* out, const std::uint32_t* row, const ScaleTaps& taps, int from, int to)
{
    for (int i = from; i < to; ++i)
        out[i] = LerpPixel(row[taps.first[i]], row[taps.second[i]], taps.weight[i] & 0xFFFF);
}

void MixRows(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, int n, std::uint32_t f)
{
    for (int i = 0; i < n; ++i)
        out[i] = LerpPixel(upper[i], lower[i], f);
}

} // namespace

const FrameScaleKernels& ScalarFrameScaleKernels()
{
    static const FrameScaleKernels kernels = {SimdLevel::kScalar, ScaleAcross, MixRows};
    return kernels;
}

const FrameScaleKernels* FrameScaleKernelsFor(SimdLevel level)
{
    if (level > BestSimdLevel())
        return nullptr;
    switch (level)
    {
    case SimdLevel::kScalar:
        return &ScalarFrameScaleKernels();
    case SimdLevel::kSse2:
        return &Sse2FrameScaleKernels();
    case SimdLevel::kAvx2:
        return &Avx2FrameScaleKernels();
    }
    return &ScalarFrameScaleKernels();
}

const FrameScaleKernels& FrameScale()
{
    static const FrameScaleKernels* const chosen = FrameScaleKernelsFor(SimdLevelInUse());
    return *chosen;
}

} // namespace Platform

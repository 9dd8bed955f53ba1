// The scale of presented frames: its two passes at every instruction level, and the scale of a
// frame on the drawing threads, give the 3D stand-in's filtered span's pixels to the bit.
#include "platform/direct3d/RasterKernels.h"
#include "platform/direct3d/SceneBands.h"
#include "platform/directdraw/FrameScale.h"
#include "platform/directdraw/FramePresenter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

using namespace Platform;

struct Size
{
    int frameWidth, frameHeight, outputWidth, outputHeight;
};

// Frame and output sizes: the game's 800 x 600 full screen on a 1280 x 1024 desktop and on a wide
// one, a frame scaled up by odd ratios, one scaled down (its groups read too wide a window), one
// narrower than a group, and one shown at its size.
const Size kSizes[] = {
    {800, 600, 1280, 1024}, {800, 600, 1920, 1080}, {40, 30, 67, 53}, {40, 30, 27, 19},
    {5, 3, 29, 17},         {64, 48, 64, 48},       {300, 200, 301, 201},
};

PresentedFrame TestFrame(int width, int height)
{
    PresentedFrame frame;
    frame.width = width;
    frame.height = height;
    for (int i = 0; i < width * height; ++i)
        frame.pixels.push_back(static_cast<std::uint32_t>(i * 2654435761u) | 0xFF000000u);
    return frame;
}

// The frame scaled into its place as the presenter scaled it before it had passes of its own:
// every output row by the filtered span, from its own position.
std::vector<std::uint32_t> SpanScaled(const PresentedFrame& frame, const FramePlace& placed, int outputWidth,
                                      int outputHeight)
{
    std::vector<std::uint32_t> out(static_cast<std::size_t>(outputWidth) * outputHeight, 0);
    const auto du = static_cast<std::int32_t>((static_cast<long long>(frame.width) << 16) / placed.width);
    const auto dv = static_cast<std::int32_t>((static_cast<long long>(frame.height) << 16) / placed.height);
    for (int y = 0; y < placed.height; ++y)
        ScalarRasterKernels().filteredSpan(out.data() + static_cast<std::size_t>(placed.y + y) * outputWidth +
                                               placed.x,
                                           frame.pixels.data(), frame.width, frame.height, du / 2, du,
                                           dv / 2 + y * dv, 0, placed.width);
    return out;
}

int Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    int wrong = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        wrong += a[i] != b[i];
    return wrong;
}

TEST(FrameScale, EveryLevelsPassesGiveTheFilteredSpansPixels)
{
    for (SimdLevel level : {SimdLevel::kScalar, SimdLevel::kSse2, SimdLevel::kAvx2})
    {
        const FrameScaleKernels* kernels = FrameScaleKernelsFor(level);
        if (kernels == nullptr)
            continue;
        for (const Size& s : kSizes)
        {
            SCOPED_TRACE(::testing::Message() << SimdLevelName(level) << ": " << s.frameWidth << " x "
                                              << s.frameHeight << " into " << s.outputWidth << " x "
                                              << s.outputHeight);
            const PresentedFrame frame = TestFrame(s.frameWidth, s.frameHeight);
            const FramePlace placed = PlaceFrame(s.frameWidth, s.frameHeight, s.outputWidth, s.outputHeight);
            const ScaleTaps across = MakeScaleTaps(frame.width, placed.width);
            const ScaleTaps down = MakeScaleTaps(frame.height, placed.height);
            std::vector<std::uint32_t> out(static_cast<std::size_t>(s.outputWidth) * s.outputHeight, 0);
            std::vector<std::uint32_t> upper(across.Padded()), lower(across.Padded());
            for (int y = 0; y < placed.height; ++y)
            {
                kernels->scaleAcross(upper.data(), frame.pixels.data() + down.first[y] * frame.width, across, 0,
                                     across.Padded());
                kernels->scaleAcross(lower.data(), frame.pixels.data() + down.second[y] * frame.width, across, 0,
                                     across.Padded());
                kernels->mixRows(out.data() + static_cast<std::size_t>(placed.y + y) * s.outputWidth + placed.x,
                                 upper.data(), lower.data(), placed.width, down.weight[y] & 0xFFFF);
            }
            EXPECT_EQ(Differing(out, SpanScaled(frame, placed, s.outputWidth, s.outputHeight)), 0);
        }
    }
}

// Cut into bands on several threads, and on the calling one alone, the frame comes out the same.
TEST(FrameScale, AFrameScaledInBandsIsTheFilteredSpansPicture)
{
    for (int threads : {1, 4})
    {
        Direct3DImpl::SetBandThreads(threads);
        for (const Size& s : {kSizes[0], kSizes[1], kSizes[6]})
        {
            SCOPED_TRACE(::testing::Message() << threads << " threads, " << s.outputWidth << " x " << s.outputHeight);
            const PresentedFrame frame = TestFrame(s.frameWidth, s.frameHeight);
            const FramePlace placed = PlaceFrame(s.frameWidth, s.frameHeight, s.outputWidth, s.outputHeight);
            std::vector<std::uint32_t> out(static_cast<std::size_t>(s.outputWidth) * s.outputHeight, 0);
            const FramePart written = ScaleFramePart(frame, placed, FramePart{0, 0, frame.width, frame.height},
                                                     out.data(), s.outputWidth);
            EXPECT_EQ(written.width * written.height, placed.width * placed.height);
            EXPECT_EQ(Differing(out, SpanScaled(frame, placed, s.outputWidth, s.outputHeight)), 0);
        }
    }
    Direct3DImpl::SetBandThreads(0);
}

} // namespace

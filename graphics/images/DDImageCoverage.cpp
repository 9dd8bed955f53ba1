// The display image's coverage fill: spans blended in one colour through a coverage mask. The
// screen image in 3D mode fills an image of the spans' box and blits it through the renderer;
// every other display image blends straight into its locked surface.
#include "graphics/display/DDInterface.h"
#include "graphics/images/DDImage.h"
#include "graphics/images/SurfaceAccess.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace Vesk
{

void DDImage::FillSpansWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                    const unsigned char* coverage, int coverX, int coverY, int coverWidth,
                                    int coverHeight)
{
    if (spans == nullptr || count <= 0)
        return;
    if (!DrawsThrough3D())
    {
        SurfaceFillSpansWithCoverage(spans, count, color, coverage, coverX, coverY, coverWidth, coverHeight);
        return;
    }
    // The spans are filled into an image of their bounding box, which is then blitted.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int i = 0; i < count; ++i)
    {
        left = std::min(left, spans[i].mX);
        right = std::max(right, spans[i].mX + spans[i].mWidth - 1);
        top = std::min(top, spans[i].mY);
        bottom = std::max(bottom, spans[i].mY);
    }
    // Only the part on this image can show; a box of no pixels draws nothing. The caller's spans
    // are left as they were: the moved ones are a copy.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, mWidth - 1);
    bottom = std::min(bottom, mHeight - 1);
    if (left > right || top > bottom)
        return;
    std::vector<Span> moved(spans, spans + count);
    for (Span& span : moved)
    {
        span.mX -= left;
        span.mY -= top;
    }
    MemoryImage box(mApp);
    box.Create(right - left + 1, bottom - top + 1);
    box.FillSpansWithCoverage(moved.data(), count, color, drawMode, coverage, coverX - left, coverY - top,
                              coverWidth, coverHeight);
    Blit(&box, left, top, Rect<int>(0, 0, box.mWidth, box.mHeight), Color::White, drawMode);
}

namespace
{

// The coverage fill's blend of one pixel: each field mixed with the packed colour by a / 256.
template <typename Pixel>
void CoverRow(Pixel* row, const unsigned char* mask, int first, int end, std::uint32_t packed,
              std::uint32_t alpha, const std::uint32_t (&masks)[3])
{
    for (int x = first; x < end; ++x)
    {
        const std::uint32_t a = ((static_cast<std::uint32_t>(mask[x]) + 1) * alpha) >> 8;
        const std::uint32_t d = row[x];
        std::uint32_t out = 0;
        for (std::uint32_t m : masks)
            out |= (((d & m) * (256 - a) + (packed & m) * a) >> 8) & m;
        row[x] = static_cast<Pixel>(out);
    }
}

} // namespace

void DDImage::SurfaceFillSpansWithCoverage(const Span* spans, int count, const Color& color,
                                           const unsigned char* coverage, int coverX, int coverY,
                                           int coverWidth, int coverHeight)
{
    if (coverage == nullptr)
        return;
    {
        LockedSurface s(*this, false);
        if (!s.Locked())
            return;
        // The draw mode is not used: every surface is blended normally. Another depth draws
        // nothing, but the memory copies still go.
        if (s.ok)
        {
            const ColorParts c(color);
            std::uint32_t packed =
                ((c.r * s.R) >> 8 & s.R) | ((c.g * s.G) >> 8 & s.G) | ((c.b * s.B) >> 8 & s.B);
            if (s.depth == 16)
                packed &= 0xFFFF;
            const std::uint32_t masks[3] = {s.R, s.G, s.B};
            for (int i = 0; i < count; ++i)
            {
                const Span& span = spans[i];
                const int y = span.mY;
                // Pixels outside the surface or the coverage mask are not drawn: neither is read
                // or written past its end.
                if (y < 0 || y >= s.height || y < coverY || y - coverY >= coverHeight)
                    continue;
                const int first = std::max({span.mX, 0, coverX});
                const int end = static_cast<int>(
                    std::min<long long>({static_cast<long long>(span.mX) + span.mWidth, s.width,
                                         static_cast<long long>(coverX) + coverWidth}));
                const unsigned char* mask =
                    coverage + static_cast<std::ptrdiff_t>(y - coverY) * coverWidth - coverX;
                if (s.depth == 16)
                    CoverRow(s.Row<std::uint16_t>(y), mask, first, end, packed, c.a, masks);
                else
                    CoverRow(s.Row<std::uint32_t>(y), mask, first, end, packed, c.a, masks);
            }
        }
    }
    SurfaceChanged();
}

} // namespace Vesk

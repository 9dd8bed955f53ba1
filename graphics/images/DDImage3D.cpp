// The display image's draws that take the Direct3D renderer while it is the screen image of a
// display in 3D mode: fractional, rotated and stretched blits and the coverage fill. Off the 3D
// path they draw as the memory image draws.
#include "graphics/display/DDInterface.h"
#include "graphics/images/DDImage.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace Vesk
{

// Chooses among three outcomes by how much of the destination survives the clip. A null source
// draws nothing.
void DDImage::BlitAtFloat(Image* source, float x, float y, const Rect<int>& srcRect, const Rect<int>& clip,
                          const Color& color, int drawMode)
{
    if (source == nullptr)
        return;
    // Set before the route is chosen, so the source is marked on both paths; the rotated and
    // stretched draws here mark it only on the 3D path.
    source->mDrawn = true;
    if (!DrawsThrough3D())
    {
        // The qualified name bypasses virtual dispatch; a plain call would come straight back into
        // this override and recurse without end.
        MemoryImage::BlitAtFloat(source, x, y, srcRect, clip, color, drawMode);
        return;
    }
    // The size comes from srcRect, since this draw never scales. With a clip from 0 to 100, a 20
    // wide source at x 10.5 keeps its full width and takes the plain blit; at x 90.5 only 9.5
    // remains, so the clipping path runs.
    const Rect<double> dest(x, y, srcRect.width, srcRect.height);
    const Rect<double> visible = dest.Intersection(Rect<double>(clip.x, clip.y, clip.width, clip.height));
    // Wholly inside: a plain filtered blit; partly: through the clipping path; outside: nothing.
    if (visible.width == dest.width && visible.height == dest.height)
        mDDInterface->renderer->Blit(source, x, y, srcRect, color, drawMode, kFilterLinear);
    else if (visible.width != 0 && visible.height != 0)
        mDDInterface->renderer->BlitAtFloat(source, x, y, srcRect, clip, color, drawMode);
}

void DDImage::BlitRotated(Image* source, float x, float y, const Rect<int>& srcRect, const Rect<int>& clip,
                          const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    if (source == nullptr)
        return;
    if (!DrawsThrough3D())
    {
        MemoryImage::BlitRotated(source, x, y, srcRect, clip, color, drawMode, angle, centerX, centerY);
        return;
    }
    source->mDrawn = true;
    CheckAlpha();
    // The renderer takes the centre before the angle, the reverse of this method's own order; all
    // three are numbers, so a swap would compile silently.
    mDDInterface->renderer->BlitRotated(source, x, y, srcRect, clip, color, drawMode, centerX, centerY,
                                        angle);
}

void DDImage::BlitStretched(Image* source, const Rect<int>& destRect, const Rect<int>& srcRect,
                            const Rect<int>& clip, const Color& color, int drawMode, bool fastStretch)
{
    if (source == nullptr)
        return;
    if (!DrawsThrough3D())
    {
        MemoryImage::BlitStretched(source, destRect, srcRect, clip, color, drawMode, fastStretch);
        return;
    }
    source->mDrawn = true;
    CheckAlpha();
    // The last argument selects mirroring: false here, true in BlitStretchedMirrored, which
    // otherwise makes the same call.
    mDDInterface->renderer->BlitStretched(source, destRect, srcRect, clip, color, drawMode, fastStretch,
                                          false);
}

void DDImage::BlitStretchedMirrored(Image* source, const Rect<int>& destRect, const Rect<int>& srcRect,
                                    const Rect<int>& clip, const Color& color, int drawMode, bool fastStretch)
{
    if (source == nullptr)
        return;
    if (!DrawsThrough3D())
    {
        MemoryImage::BlitStretchedMirrored(source, destRect, srcRect, clip, color, drawMode, fastStretch);
        return;
    }
    source->mDrawn = true;
    CheckAlpha();
    mDDInterface->renderer->BlitStretched(source, destRect, srcRect, clip, color, drawMode, fastStretch,
                                          true);
}

void DDImage::FillSpansWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                    const unsigned char* coverage, int coverX, int coverY, int coverWidth,
                                    int coverHeight)
{
    if (spans == nullptr || count <= 0)
        return;
    if (!DrawsThrough3D())
    {
        MemoryImage::FillSpansWithCoverage(spans, count, color, drawMode, coverage, coverX, coverY,
                                           coverWidth, coverHeight);
        return;
    }
    // The spans are filled into an image of their bounding box, which is then blitted.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int i = 0; i < count; ++i)
    {
        left = std::min(left, spans[i].mX);
        // The right and bottom edges are inclusive: a span at 5 of width 3 ends at 7. A lone span
        // of width 0 gives right 4 against left 5 and is rejected below as an empty box.
        right = std::max(right, spans[i].mX + spans[i].mWidth - 1);
        top = std::min(top, spans[i].mY);
        bottom = std::max(bottom, spans[i].mY);
    }
    // Only the part on this image can show; a box of no pixels draws nothing.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, mWidth - 1);
    bottom = std::min(bottom, mHeight - 1);
    if (left > right || top > bottom)
        return;
    // The caller's spans are const, so a copy is moved into box coordinates. Clamping shrank the
    // box but not the spans: one starting at -4 still starts at -4 when left is 0, so the fill
    // relies on the box's own clipping.
    std::vector<Span> moved(spans, spans + count);
    for (Span& span : moved)
    {
        span.mX -= left;
        span.mY -= top;
    }
    MemoryImage box(mApp);
    // Plus one because both edges are inclusive: columns 8 to 14 make a box 7 wide.
    box.Create(right - left + 1, bottom - top + 1);
    // The mask origin moves by the same offset as the spans, so each pixel keeps its coverage
    // value: with left 8, a span at 10 and a mask at 6 become 2 and -2, still 4 apart.
    box.FillSpansWithCoverage(moved.data(), count, color, drawMode, coverage, coverX - left, coverY - top,
                              coverWidth, coverHeight);
    // White, because the box already holds the requested colour and tinting again would apply it
    // twice.
    Blit(&box, left, top, Rect<int>(0, 0, box.mWidth, box.mHeight), Color::White, drawMode);
}

} // namespace Vesk

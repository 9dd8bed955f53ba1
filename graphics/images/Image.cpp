// The image base: copying, cels, the animation record and the operations' default bodies.
#include "graphics/images/Image.h"

#include <algorithm>
#include <atomic>

namespace Vesk
{

// Turns an animation's settings into a play order, a delay for each step and a total time, and
// gives images their copying and fallback drawing. Compute relies on SetPerFrameDelay and must run
// again after the frame map or delays change, since the totals are stored. Most drawing bodies do
// nothing, while outlines and spans are reduced to virtual FillRect calls, so a subclass that
// overrides FillRect gets both.
void AnimInfo::SetPerFrameDelay(int index, int delay)
{
    if (index < 0)
        return;
    if (static_cast<int>(mPerFrameDelay.size()) < index + 1)
        mPerFrameDelay.resize(index + 1, 0);
    mPerFrameDelay[index] = delay;
}

void AnimInfo::Compute(int celCount, int beginDelay, int endDelay)
{
    mNumFrames = std::max(celCount, 1);
    mFrameDelay = std::max(mFrameDelay, 1);

    // The map is rebuilt from scratch, so repeated calls do not lengthen it. Four cels give 0, 1,
    // 2, 3, 2, 1, six frames; two give just 0, 1.
    if (mKind == ANIM_PINGPONG && mNumFrames > 1)
    {
        // Forward through every cel, then back without repeating either end.
        mFrameMap.clear();
        for (int i = 0; i < celCount; ++i)
            mFrameMap.push_back(i);
        for (int i = celCount - 2; i >= 1; --i)
            mFrameMap.push_back(i);
    }
    // A map decides the frame count for the other kinds too, overriding the cel count.
    if (!mFrameMap.empty())
        mNumFrames = static_cast<int>(mFrameMap.size());

    // These come after the frame count is settled, because the end delay belongs to the last step
    // played, not the last cel. With a single frame, the end delay replaces the begin delay.
    if (beginDelay > 0)
        SetPerFrameDelay(0, beginDelay);
    if (endDelay > 0)
        SetPerFrameDelay(mNumFrames - 1, endDelay);

    if (!mPerFrameDelay.empty())
    {
        // Extra delays are cut and missing ones become 0, which the loop replaces with the frame
        // delay. Three frames at delay 10 with a begin delay of 50 become 50, 10, 10, total 70.
        mPerFrameDelay.resize(mNumFrames, 0);
        mTotalAnimTime = 0;
        for (int& delay : mPerFrameDelay)
        {
            if (delay < 1)
                delay = mFrameDelay;
            mTotalAnimTime += delay;
        }
    }
    else
    {
        mTotalAnimTime = mNumFrames * mFrameDelay;
    }

    if (!mFrameMap.empty())
        mFrameMap.resize(mNumFrames, 0);
}

Image::Image(const Image& other)
    : mWidth(other.mWidth), mHeight(other.mHeight), mNumRows(other.mNumRows), mNumCols(other.mNumCols)
{
    if (other.mAnimInfo)
        mAnimInfo = std::make_unique<AnimInfo>(*other.mAnimInfo);
}

namespace
{
std::atomic<std::uint64_t> gImagesDestroyed{0};
}

Image::~Image()
{
    // Relaxed order is enough for a bare count: no increment is lost between threads, but no other
    // memory is synchronised by it.
    gImagesDestroyed.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t Image::DestroyedCount()
{
    return gImagesDestroyed.load(std::memory_order_relaxed);
}

// The size stays as it was, and an existing animation is dropped when the other image has none.
// The pointer must not be null.
void Image::CopyCelsFrom(const Image* other)
{
    mNumRows = other->mNumRows;
    mNumCols = other->mNumCols;
    mAnimInfo = other->mAnimInfo ? std::make_unique<AnimInfo>(*other->mAnimInfo) : nullptr;
}

bool Image::FillPolygon(const Point*, int, const Rect<int>*, const Color&, int, int, int, bool)
{
    return false;
}

void Image::FillRect(const Rect<int>&, const Color&, int) {}

void Image::DrawRectOutline(const Rect<int>& rect, const Color& color, int drawMode)
{
    FillRect(Rect<int>(rect.x, rect.y, rect.width + 1, 1), color, drawMode);
    FillRect(Rect<int>(rect.x, rect.y + rect.height, rect.width + 1, 1), color, drawMode);
    // The sides skip the rows already filled, so blending does not hit a corner twice. For x 10, y
    // 20, width 5, height 4, the rows are 20 and 24 and the sides cover 21 to 23.
    FillRect(Rect<int>(rect.x, rect.y + 1, 1, rect.height - 1), color, drawMode);
    FillRect(Rect<int>(rect.x + rect.width, rect.y + 1, 1, rect.height - 1), color, drawMode);
}

void Image::ClearRect(const Rect<int>&) {}

void Image::DrawLine(double, double, double, double, const Color&, int) {}

void Image::DrawLineSmooth(double, double, double, double, const Color&, int) {}

// Spans that overlap are blended once for each span.
void Image::FillSpans(const Span* spans, int count, const Color& color, int drawMode)
{
    for (int i = 0; i < count; ++i)
        FillRect(Rect<int>(spans[i].mX, spans[i].mY, spans[i].mWidth, 1), color, drawMode);
}

void Image::FillSpansWithCoverage(const Span*, int, const Color&, int, const unsigned char*, int, int, int,
                                  int)
{
}

void Image::Blit(Image*, int, int, const Rect<int>&, const Color&, int) {}

void Image::BlitAtFloat(Image*, float, float, const Rect<int>&, const Rect<int>&, const Color&, int) {}

void Image::BlitRotated(Image*, float, float, const Rect<int>&, const Rect<int>&, const Color&, int, double,
                        float, float)
{
}

void Image::BlitStretched(Image*, const Rect<int>&, const Rect<int>&, const Rect<int>&, const Color&, int,
                          bool)
{
}

void Image::BlitWithMatrix(Image*, float, float, const Matrix3&, const Rect<int>&, const Color&, int,
                           const Rect<int>&, int)
{
}

void Image::BlitTriangles(Image*, const TriVertex*, int, const Rect<int>&, const Color&, int, float, float,
                          int, int)
{
}

// MemoryImage does not override the mirrored blits, so on a plain memory image they draw nothing.
void Image::BlitMirrored(Image*, int, int, const Rect<int>&, const Color&, int) {}

void Image::BlitStretchedMirrored(Image*, const Rect<int>&, const Rect<int>&, const Rect<int>&, const Color&,
                                  int, bool)
{
}

} // namespace Vesk

// FRect's rectangle operations.
#include "engine/core/FRect.h"

#include <algorithm>

// Edges 10, 20, 110, 70 at scale 0.5 give (5, 10, 50, 25).
FRect FRect::FromEdges(float left, float top, float right, float bottom, float scale)
{
    return FRect(left * scale, top * scale, (right - left) * scale, (bottom - top) * scale);
}

FRect FRect::Union(const FRect& a, const FRect& b)
{
    // An all-zero rectangle is not skipped: joined with (10, 10, 5, 5) it gives (0, 0, 15, 15).
    double left = std::min(a.x, b.x);
    double top = std::min(a.y, b.y);
    double right = std::max(a.x + a.width, b.x + b.width);
    double bottom = std::max(a.y + a.height, b.y + b.height);
    return FRect(left, top, right - left, bottom - top);
}

FRect FRect::Intersect(const FRect& a, const FRect& b)
{
    double left = std::max(a.x, b.x);
    double top = std::max(a.y, b.y);
    double right = std::min(a.x + a.width, b.x + b.width);
    double bottom = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that only touch share nothing: spans 0..10 and 10..15 give left 10 and right 10.
    if (right - left <= 0.0 || bottom - top <= 0.0)
        return FRect();
    return FRect(left, top, right - left, bottom - top);
}

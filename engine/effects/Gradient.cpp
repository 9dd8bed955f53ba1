// The Color forms of the gradients' easing.
#include "engine/effects/Gradient.h"

namespace
{

// a + (b - a) × factor per channel, the sum through Color's clamped addition.
Color Blend(const Color& a, const Color& b, float factor)
{
    Color step((b.r - a.r) * factor, (b.g - a.g) * factor, (b.b - a.b) * factor, (b.a - a.a) * factor);
    return a + step;
}

} // namespace

Color Lerp(const Color& a, const Color& b, float t)
{
    return Blend(a, b, t);
}

Color InterpolateSine(const Color& from, const Color& to, float t)
{
    if (t == 1.0f)
        return to;
    if (t == 0.0f)
        return from;
    return Blend(from, to, SinF(t * kPiF * 0.5f));
}

Color SmoothStep(const Color& start, const Color& end, float t)
{
    if (t == 1.0f)
        return end;
    if (t == 0.0f)
        return start;
    return Blend(start, end, (SinF(t * kPiF - kPiF / 2.0f) + 1.0f) * 0.5f);
}

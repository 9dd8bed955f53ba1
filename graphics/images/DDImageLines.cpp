// Lines straight into a display image's locked surface: the plain line by integer error
// stepping (normal and additive), and the two-pixel-wide anti-aliased line with 16.16
// fixed-point coverage (normal, and additive with the coverage scaling what is added). Pixels
// outside the surface are never written.
#include "graphics/images/PixelBlend.h"
#include "graphics/images/SurfaceAccess.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace Vesk
{

namespace
{

constexpr double kFixedOne = 65536.0; // 1.0 in 16.16 fixed point
constexpr std::int64_t kFixedFraction = 0xFFFF;

// Rounds to the nearest integer (ties to even, as the processor does); values beyond the int
// range give its ends and NaN gives 0.
std::int64_t RoundToInt(double v)
{
    if (!(v == v))
        return 0;
    double limit = static_cast<double>(std::numeric_limits<int>::max());
    return static_cast<std::int64_t>(std::nearbyint(std::fmax(-limit, std::fmin(limit, v))));
}

// A line's stepping, settled once: the start pixel, the error terms and the integer limits.
struct LineSteps
{
    bool majorX;
    int major, minor; // the start pixel's major and minor coordinate
    int minorStep;    // +1 or -1
    long long east, northEast, error;
    long long lastMajor;           // the last major coordinate the line reaches
    long long minorLow, minorHigh; // a minor step outside these ends the line
};

LineSteps SettleLine(double x1, double y1, double x2, double y2)
{
    double dx = x2 - x1;
    double dy = y2 - y1;
    LineSteps l;
    l.majorX = std::fabs(dx) > std::fabs(dy);
    double startMajor = l.majorX ? x1 : y1;
    double startMinor = l.majorX ? y1 : x1;
    double endMajor = l.majorX ? x2 : y2;
    double major = l.majorX ? dx : dy;
    double minor = l.majorX ? dy : dx;
    // The line always runs toward increasing major coordinate.
    if (major < 0)
    {
        std::swap(startMajor, endMajor);
        startMinor = l.majorX ? y2 : x2;
        major = -major;
        minor = -minor;
    }
    l.minorStep = 1;
    if (minor < 0)
    {
        l.minorStep = -1;
        minor = -minor;
    }
    // The bounding box in whole pixels: a pixel is inside when it is not beyond either end.
    double low = l.majorX ? std::fmin(y1, y2) : std::fmin(x1, x2);
    double high = l.majorX ? std::fmax(y1, y2) : std::fmax(x1, x2);
    l.minorLow = static_cast<long long>(std::ceil(std::fmax(low, -2147483648.0)));
    l.minorHigh = static_cast<long long>(std::floor(std::fmin(high, 2147483647.0)));
    l.lastMajor = static_cast<long long>(std::floor(std::fmin(endMajor, 2147483647.0)));

    l.major = TruncToInt(startMajor);
    l.minor = TruncToInt(startMinor);
    l.east = TruncToInt(2 * minor);
    l.northEast = TruncToInt(2 * (minor - major));
    l.error = TruncToInt((startMinor - TruncToInt(startMinor)) * static_cast<double>(l.east) +
                         TruncToInt(2 * minor - major));
    return l;
}

// Steps the line one pixel a major coordinate and shades each pixel inside the surface. The
// line ends where a minor step would leave its bounding box, or past the surface's far edge.
template <typename Pixel, bool MajorX, typename Shade>
void StepLine(const LockedSurface& s, const LineSteps& l, Shade shade)
{
    auto put = [&](long long a, long long b) {
        long long x = MajorX ? a : b;
        long long y = MajorX ? b : a;
        if (x < 0 || y < 0 || x >= s.width || y >= s.height)
            return;
        Pixel& d = s.Row<Pixel>(static_cast<int>(y))[x];
        d = static_cast<Pixel>(shade(static_cast<std::uint32_t>(d)));
    };
    long long b = l.minor;
    long long error = l.error;
    put(l.major, b);
    long long last = std::min<long long>(l.lastMajor, MajorX ? s.width : s.height);
    for (long long a = static_cast<long long>(l.major) + 1; a <= last; ++a)
    {
        if (error > 0)
        {
            b += l.minorStep;
            error += l.northEast;
            if (b < l.minorLow || b > l.minorHigh)
                return;
        }
        else
        {
            error += l.east;
        }
        put(a, b);
    }
}

// The plain line's colour: written as it is when opaque, else blended.
struct OpaqueLineColor
{
    std::uint32_t value;
    std::uint32_t operator()(std::uint32_t) const { return value; }
};

struct BlendedLineColor
{
    std::uint32_t value, R, G, B, f;
    std::uint32_t operator()(std::uint32_t d) const
    {
        return value + (((d & R) * f + R / 2) >> 8 & R) + (((d & G) * f + G / 2) >> 8 & G) +
               (((d & B) * f + B / 2) >> 8 & B);
    }
};

template <typename Shade>
void PlainLine(const LockedSurface& s, double x1, double y1, double x2, double y2, Shade shade)
{
    LineSteps l = SettleLine(x1, y1, x2, y2);
    if (s.depth == 16)
    {
        if (l.majorX)
            StepLine<std::uint16_t, true>(s, l, shade);
        else
            StepLine<std::uint16_t, false>(s, l, shade);
    }
    else
    {
        if (l.majorX)
            StepLine<std::uint32_t, true>(s, l, shade);
        else
            StepLine<std::uint32_t, false>(s, l, shade);
    }
}

// A pixel blended with the anti-aliased line's colour v at weight w of 255.
std::uint32_t BlendWeighted(const LockedSurface& s, std::uint32_t d, std::uint32_t v, std::uint32_t w)
{
    switch (s.layout)
    {
    case SurfaceLayout::k32:
        return MixPairs(d, v, w);
    case SurfaceLayout::k565:
        return (Fold(((w >> 3) * Spread565(v)) >> 5 & kSpreadMask565) +
                Fold((Spread565(d) * ((256 - w) >> 3)) >> 5 & kSpreadMask565)) &
               0xFFFF;
    case SurfaceLayout::k555:
        return (Fold(((w >> 3) * Spread555(v)) >> 5 & kSpreadMask555) +
                Fold((Spread555(d) * ((256 - w) >> 3)) >> 5 & kSpreadMask555)) &
               0xFFFF;
    default:
        break;
    }
    auto one = [&](std::uint32_t m) { return (((d & m) * (256 - w) + (v & m) * w) >> 8) & m; };
    return one(s.R) | one(s.G) | one(s.B);
}

// The two-pixel-wide line's walk: shade(d, w) gives each pixel it reaches with its coverage
// weight w of 255.
template <typename Pixel, typename Shade>
void SmoothLine(const LockedSurface& s, double x1, double y1, double x2, double y2, Shade shade)
{
    auto blend = [&](int x, int y, std::uint32_t w) {
        if (x < 0 || y < 0 || x >= s.width || y >= s.height)
            return;
        Pixel& d = s.Row<Pixel>(y)[x];
        d = static_cast<Pixel>(shade(static_cast<std::uint32_t>(d), w));
    };

    int x1i = TruncToInt(x1), y1i = TruncToInt(y1), x2i = TruncToInt(x2), y2i = TruncToInt(y2);
    if (y2i < y1i)
    {
        std::swap(x1i, x2i);
        std::swap(y1i, y2i);
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    long long dxi = static_cast<long long>(x2i) - x1i;
    long long dyi = static_cast<long long>(y2i) - y1i;
    double dxf = x2 - x1;
    double dyf = y2 - y1;
    int columnStep = 1;
    if (dxi < 0)
    {
        dxi = -dxi;
        dxf = -dxf;
        columnStep = -1;
    }
    std::int64_t coverage = RoundToInt(std::fabs(x1 - x1i) * std::fabs(y1 - y1i) * kFixedOne);
    auto weight = [&] { return 255 - static_cast<std::uint32_t>((coverage >> 8) & 0xFF); };

    long long x = x1i;
    long long y = y1i;
    blend(x1i, y1i, weight());
    if (dxi < dyi)
    {
        std::int64_t step = dyi > 1 ? RoundToInt(kFixedOne * dxf / dyf) : 0;
        // Rows only go down: past the surface's bottom nothing more can be drawn.
        for (long long k = 0; k < dyi - 1 && y <= s.height; ++k)
        {
            coverage += step;
            if (coverage > kFixedFraction)
            {
                coverage &= kFixedFraction;
                x += columnStep;
            }
            ++y;
            std::uint32_t w = weight();
            blend(static_cast<int>(x), static_cast<int>(y), w);
            blend(static_cast<int>(x + columnStep), static_cast<int>(y), 255 - w);
        }
    }
    else
    {
        std::int64_t step = dxi > 1 ? RoundToInt(kFixedOne * dyf / dxf) : 0;
        auto beyond = [&] { return columnStep > 0 ? x > s.width : x < -1; };
        for (long long k = 0; k < dxi - 1 && !beyond(); ++k)
        {
            coverage += step;
            if (coverage > kFixedFraction)
            {
                coverage &= kFixedFraction;
                ++y;
            }
            x += columnStep;
            std::uint32_t w = weight();
            blend(static_cast<int>(x), static_cast<int>(y), w);
            blend(static_cast<int>(x), static_cast<int>(y + 1), 255 - w);
        }
    }
    blend(x2i, y2i, weight());
}

} // namespace

void DDImage::SurfaceDrawLine(double x1, double y1, double x2, double y2, const Color& color)
{
    LockedSurface s(*this, true);
    if (!s.ok)
        return;
    ColorParts c(color);
    std::uint32_t R = s.R, G = s.G, B = s.B;
    if (c.a == 255)
    {
        std::uint32_t value =
            ((c.b * B + B / 2) >> 8 & B) | ((c.g * G + G / 2) >> 8 & G) | ((c.r * R + R / 2) >> 8 & R);
        PlainLine(s, x1, y1, x2, y2, OpaqueLineColor{value});
        return;
    }
    auto part = [&](std::uint32_t component, std::uint32_t m) {
        return ((((component * c.a + 128) >> 8) * m + m / 2) >> 8) & m;
    };
    std::uint32_t value = part(c.b, B) + part(c.g, G) + part(c.r, R);
    if (s.depth == 16)
        value &= 0xFFFF;
    PlainLine(s, x1, y1, x2, y2, BlendedLineColor{value, R, G, B, 256 - c.a});
}

void DDImage::SurfaceDrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color)
{
    LockedSurface s(*this, true);
    if (!s.ok)
        return;
    PlainLine(s, x1, y1, x2, y2, AdditiveColor(*s.display, color));
}

void DDImage::SurfaceDrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color)
{
    // The anti-aliased line draws on video-memory surfaces too.
    LockedSurface s(*this, false);
    if (!s.ok)
        return;
    ColorParts c(color);
    std::uint32_t v = ((c.b * s.B) >> 8 & s.B) | ((c.g * s.G) >> 8 & s.G) | ((c.r * s.R) >> 8 & s.R);
    auto shade = [&](std::uint32_t d, std::uint32_t w) {
        return BlendWeighted(s, d, v, c.a < 255 ? (w * (c.a + 1)) >> 8 : w);
    };
    if (s.depth == 16)
        SmoothLine<std::uint16_t>(s, x1, y1, x2, y2, shade);
    else
        SmoothLine<std::uint32_t>(s, x1, y1, x2, y2, shade);
}

void DDImage::SurfaceDrawLineSmoothAdditive(double x1, double y1, double x2, double y2, const Color& color)
{
    // The anti-aliased line's walk and weights with the additive line's saturating sums: each
    // pixel adds the colour's share (component x alpha / 255) scaled by its coverage.
    LockedSurface s(*this, true);
    if (!s.ok)
        return;
    const AddChannels channels(*s.display);
    const ColorParts c(color);
    const std::uint32_t share[3] = {(c.r * c.a) / 255, (c.g * c.a) / 255, (c.b * c.a) / 255};
    auto shade = [&](std::uint32_t d, std::uint32_t w) {
        auto part = [&](const AddChannel& channel, std::uint32_t k) {
            return channel.Add(d, ((k * (w + 1)) >> 8) >> (8 - channel.bits));
        };
        return part(channels.red, share[0]) | part(channels.green, share[1]) | part(channels.blue, share[2]);
    };
    if (s.depth == 16)
        SmoothLine<std::uint16_t>(s, x1, y1, x2, y2, shade);
    else
        SmoothLine<std::uint32_t>(s, x1, y1, x2, y2, shade);
}

} // namespace Vesk

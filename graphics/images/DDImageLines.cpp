// Lines straight into a display image's locked surface: the plain line by integer error
// stepping (normal and additive), and the two-pixel-wide anti-aliased line with 16.16
// fixed-point coverage. Pixels outside the surface are never written.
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

// Steps a line one pixel a major coordinate, toward increasing major coordinate, and calls
// plot(x, y) for each pixel. The line ends where a minor step would leave its bounding box.
template <typename Plot> void StepLine(double x1, double y1, double x2, double y2, int limit, Plot plot)
{
    double dx = x2 - x1;
    double dy = y2 - y1;
    double minX = std::fmin(x1, x2), maxX = std::fmax(x1, x2);
    double minY = std::fmin(y1, y2), maxY = std::fmax(y1, y2);
    bool majorX = std::fabs(dx) > std::fabs(dy);
    double startMajor = majorX ? x1 : y1;
    double startMinor = majorX ? y1 : x1;
    double endMajor = majorX ? x2 : y2;
    double major = majorX ? dx : dy;
    double minor = majorX ? dy : dx;
    if (major < 0)
    {
        startMajor = majorX ? x2 : y2;
        startMinor = majorX ? y2 : x2;
        endMajor = majorX ? x1 : y1;
        major = -major;
        minor = -minor;
    }
    int minorStep = 1;
    if (minor < 0)
    {
        minorStep = -1;
        minor = -minor;
    }
    double minorLow = majorX ? minY : minX, minorHigh = majorX ? maxY : maxX;
    double majorLow = majorX ? minX : minY, majorHigh = majorX ? maxX : maxY;

    int a = TruncToInt(startMajor);
    int b = TruncToInt(startMinor);
    long long east = TruncToInt(2 * minor);
    long long northEast = TruncToInt(2 * (minor - major));
    long long error = TruncToInt((startMinor - TruncToInt(startMinor)) * static_cast<double>(east) +
                                 TruncToInt(2 * minor - major));
    auto at = [&](int p, int q) {
        if (majorX)
            plot(p, q);
        else
            plot(q, p);
    };
    at(a, b);
    // Past the surface's far edge nothing more can be drawn.
    for (long long p = static_cast<long long>(a) + 1; static_cast<double>(p) <= endMajor && p <= limit; ++p)
    {
        if (error > 0)
        {
            b += minorStep;
            error += northEast;
            if (b < minorLow || b > minorHigh || static_cast<double>(p) < majorLow ||
                static_cast<double>(p) > majorHigh)
                return;
        }
        else
        {
            error += east;
        }
        at(static_cast<int>(p), b);
    }
}

// The plain line's colour written or blended into a pixel.
struct PlainColor
{
    PlainColor(const LockedSurface& s, const Color& color) : R(s.R), G(s.G), B(s.B), c(color)
    {
        if (c.a == 255)
        {
            value = ((c.b * B + B / 2) >> 8 & B) | ((c.g * G + G / 2) >> 8 & G) | ((c.r * R + R / 2) >> 8 & R);
            return;
        }
        auto part = [&](std::uint32_t component, std::uint32_t m) {
            return ((((component * c.a + 128) >> 8) * m + m / 2) >> 8) & m;
        };
        value = part(c.b, B) + part(c.g, G) + part(c.r, R);
        if (s.depth == 16)
            value &= 0xFFFF;
    }
    std::uint32_t operator()(std::uint32_t d) const
    {
        if (c.a == 255)
            return value;
        std::uint32_t f = 256 - c.a;
        return value + (((d & R) * f + R / 2) >> 8 & R) + (((d & G) * f + G / 2) >> 8 & G) +
               (((d & B) * f + B / 2) >> 8 & B);
    }
    std::uint32_t R, G, B;
    ColorParts c;
    std::uint32_t value = 0;
};

template <typename Pixel, typename Shade>
void PlainLine(const LockedSurface& s, double x1, double y1, double x2, double y2, Shade shade)
{
    int limit = std::max(s.width, s.height);
    StepLine(x1, y1, x2, y2, limit, [&](int x, int y) {
        if (x < 0 || y < 0 || x >= s.width || y >= s.height)
            return;
        Pixel& d = s.Row<Pixel>(y)[x];
        d = static_cast<Pixel>(shade(static_cast<std::uint32_t>(d)));
    });
}

template <typename Shade>
void PlainLineAnyDepth(const LockedSurface& s, double x1, double y1, double x2, double y2, Shade shade)
{
    if (s.depth == 16)
        PlainLine<std::uint16_t>(s, x1, y1, x2, y2, shade);
    else
        PlainLine<std::uint32_t>(s, x1, y1, x2, y2, shade);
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

template <typename Pixel>
void SmoothLine(const LockedSurface& s, double x1, double y1, double x2, double y2, const Color& color)
{
    ColorParts c(color);
    std::uint32_t v = ((c.b * s.B) >> 8 & s.B) | ((c.g * s.G) >> 8 & s.G) | ((c.r * s.R) >> 8 & s.R);
    auto scaled = [&](std::uint32_t w) { return c.a < 255 ? (w * (c.a + 1)) >> 8 : w; };
    auto blend = [&](int x, int y, std::uint32_t w) {
        if (x < 0 || y < 0 || x >= s.width || y >= s.height)
            return;
        Pixel& d = s.Row<Pixel>(y)[x];
        d = static_cast<Pixel>(BlendWeighted(s, static_cast<std::uint32_t>(d), v, scaled(w)));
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
    PlainLineAnyDepth(s, x1, y1, x2, y2, PlainColor(s, color));
}

void DDImage::SurfaceDrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color)
{
    LockedSurface s(*this, true);
    if (!s.ok)
        return;
    PlainLineAnyDepth(s, x1, y1, x2, y2, AdditiveColor(*s.display, color));
}

void DDImage::SurfaceDrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color)
{
    // The anti-aliased line draws on video-memory surfaces too.
    LockedSurface s(*this, false);
    if (!s.ok)
        return;
    if (s.depth == 16)
        SmoothLine<std::uint16_t>(s, x1, y1, x2, y2, color);
    else
        SmoothLine<std::uint32_t>(s, x1, y1, x2, y2, color);
}

void DDImage::SurfaceDrawLineSmoothAdditive(double /*x1*/, double /*y1*/, double /*x2*/, double /*y2*/,
                                            const Color& /*color*/)
{
    // No additive anti-aliased line on surfaces: the call draws nothing.
}

} // namespace Vesk

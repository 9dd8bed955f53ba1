// Which pixels a triangle covers, row by row, with exact integer edges: the triangle rasteriser
// of the Direct3D stand-in and the program's own software triangles both walk triangles with it,
// so the two draw the same pixels.
//
// Corners are in 16.16 fixed point (1/65536 pixel). Pixel centres lie on whole coordinates; a
// centre is covered when it lies inside the triangle, or exactly on an edge that is a top edge
// (horizontal, the triangle below it) or a left edge. Triangles that share an edge thus cover
// each pixel along it exactly once. The corners must lie within +-kRasterLimit pixels (the edge
// products then fit 64 bits), which every caller ensures by clipping first.
#pragma once

#include <algorithm>
#include <cstdint>

namespace Platform
{

inline constexpr int kRasterFracBits = 16;
inline constexpr std::int64_t kRasterOne = std::int64_t(1) << kRasterFracBits;
inline constexpr int kRasterLimit = 8192;

// std::llround for the values the rasterisers round (well inside +-2^62): half away from zero,
// without a library call or a branch (which the fraction would make unpredictable). The
// truncation and the difference are exact in double precision.
inline std::int64_t RoundToInt64(double x)
{
    const std::int64_t whole = static_cast<std::int64_t>(x);
    const double rest = x - static_cast<double>(whole);
    return whole + static_cast<std::int64_t>(rest >= 0.5) - static_cast<std::int64_t>(rest <= -0.5);
}

// The pixels both triangle rasterisers may write on this thread: a triangle is clipped and set up
// as it is without this limit, and only the rows and columns it covers are cut to it, so every
// pixel inside gets the value that a whole draw gives it. A part of a picture can so be drawn
// again and meet the rest of it exactly. Inclusive bounds; the default limits nothing.
struct RasterScissor
{
    int left = -kRasterLimit;
    int top = -kRasterLimit;
    int right = kRasterLimit;
    int bottom = kRasterLimit;
};

inline RasterScissor& CurrentRasterScissor()
{
    static thread_local RasterScissor scissor;
    return scissor;
}

// Puts a scissor in force for a scope, and the one before it back afterwards.
class ScopedRasterScissor
{
public:
    explicit ScopedRasterScissor(const RasterScissor& scissor) : mPrevious(CurrentRasterScissor())
    {
        CurrentRasterScissor() = scissor;
    }
    ~ScopedRasterScissor() { CurrentRasterScissor() = mPrevious; }
    ScopedRasterScissor(const ScopedRasterScissor&) = delete;
    ScopedRasterScissor& operator=(const ScopedRasterScissor&) = delete;

private:
    RasterScissor mPrevious;
};

// An attribute as a plane over the screen: its value at pixel (x, y) is value + dx x + dy y.
struct RasterPlane
{
    double value = 0.0;
    double dx = 0.0;
    double dy = 0.0;

    double At(int x, int y) const { return value + dx * x + dy * y; }
};

class RasterTriangle
{
public:
    // False for a triangle without area, which covers nothing.
    bool Setup(const std::int32_t x[3], const std::int32_t y[3])
    {
        for (int i = 0; i < 3; ++i)
        {
            mX[i] = x[i];
            mY[i] = y[i];
        }
        mArea2 = (mX[1] - mX[0]) * (mY[2] - mY[0]) - (mY[1] - mY[0]) * (mX[2] - mX[0]);
        if (mArea2 == 0)
            return false;
        // The edges run so that the inside is where every edge function is positive.
        int order[3] = {0, 1, 2};
        if (mArea2 < 0)
            std::swap(order[1], order[2]);
        for (int e = 0; e < 3; ++e)
        {
            const int a = order[e];
            const int b = order[(e + 1) % 3];
            Edge& edge = mEdges[e];
            edge.ax = mX[a];
            edge.ay = mY[a];
            edge.dx = mX[b] - mX[a];
            edge.dy = mY[b] - mY[a];
            const bool topLeft = edge.dy < 0 || (edge.dy == 0 && edge.dx > 0);
            edge.threshold = topLeft ? 0 : 1;
        }
        const std::int64_t minX = std::min({mX[0], mX[1], mX[2]});
        const std::int64_t maxX = std::max({mX[0], mX[1], mX[2]});
        const std::int64_t minY = std::min({mY[0], mY[1], mY[2]});
        const std::int64_t maxY = std::max({mY[0], mY[1], mY[2]});
        mLeft = static_cast<int>(CeilDiv(minX, kRasterOne));
        mRight = static_cast<int>(FloorDiv(maxX, kRasterOne));
        mTop = static_cast<int>(CeilDiv(minY, kRasterOne));
        mBottom = static_cast<int>(FloorDiv(maxY, kRasterOne));
        return mTop <= mBottom && mLeft <= mRight;
    }

    // The first and the last row that may hold covered centres.
    int Top() const { return mTop; }
    int Bottom() const { return mBottom; }

    // The covered centres of row y, left to right inclusive; false when there are none.
    bool Span(int y, int& left, int& right) const
    {
        std::int64_t lo = mLeft;
        std::int64_t hi = mRight;
        const std::int64_t py = static_cast<std::int64_t>(y) * kRasterOne;
        for (const Edge& e : mEdges)
        {
            // E(px) = dx (py - ay) - dy (px - ax) must reach the threshold.
            const std::int64_t c = e.dx * (py - e.ay) + e.dy * e.ax;
            if (e.dy == 0)
            {
                if (c < e.threshold)
                    return false;
            }
            else if (e.dy > 0)
            {
                hi = std::min(hi, FloorDiv(c - e.threshold, e.dy * kRasterOne));
            }
            else
            {
                lo = std::max(lo, CeilDiv(e.threshold - c, -e.dy * kRasterOne));
            }
        }
        if (lo > hi)
            return false;
        left = static_cast<int>(lo);
        right = static_cast<int>(hi);
        return true;
    }

    // The covered centres row by row from a first row on: the same spans as Span, with each
    // edge's division made once. An edge's bound moves by a whole quotient and a remainder from
    // one row to the next, so stepping adds and compares where Span divides.
    class Rows
    {
    public:
        Rows(const RasterTriangle& triangle, int firstRow) : mLeft(triangle.mLeft), mRight(triangle.mRight)
        {
            const std::int64_t py = static_cast<std::int64_t>(firstRow) * kRasterOne;
            for (int i = 0; i < 3; ++i)
            {
                const Edge& e = triangle.mEdges[i];
                Walk& w = mWalks[i];
                // N(y) = c(y) - threshold grows by dx x one a row. The bound is floor(N / D) for
                // a falling edge (right bound) and -floor(N / D) for a rising one (left bound).
                const std::int64_t n = e.dx * (py - e.ay) + e.dy * e.ax - e.threshold;
                const std::int64_t grow = e.dx * kRasterOne;
                w.kind = e.dy == 0 ? kLevel : e.dy > 0 ? kRight : kLeft;
                if (w.kind == kLevel)
                {
                    w.quotient = n;
                    w.stepQuotient = grow;
                    continue;
                }
                w.divisor = (e.dy > 0 ? e.dy : -e.dy) * kRasterOne;
                w.quotient = FloorDiv(n, w.divisor);
                w.remainder = n - w.quotient * w.divisor;
                w.stepQuotient = FloorDiv(grow, w.divisor);
                w.stepRemainder = grow - w.stepQuotient * w.divisor;
            }
        }

        // The covered centres of the current row; false when there are none.
        bool Span(int& left, int& right) const
        {
            std::int64_t lo = mLeft;
            std::int64_t hi = mRight;
            for (const Walk& w : mWalks)
            {
                if (w.kind == kLevel)
                {
                    if (w.quotient < 0)
                        return false;
                }
                else if (w.kind == kRight)
                {
                    hi = std::min(hi, w.quotient);
                }
                else
                {
                    lo = std::max(lo, -w.quotient);
                }
            }
            if (lo > hi)
                return false;
            left = static_cast<int>(lo);
            right = static_cast<int>(hi);
            return true;
        }

        // Without a branch: whether a remainder carries changes from row to row with the edge's
        // slope, which a branch would not foresee. A level edge keeps its remainder at 0, below
        // its divisor of 1, so it steps as the others.
        void Next()
        {
            for (Walk& w : mWalks)
            {
                w.quotient += w.stepQuotient;
                w.remainder += w.stepRemainder;
                const std::int64_t carry = w.remainder >= w.divisor ? 1 : 0;
                w.remainder -= w.divisor & -carry;
                w.quotient += carry;
            }
        }

    private:
        enum Kind
        {
            kLevel, // horizontal: the row is inside or not
            kRight, // bounds the span on the right
            kLeft,  // bounds it on the left
        };
        struct Walk
        {
            Kind kind = kLevel;
            std::int64_t quotient = 0; // for a level edge: N itself
            std::int64_t remainder = 0;
            std::int64_t divisor = 1;
            std::int64_t stepQuotient = 0;
            std::int64_t stepRemainder = 0;
        };

        Walk mWalks[3];
        std::int64_t mLeft;
        std::int64_t mRight;
    };

    // The plane through the values at the three corners, in the order Setup was given them.
    RasterPlane Plane(double f0, double f1, double f2) const
    {
        const double one = static_cast<double>(kRasterOne);
        const double area = static_cast<double>(mArea2);
        const double x10 = static_cast<double>(mX[1] - mX[0]);
        const double x20 = static_cast<double>(mX[2] - mX[0]);
        const double y10 = static_cast<double>(mY[1] - mY[0]);
        const double y20 = static_cast<double>(mY[2] - mY[0]);
        RasterPlane p;
        p.dx = ((f1 - f0) * y20 - (f2 - f0) * y10) / area * one;
        p.dy = ((f2 - f0) * x10 - (f1 - f0) * x20) / area * one;
        p.value = f0 - p.dx * (static_cast<double>(mX[0]) / one) - p.dy * (static_cast<double>(mY[0]) / one);
        return p;
    }

    static std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
    {
        std::int64_t q = a / b;
        return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
    }
    static std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

private:
    struct Edge
    {
        std::int64_t ax = 0;
        std::int64_t ay = 0;
        std::int64_t dx = 0;
        std::int64_t dy = 0;
        std::int64_t threshold = 0;
    };

    std::int64_t mX[3] = {};
    std::int64_t mY[3] = {};
    std::int64_t mArea2 = 0;
    Edge mEdges[3];
    int mLeft = 0;
    int mRight = -1;
    int mTop = 0;
    int mBottom = -1;
};

// Channel arithmetic shared by both rasterisers, so that they mix colours alike.
// a x b / 255, exact at 0 and 255.
inline std::uint32_t ModulateChannel(std::uint32_t a, std::uint32_t b)
{
    return (a * (b + 1)) >> 8;
}

// Mixes a to b by f / 256 per channel, two channels at a time.
inline std::uint32_t LerpPixel(std::uint32_t a, std::uint32_t b, std::uint32_t f)
{
    const std::uint32_t rb = (((a & 0xFF00FF) * (256 - f) + (b & 0xFF00FF) * f) >> 8) & 0xFF00FF;
    const std::uint32_t ag = ((((a >> 8) & 0xFF00FF) * (256 - f) + ((b >> 8) & 0xFF00FF) * f)) & 0xFF00FF00;
    return rb | ag;
}

// The bilinear mix of four texels (top left, top right, bottom left, bottom right) at the
// fractions fx, fy (0..255) of the way right and down.
inline std::uint32_t BilinearPixel(std::uint32_t p00, std::uint32_t p10, std::uint32_t p01, std::uint32_t p11,
                                   std::uint32_t fx, std::uint32_t fy)
{
    return LerpPixel(LerpPixel(p00, p10, fx), LerpPixel(p01, p11, fx), fy);
}

// The bilinear sample at a texel position in 16.16 (texel centres half a texel in): fetch(x, y)
// reads one texel, the caller's addressing deciding what lies past the edges.
template <typename Fetch> std::uint32_t BilinearSample(std::int64_t u, std::int64_t v, Fetch fetch)
{
    const std::int64_t su = u - 0x8000;
    const std::int64_t sv = v - 0x8000;
    const std::int64_t x0 = su >> 16;
    const std::int64_t y0 = sv >> 16;
    return BilinearPixel(fetch(x0, y0), fetch(x0 + 1, y0), fetch(x0, y0 + 1), fetch(x0 + 1, y0 + 1),
                         static_cast<std::uint32_t>((su >> 8) & 0xFF),
                         static_cast<std::uint32_t>((sv >> 8) & 0xFF));
}

} // namespace Platform

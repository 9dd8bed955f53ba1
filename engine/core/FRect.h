// FRect and FPoint: the engine's rectangle (x, y, width, height) and point, in doubles.
#pragma once

struct FPoint
{
    double x = 0.0;
    double y = 0.0;

    constexpr FPoint() = default;
    constexpr FPoint(double px, double py) : x(px), y(py) {}
    constexpr bool operator==(const FPoint&) const = default;
};

struct FRect
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    constexpr FRect() = default;
    constexpr FRect(double rx, double ry, double rw, double rh) : x(rx), y(ry), width(rw), height(rh) {}
    constexpr bool operator==(const FRect&) const = default;

    // (left, top, right - left, bottom - top), all scaled; the arithmetic is single precision.
    static FRect FromEdges(float left, float top, float right, float bottom, float scale);
    // The smallest rectangle holding both; a zero-sized rectangle still counts as a point.
    static FRect Union(const FRect& a, const FRect& b);
    // The overlap of the two; all zeros when its width or height would be 0 or less.
    static FRect Intersect(const FRect& a, const FRect& b);

    // Half-open: the right and bottom edges are outside.
    bool Contains(double px, double py) const
    {
        return x <= px && px < x + width && y <= py && py < y + height;
    }
};

// The framework rectangle: position and size in one type, for integer widget geometry and for
// the double-precision rectangles of the image and display code; beside it the integer point
// and the insets of an edge.
#pragma once

#include <algorithm>

namespace Vesk
{

template <typename T> struct Rect
{
    T x = 0;
    T y = 0;
    T width = 0;
    T height = 0;

    constexpr Rect() = default;
    constexpr Rect(T left, T top, T w, T h) : x(left), y(top), width(w), height(h) {}
    // The same rectangle in another coordinate type (ints to doubles, for instance).
    template <typename U>
    constexpr explicit Rect(const Rect<U>& other)
        : x(static_cast<T>(other.x)), y(static_cast<T>(other.y)), width(static_cast<T>(other.width)),
          height(static_cast<T>(other.height))
    {
    }

    constexpr bool operator==(const Rect&) const = default;

    // The overlap: the larger left and top edges, the smaller right and bottom edges. A
    // negative width or height gives (0, 0, 0, 0); an overlap of exactly 0 keeps x and y.
    constexpr Rect Intersection(const Rect& other) const
    {
        T left = std::max(x, other.x);
        T top = std::max(y, other.y);
        T w = std::min(x + width, other.x + other.width) - left;
        T h = std::min(y + height, other.y + other.height) - top;
        if (w < 0 || h < 0)
            return Rect();
        return Rect(left, top, w, h);
    }

    // The smallest rectangle holding both.
    constexpr Rect Union(const Rect& other) const
    {
        T left = std::min(x, other.x);
        T top = std::min(y, other.y);
        return Rect(left, top, std::max(x + width, other.x + other.width) - left,
                    std::max(y + height, other.y + other.height) - top);
    }
};

// An integer point.
struct Point
{
    int x = 0;
    int y = 0;
};

// Distances taken off each edge of a rectangle.
struct Insets
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

} // namespace Vesk

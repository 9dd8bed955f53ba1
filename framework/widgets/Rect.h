// The framework rectangle: position and size in one type, for integer widget geometry and for
// the double-precision rectangles of the image and display code.
#pragma once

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

    constexpr bool operator==(const Rect&) const = default;
};

} // namespace Vesk

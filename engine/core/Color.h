// Color: the engine's colour, four floats r, g, b, a, each normally 0..1.
#pragma once

struct Color
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    // Channels 0..255, each divided by 255; opaque.
    constexpr Color(int red, int green, int blue)
        : r(static_cast<float>(red / 255.0)), g(static_cast<float>(green / 255.0)),
          b(static_cast<float>(blue / 255.0)), a(1.0f)
    {
    }
    // Opaque, the channels as given.
    constexpr Color(float red, float green, float blue) : r(red), g(green), b(blue), a(1.0f) {}
    constexpr Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    constexpr bool operator==(const Color&) const = default;

    static const Color White;
    static const Color Black;
    static const Color Yellow;
};

inline constexpr Color Color::White{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::Black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::Yellow{1.0f, 1.0f, 0.0f, 1.0f};

// Channel sums, each clamped to at most 1.0 (there is no lower clamp).
constexpr Color operator+(const Color& x, const Color& y)
{
    auto add = [](float p, float q) {
        float sum = p + q;
        return sum > 1.0f ? 1.0f : sum;
    };
    return Color(add(x.r, y.r), add(x.g, y.g), add(x.b, y.b), add(x.a, y.a));
}

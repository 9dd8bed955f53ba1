// The framework's colour: four ints red, green, blue, alpha (0 to 255 by convention, never
// clamped), packed as 0xAARRGGBB, the pixel layout of the 32-bit images.
#pragma once

namespace Vesk
{

class Color
{
public:
    constexpr Color() = default;
    // Each component is taken from its 8 bits of the packed value.
    constexpr explicit Color(int packed)
        : mRed((packed >> 16) & 0xFF), mGreen((packed >> 8) & 0xFF), mBlue(packed & 0xFF),
          mAlpha((packed >> 24) & 0xFF)
    {
    }
    constexpr Color(int red, int green, int blue) : mRed(red), mGreen(green), mBlue(blue) {}
    constexpr Color(int red, int green, int blue, int alpha)
        : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha)
    {
    }
    // A row of a colour table: red, green, blue; opaque.
    constexpr explicit Color(const int* rgb) : mRed(rgb[0]), mGreen(rgb[1]), mBlue(rgb[2]) {}

    constexpr int GetRed() const { return mRed; }
    constexpr int GetGreen() const { return mGreen; }
    constexpr int GetBlue() const { return mBlue; }
    constexpr int GetAlpha() const { return mAlpha; }

    // 0xAARRGGBB. Components are not masked: one outside 0 to 255 spills into its neighbours.
    int ToInt() const;

    constexpr bool operator==(const Color& other) const = default;
    // White draws take the path without colour multiplication.
    bool IsWhite() const;

    static const Color White;
    static const Color Black;

    int mRed = 0;
    int mGreen = 0;
    int mBlue = 0;
    int mAlpha = 255;
};

inline constexpr Color Color::White{255, 255, 255, 255};
inline constexpr Color Color::Black{0, 0, 0, 255};

} // namespace Vesk

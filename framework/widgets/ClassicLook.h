// The classic grey look that the scrollbar and its arrow buttons share: the greys and the raised
// box (a grey face, white along the top and left inside, black along the bottom and right, a
// darker grey inside that).
#pragma once

#include "graphics/base/Color.h"

namespace Vesk
{

class Graphics;

inline constexpr int kClassicFaceGrey = 212;
inline constexpr int kClassicShadeGrey = 132;

constexpr Color ClassicGrey(int value)
{
    return Color(value, value, value, 255);
}

void DrawRaisedBox(Graphics* g, int boxX, int boxY, int boxWidth, int boxHeight);

} // namespace Vesk

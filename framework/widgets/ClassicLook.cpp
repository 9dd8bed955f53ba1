// The raised grey box.
#include "framework/widgets/ClassicLook.h"

#include "graphics/draw/Graphics.h"

namespace Vesk
{

// Fills the whole box with the face grey and then lays one-pixel edges over it, so the order
// decides who gets shared pixels. In a box 10 wide at 0, 0 the white top line covers x 1 to 8, and
// the shade line drawn last takes over its pixel at 8, 1.
void DrawRaisedBox(Graphics* g, int boxX, int boxY, int boxWidth, int boxHeight)
{
    auto fill = [g](const Color& color, int fillX, int fillY, int fillWidth, int fillHeight) {
        g->SetColor(color);
        g->FillRect(fillX, fillY, fillWidth, fillHeight);
    };
    fill(ClassicGrey(kClassicFaceGrey), boxX, boxY, boxWidth, boxHeight);
    fill(Color::White, boxX + 1, boxY + 1, boxWidth - 2, 1);
    fill(Color::White, boxX + 1, boxY + 1, 1, boxHeight - 2);
    fill(Color::Black, boxX, boxY + boxHeight - 1, boxWidth, 1);
    fill(Color::Black, boxX + boxWidth - 1, boxY, 1, boxHeight);
    fill(ClassicGrey(kClassicShadeGrey), boxX + 1, boxY + boxHeight - 2, boxWidth - 2, 1);
    fill(ClassicGrey(kClassicShadeGrey), boxX + boxWidth - 2, boxY + 1, 1, boxHeight - 2);
}

} // namespace Vesk

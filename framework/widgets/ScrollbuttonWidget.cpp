// The scroll button's box and arrow.
#include "framework/widgets/ScrollbuttonWidget.h"

#include "framework/widgets/ClassicLook.h"
#include "graphics/draw/Graphics.h"

namespace Vesk
{

namespace
{

// Draws the button's box, raised or pressed flat, and then an arrow built from four
// one-pixel-thick bars. The arrow's direction comes from the type if one is set, otherwise from
// the id and the horizontal flag. Pressing shifts only the arrow, one pixel right and down.
constexpr int kArrowLines = 4; // of 1, 3, 5 and 7 pixels

} // namespace

ScrollbuttonWidget::ScrollbuttonWidget(int buttonId, ButtonListener* listener)
    : ButtonWidget(buttonId, listener)
{
}

void ScrollbuttonWidget::Draw(Graphics* g)
{
    int shift = 0;
    if (!IsButtonDown())
    {
        DrawRaisedBox(g, 0, 0, width, height);
    }
    else
    {
        g->SetColor(ClassicGrey(kClassicFaceGrey));
        g->FillRect(0, 0, width, height);
        g->SetColor(ClassicGrey(kClassicShadeGrey));
        g->DrawRect(0, 0, width - 1, height - 1);
        shift = 1;
    }

    g->SetColor(disabled ? ClassicGrey(kClassicShadeGrey) : Color::Black);
    // An arrow type names its direction; without one the id does (0 the start of the bar).
    const bool across =
        type == kScrollArrowLeft || type == kScrollArrowRight || (horizontal && type == kScrollArrowById);
    for (int i = 0; i < kArrowLines; ++i)
    {
        if (!across)
        {
            const bool up = type == kScrollArrowUp || (type == kScrollArrowById && id == 0);
            // Bar i is 2i + 1 pixels long, so the order decides where the tip points: at height 16
            // an up arrow runs from y 6 (1 pixel) to 9 (7 pixels), a down arrow from 9 back to 6.
            const int lineY = up ? (height - 4) / 2 + i : (height - 4) / 2 - i + 3;
            g->FillRect(width / 2 - i - 1 + shift, lineY + shift, 2 * i + 1, 1);
        }
        else
        {
            const bool left = type == kScrollArrowLeft || (type != kScrollArrowRight && id == 0);
            const int lineX = left ? (width - 4) / 2 + i : (width - 4) / 2 - i + 3;
            g->FillRect(lineX + shift, height / 2 - i - 1 + shift, 1, 2 * i + 1);
        }
    }
}

} // namespace Vesk

// The arrow button at either end of a scrollbar: a grey raised box with a black arrow (grey while
// disabled) that sinks by a pixel while pressed.
#pragma once

#include "framework/widgets/ButtonWidget.h"

namespace Vesk
{

// Which arrow a scroll button shows; by default the button's id decides (0 up or left, any
// other down or right) and horizontal decides between the two pairs.
enum ScrollArrow
{
    kScrollArrowById = 0,
    kScrollArrowUp = 1,
    kScrollArrowDown = 2,
    kScrollArrowLeft = 3,
    kScrollArrowRight = 4,
};

class ScrollbuttonWidget : public ButtonWidget
{
public:
    ScrollbuttonWidget(int id, ButtonListener* listener);

    void Draw(Graphics* g) override;

    bool horizontal = false;
    int type = kScrollArrowById;
};

} // namespace Vesk

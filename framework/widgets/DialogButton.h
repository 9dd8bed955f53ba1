// The button of the message dialog: a push button drawn as a stretchable nine-part frame image,
// each state a part of that image (or the whole image for every state), with the label moving
// while pressed. Without a frame image it is drawn as a push button. It shows the hand cursor
// while hovered.
#pragma once

#include "framework/widgets/ButtonWidget.h"

namespace Vesk
{

class DialogButton : public ButtonWidget
{
public:
    DialogButton(int id, ButtonListener* listener);

    void Draw(Graphics* g) override;

    Image* componentImage = nullptr; // not owned
    // How far the label (and a whole-image frame) moves while pressed.
    int translateX = 1;
    int translateY = 1;
    int textOffsetX = 0;
    int textOffsetY = 0;
};

} // namespace Vesk

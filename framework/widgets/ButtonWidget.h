// The push button: an id, a label, images for its states (or the classic raised grey look
// without them), a hover highlight that can fade in and out, and a listener told of presses,
// releases, hovering and holding. A press counts as a click only when it is released over the
// button while the application window has the focus.
//
// A state has an image when its image is set or its rectangle has a width: with a rectangle, that
// part of the button image is drawn, whichever image the state names. Images are not owned; the
// label font is (the button keeps a copy of a font it is given, and makes its own system font
// on first draw when it has a label and no font). The listener must outlive the button.
#pragma once

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

namespace Vesk
{

class Font;
class Graphics;
class Image;

// The label justifications; any other value puts the label at the left edge.
inline constexpr int kButtonLabelCentered = 0;
inline constexpr int kButtonLabelRight = 1;

// The colour table of a button.
enum ButtonColor
{
    kButtonColorLabel = 0,
    kButtonColorLabelHilite = 1, // while hovered, and on images while pressed
    kButtonColorDarkOutline = 2,
    kButtonColorLightOutline = 3,
    kButtonColorMediumOutline = 4,
    kButtonColorBackground = 5,
};

class ButtonWidget : public Widget
{
public:
    ButtonWidget(int id, ButtonListener* listener);
    ~ButtonWidget() override;
    ButtonWidget(const ButtonWidget&) = delete;
    ButtonWidget& operator=(const ButtonWidget&) = delete;

    using Widget::MouseDown;
    using Widget::MouseUp;

    void Update() override;
    void Draw(Graphics* g) override;
    void SetDisabled(bool isDisabled) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int localX, int localY) override;
    // Every button presses it.
    void MouseDown(int localX, int localY, int button, int clickCount) override;
    void MouseUp(int localX, int localY, int button, int clickCount) override;

    // That part of the button image when the rectangle has a width, else the whole image.
    virtual void DrawButtonImage(Graphics* g, Image* image, const Rect<int>& rect, int imageX, int imageY);
    // Keeps a copy of the font.
    virtual void SetFont(Font* newFont);
    // Held, hovered and enabled.
    virtual bool IsButtonDown();

    bool HaveButtonImage() const { return buttonImage != nullptr || normalRect.width != 0; }
    bool HaveOverImage() const { return overImage != nullptr || overRect.width != 0; }
    bool HaveDownImage() const { return downImage != nullptr || downRect.width != 0; }
    bool HaveDisabledImage() const { return disabledImage != nullptr || disabledRect.width != 0; }

    int id;
    WString label;
    int labelJustify = kButtonLabelCentered;
    Font* font = nullptr; // owned
    Image* buttonImage = nullptr;
    Image* overImage = nullptr;
    Image* downImage = nullptr;
    Image* disabledImage = nullptr;
    Rect<int> normalRect;
    Rect<int> overRect;
    Rect<int> downRect;
    Rect<int> disabledRect;
    // The pressed look shows exactly while the button is not pressed.
    bool inverted = false;
    bool btnNoDraw = false;
    // The classic button draws only its label.
    bool frameNoDraw = false;
    ButtonListener* buttonListener;
    // The hover highlight, 0 to 1, and how much it falls after the pointer left (0: at once) and
    // rises while hovered (0: no fading highlight) per update.
    double overAlpha = 0.0;
    double overAlphaSpeed = 0.0;
    double overAlphaFadeInSpeed = 0.0;

protected:
    // The label's position for the font: justified across, the baseline centred.
    Point LabelPosition();
    void DrawLabel(Graphics* g, int colorIndex, int labelX, int labelY);
    // Whether hovering changes what is drawn.
    bool HoverShows() const;
};

} // namespace Vesk

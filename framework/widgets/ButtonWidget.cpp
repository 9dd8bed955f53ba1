// The push button's events, its hover highlight and its drawing.
#include "framework/widgets/ButtonWidget.h"

#include "framework/widgets/StockFont.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/draw/Graphics.h"
#include "graphics/fonts/Font.h"

#include <algorithm>

namespace Vesk
{

namespace
{

// Turns pointer events into listener calls and draws the button either from images or in the
// classic look. The events, Update and Draw share isOver, isDown and disabled from the base class,
// and overAlpha for the highlight. Entering and leaving set where a fade starts, Update moves it
// one step at a time, and Draw turns it into the opacity of the over image. Whatever changes the
// picture has to mark the button dirty.
constexpr int kButtonLabelPoints = 10;

// In the order of ButtonColor. The label is black whether hovered or not, so without an over image
// hovering alone causes no redraw until one of the first two colours is changed.
constexpr int kButtonColors[][3] = {
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
};

constexpr double kFullAlpha = 255.0;
// Steps such as 0.1 do not add up to 1 exactly in binary: what is this close counts as there.
constexpr double kAlphaSlack = 1e-9;

} // namespace

ButtonWidget::ButtonWidget(int buttonId, ButtonListener* listener) : id(buttonId), buttonListener(listener)
{
    SetColors(kButtonColors, static_cast<int>(std::size(kButtonColors)));
    hasAlpha = true;
}

ButtonWidget::~ButtonWidget()
{
    delete font;
}

void ButtonWidget::SetFont(Font* newFont)
{
    delete font;
    // Null leaves the button without a font; the next draw then makes the stock one if there is a
    // label.
    font = newFont != nullptr ? newFont->Duplicate() : nullptr;
}

bool ButtonWidget::IsButtonDown()
{
    // A held button looks released while the pointer is off it and pressed again when the pointer
    // returns.
    return isDown && isOver && !disabled;
}

bool ButtonWidget::HoverShows() const
{
    // A held button counts because its pressed look follows the pointer. The size check comes
    // before the comparison, so a short colour table is never indexed past its end.
    return isDown || HaveOverImage() || colors.size() < 2 || !(colors[0] == colors[1]);
}

void ButtonWidget::SetDisabled(bool isDisabled)
{
    Widget::SetDisabled(isDisabled);
    if (HaveDisabledImage())
        MarkDirty();
}

void ButtonWidget::MouseEnter()
{
    // Without a fade-in, what is left of a fade-out is dropped, so Draw takes its plain hover
    // branch and shows the over image in full at once.
    if (overAlphaFadeInSpeed == 0 && overAlpha > 0)
        overAlpha = 0;
    if (HoverShows())
        MarkDirty();
    buttonListener->ButtonMouseEnter(id);
}

void ButtonWidget::MouseLeave()
{
    // Without a fade-out the highlight ends at once. With one but no fade-in, overAlpha stayed 0
    // while the over image was shown in full, so the fall has to start from 1.
    if (overAlphaSpeed == 0 && overAlpha > 0)
        overAlpha = 0;
    else if (overAlphaSpeed > 0 && overAlpha == 0)
        overAlpha = 1; // the highlight fades out from full
    if (HoverShows())
        MarkDirty();
    buttonListener->ButtonMouseLeave(id);
}

void ButtonWidget::MouseMove(int localX, int localY)
{
    buttonListener->ButtonMouseMove(id, localX, localY);
}

void ButtonWidget::MouseDown(int /*localX*/, int /*localY*/, int /*button*/, int clickCount)
{
    // Marked before the listener hears of it: the listener may take the button away.
    MarkDirty();
    buttonListener->ButtonPress(id, clickCount);
}

void ButtonWidget::MouseUp(int /*localX*/, int /*localY*/, int /*button*/, int /*clickCount*/)
{
    // Marked even if the release does not count as a click, since the pressed look ends either
    // way.
    MarkDirty();
    if (isOver && widgetManager != nullptr && widgetManager->hasFocus)
        buttonListener->ButtonDepress(id);
}

void ButtonWidget::Update()
{
    Widget::Update();
    if (isDown)
    {
        // While the button is held with the pointer off it, the highlight neither rises nor falls.
        if (!isOver)
            return;
        buttonListener->ButtonDownTick(id);
    }
    else if (!isOver && overAlpha > 0)
    {
        overAlpha -= overAlphaSpeed;
        // Taking 0.1 from 1 ten times leaves about 1.4e-16 rather than 0; the slack ends the fade
        // there instead of one update later.
        if (overAlphaSpeed == 0 || overAlpha < kAlphaSlack)
            overAlpha = 0;
        MarkDirty();
    }
    if (isOver && overAlphaFadeInSpeed > 0 && overAlpha < 1)
    {
        overAlpha = std::min(1.0, overAlpha + overAlphaFadeInSpeed);
        // Ten steps of 0.1 reach 0.9999999999999999. Without the snap to 1, Draw would still put
        // the normal image underneath and one more redraw would follow.
        if (overAlpha > 1.0 - kAlphaSlack)
            overAlpha = 1.0;
        MarkDirty();
    }
}

void ButtonWidget::DrawButtonImage(Graphics* g, Image* image, const Rect<int>& rect, int imageX, int imageY)
{
    // The rectangle wins over the image passed in. With a rectangle but no button image, nothing
    // is drawn.
    if (rect.width != 0)
    {
        if (buttonImage != nullptr)
            g->DrawImagePart(buttonImage, imageX, imageY, rect);
    }
    else if (image != nullptr)
    {
        g->DrawImage(image, imageX, imageY);
    }
}

Point ButtonWidget::LabelPosition()
{
    if (font == nullptr)
        return Point{0, 0};
    const int labelWidth = font->StringWidth(label);
    const int ascent = font->GetAscent();
    Point position;
    if (labelJustify == kButtonLabelCentered)
        position.x = (width - labelWidth) / 2;
    else if (labelJustify == kButtonLabelRight)
        position.x = width - labelWidth;
    // The ascent less a sixth stands for the height of the letters: with height 30 and ascent 12
    // the baseline is (30 + 12 - 2 - 1) / 2 = 19.
    position.y = (height + ascent - ascent / 6 - 1) / 2;
    return position;
}

void ButtonWidget::DrawLabel(Graphics* g, int colorIndex, int labelX, int labelY)
{
    g->SetColor(GetColor(colorIndex));
    g->DrawString(label, labelX, labelY);
}

void ButtonWidget::Draw(Graphics* g)
{
    if (btnNoDraw)
        return;
    // Has to come before LabelPosition, which gives 0, 0 without a font.
    if (font == nullptr && !label.empty())
        font = MakeStockFont(this, kButtonLabelPoints);

    bool down = IsButtonDown();
    // Applied after the disabled check, so a disabled inverted button is drawn pressed.
    if (inverted)
        down = !down;
    const Point labelAt = LabelPosition();
    g->SetFont(font);
    const int labelColor = isOver ? kButtonColorLabelHilite : kButtonColorLabel;

    auto fill = [&](int colorIndex, int fillX, int fillY, int fillWidth, int fillHeight) {
        g->SetColor(GetColor(colorIndex));
        g->FillRect(fillX, fillY, fillWidth, fillHeight);
    };

    // An over or disabled image alone does not leave the classic look; it takes a button or down
    // image.
    if (buttonImage == nullptr && downImage == nullptr)
    {
        if (!frameNoDraw)
            fill(kButtonColorBackground, 0, 0, width, height);
        if (down)
        {
            if (!frameNoDraw)
            {
                fill(kButtonColorDarkOutline, 0, 0, width - 1, 1);
                fill(kButtonColorDarkOutline, 0, 0, 1, height - 1);
                fill(kButtonColorLightOutline, 0, height - 1, width, 1);
                fill(kButtonColorLightOutline, width - 1, 0, 1, height);
                fill(kButtonColorMediumOutline, 1, 1, width - 3, 1);
                fill(kButtonColorMediumOutline, 1, 1, 1, height - 3);
            }
            DrawLabel(g, labelColor, labelAt.x + 1, labelAt.y + 1);
        }
        else
        {
            if (!frameNoDraw)
            {
                fill(kButtonColorLightOutline, 0, 0, width - 1, 1);
                fill(kButtonColorLightOutline, 0, 0, 1, height - 1);
                fill(kButtonColorDarkOutline, 0, height - 1, width, 1);
                fill(kButtonColorDarkOutline, width - 1, 0, 1, height);
                fill(kButtonColorMediumOutline, 1, height - 2, width - 2, 1);
                fill(kButtonColorMediumOutline, width - 2, 1, 1, height - 2);
            }
            DrawLabel(g, labelColor, labelAt.x, labelAt.y);
        }
        return;
    }

    if (!down)
    {
        if (disabled && HaveDisabledImage())
        {
            DrawButtonImage(g, disabledImage, disabledRect, 0, 0);
        }
        else if (overAlpha > 0 && HaveOverImage())
        {
            // The normal image shows through a partly transparent highlight; at full strength it
            // would be covered, so it is skipped.
            if (HaveButtonImage() && overAlpha < 1)
                DrawButtonImage(g, buttonImage, normalRect, 0, 0);
            g->SetColorizeImages(true);
            // The alpha is cut to a whole number: 0.5 * 255 = 127.5 gives 127.
            g->SetColor(Color(255, 255, 255, static_cast<int>(overAlpha * kFullAlpha)));
            DrawButtonImage(g, overImage, overRect, 0, 0);
            g->SetColorizeImages(false);
        }
        else if ((isOver || isDown) && HaveOverImage())
        {
            DrawButtonImage(g, overImage, overRect, 0, 0);
        }
        else if (HaveButtonImage())
        {
            DrawButtonImage(g, buttonImage, normalRect, 0, 0);
        }
        DrawLabel(g, labelColor, labelAt.x, labelAt.y);
        return;
    }

    // Without a down image, the over or normal image is shifted by one pixel to look pressed, and
    // the label shifts with it.
    if (HaveDownImage())
        DrawButtonImage(g, downImage, downRect, 0, 0);
    else if (HaveOverImage())
        DrawButtonImage(g, overImage, overRect, 1, 1);
    else
        DrawButtonImage(g, buttonImage, normalRect, 1, 1);
    DrawLabel(g, kButtonColorLabelHilite, labelAt.x + 1, labelAt.y + 1);
}

} // namespace Vesk

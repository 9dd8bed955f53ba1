// The dialog button's frame drawing.
#include "framework/widgets/DialogButton.h"

#include "framework/widgets/StockFont.h"
#include "graphics/draw/Graphics.h"
#include "graphics/fonts/Font.h"

namespace Vesk
{

namespace
{

constexpr int kDialogButtonPoints = 12;
// The dialog button asks for the default character set for its font.
constexpr int kDialogButtonCharSet = 1;

constexpr int kDialogButtonColors[][3] = {
    {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
};

constexpr double kFullAlpha = 255.0;

} // namespace

DialogButton::DialogButton(int buttonId, ButtonListener* listener) : ButtonWidget(buttonId, listener)
{
    doFinger = true;
    SetColors(kDialogButtonColors, static_cast<int>(std::size(kDialogButtonColors)));
}

// Paints the frame first and the label last, so the label lies on top. Without a frame image
// ButtonWidget::Draw does everything, and none of the code after that return runs.
void DialogButton::Draw(Graphics* g)
{
    if (btnNoDraw)
        return;
    if (componentImage == nullptr)
    {
        ButtonWidget::Draw(g);
        return;
    }
    // Made on the first draw that has a label; a button without one keeps a null font and skips
    // the label block below.
    if (font == nullptr && !label.empty())
        font = MakeStockFont(this, kDialogButtonPoints, kDialogButtonCharSet);

    const bool down = IsButtonDown();
    const Rect<int> box(0, 0, width, height);
    // A normalRect of zero width means the whole image serves every state, and the frame then
    // moves together with the label.
    if (normalRect.width == 0)
    {
        if (down)
            g->Translate(translateX, translateY);
        g->DrawImageBox(box, componentImage);
    }
    else
    {
        if (disabled && disabledRect.width > 0 && disabledRect.height > 0)
        {
            g->DrawImageBoxPart(box, disabledRect, componentImage);
        }
        else if (down)
        {
            g->DrawImageBoxPart(box, downRect, componentImage);
        }
        else if (overAlpha > 0)
        {
            // The normal part lies under the fading one until the fade is complete. At overAlpha
            // 0.5 the over part is drawn on top with alpha 127; at 1 it is drawn alone.
            if (overAlpha < 1)
                g->DrawImageBoxPart(box, normalRect, componentImage);
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, static_cast<int>(overAlpha * kFullAlpha)));
            g->DrawImageBoxPart(box, overRect, componentImage);
            // Switched off again so that later images drawn through g are not tinted.
            g->SetColorizeImages(false);
        }
        else if (isOver)
        {
            g->DrawImageBoxPart(box, overRect, componentImage);
        }
        else
        {
            g->DrawImageBoxPart(box, normalRect, componentImage);
        }
        // Only the label moves.
        if (down)
            g->Translate(translateX, translateY);
    }

    if (font != nullptr)
    {
        g->SetFont(font);
        g->SetColor(GetColor(isOver ? kButtonColorLabelHilite : kButtonColorLabel));
        const int labelWidth = font->StringWidth(label);
        const int ascent = font->GetAscent();
        const int labelX = (width - labelWidth) / 2;
        // The baseline that centres the label: with height 24, ascent 12 and no ascent padding it
        // is (24 - 2 - 0 - 1 + 12) / 2 = 16.
        const int labelY = (height - ascent / 6 - font->GetAscentPadding() - 1 + ascent) / 2;
        g->DrawString(label, textOffsetX + labelX, textOffsetY + labelY);
    }
    // Both frame branches translate exactly once while pressed, so one reverse step restores the
    // caller's origin.
    if (down)
        g->Translate(-translateX, -translateY);
}

} // namespace Vesk

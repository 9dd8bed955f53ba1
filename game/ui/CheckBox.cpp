// The check box: toggling by a press in its box, the label and the mark.
#include "game/ui/CheckBox.h"

#include "engine/core/Matrix.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/GameWidget.h"
#include "graphics/images/MemoryImage.h"

namespace
{

constexpr float kLabelSize = 45.0f;
// The label's brown.
constexpr int kLabelRed = 138;
constexpr int kLabelGreen = 92;
constexpr int kLabelBlue = 57;
// The label left-aligned, centred vertically.
constexpr int kLabelFlags = kTextCentreY;

} // namespace

CheckBox::CheckBox(GameWidget* boxOwner, const TextRecord& text, float x, float y, float offset)
    : GUIObject(boxOwner), boxOffset(offset), label(text)
{
    rect = FRect(x, y, offset + kCheckBoxExtraWidth, kCheckBoxSide);
}

bool CheckBox::SetChecked(bool value)
{
    checked = value;
    handlers.Fire(this);
    return value;
}

void CheckBox::MouseDown()
{
    if (owner == nullptr)
        return;
    FRect box(rect.x + boxOffset, rect.y, kCheckBoxSide, rect.height);
    if (box.Contains(owner->pointerX, owner->pointerY))
        SetChecked(!checked);
}

void CheckBox::Draw(Graphics& g)
{
    Game* game = owner != nullptr ? owner->game : nullptr;
    if (game != nullptr && game->fontGameThin)
    {
        // Made anew at every draw, so that it follows the thin font's settings.
        gc<Font> labelFont =
            game->fontGameThin->CloneWithColor(kLabelSize, Color(kLabelRed, kLabelGreen, kLabelBlue));
        label.DrawInRect(g, kLabelFlags, Matrix::Identity, FRect(rect.x, rect.y, boxOffset, rect.height),
                         labelFont);
    }

    if (!checked)
        return;
    if (auto* mark = dynamic_cast<Vesk::MemoryImage*>(IMAGE_OPTIONS_CHECK))
    {
        auto markX = static_cast<float>(rect.x + boxOffset + kCheckBoxSide / 2.0f - mark->GetWidth() / 2);
        auto markY = static_cast<float>(rect.y + rect.height * 0.5 - mark->GetHeight() / 2);
        DrawImageAt(g, mark, markX, markY);
    }
}

// The slider: its pointer handling, its value and its drawing.
#include "profiles/options/Slider.h"

#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/GameWidget.h"
#include "graphics/images/MemoryImage.h"

#include <algorithm>

namespace
{

constexpr float kLabelFontSize = 45.0f;
// The brown of the options' labels, (138, 92, 57) of 255.
constexpr Color kLabelColour{0.5411765f, 0.3607843f, 0.2235294f, 1.0f};

} // namespace

Slider::Slider(GameWidget* owner, const TextRecord& labelRecord, float x, float y, float labelWidthPixels)
    : GUIObject(owner), labelWidth(labelWidthPixels), label(labelRecord)
{
    // The width is label plus track, so the pointer code gets the track length back as rect.width
    // - labelWidth.
    rect = FRect(x, y, labelWidth + kTrackLength, kKnobSize);
}

Slider::~Slider() = default;

float Slider::SetValue(float newValue)
{
    value = std::clamp(newValue, 0.0f, 1.0f);
    // Fired after the store, so a handler that reads the slider sees the clamped value.
    handlers.Fire(this);
    return value;
}

bool Slider::HitTest(float x, float y)
{
    // 34 + 17 = 51 pixels high; a press in the lower 17 misses the knob test in MouseDown and
    // counts as a track press.
    return FRect(rect.x, rect.y, rect.width, kKnobSize + kHitExtraBelow).Contains(x, y);
}

void Slider::MouseDown()
{
    const float px = owner->pointerX;
    const float py = owner->pointerY;
    // The value places the knob's centre, so at 0 half the knob lies over the label's end.
    const float knobLeft = TrackStart() - kKnobSize * 0.5f + value * kTrackLength;
    if (FRect(knobLeft, rect.y, kKnobSize, rect.height).Contains(px, py))
    {
        dragging = true;
        // The knob does not jump to the pointer: it keeps its distance while dragged.
        grabOffset = knobLeft + kKnobSize * 0.5f - px;
        return;
    }
    const float t = (px - TrackStart()) / static_cast<float>(rect.width - labelWidth);
    // A press on the label gives a negative t and is ignored, not clamped to 0.
    if (t >= 0.0f && t <= 1.0f)
    {
        SetValue(t);
        dragging = true;
        grabOffset = 0.0f;
    }
}

void Slider::MouseUp()
{
    dragging = false;
}

void Slider::MouseMove(float x, float /*y*/)
{
    // With the track starting at 100 and value 0.5, the centre is 221.5; grabbed at 230, the
    // offset is -8.5, and (230 - 8.5 - 100) / 243 is 0.5 again.
    if (dragging)
        SetValue((x + grabOffset - TrackStart()) / static_cast<float>(rect.width - labelWidth));
}

void Slider::Draw(Graphics& g)
{
    Game* game = owner->game;
    if (game->fontGameThin)
    {
        label.DrawInRect(g, kTextCentreY, Matrix::Identity,
                         FRect(rect.x, rect.y, rect.x + labelWidth, rect.height),
                         game->fontGameThin->CloneWithColor(kLabelFontSize, kLabelColour));
    }
    // Same position as knobLeft in MouseDown; change both together, or the knob is grabbed beside
    // its picture.
    DrawImageAt(g, dynamic_cast<Vesk::MemoryImage*>(IMAGE_OPTIONS_SLIDER),
                TrackStart() - kKnobSize * 0.5f + value * kTrackLength, static_cast<float>(rect.y));
}

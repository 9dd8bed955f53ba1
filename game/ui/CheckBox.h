// CheckBox: the options screen's check box: a label and, right of it, a 34 x 34 box that the
// screen's background draws; the control draws the label and the mark. A press in the box
// toggles it; every change, and every SetChecked, fires the handlers.
#pragma once

#include "game/data/TextRecord.h"
#include "game/ui/EventList.h"
#include "game/ui/GUIObject.h"

// The box's side, and the control's width beyond the label.
inline constexpr float kCheckBoxSide = 34.0f;
inline constexpr float kCheckBoxExtraWidth = 68.0f;

class CheckBox : public GUIObject
{
public:
    // At (x, y), the box boxOffset to the right; unchecked.
    CheckBox(GameWidget* owner, const TextRecord& text, float x, float y, float boxOffset);

    // Toggles when the owner's pointer lies in the box; a press on the label does nothing.
    void MouseDown() override;
    // The label in the game's thin font, and the mark centred in the box when checked.
    void Draw(Graphics& g) override;

    // Stores the value and fires the handlers, also when it did not change.
    bool SetChecked(bool value);

    float boxOffset; // the width reserved for the label
    bool checked = false;
    TextRecord label;
    EventList handlers;
};

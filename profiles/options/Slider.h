// Slider: the game's horizontal value control, a label on the left and a knob that moves along
// a 243-pixel track to its right, holding a value from 0 to 1. The owner screen drives it like
// its other controls; every change of the value, also one to the same value, calls the change
// handlers with the slider. It draws only its label and its knob: the track belongs to the
// screen's picture.
#pragma once

#include "game/data/TextRecord.h"
#include "game/ui/EventList.h"
#include "game/ui/GUIObject.h"

class Slider : public GUIObject
{
public:
    static constexpr float kTrackLength = 243.0f;
    static constexpr float kKnobSize = 34.0f;
    // The hit area reaches this far below the knob row.
    static constexpr float kHitExtraBelow = 17.0f;

    Slider(GameWidget* owner, const TextRecord& label, float x, float y, float labelWidth);
    ~Slider() override;

    // A press on the knob grabs it where it is; a press on the track jumps the value there and
    // grabs it; a press elsewhere (on the label) does nothing.
    void MouseDown() override;
    void MouseUp() override;
    // While dragging, the value follows the pointer's x (clamped); y is not read.
    void MouseMove(float x, float y) override;
    void Draw(Graphics& g) override;
    bool HitTest(float x, float y) override;

    // Clamps to 0..1, stores, calls every change handler; returns the stored value.
    float SetValue(float newValue);

    float TrackStart() const { return static_cast<float>(rect.x) + labelWidth; }

    float labelWidth = 0.0f;
    float value = 0.0f;
    bool dragging = false;
    float grabOffset = 0.0f;
    TextRecord label;
    EventList handlers;
};

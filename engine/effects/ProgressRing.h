// ProgressRing: the circular progress display over homestead objects and animals, an image
// filled like a pie chart clockwise from twelve o'clock in a colour that follows the progress.
// Its owner sets the speed (or a duration), advances it every update, asks whether it is full
// and draws it.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/FRect.h"
#include "engine/effects/Gradient.h"

namespace Vesk
{
class MemoryImage;
}

class Graphics;

// A full turn and three quarters of one, as the ring keeps its angle (32-bit floats).
inline constexpr float kRingFullTurn = 6.2831855f;
inline constexpr float kRingThreeQuarters = 4.71238898f;

class ProgressRing
{
public:
    // Neither image is owned. Without a background the fill image gives the size; without a
    // fill image only the background is drawn.
    ProgressRing(Vesk::MemoryImage* background, Vesk::MemoryImage* fill, float x, float y);

    // A full turn in updates × (1 + percent / 100) updates; returns that duration. A duration
    // of 0 fills the ring at the next update; a negative one empties it.
    float SetDuration(int updates, int percent);
    // Sets the speed for a full turn in that many updates (as above for 0 and below).
    void SetTurnUpdates(float duration);
    // Takes the gradient's keys and mode, and the colour at the present angle.
    Gradient<Color> SetGradient(const Gradient<Color>& newGradient);
    // Advances the angle by the speed, held to 0..2π; with recolour, the colour follows it.
    void Update(bool recolour);
    bool IsFull() const { return angle >= kRingFullTurn; }
    // Mirrored, the fill runs anticlockwise.
    void Draw(Graphics& g, bool mirrored);

    Color currentColor;
    Gradient<Color> gradient;
    float speed = 0.0f; // radians per update
    Vesk::MemoryImage* background;
    Vesk::MemoryImage* fill;
    FRect rect;
    float angle = 0.0f; // radians, 0..2π
};

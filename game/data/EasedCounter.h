// EasedCounter: an amount of money shown on screen that glides to its new value along a sine
// curve instead of jumping, and SineEase, the curve itself.
#pragma once

// from + (to - from) × sin(t × pi / 2) with the sine taken in single precision; exactly `to`
// at t = 1 and `from` at t = 0. The ends stay in double, so large amounts keep every unit.
double SineEase(float t, double from, double to);

struct EasedCounter
{
    // The shown value when the current change began.
    int from = 0;
    // Progress of the change, 0 to 1; 1 means finished.
    float t = 1.0f;
    // The true amount.
    int to = 0;

    // The shown value: the eased value rounded to the nearest whole unit, an exact half down.
    int GetValue() const;
    // Starts a change by the amount from the value shown now (so a change still running goes on
    // from where it stands on screen) and returns the new true amount. The amount is held
    // within the 32-bit range instead of wrapping round.
    int Add(int amount);
    // Sets the amount at once, without a change to animate.
    void Set(int value);
    // One update's step of the change: about one second at 100 updates a second.
    void Step();
};

// The level clock: its phases, alarm sounds, wobble and shake, and its drawing.
#include "engine/effects/ProgressIndicator.h"

#include "engine/core/MathHelpers.h"
#include "engine/render/Graphics.h"
#include "graphics/images/MemoryImage.h"

#include <algorithm>

namespace
{

// Advances the level clock one step per update and draws it from the phases those steps leave
// behind. An update moves the ring, then compares its state before and after to find when the last
// quarter begins and when the turn is full; those crossings set off the sounds and the wobble.
// Drawing only turns the phases into a tilt and a light strength. A quiet update borrows the
// host's sound switch and hands it back at the end.
constexpr float kHalfPi = kPiF / 2.0f;
// Where the parts lie relative to the face's corner.
constexpr float kRingOffsetX = 5.0f;
constexpr float kRingOffsetY = 19.0f;
constexpr float kYellowOffsetX = 1.0f;
constexpr float kYellowOffsetY = 37.0f;
constexpr float kRedOffsetX = 24.0f;
constexpr float kRedOffsetY = 14.0f;
constexpr float kArrowOffsetX = 23.0f;
constexpr float kArrowOffsetY = 19.0f;
constexpr float kArrowPivotX = 5.0f;
constexpr float kArrowPivotY = 23.0f;
// Per update.
constexpr float kWobbleDecay = 0.01f;
constexpr float kWobbleStep = 0.15f;
constexpr float kRingOutStep = 0.01f;
constexpr float kShakeStep = 0.5f;
constexpr float kPulseStep = 0.1f;
constexpr float kRingOutTime = 3.0f;
// Tilts in radians.
constexpr float kWobbleTilt = 0.05f;
constexpr float kShakeTilt = 0.125f;
// The ring stays white until it passes this share of the turn, then reddens.
constexpr float kWhiteUntil = 0.76394373f;
constexpr float kRedAt = 1.1f;

} // namespace

ProgressIndicator::ProgressIndicator(ClockHost* clockHost, int clockDuration)
    : duration(clockDuration), host(clockHost)
{
    if (host != nullptr)
        resources = host->GetClockResources();
    // One picture serves as background and fill, so its white copy shows where the pie has not
    // reached. The ring is placed from x and y here and does not follow later changes to them.
    ring = gc<ProgressRing>(
        new ProgressRing(resources.ring, resources.ring, x + kRingOffsetX, y + kRingOffsetY));
    ring->angle = 0.0f;
    ring->SetTurnUpdates(static_cast<float>(duration));
    Gradient<Color> colours;
    colours.AddKey(Color::White, 0.0f);
    colours.AddKey(Color::White, kWhiteUntil);
    // This key lies beyond the full turn, so the ring never becomes pure red: at 1.0 it is 0.236 /
    // 0.336, about 0.70, into the segment.
    colours.AddKey(Color(1.0f, 0.0f, 0.0f, 1.0f), kRedAt);
    ring->SetGradient(colours);
}

void ProgressIndicator::PlaySound(int soundId, bool loop)
{
    if (host != nullptr)
        host->PlaySharedSound(soundId, loop);
}

void ProgressIndicator::Update(bool quiet)
{
    bool soundWasOff = host != nullptr && host->IsSoundOff();
    if (quiet && host != nullptr)
        host->SetSoundOff(true);

    // Both flags are read before the pending advance is added, so a penalty that carries the ring
    // over a threshold still counts as a crossing.
    bool wasInLastQuarter = ring->angle > kRingThreeQuarters;
    bool wasFull = ring->IsFull();
    wobbleAmplitude = std::max(wobbleAmplitude - kWobbleDecay, 0.0f);
    wobblePhase += kWobbleStep;
    ring->angle += pendingAdvance;
    pendingAdvance = 0.0f;
    ring->Update(!quiet);

    if (ring->IsFull())
    {
        // From 0 the subtraction below goes negative in this same update, which is what IsActive
        // tests.
        if (quiet)
            ringOutCountdown = 0.0f;
        ringOutCountdown -= kRingOutStep;
        shakePhase = ringOutCountdown < 0.0f ? 0.0f : shakePhase + kShakeStep;
        // Also when the ring jumped from before the last quarter to full in one update.
        if (!wasFull)
            PlaySound(resources.alarm, false);
    }
    else
    {
        ringOutCountdown = kRingOutTime;
        shakePhase = 0.0f;
    }

    if (ring->angle > kRingThreeQuarters && !quiet)
    {
        alarmPulsePhase += kPulseStep;
        if (!wasInLastQuarter)
        {
            PlaySound(resources.alarmFirst, false);
            // Losing 0.01 per update, the wobble is gone after about 100 updates.
            wobbleAmplitude = 1.0f;
            wobblePhase = 0.0f;
        }
        if (!ring->IsFull())
        {
            // Requested on every update because the host ends a looping sound nobody asks for;
            // that is also how the tick stops.
            PlaySound(resources.alarmTick, true);
            // The volume climbs from 0 at three quarters towards 1 at the full turn; at seven
            // eighths it is 1 - 0.5 = 0.5.
            if (host != nullptr)
                host->AdjustAlarmTick(1.0f - (kRingFullTurn - ring->angle) / kHalfPi);
        }
    }
    else
    {
        alarmPulsePhase = 0.0f;
    }

    if (host != nullptr)
        host->SetSoundOff(soundWasOff);
}

void ProgressIndicator::Draw(Graphics& g)
{
    if (resources.face == nullptr)
        return;
    float cx = static_cast<float>(resources.face->GetWidth() / 2) + x;
    float cy = static_cast<float>(resources.face->GetHeight() / 2) + y;
    // At phase 0 the shifted sine is -1, so the wobble starts at its outermost tilt, while the
    // shake starts from 0.
    float tilt = SinF(wobblePhase - kHalfPi) * kWobbleTilt * wobbleAmplitude + SinF(shakePhase) * kShakeTilt;
    g.PushTransform(g.GetWorldTransform() *
                    Matrix::Transform2D(Vector3(cx, cy, 0.0f), Matrix::RotationZ(tilt)));

    DrawImageAt(g, resources.face, x, y);
    ring->Draw(g, false);

    // The lights glow by adding their colour, dark until they pulse.
    g.SetAdditiveColor(true);
    Color plain = g.currentColor;
    // Gives 0 at phase 0 and 1 at phase π, about 31 updates later.
    float pulse = (SinF(alarmPulsePhase - kHalfPi) + 1.0f) * 0.5f;
    g.currentColor = Color(plain.r * pulse, plain.g * pulse, plain.b * pulse, plain.a);
    bool full = ring->IsFull();
    if (resources.yellow != nullptr)
        DrawImageAt(g, resources.yellow, x + kYellowOffsetX, y + kYellowOffsetY);
    if (full && resources.red != nullptr)
        DrawImageAt(g, resources.red, x + kRedOffsetX, y + kRedOffsetY);
    g.SetAdditiveColor(false);
    g.currentColor = plain;
    if (!full && resources.red != nullptr)
        DrawImageAt(g, resources.red, x + kRedOffsetX, y + kRedOffsetY);

    if (resources.arrow != nullptr)
    {
        FRect arrowRect(x + kArrowOffsetX, y + kArrowOffsetY, resources.arrow->GetWidth(),
                        resources.arrow->GetHeight());
        DrawImageTransformed(g, resources.arrow, arrowRect, Matrix::RotationZ(ring->angle),
                             FPoint(kArrowPivotX, kArrowPivotY), Color::White);
    }
    g.PopTransform();
}

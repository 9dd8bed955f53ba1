// StrongBull: the strong bull the player buys in the shop, an icon in the upper left corner of
// the play field that fed animals charge with their stars. Full, it sparkles and may be clicked:
// a splash bursts at the pointer, a picture flies to the girl, she takes her strong-bull action,
// and from its end she walks and works faster for a while, shown by two rings that unwind.
// There is one per level, made whether or not the player owns it; the level draws it and lets it
// be pointed at only when it is owned, and updates it every frame either way.
#pragma once

#include "engine/core/gc.h"
#include "gameplay/Girl.h"
#include "gameplay/LiveObject.h"

class PartsCoin;
class ProgressRing;

namespace Ruv
{
class ruvParticleSystem;
}

// Where the icon stands, and where the rings' corner is.
inline constexpr float kStrongBullX = 4.0f;
inline constexpr float kStrongBullY = 81.0f;
inline constexpr float kStrongBullRingX = -5.0f;
inline constexpr float kStrongBullRingY = 73.0f;
// The boost lasts this long; it runs down by 0.01 an update.
inline constexpr float kStrongBullBoostTime = 20.0f;
// What one arriving star adds to the charge.
inline constexpr float kStrongBullStarCharge = 0.02f;
inline constexpr int kStrongBullHintUse = 1930;
inline constexpr int kStrongBullHintOver = 1940;
inline constexpr const char16_t* kStrongBullItem = u"strongbull";

class StrongBull : public LiveObject, public StrongBullDrink
{
public:
    explicit StrongBull(Level* level);
    ~StrongBull() override;

    // The flash, the boost's countdown, the flight, the glow, the sparkles and the rings.
    void Update() override;
    // The rings, the icon filled to the charge with its fill line, the highlight, the particles
    // and the flying picture.
    void Draw(Graphics* g) override;
    // Only a full charge: the use starts.
    void OnClick() override;
    // A circle of half the icon's width about its centre.
    bool HitTest(float x, float y) override;

    // The girl's side: the boost runs; she has finished her strong-bull action.
    bool DrinkInEffect() const override { return state == 2; }
    void SetDrunk() override { drunk = true; }

    // A star of a fed animal has arrived: 0.02 more charge, and the flash of a full charge.
    void AddStar();

    // (sin(2 pi t - pi / 2) + 1) x 0.5 x 0.75: 0 at 0 and 1, 0.75 at 0.5.
    static float Pulse(float t);
    // The part of the icon shown for the charge: a started charge shows at least a tenth, an
    // unfinished one at most 88 per cent.
    static float ShownFill(float charge);

    Level* level;
    float charge = 1.0f;
    float flash = -1.0f;
    float glow = 0.0f;
    float flight = -1.0f;
    // 0 idle, 1 the picture on its way to the girl, 2 the boost.
    int state = 0;
    float boostTime = -1.0f;
    gc<Ruv::ruvParticleSystem> splash;
    gc<PartsCoin> sparkles;
    gc<ProgressRing> lightRing;
    gc<ProgressRing> barRing;
    float ringFade = 0.0f;
    bool drunk = false;
    bool owned = false;
    // The flash running is the one a click started: only that one empties the charge.
    bool useFlash = false;
};

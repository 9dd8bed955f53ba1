/*
 * Runs a chargeable icon: stars fill it, a click on a full one spends the charge, and a timed
 * boost follows. AddStar and OnClick set the starting values, Update advances the counters, and
 * Draw turns them into pictures. OnClick starts flash and flight together; the flash empties the
 * charge part-way, and the end of the flight starts state 2. The boost clock then waits for
 * SetDrunk before it runs down to state 0. Negative flash and flight mean idle, and only a charge
 * of exactly 1 counts as full.
 */
#include "animals/StrongBull.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/Matrix.h"
#include "engine/core/Vector3.h"
#include "engine/effects/Gradient.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/PartsCoin.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr const char* kSplashPreset = "Data\\Particles\\cockteilsplash.psi";
constexpr float kPhaseStep = 0.01f;
constexpr float kGlowStep = 0.03f;
constexpr float kMostGlow = 0.4f;
constexpr float kRingFadeStep = 0.02f;
// The click's flash empties the charge at its brightest.
constexpr float kFlashEmpties = 0.5f;
constexpr float kSparkleSpread = 15.0f;
constexpr float kParticleStep = 0.01f;
constexpr float kLeastShownFill = 0.1f;
constexpr float kMostShownFill = 0.88f;
// The flying picture turns twice on its way and ends 100 pixels (scaled) above the girl.
constexpr float kFlightTurns = 12.56f;
constexpr float kAboveGirl = 100.0f;
const Vector3 kFlightStart(22.0f, 97.0f, 0.0f);
constexpr int kGirlStrongBullAction = 1;

int Width(Vesk::MemoryImage* image)
{
    return image != nullptr ? image->GetWidth() : 0;
}

int Height(Vesk::MemoryImage* image)
{
    return image != nullptr ? image->GetHeight() : 0;
}

} // namespace

StrongBull::StrongBull(Level* owner) : LiveObject(owner, kStrongBullX, kStrongBullY), level(owner)
{
    // The particle presets are the game's: a level without a game has none.
    if (owner != nullptr && owner->game != nullptr)
    {
        splash = gc<Ruv::ruvParticleSystem>(new Ruv::ruvParticleSystem(kSplashPreset, 0.0f));
        sparkles = gc<PartsCoin>(new PartsCoin());
    }
    lightRing = gc<ProgressRing>(
        new ProgressRing(nullptr, AsPicture(IMAGE_STRONGBULL_ADD_LIGHT), kStrongBullRingX, kStrongBullRingY));
    barRing = gc<ProgressRing>(
        new ProgressRing(nullptr, AsPicture(IMAGE_STRONGBULL_BAR), kStrongBullRingX, kStrongBullRingY));
    // The rings are white whatever their angle.
    Gradient<Color> white;
    white.mode = 2;
    white.AddKey(Color::White, 0.0f);
    lightRing->SetGradient(white);
    barRing->SetGradient(white);
    owned = owner != nullptr && HasItem(owner->CurrentProgress(), String(kStrongBullItem));
}

StrongBull::~StrongBull()
{
    barRing = gc<ProgressRing>();
    lightRing = gc<ProgressRing>();
    sparkles = gc<PartsCoin>();
    splash = gc<Ruv::ruvParticleSystem>();
}

float StrongBull::Pulse(float t)
{
    // The shift by a quarter turn starts the wave at its lowest point, so a highlight comes up
    // from nothing. Full hover glow gives t = 0.2 and a result of about 0.26.
    return (std::sin(2.0f * kPiF * t - kPiF / 2.0f) + 1.0f) * 0.5f * 0.75f;
}

float StrongBull::ShownFill(float f)
{
    // Exactly 0 and 1 pass through, so an empty icon shows no fill and a full one no gap. One star
    // (0.02) shows as 0.1, and 0.98 shows as 0.88.
    if (f > 0.0f && f < 1.0f)
        return std::clamp(f, kLeastShownFill, kMostShownFill);
    return f;
}

void StrongBull::AddStar()
{
    if (charge >= 1.0f)
        return;
    charge += kStrongBullStarCharge;
    if (charge >= 1.0f)
    {
        // The sum is cut to exactly 1 because OnClick and Update compare with == 1; from empty
        // this takes about 50 stars.
        charge = 1.0f;
        flash = 0.0f;
        // A charge completed while a click's flash still runs restarts that flash, and clearing
        // the flag keeps Update from emptying the new charge.
        useFlash = false;
    }
}

void StrongBull::Update()
{
    Vesk::MemoryImage* full = AsPicture(IMAGE_STRONGBULL_ENABLED);
    Bounds = FRect(Position.x, Position.y, Width(full), Height(full));

    if (flash >= 0.0f)
    {
        flash += kPhaseStep;
        if (flash > 1.0f)
        {
            flash = -1.0f;
            useFlash = false;
        }
    }

    HintManager* hints = level != nullptr ? level->Hints() : nullptr;
    const bool hintShows = hints != nullptr && hints->CurrentId >= 0;
    // The boost clock stands still while a hint is on show and until the girl has called SetDrunk.
    // Running, it needs about 2000 updates for its 20 units.
    if (state == 2 && !hintShows && drunk)
    {
        boostTime -= kPhaseStep;
        if (boostTime < 0.0f)
        {
            state = 0;
            boostTime = 0.0f;
            if (hints != nullptr)
                hints->ShowHint(kStrongBullHintOver);
        }
    }

    if (flight >= 0.0f)
    {
        flight += kPhaseStep;
        if (flight >= 1.0f)
        {
            // The picture arrives after about 100 updates. DrinkInEffect is true from here on,
            // even though the clock still waits for SetDrunk.
            state = 2;
            flight = -1.0f;
            if (level != nullptr && level->Girl)
                level->Girl->InsertActionNext(level->Girl.Get(), level->Girl->Position.x,
                                              level->Girl->Position.y);
        }
    }

    // Only the flash of a click empties the charge: a charge the stars complete meanwhile stays
    // for the next use.
    if (state >= 1 && useFlash && flash >= kFlashEmpties && charge == 1.0f)
    {
        // A click at full glow starts the flash at 0.2, so this comes about 30 updates later,
        // while the picture is still flying.
        charge = 0.0f;
        useFlash = false;
    }

    glow += Hovered && charge == 1.0f ? kGlowStep : -kGlowStep;
    if (glow > kMostGlow)
        glow = kMostGlow;
    else if (glow < 0.0f)
        glow = 0.0f;

    if (charge == 1.0f)
    {
        const float cx = Position.x + static_cast<float>(Width(full)) / 2.0f;
        const float cy = Position.y + static_cast<float>(Height(full)) / 2.0f;
        const float rx = RandomFloat(cx - kSparkleSpread, cx + kSparkleSpread);
        const float ry = RandomFloat(cy - kSparkleSpread, cy + kSparkleSpread);
        if (sparkles && !sparkles->IsRunning())
            sparkles->FireAt(rx, ry, 0.0f);
        if (sparkles)
            sparkles->MoveTo(rx, ry, false);
        // A running boost keeps its own time: the new charge waits for its click.
        if (state != 2)
        {
            // A click during a boost leaves state 2, so the time left is not added on: it is set
            // back to 20 here.
            drunk = false;
            boostTime = kStrongBullBoostTime;
        }
    }
    else if (sparkles)
    {
        sparkles->Stop();
    }

    if (boostTime > 0.0f)
    {
        // The time left as a share of a full turn: 20 gives 2 pi, 10 gives pi.
        const float angle = boostTime / kStrongBullBoostTime * kPiF * 2.0f;
        barRing->angle = angle;
        lightRing->angle = angle;
        ringFade = std::min(1.0f, ringFade + kRingFadeStep);
    }
    else
    {
        barRing->angle = 0.0f;
        lightRing->angle = 0.0f;
        // The rings fade in over about 50 updates but go at once when no boost time is left.
        ringFade = 0.0f;
    }

    if (sparkles)
        sparkles->Update(kParticleStep, false);
    if (splash)
        splash->Update(kParticleStep, false);
}

void StrongBull::OnClick()
{
    if (charge != 1.0f)
        return;
    // Draw shows the hover as Pulse(glow * 0.5), so starting the flash at the same value lets the
    // highlight carry on from its present brightness without a jump.
    flash = glow * 0.5f;
    useFlash = true;
    state = 1;
    flight = 0.0f;
    if (level != nullptr && splash)
        splash->FireAt(level->pointerX, level->pointerY, 0.0f);
    if (HintManager* hints = level != nullptr ? level->Hints() : nullptr)
        hints->CloseHint(kStrongBullHintUse);
    if (level != nullptr && level->game != nullptr)
        level->game->PlaySharedSound(SOUND_STRONGBULL_TAKE, false, nullptr);
}

bool StrongBull::HitTest(float x, float y)
{
    const double cx = Bounds.x + Bounds.width / 2.0;
    const double cy = Bounds.y + Bounds.height / 2.0;
    const double dx = x - cx;
    const double dy = y - cy;
    // The height only helps to place the centre; the corners of Bounds do not react.
    return std::sqrt(dx * dx + dy * dy) <= Bounds.width / 2.0;
}

void StrongBull::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    Vesk::MemoryImage* full = AsPicture(IMAGE_STRONGBULL_ENABLED);
    Vesk::MemoryImage* light = AsPicture(IMAGE_STRONGBULL_LIGHT);
    const float w = static_cast<float>(Width(full));
    const float h = static_cast<float>(Height(full));

    // Kept because the ring fade is multiplied into the current alpha, which must be put back
    // before anything else is drawn with it.
    const Color saved = g->currentColor;
    g->SetDrawMode(true);
    g->currentColor.a *= ringFade;
    lightRing->Draw(*g, true);
    g->currentColor = saved;
    g->SetDrawMode(false);

    if (Vesk::MemoryImage* empty = AsPicture(IMAGE_STRONGBULL_DISABLED))
        DrawImageAt(*g, empty, Position.x, Position.y);

    const float f = ShownFill(charge);
    // Cuts out the bottom f of the picture, so the level rises from below: with f = 0.25 and h =
    // 80 the part starts 60 down, is 20 high and takes the texture from 0.75.
    if (full != nullptr && f > 0.0f)
        DrawImagePart(*g, full, FRect(kStrongBullX, kStrongBullY + (1.0f - f) * h, w, f * h),
                      FRect(0.0, 1.0 - f, 1.0, f), Color::White);

    if (light != nullptr)
    {
        g->SetDrawMode(true);
        // The light lies along the fill line and is as wide as a circle of radius r is there. u is
        // the line's distance from the middle, 0 at half and 1 at either end: f = 0.8 gives u =
        // 0.6, a chord of 1.6 r and an alpha of about 0.25.
        const float u = 2.0f * std::fabs(f - 0.5f);
        const float r = static_cast<float>(light->GetWidth()) / 2.0f;
        const float chord = 2.0f * std::sqrt(std::max(0.0f, r * r - (u * r) * (u * r)));
        const float alpha = std::pow(std::max(0.0f, 1.0f - u), 1.5f);
        const float lh = static_cast<float>(light->GetHeight());
        if (chord > 0.0f && alpha > 0.0f)
            DrawImageRect(*g, light,
                          FRect(Position.x + w / 2.0f - chord / 2.0f,
                                kStrongBullY + (1.0f - f) * h - lh / 2.0f, chord, lh),
                          Matrix(), Color(1.0f, 1.0f, 1.0f, alpha));
        g->SetDrawMode(false);
    }

    g->currentColor.a *= ringFade;
    barRing->Draw(*g, true);
    g->currentColor = saved;

    const float a = Pulse(glow * 0.5f);
    const float b = flash > 0.0f ? Pulse(flash) : 0.0f;
    const float intensity = std::max(a, b);
    if (intensity > 0.0f && full != nullptr)
    {
        g->SetAdditiveColor(true);
        DrawImageRect(*g, full, FRect(Position.x, Position.y, w, h), Matrix(),
                      Color(1.0f, 1.0f, 1.0f, intensity));
        g->SetAdditiveColor(false);
    }

    if (sparkles)
        sparkles->Render(*g, 0.0f, 0.0f);
    if (splash)
        splash->Render(*g, 0.0f, 0.0f);

    Vesk::MemoryImage* flying = AsPicture(IMAGE_STRONGBULL_FLYING);
    if (flight >= 0.0f && flying != nullptr && level != nullptr && level->Girl)
    {
        const Girl& girl = *level->Girl;
        const float angle = InterpolateSine(0.0f, kFlightTurns, flight);
        // Read anew at each draw, so the picture follows a girl who walks; at a scale of 0.5 it
        // ends 50 pixels above her.
        const Vector3 girlPoint(girl.Position.x, girl.Position.y - kAboveGirl * girl.ScaleY, 0.0f);
        const Vector3 p = SineInterpolate3(girlPoint, kFlightStart, 1.0f - flight);
        const float s = InterpolateSine(girl.ScaleX, 1.0f, 1.0f - flight);
        DrawImageRect(
            *g, flying,
            FRect(p.x, p.y, static_cast<float>(flying->GetWidth()), static_cast<float>(flying->GetHeight())),
            Matrix::RotationZ(angle) * Matrix::Scaling(s), Color::White);
    }
}

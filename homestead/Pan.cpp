#include "homestead/Pan.h"

#include "animals/Animal.h"
#include "engine/effects/ProgressRing.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/Corral.h"

#include <cmath>

namespace
{

// The shown level drains by this much per update, and snaps to the target when this near.
constexpr float kDrainStep = 0.01f;
constexpr float kSnapDistance = 0.02f;

} // namespace

Pan::Pan(Level* level, float x, float y)
    : LiveObject(level, x, y),
      patienceRing(new ProgressRing(AsPicture(IMAGE_ICON_BASE), AsPicture(IMAGE_ICON_MASK), 0.0f, 0.0f))
{
}

Pan::~Pan() = default;

bool Pan::IsInUse() const
{
    return pen != nullptr && (pen->waterPan.Get() == this || pen->foodPan.Get() == this) && !pen->IsEmpty();
}

bool Pan::IsRingEmpty() const
{
    if (patienceRing && patienceRing->angle > 0.0f)
        return false;
    return occupant == nullptr || (!occupant->waitingAtPan && !occupant->leaving) || refilling != 0;
}

bool Pan::HitTest(float x, float y)
{
    if (LiveObject::HitTest(x, y))
        return true;
    return occupant != nullptr && occupant->Bounds.Contains(x, y);
}

void Pan::GetRect(FRect* out)
{
    *out = occupant != nullptr ? FRect::Union(Bounds, occupant->Bounds) : Bounds;
}

BasePan::BasePan(Level* level, float x, float y) : Pan(level, x, y) {}

float BasePan::SetFillLevel(float level)
{
    float v = std::fmin(std::fmax(level, 0.0f), 1.0f);
    if (!singleServing)
    {
        if (v == 1.0f && servingsLeft <= 0)
            servingsLeft = 2;
        const bool emptied = v == 0.0f;
        if (servingsLeft == 2)
            v = 0.5f + v * 0.5f;
        else if (servingsLeft == 1)
            v = v * 0.5f;
        if (emptied && servingsLeft > 0)
            --servingsLeft;
    }
    if (v != targetLevel)
        rippleTime = 0.0f;
    targetLevel = v;
    return v;
}

void BasePan::Update()
{
    if (std::fabs(shownLevel - targetLevel) < kSnapDistance || targetLevel > shownLevel)
        shownLevel = targetLevel;
    else
        shownLevel -= kDrainStep;

    const bool blocked = occupant != nullptr && (occupant->waitingAtPan || occupant->leaving);
    if (blocked && refilling == 0 && state == 0)
    {
        const int waitSeconds = Owner != nullptr ? Owner->AnimalWait : 0;
        const int bonus = Owner != nullptr ? Owner->ProductTime : 0;
        patienceRing->SetDuration(waitSeconds * kTicksPerSecond, bonus);
        HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr;
        if (hints == nullptr || hints->CurrentId <= 0)
        {
            patienceRing->Update(true);
            if (patienceRing->IsFull())
                occupant->leaving = true;
        }
    }
    else
    {
        if (occupant != nullptr && state == 1)
            occupant->leaving = false;
        patienceRing->angle = 0.0f;
    }
    Flash = std::fmax(Flash - 0.01f, 0.0f);
    DepthOffset = static_cast<float>(Bounds.height) * depthFactor;
}

WaterPan::WaterPan(Level* level, float x, float y) : BasePan(level, x, y)
{
    rippleTime = 100.0f;
}

bool BasePan::UpdateInUse()
{
    if (!IsInUse())
        return false;
    BasePan::Update();
    if (shownLevel == 1.0f)
        state = 1;
    else if (shownLevel == 0.0f)
        state = 0;
    return true;
}

void WaterPan::Update()
{
    if (UpdateInUse())
        rippleTime += 0.1f;
}

EatPan::EatPan(Level* level, float x, float y) : BasePan(level, x, y) {}

void EatPan::Update()
{
    UpdateInUse();
}

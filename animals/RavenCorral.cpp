/*
 * Decides when another raven joins the homestead. Each update adds up the crop of the fields that
 * may be raided, caps the number of ravens by that sum and the level's count, and runs the arrival
 * timer only while there is room. The maker function supplies the raven, which is added to the
 * corral's animals if its animations are complete.
 */
#include "animals/RavenCorral.h"

#include "animals/BlastAnimal.h"
#include "engine/core/MathHelpers.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "homestead/CloverField.h"
#include "homestead/GrainField.h"
#include "homestead/HayField.h"
#include "platform/system/Debug.h"

#include <algorithm>

namespace
{

const FPoint kRavenArea[4] = {{272, 227}, {393, 211}, {393, 303}, {542, 227}};

} // namespace

RavenCorral::RavenCorral(Level* level) : Corral(level)
{
    for (int k = 0; k < 4; ++k)
        corners[k] = kRavenArea[k];
    if (level != nullptr && level->Data)
        throwTimer = RandomInt(level->Data->RavenSettings.MinDelay, level->Data->RavenSettings.MaxDelay);
}

void RavenCorral::SetFieldPens(Corral* grainPen, Corral* cloverPen, Corral* hayPen)
{
    fieldPens[0] = grainPen;
    fieldPens[1] = cloverPen;
    fieldPens[2] = hayPen;
}

// The stage doubles as the number of portions; a null, empty or for-sale field has none.
int RavenCorral::Portions(const Field* field)
{
    if (field == nullptr || field->stage == kFieldEmpty || field->stage == kFieldForSale)
        return 0;
    return field->stage;
}

// The index k ties together three lists in the order grain, clover, hay, so SetFieldPens must fill
// fieldPens in that order. An index outside 0 to 2 gives no field.
gc<Field> RavenCorral::RaidableField(int k)
{
    if (Owner == nullptr || !Owner->Data || k < 0 || k > 2)
        return gc<Field>();
    static const char16_t* const kCrops[3] = {u"grain", u"clover", u"hay"};
    const gc<Field> fields[3] = {Owner->GrainField, Owner->CloverField, Owner->HayField};
    if (!fields[k] || fieldPens[k] == nullptr || fieldPens[k]->IsEmpty() ||
        !Owner->Data->RavenSettings.TargetNames.Contains(String(kCrops[k])))
        return gc<Field>();
    return fields[k];
}

void RavenCorral::Update()
{
    Corral::Update();
    if (Owner == nullptr || !Owner->Data)
        return;
    const PestSettings& ravens = Owner->Data->RavenSettings;
    int lure = 0;
    for (int k = 0; k < 3; ++k)
        lure += Portions(RaidableField(k).Get());
    if (lure <= 0 || Owner->GoalsMet)
        return;
    // Stages 2, 1 and 0 give a lure of 3; with a level count of 2, two ravens may be about.
    const int limit = std::min(lure, ravens.Count);
    if (animals.Count() >= limit)
        return;
    // Reached only when a raven could come, so the wait stands still while there is no crop, no
    // room or the goals are met. A delay of n fires on call n + 1.
    if (--throwTimer >= 0)
        return;
    // The raven is made before the next delay is drawn.
    gc<BlastAnimal> raven = makeRaven ? makeRaven(Owner, this) : gc<BlastAnimal>();
    // Drawn before the result is checked, so a failed attempt also waits a full delay before the
    // next.
    throwTimer = RandomInt(ravens.MinDelay, ravens.MaxDelay);
    if (!raven)
        return;
    // A raven without all its animations would fail while it plays: it stays out of play, and
    // the level runs on without it.
    if (!raven->missingAnimation.empty())
    {
        if (!reportedMissing)
        {
            Platform::OutputDebugStringA(("A raven cannot come: its animation \"" +
                                          NarrowString(raven->missingAnimation) + "\" is missing\n")
                                             .c_str());
            reportedMissing = true;
        }
        return;
    }
    animals.Add(gc<Animal>(raven));
}

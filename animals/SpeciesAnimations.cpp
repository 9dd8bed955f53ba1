/*
 * Fills direction sets from registered animation data and lines a finished set of poses up on the
 * standing one. NewSpeciesSet makes the sets, StandReferenceSizes reads the frame sizes of a
 * completed "stand", and ReanchorToStand then shifts the offsets of all sets in place.
 */
#include "animals/SpeciesAnimations.h"

#include "animals/Animal.h"
#include "engine/animation/AnimationRegistry.h"
#include "game/app/Game.h"
#include "gameplay/Level.h"

// Without a level or game the result is an empty set, not null. When two entries name the same
// slot, the later one replaces the earlier.
gc<DirectionSet> NewSpeciesSet(Level* level, std::initializer_list<SpeciesAnimationEntry> entries)
{
    gc<DirectionSet> set(new DirectionSet(0.0f, 0.0f));
    if (level == nullptr || level->game == nullptr)
        return set;
    for (const SpeciesAnimationEntry& e : entries)
    {
        if (e.slot < 0 || e.slot >= kFacings)
            continue;
        gc<AnimationData> data = GetAnimation(level->game->animationRegistry, String(e.name));
        set->dir[e.slot] = gc<Animation>(new Animation(e.x, e.y, data));
    }
    return set;
}

void StandReferenceSizes(const DirectionSet& stand, int widths[kFacings], int heights[kFacings])
{
    for (int d = 0; d < kFacings; ++d)
    {
        const Animation* a = stand.dir[d].Get();
        widths[d] = a != nullptr ? static_cast<int>(a->GetFrameWidth()) : 0;
        heights[d] = a != nullptr ? static_cast<int>(a->GetFrameHeight()) : 0;
    }
}

// Call it once per built look, since each call subtracts again. With a "stand" anchor of (12, 30),
// a walk offset of (3, 4) becomes (-9, -26).
void ReanchorToStand(Animal& animal)
{
    auto stand = animal.directionSets.find(String(u"stand"));
    if (stand == animal.directionSets.end() || !stand->second)
        return;
    float ax[kFacings] = {};
    float ay[kFacings] = {};
    for (int d = 0; d < kFacings; ++d)
    {
        const Animation* a = stand->second->dir[d].Get();
        if (a != nullptr && a->data)
        {
            ax[d] = static_cast<float>(a->data->X);
            ay[d] = static_cast<float>(a->data->Y);
        }
    }
    for (auto& [key, set] : animal.directionSets)
    {
        if (!set)
            continue;
        for (int d = 0; d < kFacings; ++d)
        {
            if (Animation* a = set->dir[d].Get())
            {
                a->x -= ax[d];
                a->y -= ay[d];
            }
        }
    }
}

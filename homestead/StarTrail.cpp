/*
 * Tints each star as Trail::Update spawns it and calls AddStar on the level's strong bull once per
 * arrival; without a level or a bull the stars still fly but add nothing.
 */
#include "homestead/StarTrail.h"

#include "animals/StrongBull.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"

namespace
{

constexpr Color kStarColor{91.0f / 255.0f, 253.0f / 255.0f, 78.0f / 255.0f, 1.0f};

} // namespace

StarTrail::StarTrail(Level* owner, float x, float y)
    : Trail(owner != nullptr ? owner->game : nullptr, x, y, kStarTrack), level(owner)
{
    itemImage = IMAGE_STRONGBULL_STAR;
}

void StarTrail::OnItemSpawned(gc<Item*> item)
{
    item->color = kStarColor;
}

void StarTrail::OnItemArrived(gc<Item*>)
{
    if (level != nullptr && level->StrongBull)
        level->StrongBull->AddStar();
}

/*
 * Makes a new animation instance from the registry's data on each call, so every plant moves its
 * own frames; a missing level, game, name or entry gives null.
 */
#include "homestead/plants/PlantAnimation.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationRegistry.h"
#include "game/app/Game.h"
#include "gameplay/Level.h"

gc<Animation> LoadLevelAnimation(Level* owner, const char16_t* name)
{
    if (owner == nullptr || owner->game == nullptr || name == nullptr)
        return gc<Animation>();
    gc<AnimationData> data = GetAnimation(owner->game->animationRegistry, name);
    if (!data)
        return gc<Animation>();
    return gc<Animation>(new Animation(0.0f, 0.0f, data));
}

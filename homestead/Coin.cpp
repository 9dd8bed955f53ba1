/*
 * Ties the game's one shared sparkle to the coin's lifetime: fired on construction, stopped and
 * emptied on destruction.
 */
#include "homestead/Coin.h"

#include "engine/effects/ParticleSystem.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "homestead/PartsCoin.h"

namespace
{
constexpr float kCoinShiftX = 4.0f;
constexpr float kCoinShiftY = 1.0f;
} // namespace

Coin::Coin(Level* level, float x, float y) : HandObject(level, x + kCoinShiftX, y + kCoinShiftY)
{
    ItemImage = IMAGE_ITEM_COIN;
    if (level != nullptr && level->game != nullptr && level->game->coinParticles)
        Sparkle = gc<Ruv::ruvParticleSystem>(level->game->coinParticles);
    if (Sparkle)
        Sparkle->Fire();
}

Coin::~Coin()
{
    if (Sparkle)
    {
        Sparkle->Stop();
        // The game still holds this system, so particles left here would stay after the coin.
        Sparkle->KillParticles();
    }
    Sparkle = gc<Ruv::ruvParticleSystem>();
}

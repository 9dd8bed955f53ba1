// Coin: the coin the delivery vehicle leaves when it comes back from the market. It shares the
// game's coin sparkle, which it fires while it exists; the vehicle moves the coin and its
// sparkle and sets what it is worth.
#pragma once

#include "engine/core/gc.h"
#include "gameplay/HandObject.h"

namespace Ruv
{
class ruvParticleSystem;
}

class Coin : public HandObject
{
public:
    // At (x + 4, y + 1), where the coin's picture meets the point the vehicle gives.
    Coin(Level* level, float x, float y);
    // Stops the shared sparkle and clears its particles before letting it go.
    ~Coin() override;

    // The game's shared sparkle (not a copy of it); empty without a loaded game.
    gc<Ruv::ruvParticleSystem> Sparkle;
};

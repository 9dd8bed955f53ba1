// PartsCoin: the sparkle around a coin: a slow particle system whose sparkles fade in over the
// first half of their lives and out over the second. The game keeps one shared instance that a
// coin fires while it exists and the delivery vehicle moves along with its waiting coin.
#pragma once

#include "engine/effects/Gradient.h"
#include "engine/effects/ParticleSystem.h"

inline constexpr const char* kCoinSparkleFile = "Data\\Particles\\coin.psi";

class PartsCoin : public Ruv::ruvParticleSystem
{
public:
    PartsCoin();

    // The sparkle's opacity from the curve at its share of its life.
    void UpdateParticle(Ruv::LiveParticle& particle) override;

    Gradient<float> alphaCurve;
};

#include "homestead/PartsCoin.h"

namespace
{

// The sparkle runs at a third of the game's pace.
constexpr float kSparkleTimeScale = 1.0f / 3.0f;

} // namespace

PartsCoin::PartsCoin() : Ruv::ruvParticleSystem(kCoinSparkleFile, 0.0f)
{
    timeScale = kSparkleTimeScale;
    alphaCurve.AddKey(0.0f, 0.0f);
    alphaCurve.AddKey(1.0f, 0.5f);
    alphaCurve.AddKey(0.0f, 1.0f);
    alphaCurve.mode = kGradientSine;
}

void PartsCoin::UpdateParticle(Ruv::LiveParticle& particle)
{
    // A particle of no lifetime is at the end of its life.
    const float share = particle.terminalAge > 0.0f ? particle.age / particle.terminalAge : 1.0f;
    particle.color.a = alphaCurve.GetValue(share);
}

// The families of sound effects: one routine per kind of sound (a click, a bell, a moo, an
// engine...), each reading its parameters with the family's own defaults. The families live in
// three files by subject: tones (controls, chimes, coins, fanfares, alarms), animals, and work
// (machines, water, tools, vehicles, the night). This header is shared by them and by the
// effect builder that mixes their layers.
#pragma once

#include "tools/hm-content/SoundParams.h"
#include "tools/hm-content/Synth.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Sound
{

// Makes one layer. A looping layer is exactly its length long and wraps what rings past its
// end onto its start; a one-shot layer gets room for its tail.
using FamilyRoutine = Synth::Buffer (*)(Params& p, bool loop, Synth::Random& random);

struct Family
{
    const char* name;
    FamilyRoutine make;
};

const std::vector<Family>& ToneFamilies();
const std::vector<Family>& AnimalFamilies();
const std::vector<Family>& WorkFamilies();

// ---- helpers the families share ----

inline std::int64_t Frames(double seconds)
{
    return static_cast<std::int64_t>(std::llround(seconds * Synth::kRate));
}

// A buffer for a layer of the given length: exactly that long when it loops, with the tail
// added otherwise.
Synth::Buffer LayerBuffer(double seconds, double tail, bool loop);

// A struck resonant body: damped sines at the partial ratios of the frequency, each with its
// decay time (seconds) and level, started at a sample. Partials above the audible range are
// left out.
struct Partials
{
    std::vector<double> ratios;
    std::vector<double> decays;
    std::vector<double> levels;
};
void Strike(Synth::Buffer& out, std::int64_t at, double frequency, const Partials& partials, double gain);

// A short burst of filtered noise (the contact of a strike): band-passed at the frequency.
void Tap(Synth::Buffer& out, std::int64_t at, double frequency, double q, double seconds, double gain,
         Synth::Random& random);

// Band-passed noise whose centre moves along a contour, shaped by an envelope rising to its
// peak at the given fraction of its length.
void Sweep(Synth::Buffer& out, std::int64_t at, double seconds, const Synth::Contour& centre, double q,
           double peakAt, double gain, Synth::Random& random);

// White noise of a length, run through the filters in turn; on a loop each filter runs a lap
// first, so that the filtered noise joins its start without a step.
template <typename... Filters>
Synth::Buffer FilteredNoise(std::int64_t frames, bool loop, Synth::Random& random, Filters&... filters)
{
    Synth::Buffer noise(static_cast<std::size_t>(std::max<std::int64_t>(1, frames)), loop);
    for (std::size_t i = 0; i < noise.Size(); ++i)
        noise[i] = static_cast<float>(random.Signed());
    (Synth::FilterBuffer(noise, filters), ...);
    return noise;
}

// A slow, smooth wandering between -1 and 1 (three sines at about the rate); on a loop the
// sines make whole cycles over its length, so the wandering ends where it began.
class Wander
{
public:
    Wander(Synth::Random& random, double rate, double length, bool loop);
    double At(double seconds) const;

private:
    double mFrequency[3];
    double mPhase[3];
};

// The amplitude of an attack-then-release envelope at time t of a sound of the given length.
double AttackRelease(double t, double length, double attack, double release);

} // namespace Sound

// The instruments the songs are played on, each a small synthesis routine that renders one
// note into a part's buffer: plucked strings (guitar, banjo, harp, a plucked bass), keys and
// bells (electric piano, celesta, marimba, glockenspiel), winds (flute, whistle, clarinet,
// accordion reed), bowed and brass (fiddle, string ensemble, horn, tuba) and a drum kit.
#pragma once

#include "tools/hm-content/Composer.h"
#include "tools/hm-content/Synth.h"

#include <string>

namespace Music
{

struct Voicing
{
    double frequency = 440.0;
    double seconds = 0.5; // how long the note is held
    double velocity = 1.0;
};

// How a part shades its instrument: brightness 0..1 (0.5 is the instrument's own) and a factor
// on how long it rings.
struct Shading
{
    double bright = 0.5;
    double decay = 1.0;
};

bool IsInstrument(const std::string& name);

// Renders a note of the instrument at the frame (the buffer wraps a looping song).
void PlayNote(const std::string& instrument, const Voicing& note, const Shading& shading, Synth::Buffer& out,
              std::int64_t at, Synth::Random& random);

void PlayDrum(Drum drum, double velocity, Synth::Buffer& out, std::int64_t at, Synth::Random& random);

} // namespace Music

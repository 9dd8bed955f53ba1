// The sound effects of the content set, made from their descriptions in content/sounds.tsv.
//
// A description is one or more layers joined by " + ", each a family name and its parameters
// ("moo pitch=105>128>92 length=1.5 + thud at=0.1 level=-8"): the family makes the layer
// (a click, a bell, an animal's voice, an engine...), "at" starts it that many seconds in and
// "level" lowers or raises it in decibels. Three words apply to the whole sound wherever they
// stand: "loop" makes a sound that repeats without a seam (its layers wrap what rings past the
// end onto the start), "volume" moves its loudness (decibels) from the common level every
// sound is normalised to, and "room" adds that much of a small room's echo.
#pragma once

#include <string>
#include <vector>

namespace Generator
{

struct SoundEffect
{
    std::vector<float> samples; // mono, at Synth::kRate
    bool loop = false;
};

// Makes the sound of a description. False with the reason for a description that does not
// read (an unknown parameter, a value that is not a number); known is false when a layer names
// a family that does not exist, and the sound is then a stand-in tone.
bool MakeSoundEffect(const std::string& description, SoundEffect& effect, bool& known, std::string& error);

// Whether every layer of a description names a family the generator has.
bool NamesKnownFamilies(const std::string& description);

// Makes the sound and writes it to the path: kind "wav" as a WAVE file, "ogg" as Ogg Vorbis.
// A stand-in is always Ogg, marked "COMMENT=placeholder", and placeholder is set.
bool BuildSound(const std::string& description, const std::string& kind, const std::string& path,
                bool& placeholder, std::string& error);

} // namespace Generator

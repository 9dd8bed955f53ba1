// The readable description of a particle preset that hm-particles turns into a ".psi" file,
// and back. One setting per line, "name = values", "#" starting a comment; angles in degrees
// unless a value ends in "rad". The README lists every setting.
#pragma once

#include "engine/effects/ParticlePreset.h"

#include <string>

namespace PresetText
{

// Fills the preset from the description. False with a message naming the line when a line is
// not understood, a setting is repeated, a value is out of its range, or "rate" or "life" is
// missing; the preset is then left as it was.
bool Parse(const std::string& text, Ruv::ParticlePreset& preset, std::string& error);
// The description of a preset. For a preset whose values lie in the description's ranges (as
// every preset that Parse made), Parse gives the same record back.
std::string Format(const Ruv::ParticlePreset& preset);

} // namespace PresetText

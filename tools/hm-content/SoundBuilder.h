// Stand-in sounds: short Ogg Vorbis tones, so that every sound the manifest names can be
// loaded until the real sound set replaces them. The recipe is "tone:FREQUENCY:SECONDS" or
// "chirp:FROM:TO:SECONDS" or "noise:SECONDS".
#pragma once

#include <string>

namespace Generator
{

bool BuildSound(const std::string& recipe, const std::string& path, std::string& error);

} // namespace Generator

// Particle presets of the content set: each description in content/particles/ (the readable
// form that hm-particles reads, one file per preset, named as the preset) becomes its ".psi"
// record under Data\Particles\, made by hm-particles, which lives beside this program.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Generator
{

// The descriptions of the folder, as pairs of preset name (the file name without ".txt") and
// the description's text, in name order; none when the folder does not exist. False with the
// reason when a description cannot be read.
bool ListPresets(const std::string& folder, std::vector<std::pair<std::string, std::string>>& out,
                 std::string& error);
// Builds the record of the description into path.
bool BuildPreset(const std::string& description, const std::string& path, std::string& error);

} // namespace Generator

// Writing the generator's sounds to disk: 16-bit PCM WAVE files, and Ogg Vorbis through the
// separate encoder program hm-oggenc (the encoder's library cannot live in this process beside
// the game's integer decoder, whose library exports the same names).
#pragma once

#include <string>
#include <vector>

namespace Generator
{

// The channels (one or two, of equal length) as a 16-bit WAVE file at the rate, written
// through a temporary file. Samples are clamped to -1..1.
bool WriteWav(const std::vector<const std::vector<float>*>& channels, int rate, const std::string& path,
              std::string& error);

// The channels encoded as Ogg Vorbis at the quality (-0.1 .. 1.0), with TAG=VALUE comments;
// the output is replaced only when it was written whole.
bool WriteOgg(const std::vector<const std::vector<float>*>& channels, int rate, float quality,
              const std::vector<std::string>& comments, const std::string& path, std::string& error);

} // namespace Generator

// The game's songs: each composed from its description in content/music (see
// SongDescription.h), played on the instruments into a stereo mix with a room, and stored as Ogg
// Vorbis. A song is one loop: what rings past its end (notes, echoes) is heard at its start, so
// the player can repeat it without a seam.
#pragma once

#include <string>
#include <vector>

namespace Generator
{

// The mix of a song description at Synth::kRate. False with the reason.
bool RenderSong(const std::string& description, std::vector<float>& left, std::vector<float>& right,
                std::string& error);

// Renders the song and writes it to the path as Ogg Vorbis.
bool BuildSong(const std::string& description, const std::string& path, std::string& error);

// The file a song description names ("Data\Sounds\MenuMusic.ogg"); false when it does not read.
bool SongFile(const std::string& description, std::string& file, std::string& error);

} // namespace Generator

// The contact sheet's page of screens as they will be laid out: the level map with its item cells
// and its 60 level points read back from levels.xml with the game's spline and taken as the map
// takes them, and every bonus game's scene with its hidden animals at the places its file gives,
// the clock, the give-up button and the bottom row outlined.
#pragma once

#include <string>

namespace Contact
{

// Writes the page to the file. False with the reason when the screens' tables cannot be read or
// the page cannot be written; *count tells how many screens the page shows (none when the set has
// no screens' sources), *missing how many of their files could not be read (drawn red).
bool DrawScreenSheet(const std::string& contentFolder, const std::string& stage, const std::string& out,
                     int* count, int* missing, std::string& error);

} // namespace Contact

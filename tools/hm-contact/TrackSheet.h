// The contact sheet's page of spline tracks: every track of content/homestead/tracks.tsv read
// back from the stage with the game's spline reader and drawn over the homestead, with its
// control points numbered and the places the tracks lead to marked.
#pragma once

#include <string>

namespace Contact
{

// Writes the page to the file. False with the reason when the track tables cannot be read or the
// page cannot be written; *count tells how many tracks there are, *missing how many of their
// files could not be read (drawn red).
bool DrawTrackSheet(const std::string& contentFolder, const std::string& stage, const std::string& out,
                    int* count, int* missing, std::string& error);

} // namespace Contact

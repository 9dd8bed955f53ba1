// What the music and sound libraries' loaders do when a library is there but unusable (a
// function the program needs is missing): the reason in a message box, then the end of the
// program. An absent library is not such a fault: its loader answers null and the feature stays
// off.
#pragma once

#include <string>

namespace Vesk
{

[[noreturn]] void FatalAudioLibraryError(const std::string& text);

// Tells the player, once a run for each library, that a library is absent from the game's
// folder and what goes without it: a line on the debugger output and on standard error.
// libraryName is the name the loader asked for ("bass.dll"); the line names its file.
void ReportAbsentAudioLibrary(const char* libraryName, const std::string& consequence);

} // namespace Vesk

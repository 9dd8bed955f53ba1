// What the music and sound libraries' loaders do when a library is there but unusable (a
// function the program needs is missing): the reason in a message box, then the end of the
// program. An absent library is not such a fault: its loader answers null and the feature stays
// off.
#pragma once

#include <string>

namespace Vesk
{

[[noreturn]] void FatalAudioLibraryError(const std::string& text);

// Tells the debugger output that a library is absent and its feature is off.
void ReportAbsentAudioLibrary(const std::string& text);

} // namespace Vesk

// The process command line as Windows hands it to a program: one 8-bit text, the program's
// name first and each argument after a blank. The program's entry point passes its arguments
// on once; an argument that holds a blank or a tab (or is empty) is written between double
// quotes, so that the program's own parser gets it back whole. No other character is escaped:
// a double quote inside an argument stays as it is. Until the entry point has passed them on,
// the command line is empty.
#pragma once

#include <string>

namespace Platform
{

void SetCommandLineArguments(int argc, const char* const* argv);
// The command line; valid until the arguments are set again.
const char* GetCommandLineA();

} // namespace Platform

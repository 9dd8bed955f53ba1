// Debugger output: written to standard error (8-bit text is UTF-8, 16-bit text UTF-16).
// A test may capture it instead.
#pragma once

#include <functional>
#include <string>

namespace Platform
{

void OutputDebugStringA(const char* text);
void OutputDebugStringW(const char16_t* text);

// Sends debugger output to a sink instead of standard error; an empty function restores it.
void SetDebugOutputSink(std::function<void(const std::string&)> sink);

// A problem the user has to hear of (settings lost, say): the text goes to the debugger output
// and to standard error, once when the two are the same.
void ReportProblem(const std::string& text);

// Ends the process at once with the given code, after flushing standard output and error.
// Fatal exits of the program always pass a non-zero code. The system keeps 8 bits of it: a
// non-zero code whose low 8 bits are zero ends the process with 1, never with success.
[[noreturn]] void ExitProcess(unsigned code);

} // namespace Platform

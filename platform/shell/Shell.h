// The shell's "open" of a web address, as ShellExecuteA offers it: the address goes to the
// desktop's opener (xdg-open), started directly with the address as its one argument, never
// through a shell, so no character of the address is ever read as a command. Only web
// addresses are opened (IsWebAddress); anything else is refused, as are other operations.
// The result is Windows': above 32 when the opener was started, else an error code.
#pragma once

#include "platform/system/WinTypes.h"

#include <string>

namespace Platform
{

// ShellExecute's error results (all 32 or less).
inline constexpr std::intptr_t SE_ERR_FNF = 2;
inline constexpr std::intptr_t SE_ERR_ACCESSDENIED = 5;
inline constexpr std::intptr_t SE_ERR_NOASSOC = 31;
// The result of an address handed to the opener.
inline constexpr std::intptr_t kShellExecuteStarted = 42;

// An http or https address (the scheme in any case) with something after "//", and no blank,
// control character or byte outside ASCII in it: what may be handed to a browser as it is.
bool IsWebAddress(const std::string& address);

// operation: null or "open"; file: the address; parameters and folder must be empty. The
// opener runs on its own; it is waited for in the background so that it leaves nothing behind.
std::intptr_t ShellExecuteA(HWND window, const char* operation, const char* file, const char* parameters,
                            const char* folder, int show);

// The opener program, looked up on PATH when it has no '/' ("xdg-open" by default); tests put a
// recording script in its place.
void SetWebOpenerProgram(const std::string& program);
// Returns once every opener started so far has ended (for tests).
void WaitForWebOpeners();

} // namespace Platform

// Symbol names as people read them: the C++ run time's demangler in the shape of the system's
// undecorating call.
#pragma once

#include "platform/system/WinTypes.h"

namespace Platform
{

// The parts of a name that the flags ask to leave out. The demangler gives the whole
// signature; the flags are accepted and leave it as it is.
inline constexpr DWORD UNDNAME_COMPLETE = 0x0000;
inline constexpr DWORD UNDNAME_NO_ALLOCATION_MODEL = 0x0008;
inline constexpr DWORD UNDNAME_NO_ALLOCATION_LANGUAGE = 0x0010;
inline constexpr DWORD UNDNAME_NO_THISTYPE = 0x0060;
inline constexpr DWORD UNDNAME_NO_ACCESS_SPECIFIERS = 0x0080;
inline constexpr DWORD UNDNAME_NO_THROW_SIGNATURES = 0x0100;
inline constexpr DWORD UNDNAME_NO_MEMBER_TYPE = 0x0200;
inline constexpr DWORD UNDNAME_NO_RETURN_UDT_MODEL = 0x0400;
inline constexpr DWORD UNDNAME_NO_SPECIAL_SYMS = 0x4000;

// Writes the readable form of the decorated name into the buffer, cut to fit with its end
// mark, and answers its length; 0 (the buffer untouched) when the name is not a decorated one.
DWORD UnDecorateSymbolName(const char* decorated, char* undecorated, DWORD length, DWORD flags);

} // namespace Platform

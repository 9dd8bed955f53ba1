// Formatted debugger output.
#pragma once

namespace Vesk
{

// Formats a 16-bit printf text (WStrFormat's rules) and sends its 8-bit form to the debugger.
void OutputDebug(const char16_t* format, ...);

} // namespace Vesk

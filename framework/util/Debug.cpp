// Formatted debugger output.
#include "framework/util/Debug.h"

#include "framework/util/Common.h"
#include "platform/system/Debug.h"

#include <cstdarg>

namespace Vesk
{

// The text is built in 16 bits, then narrowed to UTF-8; an unpaired surrogate anywhere in it sends
// an empty string.
void OutputDebug(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    WString text = WStrFormatV(format, args);
    va_end(args);
    Platform::OutputDebugStringA(WStringToString(text).c_str());
}

} // namespace Vesk

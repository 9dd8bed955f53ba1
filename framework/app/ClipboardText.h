// Text on the clipboard in both of its forms, for the application and for programs that have
// no application object of their own.
#pragma once

#include "platform/system/WinTypes.h"

#include <string>

namespace Vesk
{

// Puts the 8-bit (UTF-8) text on the clipboard as CF_TEXT and, converted, as CF_UNICODETEXT;
// nothing happens when the clipboard cannot be opened for the owner.
void CopyTextToClipboard(Platform::HWND owner, const std::string& text);

} // namespace Vesk

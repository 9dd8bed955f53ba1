// Conversions between the program's 16-bit text (UTF-16) and the system's 8-bit text (UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace Platform
{

// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD and clears *valid (when given).
std::string Utf16ToUtf8(std::u16string_view text, bool* valid = nullptr);
// UTF-8 to UTF-16. A byte that does not start a well-formed sequence becomes the code unit of
// the same value (so 8-bit text of another encoding keeps one unit per byte) and clears *valid.
std::u16string Utf8ToUtf16(std::string_view text, bool* valid = nullptr);

} // namespace Platform

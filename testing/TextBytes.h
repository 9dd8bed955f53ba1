// Test data in the byte forms text files come in.
#pragma once

#include <string>
#include <string_view>

namespace Testing
{

// The UTF-16 bytes of a text after its byte order mark, big- or little-endian.
inline std::string Utf16Bytes(std::u16string_view text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text)
    {
        char high = static_cast<char>(unit >> 8);
        char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

} // namespace Testing

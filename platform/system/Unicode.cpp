// UTF-16 <-> UTF-8 conversions.
#include "platform/system/Unicode.h"

#include <cstdint>

namespace Platform
{

namespace
{

// Converts text between UTF-16 and UTF-8 in a single pass that takes malformed input without
// stopping and reports it through the optional flag. Utf16ToUtf8 joins surrogate pairs into code
// points and hands each one to AppendUtf8. Utf8ToUtf16 asks DecodeUtf8 for one sequence at a time
// and splits large values into surrogates again. No state is kept between calls.
constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool IsLowSurrogate(char32_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

// The caller must pass a code point up to 0x10FFFF that is not a surrogate, as neither is checked
// here. For example 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one well-formed UTF-8 sequence at text[i]; its length, or 0 when it is not one
// (overlong forms, surrogates and values past U+10FFFF are not well formed).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t* c)
{
    // Plain char may be signed; without the cast a byte such as 0xC3 would be negative and the
    // range tests would go wrong.
    auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    std::uint8_t lead = byte(i);
    std::size_t length;
    char32_t value;
    char32_t minimum;
    if (lead < 0x80)
    {
        *c = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2;
        value = lead & 0x1F;
        // The smallest value that needs this length: C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    }
    else
    {
        return 0;
    }
    // Keeps the loop below inside the text; i is below the size, so the subtraction cannot wrap.
    if (text.size() - i < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k)
    {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *c = value;
    return length;
}

} // namespace

std::string Utf16ToUtf8(std::u16string_view text, bool* valid)
{
    std::string out;
    out.reserve(text.size());
    bool ok = true;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        char32_t u = text[i];
        if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
        {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        else if (IsHighSurrogate(u) || IsLowSurrogate(u))
        {
            u = kReplacement;
            ok = false;
        }
        AppendUtf8(out, u);
    }
    if (valid)
        *valid = ok;
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text, bool* valid)
{
    std::u16string out;
    // Enough for the whole result: no sequence yields more units than it has bytes.
    out.reserve(text.size());
    bool ok = true;
    for (std::size_t i = 0; i < text.size();)
    {
        char32_t c;
        std::size_t length = DecodeUtf8(text, i, &c);
        if (length == 0)
        {
            // Going through the unsigned byte avoids sign extension: E9 becomes 0x00E9, not
            // 0xFFE9.
            out += static_cast<char16_t>(static_cast<std::uint8_t>(text[i]));
            ok = false;
            // Only one byte is passed over, so a good sequence right after a bad lead byte is
            // still decoded.
            ++i;
            continue;
        }
        if (c >= 0x10000)
        {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
        {
            out += static_cast<char16_t>(c);
        }
        i += length;
    }
    if (valid)
        *valid = ok;
    return out;
}

} // namespace Platform

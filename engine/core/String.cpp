// The engine's string functions: prefix tests, number and bool texts, UTF-8 conversion and the
// text-to-value conversions that every reader of the game's files uses.
#include "engine/core/String.h"

#include "engine/core/EngineFailure.h"
#include "platform/system/Unicode.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace
{

// FloatToString writes this many significant digits.
constexpr int kFloatDigits = 10;

bool IsSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

bool StartsWith(const String& text, const String& prefix)
{
    return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const String& text, const String& suffix)
{
    return suffix.size() <= text.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

String BoolToString(bool value)
{
    return value ? u"true" : u"false";
}

String IntToString(int value)
{
    // Widened first, so the lowest value negates without overflow.
    std::int64_t v = value;
    bool negative = v < 0;
    if (negative)
        v = -v;
    char16_t digits[16];
    int count = 0;
    do
    {
        digits[count++] = static_cast<char16_t>(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    String result;
    result.reserve(static_cast<std::size_t>(count) + 1);
    if (negative)
        result += u'-';
    while (count > 0)
        result += digits[--count];
    return result;
}

String FloatToString(float value)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                   std::chars_format::general, kFloatDigits);
    if (ec != std::errc())
        return String();
    if (end > buffer && end[-1] == '.')
        --end;
    return WidenString(std::string(buffer, end));
}

String WidenString(const char* text)
{
    if (text == nullptr)
        return String();
    return WidenString(std::string(text));
}

String WidenString(const std::string& text)
{
    return Platform::Utf8ToUtf16(text);
}

std::string NarrowString(const String& s)
{
    return Platform::Utf16ToUtf8(s);
}

std::int64_t StringToInt(const String& s)
{
    std::size_t i = 0;
    bool negative = !s.empty() && s[0] == u'-';
    if (negative)
        i = 1;
    // One past the largest magnitude of a 32-bit value is allowed only with the sign.
    const std::int64_t limit = negative ? std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1
                                        : std::int64_t(std::numeric_limits<std::int32_t>::max());
    std::int64_t value = 0;
    for (; i < s.size(); ++i)
    {
        if (!IsDigit(s[i]))
            ThrowEngineFailure();
        value = value * 10 + (s[i] - u'0');
        if (value > limit)
            ThrowEngineFailure();
    }
    return negative ? -value : value;
}

double StringToDouble(const String& s)
{
    String text(s);
    std::size_t comma = text.find(u',');
    if (comma != String::npos)
        text[comma] = u'.';
    auto at = [&text](std::size_t k) -> char16_t { return k < text.size() ? text[k] : char16_t(0); };

    // The number is gathered as ASCII: an optional sign, digits with at most one decimal point,
    // and an exponent only when digits follow the "e".
    std::size_t i = 0;
    while (IsSpace(at(i)))
        ++i;
    std::string number;
    if (at(i) == u'+' || at(i) == u'-')
    {
        if (at(i) == u'-')
            number += '-';
        ++i;
    }
    int digits = 0;
    bool pointSeen = false;
    for (;; ++i)
    {
        char16_t c = at(i);
        if (c == u'.' && !pointSeen)
            pointSeen = true;
        else if (IsDigit(c))
            ++digits;
        else
            break;
        number += static_cast<char>(c);
    }
    if (digits == 0)
        return 0.0;
    if (at(i) == u'e' || at(i) == u'E')
    {
        std::size_t k = i + 1;
        if (at(k) == u'+' || at(k) == u'-')
            ++k;
        if (IsDigit(at(k)))
        {
            for (std::size_t e = i; e < k || IsDigit(at(e)); ++e)
                number += static_cast<char>(at(e));
        }
    }
    double value = 0.0;
    auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // Out of range is an overflow (refused) or an underflow (as good as 0); both read as 0.
    if (result.ec != std::errc())
        return 0.0;
    return value;
}

float StringToFloat(const String& s)
{
    double value = StringToDouble(s);
    if (std::fabs(value) > static_cast<double>(FLT_MAX))
        return 0.0f;
    return static_cast<float>(value);
}

bool StringToBool(const String& s)
{
    String lower = ToLower(s);
    if (lower == u"false")
        return false;
    if (lower == u"true")
        return true;
    if (lower == u"0")
        return false;
    if (lower == u"1")
        return true;
    ThrowEngineFailure();
}

String FormatTimeMinSec(int seconds)
{
    String minutesText = IntToString(seconds / 60);
    String secondsText = IntToString(seconds % 60);
    if (secondsText.size() < 2)
        secondsText = u"0" + secondsText;
    return minutesText + u":" + secondsText;
}

// printf-style formatting into strings of both widths. The 8-bit side is the C library's
// formatter; the 16-bit side walks the format itself, because the C library cannot format
// UTF-16, and hands each number conversion to the C library one at a time.
#include "framework/util/Common.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>
#include <vector>

namespace Vesk
{

namespace
{

// The room the text gets: the first size, doubled while the text does not fit and the room is
// below the growth limit.
int FormatRoomFor(int length)
{
    // A length of 200 gets room 320. At the top, 655360 is still below the growth limit and
    // doubles once more to 1310720, which is kMaxFormatLength; a longer text gets that room and is
    // cut.
    int room = kFirstFormatLength;
    while (length > room && room < kFormatGrowthLimit)
        room *= 2;
    return room;
}

} // namespace

std::string StrFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = StrFormatV(format, args);
    va_end(args);
    return result;
}

// Formats into a small stack buffer first; the length that attempt reports decides whether a
// second pass into a heap buffer is needed. Each pass walks its own copy of args, because a
// va_list cannot be reused once vsnprintf has read from it.
std::string StrFormatV(const char* format, va_list args)
{
    // The extra byte holds the terminator, so a text of exactly 160 characters still fits here.
    char stackBuffer[kFirstFormatLength + 1];
    va_list attempt;
    va_copy(attempt, args);
    int length = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, attempt);
    va_end(attempt);
    // A negative length is the C library's report of a formatting error; the caller gets an empty
    // string.
    if (length < 0)
        return std::string();
    if (length <= kFirstFormatLength)
        return std::string(stackBuffer, static_cast<std::size_t>(length));

    int room = FormatRoomFor(length);
    std::vector<char> heapBuffer(static_cast<std::size_t>(room) + 1);
    va_copy(attempt, args);
    length = std::vsnprintf(heapBuffer.data(), heapBuffer.size(), format, attempt);
    va_end(attempt);
    if (length < 0)
        return std::string();
    // vsnprintf returns the length of the whole text even when it cut it, so the smaller of the
    // two is what the buffer really holds.
    return std::string(heapBuffer.data(), static_cast<std::size_t>(std::min(length, room)));
}

namespace
{

// One conversion of a 16-bit format, as read from it.
struct Conversion
{
    std::string flags;
    // For width and precision -1 means not given, which differs from 0: "%.0f" prints no decimals,
    // while "%f" prints six.
    int width = -1;
    int precision = -1;
    std::string length;  // the C library's spelling: "", "hh", "h", "l", "ll", "L", "j", "z", "t"
    bool wide = false;   // 'l' or 'w' given (for %c, %s and their 8-bit forms)
    bool narrow = false; // 'h' given
    char type = 0;
};

bool IsFlag(char16_t c)
{
    // '0' counts as a flag and flags are read before the width, so "%08d" gives flag '0' and width
    // 8.
    return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0' || c == u'\'';
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Reads decimal digits, keeping the number within the longest output.
int ReadNumber(const char16_t*& p)
{
    int value = 0;
    while (IsDigit(*p))
    {
        // Clamping at every digit keeps the product within int: the largest step is 1310720 * 10 +
        // 9. The remaining digits are still consumed, so parsing resumes after the number.
        value = std::min(value * 10 + (*p - u'0'), kMaxFormatLength);
        ++p;
    }
    return value;
}

void ReadLength(const char16_t*& p, Conversion& conversion)
{
    // Moves p only on a full match. The comparison stops at the first difference, so the format's
    // terminator is never passed.
    auto starts = [&p](const char16_t* text) {
        std::size_t i = 0;
        for (; text[i] != u'\0'; ++i)
        {
            if (p[i] != text[i])
                return false;
        }
        p += i;
        return true;
    };
    // Longer spellings are tried before their own prefixes: "hh" before "h", "ll" before "l",
    // "I64" and "I32" before "I". In another order "I64" would match as "I" and leave "64" to be
    // read as the conversion character.
    if (starts(u"hh"))
        conversion.length = "hh";
    else if (starts(u"h"))
        conversion.length = "h", conversion.narrow = true;
    else if (starts(u"ll"))
        conversion.length = "ll";
    else if (starts(u"l"))
        conversion.length = "l", conversion.wide = true;
    else if (starts(u"w"))
        conversion.wide = true;
    else if (starts(u"L"))
        conversion.length = "L";
    else if (starts(u"q") || starts(u"I64"))
        conversion.length = "ll";
    else if (starts(u"I32"))
        conversion.length = "";
    else if (starts(u"I") || starts(u"z"))
        conversion.length = "z";
    else if (starts(u"j"))
        conversion.length = "j";
    else if (starts(u"t"))
        conversion.length = "t";
}

std::string CConversion(const Conversion& conversion)
{
    // Any '*' has already been replaced by its number, so the C library needs just one value:
    // "%*I64d" with width 12 becomes "%12lld".
    std::string single = "%" + conversion.flags;
    if (conversion.width >= 0)
        single += std::to_string(conversion.width);
    if (conversion.precision >= 0)
        single += "." + std::to_string(conversion.precision);
    return single + conversion.length + conversion.type;
}

void AppendWidened(WString& out, const char* text, std::size_t length)
{
    // Going through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (std::size_t i = 0; i < length; ++i)
        out += static_cast<char16_t>(static_cast<unsigned char>(text[i]));
}

// One conversion through the C library, its bytes widened into the output.
template <typename T> void AppendThroughC(WString& out, const Conversion& conversion, T value)
{
    std::string single = CConversion(conversion);
    char small[64];
    // T must be the type that the rebuilt conversion names, since snprintf reads the value by that
    // text alone.
    int length = std::snprintf(small, sizeof small, single.c_str(), value);
    if (length < 0)
        return;
    // The length leaves out the terminator, so a result of exactly 64 characters was cut and takes
    // the second pass.
    if (static_cast<std::size_t>(length) < sizeof small)
    {
        AppendWidened(out, small, static_cast<std::size_t>(length));
        return;
    }
    std::vector<char> large(static_cast<std::size_t>(length) + 1);
    std::snprintf(large.data(), large.size(), single.c_str(), value);
    AppendWidened(out, large.data(), static_cast<std::size_t>(length));
}

// Pads a piece of 16-bit text to the conversion's width, on the left unless '-' is given.
void AppendPadded(WString& out, const Conversion& conversion, const char16_t* text, std::size_t length)
{
    // Padding is made of spaces even when the '0' flag is given. Width 5 and "abc" give two
    // spaces, and a text longer than the width is not cut.
    std::size_t width = conversion.width > 0 ? static_cast<std::size_t>(conversion.width) : 0;
    std::size_t padding = width > length ? width - length : 0;
    bool left = conversion.flags.find('-') != std::string::npos;
    if (!left)
        out.append(padding, u' ');
    out.append(text, length);
    if (left)
        out.append(padding, u' ');
}

void AppendSigned(WString& out, const Conversion& conversion, va_list& args)
{
    // The length picks the type taken from args, which is a reference so that the caller's
    // position moves on too. "h" and "hh" values arrive promoted to int; the C library narrows
    // them again by the length kept in the conversion.
    const std::string& length = conversion.length;
    if (length == "l")
        AppendThroughC(out, conversion, va_arg(args, long));
    else if (length == "ll")
        AppendThroughC(out, conversion, va_arg(args, long long));
    else if (length == "j")
        AppendThroughC(out, conversion, va_arg(args, std::intmax_t));
    else if (length == "z")
        AppendThroughC(out, conversion, va_arg(args, std::make_signed_t<std::size_t>));
    else if (length == "t")
        AppendThroughC(out, conversion, va_arg(args, std::ptrdiff_t));
    else
        AppendThroughC(out, conversion, va_arg(args, int));
}

void AppendUnsigned(WString& out, const Conversion& conversion, va_list& args)
{
    // Same scheme as AppendSigned with unsigned types; "%hhu" of 300 is read as unsigned and
    // printed as 44.
    const std::string& length = conversion.length;
    if (length == "l")
        AppendThroughC(out, conversion, va_arg(args, unsigned long));
    else if (length == "ll")
        AppendThroughC(out, conversion, va_arg(args, unsigned long long));
    else if (length == "j")
        AppendThroughC(out, conversion, va_arg(args, std::uintmax_t));
    else if (length == "z")
        AppendThroughC(out, conversion, va_arg(args, std::size_t));
    else if (length == "t")
        AppendThroughC(out, conversion, va_arg(args, std::make_unsigned_t<std::ptrdiff_t>));
    else
        AppendThroughC(out, conversion, va_arg(args, unsigned));
}

void AppendWideString(WString& out, const Conversion& conversion, const char16_t* text)
{
    if (text == nullptr)
        text = u"(null)";
    // With a precision the text need not be terminated within it: never look further.
    std::size_t limit = conversion.precision >= 0 ? static_cast<std::size_t>(conversion.precision) : SIZE_MAX;
    std::size_t length = 0;
    while (length < limit && text[length] != u'\0')
        ++length;
    // Precision cuts first, then width pads: "%5.2s" of "abc" gives three spaces and "ab".
    AppendPadded(out, conversion, text, length);
}

// Handles one conversion whose flags, width, precision and length have been read. False for a
// conversion character this formatter does not know.
bool AppendConversion(WString& out, Conversion& conversion, va_list& args)
{
    // The default case takes no argument, so the conversions after an unknown one still read their
    // own values.
    switch (conversion.type)
    {
    case 'd':
    case 'i':
        AppendSigned(out, conversion, args);
        return true;
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        AppendUnsigned(out, conversion, args);
        return true;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        if (conversion.length == "L")
        {
            AppendThroughC(out, conversion, va_arg(args, long double));
        }
        else
        {
            // Only "L" changes the argument's type; a float arrives as double, so other lengths
            // are dropped before the C library sees them.
            conversion.length.clear();
            AppendThroughC(out, conversion, va_arg(args, double));
        }
        return true;
    case 'p':
        conversion.length.clear();
        AppendThroughC(out, conversion, va_arg(args, void*));
        return true;
    case 'c':
    case 'C': {
        // Lower case means 16-bit unless 'h' is given; upper case means 8-bit unless 'l' or 'w' is
        // given.
        bool eightBit = conversion.narrow || (conversion.type == 'C' && !conversion.wide);
        // Both character widths are promoted to int when passed through "...", so int is the type
        // to read.
        int value = va_arg(args, int);
        char16_t unit = eightBit ? static_cast<char16_t>(static_cast<unsigned char>(value))
                                 : static_cast<char16_t>(value);
        AppendPadded(out, conversion, &unit, 1);
        return true;
    }
    case 's':
    case 'S': {
        bool eightBit = conversion.narrow || (conversion.type == 'S' && !conversion.wide);
        if (eightBit)
        {
            const char* text = va_arg(args, const char*);
            // The C library's own "%S" expects a wchar_t string, so the conversion is rewritten as
            // a plain "%s".
            conversion.type = 's';
            conversion.length.clear();
            AppendThroughC(out, conversion, text != nullptr ? text : "(null)");
        }
        else
        {
            AppendWideString(out, conversion, va_arg(args, const char16_t*));
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace

WString WStrFormat(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    WString result = WStrFormatV(format, args);
    va_end(args);
    return result;
}

WString WStrFormatV(const char16_t* format, va_list args)
{
    WString out;
    if (format == nullptr)
        return out;

    va_list walk;
    // The helpers take va_list by reference and advance it. A local copy allows that even where
    // va_list is an array type, which decays to a pointer as a parameter.
    va_copy(walk, args);
    const char16_t* p = format;
    while (*p != u'\0')
    {
        if (*p != u'%')
        {
            out += *p++;
            continue;
        }
        // Remembers the '%' so that an unknown or unfinished conversion can be copied out as
        // written.
        const char16_t* start = p++;
        if (*p == u'%')
        {
            out += u'%';
            ++p;
            continue;
        }

        Conversion conversion;
        while (IsFlag(*p))
            conversion.flags += static_cast<char>(*p++);
        if (*p == u'*')
        {
            ++p;
            int width = va_arg(walk, int);
            // A negative width argument means left alignment: -8 becomes flag '-' and width 8.
            // INT32_MIN has no positive counterpart in int, so it goes straight to the limit.
            if (width < 0)
            {
                conversion.flags += '-';
                width = width == INT32_MIN ? kMaxFormatLength : -width;
            }
            conversion.width = std::min(width, kMaxFormatLength);
        }
        else if (IsDigit(*p))
        {
            conversion.width = ReadNumber(p);
        }
        if (*p == u'.')
        {
            ++p;
            if (*p == u'*')
            {
                ++p;
                int precision = va_arg(walk, int);
                // A negative precision counts as none, as the C library takes it.
                conversion.precision = precision < 0 ? -1 : std::min(precision, kMaxFormatLength);
            }
            else
            {
                // A '.' without digits reads as 0, so "%.f" equals "%.0f".
                conversion.precision = ReadNumber(p);
            }
        }
        ReadLength(p, conversion);

        // The format ended inside a conversion, so "50%" stays "50%". This must be tested before
        // the next read, which would step over the terminator.
        if (*p == u'\0')
        {
            out.append(start, p);
            break;
        }
        char16_t type = *p++;
        // Without the range test a character beyond ASCII could be narrowed to a known letter:
        // 0x0164 would become 0x64, 'd', and consume an argument. 0 matches no case instead.
        conversion.type = type < 0x80 ? static_cast<char>(type) : 0;
        if (!AppendConversion(out, conversion, walk))
            out.append(start, p); // unknown conversions are kept as written
    }
    va_end(walk);

    // The limit applies to the finished text, so out may grow past it while the format is being
    // walked.
    if (out.size() > static_cast<std::size_t>(kMaxFormatLength))
        out.resize(kMaxFormatLength);
    return out;
}

} // namespace Vesk

// String: the engine's text, UTF-16 code units by value (the standard 16-bit string, so
// construction, comparison, search and concatenation are the standard string's own), and the
// engine's free functions on it: case mapping, prefix and suffix tests, conversions to and
// from bool, integers and floats, narrow (8-bit) text and the "m:ss" time text.
//
// Narrow text is UTF-8. Case mapping and the conversions are this program's own and never
// depend on the C library's locale.
#pragma once

#include <cstdint>
#include <string>

using String = std::u16string;

// Per-character case mapping: Latin (ASCII, Latin-1, Extended-A and Additional), Greek and
// Cyrillic letters; every other code unit maps to itself. The length never changes.
char16_t CharToLower(char16_t c);
char16_t CharToUpper(char16_t c);
String ToLower(const String& s);
String ToUpper(const String& s);

// False when the prefix (suffix) is longer than the text; an empty one always matches.
bool StartsWith(const String& text, const String& prefix);
bool EndsWith(const String& text, const String& suffix);

String BoolToString(bool value);
// Decimal digits, a leading "-" when negative; every 32-bit value, the lowest included.
String IntToString(int value);
// The float widened to double, written with 10 significant digits in the shortest form
// ("100", "0.25", "0.1000000015"); exponential notation where the exponent asks for it.
String FloatToString(float value);

// UTF-8 to UTF-16. A byte that does not start a well-formed sequence becomes the character
// of the same code, so Latin-1 text still reads. A null pointer gives the empty text.
String WidenString(const char* text);
String WidenString(const std::string& text);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string NarrowString(const String& s);

// An optional leading "-", then decimal digits 0-9 only; the empty text and a lone "-" give 0.
// Any other character, or a value outside the 32-bit signed range, throws the engine's
// failure signal (an integer 0). The value always fits the 32 bits that callers keep.
std::int64_t StringToInt(const String& s);
// The first "," is taken as the decimal point; leading white space is skipped and the longest
// prefix that forms a decimal number is read, the rest ignored. Never fails: a text without a
// number, and a number too large for a double, give 0.0.
double StringToDouble(const String& s);
// StringToDouble narrowed to float; a value too large for a float also gives 0.0.
float StringToFloat(const String& s);
// "false" and "0" give false, "true" and "1" true, in any letter case; anything else (spaces
// included) throws the engine's failure signal.
bool StringToBool(const String& s);

// Minutes, ":" and the seconds with two digits: 75 gives "1:15", 3600 gives "60:00".
String FormatTimeMinSec(int seconds);

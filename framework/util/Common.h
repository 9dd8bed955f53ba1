// The framework's free helpers: version tests, the data folder, 8-bit / 16-bit conversion,
// case mapping, trimming, number parsing and printing, printf-style formatting, paths,
// folder creation and deletion, file times and XML entities.
//
// Strings come in two widths: 8-bit (std::string: file paths, registry values, debug text)
// and 16-bit (Vesk::WString of UTF-16 code units: every shown text, XML names and values).
// Paths accept both '\' and '/' as separators.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

namespace Vesk
{

using WString = std::u16string;
// The framework's text type.
using Text = std::u16string;

bool IsWin9x();
bool IsVistaOrLater();
void SetAppDataFolder(const std::string& folder);
std::string GetAppDataFolder();

// Widening maps each byte to the code unit of the same value. Narrowing gives UTF-8
// (so no character makes a name empty); an unpaired surrogate gives an empty string.
WString StringToWString(const std::string& s);
std::string WStringToString(const WString& s);
Text StringToText(const std::string& s);
Text WStringToText(const WString& s);
std::string TextToString(const Text& s);

WString StringToUpper(const WString& s);
std::string StringToLower(const std::string& s);
std::string Trim(const std::string& s);
int StrFindNoCase(const char* text, const char* pattern);

// Decimal, or hexadecimal after "0x"; one leading '-' only; no overflow check. Any other
// character fails and leaves 0.
bool StringToInt(const std::string& s, int* value);
bool StringToInt(const WString& s, int* value);
bool StringToDouble(const WString& s, double* value);
WString FormatThousands(int count);

// Formatting tries 160 characters, then doubles the room while the text does not fit and the
// room is below a million characters: the longest result is 160 * 2^13 characters.
inline constexpr int kFirstFormatLength = 160;
inline constexpr int kFormatGrowthLimit = 1000000;
inline constexpr int kMaxFormatLength = 1310720;
std::string StrFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string StrFormatV(const char* format, va_list args);
// 16-bit printf: the format's own text is UTF-16; "%s" takes a 16-bit string (const char16_t*),
// "%S" an 8-bit one (widened byte by byte) and "%c" a 16-bit code unit, as the Windows wide
// printf reads them; numbers follow the C library's rules. Both widths cut their output at
// kMaxFormatLength characters.
WString WStrFormat(const char16_t* format, ...);
WString WStrFormatV(const char16_t* format, va_list args);

std::string GetFileName(const std::string& path);
std::string GetFileDir(const std::string& path);
std::string RemoveTrailingSlash(const std::string& path);
std::string AddTrailingSlash(const std::string& path);
std::string ResolveRelativePath(const std::string& relative, const std::string& base);
// True for a relative path that stays inside the folder it is taken from: not empty, not from a
// root ('\' or '/' first) or a drive ("C:"), and without a ".." component anywhere.
bool IsPathInsideFolder(const std::string& path);
// The number of a file name that reads as stem + decimal digits + extension ("image" 12
// ".png"), letters compared without regard to case; -1 for any other name, and for a number too
// large to count one on from.
int NumberInFileName(const std::string& fileName, const std::string& stem, const std::string& extension);
void CreateFolderPath(const std::string& path);
// Removes the folder and everything in it; true when all of it went. Symbolic links inside are
// removed as links and never followed; a folder path that is itself a link is refused.
bool DeleteFolderTree(const std::string& folder);
// Seconds since 1970 (UTC) of the last write of the path's first match (wildcards allowed);
// 0 when nothing matches.
std::int64_t GetFileWriteTime(const std::string& path);

WString XMLDecodeString(const WString& s);
WString XMLEncodeString(const WString& s);

} // namespace Vesk

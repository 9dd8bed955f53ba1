// The program's own text files (player files, the settings file, the layout corrections):
// written line by line through the engine's text-file writer, as a whole or not at all.
#pragma once

#include "engine/core/String.h"
#include "platform/system/WinTypes.h"

#include <functional>

// Opens the path for writing, lets `write` write the lines, and puts the file in place only
// when every line went out; a failed write (or anything `write` throws) leaves the previous
// file as it was. False, with a line of debugger output naming `what`, when nothing was
// replaced; the last error (Platform::GetLastError) then says why.
bool WriteTextFile(const String& path, const char16_t* what,
                   const std::function<void(Platform::HANDLE file)>& write);

// Whether a character reads back from the program's files as it was written. Not so: NUL (no XML
// file holds it), carriage return (the reader drops it), U+FEFF (the reader takes the first one
// for a byte order mark, wherever it stands) and U+FFFE and U+FFFF (the reader refuses them,
// and with them the whole file).
bool IsStorableCharacter(char16_t c);

// The text without the characters that would not read back.
String StorableText(const String& text);

// A text as an XML attribute value: the reserved characters as entities, and without the
// characters that would not read back.
String AttributeText(const String& text);

// The character-type locale that the string table's language entry names. The table's files
// name languages the way the original platform's C runtime takes them ("English", "russian",
// "deu", "French_France.1252") or as locale names ("ru_RU", "de_DE.UTF-8"); here each becomes
// the UTF-8 locale of that language, or C.UTF-8 where that one is not installed.
#pragma once

#include <string>
#include <vector>

// The locales to try for a language, best first, ending with "C.UTF-8". Empty when the text
// names no language this program knows.
std::vector<std::string> Utf8LocaleCandidates(const std::string& language);

// Sets the C runtime's character-type locale for the language: the first candidate the system
// has. Returns the locale set; empty (and nothing changed) when the language is unknown. When
// not even C.UTF-8 exists, the locale stays as it was and its name is returned.
std::string SetLanguageLocale(const std::string& language);

// The rules a new player's name must meet before a player file is made for it: the name is
// trimmed of blanks at both ends and cut to the field's length, and it may be neither empty
// nor the name of a player that already exists (letter case does not count, as the profile
// list matches names without it), so that every player can be told apart and reached in the
// lists.
#pragma once

#include "engine/core/List.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"

class Player;

// The most characters a player's name may have.
inline constexpr int kPlayerNameMaxLength = 9;

enum class PlayerNameProblem
{
    kNone,
    kEmpty, // nothing but blanks
    kTaken, // another player has it already
};

// The name as it is stored: blanks (spaces, tabs, line breaks and the other white space of the
// Latin and general punctuation ranges) taken off both ends, then cut to the length limit (and
// trimmed again at the cut, so a name never ends in a blank).
String CleanPlayerName(const String& typed);

// What keeps the cleaned name from being given to a new player, or kNone.
PlayerNameProblem CheckNewPlayerName(const String& cleaned, const List<gc<Player*>>& players);

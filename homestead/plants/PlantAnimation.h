// The plants' and tabs' animations come from the game's animation registry by name; a level
// without a game (a picture drawn without one) has none.
#pragma once

#include "engine/core/gc.h"

class Animation;
class Level;

// A new playing instance of the named animation, or null when the level, its game or the name
// is missing.
gc<Animation> LoadLevelAnimation(Level* owner, const char16_t* name);

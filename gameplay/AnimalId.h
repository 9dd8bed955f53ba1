// Animal ids: the upper-case words that name the kinds of animal kept on the homestead in the
// level files, the shop and the level map, nine young kinds and the nine adults they grow into
// ("GOSLING" and "GOOSE", "LAMB" and "SHEEP", ...). The two functions turn one of a pair into
// the other. Both take the id in any letter case and answer in upper case; a text that is not
// an id of the column searched (the empty text too) comes back upper-cased.
#pragma once

#include "engine/core/String.h"

String GetAdultAnimalId(const String& id);
String GetYoungAnimalId(const String& id);

/*
 * Sets up a tree's bug enclosure by passing its level to Corral.
 */
#include "homestead/plants/TreeCorral.h"

TreeCorral::TreeCorral(Level* level) : Corral(level) {}

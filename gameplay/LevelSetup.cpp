// The level's set-up: the homestead's objects made anew for the level data.
#include "gameplay/Level.h"

#include "gameplay/LiveObject.h"

void Level::Setup(int)
{
    // The objects the last day took out of play were kept only so that nothing still pointing
    // at them then would reach a freed object; a new day has nothing that does.
    RetiredObjects.Clear();
}

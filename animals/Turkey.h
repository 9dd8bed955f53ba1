// Turkey: the adult brown turkey of the goose pen. It wanders, eats grain and drinks at the
// pen's pans, screams and leaves when neglected, and lays a turkey egg just above where it stands
// in the first nest that holds none. Like the hen it moves its shadow to the side it faces.
#pragma once

#include "animals/LayingBird.h"

#include <vector>

class Turkey : public LayingBird
{
public:
    // At a wander point of the pen.
    Turkey(Level* level, Corral* corral);

    // Every sprite name of its table, for the check at the end of loading.
    static void ListNames(std::vector<String>* out);
};

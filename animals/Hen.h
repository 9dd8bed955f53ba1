// Hen: the adult brown hen of the goose pen. It wanders, eats grain and drinks at the pen's
// pans, screams and leaves when neglected, and lays a hen egg into a free nest after each meal
// that fills it. Its shadow moves to the other side of the body when it faces left.
#pragma once

#include "animals/LayingBird.h"

#include <vector>

class Hen : public LayingBird
{
public:
    // At a wander point of the pen.
    Hen(Level* level, Corral* corral);

    // Every sprite name of its table, for the check at the end of loading.
    static void ListNames(std::vector<String>* out);
};

// Goose: the adult goose of the goose pen. It wanders, eats grain and drinks at the pen's pans
// (sip by sip, its head coming up between sips), screams and leaves when neglected, and lays a
// goose egg into a free nest after each meal that fills it.
#pragma once

#include "animals/LayingBird.h"

#include <vector>

class Goose : public LayingBird
{
public:
    // At a wander point of the pen.
    Goose(Level* level, Corral* corral);

    // Every sprite name of its table, for the check at the end of loading.
    static void ListNames(std::vector<String>* out);
};

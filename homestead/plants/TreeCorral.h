// TreeCorral: the small enclosure of a fruit tree's bugs, a circle over the tree's crown. It is
// no object of the level: only its tree updates it and only its tree draws its bugs.
#pragma once

#include "homestead/Corral.h"

class TreeCorral : public Corral
{
public:
    explicit TreeCorral(Level* level);

    // A bug that faded away is gone for good, like the pests that leave: it never becomes a lost
    // animal that would come back invisible (its fade never grows back) and crawl towards the
    // corral's empty corners.
    bool IsPestSpawner() const override { return true; }

    // The crown: the tree's x and its y - 20, and how far the bugs crawl from it.
    FPoint centre;
    float radius = 35.0f;
    // Set by the tree in every update in which it waits to be sprayed; the bugs fade without it.
    bool bugsActive = false;
};

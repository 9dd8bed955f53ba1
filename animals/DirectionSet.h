// DirectionSet: one behaviour of an animal ("walk", "eat", ...) as one animation per facing
// direction. Species fill the directions that face up, down or right (0 to 4, or 7 for 1) and
// Complete derives their mirror images and lines all frames up on one spot.
#pragma once

#include "engine/animation/Animation.h"
#include "engine/core/gc.h"

inline constexpr int kFacings = 8;

// Mirror pairs: 1 and 7, 2 and 6, 3 and 5; 0 and 4 have none.
class DirectionSet
{
public:
    DirectionSet(float offsetX, float offsetY);

    // The mirror fill (7 from 1, 6 from 2, 5 from 3, then 1 from 7, 2 from 6, 3 from 5, each
    // only into an empty direction), then the set's offset added to every animation. With
    // reference sizes (eight entries each, by direction, or null) frames of other sizes are
    // moved so that they stand where a frame of the reference size would: alignMode 1 moves
    // by half the extra width rounded up, alignMode 0 by half of it with a mirrored frame kept
    // on whole pixels, any other mode not sideways; the extra height always moves it up.
    void Complete(const int* refWidths, const int* refHeights, int alignMode);

    float offsetX;
    float offsetY;
    gc<Animation> dir[kFacings];
};

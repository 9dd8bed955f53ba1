// ClickObject: the click rectangle of an object's status ring, so that a click on the ring picks
// the object. The level gathers them from the objects' rings at the end of each update and keeps
// them until the next.
#pragma once

#include "engine/core/FRect.h"

class LiveObject;

struct ClickObject
{
    ClickObject(LiveObject* object, const FRect& rect, float value) : Object(object), Rect(rect), Value(value)
    {
    }

    // The object the ring belongs to; not owned (the level keeps it alive until the next update).
    LiveObject* Object;
    // The ring's rectangle on the screen.
    FRect Rect;
    // The ring's angle, 0 to 2 pi.
    float Value;
};

// ClickObject: a click rectangle that an object registers with its level while it draws its
// status ring, so that a click on the ring picks the object. The level keeps those of its last
// draw until the next one begins.
#pragma once

#include "engine/core/FRect.h"

class LiveObject;

struct ClickObject
{
    ClickObject(LiveObject* object, const FRect& rect, float value) : Object(object), Rect(rect), Value(value)
    {
    }

    // The object the ring belongs to; not owned (the level keeps it alive until the next draw).
    LiveObject* Object;
    // The ring's rectangle on the screen.
    FRect Rect;
    // The ring's angle, 0 to 2 pi.
    float Value;
};

// GUIObject: the base of the game's own controls (buttons, check boxes, the options screen's
// slider). A control never sees the framework's events: the screen that owns it (GameWidget)
// keeps it in its controls list, converts the pointer to 800 x 600 screen coordinates, updates
// it every update, presses every control whose hit test accepts a mouse-down, releases exactly
// those on the next mouse-up, passes pointer motion on, and draws it from its own content.
#pragma once

#include "engine/core/FRect.h"

class GameWidget;
class Graphics;

class GUIObject
{
public:
    // The rectangle starts as zeros, both flags clear; the owner is not owned.
    explicit GUIObject(GameWidget* owner);
    virtual ~GUIObject() = default;
    GUIObject(const GUIObject&) = delete;
    GUIObject& operator=(const GUIObject&) = delete;

    virtual void MouseDown() {}
    virtual void MouseUp() {}
    virtual void MouseMove(float /*x*/, float /*y*/) {}
    // hover := the rectangle holds the owner's pointer.
    virtual void Update();
    virtual void Draw(Graphics& /*g*/) {}
    // The rectangle holds the point (half-open: the right and bottom edges are outside).
    virtual bool HitTest(float x, float y);

    GameWidget* owner;
    FRect rect; // in 800 x 600 screen coordinates
    bool hover = false;
    bool pressedInside = false; // set and cleared only by the owner around a press
};

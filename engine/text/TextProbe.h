// TextProbe: tells a watcher about every text the engine font draws, for the validator's layout
// check: the text, where its glyphs came on the screen, the box it was laid out in, and the
// screen that drew it. The game itself never sets a watcher; without one each draw pays a
// single pointer test. Main thread only.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/Matrix.h"
#include "engine/core/String.h"

#include <cstdint>

namespace TextProbe
{

struct DrawnText
{
    String text;
    // The glyphs' cells in screen pixels (the drawing's transform applied): each cell is as
    // tall as the font's line and reaches a little past its letter.
    FRect bounds;
    // What of them is drawn: the pixels of the glyphs that show (alpha a quarter or more).
    FRect ink;
    // The rectangle the text was laid out in, in screen pixels; its width (or height) is 0 where
    // the caller gave only a point or a line in that direction.
    FRect box;
    // The screen whose drawing drew the text (see Scope); null outside every scope.
    const void* screen = nullptr;
    // How opaque it was drawn (its colour's alpha times the drawing's).
    float alpha = 1.0f;
    // A caption of letters that drop in and bounce (the play screen's captions), and whether
    // its letters are still moving.
    bool caption = false;
    bool moving = false;
};

class Watcher
{
public:
    virtual ~Watcher() = default;
    virtual void TextDrawn(const DrawnText& text) = 0;
};

// The watcher, or null.
void SetWatcher(Watcher* watcher);
Watcher* GetWatcher();

// Names the screen whose drawing runs while the scope lives; scopes nest.
class Scope
{
public:
    explicit Scope(const void* screen);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    const void* outer;
};

const void* CurrentScreen();

// Whether a draw is to be told: a watcher is set and no enclosing layout tells it already.
bool Telling();
// The ink of the glyphs drawn from now on is gathered for the next Tell.
void StartInk();
// Whether glyphs drawn now add their ink.
bool GatheringInk();
// A glyph's cell where it is drawn, and its picture: the rectangle of the picture's pixels
// (`x`, `y`, `width`, `height`) within `pixels`, `stride` pixels to a row, 0xAARRGGBB.
void AddInk(const FRect& cell, const std::uint32_t* pixels, int stride, int x, int y, int width, int height);
// The text's glyphs (`bounds`) and its box in the coordinates the transform takes to the
// screen, told to the watcher with the ink gathered since StartInk; `how` gives the alpha and
// the caption's state (its text, bounds, ink, box and screen are filled in here).
void Tell(const String& text, const FRect& bounds, const FRect& box, const Matrix& toScreen,
          const DrawnText& how = DrawnText());

// The texts told while it lives are in motion (a tab swinging on its hook, a caption falling
// in): the layout check holds them to their place once they rest.
class Moving
{
public:
    explicit Moving(bool moving);
    ~Moving();
    Moving(const Moving&) = delete;
    Moving& operator=(const Moving&) = delete;

private:
    bool counted;
};

// No ink is gathered while it lives (a text's shadow pass).
class NoInk
{
public:
    NoInk();
    ~NoInk();
    NoInk(const NoInk&) = delete;
    NoInk& operator=(const NoInk&) = delete;

private:
    bool outer;
};

// A layout that tells its text as a whole: the lines it draws are not told one by one.
class Whole
{
public:
    Whole();
    ~Whole();
    Whole(const Whole&) = delete;
    Whole& operator=(const Whole&) = delete;
};

} // namespace TextProbe

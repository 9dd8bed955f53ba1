// The generator's drawings. Every picture of the content set is drawn by code into a Cairo
// context from its recipe: the recipe's first word picks a drawer (a character, an animal, an
// item, a building, a plant, a panel or button, a scene) and the other words are its
// parameters. All drawers share one flat style: solid colours, a lighter and a darker tone
// for light and shade, and a dark brown outline.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace Art
{

// Where in an animation a frame lies: frame index, count, and the phase 0 <= t < 1.
struct Frame
{
    int index = 0;
    int count = 1;
    double t = 0.0;
};

// Draws the recipe into the rectangle (0, 0, width, height) of the context, which is cleared
// to transparent. False when no drawer knows the recipe; the caller then draws a stand-in.
bool Draw(cairo_t* cr, int width, int height, const std::string& recipe, const Frame& frame);

// The labelled stand-in for a picture that has no drawing yet.
void DrawPlaceholder(cairo_t* cr, int width, int height, const std::string& label);

} // namespace Art

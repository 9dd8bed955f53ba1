// The drawer families behind Art::Draw. Each takes the recipe's words (the family word first)
// and answers false for a recipe it does not know.
#pragma once

#include "tools/hm-content/ArtBase.h"

namespace Art
{

using Words = std::vector<std::string>;

bool DrawUi(cairo_t* cr, int w, int h, const Words& words, const Frame& frame);
bool DrawScene(cairo_t* cr, int w, int h, const Words& words, const Frame& frame);
bool DrawItemFamily(cairo_t* cr, int w, int h, const Words& words, const Frame& frame);
bool DrawBuildingFamily(cairo_t* cr, int w, int h, const Words& words, const Frame& frame);
bool DrawPeople(cairo_t* cr, int w, int h, const Words& words, const Frame& frame);
bool DrawAnimalFamily(cairo_t* cr, int w, int h, const Words& words, const Frame& frame);
bool DrawPlantFamily(cairo_t* cr, int w, int h, const Words& words, const Frame& frame);
// The screens between the days: the map, the shop frame, people, cursors, bubbles and marks.
bool DrawScreenFamily(cairo_t* cr, int w, int h, const Words& words, const Frame& frame);

// Items by name, fitted into a box: used by tabs, signs, shop cells and the goods in hands.
bool DrawItem(cairo_t* cr, const std::string& item, double x, double y, double size);
// An animal portrait for icons and shop cells, fitted into the box.
bool DrawAnimalPortrait(cairo_t* cr, const std::string& kind, double x, double y, double w, double h);
// A small building for map and shop cells.
bool DrawBuildingIcon(cairo_t* cr, const std::string& kind, double x, double y, double w, double h);

} // namespace Art

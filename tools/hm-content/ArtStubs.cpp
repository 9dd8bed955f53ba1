/*
 * Three drawers that ignore what they are asked for, leave the context untouched and return false.
 */
#include "tools/hm-content/ArtFamilies.h"
namespace Art
{
bool DrawBuildingFamily(cairo_t*, int, int, const Words&, const Frame&) { return false; }
bool DrawPlantFamily(cairo_t*, int, int, const Words&, const Frame&) { return false; }
bool DrawBuildingIcon(cairo_t*, const std::string&, double, double, double, double) { return false; }
}

// Pieces of scenery that several pictures share: sky, hills, clouds, houses, barns, fences and
// trees, and the seeded noise the pictures scatter things with (the same seed always gives the
// same picture).
#pragma once

#include "tools/hm-content/ArtBase.h"

#include <cstdint>

namespace Art
{

std::uint32_t Hash(std::uint32_t x);
// 0..1, the same for the same seed and index.
double Rand(std::uint32_t seed, int i);

void Sky(cairo_t* cr, double w, double h, Rgb top, Rgb bottom);
// A hill line across the width, filled down to the bottom edge.
void Hill(cairo_t* cr, double w, double h, double base, double amp, double phase, Rgb colour);
void Cloud(cairo_t* cr, double w, double h, int seed);
void House(cairo_t* cr, double x, double y, double w, double h, Rgb wall, Rgb roof);
void Barn(cairo_t* cr, double x, double y, double w, double h);
// Posts and two rails from x0 to x1, standing on y.
void Fence(cairo_t* cr, double x0, double x1, double y, double h);
// A round tree standing at (x, y), s tall.
void Tree(cairo_t* cr, double x, double y, double s, Rgb leaves);

} // namespace Art

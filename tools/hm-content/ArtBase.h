// The shared palette and shapes of the drawings.
#pragma once

#include "tools/hm-content/Art.h"

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Art
{

struct Rgb
{
    double r = 0, g = 0, b = 0;
};

constexpr Rgb Hex(std::uint32_t rgb)
{
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

// Towards black (f < 1) or white (f > 1).
Rgb Shade(Rgb c, double f);
Rgb Mix(Rgb a, Rgb b, double t);
Rgb Grey(Rgb c);

namespace Palette
{
inline constexpr Rgb Ink = Hex(0x3A2718); // every outline
inline constexpr Rgb Skin = Hex(0xF6C9A0);
inline constexpr Rgb Grass = Hex(0x7DBE4A);
inline constexpr Rgb GrassDark = Hex(0x5C9A33);
inline constexpr Rgb Soil = Hex(0x9A6A3E);
inline constexpr Rgb Wood = Hex(0xB07A45);
inline constexpr Rgb WoodDark = Hex(0x7C5128);
inline constexpr Rgb Paper = Hex(0xF7E9C4);
inline constexpr Rgb Sky = Hex(0x8FD0F2);
inline constexpr Rgb Water = Hex(0x5DB6E8);
inline constexpr Rgb Gold = Hex(0xF5C02C);
inline constexpr Rgb Red = Hex(0xD9432E);
inline constexpr Rgb White = Hex(0xFFFFFF);
inline constexpr Rgb Roof = Hex(0xC4503A);
inline constexpr Rgb Stone = Hex(0xB9B2A6);
} // namespace Palette

void SetColor(cairo_t* cr, Rgb c, double alpha = 1.0);
// Fills the current path, then outlines it in ink; the path is consumed.
void FillInk(cairo_t* cr, Rgb fill, double lineWidth = 1.5, double alpha = 1.0);
void FillOnly(cairo_t* cr, Rgb fill, double alpha = 1.0);
void StrokeInk(cairo_t* cr, double lineWidth = 1.5);
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void Polygon(cairo_t* cr, const std::vector<double>& xy);
// A five-pointed star path centred on (cx, cy).
void Star(cairo_t* cr, double cx, double cy, double outer, double inner);
// A leg or arm: a round-capped line of the colour inside an ink outline.
void Limb(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Rgb colour);
// A line of text centred on (cx, cy) in a DejaVu face of the given pixel size.
void Label(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb colour,
           bool bold = true, double outline = 0.0);
// A soft shadow ellipse on the ground.
void GroundShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha = 0.25);
// An eye: white, pupil and highlight; closed (0..1) lowers the lid.
void Eye(cairo_t* cr, double cx, double cy, double r, double closed, double lookX = 0, double lookY = 0);

// Word i of a recipe, or "" past its end.
const std::string& Word(const std::vector<std::string>& words, std::size_t i);

} // namespace Art

// Palette helpers and the shapes every drawer uses.
#include "tools/hm-content/ArtBase.h"

#include <algorithm>
#include <cmath>

namespace Art
{

// Provides colour arithmetic, path builders and painters on top of Cairo. Ellipse, RoundRect,
// Polygon and Star only add to the context's current path; FillInk, FillOnly and StrokeInk paint
// that path and clear it. A drawer therefore builds a shape and then paints it, and a path left
// unpainted would join the next shape. Limb, Label, GroundShadow and Eye do both steps themselves.
Rgb Shade(Rgb c, double f)
{
    if (f <= 1.0)
        return {c.r * f, c.g * f, c.b * f};
    // Above 1 the excess is the share of white: 1.2 mixes in 20 percent, and from 2 on the result
    // is white.
    const double t = std::min(1.0, f - 1.0);
    return Mix(c, Palette::White, t);
}

// t is not clamped; 0 gives a, 1 gives b, and values outside that range overshoot.
Rgb Mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Grey(Rgb c)
{
    const double y = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
    return {y, y, y};
}

void SetColor(cairo_t* cr, Rgb c, double alpha)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void FillInk(cairo_t* cr, Rgb fill, double lineWidth, double alpha)
{
    SetColor(cr, fill, alpha);
    // Keeps the path for the outline. The stroke is centred on the edge, so half of its width lies
    // outside the shape.
    cairo_fill_preserve(cr);
    SetColor(cr, Palette::Ink, alpha);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void FillOnly(cairo_t* cr, Rgb fill, double alpha)
{
    SetColor(cr, fill, alpha);
    cairo_fill(cr);
}

void StrokeInk(cairo_t* cr, double lineWidth)
{
    SetColor(cr, Palette::Ink);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    // A flat ellipse adds no path. Scaling by 0 would also put the Cairo context into an error
    // state, after which nothing more is drawn.
    if (rx <= 0 || ry <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // Without a new sub-path Cairo would draw a line from the current point to the start of the
    // arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path survives the restore, but the scale does not, so a later outline has the same width
    // all round.
    cairo_restore(cr);
}

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // The radius is limited to half the shorter side, so the corner arcs cannot overlap.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Polygon(cairo_t* cr, const std::vector<double>& xy)
{
    // Reads x, y pairs. Writing the test as i + 1 < size skips an odd last number and is false for
    // an empty list.
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2)
    {
        if (i == 0)
            cairo_move_to(cr, xy[i], xy[i + 1]);
        else
            cairo_line_to(cr, xy[i], xy[i + 1]);
    }
    cairo_close_path(cr);
}

void Star(cairo_t* cr, double cx, double cy, double outer, double inner)
{
    std::vector<double> xy;
    for (int i = 0; i < 10; ++i)
    {
        // Ten points 36 degrees apart, starting at the top, alternate between the outer and inner
        // radius.
        const double r = i % 2 ? inner : outer, t = -M_PI / 2 + i * M_PI / 5;
        xy.push_back(cx + std::cos(t) * r);
        xy.push_back(cy + std::sin(t) * r);
    }
    Polygon(cr, xy);
}

void Limb(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Rgb colour)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        SetColor(cr, pass == 0 ? Palette::Ink : colour);
        cairo_set_line_width(cr, pass == 0 ? width + 2.5 : width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

void Label(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb colour, bool bold,
           double outline)
{
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // Centres the drawn extent of the text: the bearing is the offset from the pen position to the
    // ink, so it is taken off as well.
    const double x = cx - ext.width / 2 - ext.x_bearing;
    const double y = cy - ext.height / 2 - ext.y_bearing;
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    // The outline goes first so that the fill covers its inner half and the letters keep their
    // full weight.
    if (outline > 0)
    {
        SetColor(cr, Palette::Ink);
        cairo_set_line_width(cr, outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    SetColor(cr, colour);
    cairo_fill(cr);
    cairo_restore(cr);
}

void GroundShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha)
{
    Ellipse(cr, cx, cy, rx, ry);
    cairo_set_source_rgba(cr, 0.1, 0.08, 0.02, alpha);
    cairo_fill(cr);
}

void Eye(cairo_t* cr, double cx, double cy, double r, double closed, double lookX, double lookY)
{
    // closed has three ranges: from 0.85 a curved line replaces the eye, up to 0.05 it is fully
    // open, and in between a lid is added.
    if (closed >= 0.85)
    {
        cairo_move_to(cr, cx - r, cy);
        cairo_curve_to(cr, cx - r * 0.4, cy + r * 0.6, cx + r * 0.4, cy + r * 0.6, cx + r, cy);
        StrokeInk(cr, std::max(1.0, r * 0.45));
        return;
    }
    Ellipse(cr, cx, cy, r, r * 1.1);
    FillInk(cr, Palette::White, std::max(0.8, r * 0.25));
    Ellipse(cr, cx + lookX * r * 0.35, cy + lookY * r * 0.35, r * 0.55, r * 0.6);
    FillOnly(cr, Hex(0x2A1A10));
    Ellipse(cr, cx + lookX * r * 0.35 - r * 0.2, cy + lookY * r * 0.35 - r * 0.25, r * 0.18, r * 0.18);
    FillOnly(cr, Palette::White);
    if (closed > 0.05)
    {
        // The lid comes down from the top.
        cairo_save(cr);
        // The clip lets through the top part of a lid-coloured ellipse. At closed = 0.5 both its
        // lower edge and the lid line lie at cy, the middle of the eye.
        cairo_rectangle(cr, cx - r * 1.3, cy - r * 1.3, r * 2.6, r * 2.6 * closed);
        cairo_clip(cr);
        Ellipse(cr, cx, cy, r * 1.05, r * 1.15);
        FillOnly(cr, Palette::Skin);
        cairo_restore(cr);
        cairo_move_to(cr, cx - r, cy - r * 1.1 + r * 2.2 * closed);
        cairo_line_to(cr, cx + r, cy - r * 1.1 + r * 2.2 * closed);
        StrokeInk(cr, std::max(0.8, r * 0.3));
    }
}

// Returns a reference into words, or to one static empty string when i is past the end, so the
// list must outlive the result.
const std::string& Word(const std::vector<std::string>& words, std::size_t i)
{
    static const std::string empty;
    return i < words.size() ? words[i] : empty;
}

} // namespace Art

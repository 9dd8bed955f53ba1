// The homestead's buildings (windmill, bakery, dairy, cloth workshop, watermill and their
// product variants, each with a sign showing what it makes), the wells, the delivery vehicles,
// the beehive and the shelves, and their small icons for the shop and the map.
#include "tools/hm-content/ArtFamilies.h"

#include <cmath>
#include <map>

namespace Art
{

namespace
{

// One row of the table that steers the drawing: DrawBuildingIcon and the "building" family look a
// kind up here and choose the routine by shape. Beyond the three shapes named below, the table
// uses 3 for wells, 4 for the beehive, 5 for two-wheelers and 6 for trucks. For vehicles the wall
// colour is the bodywork. An empty sign means the kind shows no good.
struct BuildingLook
{
    Rgb wall, roof;
    std::string sign; // the good on the sign
    int shape;        // 0 house, 1 windmill tower, 2 watermill
};

// Returns null for an unknown kind. Otherwise the pointer leads into a table that is built on the
// first call and lives as long as the program, so callers may keep it and must not free it.
const BuildingLook* LookOf(const std::string& kind)
{
    static const std::map<std::string, BuildingLook> kLooks = {
        {"windmill", {Hex(0xF0E2C6), Palette::Roof, "flour", 1}},
        {"bakery", {Hex(0xF2D3A0), Hex(0xC4503A), "bread", 0}},
        {"apple_pie_bakery", {Hex(0xF2D3A0), Hex(0xC4503A), "applepie", 0}},
        {"honey_pie_bakery", {Hex(0xF2D3A0), Hex(0xC4503A), "honeypie", 0}},
        {"melon_pie_bakery", {Hex(0xF2D3A0), Hex(0xC4503A), "melonpie", 0}},
        {"plum_pie_bakery", {Hex(0xF2D3A0), Hex(0xC4503A), "plumpie", 0}},
        {"pumpkin_pie_bakery", {Hex(0xF2D3A0), Hex(0xC4503A), "pumpkinpie", 0}},
        {"cheese", {Hex(0xF6F2E6), Hex(0x3F7FD0), "cheese", 0}},
        {"sour_cream", {Hex(0xF6F2E6), Hex(0x3F7FD0), "sourcream", 0}},
        {"peachcurd", {Hex(0xF6F2E6), Hex(0x3F7FD0), "peachcurd", 0}},
        {"pearyoughurt", {Hex(0xF6F2E6), Hex(0x3F7FD0), "pearyoughurt", 0}},
        {"threads", {Hex(0xE6D6EE), Hex(0x8A5AB0), "threads", 0}},
        {"scarf", {Hex(0xE6D6EE), Hex(0x8A5AB0), "scarf", 0}},
        {"woolmittens", {Hex(0xE6D6EE), Hex(0x8A5AB0), "woolmittens", 0}},
        {"watermill", {Hex(0xC9965E), Hex(0x7C5128), "flour", 2}},
        {"well2", {Palette::Stone, Palette::Roof, "", 3}},
        {"well3", {Palette::Stone, Palette::Roof, "", 3}},
        {"well4", {Palette::Stone, Palette::Roof, "", 3}},
        {"beehive", {Hex(0xF2C94A), Palette::Roof, "honey", 4}},
        {"scooter", {Hex(0x4AA3DF), Palette::Ink, "", 5}},
        {"motorcycle", {Hex(0xD9433A), Palette::Ink, "", 5}},
        {"oldtruck", {Hex(0x6DB33F), Palette::Ink, "", 6}},
        {"newtruck", {Hex(0x3F7FD0), Palette::Ink, "", 6}},
        {"bike", {Hex(0xD9433A), Palette::Ink, "", 5}}};
    const auto it = kLooks.find(kind);
    return it == kLooks.end() ? nullptr : &it->second;
}

// Draws either a wooden water wheel or a vehicle's tyre and rim. The angle is in radians and shows
// only in the spokes. Paddle spokes run to 1.05 r, past the rim, while the others stop at 0.75 r
// where the tyre begins.
void Wheel(cairo_t* cr, double cx, double cy, double r, double angle, bool paddles)
{
    Ellipse(cr, cx, cy, r, r);
    // Line widths follow the radius but have a floor, so small wheels keep a visible outline: r =
    // 50 gives 4, while r = 10 would give 0.8 and is raised to 1.5.
    FillInk(cr, paddles ? Palette::Wood : Hex(0x3A3A3A), std::max(1.5, r * 0.08));
    Ellipse(cr, cx, cy, r * 0.75, r * 0.75);
    FillInk(cr, paddles ? Shade(Palette::Wood, 1.2) : Hex(0xCFD6DC), std::max(1.0, r * 0.05));
    const int spokes = paddles ? 8 : 6;
    for (int i = 0; i < spokes; ++i)
    {
        const double a = angle + i * 2 * M_PI / spokes;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + std::cos(a) * r * (paddles ? 1.05 : 0.75),
                      cy + std::sin(a) * r * (paddles ? 1.05 : 0.75));
    }
    StrokeInk(cr, std::max(1.0, r * (paddles ? 0.12 : 0.06)));
    Ellipse(cr, cx, cy, r * 0.15, r * 0.15);
    FillInk(cr, Palette::Stone, 1.0);
}

// A square board of side s with the good drawn at 0.8 s, which leaves a margin of a tenth around
// it.
void Sign(cairo_t* cr, const std::string& good, double x, double y, double s)
{
    RoundRect(cr, x, y, s, s, s * 0.2);
    FillInk(cr, Palette::Paper, std::max(1.0, s * 0.05));
    DrawItem(cr, good, x + s * 0.1, y + s * 0.1, s * 0.8);
}

// Fills the box from (0, 0) to (w, h) in proportions, so the same code serves small icons and full
// pictures. Later parts cover earlier ones: the roof has to come after the walls to hide their
// upper edge.
void House(cairo_t* cr, double w, double h, const BuildingLook& L)
{
    // Chimney, roof, walls, door and windows.
    RoundRect(cr, w * 0.66, h * 0.06, w * 0.1, h * 0.2, 2);
    FillInk(cr, Hex(0xB9574A), 2);
    RoundRect(cr, w * 0.1, h * 0.42, w * 0.8, h * 0.52, 4);
    FillInk(cr, L.wall, 2);
    Polygon(cr, {w * 0.02, h * 0.46, w * 0.5, h * 0.12, w * 0.98, h * 0.46});
    FillInk(cr, L.roof, 2.5);
    for (double y = h * 0.2; y < h * 0.45; y += h * 0.07)
    {
        // The rows of tiles widen with the slope of the roof, from its tip at 0.12 h to the eaves
        // at 0.46 h. At y = 0.2 h the half width is 0.08 / 0.34 * 0.48 w, about 0.11 w, so the
        // line ends on the roof's edges.
        cairo_move_to(cr, w * 0.5 - (y - h * 0.12) / (h * 0.34) * w * 0.48, y);
        cairo_line_to(cr, w * 0.5 + (y - h * 0.12) / (h * 0.34) * w * 0.48, y);
    }
    SetColor(cr, Shade(L.roof, 0.8));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    RoundRect(cr, w * 0.42, h * 0.62, w * 0.18, h * 0.32, 3);
    FillInk(cr, Palette::WoodDark, 1.8);
    RoundRect(cr, w * 0.17, h * 0.58, w * 0.18, h * 0.16, 2);
    FillInk(cr, Hex(0xBFE6F5), 1.5);
    Sign(cr, L.sign, w * 0.66, h * 0.54, w * 0.2);
}

// Tower, cap, door and sign, but no sails. DrawBuildingIcon adds still ones for the icon, and the
// "propeller" family draws them as a picture of their own.
void Windmill(cairo_t* cr, double w, double h, const BuildingLook& L)
{
    Polygon(cr, {w * 0.32, h * 0.3, w * 0.68, h * 0.3, w * 0.78, h * 0.95, w * 0.22, h * 0.95});
    FillInk(cr, L.wall, 2.2);
    Polygon(cr, {w * 0.28, h * 0.32, w * 0.5, h * 0.08, w * 0.72, h * 0.32});
    FillInk(cr, L.roof, 2);
    RoundRect(cr, w * 0.44, h * 0.72, w * 0.12, h * 0.23, 3);
    FillInk(cr, Palette::WoodDark, 1.5);
    Sign(cr, L.sign, w * 0.58, h * 0.5, w * 0.16);
}

// The house alone, kept to the left three quarters of the box. The wheel is added by
// DrawBuildingIcon or comes from the "wheel" family.
void Watermill(cairo_t* cr, double w, double h, const BuildingLook& L)
{
    RoundRect(cr, w * 0.08, h * 0.38, w * 0.6, h * 0.56, 4);
    FillInk(cr, L.wall, 2);
    Polygon(cr, {w * 0.02, h * 0.42, w * 0.38, h * 0.12, w * 0.74, h * 0.42});
    FillInk(cr, L.roof, 2);
    RoundRect(cr, w * 0.3, h * 0.65, w * 0.14, h * 0.29, 3);
    FillInk(cr, Palette::WoodDark, 1.5);
    Sign(cr, L.sign, w * 0.12, h * 0.52, w * 0.15);
}

// Levels 3 and up are pumps and return early; anything lower, 0 included, is drawn as the stone
// well.
void Well(cairo_t* cr, double w, double h, int level)
{
    // 1: a plain stone well with a crank, 2: roofed, 3: a hand pump, 4: an electric pump.
    if (level >= 3)
    {
        RoundRect(cr, w * 0.25, h * 0.7, w * 0.5, h * 0.25, 6);
        FillInk(cr, Palette::Stone, 2);
        RoundRect(cr, w * 0.42, h * 0.2, w * 0.16, h * 0.55, 4);
        FillInk(cr, level == 4 ? Hex(0x3F7FD0) : Hex(0x6DB33F), 2);
        RoundRect(cr, w * 0.56, h * 0.32, w * 0.2, h * 0.07, 3);
        FillInk(cr, Palette::Stone, 1.5);
        if (level == 3)
        {
            cairo_move_to(cr, w * 0.45, h * 0.25);
            cairo_line_to(cr, w * 0.2, h * 0.12);
            StrokeInk(cr, 4);
        }
        else
        {
            RoundRect(cr, w * 0.3, h * 0.45, w * 0.12, h * 0.15, 3);
            FillInk(cr, Hex(0xF2C94A), 1.5);
        }
        return;
    }
    for (double x : {w * 0.2, w * 0.74})
    {
        RoundRect(cr, x, h * 0.2, w * 0.06, h * 0.55, 2);
        FillInk(cr, Palette::Wood, 1.5);
    }
    Polygon(cr, {w * 0.1, h * 0.24, w * 0.5, h * 0.04, w * 0.9, h * 0.24});
    FillInk(cr, Palette::Roof, 2);
    // The first roof is drawn for level 1 too; level 2 covers it with a larger one that reaches
    // the top of the box.
    if (level == 2)
    {
        Polygon(cr, {w * 0.06, h * 0.28, w * 0.5, h * 0.0, w * 0.94, h * 0.28});
        FillInk(cr, Palette::Roof, 2);
    }
    RoundRect(cr, w * 0.22, h * 0.38, w * 0.56, h * 0.05, 2);
    FillInk(cr, Palette::WoodDark, 1.2);
    Ellipse(cr, w * 0.5, h * 0.62, w * 0.4, h * 0.1);
    FillInk(cr, Hex(0x4A6A8A), 2);
    // The front of the stone ring. Its upper edge curves down to about 0.695 h in the middle, over
    // the lower rim of the water drawn before it, so the opening looks sunk behind the wall. The
    // bottom curve reaches 0.975 h and stays in the box.
    cairo_move_to(cr, w * 0.1, h * 0.62);
    cairo_line_to(cr, w * 0.1, h * 0.9);
    cairo_curve_to(cr, w * 0.1, h * 1.0, w * 0.9, h * 1.0, w * 0.9, h * 0.9);
    cairo_line_to(cr, w * 0.9, h * 0.62);
    cairo_curve_to(cr, w * 0.9, h * 0.72, w * 0.1, h * 0.72, w * 0.1, h * 0.62);
    FillInk(cr, Palette::Stone, 2);
    for (int i = 0; i < 5; ++i)
    {
        cairo_move_to(cr, w * (0.18 + i * 0.16), h * 0.73);
        cairo_line_to(cr, w * (0.18 + i * 0.16), h * 0.9);
    }
    SetColor(cr, Shade(Palette::Stone, 0.8));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

void Vehicle(cairo_t* cr, double w, double h, const std::string& kind, double wheelAngle, double bump)
{
    const BuildingLook* L = LookOf(kind);
    const Rgb body = L ? L->wall : Palette::Red;
    const double g = h - 4 - bump;
    if (kind == "oldtruck" || kind == "newtruck")
    {
        RoundRect(cr, w * 0.05, g - h * 0.55, w * 0.55, h * 0.4, 6);
        FillInk(cr, Hex(0xC9965E), 2);
        RoundRect(cr, w * 0.58, g - h * 0.65, w * 0.35, h * 0.5, 8);
        FillInk(cr, body, 2);
        RoundRect(cr, w * 0.64, g - h * 0.6, w * 0.2, h * 0.2, 4);
        FillInk(cr, Hex(0xBFE6F5), 1.5);
        for (double x : {w * 0.2, w * 0.76})
            Wheel(cr, x, g - h * 0.12, h * 0.14, wheelAngle, false);
        return;
    }
    // Two wheels and a frame: bicycle, scooter or motorcycle, with a crate for the goods.
    for (double x : {w * 0.22, w * 0.78})
        Wheel(cr, x, g - h * 0.2, h * 0.2, wheelAngle, false);
    if (kind == "bike")
    {
        // The frame is stroked, not filled, so the wheels stay visible through it.
        Polygon(cr, {w * 0.22, g - h * 0.2, w * 0.45, g - h * 0.5, w * 0.62, g - h * 0.2, w * 0.45,
                     g - h * 0.22});
        SetColor(cr, body);
        // The width outlasts the stroke, so the second group of tubes below is drawn at 3.5 as
        // well.
        cairo_set_line_width(cr, 3.5);
        cairo_stroke(cr);
        cairo_move_to(cr, w * 0.62, g - h * 0.2);
        cairo_line_to(cr, w * 0.78, g - h * 0.2);
        cairo_move_to(cr, w * 0.7, g - h * 0.6);
        cairo_line_to(cr, w * 0.78, g - h * 0.2);
        SetColor(cr, body);
        cairo_stroke(cr);
    }
    else
    {
        cairo_move_to(cr, w * 0.2, g - h * 0.25);
        cairo_curve_to(cr, w * 0.3, g - h * 0.55, w * 0.6, g - h * 0.5, w * 0.78, g - h * 0.25);
        cairo_line_to(cr, w * 0.6, g - h * 0.25);
        cairo_close_path(cr);
        FillInk(cr, body, 2);
        cairo_move_to(cr, w * 0.74, g - h * 0.45);
        cairo_line_to(cr, w * 0.7, g - h * 0.7);
        StrokeInk(cr, 3);
    }
    // The crate goes last because it sits over the rear wheel and the frame.
    RoundRect(cr, w * 0.08, g - h * 0.75, w * 0.3, h * 0.32, 3);
    FillInk(cr, Hex(0xC9965E), 2);
}

} // namespace

// Returns false and draws nothing for a kind missing from the table. Otherwise the picture fills
// the w by h box at (x, y), and the caller's transform is put back at the end.
bool DrawBuildingIcon(cairo_t* cr, const std::string& kind, double x, double y, double w, double h)
{
    const BuildingLook* L = LookOf(kind);
    if (L == nullptr)
        return false;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    switch (L->shape)
    {
    case 0:
        House(cr, w, h, *L);
        break;
    case 1:
        Windmill(cr, w, h, *L);
        // A second save around the sails, because the hub becomes the origin for them.
        cairo_save(cr);
        cairo_translate(cr, w * 0.5, h * 0.3);
        for (int i = 0; i < 4; ++i)
        {
            // The rotation adds up from sail to sail, four quarter turns in all. The sails are
            // 0.28 h long from a hub at 0.3 h, so the upright one ends 0.02 h below the top.
            cairo_rotate(cr, M_PI / 2);
            Polygon(cr, {-w * 0.04, 0, w * 0.04, 0, w * 0.06, -h * 0.28, -w * 0.04, -h * 0.28});
            FillInk(cr, Hex(0xF2E2C0), 1.2);
        }
        cairo_restore(cr);
        break;
    case 2:
        Watermill(cr, w, h, *L);
        // Drawn after the house so that it stands in front of it. It spans 0.46 h to 0.94 h, which
        // brings its foot level with that of the walls.
        Wheel(cr, w * 0.75, h * 0.7, h * 0.24, 0.2, true);
        break;
    case 3:
        // The level is the last character of the name, so "well3" gives 3. A kind of shape 3 must
        // therefore end in a single digit.
        Well(cr, w, h, kind.back() - '0');
        break;
    case 4:
        Ellipse(cr, w * 0.5, h * 0.55, w * 0.32, h * 0.38);
        FillInk(cr, Hex(0xF2C94A), 2);
        for (double t : {0.35, 0.5, 0.65, 0.8})
        {
            cairo_move_to(cr, w * 0.22, h * t);
            cairo_line_to(cr, w * 0.78, h * t);
        }
        SetColor(cr, Hex(0xC99A1E));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        Ellipse(cr, w * 0.5, h * 0.72, w * 0.07, h * 0.06);
        FillOnly(cr, Palette::Ink);
        break;
    default:
        // Shapes 5 and 6 both end up here; Vehicle tells them apart by the kind's name, not by the
        // shape. The icon stands still, with no turn and no bump.
        Vehicle(cr, w, h, kind, 0, 0);
        break;
    }
    cairo_restore(cr);
    return true;
}

// Draws the picture a recipe names: the first word is the family, the next two its options, which
// read as "" when absent. The list must hold at least one word. An unknown family or building
// returns false. f.t is the phase of an animation, with one cycle from 0 to 1. The clip of "down"
// and the shift of "propeller" are left on cr, so the caller must not count on its old state.
bool DrawBuildingFamily(cairo_t* cr, int wi, int hi, const Words& words, const Frame& f)
{
    const double w = wi, h = hi;
    const std::string& fam = words[0];
    const std::string& a = Word(words, 1);
    const std::string& b = Word(words, 2);
    if (fam == "building")
    {
        const BuildingLook* L = LookOf(a);
        if (L == nullptr)
            return false;
        if (b == "down")
        {
            // The front part drawn over the goods waiting at the building.
            cairo_rectangle(cr, 0, h * 0.6, w, h * 0.4);
            cairo_clip(cr);
        }
        // Only shapes 1 and 2 have their own picture here; any other kind in the table comes out
        // as a house.
        if (L->shape == 1)
            Windmill(cr, w, h, *L);
        else if (L->shape == 2)
        {
            Watermill(cr, w, h, *L);
            if (b == "over")
            {
                cairo_reset_clip(cr);
                cairo_new_path(cr);
            }
        }
        else
            House(cr, w, h, *L);
        return true;
    }
    if (fam == "propeller")
    {
        cairo_translate(cr, w / 2, h / 2);
        // The 2 pixels of margin leave room for the ink around the tips. A picture 100 by 100
        // gives r = 48.
        const double r = std::min(w, h) / 2 - 2;
        for (int i = 0; i < 4; ++i)
        {
            cairo_rotate(cr, M_PI / 2);
            Polygon(cr, {-3, 0, 3, 0, r * 0.22, -r, -3, -r});
            FillInk(cr, Hex(0xF2E2C0), 1.6);
        }
        Ellipse(cr, 0, 0, r * 0.12, r * 0.12);
        FillInk(cr, Palette::WoodDark, 1.5);
        return true;
    }
    if (fam == "wheel")
    {
        const double r = std::min(w, h) / 2 - 2;
        Wheel(cr, w / 2, h / 2, r, f.t * 2 * M_PI, wi > 60);
        // The width of the picture chooses the type: over 60 it is the mill's paddle wheel, at 60
        // or less a vehicle's wheel. A full turn per cycle makes the last frame lead back into the
        // first.
        return true;
    }
    if (fam == "rope")
    {
        cairo_move_to(cr, w / 2, 0);
        cairo_line_to(cr, w / 2, h);
        SetColor(cr, Hex(0xC9A46A));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        return true;
    }
    if (fam == "well")
    {
        // Text that is not a number, or no text, gives 0 and so the plain stone well.
        Well(cr, w, h, std::atoi(a.c_str()));
        return true;
    }
    if (fam == "wellanim")
    {
        if (a == "wellfouronlyrotate")
        {
            Wheel(cr, w / 2, h / 2, std::min(w, h) * 0.3, f.t * 2 * M_PI, false);
            return true;
        }
        // The rope winding up with the bucket.
        const double depth = 0.5 + 0.5 * std::sin(f.t * 2 * M_PI);
        cairo_move_to(cr, w / 2, h * 0.4);
        // The end of the rope swings between 0.45 h and 0.75 h: it is at 0.6 h for t = 0, lowest
        // at t = 0.25 and highest at t = 0.75, and is back at 0.6 h at t = 1, so the loop has no
        // jump.
        cairo_line_to(cr, w / 2, h * (0.45 + 0.3 * depth));
        SetColor(cr, Hex(0xC9A46A));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        // Two whole turns per cycle, so the drum also ends where it began.
        Wheel(cr, w / 2, h * 0.4, 8, f.t * 4 * M_PI, false);
        // Only this animation hangs a bucket on the rope. It is 20 wide, so it starts 10 to the
        // left of the middle, with its top at the rope's end.
        if (a == "welltworope")
            DrawItem(cr, "bucket", w / 2 - 10, h * (0.45 + 0.3 * depth), 20);
        return true;
    }
    if (fam == "vehicle")
    {
        // Pictures (kind, part) and animations (one word naming kind and state).
        std::string kind = a;
        // This spelling does not contain "motor", so the search below would miss it and the name
        // would find no colours in the table.
        if (kind == "motocycle")
            kind = "motorcycle";
        // "motion" or "courier" in the name means driving, and so does "anim" unless "stat" occurs
        // too. The test reads the original word, because kind is about to be cut down to the plain
        // name.
        const bool moving = a.find("motion") != std::string::npos || a.find("courier") != std::string::npos ||
                            (a.find("anim") != std::string::npos && a.find("stat") == std::string::npos);
        // The first match wins. A word that matches none of these stays as it is, and Vehicle then
        // falls back to its red body.
        if (a.find("scooter") != std::string::npos)
            kind = "scooter";
        else if (a.find("motor") != std::string::npos)
            kind = "motorcycle";
        else if (a.find("oldtruck") != std::string::npos)
            kind = "oldtruck";
        else if (a.find("newtruck") != std::string::npos)
            kind = "newtruck";
        else if (a.find("bicycle") != std::string::npos || a == "stand" || a == "bike")
            kind = "bike";
        // These parts show just the load bed, the same for any kind, and skip the vehicle itself.
        if (b == "back" || b == "bottom")
        {
            RoundRect(cr, 4, h * 0.3, w - 8, h * 0.5, 6);
            FillInk(cr, Hex(0xC9965E), 2);
            return true;
        }
        // While moving, the wheels turn once per cycle. The absolute sine gives four small hops of
        // up to 1.5 pixels and is 0 at both ends of the cycle.
        Vehicle(cr, w, h, kind, moving ? f.t * 2 * M_PI : 0,
                moving ? std::abs(std::sin(f.t * 4 * M_PI)) * 1.5 : 0);
        if (a.find("courier") != std::string::npos)
        {
            // The courier riding off.
            Ellipse(cr, w * 0.55, h * 0.3, 7, 7);
            FillInk(cr, Palette::Skin, 1.2);
            RoundRect(cr, w * 0.5, h * 0.36, 12, 18, 4);
            FillInk(cr, Hex(0xF0A32B), 1.2);
        }
        return true;
    }
    if (fam == "beehive")
    {
        if (a == "mask")
        {
            // The front of the hive, drawn over the jar the swarm brings out so that it seems to
            // come from inside: the hive's own picture where the mask stands on it.
            constexpr double kMaskDx = 10.0;
            constexpr double kMaskDy = 38.0;
            cairo_save(cr);
            // The shift is negative so that the point (10, 38) of the hive lands in the mask's top
            // left corner; what lies left of or above it falls off the picture.
            cairo_translate(cr, -kMaskDx, -kMaskDy);
            // The result is kept so that the restore still runs before returning.
            const bool drawn = DrawBuildingIcon(cr, "beehive", 0, 0, w, h);
            cairo_restore(cr);
            return drawn;
        }
        return DrawBuildingIcon(cr, "beehive", 0, 0, w, h);
    }
    if (fam == "shelf")
    {
        for (double t : {0.35, 0.7})
        {
            RoundRect(cr, 4, h * t, w - 8, 8, 2);
            FillInk(cr, Palette::Wood, 1.5);
        }
        // The posts come after the boards and so cover their ends. The right one starts at w - 12
        // and is 6 wide, leaving the same 6 pixels to the edge as on the left. Writing 6.0
        // matters: both values in the braced list must have the same type.
        if (a == "up")
            for (double x : {6.0, w - 12})
            {
                RoundRect(cr, x, 4, 6, h - 8, 2);
                FillInk(cr, Palette::WoodDark, 1.2);
            }
        return true;
    }
    return false;
}

} // namespace Art

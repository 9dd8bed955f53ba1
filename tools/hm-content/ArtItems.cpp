// The goods of the homestead (eggs, milk, wool, honey, bread, pies, cheese, dairy cups,
// scarves, mittens, threads, flour, fruit, vegetables, feed and water) drawn by one item
// drawer into a square box, and the pictures built from it: carried goods, tabs, the input
// slots of the buildings, and the shop's and the map's item cells.
#include "tools/hm-content/ArtFamilies.h"

#include <cmath>
#include <map>

namespace Art
{

namespace
{

// One spelling for each good, whatever family of ids names it.
std::string Canonical(std::string name)
{
    // Underscores are dropped before the lookup, so "goose_eggs" becomes "gooseeggs" and then
    // "gooseegg". A spelling that is not in the table comes back without its underscores, so
    // "apple_pie" reaches the drawers as "applepie".
    std::string s;
    for (char c : name)
        if (c != '_')
            s += c;
    // Only plurals and variants that share a picture with another good need an entry here. The
    // lookup runs once and is not repeated on its result, so the right-hand side must be the final
    // name that DrawItem tests for. "honey_up" gives "honey", and "water" gives "bucket" because
    // water is shown as a full pail.
    static const std::map<std::string, std::string> kSame = {
        {"apples", "apple"},    {"peaches", "peach"},      {"pears", "pear"},
        {"plums", "plum"},      {"egg", "henegg"},         {"eggs", "henegg"},
        {"heneggs", "henegg"},  {"gooseeggs", "gooseegg"}, {"turkeyeggs", "turkeyegg"},
        {"cowmilk", "milk"},    {"cheesebig", "cheese"},   {"water", "bucket"},
        {"honeydown", "honey"}, {"honeyup", "honey"},      {"watermelons", "watermelon"}};
    const auto it = kSame.find(s);
    return it == kSame.end() ? s : it->second;
}

// Draws one fruit about a centre point, with every measure a share of r, so the same code serves
// the single fruit and the small ones of a group. The body depends on the kind; highlight, stem
// and leaf are common to all and are painted afterwards so that they lie on top. The stem reaches
// 1.35 r above the centre, which callers must leave room for.
void Fruit(cairo_t* cr, const std::string& kind, double cx, double cy, double r)
{
    if (kind == "pear")
    {
        cairo_move_to(cr, cx, cy - r * 1.1);
        // The outline runs clockwise from the top and the last curve ends where the first began,
        // so the shape is closed without an extra line. The lower control points lie 1.1 r below
        // the centre, but the curve itself reaches only 0.9 r: 0.25 * 0.3 + 0.75 * 1.1.
        cairo_curve_to(cr, cx + r * 0.5, cy - r * 1.1, cx + r * 0.3, cy - r * 0.3, cx + r, cy + r * 0.3);
        cairo_curve_to(cr, cx + r * 1.1, cy + r * 1.1, cx - r * 1.1, cy + r * 1.1, cx - r, cy + r * 0.3);
        cairo_curve_to(cr, cx - r * 0.3, cy - r * 0.3, cx - r * 0.5, cy - r * 1.1, cx, cy - r * 1.1);
        FillInk(cr, Hex(0xC9D94A), std::max(1.0, r * 0.12));
    }
    else
    {
        // A kind that is neither apple nor peach gets the plum's purple here, so a new round fruit
        // needs its own case. The plum is also the one body taller than it is wide: 1.1 r against
        // 0.95 r.
        const Rgb c = kind == "apple" ? Hex(0xE0402E) : kind == "peach" ? Hex(0xF7A25A) : Hex(0x8E4FA6);
        Ellipse(cr, cx, cy, r, r * (kind == "plum" ? 1.1 : 0.95));
        FillInk(cr, c, std::max(1.0, r * 0.12));
        if (kind == "peach")
        {
            // The blush is a half-transparent patch without an outline, shifted to the right, so
            // that it reads as colour on the skin and not as a second shape.
            Ellipse(cr, cx + r * 0.3, cy + r * 0.1, r * 0.45, r * 0.6);
            FillOnly(cr, Hex(0xF06A4A), 0.5);
        }
    }
    Ellipse(cr, cx - r * 0.35, cy - r * 0.35, r * 0.22, r * 0.15);
    FillOnly(cr, Palette::White, 0.6);
    cairo_move_to(cr, cx, cy - r * 0.9);
    cairo_line_to(cr, cx + r * 0.15, cy - r * 1.35);
    StrokeInk(cr, std::max(1.0, r * 0.12));
    Ellipse(cr, cx + r * 0.45, cy - r * 1.15, r * 0.35, r * 0.16);
    FillInk(cr, Palette::Grass, std::max(0.8, r * 0.08));
}

// Two mirrored curves make the shell: it reaches 1.25 r above the centre but 0.95 r below it,
// which gives the narrow end at the top. The centre passed in is therefore not the middle of the
// shape, and DrawItem puts it slightly below the middle of its box.
void Egg(cairo_t* cr, double cx, double cy, double r, Rgb colour, bool speckled)
{
    cairo_move_to(cr, cx, cy - r * 1.25);
    cairo_curve_to(cr, cx + r * 0.9, cy - r * 1.2, cx + r, cy + r * 0.9, cx, cy + r * 0.95);
    cairo_curve_to(cr, cx - r, cy + r * 0.9, cx - r * 0.9, cy - r * 1.2, cx, cy - r * 1.25);
    FillInk(cr, colour, std::max(1.0, r * 0.12));
    if (speckled)
        for (int i = 0; i < 6; ++i)
        {
            // The spots come from fixed angles, with different steps for the cosine and the sine.
            // They look scattered, yet a redraw puts them in exactly the same places. They are
            // painted before the highlight so that the shine lies over them.
            Ellipse(cr, cx + std::cos(i * 2.1) * r * 0.45, cy + std::sin(i * 1.7) * r * 0.55, r * 0.1,
                    r * 0.1);
            FillOnly(cr, Hex(0x9A6A3E));
        }
    Ellipse(cr, cx - r * 0.35, cy - r * 0.5, r * 0.2, r * 0.3);
    FillOnly(cr, Palette::White, 0.7);
}

// Unlike Fruit, Egg and Woolball, which take a centre and a radius, this takes the top left corner
// and the side of the square, as Cup and Pie do. Mixing up the two conventions would shift the
// picture by half its size.
void Jar(cairo_t* cr, double x, double y, double s, Rgb body, Rgb lid, bool label)
{
    RoundRect(cr, x + s * 0.2, y + s * 0.25, s * 0.6, s * 0.68, s * 0.12);
    FillInk(cr, body, std::max(1.0, s * 0.04));
    // The lid ends at 0.28 s while the glass begins at 0.25 s. It is painted second so that the
    // overlap hides the top outline of the glass.
    RoundRect(cr, x + s * 0.18, y + s * 0.12, s * 0.64, s * 0.16, s * 0.05);
    FillInk(cr, lid, std::max(1.0, s * 0.04));
    if (label)
    {
        RoundRect(cr, x + s * 0.28, y + s * 0.45, s * 0.44, s * 0.25, s * 0.04);
        FillInk(cr, Palette::Paper, std::max(0.8, s * 0.03));
    }
    // The shine comes last and is see-through, since it also crosses the left edge of the label:
    // it spans 0.27 to 0.35 s and the label starts at 0.28 s.
    RoundRect(cr, x + s * 0.27, y + s * 0.32, s * 0.08, s * 0.45, s * 0.04);
    FillOnly(cr, Palette::White, 0.45);
}

void Cup(cairo_t* cr, double x, double y, double s, Rgb filling)
{
    Polygon(cr, {x + s * 0.18, y + s * 0.35, x + s * 0.82, y + s * 0.35, x + s * 0.72, y + s * 0.9,
                 x + s * 0.28, y + s * 0.9});
    FillInk(cr, Palette::White, std::max(1.0, s * 0.04));
    // The filling's ellipse has the width of the rim: 0.5 s plus and minus 0.32 s gives 0.18 and
    // 0.82 s, the upper corners of the cup. Change one and the other has to follow. The band on
    // the front repeats the filling's colour to tell one cup from another.
    Ellipse(cr, x + s * 0.5, y + s * 0.35, s * 0.32, s * 0.1);
    FillInk(cr, filling, std::max(1.0, s * 0.04));
    RoundRect(cr, x + s * 0.3, y + s * 0.5, s * 0.4, s * 0.16, s * 0.04);
    FillOnly(cr, filling);
}

// The pie is built from the dish upwards: a dark dish, a lighter crust a little higher, then the
// filling without an outline. Only the filling's colour differs between the pies.
void Pie(cairo_t* cr, double x, double y, double s, Rgb filling)
{
    Ellipse(cr, x + s * 0.5, y + s * 0.62, s * 0.46, s * 0.26);
    FillInk(cr, Hex(0xC98A42), std::max(1.0, s * 0.04));
    Ellipse(cr, x + s * 0.5, y + s * 0.55, s * 0.42, s * 0.22);
    FillInk(cr, Hex(0xE8B66A), std::max(1.0, s * 0.04));
    Ellipse(cr, x + s * 0.5, y + s * 0.55, s * 0.32, s * 0.15);
    FillOnly(cr, filling);
    // The lattice over the filling.
    cairo_save(cr);
    // The lattice lines are longer than the filling is wide, so they are clipped to the same
    // ellipse the filling was painted with. Cairo can only narrow a clip, never widen it, so the
    // save and restore around this block are what let later drawing reach beyond the filling.
    Ellipse(cr, x + s * 0.5, y + s * 0.55, s * 0.32, s * 0.15);
    cairo_clip(cr);
    for (int i = -3; i <= 3; ++i)
    {
        // Each step adds two slanted lines that cross at mid-height, with the crossings 0.1 s
        // apart from 0.2 to 0.8 s. The lines run from 0.4 to 0.7 s down, exactly the height of the
        // clip ellipse (0.55 plus and minus 0.15). All fourteen are gathered in one path and
        // stroked together.
        cairo_move_to(cr, x + s * (0.5 + i * 0.1) - s * 0.15, y + s * 0.4);
        cairo_line_to(cr, x + s * (0.5 + i * 0.1) + s * 0.15, y + s * 0.7);
        cairo_move_to(cr, x + s * (0.5 + i * 0.1) + s * 0.15, y + s * 0.4);
        cairo_line_to(cr, x + s * (0.5 + i * 0.1) - s * 0.15, y + s * 0.7);
    }
    SetColor(cr, Hex(0xE8B66A));
    cairo_set_line_width(cr, std::max(1.0, s * 0.04));
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Seven outlined tufts in a ring make the bumpy edge. Their outlines also run through the middle,
// so a last ellipse of the same colour, without an outline, covers them there and leaves the ink
// only towards the rim.
void Woolball(cairo_t* cr, double cx, double cy, double r, Rgb c)
{
    for (int i = 0; i < 7; ++i)
    {
        const double a = i * 2 * M_PI / 7;
        Ellipse(cr, cx + std::cos(a) * r * 0.45, cy + std::sin(a) * r * 0.4, r * 0.5, r * 0.45);
        FillInk(cr, c, std::max(1.0, r * 0.08));
    }
    Ellipse(cr, cx, cy, r * 0.55, r * 0.5);
    FillOnly(cr, c);
}

} // namespace

// The one place where a good's name turns into a picture. The tests compare whole canonical names,
// so their order does not matter. Each measure is a share of s, counted from the top left corner
// x, y. A name that matches nothing paints nothing and gives false, and callers rely on that to
// try another drawer.
bool DrawItem(cairo_t* cr, const std::string& name, double x, double y, double s)
{
    const std::string n = Canonical(name);
    const double cx = x + s / 2, cy = y + s / 2;
    // The outline is 4 percent of the side, but never thinner than 1: a box of 100 gets 4, while
    // one of 20 would get 0.8 and is raised to 1 so that the ink stays visible on small icons.
    const double lw = std::max(1.0, s * 0.04);
    if (n == "apple" || n == "pear" || n == "peach" || n == "plum")
    {
        // The plural has to be read from the raw name, because Canonical has already folded it
        // into the singular. "plums" gives three fruits of radius 0.22 s and "plum" one of 0.32 s,
        // though n is "plum" in both cases.
        const bool many = name.size() > 0 && (name.back() == 's' || name.find("es") != std::string::npos);
        if (many)
        {
            Fruit(cr, n, cx - s * 0.18, cy + s * 0.12, s * 0.22);
            Fruit(cr, n, cx + s * 0.18, cy + s * 0.14, s * 0.22);
            // The upper fruit is painted last, so it overlaps the two below it.
            Fruit(cr, n, cx, cy - s * 0.1, s * 0.22);
        }
        else
            Fruit(cr, n, cx, cy + s * 0.06, s * 0.32);
        return true;
    }
    if (n == "henegg" || n == "gooseegg" || n == "turkeyegg")
    {
        const Rgb c = n == "henegg" ? Hex(0xF3D9B0) : n == "gooseegg" ? Palette::White : Hex(0xF1E4C8);
        // The goose egg is the largest. In a pair the radius shrinks to four fifths so that both
        // fit side by side: a goose egg goes from 0.3 to 0.24 s.
        const double r = s * (n == "gooseegg" ? 0.3 : 0.26);
        // As with the fruit, one or two is decided by the raw name. "eggs" and "goose_eggs" both
        // contain the word and draw a pair; "goose_egg" does not and draws one.
        if (name.find("eggs") != std::string::npos)
        {
            Egg(cr, cx - s * 0.16, cy + s * 0.05, r * 0.8, c, n == "turkeyegg");
            Egg(cr, cx + s * 0.16, cy + s * 0.08, r * 0.8, c, n == "turkeyegg");
        }
        else
            Egg(cr, cx, cy + s * 0.06, r, c, n == "turkeyegg");
        return true;
    }
    if (n == "milk" || n == "goatmilk")
    {
        // The two milks must be told apart by shape, as both are white inside: cow's milk is a
        // carton with a blue cap and band, goat's milk an earthen jug with a handle.
        if (n == "milk")
        {
            Polygon(cr, {x + s * 0.35, y + s * 0.12, x + s * 0.65, y + s * 0.12, x + s * 0.65, y + s * 0.3,
                         x + s * 0.78, y + s * 0.45, x + s * 0.78, y + s * 0.92, x + s * 0.22, y + s * 0.92,
                         x + s * 0.22, y + s * 0.45, x + s * 0.35, y + s * 0.3});
            FillInk(cr, Palette::White, lw);
            RoundRect(cr, x + s * 0.33, y + s * 0.06, s * 0.34, s * 0.1, s * 0.03);
            FillInk(cr, Hex(0x3F7FD0), lw);
            RoundRect(cr, x + s * 0.22, y + s * 0.55, s * 0.56, s * 0.18, 1);
            FillOnly(cr, Hex(0x3F7FD0), 0.8);
        }
        else
        {
            Polygon(cr, {x + s * 0.3, y + s * 0.2, x + s * 0.7, y + s * 0.2, x + s * 0.8, y + s * 0.92,
                         x + s * 0.2, y + s * 0.92});
            FillInk(cr, Hex(0xD9C9A8), lw);
            Ellipse(cr, x + s * 0.5, y + s * 0.2, s * 0.2, s * 0.06);
            FillInk(cr, Palette::White, lw);
            // With y pointing down, the angles from minus to plus a quarter turn pass through the
            // right-hand side, so this is the right half of a circle: the jug's handle.
            cairo_arc(cr, x + s * 0.82, y + s * 0.5, s * 0.14, -M_PI / 2, M_PI / 2);
            StrokeInk(cr, lw * 1.5);
        }
        return true;
    }
    if (n == "wool" || n == "brownwool")
    {
        Woolball(cr, cx, cy, s * 0.38, n == "wool" ? Palette::White : Hex(0xA0724A));
        return true;
    }
    if (n == "honey")
    {
        Jar(cr, x, y, s, Hex(0xF2A81E), Hex(0xC9934E), true);
        return true;
    }
    if (n == "sourcream")
    {
        Jar(cr, x, y, s, Hex(0xFFFBF0), Palette::Red, true);
        return true;
    }
    if (n == "peachcurd")
    {
        // The fillings of the curd and the yoghurt use the same colours as the peach and the pear
        // in Fruit, so that the cup recalls its fruit. Keep them in step when one is changed.
        Cup(cr, x, y, s, Hex(0xF7A25A));
        return true;
    }
    if (n == "pearyoughurt")
    {
        Cup(cr, x, y, s, Hex(0xC9D94A));
        return true;
    }
    if (n == "bread")
    {
        Ellipse(cr, cx, cy + s * 0.08, s * 0.42, s * 0.26);
        FillInk(cr, Hex(0xD9933F), lw);
        for (int i = -1; i <= 1; ++i)
        {
            cairo_move_to(cr, cx + i * s * 0.16 - s * 0.05, cy - s * 0.05);
            cairo_line_to(cr, cx + i * s * 0.16 + s * 0.05, cy + s * 0.15);
        }
        SetColor(cr, Hex(0xF6D28E));
        cairo_set_line_width(cr, lw * 1.5);
        cairo_stroke(cr);
        return true;
    }
    // A new pie needs only a line here. Apart from the apple pie, the colours are those used
    // elsewhere in this drawer for the plum, the honey, the melon and the pumpkin. The keys are
    // canonical, without underscores.
    static const std::map<std::string, std::uint32_t> kPies = {{"applepie", 0xA6C24A},
                                                               {"honeypie", 0xF2A81E},
                                                               {"melonpie", 0xF3D45A},
                                                               {"plumpie", 0x8E4FA6},
                                                               {"pumpkinpie", 0xF08A24}};
    if (const auto pie = kPies.find(n); pie != kPies.end())
    {
        Pie(cr, x, y, s, Hex(pie->second));
        return true;
    }
    if (n == "cheese")
    {
        Polygon(cr, {x + s * 0.1, y + s * 0.45, x + s * 0.9, y + s * 0.3, x + s * 0.9, y + s * 0.75,
                     x + s * 0.1, y + s * 0.85});
        FillInk(cr, Hex(0xF6CD3A), lw);
        // The top face shares its long edge, from 0.1, 0.45 to 0.9, 0.3, with the front face drawn
        // before it. Moving a corner in one polygon without the other would open a gap in the
        // wedge.
        Polygon(cr, {x + s * 0.1, y + s * 0.45, x + s * 0.9, y + s * 0.3, x + s * 0.6, y + s * 0.18});
        FillInk(cr, Hex(0xFFE27A), lw);
        for (int i = 0; i < 4; ++i)
        {
            // The holes step 0.17 s to the right and alternate between 0.6 and 0.7 s in height,
            // which keeps them on the front face and off the lighter top.
            Ellipse(cr, x + s * (0.25 + i * 0.17), y + s * (0.6 + (i % 2) * 0.1), s * 0.05, s * 0.04);
            FillOnly(cr, Hex(0xD9A51E));
        }
        return true;
    }
    if (n == "scarf")
    {
        cairo_move_to(cr, x + s * 0.2, y + s * 0.2);
        cairo_curve_to(cr, x + s * 0.5, y + s * 0.45, x + s * 0.7, y + s * 0.1, x + s * 0.8, y + s * 0.3);
        cairo_line_to(cr, x + s * 0.65, y + s * 0.9);
        cairo_line_to(cr, x + s * 0.5, y + s * 0.88);
        cairo_line_to(cr, x + s * 0.6, y + s * 0.42);
        cairo_curve_to(cr, x + s * 0.45, y + s * 0.5, x + s * 0.3, y + s * 0.45, x + s * 0.15, y + s * 0.32);
        cairo_close_path(cr);
        FillInk(cr, Hex(0xD9433A), lw);
        for (double t : {0.55, 0.7})
        {
            cairo_move_to(cr, x + s * 0.53, y + s * (t + 0.05));
            cairo_line_to(cr, x + s * 0.66, y + s * t);
        }
        SetColor(cr, Palette::White);
        cairo_set_line_width(cr, lw * 1.5);
        cairo_stroke(cr);
        return true;
    }
    if (n == "woolmittens")
    {
        for (int i = 0; i < 2; ++i)
        {
            const double mx = x + s * (0.3 + i * 0.36), my = y + s * 0.55;
            RoundRect(cr, mx - s * 0.15, my - s * 0.3, s * 0.3, s * 0.45, s * 0.14);
            FillInk(cr, i ? Hex(0x4A8FE0) : Hex(0x3F7FD0), lw);
            // The thumb's offset changes sign with the hand, so the two thumbs point at each
            // other: the left mitten at 0.3 s has its thumb at 0.46 s, the right one at 0.66 s has
            // it at 0.5 s.
            Ellipse(cr, mx + s * (i ? -0.16 : 0.16), my - s * 0.05, s * 0.07, s * 0.12);
            FillInk(cr, i ? Hex(0x4A8FE0) : Hex(0x3F7FD0), lw);
            RoundRect(cr, mx - s * 0.15, my + s * 0.1, s * 0.3, s * 0.1, s * 0.03);
            FillInk(cr, Palette::White, lw);
        }
        return true;
    }
    if (n == "threads")
    {
        RoundRect(cr, x + s * 0.3, y + s * 0.12, s * 0.4, s * 0.1, s * 0.03);
        FillInk(cr, Palette::Wood, lw);
        RoundRect(cr, x + s * 0.3, y + s * 0.78, s * 0.4, s * 0.1, s * 0.03);
        FillInk(cr, Palette::Wood, lw);
        RoundRect(cr, x + s * 0.34, y + s * 0.22, s * 0.32, s * 0.56, s * 0.05);
        FillInk(cr, Hex(0xE0602E), lw);
        // Seven turns of thread, starting at 0.28, 0.36 and so on to 0.76 s. Each falls by 0.04 s
        // on its way across, so the lines look wound round the spool and not ruled over it.
        for (double t = 0.28; t < 0.78; t += 0.08)
        {
            cairo_move_to(cr, x + s * 0.34, y + s * t);
            cairo_line_to(cr, x + s * 0.66, y + s * (t + 0.04));
        }
        SetColor(cr, Hex(0xB84A22));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        return true;
    }
    if (n == "flour")
    {
        cairo_move_to(cr, x + s * 0.25, y + s * 0.25);
        cairo_curve_to(cr, x + s * 0.1, y + s * 0.9, x + s * 0.2, y + s * 0.92, x + s * 0.5, y + s * 0.92);
        cairo_curve_to(cr, x + s * 0.8, y + s * 0.92, x + s * 0.9, y + s * 0.9, x + s * 0.75, y + s * 0.25);
        cairo_close_path(cr);
        FillInk(cr, Hex(0xF2E6CC), lw);
        Polygon(cr, {x + s * 0.25, y + s * 0.25, x + s * 0.35, y + s * 0.1, x + s * 0.65, y + s * 0.1,
                     x + s * 0.75, y + s * 0.25});
        FillInk(cr, Hex(0xF2E6CC), lw);
        Label(cr, "F", cx, cy + s * 0.12, s * 0.35, Palette::WoodDark);
        return true;
    }
    if (n == "cabbage")
    {
        // Counted downwards so that the largest leaf is painted first and the smaller ones stay
        // visible on top. The widths go 0.39, 0.32, 0.25 and 0.18 s.
        for (int i = 3; i >= 0; --i)
        {
            Ellipse(cr, cx, cy + s * 0.08, s * (0.18 + i * 0.07), s * (0.16 + i * 0.06));
            FillInk(cr, Shade(Hex(0x8FCB55), 1.0 + i * 0.05), lw);
        }
        return true;
    }
    if (n == "pumpkin")
    {
        // The middle segment comes last, in front of its two neighbours; in plain left-to-right
        // order the right one would cover it.
        for (int i : {-1, 1, 0})
        {
            Ellipse(cr, cx + i * s * 0.16, cy + s * 0.1, s * 0.22, s * 0.28);
            FillInk(cr, Hex(0xF08A24), lw);
        }
        RoundRect(cr, cx - s * 0.04, cy - s * 0.28, s * 0.08, s * 0.14, s * 0.02);
        FillInk(cr, Hex(0x5C9A33), lw);
        return true;
    }
    if (n == "melon")
    {
        Ellipse(cr, cx, cy + s * 0.08, s * 0.4, s * 0.3);
        FillInk(cr, Hex(0xF3D45A), lw);
        // Five ribs whose control points lie further out than their ends, so they bulge with the
        // fruit: the outermost goes from 0.16 s towards 0.28 s and back. The middle one, with i at
        // 0, stays straight.
        for (int i = -2; i <= 2; ++i)
        {
            cairo_move_to(cr, cx + i * s * 0.08, cy - s * 0.2);
            cairo_curve_to(cr, cx + i * s * 0.14, cy, cx + i * s * 0.14, cy + s * 0.2, cx + i * s * 0.08,
                           cy + s * 0.37);
        }
        SetColor(cr, Hex(0xD9B23A));
        cairo_set_line_width(cr, lw);
        cairo_stroke(cr);
        return true;
    }
    if (n == "watermelon")
    {
        Ellipse(cr, cx, cy + s * 0.06, s * 0.42, s * 0.32);
        FillInk(cr, Hex(0x3E8A2E), lw);
        for (int i = -2; i <= 2; ++i)
        {
            cairo_move_to(cr, cx + i * s * 0.12, cy - s * 0.24);
            cairo_curve_to(cr, cx + i * s * 0.18, cy, cx + i * s * 0.18, cy + s * 0.2, cx + i * s * 0.12,
                           cy + s * 0.36);
        }
        SetColor(cr, Hex(0x8FCB55));
        cairo_set_line_width(cr, lw * 1.6);
        cairo_stroke(cr);
        return true;
    }
    if (n == "grain")
    {
        for (int i = -2; i <= 2; ++i)
        {
            // The stalks fan out from one foot to five ears. Each is stroked before its own ear is
            // filled, so the colour and line width are set again in every round. The red band is
            // painted after the loop to tie the sheaf together.
            cairo_move_to(cr, cx, cy + s * 0.4);
            cairo_line_to(cr, cx + i * s * 0.1, cy - s * 0.25);
            SetColor(cr, Hex(0xC9A03A));
            cairo_set_line_width(cr, lw);
            cairo_stroke(cr);
            Ellipse(cr, cx + i * s * 0.1, cy - s * 0.28, s * 0.05, s * 0.12);
            FillInk(cr, Hex(0xF2C94A), lw * 0.6);
        }
        RoundRect(cr, cx - s * 0.12, cy + s * 0.1, s * 0.24, s * 0.07, 1);
        FillInk(cr, Palette::Red, lw * 0.6);
        return true;
    }
    if (n == "clover")
    {
        for (int j = -1; j <= 1; ++j)
        {
            const double lx = cx + j * s * 0.22, ly = cy + (j == 0 ? -s * 0.12 : s * 0.05);
            cairo_move_to(cr, lx, ly);
            cairo_line_to(cr, cx, cy + s * 0.4);
            SetColor(cr, Palette::GrassDark);
            cairo_set_line_width(cr, lw);
            cairo_stroke(cr);
            for (int k = 0; k < 3; ++k)
            {
                // The first leaflet points straight up and the other two follow a third of a turn
                // apart. The middle head sits higher than its neighbours, and all three stalks
                // meet at the same foot.
                const double a = -M_PI / 2 + k * 2 * M_PI / 3;
                Ellipse(cr, lx + std::cos(a) * s * 0.07, ly + std::sin(a) * s * 0.07, s * 0.075, s * 0.075);
                FillInk(cr, Hex(0x5FAE45), lw * 0.6);
            }
        }
        return true;
    }
    if (n == "hay")
    {
        RoundRect(cr, x + s * 0.1, y + s * 0.3, s * 0.8, s * 0.55, s * 0.12);
        FillInk(cr, Hex(0xE8C55A), lw);
        // The straws are thin strokes gathered in one path. The red twine needs another colour and
        // width, so it gets a path of its own, and it comes after them so that it lies over the
        // straw.
        for (double t = 0.18; t < 0.9; t += 0.1)
        {
            cairo_move_to(cr, x + s * t, y + s * 0.32);
            cairo_line_to(cr, x + s * (t + 0.03), y + s * 0.83);
        }
        SetColor(cr, Hex(0xC9A03A));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        for (double t : {0.35, 0.65})
        {
            cairo_move_to(cr, x + s * t, y + s * 0.3);
            cairo_line_to(cr, x + s * t, y + s * 0.85);
        }
        SetColor(cr, Palette::Red);
        cairo_set_line_width(cr, lw * 1.2);
        cairo_stroke(cr);
        return true;
    }
    if (n == "bucket")
    {
        // The handle is drawn first: its ends stop on the rim at 0.38 s, and the pail painted
        // afterwards covers the lower half of the stroke there. The water's half-width of 0.31 s
        // stays just inside the rim's 0.32 s.
        cairo_move_to(cr, x + s * 0.22, y + s * 0.38);
        cairo_curve_to(cr, x + s * 0.22, y + s * 0.05, x + s * 0.78, y + s * 0.05, x + s * 0.78,
                       y + s * 0.38);
        StrokeInk(cr, lw);
        Polygon(cr, {x + s * 0.18, y + s * 0.38, x + s * 0.82, y + s * 0.38, x + s * 0.72, y + s * 0.9,
                     x + s * 0.28, y + s * 0.9});
        FillInk(cr, Hex(0xA9B4BE), lw);
        Ellipse(cr, cx, y + s * 0.39, s * 0.31, s * 0.07);
        FillInk(cr, Palette::Water, lw * 0.8);
        return true;
    }
    if (n == "coin")
    {
        Ellipse(cr, cx, cy, s * 0.38, s * 0.38);
        FillInk(cr, Palette::Gold, lw);
        Label(cr, "$", cx, cy, s * 0.4, Hex(0xC98A0A));
        return true;
    }
    if (n == "flower")
    {
        // Six petals a sixth of a turn apart, then the yellow centre over the place where they
        // meet. Painted earlier, it would be cut by the petals' outlines.
        for (int k = 0; k < 6; ++k)
        {
            const double a = k * M_PI / 3;
            Ellipse(cr, cx + std::cos(a) * s * 0.16, cy + std::sin(a) * s * 0.16, s * 0.12, s * 0.12);
            FillInk(cr, Palette::White, lw * 0.7);
        }
        Ellipse(cr, cx, cy, s * 0.12, s * 0.12);
        FillInk(cr, Hex(0xFFD23A), lw * 0.7);
        return true;
    }
    return false;
}

namespace
{

// A good as the girl carries it: smaller, seen from the view, in the hand's corner.
bool Held(cairo_t* cr, double w, double h, const std::string& good, const std::string& view)
{
    // The good is centred in its box and a little smaller when the view is "back"; any other view
    // gets the larger size. In a box of 40 by 30, the back view gives a side of 24 at 8, 3.
    const double s = std::min(w, h) * (view == "back" ? 0.8 : 0.95);
    return DrawItem(cr, good, (w - s) / 2, (h - s) / 2, s);
}

// The shop's goods that are not items: tools, vehicles, buildings and the homestead's upgrades.
bool ShopThing(cairo_t* cr, double w, double h, const std::string& id)
{
    // Everything below is drawn in the largest square that fits, centred in the cell. Ids are
    // compared exactly as they come: Canonical is not applied here, so an id with an underscore
    // matches only if it is listed that way.
    const double s = std::min(w, h);
    const double x = (w - s) / 2, y = (h - s) / 2;
    // From shop ids to the kinds the portrait drawer is asked for. Most are the same word;
    // "turkeykid" and "strongbull" are the two that are translated, to "poult" and "bull".
    static const std::map<std::string, std::string> kAnimals = {{"browncalf", "browncalf"},
                                                                {"browncow", "browncow"},
                                                                {"brownlamb", "brownlamb"},
                                                                {"brownsheep", "brownsheep"},
                                                                {"calf", "calf"},
                                                                {"chicken", "chicken"},
                                                                {"cow", "cow"},
                                                                {"goat", "goat"},
                                                                {"goatkid", "goatkid"},
                                                                {"goose", "goose"},
                                                                {"gosling", "gosling"},
                                                                {"hen", "hen"},
                                                                {"lamb", "lamb"},
                                                                {"sheep", "sheep"},
                                                                {"turkey", "turkey"},
                                                                {"turkeykid", "poult"},
                                                                {"whitegoat", "whitegoat"},
                                                                {"whitegoatkid", "whitegoatkid"},
                                                                {"strongbull", "bull"}};
    if (const auto a = kAnimals.find(id); a != kAnimals.end())
        return DrawAnimalPortrait(cr, a->second, x + s * 0.05, y + s * 0.05, s * 0.9, s * 0.9);
    // This test has to stay ahead of the table below, which also holds the id and would draw a
    // single hive for it.
    if (id == "beehive2")
    {
        // The second hive: a pair, the new one in front.
        DrawBuildingIcon(cr, "beehive", x - s * 0.12, y - s * 0.05, s * 0.8, s * 0.8);
        DrawBuildingIcon(cr, "beehive", x + s * 0.32, y + s * 0.2, s * 0.8, s * 0.8);
        return true;
    }
    // Several ids share one building: the five pie bakeries use the bakery, the dairy cups the
    // cheese dairy, the knitted goods the thread works. A few ids, such as "cheese", are also the
    // names of goods. Here they mean the building, because the shop asks this function before
    // DrawItem.
    static const std::map<std::string, std::string> kBuildings = {
        {"bakery", "bakery"},         {"windmill", "windmill"},
        {"cheese", "cheese"},         {"threads", "threads"},
        {"beehive1", "beehive"},      {"beehive2", "beehive"},
        {"well2", "well2"},           {"well3", "well3"},
        {"well4", "well4"},           {"applepiebakery", "bakery"},
        {"honeypiebakery", "bakery"}, {"melonpiebakery", "bakery"},
        {"plumpiebakery", "bakery"},  {"pumpkinpiebakery", "bakery"},
        {"peachcurd", "cheese"},      {"pearyoughurt", "cheese"},
        {"sourcream", "cheese"},      {"scarf", "threads"},
        {"woolmittens", "threads"},   {"scooter", "scooter"},
        {"motorcycle", "motorcycle"}, {"minitruck", "oldtruck"},
        {"truck", "newtruck"}};
    if (const auto b = kBuildings.find(id); b != kBuildings.end())
    {
        DrawBuildingIcon(cr, b->second, x, y, s, s);
        // The product a building upgrade adds, on a badge.
        static const std::map<std::string, std::string> kBadge = {{"applepiebakery", "applepie"},
                                                                  {"honeypiebakery", "honeypie"},
                                                                  {"melonpiebakery", "melonpie"},
                                                                  {"plumpiebakery", "plumpie"},
                                                                  {"pumpkinpiebakery", "pumpkinpie"},
                                                                  {"peachcurd", "peachcurd"},
                                                                  {"pearyoughurt", "pearyoughurt"},
                                                                  {"sourcream", "sourcream"},
                                                                  {"scarf", "scarf"},
                                                                  {"woolmittens", "woolmittens"},
                                                                  {"cheese", "cheese"},
                                                                  {"threads", "threads"},
                                                                  {"bakery", "bread"}};
        // Buildings without an entry, such as the wells and the vehicles, get no badge. The
        // badge's centre is at 0.8, 0.78 s, and the product's box is placed to match: 0.64 plus
        // half of 0.32 is 0.8, and 0.62 plus 0.16 is 0.78.
        if (const auto badge = kBadge.find(id); badge != kBadge.end())
        {
            Ellipse(cr, x + s * 0.8, y + s * 0.78, s * 0.2, s * 0.2);
            FillInk(cr, Palette::Paper, 1.5);
            DrawItem(cr, badge->second, x + s * 0.64, y + s * 0.62, s * 0.32);
        }
        return true;
    }
    const double lw = std::max(1.0, s * 0.03);
    // Only the singular ids mean the tree. "apples" passes through to the caller, which then lets
    // DrawItem show three fruits. The singular is also what makes each DrawItem call in the loop
    // put a single fruit on the crown.
    if (id == "apple" || id == "peach" || id == "pear" || id == "plum")
    {
        // A young tree with its fruit.
        RoundRect(cr, x + s * 0.46, y + s * 0.45, s * 0.08, s * 0.45, 2);
        FillInk(cr, Palette::WoodDark, lw);
        Ellipse(cr, x + s * 0.5, y + s * 0.38, s * 0.3, s * 0.26);
        FillInk(cr, Hex(0x4F9A3A), lw);
        for (int i = 0; i < 3; ++i)
            DrawItem(cr, id, x + s * (0.28 + i * 0.15), y + s * (0.25 + (i % 2) * 0.12), s * 0.2);
        return true;
    }
    if (id == "cabbage" || id == "melon" || id == "watermelon" || id == "pumpkin")
    {
        // A seed packet with the vegetable on it.
        RoundRect(cr, x + s * 0.18, y + s * 0.08, s * 0.64, s * 0.84, s * 0.05);
        FillInk(cr, Palette::Paper, lw);
        DrawItem(cr, id, x + s * 0.24, y + s * 0.2, s * 0.52);
        return true;
    }
    if (id == "hoe" || id == "scythe")
    {
        cairo_move_to(cr, x + s * 0.2, y + s * 0.9);
        cairo_line_to(cr, x + s * 0.75, y + s * 0.15);
        SetColor(cr, Palette::WoodDark);
        cairo_set_line_width(cr, s * 0.06);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        // Both tools share the handle drawn above. Each branch only lays down the path of its
        // blade, and the common fill after them paints it, so a branch must leave a closed shape
        // and no stroke of its own.
        if (id == "hoe")
            Polygon(cr, {x + s * 0.65, y + s * 0.1, x + s * 0.9, y + s * 0.22, x + s * 0.85, y + s * 0.32,
                         x + s * 0.7, y + s * 0.22});
        else
        {
            cairo_move_to(cr, x + s * 0.75, y + s * 0.15);
            cairo_curve_to(cr, x + s * 0.5, y + s * 0.02, x + s * 0.2, y + s * 0.1, x + s * 0.1, y + s * 0.3);
            cairo_curve_to(cr, x + s * 0.3, y + s * 0.18, x + s * 0.55, y + s * 0.15, x + s * 0.75,
                           y + s * 0.2);
            cairo_close_path(cr);
        }
        FillInk(cr, Hex(0xCFD6DC), lw);
        return true;
    }
    if (id == "razor")
    {
        // The sign mirrors one half of the tool about the middle: a steel blade going up and
        // outwards from the common joint, and a red grip below it.
        for (int sgn : {-1, 1})
        {
            cairo_move_to(cr, x + s * 0.5, y + s * 0.55);
            cairo_line_to(cr, x + s * (0.5 + sgn * 0.12), y + s * 0.12);
            SetColor(cr, Hex(0xCFD6DC));
            cairo_set_line_width(cr, s * 0.07);
            cairo_stroke(cr);
            Ellipse(cr, x + s * (0.5 + sgn * 0.14), y + s * 0.72, s * 0.1, s * 0.12);
            FillInk(cr, Palette::Red, lw);
        }
        return true;
    }
    if (id == "gloves")
        return DrawItem(cr, "woolmittens", x, y, s);
    if (id == "wateringcan")
    {
        // A green can with its long spout and a handle over the top.
        cairo_move_to(cr, x + s * 0.62, y + s * 0.55);
        cairo_line_to(cr, x + s * 0.92, y + s * 0.28);
        SetColor(cr, Palette::Ink);
        cairo_set_line_width(cr, s * 0.1);
        cairo_stroke(cr);
        cairo_move_to(cr, x + s * 0.62, y + s * 0.55);
        cairo_line_to(cr, x + s * 0.92, y + s * 0.28);
        SetColor(cr, Hex(0x4FA35A));
        cairo_set_line_width(cr, s * 0.06);
        cairo_stroke(cr);
        Ellipse(cr, x + s * 0.93, y + s * 0.27, s * 0.06, s * 0.04);
        FillInk(cr, Hex(0x3E8A48), lw);
        // Half a turn from the left over the top to the right: the handle, whose feet stand at
        // 0.22 and 0.62 s on the can's upper edge.
        cairo_arc(cr, x + s * 0.42, y + s * 0.38, s * 0.2, M_PI, 2 * M_PI);
        SetColor(cr, Palette::Ink);
        cairo_set_line_width(cr, s * 0.08);
        cairo_stroke(cr);
        // The body comes after the spout and the handle because it hides their roots: the spout
        // starts at 0.62 s, inside a body that reaches to 0.66 s.
        RoundRect(cr, x + s * 0.18, y + s * 0.38, s * 0.48, s * 0.5, s * 0.08);
        FillInk(cr, Hex(0x4FA35A), lw);
        RoundRect(cr, x + s * 0.24, y + s * 0.46, s * 0.1, s * 0.3, s * 0.04);
        FillOnly(cr, Palette::White, 0.4);
        return true;
    }
    // Both ids share one outline and differ only in colour. The second copy stands 0.3 s to the
    // right and is painted over the end of the first, which is 0.38 s wide.
    if (id == "vyxqs" || id == "hisvyxqs")
    {
        const Rgb c = id == "vyxqs" ? Hex(0xD9433A) : Hex(0x7A4A2A);
        for (int i = 0; i < 2; ++i)
        {
            const double bx = x + s * (0.22 + i * 0.3);
            Polygon(cr, {bx, y + s * 0.2, bx + s * 0.2, y + s * 0.2, bx + s * 0.2, y + s * 0.65,
                         bx + s * 0.38, y + s * 0.72, bx + s * 0.38, y + s * 0.85, bx, y + s * 0.85});
            FillInk(cr, c, lw);
        }
        return true;
    }
    if (id == "foodpans" || id == "waterpans")
    {
        Ellipse(cr, x + s * 0.5, y + s * 0.6, s * 0.4, s * 0.2);
        FillInk(cr, Palette::Wood, lw);
        Ellipse(cr, x + s * 0.5, y + s * 0.55, s * 0.32, s * 0.12);
        FillOnly(cr, id == "waterpans" ? Palette::Water : Hex(0xF2C94A));
        return true;
    }
    if (id == "defence")
    {
        // A scarecrow.
        cairo_move_to(cr, x + s * 0.5, y + s * 0.95);
        cairo_line_to(cr, x + s * 0.5, y + s * 0.2);
        cairo_move_to(cr, x + s * 0.15, y + s * 0.42);
        cairo_line_to(cr, x + s * 0.85, y + s * 0.42);
        SetColor(cr, Palette::WoodDark);
        cairo_set_line_width(cr, s * 0.05);
        cairo_stroke(cr);
        // Painted from back to front: the shirt covers the crossed poles, the head covers the top
        // of the upright, and the hat's brim lies over the head.
        Polygon(cr, {x + s * 0.3, y + s * 0.38, x + s * 0.7, y + s * 0.38, x + s * 0.75, y + s * 0.75,
                     x + s * 0.25, y + s * 0.75});
        FillInk(cr, Hex(0x4A8FE0), lw);
        Ellipse(cr, x + s * 0.5, y + s * 0.24, s * 0.12, s * 0.12);
        FillInk(cr, Hex(0xE8C55A), lw);
        Ellipse(cr, x + s * 0.5, y + s * 0.14, s * 0.2, s * 0.05);
        FillInk(cr, Hex(0xC9934E), lw);
        return true;
    }
    if (id == "fruitdefence" || id == "entrance")
    {
        // The pickets are 0.08 s wide and 0.16 s apart, so the gaps equal the boards. The rail
        // follows after the loop and runs in front of them. Both ids show this same fence.
        for (double fx = x + s * 0.1; fx <= x + s * 0.9; fx += s * 0.16)
        {
            Polygon(cr, {fx - s * 0.04, y + s * 0.85, fx - s * 0.04, y + s * 0.35, fx, y + s * 0.28,
                         fx + s * 0.04, y + s * 0.35, fx + s * 0.04, y + s * 0.85});
            FillInk(cr, Hex(0xE9D2A5), lw);
        }
        RoundRect(cr, x + s * 0.05, y + s * 0.45, s * 0.9, s * 0.07, 2);
        FillInk(cr, Hex(0xE9D2A5), lw);
        return true;
    }
    if (id == "tiles")
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                // The pitch of 0.27 s less the tile's 0.24 s leaves a joint of 0.03 s between
                // neighbours.
                RoundRect(cr, x + s * (0.1 + i * 0.27), y + s * (0.1 + j * 0.27), s * 0.24, s * 0.24, 3);
                FillInk(cr, Palette::Stone, lw);
            }
        return true;
    }
    if (id == "tiledarea")
    {
        // A whole yard of tiles, laid in diamonds.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
            {
                // Odd rows move right by 0.12 s, half the pitch of 0.24 s, so their points fall
                // between those of the rows above and below. The colour alternates with the sum of
                // row and column.
                const double cx = x + s * (0.14 + i * 0.24 + (j % 2) * 0.12), cy = y + s * (0.2 + j * 0.2);
                Polygon(cr, {cx, cy - s * 0.1, cx + s * 0.12, cy, cx, cy + s * 0.1, cx - s * 0.12, cy});
                FillInk(cr, (i + j) % 2 ? Palette::Stone : Hex(0xD8B98A), lw);
            }
        return true;
    }
    if (id == "shelves")
    {
        for (double t : {0.3, 0.55, 0.8})
        {
            RoundRect(cr, x + s * 0.12, y + s * t, s * 0.76, s * 0.06, 2);
            FillInk(cr, Palette::Wood, lw);
        }
        // The goods come after the boards, and their heights are chosen to stand on them: the
        // jar's foot is at 0.93 of its 0.28 s box, so 0.05 + 0.26 = 0.31 s, just at the first
        // board's top of 0.3 s. The cheese rests on the second board in the same way.
        DrawItem(cr, "honey", x + s * 0.15, y + s * 0.05, s * 0.28);
        DrawItem(cr, "cheese", x + s * 0.5, y + s * 0.3, s * 0.28);
        return true;
    }
    if (id == "flowers")
    {
        for (int i = 0; i < 3; ++i)
            DrawItem(cr, "flower", x + s * (0.1 + i * 0.27), y + s * (0.25 + (i % 2) * 0.2), s * 0.32);
        return true;
    }
    // No id matched, so nothing has been painted and the caller may still try DrawItem on a clean
    // cell.
    return false;
}

} // namespace

// Picks the drawer by the first word; the second names the good. The words must not be empty,
// since the first is read without a check. The frame matters only to "tab", the other pictures do
// not change with it. An unknown family word gives false, and so does "item" or "held" with a good
// DrawItem does not know.
bool DrawItemFamily(cairo_t* cr, int wi, int hi, const Words& words, const Frame& frame)
{
    const double w = wi, h = hi;
    const std::string& f = words[0];
    const std::string& a = Word(words, 1);
    if (f == "item")
    {
        const double s = std::min(w, h);
        return DrawItem(cr, a, (w - s) / 2, (h - s) / 2, s);
    }
    if (f == "held")
        return Held(cr, w, h, a, Word(words, 2));
    if (f == "tab")
    {
        // A round tab with the good: the planting and feeding tabs animate normal, hover and
        // pressed in their three frames.
        const int state = frame.count >= 3 ? frame.index : 0;
        // The margin of 2 leaves room for the outline and for the pressed state, which moves down
        // by 1. In a box of 40 the radius is 18, so a pressed tab reaches 21 + 18 = 39, plus 1 for
        // the outer half of its outline.
        const double r = std::min(w, h) / 2 - 2;
        Ellipse(cr, w / 2, h / 2 + (state == 2 ? 1 : 0), r, r);
        FillInk(cr, state == 1 ? Hex(0xFFF2C0) : state == 2 ? Hex(0xE9D29A) : Hex(0xF6E2A8), 2);
        std::string good = a;
        if (good == "flower")
            good = "flower";
        // A square of 1.35 r still fits inside the circle, whose inscribed square has a side of
        // about 1.41 r. With r at 18 the side is 24.3.
        const double s = r * 1.35;
        // The good moves down with the pressed tab, so the two stay together. Here DrawItem goes
        // first and ShopThing is the fallback, the reverse of "shopitem" below: "apple" shows the
        // fruit on a tab but a young tree in the shop.
        if (!DrawItem(cr, good, w / 2 - s / 2, h / 2 - s / 2 + (state == 2 ? 1 : 0), s))
            return ShopThing(cr, w * 0.8, h * 0.8, good);
        return true;
    }
    if (f == "shopitem")
    {
        // The shop's own meaning of an id wins over the good of the same name. Only what ShopThing
        // refuses, such as "apples" or "honey", is drawn as a plain item, at nine tenths of the
        // cell.
        if (ShopThing(cr, w, h, a))
            return true;
        const double s = std::min(w, h) * 0.9;
        return DrawItem(cr, a, (w - s) / 2, (h - s) / 2, s);
    }
    if (f == "place")
    {
        // The shelf in front of a building where its products wait.
        RoundRect(cr, 2, h * 0.45, w - 4, h * 0.3, 4);
        FillInk(cr, Palette::Wood, 1.5);
        // The legs have a fixed width of 6 and stand 8 in from either side: the left one covers 8
        // to 14, the right one w - 14 to w - 8. They start at 0.7 h, above the board's lower edge
        // at 0.75 h, so that no gap shows between them.
        for (double x : {8.0, w - 14})
        {
            RoundRect(cr, x, h * 0.7, 6, h * 0.28, 2);
            FillInk(cr, Palette::WoodDark, 1.2);
        }
        return true;
    }
    return false;
}

} // namespace Art

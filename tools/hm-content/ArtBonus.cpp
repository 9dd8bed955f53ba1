// The bonus games' scenes: a landscape for each kind of scene, the hiding places the animals
// stand behind (drawn into the scene and cut out of the animals' pictures by the same path),
// and the night colouring of the scenes played in the dark.
#include "tools/hm-content/ArtScenery.h"
#include "tools/hm-content/ArtScreens.h"

#include <algorithm>
#include <cmath>

namespace Art
{

namespace
{

// The y, in pixels, that the scenery is hung from: sky, hills, buildings, trees and grass all take
// their heights from it, while x positions are mostly fixed numbers that suit a scene about 800
// wide. Grass divides by h - kHorizon, so a scene has to be taller than 150. The land is painted
// back to front, then the hiding places, then the night tint, then the moon and stars. HideoutPath
// gives the outline of a hiding place on its own, from the same box and seed that the painting
// uses.
constexpr double kHorizon = 150; // where the sky meets the land in every scene

// ColoursOf fills these by position, so changing the order of the fields silently recolours the
// scenes. The far and near colours go to the two bands of hills, ground to the flat foreground,
// and leaves only to scenes that draw trees.
struct SceneColours
{
    Rgb skyTop, skyBottom, far, near, ground, leaves;
};

// A name without a palette here gets the last one and no error; "mill" is such a case. Landscape
// compares the same strings again to choose the props, so a new scene may need an entry in both
// places.
SceneColours ColoursOf(const std::string& scene)
{
    if (scene == "autumn")
        return {Hex(0x9CCBE8), Hex(0xF3E7CF), Hex(0xC9A24A), Hex(0xB88A3A), Hex(0xC6A24E), Hex(0xE0902E)};
    if (scene == "hills")
        return {Hex(0x7FC4EE), Hex(0xE3F3FB), Hex(0x86B85A), Hex(0x74A84A), Hex(0x94C45E), Hex(0x4F9A3A)};
    if (scene == "barnyard")
        return {Hex(0x8FD0F2), Hex(0xEAF6FB), Hex(0x9ACD62), Hex(0x8CC357), Hex(0xCDAA72), Hex(0x4F9A3A)};
    if (scene == "orchard" || scene == "festival")
        return {Hex(0x8FD0F2), Hex(0xEAF6FB), Hex(0x9ACD62), Hex(0x86BD52), Hex(0x8FC95A), Hex(0x3F8F35)};
    if (scene == "woods")
        return {Hex(0x86C7E8), Hex(0xDDEFF5), Hex(0x4F8A3A), Hex(0x5E9A45), Hex(0x7BAE4E), Hex(0x3A7A30)};
    // meadow, lake
    return {Hex(0x8FD0F2), Hex(0xE6F5FB), Hex(0xA3D16A), Hex(0x8FC95A), Hex(0x9BCF62), Hex(0x4F9A3A)};
}

// Scatters count tufts of two blades each. Positions come from the seed and the index alone, so
// the same seed gives the same meadow; x and y draw on neighbouring seeds to keep them
// independent.
void Grass(cairo_t* cr, double w, double h, Rgb ground, int seed, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const double x = Rand(seed, i) * w, y = kHorizon + 20 + Rand(seed + 1, i) * (h - kHorizon - 20);
        // Tufts grow towards the viewer. With h = 600, a tuft at y = 170 is 4 + 20 / 450 * 6,
        // about 4.3 high, and one at the bottom edge is 10.
        const double s = 4 + (y - kHorizon) / (h - kHorizon) * 6;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + s * 0.3, y - s);
        cairo_move_to(cr, x + s * 0.5, y);
        cairo_line_to(cr, x + s, y - s * 0.8);
        SetColor(cr, Shade(ground, 0.78));
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        // One tuft in thirteen carries a flower. As 13 is odd, the colours alternate: tuft 0 is
        // yellow, 13 white, 26 yellow, which makes 33 flowers among 420 tufts.
        if (i % 13 == 0)
        {
            Ellipse(cr, x + s, y - s * 0.3, 2.2, 2.2);
            FillOnly(cr, i % 2 ? Palette::White : Hex(0xFFD84A));
        }
    }
}

void Lake(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    // The bank goes under the water. Being 4 lower and 6 taller in radius, it shows 10 pixels
    // below the lake but only 2 above it, which gives the shore some depth.
    Ellipse(cr, cx, cy + 4, rx + 10, ry + 6);
    FillOnly(cr, Hex(0xB9A36A));
    Ellipse(cr, cx, cy, rx, ry);
    FillInk(cr, Palette::Water, 3);
    for (int i = 0; i < 7; ++i)
    {
        // Ripple centres stay within 0.7 of rx and 0.5 of ry, and 0.49 + 0.25 is below 1, so even
        // the extreme corner lies inside the ellipse. The seeds 31 and 32 are fixed, so the
        // scene's seed does not change the ripples.
        const double x = cx + (Rand(31, i) - 0.5) * rx * 1.4, y = cy + (Rand(32, i) - 0.5) * ry;
        cairo_move_to(cr, x - 14, y);
        cairo_line_to(cr, x + 14, y);
        SetColor(cr, Palette::White, 0.55);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    for (int i = 0; i < 4; ++i)
    {
        Ellipse(cr, cx + rx * (0.5 - 0.3 * i), cy + ry * (0.4 - 0.25 * (i % 3)), 14, 6);
        FillInk(cr, Hex(0x5FAE45), 1.2);
    }
}

// The fruit has to follow the tree, or the leaves would cover it. It is placed by angle and
// distance, up to 0.3 s from a point 0.75 s above the foot, and flattened to 0.8 in height.
void FruitTree(cairo_t* cr, double x, double y, double s, Rgb leaves, Rgb fruit, int seed)
{
    Tree(cr, x, y, s, leaves);
    for (int i = 0; i < 7; ++i)
    {
        const double a = Rand(seed, i) * 2 * M_PI, r = Rand(seed + 1, i) * s * 0.3;
        Ellipse(cr, x + std::cos(a) * r, y - s * 0.75 + std::sin(a) * r * 0.8, s * 0.045, s * 0.045);
        FillInk(cr, fruit, 1);
    }
}

void Bunting(cairo_t* cr, double x0, double x1, double y)
{
    cairo_move_to(cr, x0, y);
    cairo_curve_to(cr, (x0 + x1) / 2, y + 30, (x0 + x1) / 2, y + 30, x1, y);
    SetColor(cr, Palette::Ink);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    const Rgb colours[] = {Palette::Red, Palette::Gold, Hex(0x4A8FE0), Hex(0x5DBB4A)};
    for (int i = 1; i < 12; ++i)
    {
        // A cubic curve with both control points 30 lower sags by three quarters of that in the
        // middle. For i = 6, t is 0.5 and the flag hangs at y + 22.5. Starting at 1 and stopping
        // at 11 leaves the two ends bare.
        const double t = i / 12.0, x = x0 + (x1 - x0) * t, yy = y + 30 * 0.75 * 4 * t * (1 - t);
        Polygon(cr, {x - 7, yy, x + 7, yy, x, yy + 14});
        FillInk(cr, colours[i % 4], 1);
    }
}

// The land of the scene, behind every hiding place.
void Landscape(cairo_t* cr, double w, double h, const std::string& scene, int seed)
{
    const SceneColours c = ColoursOf(scene);
    // The sky runs down to 190 although the ground starts at 174, so no unpainted strip can show
    // between them.
    Sky(cr, w, kHorizon + 40, c.skyTop, c.skyBottom);
    for (int i = 0; i < 3; ++i)
    {
        // Without the save and restore, the shifts of the three clouds would add up and carry the
        // later ones off to the right.
        cairo_save(cr);
        cairo_translate(cr, 160 + i * 230 + Rand(seed, i) * 60, 14 + Rand(seed + 1, i) * 30);
        Cloud(cr, 120, 50, seed + i);
        cairo_restore(cr);
    }
    Hill(cr, w, h, kHorizon - 10, 22, 0.3 + Rand(seed, 9), c.far);
    Hill(cr, w, h, kHorizon + 14, 12, 2.0 + Rand(seed, 8), c.near);
    // The rectangle is a full h high from 174 down; the part below the picture falls off the
    // surface.
    cairo_rectangle(cr, 0, kHorizon + 24, w, h);
    FillOnly(cr, c.ground);
    if (scene == "barnyard")
    {
        Barn(cr, 600, kHorizon - 66, 120, 100);
        House(cr, 140, kHorizon - 50, 110, 90, Hex(0xF2DDB0), Palette::Roof);
        Fence(cr, 10, 790, kHorizon + 40, 26);
    }
    else if (scene == "lake")
        Lake(cr, 430, 360, 230, 70);
    else if (scene == "woods" || scene == "autumn")
    {
        // Position and size use the same seed at indices 20 to 28 and 30 to 38. With more than ten
        // trees the two ranges would overlap and tie one tree's place to another's size.
        for (int i = 0; i < 9; ++i)
            Tree(cr, 40 + i * 92 + Rand(seed, 20 + i) * 30, kHorizon + 30, 110 + Rand(seed, 30 + i) * 40, c.leaves);
    }
    else if (scene == "orchard" || scene == "festival")
    {
        for (int i = 0; i < 7; ++i)
            FruitTree(cr, 70 + i * 115, kHorizon + 34, 100, c.leaves, i % 2 ? Palette::Red : Hex(0xF2C94A),
                      seed + i);
        if (scene == "festival")
        {
            Bunting(cr, 0, 400, 60);
            Bunting(cr, 400, 800, 60);
        }
    }
    else if (scene == "hills")
    {
        Hill(cr, w, h, kHorizon + 120, 40, 1.1, Shade(c.ground, 1.08));
        House(cr, 520, kHorizon - 40, 70, 60, Hex(0xF2DDB0), Palette::Roof);
    }
    else if (scene == "mill")
    {
        Polygon(cr, {642, kHorizon - 110, 678, kHorizon - 110, 692, kHorizon + 30, 628, kHorizon + 30});
        FillInk(cr, Hex(0xF0E2C6), 2.5);
        for (int i = 0; i < 4; ++i)
        {
            // Each sail starts again from the unrotated state, so its angle is absolute: 0.4
            // radians plus a quarter turn per sail. The blade is wider on one side of its arm,
            // from -4 to 12 at the tip.
            cairo_save(cr);
            cairo_translate(cr, 660, kHorizon - 112);
            cairo_rotate(cr, 0.4 + i * M_PI / 2);
            Polygon(cr, {-4, 0, 4, 0, 12, -70, -4, -70});
            FillInk(cr, Hex(0xF2E2C0), 1.5);
            cairo_restore(cr);
        }
    }
    // The grass comes after the props so that tufts overlap the feet of trees and buildings. The
    // offset of 40 keeps its numbers apart from those of the clouds and hills.
    Grass(cr, w, h, c.ground, seed + 40, scene == "woods" ? 300 : 420);
    // Paths of trodden ground give the eye somewhere to rest.
    cairo_move_to(cr, -10, h - 120);
    // The ends lie outside an 800 wide picture, at -10 and 810, so the ends of the wide stroke are
    // not seen.
    cairo_curve_to(cr, 200, h - 170, 420, h - 60, 810, h - 130);
    SetColor(cr, Shade(c.ground, 1.12), 0.55);
    cairo_set_line_width(cr, 34);
    cairo_stroke(cr);
}

// Builds the bush from four or five overlapping ellipses, by the parity of the seed. Painting and
// cutting out both call it, so a change here alters the two together.
void BushPath(cairo_t* cr, const Box& b, int seed)
{
    const int lobes = 4 + seed % 2;
    for (int i = 0; i < lobes; ++i)
    {
        const double t = (i + 0.5) / lobes;
        // Lobes are tallest in the middle. For a box 200 by 100 with five lobes, the middle one
        // has t = 0.5 and r = 56 before the random part, and its half width is the smaller of 58.8
        // and 47.2.
        const double r = b.h * (0.42 + 0.14 * std::sin(t * M_PI)) + Rand(seed, i) * b.h * 0.06;
        Ellipse(cr, b.x + b.w * t, b.y + b.h - r * 0.95, std::min(r * 1.05, b.w / lobes * 0.9 + r * 0.2), r);
    }
    // Closes the gaps that would remain between the lobes near the ground.
    cairo_rectangle(cr, b.x + b.w * 0.08, b.y + b.h * 0.55, b.w * 0.84, b.h * 0.45);
}

void ReedsPath(cairo_t* cr, const Box& b, int seed)
{
    // About one blade per 7 pixels, but at least five: a box 70 wide gets ten, and one 30 wide
    // would get four and is raised to five.
    const int blades = std::max(5, static_cast<int>(b.w / 7));
    for (int i = 0; i < blades; ++i)
    {
        const double x = b.x + (i + 0.5) * b.w / blades + (Rand(seed, i) - 0.5) * 3;
        const double top = b.y + Rand(seed + 1, i) * b.h * 0.35;
        const double lean = (Rand(seed + 2, i) - 0.5) * 8;
        Polygon(cr, {x - 3, b.y + b.h, x + lean, top, x + 3, b.y + b.h});
    }
    // A solid lower fifth, so that an animal's feet do not show between the blades.
    cairo_rectangle(cr, b.x, b.y + b.h * 0.8, b.w, b.h * 0.2);
    // The brown heads of three of them.
    for (int i = 0; i < 3; ++i)
        RoundRect(cr, b.x + b.w * (0.2 + 0.3 * i) - 3, b.y + b.h * 0.15, 6, b.h * 0.2, 3);
}

// Where the flower heads of a flower clump sit.
void FlowerHead(const Hideout& o, int i, double& x, double& y)
{
    // For i from 0 to 8 this runs from 0.1 to 0.9 of the width, so the callers' nine heads fill
    // the clump; a tenth would sit on the right edge. The height depends only on the seed and i,
    // so painting and outline agree.
    x = o.box.x + o.box.w * (0.1 + 0.1 * i);
    y = o.box.y + o.box.h * (0.15 + 0.25 * Rand(o.seed, i));
}

// Paints one hiding place. Its silhouette has to match HideoutPath, which it calls where one shape
// is enough; reeds, flowers and bushes repeat parts of the geometry because they need several
// colours or passes.
void HideoutFill(cairo_t* cr, const Hideout& o)
{
    const Box& b = o.box;
    switch (o.kind)
    {
    case Cover::Bush:
        // The ink goes first and the fill second. The fill then hides the lines where lobes cross
        // and the inner half of the stroke, leaving a single outline around the whole bush, about
        // 1.5 wide.
        for (int pass = 0; pass < 2; ++pass)
        {
            BushPath(cr, b, o.seed);
            if (pass == 0)
            {
                SetColor(cr, Palette::Ink);
                cairo_set_line_width(cr, 3);
                cairo_stroke(cr);
            }
            else
                FillOnly(cr, o.seed % 3 ? Hex(0x4F9A3A) : Hex(0x5FAE45));
        }
        for (int i = 0; i < 6; ++i)
        {
            Ellipse(cr, b.x + b.w * (0.15 + 0.14 * i), b.y + b.h * (0.35 + 0.3 * Rand(o.seed, 50 + i)), 3, 2);
            FillOnly(cr, Hex(0x7CC25A));
        }
        break;
    case Cover::Reeds:
        ReedsPath(cr, b, o.seed);
        FillInk(cr, Hex(0x6F9E3A), 1);
        for (int i = 0; i < 3; ++i)
        {
            // The same numbers as at the end of ReedsPath, which already put the heads into the
            // silhouette; here they are repeated only to colour them brown.
            RoundRect(cr, b.x + b.w * (0.2 + 0.3 * i) - 3, b.y + b.h * 0.15, 6, b.h * 0.2, 3);
            FillInk(cr, Hex(0x7A4A2A), 1);
        }
        break;
    case Cover::Hay:
        HideoutPath(cr, o);
        FillInk(cr, Hex(0xE8C55A), 2.5);
        for (double x = b.x + 8; x < b.x + b.w - 4; x += 9)
        {
            cairo_move_to(cr, x, b.y + 6);
            cairo_line_to(cr, x - 3, b.y + b.h - 6);
        }
        SetColor(cr, Hex(0xC9A23A));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        break;
    case Cover::Rock:
        HideoutPath(cr, o);
        FillInk(cr, Palette::Stone, 2.5);
        Ellipse(cr, b.x + b.w * 0.35, b.y + b.h * 0.35, b.w * 0.15, b.h * 0.1);
        FillOnly(cr, Shade(Palette::Stone, 1.2));
        break;
    case Cover::Stump:
        HideoutPath(cr, o);
        FillInk(cr, Palette::Wood, 2.5);
        // The cut end of the log. With a box 40 high its centre is 10 in from the right edge and
        // its half width 8.8, so it stays just inside the outline.
        Ellipse(cr, b.x + b.w - b.h * 0.25, b.y + b.h / 2, b.h * 0.22, b.h * 0.42);
        FillInk(cr, Hex(0xE2C08A), 1.5);
        break;
    case Cover::Fence:
        HideoutPath(cr, o);
        FillInk(cr, Hex(0xE9D2A5), 1.8);
        break;
    case Cover::Flowers:
        Ellipse(cr, b.x + b.w / 2, b.y + b.h * 0.55, b.w / 2, b.h * 0.45);
        cairo_rectangle(cr, b.x + b.w * 0.1, b.y + b.h * 0.55, b.w * 0.8, b.h * 0.45);
        FillInk(cr, Hex(0x5FAE45), 2);
        for (int i = 0; i < 9; ++i)
        {
            double x = 0, y = 0;
            FlowerHead(o, i, x, y);
            Ellipse(cr, x, y, 5, 5);
            FillInk(cr, i % 3 == 0 ? Hex(0xF06A8A) : i % 3 == 1 ? Palette::White : Hex(0xFFD84A), 1);
        }
        break;
    case Cover::Crates:
        HideoutPath(cr, o);
        FillInk(cr, Palette::Wood, 2);
        cairo_move_to(cr, b.x, b.y + b.h * 0.5);
        cairo_line_to(cr, b.x + b.w, b.y + b.h * 0.5);
        StrokeInk(cr, 1.5);
        break;
    }
}

} // namespace

// Only adds the outline to the current path and leaves filling, clipping or clearing to the
// caller. The result depends on nothing but the box, kind and seed, so the same hideout gives the
// same shape again on another picture.
void HideoutPath(cairo_t* cr, const Hideout& o)
{
    const Box& b = o.box;
    switch (o.kind)
    {
    case Cover::Bush:
        BushPath(cr, b, o.seed);
        break;
    case Cover::Reeds:
        ReedsPath(cr, b, o.seed);
        break;
    case Cover::Hay:
        RoundRect(cr, b.x, b.y, b.w, b.h, std::min(b.w, b.h) * 0.25);
        break;
    case Cover::Rock:
        Polygon(cr, {b.x, b.y + b.h, b.x + b.w * 0.08, b.y + b.h * 0.35, b.x + b.w * 0.3, b.y + b.h * 0.05,
                     b.x + b.w * 0.65, b.y, b.x + b.w * 0.92, b.y + b.h * 0.3, b.x + b.w, b.y + b.h});
        break;
    case Cover::Stump:
        RoundRect(cr, b.x, b.y, b.w, b.h, b.h * 0.45);
        break;
    case Cover::Fence:
        for (int i = 0; i < 3; ++i)
        {
            // Three pales spread so that the last ends at the box's edge. For a width of 108 a
            // pale is 30 wide and they start at 0, 39 and 78. The rail below sticks out 4 beyond
            // the box on both sides.
            const double bw = b.w / 3.6, x = b.x + i * (b.w - bw) / 2;
            Polygon(cr, {x, b.y + b.h, x, b.y + bw * 0.5, x + bw / 2, b.y, x + bw, b.y + bw * 0.5, x + bw, b.y + b.h});
        }
        cairo_rectangle(cr, b.x - 4, b.y + b.h * 0.35, b.w + 8, b.h * 0.16);
        break;
    case Cover::Flowers:
        Ellipse(cr, b.x + b.w / 2, b.y + b.h * 0.55, b.w / 2, b.h * 0.45);
        cairo_rectangle(cr, b.x + b.w * 0.1, b.y + b.h * 0.55, b.w * 0.8, b.h * 0.45);
        for (int i = 0; i < 9; ++i)
        {
            double x = 0, y = 0;
            FlowerHead(o, i, x, y);
            // A radius of 6 where the painted head has 5, so that the cut-out also takes in its
            // ink outline.
            Ellipse(cr, x, y, 6, 6);
        }
        break;
    case Cover::Crates:
        cairo_rectangle(cr, b.x, b.y + b.h * 0.5, b.w, b.h * 0.5);
        cairo_rectangle(cr, b.x + b.w * 0.15, b.y, b.w * 0.6, b.h * 0.5);
        break;
    }
}

// Rewrites the pixels in place, so transforms and clips on cr have no effect. The target must be
// an image surface with 32-bit premultiplied pixels, at least width by height in size.
void NightTint(cairo_t* cr, int width, int height)
{
    cairo_surface_t* target = cairo_get_target(cr);
    // Cairo requires the flush before its pixels are touched directly, and the matching mark_dirty
    // afterwards, so that it does not go on using what it had cached.
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    for (int y = 0; y < height; ++y)
    {
        // Rows are stepped by the stride in bytes, which may exceed four times the width.
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x)
        {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Premultiplied channels only ever get smaller, so they stay below the alpha.
            const unsigned nr = r * 40 / 100, ng = g * 48 / 100, nb = std::min(a, b * 66 / 100 + a * 8 / 100);
            // Opaque white turns into 102, 122, 188. Opaque black gains 20 of blue from its alpha,
            // which is why blue is capped at the alpha; a fully transparent pixel stays zero.
            row[x] = (a << 24) | (nr << 16) | (ng << 8) | nb;
        }
    }
    cairo_surface_mark_dirty(target);
}

void DrawBonusScene(cairo_t* cr, int width, int height, const std::string& scene, bool night, int seed,
                    const std::vector<Hideout>& hideouts)
{
    const double w = width, h = height;
    Landscape(cr, w, h, scene, seed);
    // Hiding places further back (higher on the screen) are drawn first.
    std::vector<const Hideout*> order;
    for (const Hideout& o : hideouts)
        order.push_back(&o);
    // The key is the foot of the box, not its top: a hideout at y = 200 and 120 high stands at 320
    // and is drawn after one at y = 240 and 60 high. A stable sort keeps equal feet in the given
    // order.
    std::stable_sort(order.begin(), order.end(), [](const Hideout* a, const Hideout* b) {
        return a->box.y + a->box.h < b->box.y + b->box.h;
    });
    for (const Hideout* o : order)
    {
        cairo_save(cr);
        HideoutFill(cr, *o);
        cairo_restore(cr);
    }
    if (night)
    {
        // The tint covers whatever is already drawn, so anything meant to glow has to come after
        // it.
        NightTint(cr, width, height);
        // The moon and stars are bright in the dark.
        Ellipse(cr, 700, 52, 26, 26);
        FillOnly(cr, Hex(0xFFF4C8));
        // A smaller disc in a night blue, shifted right and up, covers part of the moon and leaves
        // a crescent.
        Ellipse(cr, 710, 46, 22, 22);
        FillOnly(cr, Hex(0x24305E));
        for (int i = 0; i < 40; ++i)
        {
            Star(cr, 120 + Rand(seed + 60, i) * 660, 8 + Rand(seed + 61, i) * 110, 3, 1.2);
            FillOnly(cr, Hex(0xFFF8DA), 0.5 + Rand(seed + 62, i) * 0.5);
        }
    }
}

} // namespace Art

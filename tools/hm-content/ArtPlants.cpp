// What grows and what is poured: vegetables and fruit trees through their growth stages (the
// second half of a growth animation repeats the stages with the hover glow), withering,
// camomile, the grain, clover and hay fields, beds, the fruit fence, flower places, feeding
// and drinking pans with their feed and ripples, dust, the pests' blast, boots and the map's
// level points.
#include "tools/hm-content/ArtFamilies.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Art
{

namespace
{

constexpr Rgb kGlow = Hex(0xFFF4A0);

Rgb FruitColour(const std::string& kind)
{
    static const std::map<std::string, std::uint32_t> kColours = {
        {"apple", 0xE0402E},   {"peach", 0xF7A25A}, {"pear", 0xC9D94A},       {"plum", 0x8E4FA6},
        {"pumpkin", 0xF08A24}, {"melon", 0xF3D45A}, {"watermelon", 0x3E8A2E}, {"cabbage", 0x8FCB55}};
    const auto it = kColours.find(kind);
    return it == kColours.end() ? Palette::Grass : Hex(it->second);
}

bool IsTree(const std::string& kind)
{
    return kind == "apple" || kind == "peach" || kind == "pear" || kind == "plum";
}

void Leaf(cairo_t* cr, double x, double y, double len, double angle, Rgb c)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, len * 0.3, -len * 0.35, len * 0.8, -len * 0.3, len, 0);
    cairo_curve_to(cr, len * 0.8, len * 0.3, len * 0.3, len * 0.35, 0, 0);
    FillInk(cr, c, 1.2);
    cairo_restore(cr);
}

// A plant at a growth stage from 0 (seed) to 1 (ripe); wilt 0..1 browns and droops it.
void Plant(cairo_t* cr, double w, double h, const std::string& kind, double stage, double wilt)
{
    const Rgb green = Mix(Hex(0x5FAE45), Hex(0x9A7A40), wilt);
    const double gx = w / 2, gy = h - 6;
    // The mound of soil.
    Ellipse(cr, gx, gy, w * 0.3, 5);
    FillInk(cr, Palette::Soil, 1.2);
    if (IsTree(kind))
    {
        const double s = 0.35 + 0.65 * stage;
        RoundRect(cr, gx - 4 * s, gy - h * 0.5 * s, 8 * s, h * 0.5 * s, 2);
        FillInk(cr, Palette::WoodDark, 1.5);
        const double cr0 = w * 0.38 * s;
        Ellipse(cr, gx, gy - h * 0.5 * s - cr0 * 0.6, cr0, cr0 * 0.85);
        FillInk(cr, Mix(Hex(0x4F9A3A), Hex(0x9A7A40), wilt), 1.8);
        if (stage > 0.3 && wilt < 0.5)
        {
            // Blossoms, then fruit.
            const int n = static_cast<int>(stage * 8);
            for (int i = 0; i < n; ++i)
            {
                const double a = i * 2.4, r = cr0 * 0.6;
                const double fx = gx + std::cos(a) * r,
                             fy = gy - h * 0.5 * s - cr0 * 0.6 + std::sin(a) * r * 0.7;
                if (stage < 0.6)
                {
                    Ellipse(cr, fx, fy, 2.5, 2.5);
                    FillOnly(cr, Hex(0xFBD6E2));
                }
                else
                {
                    Ellipse(cr, fx, fy, 4 + stage * 2, 4 + stage * 2);
                    FillInk(cr, FruitColour(kind), 1.0);
                }
            }
        }
        return;
    }
    if (kind == "camomile")
    {
        const double stemH = (h - 14) * (0.3 + 0.7 * stage);
        cairo_move_to(cr, gx, gy);
        cairo_curve_to(cr, gx - 2, gy - stemH * 0.5, gx + 2 + wilt * 6, gy - stemH * 0.8, gx + wilt * 8,
                       gy - stemH);
        SetColor(cr, green);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        Leaf(cr, gx, gy - stemH * 0.3, 8, -0.6, green);
        const double fx = gx + wilt * 8, fy = gy - stemH;
        if (stage > 0.45)
        {
            const double open = std::min(1.0, (stage - 0.45) / 0.4);
            for (int k = 0; k < 8; ++k)
            {
                const double a = k * M_PI / 4;
                Ellipse(cr, fx + std::cos(a) * 5 * open, fy + std::sin(a) * 5 * open, 3 * open + 0.5,
                        2 * open + 0.5);
                FillInk(cr, Mix(Palette::White, Hex(0xB9A88A), wilt), 0.8);
            }
        }
        Ellipse(cr, fx, fy, 3, 3);
        FillInk(cr, Hex(0xFFD23A), 0.8);
        return;
    }
    if (kind == "weed")
    {
        // Withered weeds are the hoed ones: their leaves lie over and the soil is turned.
        for (int i = -2; i <= 2; ++i)
            Leaf(cr, gx, gy - 2, (h * 0.3) * (0.5 + stage * 0.5), -M_PI / 2 + i * (0.45 + wilt * 0.5),
                 Mix(Hex(0x6E8A3A), Hex(0x9A8A50), wilt));
        for (int k = 0; wilt > 0 && k < 4; ++k)
        {
            Ellipse(cr, gx - 12 + k * 8, gy + 1 - (k % 2) * 2, 2.5, 1.8);
            FillOnly(cr, Shade(Palette::Soil, 0.8));
        }
        return;
    }
    // Vegetables: leaves, then the fruit swelling on the ground.
    const int leaves = 2 + static_cast<int>(stage * 5);
    for (int i = 0; i < leaves; ++i)
    {
        const double a = -M_PI / 2 + (i - (leaves - 1) / 2.0) * 0.5 + wilt * 0.8;
        Leaf(cr, gx, gy - 3, h * 0.22 + stage * h * 0.18, a, green);
    }
    if (stage > 0.35)
    {
        const double s = std::min(w, h) * (0.2 + 0.45 * (stage - 0.35) / 0.65);
        DrawItem(cr, kind, gx - s / 2 + (kind == "cabbage" ? 0 : w * 0.08), gy - s * 0.85, s);
        if (wilt > 0)
        {
            // The browning lies on the plant alone: drawn over the whole cell it showed as a
            // grey box around every withering plant.
            cairo_save(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
            cairo_rectangle(cr, 0, 0, w, h);
            FillOnly(cr, Hex(0x7A5A30), wilt * 0.25);
            cairo_restore(cr);
        }
    }
}

// Draws a picture and then the hover glow around its shape.
template <typename F> void WithGlow(cairo_t* cr, int w, int h, F draw)
{
    cairo_surface_t* shape = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* sc = cairo_create(shape);
    draw(sc);
    cairo_destroy(sc);
    cairo_surface_flush(shape);
    // The glow: the shape blurred a little and tinted, under the picture.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
        {
            if (dx * dx + dy * dy > 5)
                continue;
            SetColor(cr, kGlow, 0.35);
            cairo_mask_surface(cr, shape, dx, dy);
        }
    cairo_set_source_surface(cr, shape, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(shape);
}

void Field(cairo_t* cr, double w, double h, const std::string& kind, int stage, bool outlineOnly)
{
    // A ploughed patch with rows of as many portions as the stage says (1 to 6); stage 0 (just
    // emptied) and 7 (for sale) are the bare patch. The hay field's standing stages are a
    // haystack alone, which the game draws over the bare patch.
    if (stage >= 7)
        stage = 0;
    if (kind == "hay" && stage > 0 && !outlineOnly)
    {
        const double size = 0.45 + 0.55 * stage / 6.0;
        const double sw = (w - 30) * size, sh = h * 0.62 * size;
        const double cx = w / 2, base = h * 0.9;
        cairo_move_to(cr, cx - sw / 2, base);
        cairo_curve_to(cr, cx - sw / 2, base - sh * 1.1, cx + sw / 2, base - sh * 1.1, cx + sw / 2, base);
        cairo_close_path(cr);
        FillInk(cr, Mix(Hex(0xE8C55A), Hex(0xC9A040), 0.3), 2);
        for (int i = 1; i < 4; ++i)
        {
            const double y = base - sh * 0.25 * i;
            cairo_move_to(cr, cx - sw * (0.45 - 0.1 * i), y);
            cairo_line_to(cr, cx + sw * (0.45 - 0.1 * i), y);
        }
        SetColor(cr, Hex(0x9A7428), 0.7);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        return;
    }
    RoundRect(cr, 4, h * 0.3, w - 8, h * 0.65, 10);
    if (outlineOnly)
    {
        SetColor(cr, kGlow);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        return;
    }
    FillInk(cr, Hex(0xA8784A), 2);
    const double grow = stage / 7.0;
    const Rgb c = kind == "grainfield"    ? Mix(Hex(0x8FCB55), Hex(0xF2C94A), std::max(0.0, grow * 1.4 - 0.4))
                  : kind == "cloverfield" ? Hex(0x5FAE45)
                                          : Mix(Hex(0x8FCB55), Hex(0xE8C55A), grow);
    for (int row = 0; row < 4; ++row)
    {
        const double y = h * 0.42 + row * h * 0.14;
        for (double x = 14; x < w - 10; x += 9)
        {
            const double tall = 3 + grow * (kind == "grainfield" ? 20 : 12);
            if (stage == 0)
            {
                Ellipse(cr, x, y, 1.5, 1.2);
                FillOnly(cr, Hex(0x6A4A2A));
                continue;
            }
            if (kind == "cloverfield")
            {
                Ellipse(cr, x, y - tall * 0.5, 2 + grow * 3, 1.5 + grow * 2.5);
                FillInk(cr, c, 0.8);
                if (stage >= 6)
                {
                    Ellipse(cr, x, y - tall * 0.5 - 3, 2, 2);
                    FillOnly(cr, Hex(0xE8A2C8));
                }
            }
            else
            {
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x + 1, y - tall);
                SetColor(cr, c);
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
                if (kind == "grainfield" && stage >= 5)
                {
                    Ellipse(cr, x + 1, y - tall - 2, 1.8, 3.5);
                    FillOnly(cr, Hex(0xE8B83A));
                }
            }
        }
    }
}

void Pan(cairo_t* cr, double w, double h, bool water, const std::string& state)
{
    const bool old = state.find("old") != std::string::npos;
    const bool over = state.find("over") != std::string::npos;
    const Rgb wood = old ? Hex(0x9A8A70) : Palette::Wood;
    if (over)
    {
        // The front rim drawn over the animal's head.
        cairo_move_to(cr, 3, h * 0.45);
        cairo_curve_to(cr, 3, h * 0.95, w - 3, h * 0.95, w - 3, h * 0.45);
        cairo_curve_to(cr, w - 8, h * 0.75, 8, h * 0.75, 3, h * 0.45);
        FillInk(cr, wood, 1.5);
        return;
    }
    Ellipse(cr, w / 2, h * 0.55, w / 2 - 3, h * 0.4);
    FillInk(cr, wood, 1.8);
    Ellipse(cr, w / 2, h * 0.48, w / 2 - 8, h * 0.25);
    FillInk(cr, water ? Hex(0x6A5A48) : Hex(0x7A5A38), 1.2);
    if (old)
    {
        cairo_move_to(cr, w * 0.3, h * 0.7);
        cairo_line_to(cr, w * 0.36, h * 0.85);
        StrokeInk(cr, 1);
    }
}

void Feed(cairo_t* cr, double w, double h, const std::string& kind, double level)
{
    if (level <= 0)
        return;
    const Rgb c = kind == "grain" ? Hex(0xF2C94A) : kind == "clover" ? Hex(0x5FAE45) : Hex(0xE8C55A);
    Ellipse(cr, w / 2, h * 0.5 - level * 3, (w / 2 - 9) * (0.5 + 0.5 * level),
            h * 0.22 * (0.5 + 0.5 * level));
    FillInk(cr, c, 1.0);
    for (int i = 0; i < 6 * level; ++i)
    {
        Ellipse(cr, w * (0.3 + 0.07 * i), h * (0.45 - 0.04 * (i % 2)) - level * 3, 2, 1.5);
        FillOnly(cr, Shade(c, 0.8));
    }
}

// The grass of the six planting places, drawn once over the garden ground: each place is a
// trodden patch with a dashed rim, so that the player sees where a click plants. The patches
// stand where the game lays each place's bed picture (90 x 60), less the grass picture's own
// corner (501, 367 for the vegetable beds, 501, 368 for the orchard's); a planted bed covers its
// patch.
void PlantPlaceMarks(cairo_t* cr, bool orchard)
{
    static constexpr double kVegetBeds[6][2] = {{13, 30}, {52, 10}, {42, 71}, {91, 44}, {72, 112}, {133, 78}};
    static constexpr double kFruitBeds[6][2] = {{19, 32},  {62, 10},  {50, 71},
                                                {100, 45}, {83, 115}, {144, 84}};
    const auto& beds = orchard ? kFruitBeds : kVegetBeds;
    for (const auto& bed : beds)
    {
        const double cx = bed[0] + 45, cy = bed[1] + 30;
        Ellipse(cr, cx, cy, 29, 17);
        FillOnly(cr, Shade(Palette::Soil, 1.2), 0.55);
        Ellipse(cr, cx, cy, 29, 17);
        const double dash[] = {6.0, 4.0};
        cairo_set_dash(cr, dash, 2, 0);
        SetColor(cr, Hex(0x6A4A2A), 0.85);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        // A small sprout sign in the middle: the place takes a seed.
        cairo_move_to(cr, cx, cy + 6);
        cairo_line_to(cr, cx, cy - 3);
        SetColor(cr, Palette::GrassDark);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
        Ellipse(cr, cx - 4, cy - 4, 4, 2.2);
        FillOnly(cr, Palette::GrassDark);
        Ellipse(cr, cx + 4, cy - 5, 4, 2.2);
        FillOnly(cr, Palette::GrassDark);
    }
}

} // namespace

bool DrawPlantFamily(cairo_t* cr, int wi, int hi, const Words& words, const Frame& f)
{
    const double w = wi, h = hi;
    const std::string& fam = words[0];
    const std::string& a = Word(words, 1);
    const std::string& b = Word(words, 2);
    if (fam == "plant")
    {
        if (b == "grow")
        {
            // First half: the stages; second half: the same stages glowing for the hover.
            const int half = std::max(1, f.count / 2);
            const bool glow = f.count > 1 && f.index >= half;
            const double stage =
                f.count == 1 ? 1.0 : static_cast<double>(f.index % half) / std::max(1, half - 1);
            if (glow)
                WithGlow(cr, wi, hi, [&](cairo_t* c) { Plant(c, w, h, a, stage, 0); });
            else
                Plant(cr, w, h, a,
                      a == "camomile" ? static_cast<double>(f.index) / std::max(1, f.count - 1) : stage, 0);
            return true;
        }
        if (a == "weed" && b == "hoe")
        {
            // The weeds of a bed waiting to be hoed: the first half grows them in, the second
            // half takes them away again while the bed is hoed, from the full clump down.
            const int half = std::max(1, f.count / 2);
            const bool hoed = f.index >= half;
            const int step = hoed ? f.count - f.index : f.index + 1;
            Plant(cr, w, h, a, static_cast<double>(step) / half, hoed ? 0.6 : 0.0);
            return true;
        }
        if (b == "wither")
        {
            const double from = Word(words, 3) == "2" ? 1.0 : 0.5;
            Plant(cr, w, h, a, from, f.count > 1 ? static_cast<double>(f.index) / (f.count - 1) : 1.0);
            return true;
        }
        return false;
    }
    if (fam == "field")
    {
        Field(cr, w, h, a, std::min(7, f.index), f.index >= 8);
        return true;
    }
    if (fam == "fieldover")
    {
        // The front row of a grown field, drawn over whoever stands in it.
        const int stage = std::atoi(b.c_str());
        cairo_translate(cr, 0, h * 0.3);
        cairo_rectangle(cr, 0, h * 0.35, w, h);
        cairo_clip(cr);
        Field(cr, w, h * 0.7, a == "grain" ? "grainfield" : "cloverfield", stage, false);
        return true;
    }
    if (fam == "bed")
    {
        if (b == "grass")
        {
            PlantPlaceMarks(cr, a == "fru");
            return true;
        }
        const int n = std::atoi(b.c_str() + 3);
        Ellipse(cr, w / 2, h / 2, w / 2 - 3, h / 2 - 3);
        FillInk(cr, Mix(Hex(0xB8885A), Hex(0x6A4A2A), (n - 1) / 5.0), 1.8);
        for (int i = 0; i < 3; ++i)
        {
            cairo_move_to(cr, w * 0.2, h * (0.35 + i * 0.15));
            cairo_line_to(cr, w * 0.8, h * (0.35 + i * 0.15));
        }
        SetColor(cr, Hex(0x5A3A22), 0.5);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        if (a == "fru")
        {
            Ellipse(cr, w / 2, h / 2, w / 2 - 3, h / 2 - 3);
            SetColor(cr, Palette::Stone);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
        return true;
    }
    if (fam == "fence")
    {
        const int n = std::atoi(a.c_str());
        for (int i = 0; i < n; ++i)
        {
            const double a0 = M_PI * (0.1 + 0.8 * i / 5.0);
            const double x = w / 2 - std::cos(a0) * w * 0.42, y = h * 0.75 - std::sin(a0) * h * 0.1;
            Polygon(cr, {x - 3, y, x - 3, y - h * 0.45, x, y - h * 0.52, x + 3, y - h * 0.45, x + 3, y});
            FillInk(cr, Hex(0xE9D2A5), 1.2);
        }
        return true;
    }
    if (fam == "flowerplace")
    {
        if (a == "grass")
        {
            Ellipse(cr, w / 2, h / 2, w / 2 - 3, h / 2 - 3);
            FillInk(cr, Hex(0x8FCB55), 1.5);
            return true;
        }
        RoundRect(cr, 4, a == "up" ? 4 : h * 0.5, w - 8, h * 0.45, 8);
        FillInk(cr, Palette::Stone, 1.8);
        return true;
    }
    if (fam == "feed")
    {
        Feed(cr, w, h, a, f.count > 1 ? static_cast<double>(f.index) / (f.count - 1) : 1.0);
        return true;
    }
    if (fam == "pan")
    {
        Pan(cr, w, h, a == "drink", Word(words, 3));
        return true;
    }
    if (fam == "ripple")
    {
        const double t = f.t;
        Ellipse(cr, w / 2, h / 2, (w / 2 - 2) * (0.2 + 0.8 * t), (h / 2 - 2) * (0.2 + 0.8 * t));
        SetColor(cr, Palette::White, 0.8 * (1 - t));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        return true;
    }
    if (fam == "dust")
    {
        for (int i = 0; i < 5; ++i)
        {
            const double r = 4 + f.t * 10 + i;
            Ellipse(cr, w * (0.2 + 0.15 * i), h * 0.7 - f.t * h * 0.3 - (i % 2) * 4, r, r * 0.8);
            FillOnly(cr, Hex(0xD8C8A8), 0.8 * (1 - f.t));
        }
        return true;
    }
    if (fam == "blast")
    {
        // The pest blast at the pointer: a bright star that bursts and fades.
        const double r = (std::min(w, h) / 2 - 2) * (0.45 + 0.55 * f.t);
        Star(cr, w / 2, h / 2, r, r * 0.45);
        FillOnly(cr, Hex(0xFFE27A), 0.95 * (1 - 0.6 * f.t));
        Ellipse(cr, w / 2, h / 2, r * 0.35, r * 0.35);
        FillOnly(cr, Palette::White, 0.9 * (1 - f.t));
        return true;
    }
    if (fam == "boot")
    {
        cairo_translate(cr, 0, -std::abs(std::sin(f.t * M_PI)) * 4);
        Polygon(cr, {w * 0.3, h * 0.15, w * 0.55, h * 0.15, w * 0.55, h * 0.65, w * 0.85, h * 0.72, w * 0.85,
                     h * 0.88, w * 0.3, h * 0.88});
        FillInk(cr, Hex(0xD9433A), 1.5);
        return true;
    }
    if (fam == "mappoint")
    {
        const Rgb c = a.find("gold") != std::string::npos      ? Palette::Gold
                      : a.find("magenta") != std::string::npos ? Hex(0xD94AB0)
                      : a.find("red") != std::string::npos     ? Palette::Red
                                                               : Hex(0x3F7FD0);
        const double pulse = 0.85 + 0.15 * std::sin(f.t * 2 * M_PI);
        const double r = (std::min(w, h) / 2 - 3) * pulse;
        if (a.find("bonus") != std::string::npos)
        {
            Star(cr, w / 2, h / 2, r, r * 0.45);
            FillInk(cr, c, 1.5);
        }
        else if (a.find("gold") != std::string::npos)
        {
            // A level won as an expert shows a coin: a rim, a raised face and a star struck in it.
            Ellipse(cr, w / 2, h / 2, r, r);
            FillInk(cr, Shade(c, 0.8), 1.8);
            Ellipse(cr, w / 2, h / 2, r * 0.74, r * 0.74);
            FillInk(cr, c, 1.0);
            Star(cr, w / 2, h / 2, r * 0.45, r * 0.2);
            FillOnly(cr, Shade(c, 0.7));
            Ellipse(cr, w / 2 - r * 0.35, h / 2 - r * 0.4, r * 0.25, r * 0.14);
            FillOnly(cr, Palette::White, 0.7);
        }
        else
        {
            Ellipse(cr, w / 2, h / 2, r, r);
            FillInk(cr, c, 1.8);
            Ellipse(cr, w / 2 - r * 0.3, h / 2 - r * 0.3, r * 0.3, r * 0.2);
            FillOnly(cr, Palette::White, 0.6);
        }
        return true;
    }
    if (fam == "map")
    {
        const double r = std::min(w, h) / 2 - 3;
        if (a == "bonus")
        {
            Star(cr, w / 2, h / 2, r, r * 0.45);
            FillInk(cr, Hex(0xD94AB0), 1.5);
            return true;
        }
        Ellipse(cr, w / 2, h / 2, r, r);
        FillInk(cr, Hex(0xB9B2A6), 1.8);
        return true;
    }
    return false;
}

} // namespace Art

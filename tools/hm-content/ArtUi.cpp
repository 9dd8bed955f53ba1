// Controls and panels: buttons in their normal, hover and pressed states, windows, parchment
// papers, check boxes, sliders, arrows, list cells, the clock, coins, markers and icons.
#include "tools/hm-content/ArtFamilies.h"

#include <cmath>
#include <utility>

namespace Art
{

namespace
{

// The colour of each button family: menu buttons are green, shop buttons gold or red.
Rgb ButtonColour(const std::string& kind)
{
    if (kind == "buy" || kind == "play")
        return Hex(0xF0A32B);
    if (kind == "sell")
        return Hex(0xD9583A);
    if (kind == "minigame")
        return Hex(0x4AA3DF);
    if (kind == "hint" || kind == "movable")
        return Hex(0xE7B64A);
    return Hex(0x6DB33F);
}

// A rounded pill button: normal, "over" (lighter, with a glow rim) or "push" (darker, sunk).
void Button(cairo_t* cr, double w, double h, Rgb base, const std::string& state,
            const std::string& symbol = "")
{
    const bool over = state == "over";
    const bool push = state == "push" || state == "pushed";
    const double sink = push ? 1.5 : 0.0;
    const Rgb face = over ? Shade(base, 1.25) : push ? Shade(base, 0.8) : base;
    // The drop under the button, hidden when it is pressed.
    if (!push)
    {
        RoundRect(cr, 2, 4, w - 4, h - 5, h * 0.4);
        FillOnly(cr, Shade(base, 0.45), 0.9);
    }
    RoundRect(cr, 2, 1.5 + sink, w - 4, h - 5, h * 0.4);
    FillInk(cr, face, 2.0);
    // The light band across the top.
    RoundRect(cr, 7, 4 + sink, w - 14, (h - 5) * 0.38, h * 0.2);
    FillOnly(cr, Palette::White, push ? 0.15 : 0.35);
    if (over)
    {
        RoundRect(cr, 3.5, 3 + sink, w - 7, h - 8, h * 0.36);
        SetColor(cr, Hex(0xFFF6B8), 0.9);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    if (symbol == "menu")
    {
        for (int i = 0; i < 3; ++i)
        {
            RoundRect(cr, w / 2 - 10, h * 0.3 + i * 5 + sink, 20, 3, 1.5);
            FillOnly(cr, Palette::White);
        }
    }
    else if (symbol == "up")
    {
        // The scroll arrows: the game turns the picture over for the downward ones.
        Polygon(cr, {w / 2, h * 0.2 + sink, w / 2 + h * 0.42, h * 0.68 + sink, w / 2 - h * 0.42,
                     h * 0.68 + sink});
        FillInk(cr, Palette::White, 1.5);
    }
    else if (symbol == "check")
    {
        cairo_move_to(cr, w * 0.3, h * 0.5 + sink);
        cairo_line_to(cr, w * 0.45, h * 0.68 + sink);
        cairo_line_to(cr, w * 0.72, h * 0.28 + sink);
        SetColor(cr, Palette::White);
        cairo_set_line_width(cr, 3.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

// A wooden frame around a parchment inside.
void Window(cairo_t* cr, double w, double h, double frame = 12)
{
    RoundRect(cr, 1, 1, w - 2, h - 2, 18);
    FillInk(cr, Palette::Wood, 2.0);
    // Planks.
    cairo_save(cr);
    RoundRect(cr, 1, 1, w - 2, h - 2, 18);
    cairo_clip(cr);
    for (double y = 14; y < h; y += 14)
    {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, w, y + 3);
    }
    SetColor(cr, Palette::WoodDark, 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
    RoundRect(cr, frame, frame, w - 2 * frame, h - 2 * frame, 10);
    FillInk(cr, Palette::Paper, 1.5);
    RoundRect(cr, frame + 4, frame + 4, w - 2 * frame - 8, h - 2 * frame - 8, 8);
    SetColor(cr, Hex(0xE2CC98));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Nails in the corners.
    for (double cx : {frame / 2 + 2, w - frame / 2 - 2})
        for (double cy : {frame / 2 + 2, h - frame / 2 - 2})
        {
            Ellipse(cr, cx, cy, 2.5, 2.5);
            FillInk(cr, Palette::Stone, 0.8);
        }
}

// The faint ruled lines of a paper; a half sheet's lie half a line from its bottom edge, so
// that they run on evenly into its mirrored half.
void PaperLines(cairo_t* cr, double w, double h, bool half = false)
{
    for (double y = half ? h - 13 : 30; half ? y > 20 : y < h - 10; y += half ? -26 : 26)
    {
        cairo_move_to(cr, 20, y);
        cairo_line_to(cr, w - 20, y);
    }
    SetColor(cr, Hex(0xE6D3A6), 0.7);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void Paper(cairo_t* cr, double w, double h, bool torn)
{
    if (!torn)
    {
        // The large paper is the upper half of one sheet, drawn again mirrored below it: its
        // paper reaches the picture's bottom edge, which has no outline, so the two halves
        // join without a seam.
        cairo_rectangle(cr, 4, 4, w - 8, h - 4);
        FillOnly(cr, Palette::Paper);
        cairo_move_to(cr, 4, h);
        cairo_line_to(cr, 4, 4);
        cairo_line_to(cr, w - 4, 4);
        cairo_line_to(cr, w - 4, h);
        SetColor(cr, Palette::Ink);
        cairo_set_line_width(cr, 1.5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
        PaperLines(cr, w, h, true);
        return;
    }
    cairo_move_to(cr, 4, 4);
    for (double x = 4; x <= w - 4; x += 16)
        cairo_line_to(cr, x, 4 + (torn ? std::sin(x * 0.7) * 2 : 0));
    cairo_line_to(cr, w - 4, h - 4);
    for (double x = w - 4; x >= 4; x -= 16)
        cairo_line_to(cr, x, h - 4 + (torn ? std::sin(x * 0.5) * 2 : 0));
    cairo_close_path(cr);
    FillInk(cr, Palette::Paper, 1.5);
    PaperLines(cr, w, h);
}

void Arrow(cairo_t* cr, double w, double h, double angle, Rgb colour, const std::string& state)
{
    const Rgb face = state == "over" ? Shade(colour, 1.25) : state == "push" ? Shade(colour, 0.8) : colour;
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2 + (state == "push" ? 1 : 0));
    cairo_rotate(cr, angle);
    const double s = std::min(w, h) / 2 - 3;
    Polygon(cr, {-s, -s * 0.35, 0, -s * 0.35, 0, -s * 0.85, s, 0, 0, s * 0.85, 0, s * 0.35, -s, s * 0.35});
    FillInk(cr, face, 2.0);
    cairo_restore(cr);
}

void Coin(cairo_t* cr, double cx, double cy, double r)
{
    Ellipse(cr, cx, cy + r * 0.12, r, r);
    FillOnly(cr, Hex(0xB8860B));
    Ellipse(cr, cx, cy, r, r);
    FillInk(cr, Palette::Gold, std::max(1.0, r * 0.1));
    Ellipse(cr, cx, cy, r * 0.68, r * 0.68);
    SetColor(cr, Hex(0xD99A10));
    cairo_set_line_width(cr, std::max(1.0, r * 0.1));
    cairo_stroke(cr);
    Label(cr, "$", cx, cy, r * 1.1, Hex(0xC98A0A), true);
    Ellipse(cr, cx - r * 0.35, cy - r * 0.4, r * 0.2, r * 0.12);
    FillOnly(cr, Palette::White, 0.7);
}

void ClockFace(cairo_t* cr, double w, double h, Rgb rim)
{
    const double r = std::min(w, h) / 2 - 2;
    Ellipse(cr, w / 2, h / 2, r, r);
    FillInk(cr, rim, 2.0);
    Ellipse(cr, w / 2, h / 2, r * 0.82, r * 0.82);
    FillInk(cr, Hex(0xFFF8E6), 1.2);
    for (int i = 0; i < 12; ++i)
    {
        const double a = i * M_PI / 6;
        cairo_move_to(cr, w / 2 + std::cos(a) * r * 0.68, h / 2 + std::sin(a) * r * 0.68);
        cairo_line_to(cr, w / 2 + std::cos(a) * r * 0.78, h / 2 + std::sin(a) * r * 0.78);
    }
    StrokeInk(cr, std::max(1.0, r * 0.05));
}

} // namespace

namespace
{

void Ring(cairo_t* cr, double w, double h, const std::string& kind)
{
    const double r = std::min(w, h) / 2 - 3;
    if (kind == "mask")
    {
        Ellipse(cr, w / 2, h / 2, r, r);
        FillOnly(cr, Palette::White);
        return;
    }
    if (kind == "stroke" || kind == "stroke_yellow")
    {
        Ellipse(cr, w / 2, h / 2, r, r);
        SetColor(cr, kind == "stroke" ? Palette::White : Hex(0xFFE14A));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        return;
    }
    Ellipse(cr, w / 2, h / 2, r, r);
    FillInk(cr, Hex(0xFFF4D6), 2.0);
    Ellipse(cr, w / 2, h / 2, r - 3, r - 3);
    SetColor(cr, Hex(0xE4C27A));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// The pictograms shown inside the rings over animals and beds.
void Icon(cairo_t* cr, double w, double h, const std::string& kind)
{
    const double s = std::min(w, h);
    const double cx = w / 2, cy = h / 2;
    if (kind == "scissors")
    {
        for (int side : {-1, 1})
        {
            cairo_move_to(cr, cx - s * 0.25, cy + side * s * 0.2);
            cairo_line_to(cr, cx + s * 0.3, cy - side * s * 0.12);
            StrokeInk(cr, 3);
            Ellipse(cr, cx - s * 0.3, cy + side * s * 0.22, s * 0.1, s * 0.1);
            FillInk(cr, Palette::Red, 1.5);
        }
        return;
    }
    if (kind == "spray")
    {
        RoundRect(cr, cx - s * 0.15, cy - s * 0.1, s * 0.3, s * 0.35, 3);
        FillInk(cr, Hex(0x5BAA44), 1.5);
        RoundRect(cr, cx - s * 0.05, cy - s * 0.25, s * 0.1, s * 0.15, 2);
        FillInk(cr, Palette::Stone, 1.2);
        for (int i = 0; i < 4; ++i)
        {
            Ellipse(cr, cx + s * (0.15 + 0.06 * i), cy - s * (0.28 - 0.05 * (i % 2)), 1.5, 1.5);
            FillOnly(cr, Palette::Water);
        }
        return;
    }
    if (kind == "udder")
    {
        Ellipse(cr, cx, cy - s * 0.05, s * 0.3, s * 0.2);
        FillInk(cr, Hex(0xF3A6B5), 1.5);
        for (int i = -1; i <= 1; i += 2)
        {
            RoundRect(cr, cx + i * s * 0.12 - 2.5, cy + s * 0.08, 5, s * 0.16, 2.5);
            FillInk(cr, Hex(0xF3A6B5), 1.2);
        }
        return;
    }
    if (kind == "veg")
    {
        Polygon(cr, {cx, cy - s * 0.32, cx + s * 0.08, cy - s * 0.05, cx - s * 0.08, cy - s * 0.05});
        FillInk(cr, Palette::Grass, 1.2);
        cairo_move_to(cr, cx, cy - s * 0.05);
        cairo_curve_to(cr, cx - s * 0.2, cy, cx - s * 0.05, cy + s * 0.3, cx, cy + s * 0.32);
        cairo_curve_to(cr, cx + s * 0.05, cy + s * 0.3, cx + s * 0.2, cy, cx, cy - s * 0.05);
        FillInk(cr, Hex(0xF08A24), 1.5);
        return;
    }
    if (kind == "cow_up" || kind == "cow_down")
    {
        Arrow(cr, w, h, kind == "cow_up" ? -M_PI / 2 : M_PI / 2,
              kind == "cow_up" ? Palette::Grass : Palette::Red, "");
        return;
    }
    std::string animal = "sheep";
    double scale = 0.7;
    if (kind.find("birds") != std::string::npos)
        animal = "hen";
    else if (kind.find("cows") != std::string::npos)
        animal = "cow";
    if (kind.rfind("small", 0) == 0)
        scale = 0.5;
    DrawAnimalPortrait(cr, animal, cx - s * scale / 2, cy - s * scale / 2, s * scale, s * scale);
}

} // namespace

bool DrawUi(cairo_t* cr, int wi, int hi, const Words& words, const Frame& frame)
{
    const double w = wi, h = hi;
    const std::string& f = words[0];
    const std::string& a = Word(words, 1);
    const std::string& b = Word(words, 2);
    if (f == "button")
    {
        if (a == "well")
        {
            const double r = std::min(w, h) / 2 - 3;
            Ellipse(cr, w / 2, h / 2 + 2, r, r);
            FillOnly(cr, Shade(Palette::Red, 0.5));
            Ellipse(cr, w / 2, h / 2 + (b == "pushed" ? 1.5 : 0), r, r);
            FillInk(cr, b == "pushed" ? Shade(Palette::Red, 0.8) : Palette::Red, 2);
            Ellipse(cr, w / 2 - r * 0.3, h / 2 - r * 0.35, r * 0.3, r * 0.2);
            FillOnly(cr, Palette::White, 0.5);
            return true;
        }
        // A fourth word "icon" puts the menu sign on the face, as the help shows the level's menu
        // button; the in-game menu's own buttons carry their labels instead.
        Button(cr, w, h, ButtonColour(a), b, Word(words, 3) == "icon" ? "menu" : a == "movable" ? "up" : "");
        return true;
    }
    if (f == "panel")
    {
        if (a == "buttons")
        {
            // The board the main menu's six buttons sit on, hung from two ropes.
            for (double x : {w * 0.25, w * 0.75})
            {
                cairo_move_to(cr, x, 0);
                cairo_line_to(cr, x, 22);
                SetColor(cr, Hex(0xC9A46A));
                cairo_set_line_width(cr, 4);
                cairo_stroke(cr);
            }
            cairo_translate(cr, 0, 16);
            Window(cr, w, h - 16, 14);
            return true;
        }
        if (a == "window" || a == "options" || a == "profile" || a == "hint" || a == "description" ||
            a == "menu")
        {
            // The profile's buttons stand side by side across almost all of its width, a hint's
            // text starts 16 pixels in from its window's edge, and the options' labels reach
            // within 12 pixels of their panel's top and bottom: their frames are narrower.
            double frame = 14;
            if (a == "description" || a == "profile" || a == "hint")
                frame = 8;
            else if (a == "options")
                frame = 6;
            Window(cr, w, h, frame);
            if (a == "profile")
            {
                // The name field and the list with its scrollbar, where the profile screen puts
                // them on this panel: the field framed as a field, the list on dark wood, where
                // its yellow names read.
                RoundRect(cr, 149, 45, 206, 34, 6);
                FillInk(cr, Palette::White, 1.8);
                RoundRect(cr, 152, 48, 200, 4, 2);
                FillOnly(cr, Hex(0xD9D2C2));
                RoundRect(cr, 149, 87, 226, 158, 6);
                FillInk(cr, Hex(0x8A6A45), 1.5);
            }
            if (a == "options")
            {
                // The grooves the two sliders' knobs run along and the frames of the two check
                // boxes, where the options screen puts its controls on this panel.
                for (double y : {28.0, 79.0})
                {
                    RoundRect(cr, 182, y - 5, 243, 10, 5);
                    FillInk(cr, Hex(0xC9A46A), 1.2);
                }
                // The second frame ends within the panel, which ends above the OK button.
                for (double y : {107.0, 152.0})
                {
                    RoundRect(cr, 402, y, 32, 32, 6);
                    FillInk(cr, Palette::White, 1.5);
                }
            }
            return true;
        }
        if (a == "edit")
        {
            RoundRect(cr, 2, 2, w - 4, h - 4, 10);
            FillInk(cr, Palette::Wood, 2);
            RoundRect(cr, 10, 10, w - 20, h - 20, 6);
            FillInk(cr, Palette::White, 1.5);
            return true;
        }
        if (a == "line")
        {
            // The ruled line a record is written on: its top edge lies under the letters.
            cairo_move_to(cr, 2, 3);
            cairo_line_to(cr, w - 2, 3);
            SetColor(cr, Hex(0x8FA6C8));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            for (double x = 8; x < w - 4; x += 14)
            {
                Ellipse(cr, x, 9, 1.2, 1.2);
                FillOnly(cr, Hex(0xB9C6DA));
            }
            return true;
        }
        if (a == "tab")
        {
            // A ribbon tucked into the fold at the paper's left edge, clear of the records.
            Polygon(cr, {2, 4, 50, 4, 50, h - 4, 26, h - 14, 2, h - 4});
            FillInk(cr, Palette::Red, 1.5);
            return true;
        }
        if (a == "row-over")
        {
            // A faint sheen over the list's top line: the list draws its names first, so a
            // filled bar here would hide the first of them.
            RoundRect(cr, 1, 1, w - 2, h * 0.45, h / 4.0);
            FillOnly(cr, Palette::White, 0.22);
            return true;
        }
        if (a == "money")
        {
            RoundRect(cr, 2, 2, w - 4, h - 4, h / 2 - 2);
            FillInk(cr, Palette::Wood, 2);
            RoundRect(cr, h - 4, 7, w - h - 4, h - 14, (h - 14) / 2);
            FillInk(cr, Palette::Paper, 1.2);
            Coin(cr, h / 2, h / 2, h / 2 - 6);
            return true;
        }
        if (a == "goal" || a == "goal-money")
        {
            RoundRect(cr, 2, 2, w - 4, h - 4, 8);
            FillInk(cr, a == "goal" ? Hex(0xEBD29A) : Hex(0xF6D36B), 2);
            // On the wide panel of the level the coin sits where the panel puts its icon (22
            // pixels in), the remaining amount beside it; a narrow tab shows it in the middle.
            if (a == "goal-money")
                Coin(cr, w > h ? 22.0 : w / 2, h / 2, std::min(w, h) / 2 - 8);
            return true;
        }
        if (a == "veg")
        {
            RoundRect(cr, 2, 2, w - 4, h - 4, 14);
            FillInk(cr, Palette::Wood, 2);
            return true;
        }
        return false;
    }
    if (f == "paper")
    {
        Paper(cr, w, h, a != "large");
        return true;
    }
    if (f == "check")
    {
        // A second word gives the box's state: "over" lights it, "push" darkens it, "off"
        // leaves it unticked.
        RoundRect(cr, 3, 3, w - 6, h - 6, 5);
        FillInk(cr, a == "over" ? Hex(0xFFF6B8) : a == "push" ? Hex(0xDDDDDD) : Palette::White, 2);
        if (a == "off")
            return true;
        cairo_move_to(cr, w * 0.25, h * 0.5);
        cairo_line_to(cr, w * 0.43, h * 0.72);
        cairo_line_to(cr, w * 0.8, h * 0.2);
        SetColor(cr, Hex(0x3E9A2E));
        cairo_set_line_width(cr, 4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        return true;
    }
    if (f == "slider")
    {
        Ellipse(cr, w / 2, h / 2, w / 2 - 3, h / 2 - 3);
        FillInk(cr, Hex(0xF0A32B), 2);
        Ellipse(cr, w / 2 - 4, h / 2 - 4, 4, 3);
        FillOnly(cr, Palette::White, 0.6);
        return true;
    }
    if (f == "arrow")
    {
        const double angle = a == "up" ? -M_PI / 2 : a == "down" ? M_PI / 2 : a == "right" ? 0 : 0;
        const std::string state = a == "over" || a == "push" ? a : "";
        Arrow(cr, w, h, angle, a == "right" ? Palette::Gold : Hex(0x6DB33F), state);
        return true;
    }
    if (f == "cursor")
    {
        Polygon(cr, {2, 2, 2, 24, 8, 18, 13, 29, 17, 27, 12, 17, 20, 17});
        FillInk(cr, Palette::White, 2);
        return true;
    }
    if (f == "coin")
    {
        Coin(cr, w / 2, h / 2 - 1, std::min(w, h) / 2 - 2);
        return true;
    }
    if (f == "clock")
    {
        if (a == "face")
            ClockFace(cr, w, h, Hex(0x6DB33F));
        else if (a == "dial")
        {
            // The level's clock: the dial about (28, 42), where the indicator lays its ring and
            // turns its hand, with the sockets of the two lamps on its rim (the red one on top,
            // the yellow one on the left) where their pictures are drawn.
            cairo_save(cr);
            cairo_translate(cr, 28 - w / 2, 42 - h / 2);
            ClockFace(cr, w, h, Hex(0x6DB33F));
            cairo_restore(cr);
            for (const auto& [lx, ly] : {std::pair{29.0, 19.0}, std::pair{6.0, 42.0}})
            {
                Ellipse(cr, lx, ly, 5.5, 5.5);
                FillInk(cr, Hex(0x5A4A3A), 1.2);
            }
        }
        else if (a == "red" || a == "yellow")
        {
            // A small lamp that fills its socket on the dial's rim.
            const double r = std::min(w, h) / 2 - 0.5;
            Ellipse(cr, w / 2, h / 2, r, r);
            FillOnly(cr, a == "red" ? Palette::Red : Hex(0xFFD23A), 0.9);
            Ellipse(cr, w / 2 - r * 0.3, h / 2 - r * 0.3, r * 0.35, r * 0.3);
            FillOnly(cr, Palette::White, 0.5);
        }
        else if (a == "mask")
        {
            Ellipse(cr, w / 2, h / 2, std::min(w, h) / 2 - 1, std::min(w, h) / 2 - 1);
            FillOnly(cr, Palette::White);
        }
        else if (a == "arrow")
        {
            // The hand turns about (5, 23): its tip at the top, a short tail below the pivot.
            Polygon(cr, {w / 2, 1, w - 1, 23, w / 2, h - 1, 1, 23});
            FillInk(cr, Palette::Red, 1.2);
        }
        else
            return false;
        return true;
    }
    if (f == "mark")
    {
        Polygon(cr, {w / 2, h - 2, 3, 6, w - 3, 6});
        FillInk(cr, a == "girl" ? Hex(0x3FA9F5) : Hex(0x8BC34A), 1.5);
        return true;
    }
    if (f == "pool")
    {
        Ellipse(cr, w / 2, h / 2, w / 2 - 1, h / 2 - 1);
        FillOnly(cr, Palette::Water, 0.6);
        Ellipse(cr, w / 2, h / 2, w / 2 - 6, h / 2 - 5);
        SetColor(cr, Palette::White, 0.5);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        return true;
    }
    if (f == "shadow")
    {
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        cairo_scale(cr, w / 2 - 1, h / 2 - 1);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(p, 0, 0.1, 0.08, 0.02, 0.45);
        cairo_pattern_add_color_stop_rgba(p, 1, 0.1, 0.08, 0.02, 0.0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_restore(cr);
        return true;
    }
    if (f == "icon")
    {
        if (a == "in")
        {
            // Seven cells: a ring filling up clockwise, one seventh a cell.
            const int cells = 7;
            const double cw = w / cells;
            for (int i = 0; i < cells; ++i)
            {
                const double cx = cw * i + cw / 2, cy = h / 2, r = std::min(cw, h) / 2 - 3;
                cairo_move_to(cr, cx, cy);
                cairo_arc(cr, cx, cy, r, -M_PI / 2, -M_PI / 2 + 2 * M_PI * (i + 1) / cells);
                cairo_close_path(cr);
                FillOnly(cr, Hex(0x79C257));
                Ellipse(cr, cx, cy, r, r);
                StrokeInk(cr, 1.2);
            }
            return true;
        }
        Icon(cr, w, h, a);
        return true;
    }
    if (f == "ring")
    {
        Ring(cr, w, h, a);
        return true;
    }
    if (f == "light")
    {
        // The hint's light is drawn in the shade's colour, beside the shade's rectangles: it is
        // the shade with a soft round hole, clear in the middle and whole at its edges and
        // corners, so that no box shows where it meets the rectangles.
        cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, std::min(w, h) / 2);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
        cairo_pattern_add_color_stop_rgba(p, 0.6, 1, 1, 1, 0);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 1);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        return true;
    }
    if (f == "particles")
    {
        // Four soft sprites in the quarters: a dot, a star, a spark and a leaf.
        const double q = w / 2;
        cairo_pattern_t* p = cairo_pattern_create_radial(q / 2, q / 2, 0, q / 2, q / 2, q / 2);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
        cairo_rectangle(cr, 0, 0, q, q);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        Star(cr, q * 1.5, q * 0.5, q * 0.45, q * 0.18);
        FillOnly(cr, Palette::White);
        for (int i = 0; i < 4; ++i)
        {
            cairo_move_to(cr, q * 0.5, q * 1.5);
            cairo_line_to(cr, q * 0.5 + std::cos(i * M_PI / 2) * q * 0.45,
                          q * 1.5 + std::sin(i * M_PI / 2) * q * 0.45);
        }
        SetColor(cr, Palette::White);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        Ellipse(cr, q * 1.5, q * 1.5, q * 0.4, q * 0.2);
        FillOnly(cr, Palette::White);
        return true;
    }
    if (f == "cell")
    {
        const Rgb fill = a == "enable"    ? Hex(0xF6E2A8)
                         : a == "disable" ? Hex(0xBDB39D)
                         : a == "light"   ? Hex(0xFFF2A6)
                         : a == "high"    ? Hex(0xFFE58A)
                         : a == "locked"  ? Hex(0x8E8676)
                                          : Hex(0xF2DFB4);
        RoundRect(cr, 2, 2, w - 4, h - 4, 10);
        FillInk(cr, fill, a == "light" ? 3 : 2, a == "locked" ? 0.75 : 1.0);
        if (a == "sell")
        {
            RoundRect(cr, 6, 6, h - 12, h - 12, 6);
            FillInk(cr, Palette::Paper, 1);
        }
        return true;
    }
    if (f == "lock")
    {
        cairo_arc(cr, w / 2, h * 0.4, w * 0.28, M_PI, a == "open" ? M_PI * 1.75 : 2 * M_PI);
        SetColor(cr, Palette::Stone);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        RoundRect(cr, w * 0.12, h * 0.4, w * 0.76, h * 0.55, 5);
        FillInk(cr, Palette::Gold, 2);
        Ellipse(cr, w / 2, h * 0.62, 3, 3);
        FillOnly(cr, Palette::Ink);
        return true;
    }
    if (f == "hintmark")
    {
        Ellipse(cr, w / 2, h / 2, w / 2 - 2, h / 2 - 2);
        FillInk(cr, Hex(0x4AA3DF), 1.5);
        Label(cr, "?", w / 2, h / 2, h * 0.7, Palette::White);
        return true;
    }
    if (f == "marker")
    {
        Polygon(cr, {1, 1, w - 1, 1, 1, h - 1});
        FillInk(cr, Hex(0xFFD23A), 1.2);
        return true;
    }
    if (f == "stamp")
    {
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        cairo_rotate(cr, -0.15);
        RoundRect(cr, -w / 2 + 6, -h / 2 + 8, w - 12, h - 16, 6);
        SetColor(cr, Palette::Red);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_restore(cr);
        Label(cr, "SOLD", w / 2, h / 2, h * 0.42, Palette::Red);
        return true;
    }
    if (f == "bar")
    {
        if (a == "light")
        {
            // The glint the briefing squeezes onto the bar's moving end: a round glow that is
            // brightest in its middle, whatever size it is drawn at, and no box.
            for (int i = 0; i < 3; ++i)
            {
                const double k = 1.0 - i * 0.3;
                Ellipse(cr, w / 2.0, h / 2.0, w / 2.0 * k - 1, h / 2.0 * k - 1);
                FillOnly(cr, Hex(0xFFF6B0), 0.3);
            }
            return true;
        }
        RoundRect(cr, 1, 1, w - 2, h - 2, h / 2 - 1);
        FillInk(cr, Hex(0x79C257), 1.5);
        return true;
    }
    if (f == "vegslot" || f == "slot")
    {
        RoundRect(cr, 3, 3, w - 6, h - 6, 8);
        if (a == "marker")
        {
            SetColor(cr, Hex(0xFFE14A));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            return true;
        }
        FillInk(cr, a == "enabled" ? Hex(0xF6E2A8) : a == "add" ? Hex(0xCFE8B0) : Hex(0xB5AC98), 1.5);
        if (a == "add")
            Label(cr, "+", w / 2, h / 2, h * 0.7, Hex(0x3E9A2E));
        return true;
    }
    if (f == "strongbull")
    {
        if (a == "bar")
        {
            RoundRect(cr, 1, 1, w - 2, h - 2, h / 2 - 1);
            FillInk(cr, Hex(0x8A5A35), 1.5);
            return true;
        }
        if (a == "star" || a == "add_light" || a == "light")
        {
            Star(cr, w / 2, h / 2, 0.48 * std::min(w, h), 0.2 * std::min(w, h));
            FillInk(cr, Hex(0xFFE14A), 1.2, a == "star" ? 1.0 : 0.7);
            return true;
        }
        // The bull's head on a medal: full, empty, or flying in.
        Ellipse(cr, w / 2, h / 2, std::min(w, h) / 2 - 2, std::min(w, h) / 2 - 2);
        FillInk(cr, a == "disabled" ? Hex(0xB5AC98) : Palette::Gold, 2);
        DrawAnimalPortrait(cr, "bull", w * 0.18, h * 0.18, w * 0.64, h * 0.64);
        if (a == "disabled")
        {
            Ellipse(cr, w / 2, h / 2, std::min(w, h) / 2 - 2, std::min(w, h) / 2 - 2);
            FillOnly(cr, Hex(0x8E8676), 0.55);
        }
        return true;
    }
    if (f == "pointer")
    {
        const double bob = std::sin(frame.t * 2 * M_PI) * 4;
        if (a == "arrow")
        {
            cairo_translate(cr, 0, bob);
            Polygon(cr, {w / 2, h - 3, 4, h * 0.45, w * 0.33, h * 0.45, w * 0.33, 3, w * 0.67, 3, w * 0.67,
                         h * 0.45, w - 4, h * 0.45});
            FillInk(cr, Hex(0xFFD23A), 2);
            return true;
        }
        // A pointing hand.
        cairo_translate(cr, bob, 0);
        RoundRect(cr, w * 0.3, h * 0.35, w * 0.45, h * 0.4, 8);
        FillInk(cr, Palette::Skin, 1.8);
        RoundRect(cr, w * 0.05, h * 0.4, w * 0.35, h * 0.12, 5);
        FillInk(cr, Palette::Skin, 1.8);
        RoundRect(cr, w * 0.55, h * 0.7, w * 0.3, h * 0.25, 4);
        FillInk(cr, Hex(0x3FA9F5), 1.8);
        return true;
    }
    return false;
}

} // namespace Art

// The six comic pages of the game's story, in the order the player meets them:
//   page 1 (new game): the girl arrives at Grandpa's run-down farm at Hollowmere;
//   page 2: she offers to help, and Grandpa starts her on pumpkins, the well and the bike;
//   page 3 (five levels open): the goslings have hidden in the tall grass: the first bonus game;
//   page 5 (twelve open): Marta the baker comes down the road, and they plan a windmill;
//   page 4 (nineteen open): a lost bull turns up on a stormy night and stays to help;
//   page 6 (the end): the whole valley comes to the fair on the farm.
// Each text of a page lies in a rectangle fixed by the comic screen; the page draws an empty
// speech balloon, caption box, name plate or sign under every rectangle, its tail pointing at
// the one who speaks, and the game lays the text over it.
#include "tools/hm-content/ArtFamilies.h"
#include "tools/hm-content/ArtPeople.h"
#include "tools/hm-content/ArtScenery.h"
#include "tools/hm-content/ArtScreens.h"

#include <algorithm>
#include <cmath>

namespace Art
{

namespace
{

constexpr double kGutter = 10;
constexpr Rgb kPage = Hex(0xF4EBD6);
constexpr Rgb kCaption = Hex(0xFFF0A8);

enum class Speech
{
    Balloon, // white, with a tail to the speaker
    Thought, // white, with bubbles to the thinker
    Caption, // the narrator's yellow box
    Plate,   // a name plate
};

struct Voice
{
    Speech kind = Speech::Balloon;
    double tailX = 0, tailY = 0;
};

void Panel(cairo_t* cr, const Box& b)
{
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_clip(cr);
}

void PanelBorder(cairo_t* cr, const Box& b)
{
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    StrokeInk(cr, 3.5);
}

void Person(cairo_t* cr, Art::Person who, double x, double feet, double scale, View view = View::Front,
            double armLeft = 0, double armRight = 0, Hold left = Hold::None, Hold right = Hold::None,
            double mouth = 0)
{
    Pose p;
    p.view = view;
    p.armLeft = armLeft;
    p.armRight = armRight;
    p.holdLeft = left;
    p.holdRight = right;
    p.mouth = mouth;
    DrawPerson(cr, who, p, x, feet, scale);
}

// A person turned the other way: the figures are drawn facing left.
void PersonRight(cairo_t* cr, Art::Person who, double x, double feet, double scale, View view = View::Left,
                 double armLeft = 0, double armRight = 0, Hold left = Hold::None, Hold right = Hold::None)
{
    cairo_save(cr);
    cairo_translate(cr, x, 0);
    cairo_scale(cr, -1, 1);
    Person(cr, who, 0, feet, scale, view, armLeft, armRight, left, right);
    cairo_restore(cr);
}

void Animal(cairo_t* cr, const std::string& kind, double x, double y, double w, double h, bool flip = false)
{
    cairo_save(cr);
    if (flip)
    {
        cairo_translate(cr, 2 * x + w, 0);
        cairo_scale(cr, -1, 1);
    }
    DrawAnimalPortrait(cr, kind, x, y, w, h);
    cairo_restore(cr);
}

void Meadow(cairo_t* cr, const Box& b, double horizon, Rgb top, Rgb bottom, Rgb land)
{
    Sky(cr, b.x + b.w, b.y + b.h, top, bottom);
    Hill(cr, b.x + b.w, b.y + b.h, horizon, 16, 0.7, Shade(land, 1.08));
    cairo_rectangle(cr, b.x, horizon + 12, b.w, b.h);
    FillOnly(cr, land);
    for (int i = 0; i < 60; ++i)
    {
        const double x = b.x + Rand(91, i) * b.w, y = horizon + 20 + Rand(92, i) * (b.y + b.h - horizon - 20);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + 2, y - 6);
        SetColor(cr, Shade(land, 0.8));
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
    }
}

void Pumpkins(cairo_t* cr, double x, double y, int n, double s)
{
    for (int i = 0; i < n; ++i)
        DrawItem(cr, "pumpkin", x + i * s * 0.9, y - (i % 2) * s * 0.25, s);
}

void Well(cairo_t* cr, double x, double y, double s)
{
    RoundRect(cr, x, y + s * 0.45, s, s * 0.55, 4);
    FillInk(cr, Palette::Stone, 2);
    for (double px : {x + s * 0.08, x + s * 0.84})
    {
        cairo_rectangle(cr, px, y + s * 0.05, s * 0.08, s * 0.42);
        FillInk(cr, Palette::Wood, 1.5);
    }
    Polygon(cr, {x - s * 0.08, y + s * 0.1, x + s * 0.5, y - s * 0.2, x + s * 1.08, y + s * 0.1});
    FillInk(cr, Palette::Roof, 2);
}

void Bike(cairo_t* cr, double x, double y, double s)
{
    for (double wx : {x + s * 0.2, x + s * 0.8})
    {
        Ellipse(cr, wx, y + s * 0.55, s * 0.2, s * 0.2);
        SetColor(cr, Palette::Ink);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, x + s * 0.2, y + s * 0.55);
    cairo_line_to(cr, x + s * 0.45, y + s * 0.25);
    cairo_line_to(cr, x + s * 0.8, y + s * 0.55);
    cairo_move_to(cr, x + s * 0.45, y + s * 0.25);
    cairo_line_to(cr, x + s * 0.72, y + s * 0.2);
    SetColor(cr, Palette::Red);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    RoundRect(cr, x + s * 0.62, y, s * 0.35, s * 0.2, 3);
    FillInk(cr, Palette::Wood, 1.5);
}

void Windmill(cairo_t* cr, double x, double y, double s)
{
    Polygon(cr, {x - s * 0.16, y, x + s * 0.16, y, x + s * 0.24, y + s, x - s * 0.24, y + s});
    FillInk(cr, Hex(0xF0E2C6), 2);
    for (int i = 0; i < 4; ++i)
    {
        cairo_save(cr);
        cairo_translate(cr, x, y + s * 0.05);
        cairo_rotate(cr, 0.5 + i * M_PI / 2);
        Polygon(cr, {-s * 0.03, 0, s * 0.03, 0, s * 0.12, -s * 0.6, -s * 0.03, -s * 0.6});
        FillInk(cr, Hex(0xF2E2C0), 1.5);
        cairo_restore(cr);
    }
    Ellipse(cr, x, y + s * 0.05, s * 0.04, s * 0.04);
    FillInk(cr, Palette::WoodDark, 1);
}

void Rain(cairo_t* cr, const Box& b)
{
    for (int i = 0; i < 120; ++i)
    {
        const double x = b.x + Rand(95, i) * b.w, y = b.y + Rand(96, i) * b.h;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x - 5, y + 14);
    }
    SetColor(cr, Hex(0xB8C8E8), 0.7);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
}

void Lightning(cairo_t* cr, double x, double y)
{
    Polygon(cr,
            {x, y, x + 16, y, x + 6, y + 30, x + 18, y + 30, x - 6, y + 74, x + 2, y + 40, x - 10, y + 40});
    FillInk(cr, Hex(0xFFF07A), 1.5);
}

void Bunting(cairo_t* cr, double x0, double x1, double y, double sag)
{
    cairo_move_to(cr, x0, y);
    cairo_curve_to(cr, x0 + (x1 - x0) / 3, y + sag, x1 - (x1 - x0) / 3, y + sag, x1, y);
    StrokeInk(cr, 1.5);
    const Rgb colours[] = {Palette::Red, Palette::Gold, Hex(0x4A8FE0), Hex(0x5DBB4A)};
    for (int i = 1; i < 14; ++i)
    {
        const double t = i / 14.0, x = x0 + (x1 - x0) * t, yy = y + sag * 0.75 * 4 * t * (1 - t);
        Polygon(cr, {x - 8, yy, x + 8, yy, x, yy + 16});
        FillInk(cr, colours[i % 4], 1);
    }
}

// The empty form a text is laid over.
void DrawVoice(cairo_t* cr, const ComixBalloon& balloon, const Voice& v)
{
    const Box& t = balloon.text;
    const double padX = 10, padY = 7;
    const double x = t.x - padX, y = t.y - padY, w = t.w + 2 * padX, h = t.h + 2 * padY;
    const double cx = x + w / 2, cy = y + h / 2;
    switch (v.kind)
    {
    case Speech::Caption:
        cairo_rectangle(cr, x, y, w, h);
        FillInk(cr, kCaption, 2.5);
        return;
    case Speech::Plate:
        RoundRect(cr, x, y - 1, w, h + 2, 6);
        FillInk(cr, Palette::Paper, 2);
        Ellipse(cr, x + 6, cy, 2, 2);
        FillOnly(cr, Palette::WoodDark);
        Ellipse(cr, x + w - 6, cy, 2, 2);
        FillOnly(cr, Palette::WoodDark);
        return;
    case Speech::Thought:
    {
        RoundRect(cr, x, y, w, h, std::min(w, h) / 2);
        FillInk(cr, Palette::White, 2.5);
        // The bubbles rise from the thinker to the balloon, all of them outside it: they start
        // past the box around the balloon on the way to the tail's point.
        const double dx = v.tailX - cx, dy = v.tailY - cy;
        const double edge = std::min(dx != 0 ? w / 2 / std::abs(dx) : 1e9, dy != 0 ? h / 2 / std::abs(dy) : 1e9);
        if (edge >= 1)
            return;
        for (int i = 0; i < 3; ++i)
        {
            const double k = edge + (1 - edge) * (0.2 + 0.35 * i);
            Ellipse(cr, cx + dx * k, cy + dy * k, 7 - i * 1.6, 7 - i * 1.6);
            FillInk(cr, Palette::White, 2);
        }
        return;
    }
    case Speech::Balloon:
        break;
    }
    // The tail leaves the balloon's edge nearest the speaker and points at him.
    const double bx = std::clamp(v.tailX, x + 16, x + w - 16);
    const double by = v.tailY > y + h ? y + h - 2 : v.tailY < y ? y + 2 : cy;
    const double side = std::abs(v.tailY - cy) > h / 2 ? 12 : 0;
    for (int pass = 0; pass < 2; ++pass)
    {
        Polygon(cr, {bx - 9, by, v.tailX, v.tailY, bx + 9 + side * 0.2, by});
        if (pass == 0)
            FillInk(cr, Palette::White, 2.5);
        RoundRect(cr, x, y, w, h, std::min(18.0, h / 2));
        if (pass == 0)
            FillInk(cr, Palette::White, 2.5);
        else
        {
            // The tail's root is covered by the balloon, whose outline it breaks.
            cairo_new_path(cr);
            RoundRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, std::min(16.5, h / 2 - 1.5));
            FillOnly(cr, Palette::White);
            Polygon(cr, {bx - 7, by, v.tailX - (v.tailX - bx) * 0.15, v.tailY - (v.tailY - by) * 0.15, bx + 7,
                         by});
            FillOnly(cr, Palette::White);
        }
    }
}

// The last page's sign: a board on a post, turned about the text's point.
void DrawSign(cairo_t* cr, const ComixBalloon& balloon)
{
    const double cx = balloon.text.x, cy = balloon.text.y;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    RoundRect(cr, -6, 10, 12, 120, 3);
    FillInk(cr, Palette::WoodDark, 2);
    cairo_rotate(cr, balloon.angle);
    RoundRect(cr, -79, -21, 158, 42, 6);
    FillInk(cr, Palette::Wood, 3);
    RoundRect(cr, -74, -16, 148, 32, 4);
    FillInk(cr, Hex(0xF2DFB4), 1.5);
    for (double x : {-68.0, 68.0})
    {
        Ellipse(cr, x, 0, 2.2, 2.2);
        FillOnly(cr, Palette::WoodDark);
    }
    cairo_restore(cr);
}

void Page1(cairo_t* cr)
{
    const Box top{kGutter, kGutter, 800 - 2 * kGutter, 270};
    const Box left{kGutter, 290, 370, 300}, right{390, 290, 400, 300};
    // The country road to the farm gate; Grandpa waves from the gate.
    cairo_save(cr);
    Panel(cr, top);
    Meadow(cr, top, 150, Hex(0x7FC4EE), Hex(0xE6F5FB), Palette::Grass);
    cairo_move_to(cr, 0, 280);
    cairo_curve_to(cr, 200, 220, 420, 250, 800, 200);
    SetColor(cr, Hex(0xD8B98A));
    cairo_set_line_width(cr, 40);
    cairo_stroke(cr);
    House(cr, 660, 70, 110, 95, Hex(0xE3CFA2), Palette::Roof);
    Fence(cr, 560, 790, 190, 26);
    Tree(cr, 520, 180, 120, Hex(0x4F9A3A));
    // The signpost by the road.
    RoundRect(cr, 296, 150, 8, 90, 2);
    FillInk(cr, Palette::WoodDark, 1.5);
    RoundRect(cr, 240, 140, 120, 30, 4);
    FillInk(cr, Palette::Wood, 2);
    Label(cr, "HOLLOWMERE", 300, 155, 14, Palette::Paper, true, 0);
    Person(cr, Art::Person::Girl, 200, 262, 1.6, View::FrontLeft, 0.3, -0.3, Hold::None, Hold::Basket);
    Person(cr, Art::Person::Grand, 640, 236, 1.35, View::FrontLeft, 0.1, 2.6);
    cairo_restore(cr);
    PanelBorder(cr, top);
    // The farm as she sees it: bare fields, a broken fence, no animals.
    cairo_save(cr);
    Panel(cr, left);
    Meadow(cr, left, 400, Hex(0x9FB8C8), Hex(0xDDE6EA), Hex(0xA9B06A));
    for (int i = 0; i < 4; ++i)
    {
        RoundRect(cr, 40 + i * 80, 440, 70, 26, 6);
        FillInk(cr, Hex(0x8E6A42), 1.5);
    }
    // The broken fence: wooden posts, two of them leaning, one rail still up and one fallen.
    for (int i = 0; i < 5; ++i)
    {
        const double x = 232.0 + i * 28, lean = i == 1 ? -0.25 : i == 3 ? 0.2 : 0.0;
        cairo_save(cr);
        cairo_translate(cr, x, 520);
        cairo_rotate(cr, lean);
        RoundRect(cr, -4, -44 + (i % 2) * 8, 8, 44 - (i % 2) * 8, 2);
        FillInk(cr, Palette::Wood, 1.4);
        cairo_restore(cr);
    }
    RoundRect(cr, 228, 486, 64, 6, 2);
    FillInk(cr, Palette::Wood, 1.2);
    cairo_save(cr);
    cairo_translate(cr, 300, 512);
    cairo_rotate(cr, 0.18);
    RoundRect(cr, 0, 0, 60, 6, 2);
    FillInk(cr, Palette::WoodDark, 1.2);
    cairo_restore(cr);
    Barn(cr, 230, 340, 110, 90);
    PersonRight(cr, Art::Person::Girl, 250, 585, 1.1, View::BackLeft);
    cairo_restore(cr);
    PanelBorder(cr, left);
    // Grandpa on his bench, rubbing his back.
    cairo_save(cr);
    Panel(cr, right);
    Meadow(cr, right, 470, Hex(0xB9DDF0), Hex(0xEEF6FA), Palette::Grass);
    House(cr, 600, 380, 170, 140, Hex(0xE3CFA2), Palette::Roof);
    RoundRect(cr, 450, 520, 150, 14, 4);
    FillInk(cr, Palette::Wood, 2);
    for (double x : {460.0, 580.0})
    {
        RoundRect(cr, x, 532, 10, 40, 2);
        FillInk(cr, Palette::WoodDark, 1.5);
    }
    Person(cr, Art::Person::Grand, 520, 560, 1.5, View::Front, -0.6, 0.4);
    Person(cr, Art::Person::Girl, 700, 585, 1.2, View::FrontLeft, 0.2, 0.2);
    cairo_restore(cr);
    PanelBorder(cr, right);
}

void Page2(cairo_t* cr)
{
    const Box top{kGutter, kGutter, 800 - 2 * kGutter, 280};
    const Box left{kGutter, 300, 385, 290}, right{405, 300, 385, 290};
    // Morning: she rolls up her sleeves.
    cairo_save(cr);
    Panel(cr, top);
    Meadow(cr, top, 190, Hex(0xF6C48A), Hex(0xFCEBD0), Palette::Grass);
    Ellipse(cr, 120, 150, 50, 50);
    FillOnly(cr, Hex(0xFFD84A));
    Hill(cr, 800, 290, 200, 14, 1.4, Hex(0x86BD52));
    House(cr, 620, 110, 120, 100, Hex(0xE3CFA2), Palette::Roof);
    Person(cr, Art::Person::Girl, 400, 282, 1.75, View::Front, 0.4, 2.2, Hold::None, Hold::Hoe);
    Person(cr, Art::Person::Grand, 250, 282, 1.4, View::FrontLeft, 0.2, 0.3);
    cairo_restore(cr);
    PanelBorder(cr, top);
    // Grandpa shows her the pumpkins and the well.
    cairo_save(cr);
    Panel(cr, left);
    Meadow(cr, left, 380, Hex(0x8FD0F2), Hex(0xE6F5FB), Palette::Grass);
    for (int i = 0; i < 3; ++i)
    {
        RoundRect(cr, 150 + i * 70, 470, 60, 30, 6);
        FillInk(cr, Palette::Soil, 1.5);
    }
    Pumpkins(cr, 160, 458, 5, 34);
    Well(cr, 320, 450, 58);
    Person(cr, Art::Person::Grand, 90, 585, 1.45, View::Front, 0.2, 2.0);
    cairo_restore(cr);
    PanelBorder(cr, left);
    // The bike with its basket of pumpkins.
    cairo_save(cr);
    Panel(cr, right);
    Meadow(cr, right, 420, Hex(0x8FD0F2), Hex(0xE6F5FB), Palette::Grass);
    cairo_move_to(cr, 405, 560);
    cairo_curve_to(cr, 550, 520, 650, 540, 800, 500);
    SetColor(cr, Hex(0xD8B98A));
    cairo_set_line_width(cr, 36);
    cairo_stroke(cr);
    Bike(cr, 430, 360, 140);
    Pumpkins(cr, 522, 344, 2, 24);
    PersonRight(cr, Art::Person::Girl, 700, 585, 1.4, View::FrontLeft, 0.2, 0.4, Hold::None, Hold::Pumpkin);
    cairo_restore(cr);
    PanelBorder(cr, right);
}

void Page3(cairo_t* cr)
{
    const Box top{kGutter, kGutter, 800 - 2 * kGutter, 300};
    const Box bottom{kGutter, 320, 800 - 2 * kGutter, 270};
    // Tall grass, and no gosling to be seen... but for a tail here and a beak there.
    cairo_save(cr);
    Panel(cr, top);
    Meadow(cr, top, 130, Hex(0x8FD0F2), Hex(0xE6F5FB), Hex(0x8CC357));
    for (int i = 0; i < 7; ++i)
        Animal(cr, i % 3 == 0 ? "goose" : "gosling", 40 + i * 80, 175 + (i % 2) * 40, 56, 50, i % 2 == 1);
    for (int i = 0; i < 40; ++i)
    {
        const double x = 20 + i * 15, base = 300;
        Polygon(cr, {x, base, x + 6 + (i % 3) * 2, 160.0 + (i * 37) % 60, x + 12, base});
        FillInk(cr, i % 2 ? Hex(0x6FA83E) : Hex(0x5C9A33), 1);
    }
    Person(cr, Art::Person::Girl, 700, 302, 1.45, View::FrontLeft, -0.4, 2.4);
    cairo_restore(cr);
    PanelBorder(cr, top);
    // Grandpa with his pocket watch: find them before the time is up.
    cairo_save(cr);
    Panel(cr, bottom);
    Meadow(cr, bottom, 420, Hex(0x8FD0F2), Hex(0xE6F5FB), Palette::Grass);
    PersonRight(cr, Art::Person::Grand, 130, 585, 1.4, View::FrontLeft, 0.3, 1.6);
    const double wx = 250, wy = 470; // his pocket watch
    Ellipse(cr, wx, wy, 26, 26);
    FillInk(cr, Palette::Gold, 2.5);
    Ellipse(cr, wx, wy, 20, 20);
    FillInk(cr, Palette::White, 1.5);
    cairo_move_to(cr, wx, wy);
    cairo_line_to(cr, wx, wy - 16);
    cairo_move_to(cr, wx, wy);
    cairo_line_to(cr, wx + 12, wy + 4);
    StrokeInk(cr, 2);
    for (int i = 0; i < 4; ++i)
    {
        const double x = 380 + i * 100;
        Animal(cr, "gosling", x + 10, 470, 50, 44, i % 2 == 0);
        for (int k = 0; k < 4; ++k)
        {
            Ellipse(cr, x + k * 22, 520, 22, 18);
            FillInk(cr, Hex(0x4F9A3A), 2);
        }
    }
    cairo_save(cr);
    cairo_translate(cr, 500, 470);
    Polygon(cr, {0, 0, 0, 34, 8, 26, 14, 38, 20, 36, 14, 24, 24, 24});
    FillInk(cr, Palette::White, 2);
    cairo_restore(cr);
    cairo_restore(cr);
    PanelBorder(cr, bottom);
}

void Page4(cairo_t* cr)
{
    const Box top{kGutter, kGutter, 800 - 2 * kGutter, 290};
    const Box left{kGutter, 310, 385, 280}, right{405, 310, 385, 280};
    // A stormy night: a big shape at the gate.
    cairo_save(cr);
    Panel(cr, top);
    Meadow(cr, top, 200, Hex(0x1E2A55), Hex(0x44507A), Hex(0x2F5A3A));
    Lightning(cr, 280, 20);
    Fence(cr, 20, 380, 270, 30);
    Fence(cr, 560, 790, 270, 30);
    Animal(cr, "bull", 380, 120, 190, 160);
    PersonRight(cr, Art::Person::Girl, 700, 290, 1.25, View::FrontLeft, -0.3, 2.6);
    Rain(cr, top);
    cairo_restore(cr);
    PanelBorder(cr, top);
    // Grandpa knows the bull.
    cairo_save(cr);
    Panel(cr, left);
    Meadow(cr, left, 440, Hex(0x8FD0F2), Hex(0xE6F5FB), Palette::Grass);
    Person(cr, Art::Person::Grand, 90, 585, 1.35, View::FrontLeft, 0.2, 1.9);
    Animal(cr, "bull", 180, 420, 190, 160);
    cairo_restore(cr);
    PanelBorder(cr, left);
    // The bull carries the heavy load for her.
    cairo_save(cr);
    Panel(cr, right);
    Meadow(cr, right, 440, Hex(0x8FD0F2), Hex(0xE6F5FB), Palette::Grass);
    Animal(cr, "bull", 430, 420, 180, 150, true);
    for (int i = 0; i < 3; ++i)
        DrawItem(cr, i == 1 ? "hay" : "grain", 478 + i * 36, 446 - (i % 2) * 8, 42);
    Person(cr, Art::Person::Girl, 690, 585, 1.3, View::FrontLeft, 0.3, 2.2);
    cairo_restore(cr);
    PanelBorder(cr, right);
}

void Page5(cairo_t* cr)
{
    const Box top{kGutter, kGutter, 800 - 2 * kGutter, 290};
    const Box left{kGutter, 310, 385, 280}, right{405, 310, 385, 280};
    // Marta comes down the road with her basket.
    cairo_save(cr);
    Panel(cr, top);
    Meadow(cr, top, 170, Hex(0x8FD0F2), Hex(0xE6F5FB), Palette::Grass);
    cairo_move_to(cr, 800, 200);
    cairo_curve_to(cr, 600, 230, 400, 300, 300, 300);
    SetColor(cr, Hex(0xD8B98A));
    cairo_set_line_width(cr, 50);
    cairo_stroke(cr);
    for (int i = 0; i < 4; ++i)
        Tree(cr, 60 + i * 70, 210, 90, Hex(0x4F9A3A));
    Person(cr, Art::Person::Marta, 560, 292, 1.5, View::FrontLeft, 0.3, 0.1, Hold::None, Hold::Basket);
    DrawItem(cr, "bread", 531, 222, 30);
    Person(cr, Art::Person::Girl, 330, 292, 1.3, View::Front, 2.5, 0.2);
    cairo_restore(cr);
    PanelBorder(cr, top);
    // Grandpa points at the empty hill: a windmill would grind the flour.
    cairo_save(cr);
    Panel(cr, left);
    Meadow(cr, left, 440, Hex(0x8FD0F2), Hex(0xE6F5FB), Palette::Grass);
    // The windmill that is not there yet, drawn faintly as Grandpa sees it.
    cairo_push_group(cr);
    Windmill(cr, 290, 430, 110);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.45);
    DrawItem(cr, "grain", 180, 530, 44);
    PersonRight(cr, Art::Person::Grand, 100, 585, 1.4, View::FrontLeft, 0.2, 2.3);
    cairo_restore(cr);
    PanelBorder(cr, left);
    // The girl dreams of the bakery.
    cairo_save(cr);
    Panel(cr, right);
    Meadow(cr, right, 440, Hex(0x8FD0F2), Hex(0xE6F5FB), Palette::Grass);
    DrawBuildingIcon(cr, "bakery", 590, 400, 120, 110);
    Person(cr, Art::Person::Girl, 500, 585, 1.35, View::FrontLeft, 0.1, 2.4);
    Person(cr, Art::Person::Marta, 740, 585, 1.25, View::FrontLeft, 0.2, 0.2);
    cairo_restore(cr);
    PanelBorder(cr, right);
}

void Page6(cairo_t* cr)
{
    const Box all{kGutter, kGutter, 800 - 2 * kGutter, 580};
    cairo_save(cr);
    Panel(cr, all);
    Meadow(cr, all, 250, Hex(0x7FC4EE), Hex(0xE6F5FB), Palette::Grass);
    Windmill(cr, 560, 150, 140);
    Barn(cr, 640, 170, 130, 110);
    House(cr, 300, 160, 140, 110, Hex(0xF2DDB0), Palette::Roof);
    Bunting(cr, 10, 400, 96, 40);
    Bunting(cr, 400, 790, 96, 40);
    // The banner over the fair.
    RoundRect(cr, 400, 40, 169, 40, 6);
    FillInk(cr, Palette::Red, 2.5);
    Fence(cr, 20, 780, 380, 28);
    // Everyone is there: Grandpa, Marta, the girl, and the animals she raised.
    Person(cr, Art::Person::Grand, 82, 330, 1.5, View::Front, 0.3, 2.7);
    Person(cr, Art::Person::Marta, 218, 345, 1.35, View::Front, 2.6, 0.2, Hold::None, Hold::Basket);
    Person(cr, Art::Person::Girl, 380, 470, 1.8, View::Front, 2.8, 2.8);
    Animal(cr, "cow", 560, 380, 140, 110);
    Animal(cr, "sheep", 120, 440, 110, 90, true);
    Animal(cr, "goose", 40, 500, 70, 64);
    Animal(cr, "goat", 650, 480, 100, 90, true);
    Animal(cr, "turkey", 250, 500, 80, 76);
    Animal(cr, "bull", 520, 470, 120, 100);
    for (int i = 0; i < 6; ++i)
    {
        Star(cr, 60 + i * 130, 24 + (i % 2) * 26, 8, 3.5);
        FillInk(cr, Hex(0xFFE14A), 1);
    }
    cairo_restore(cr);
    PanelBorder(cr, all);
}

// Who speaks each text of a page, in the order of the page's texts.
Voice VoiceOf(int part, int index)
{
    static const Voice kVoices[6][5] = {
        {{Speech::Caption},
         {Speech::Balloon, 640, 120},
         {Speech::Thought, 235, 470},
         {Speech::Balloon, 530, 430}},
        {{Speech::Caption},
         {Speech::Balloon, 420, 150},
         {Speech::Balloon, 110, 420},
         {Speech::Balloon, 700, 440},
         {Speech::Caption}},
        {{Speech::Balloon, 700, 160}, {Speech::Balloon, 140, 430}},
        {{Speech::Caption},
         {Speech::Balloon, 690, 170},
         {Speech::Balloon, 100, 430},
         {Speech::Balloon, 690, 440}},
        {{Speech::Caption},
         {Speech::Balloon, 565, 140},
         {Speech::Balloon, 110, 430},
         {Speech::Balloon, 520, 440}},
        {{Speech::Plate}, {Speech::Plate}, {Speech::Plate}, {Speech::Caption}},
    };
    if (part < 0 || part > 5 || index < 0 || index > 4)
        return {};
    return kVoices[part][index];
}

} // namespace

bool DrawComixPage(cairo_t* cr, int width, int height, int part, const std::vector<ComixBalloon>& balloons)
{
    if (part < 0 || part > 5)
        return false;
    cairo_rectangle(cr, 0, 0, width, height);
    FillOnly(cr, kPage);
    using PageFn = void (*)(cairo_t*);
    static const PageFn kPages[] = {Page1, Page2, Page3, Page4, Page5, Page6};
    cairo_save(cr);
    kPages[part](cr);
    cairo_restore(cr);
    for (std::size_t i = 0; i < balloons.size(); ++i)
    {
        cairo_save(cr);
        if (balloons[i].text.w <= 0)
            DrawSign(cr, balloons[i]);
        else
            DrawVoice(cr, balloons[i], VoiceOf(part, static_cast<int>(i)));
        cairo_restore(cr);
    }
    return true;
}

} // namespace Art

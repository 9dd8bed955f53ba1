// The level map's background with its road, the shop's frame, and the pieces the small scenes
// of the briefings and help pages are made of: people in a pose, cursors, need bubbles, marks
// and the backdrop cards.
#include "tools/hm-content/ArtScreens.h"

#include "engine/effects/NaturalCubicSpline.h"
#include "tools/contentlib/MapRoad.h"
#include "tools/hm-content/ArtFamilies.h"
#include "tools/hm-content/ArtPeople.h"
#include "tools/hm-content/ArtScenery.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace Art
{

namespace
{

constexpr double kRoadWidth = 22;      // the sand of the road; its edge is drawn 3 pixels wider
constexpr double kRoadClearance = 34;  // no tree or house stands nearer the road's middle
constexpr double kPadRadius = 14;      // the stone every level point stands on
// Each random use takes its own offset from this seed, +0 to +3 for the patches, +4 and +5 for the
// pebbles, +6 to +9 for the scenery, so that position, size and kind do not follow one another.
// Changing the seed rearranges the whole map, not just the trees.
constexpr std::uint32_t kMapSeed = 59; // the scattered scenery of the map

// Splits at commas and skips empty pieces, so "1,,2" gives two numbers and whatever follows a gap
// moves up one place. A piece that is not a number still counts, as 0, because that is what atof
// returns for it.
std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> out;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, ','))
        if (!item.empty())
            out.push_back(std::atof(item.c_str()));
    return out;
}

// The value of "name=..." among the words, or "".
std::string Named(const Words& words, const std::string& name)
{
    // Searching backwards from position 0 can match only at the very start of the word, so this is
    // a prefix test. The first matching word wins.
    for (const std::string& w : words)
        if (w.rfind(name + "=", 0) == 0)
            return w.substr(name.size() + 1);
    return {};
}

// Shortest distance from a point to the line of segments. A line with fewer than two points has no
// segment and gives 1e9, so a map without a road keeps nothing away from it.
double DistanceToPolyline(double x, double y, const std::vector<FPoint>& line)
{
    double best = 1e9;
    for (std::size_t i = 1; i < line.size(); ++i)
    {
        const double ax = line[i - 1].x, ay = line[i - 1].y, bx = line[i].x, by = line[i].y;
        // len is the squared length of the segment, which is what the projection below divides by.
        const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
        // t is how far along the segment the nearest point lies. For a segment from (0, 0) to (10,
        // 0), the point (5, 3) gives 50 / 100 = 0.5 and distance 3. Two equal neighbouring points
        // would divide by zero, so they use t = 0.
        double t = len > 0 ? ((x - ax) * dx + (y - ay) * dy) / len : 0;
        // Without the clamp the distance would be to the endless line: (14, 3) gives t = 1.4,
        // which becomes 1, and the distance is 5 to the end point instead of 3.
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
    }
    return best;
}

// Tests a point against the boxes, each grown by the margin on all four sides. The comparisons are
// strict, so a point exactly on the grown edge counts as outside.
bool InBoxes(double x, double y, double margin, const std::vector<Box>& boxes)
{
    for (const Box& b : boxes)
        if (x > b.x - margin && x < b.x + b.w + margin && y > b.y - margin && y < b.y + b.h + margin)
            return true;
    return false;
}

void Pond(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    // The grassy bank goes under the water. It is 3 lower and 3 taller in radius, so it is level
    // with the pond at the top and shows 6 pixels below it.
    Ellipse(cr, cx, cy + 3, rx + 4, ry + 3);
    FillOnly(cr, Hex(0x6E9B3C));
    Ellipse(cr, cx, cy, rx, ry);
    FillInk(cr, Palette::Water, 2.5);
    Ellipse(cr, cx - rx * 0.2, cy - ry * 0.25, rx * 0.45, ry * 0.3);
    FillOnly(cr, Shade(Palette::Water, 1.25), 0.7);
    for (int i = 0; i < 3; ++i)
    {
        Ellipse(cr, cx + rx * (0.3 - 0.25 * i), cy + ry * (0.35 - 0.3 * (i % 2)), rx * 0.12, ry * 0.1);
        FillInk(cr, Hex(0x5FAE45), 1);
    }
}

void Shrub(cairo_t* cr, double x, double y, double r, std::uint32_t seed)
{
    // The first pass strokes all three blobs and the second fills them, which covers the ink lines
    // inside the shrub and leaves one outline around the whole. Both passes must compute the same
    // offsets, so Rand is called with the same arguments in each.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 3; ++i)
        {
            const double ox = (i - 1) * r * 0.7, oy = (i == 1 ? -r * 0.35 : 0) + Rand(seed, i) * r * 0.2;
            Ellipse(cr, x + ox, y + oy, r * 0.62, r * 0.55);
            if (pass == 0)
            {
                SetColor(cr, Palette::Ink);
                cairo_set_line_width(cr, 2.2);
                cairo_stroke(cr);
            }
            else
                FillOnly(cr, i == 1 ? Hex(0x5FAE45) : Hex(0x4F9A3A));
        }
}

// The level map: meadow, a pond and a stream, the road along the spline through the road's
// control points, a stone under every level point, and trees, shrubs and houses away from the
// road, the item cells and the buttons.
bool MapBack(cairo_t* cr, double w, double h, const Words& words)
{
    const std::vector<double> control = Numbers(Named(words, "road"));
    const std::vector<double> clearRects = Numbers(Named(words, "clear"));
    std::vector<Content::RoadPoint> points;
    // The numbers are read as x, y pairs and cut to whole pixels. An odd number left at the end is
    // dropped.
    for (std::size_t i = 0; i + 1 < control.size(); i += 2)
        points.push_back({static_cast<int>(control[i]), static_cast<int>(control[i + 1])});
    std::vector<Box> clear;
    // Each box takes four numbers, x, y, width and height, and an incomplete group at the end is
    // ignored.
    for (std::size_t i = 0; i + 3 < clearRects.size(); i += 4)
        clear.push_back({clearRects[i], clearRects[i + 1], clearRects[i + 2], clearRects[i + 3]});
    NaturalCubicSpline spline;
    Content::BuildRoad(points, spline);
    std::vector<FPoint> road;
    for (int i = 0; i < spline.GetSamples().Count(); ++i)
        road.push_back(spline.GetSamples()[i]);
    // The level points are asked for only when the spline has samples. With no road there are no
    // stones either, but the rest of the map is still drawn.
    const std::vector<FPoint> levels =
        road.empty() ? std::vector<FPoint>() : Content::LevelPointsAlong(spline);

    // Meadow with lighter and darker patches.
    cairo_rectangle(cr, 0, 0, w, h);
    FillOnly(cr, Hex(0x9ACD62));
    for (int i = 0; i < 14; ++i)
    {
        Ellipse(cr, Rand(kMapSeed, i) * w, Rand(kMapSeed + 1, i) * h, 50 + Rand(kMapSeed + 2, i) * 70,
                24 + Rand(kMapSeed + 3, i) * 30);
        FillOnly(cr, i % 2 ? Hex(0x8CC357) : Hex(0xA8D66E), 0.8);
    }
    // A stream down from the hills at the top right, and the pond in the middle of the map.
    cairo_move_to(cr, 810, 250);
    cairo_curve_to(cr, 700, 270, 690, 340, 560, 380);
    cairo_curve_to(cr, 480, 400, 460, 390, 420, 392);
    SetColor(cr, Palette::Ink);
    cairo_set_line_width(cr, 15);
    // The path is kept for a second, narrower stroke: 15 pixels of ink under 11 of water leave a 2
    // pixel bank on each side.
    cairo_stroke_preserve(cr);
    SetColor(cr, Palette::Water);
    cairo_set_line_width(cr, 11);
    cairo_stroke(cr);
    // Drawn after the stream so that it hides the stream's blunt end at (420, 392), which lies
    // inside the pond, whose right edge is at 380 + 62 = 442.
    Pond(cr, 380, 390, 62, 26);
    // Fields in rows at the top, behind the item cells.
    for (int i = 0; i < 5; ++i)
    {
        // Five fields 140 wide at a step of 160 start at 20, 180, 340, 500 and 660, so the last
        // one ends at 800.
        const double x = 20 + i * 160, y = 6;
        RoundRect(cr, x, y, 140, 28, 6);
        FillInk(cr, i % 2 ? Hex(0xE2C46A) : Hex(0xB9D77A), 1.5);
        for (double fx = x + 8; fx < x + 136; fx += 10)
        {
            cairo_move_to(cr, fx, y + 4);
            cairo_line_to(cr, fx, y + 24);
        }
        SetColor(cr, Shade(i % 2 ? Hex(0xE2C46A) : Hex(0xB9D77A), 0.8));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }

    // The road: an edge, the sand, and a few pebbles along its middle.
    if (!road.empty())
    {
        // The whole road is stroked in the edge colour before any sand goes down. Where the road
        // bends close to itself, the sand of one stretch then covers the edge of the other and the
        // two join.
        for (int pass = 0; pass < 2; ++pass)
        {
            cairo_move_to(cr, road[0].x, road[0].y);
            for (const FPoint& p : road)
                cairo_line_to(cr, p.x, p.y);
            SetColor(cr, pass == 0 ? Hex(0x8B6A3F) : Hex(0xE2C79A));
            cairo_set_line_width(cr, pass == 0 ? kRoadWidth + 6 : kRoadWidth);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        }
        // Every eleventh sample from the sixth on gets a pebble, shifted off the middle by the two
        // random terms so that they do not form a dotted line.
        for (std::size_t i = 5; i < road.size(); i += 11)
        {
            Ellipse(cr, road[i].x + (Rand(kMapSeed + 4, static_cast<int>(i)) - 0.5) * 8,
                    road[i].y + (Rand(kMapSeed + 5, static_cast<int>(i)) - 0.5) * 8, 2.2, 1.6);
            FillOnly(cr, Hex(0xC4A06C));
        }
    }
    for (std::size_t i = 0; i < levels.size(); ++i)
    {
        Ellipse(cr, levels[i].x, levels[i].y + 2, kPadRadius, kPadRadius * 0.75);
        // Counting from 1, every fifth level has a pink stone: i = 4 is level 5, i = 9 is level
        // 10.
        FillInk(cr, (i + 1) % 5 == 0 ? Hex(0xE9C7E6) : Hex(0xD8D2C4), 1.5);
    }

    // Scenery where there is room: away from the road, the pond, the cells and the buttons.
    std::vector<Box> taken = clear;
    taken.push_back({300, 350, 160, 80}); // the pond
    int placed = 0;
    // There are at most 900 tries for 70 pieces, so a map with little free room ends with fewer
    // pieces instead of looping on.
    for (int i = 0; i < 900 && placed < 70; ++i)
    {
        // The point (x, y) is the foot of the piece, which is drawn upwards from it. Starting at y
        // = 40 keeps the feet below the rows of fields, which end at 34.
        const double x = 10 + Rand(kMapSeed + 6, i) * (w - 20), y = 40 + Rand(kMapSeed + 7, i) * (h - 50);
        const double size = 24 + Rand(kMapSeed + 8, i) * 22;
        // Both tests use a point 0.4 of the size above the foot, near the middle of the piece, and
        // larger pieces need more room: a size of 30 must stay 34 + 12 = 46 pixels from the road's
        // middle and 15 outside each taken box.
        if (DistanceToPolyline(x, y - size * 0.4, road) < kRoadClearance + size * 0.4 ||
            InBoxes(x, y - size * 0.4, size * 0.5, taken))
            continue;
        // Of the ten kinds, 0 to 4 are trees, 5 to 7 shrubs, 8 a house and 9 a barn, which keeps
        // buildings rare.
        const int kind = static_cast<int>(Rand(kMapSeed + 9, i) * 10);
        if (kind < 5)
            Tree(cr, x, y, size, kind % 2 ? Hex(0x4F9A3A) : Hex(0x5DA844));
        else if (kind < 8)
            Shrub(cr, x, y - 6, size * 0.35, kMapSeed + static_cast<std::uint32_t>(i));
        else if (kind == 8)
            House(cr, x - size * 0.5, y - size * 0.8, size, size * 0.8, Hex(0xF2DDB0), Palette::Roof);
        else
            Barn(cr, x - size * 0.5, y - size * 0.9, size, size * 0.9);
        // A placed piece blocks its own square for the later tries. At (100, 200) with size 30
        // that is x from 85 to 115 and y from 170 to 200.
        taken.push_back({x - size * 0.5, y - size, size, size});
        ++placed;
    }
    return true;
}

// Fills a rectangle with wood and draws the seams between boards, every 24 pixels down when the
// boards lie across, otherwise every 28 pixels along. All seams gather in one path and are stroked
// once at the end.
void Planks(cairo_t* cr, double x, double y, double w, double h, Rgb wood, bool across)
{
    cairo_rectangle(cr, x, y, w, h);
    FillOnly(cr, wood);
    SetColor(cr, Shade(wood, 0.8));
    cairo_set_line_width(cr, 2);
    if (across)
        for (double yy = y + 24; yy < y + h; yy += 24)
        {
            cairo_move_to(cr, x, yy);
            cairo_line_to(cr, x + w, yy);
        }
    else
        for (double xx = x + 28; xx < x + w; xx += 28)
        {
            cairo_move_to(cr, xx, y);
            cairo_line_to(cr, xx, y + h);
        }
    cairo_stroke(cr);
}

// The shop's frame: a wooden shop front around an open window (the preview homestead or the
// sell table shows through it), two shelves the buy lists scroll on, the title board and the
// board under the parameters.
bool ShopFrame(cairo_t* cr, double w, double h, const Words& words)
{
    // The second word is the window as "x,y,w,h". Any other count of numbers is refused before
    // anything is painted. Only the window and its frame follow these values; the shelves, boards
    // and pots have fixed places.
    const std::vector<double> hole = Numbers(Word(words, 1));
    if (hole.size() != 4)
        return false;
    const double hx = hole[0], hy = hole[1], hw = hole[2], hh = hole[3];
    Planks(cr, 0, 0, w, h, Hex(0xC9965E), false);
    // The two shelves behind the buy lists.
    for (double x : {28.0, 667.0})
    {
        RoundRect(cr, x, 48, 104, 448, 8);
        FillInk(cr, Hex(0x8A5A30), 2.5);
        // The shelf's boards are set 4 pixels inside the darker box, which stays visible as a rim.
        Planks(cr, x + 4, 52, 96, 440, Hex(0x9C6A3A), true);
    }
    // The window frame round the open middle.
    RoundRect(cr, hx - 12, hy - 12, hw + 24, hh + 24, 10);
    FillInk(cr, Hex(0x7C5128), 3);
    RoundRect(cr, hx - 5, hy - 5, hw + 10, hh + 10, 4);
    FillInk(cr, Hex(0xE9D2A5), 2);
    // The title board hangs above the window.
    for (double x : {300.0, 500.0})
    {
        // The cords run down to y = 22 while the title board starts at 14. The board is drawn
        // after them and hides their lower ends.
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x, 22);
        SetColor(cr, Hex(0x6E4A22));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    RoundRect(cr, 250, 14, 300, 48, 10);
    FillInk(cr, Palette::Wood, 2.5);
    // The parameter board below it.
    RoundRect(cr, 270, 486, 260, 110, 12);
    FillInk(cr, Hex(0x8A5A30), 2.5);
    RoundRect(cr, 278, 512, 244, 80, 8);
    FillInk(cr, Palette::Paper, 1.5);
    // The two lines split the paper, which runs from 512 to 592, into three rows.
    for (double y : {537.0, 562.0})
    {
        cairo_move_to(cr, 284, y);
        cairo_line_to(cr, 516, y);
    }
    SetColor(cr, Hex(0xD9C59A));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Flower pots on the sill for colour.
    for (double x : {150.0, 230.0})
    {
        Polygon(cr, {x - 14, 500, x + 14, 500, x + 10, 524, x - 10, 524});
        FillInk(cr, Hex(0xC4503A), 1.5);
        for (int i = 0; i < 3; ++i)
        {
            Ellipse(cr, x - 9 + i * 9, 492 - (i == 1 ? 6 : 0), 6, 6);
            FillInk(cr, i == 1 ? Hex(0xF06A8A) : Hex(0xFFD84A), 1.2);
        }
    }
    // The window stays open.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, hx, hy, hw, hh);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    return true;
}

// An empty or unknown name means an empty hand, not an error.
Hold HoldOf(const std::string& name)
{
    static const std::pair<const char*, Hold> kHolds[] = {
        {"bucket", Hold::Bucket},    {"pumpkin", Hold::Pumpkin},   {"hoe", Hold::Hoe},
        {"spray", Hold::Spray},      {"scissors", Hold::Scissors}, {"razor", Hold::Razor},
        {"basket", Hold::Basket},    {"scythe", Hold::Scythe},     {"hay", Hold::Hay},
        {"seedling", Hold::Seedling}};
    for (const auto& [n, hold] : kHolds)
        if (name == n)
            return hold;
    return Hold::None;
}

// Any other name, the empty one included, gives the front view. There are no names for views to
// the right; in a vignette the "flip" word mirrors a left one.
View ViewOf(const std::string& name)
{
    if (name == "back")
        return View::Back;
    if (name == "backleft")
        return View::BackLeft;
    if (name == "left")
        return View::Left;
    if (name == "frontleft")
        return View::FrontLeft;
    return View::Front;
}

// "person:WHO:VIEW:LEFT HAND:RIGHT HAND:LEFT ARM:RIGHT ARM:MOUTH": standing in the box, feet on
// its bottom edge.
bool PersonRecipe(cairo_t* cr, double w, double h, const Words& words)
{
    const std::string& who = Word(words, 1);
    // An unknown name falls through to Girl here, and the check below then refuses it before
    // anything is drawn.
    const Person person = who == "grand" ? Person::Grand : who == "marta" ? Person::Marta : Person::Girl;
    if (who != "girl" && who != "grand" && who != "marta")
        return false;
    Pose pose;
    pose.view = ViewOf(Word(words, 2));
    pose.holdLeft = HoldOf(Word(words, 3));
    pose.holdRight = HoldOf(Word(words, 4));
    // Arms and mouth go through atof, so an empty word means 0.
    pose.armLeft = std::atof(Word(words, 5).c_str());
    pose.armRight = std::atof(Word(words, 6).c_str());
    pose.mouth = std::atof(Word(words, 7).c_str());
    double uw = 0, uh = 0;
    PersonSize(person, uw, uh);
    // The figure is scaled to fit with a margin of 30% in width and 4% in height, and the tighter
    // side decides. A figure of 50 by 100 in a box of 65 by 208 could grow to 1 by width and 2 by
    // height, so it gets 1.
    const double s = std::min(w / (uw * 1.3), h / (uh * 1.04));
    DrawPerson(cr, person, pose, w / 2, h - 1, s);
    return true;
}

// The mouse pointer: "cursor:arrow", "cursor:click" (with the ripple of a click).
bool CursorRecipe(cairo_t* cr, double w, double h, const Words& words)
{
    // The pointer is laid out on a grid of 24 units. In a box of 48 by 48 a unit is 2 pixels and
    // the tip of the arrow is at (8, 8).
    const double s = std::min(w, h) / 24.0;
    // Only "click" adds the strokes; any other word gives the plain arrow.
    if (Word(words, 1) == "click")
        for (int i = 0; i < 3; ++i)
        {
            // The angles are -2.4, -1.8 and -1.2 radians. As y grows downwards, these fan out
            // above the tip, and the pointer drawn later covers what runs under it.
            const double a = -2.4 + i * 0.6;
            cairo_move_to(cr, s * 3 + std::cos(a) * s * 4, s * 3 + std::sin(a) * s * 4);
            cairo_line_to(cr, s * 3 + std::cos(a) * s * 8, s * 3 + std::sin(a) * s * 8);
            SetColor(cr, Palette::Gold);
            cairo_set_line_width(cr, s * 1.6);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        }
    cairo_save(cr);
    cairo_translate(cr, s * 4, s * 4);
    cairo_scale(cr, s, s);
    Polygon(cr, {0, 0, 0, 17, 4, 13, 7, 19, 10, 18, 7, 12, 12, 12});
    FillInk(cr, Palette::White, 1.4);
    cairo_restore(cr);
    return true;
}

// A thought bubble with what a plant or an animal asks for: "bubble:ITEM".
bool BubbleRecipe(cairo_t* cr, double w, double h, const Words& words)
{
    // Only 82% of the height goes to the bubble, which leaves room below for the two small tail
    // circles. A box of 60 by 60 gives r = 22.6, so the bubble ends at about y = 47 and the tail
    // circles are centred at 49 and 56.
    const double r = std::min(w, h * 0.82) / 2 - 2;
    Ellipse(cr, w * 0.18, h - 4, 3, 3);
    FillInk(cr, Palette::White, 1.2);
    Ellipse(cr, w * 0.3, h - 11, 5, 5);
    FillInk(cr, Palette::White, 1.2);
    Ellipse(cr, w / 2, r + 2, r, r);
    FillInk(cr, Palette::White, 1.8);
    const std::string& item = Word(words, 1);
    if (item == "water")
    {
        cairo_move_to(cr, w / 2, r * 0.35 + 2);
        cairo_curve_to(cr, w / 2 + r * 0.5, r + 2, w / 2 + r * 0.4, r * 1.5, w / 2, r * 1.55 + 2);
        cairo_curve_to(cr, w / 2 - r * 0.4, r * 1.5, w / 2 - r * 0.5, r + 2, w / 2, r * 0.35 + 2);
        FillInk(cr, Palette::Water, 1.5);
        return true;
    }
    // Both words draw the same skin-coloured oval.
    if (item == "hand" || item == "scissors")
    {
        Ellipse(cr, w / 2, r + 2, r * 0.45, r * 0.5);
        FillInk(cr, Palette::Skin, 1.5);
        return true;
    }
    // Names not handled above are tried first as an item and then as a "shopitem" recipe, whose
    // result decides whether the bubble is known at all. The bubble itself is already painted by
    // then, even when the answer is false.
    if (DrawItem(cr, item, w / 2 - r * 0.6, r * 0.4 + 2, r * 1.2))
        return true;
    // This shift is not undone, so it stays on the context after the return. A vignette gives each
    // layer a context of its own, where that has no effect on the other layers.
    cairo_translate(cr, w / 2 - r * 0.75, r * 0.45 + 2);
    return Draw(cr, static_cast<int>(r * 1.5), static_cast<int>(r * 1.1), "shopitem:" + item, Frame{});
}

// Marks over a scene: "mark:check", "mark:cross", "mark:coins", "mark:sparkle", "mark:bush",
// "mark:arrow".
bool MarkRecipe(cairo_t* cr, double w, double h, const Words& words)
{
    const std::string& a = Word(words, 1);
    const double s = std::min(w, h);
    if (a == "check" || a == "cross")
    {
        Ellipse(cr, w / 2, h / 2, s / 2 - 2, s / 2 - 2);
        FillInk(cr, a == "check" ? Hex(0x5DBB4A) : Palette::Red, 1.5);
        if (a == "check")
        {
            cairo_move_to(cr, w / 2 - s * 0.22, h / 2);
            cairo_line_to(cr, w / 2 - s * 0.05, h / 2 + s * 0.17);
            cairo_line_to(cr, w / 2 + s * 0.24, h / 2 - s * 0.18);
        }
        else
        {
            cairo_move_to(cr, w / 2 - s * 0.18, h / 2 - s * 0.18);
            cairo_line_to(cr, w / 2 + s * 0.18, h / 2 + s * 0.18);
            cairo_move_to(cr, w / 2 + s * 0.18, h / 2 - s * 0.18);
            cairo_line_to(cr, w / 2 - s * 0.18, h / 2 + s * 0.18);
        }
        SetColor(cr, Palette::White);
        cairo_set_line_width(cr, s * 0.12);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        return true;
    }
    if (a == "coins")
    {
        for (int i = 0; i < 4; ++i)
        {
            // Each coin lies 0.13 of the size above the last, in columns at 0.3, 0.43 and 0.56 of
            // the width; the fourth returns to the first column.
            const double cx = w * (0.3 + 0.13 * (i % 3)), cy = h * 0.75 - i * s * 0.13;
            Ellipse(cr, cx, cy, s * 0.22, s * 0.1);
            FillInk(cr, Palette::Gold, 1.4);
        }
        Ellipse(cr, w * 0.7, h * 0.45, s * 0.2, s * 0.2);
        FillInk(cr, Palette::Gold, 1.5);
        Label(cr, "$", w * 0.7, h * 0.45, s * 0.25, Shade(Palette::Gold, 0.6));
        return true;
    }
    if (a == "sparkle")
    {
        for (int i = 0; i < 3; ++i)
        {
            Star(cr, w * (0.25 + 0.25 * i), h * (0.3 + 0.25 * (i % 2)), s * 0.16, s * 0.06);
            FillInk(cr, Hex(0xFFE14A), 1);
        }
        return true;
    }
    if (a == "bush")
    {
        // A low bush across the box, something to hide behind.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < 5; ++i)
            {
                const double r = h * (0.45 + 0.12 * std::sin(i * 1.7));
                // The blobs sink a fifth of their radius below the box, so its bottom edge cuts
                // the bush flat like ground. As with the shrub, outlines come first and fills
                // second, leaving ink only around the whole.
                Ellipse(cr, w * (0.1 + 0.2 * i), h - r * 0.8, std::min(r * 1.1, w * 0.16), r);
                if (pass == 0)
                {
                    SetColor(cr, Palette::Ink);
                    cairo_set_line_width(cr, 2.5);
                    cairo_stroke(cr);
                }
                else
                    FillOnly(cr, i % 2 ? Hex(0x4F9A3A) : Hex(0x5FAE45));
            }
        return true;
    }
    if (a == "arrow")
    {
        Polygon(cr, {2, h * 0.35, w * 0.6, h * 0.35, w * 0.6, 2, w - 2, h / 2, w * 0.6, h - 2, w * 0.6,
                     h * 0.65, 2, h * 0.65});
        FillInk(cr, Hex(0xFFD23A), 1.8);
        return true;
    }
    return false;
}

// The card a small scene sits on.
void Backdrop(cairo_t* cr, double w, double h, const std::string& kind)
{
    RoundRect(cr, 1.5, 1.5, w - 3, h - 3, 10);
    cairo_save(cr);
    // The clip keeps the scenery inside the rounded corners. The path is preserved because the
    // paper card simply fills it.
    cairo_clip_preserve(cr);
    if (kind == "paper")
        FillOnly(cr, Palette::Paper);
    else if (kind == "night")
    {
        Sky(cr, w, h, Hex(0x1E2A55), Hex(0x3B4F80));
        Hill(cr, w, h, h * 0.62, 6, 0.5, Hex(0x2F5A3A));
    }
    else if (kind == "water")
    {
        Sky(cr, w, h, Hex(0xA8DDF5), Hex(0xE6F5FB));
        // The rectangle is as high as the whole card and so runs past the bottom; the clip trims
        // it.
        cairo_rectangle(cr, 0, h * 0.45, w, h);
        FillOnly(cr, Palette::Water);
        Ellipse(cr, w * 0.3, h * 0.6, w * 0.2, h * 0.04);
        FillOnly(cr, Palette::White, 0.5);
    }
    else
    {
        // A kind that is not known is drawn as a green meadow, so a misspelt backdrop does not
        // make the vignette fail.
        const Rgb ground = kind == "yard" ? Hex(0xD8B98A) : kind == "field" ? Hex(0xB58A55) : Palette::Grass;
        Sky(cr, w, h, Hex(0x9FD8F4), Hex(0xE6F5FB));
        cairo_rectangle(cr, 0, h * 0.42, w, h);
        FillOnly(cr, ground);
        for (int i = 0; i < 16; ++i)
        {
            // Fixed seeds put the tufts in the same places on every card of the same size.
            const double x = Rand(71, i) * w, y = h * 0.48 + Rand(72, i) * h * 0.5;
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + 2, y - 5);
            SetColor(cr, Shade(ground, 0.8));
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
        }
    }
    // The clip is lifted before the outline is drawn, or it would cut off the outer half of the
    // line. The path has to be built again because the fills have used it up.
    cairo_restore(cr);
    RoundRect(cr, 1.5, 1.5, w - 3, h - 3, 10);
    StrokeInk(cr, 2.5);
}

} // namespace

// Picks the recipe by the first word and returns false for a family that is not drawn here or when
// the recipe refuses its words. The list must hold at least one word, since words[0] is read
// without a check.
bool DrawScreenFamily(cairo_t* cr, int wi, int hi, const Words& words, const Frame& /*frame*/)
{
    const double w = wi, h = hi;
    const std::string& f = words[0];
    if (f == "mapback")
        return MapBack(cr, w, h, words);
    if (f == "shopframe")
        return ShopFrame(cr, w, h, words);
    if (f == "person")
        return PersonRecipe(cr, w, h, words);
    if (f == "cursor" && !Word(words, 1).empty())
        return CursorRecipe(cr, w, h, words);
    if (f == "bubble")
        return BubbleRecipe(cr, w, h, words);
    if (f == "mark")
        return MarkRecipe(cr, w, h, words);
    return false;
}

// Draws a scene from text such as "vignette yard|person:girl @ 10 20 60 90 flip|mark:check @ 70 5
// 20 20": the card first, then the layers in order, each over the ones before. On a bad layer it
// stops and returns false, with the earlier layers already on the picture.
bool DrawVignette(cairo_t* cr, int wi, int hi, const std::string& drawing)
{
    const double w = wi, h = hi;
    std::vector<std::string> layers;
    std::string part;
    std::istringstream in(drawing);
    while (std::getline(in, part, '|'))
        layers.push_back(part);
    if (layers.empty())
        return false;
    std::istringstream head(layers[0]);
    std::string word, backdrop;
    head >> word >> backdrop;
    if (word != "vignette")
        return false;
    // "none": the layers alone, on no card, for pictures that stand on a page of their own.
    if (backdrop != "none")
    {
        Backdrop(cr, w, h, backdrop);
        // The layers are clipped just inside the card's outline so that they cannot paint over it.
        // No save surrounds this, so the clip is still set on the caller's context after the
        // return.
        RoundRect(cr, 3, 3, w - 6, h - 6, 9);
        cairo_clip(cr);
    }
    for (std::size_t i = 1; i < layers.size(); ++i)
    {
        std::istringstream layer(layers[i]);
        std::string recipe, at;
        double x = 0, y = 0, bw = 0, bh = 0, scale = 1;
        bool flip = false;
        Frame frame;
        layer >> recipe >> at >> x >> y >> bw >> bh;
        // Numbers that are missing or cannot be read leave the sizes at 0 or below the needed
        // count, so this one test catches a short layer as well as a wrong one.
        if (at != "@" || bw <= 0 || bh <= 0)
            return false;
        std::string extra;
        // The extra words may come in any order, and one that matches none of the forms is passed
        // over.
        while (layer >> extra)
        {
            if (extra == "flip")
                flip = true;
            else if (extra[0] == '*')
                scale = std::atof(extra.c_str() + 1);
            else if (extra[0] == '#')
            {
                // "#INDEX/COUNT": a frame of an animation's drawing.
                frame.index = std::atoi(extra.c_str() + 1);
                const auto slash = extra.find('/');
                // "#3/8" gives index 3, count 8 and t = 0.375. Without a slash the count is 1, and
                // it is never less than 1, so the division below cannot be by zero.
                frame.count =
                    slash == std::string::npos ? 1 : std::max(1, std::atoi(extra.c_str() + slash + 1));
                frame.t = static_cast<double>(frame.index) / frame.count;
            }
        }
        // Sizes are rounded up to whole pixels, so 40.2 becomes 41 and the piece is not cut short.
        const int sw = static_cast<int>(std::ceil(bw)), sh = static_cast<int>(std::ceil(bh));
        // Each piece is drawn on its own transparent surface. A recipe can then shift its context
        // or clear pixels, as the shop frame does, without touching the scene below, and the
        // finished piece can be mirrored and scaled as one picture.
        cairo_surface_t* piece = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sw, sh);
        cairo_t* pc = cairo_create(piece);
        const bool known = Draw(pc, sw, sh, recipe, frame);
        cairo_destroy(pc);
        if (known)
        {
            cairo_save(cr);
            // Moving comes before scaling, so x and y stay in the scene's pixels and the scale
            // grows the piece from its top left corner.
            cairo_translate(cr, x, y);
            cairo_scale(cr, scale, scale);
            if (flip)
            {
                // Mirroring alone would put the piece to the left of x; the shift by its width
                // brings it back. With x = 100, scale 0.5 and a width of 40, the piece's left edge
                // lands at 120 and its right edge at 100.
                cairo_translate(cr, sw, 0);
                cairo_scale(cr, -1, 1);
            }
            cairo_set_source_surface(cr, piece, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        // The surface is freed before the result is checked, so an unknown recipe does not leak
        // it.
        cairo_surface_destroy(piece);
        if (!known)
            return false;
    }
    return true;
}

} // namespace Art

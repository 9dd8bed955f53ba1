// Screen backgrounds and the title pictures: the sky and hills of the title screen with its
// clouds, windmill propeller and title board; the homestead picture that fills with colour as
// the game loads (with the cow, Grand and the girl whose blinks are separate animations); the
// homestead backgrounds of the play screen; the level map, the shop, the help and briefing
// boards; bushes, stumps and the other fixed parts of the homestead.
#include "tools/hm-content/ArtFamilies.h"
#include "tools/hm-content/ArtPeople.h"
#include "tools/hm-content/ArtScenery.h"

#include <algorithm>
#include <cmath>

namespace Art
{

// Mixes the bits of x by xor-shifts and multiplications by odd constants. Each step can be undone
// modulo 2^32, so two different inputs never give the same result, and 0 stays 0. Changing a
// constant or the order of steps moves everything the pictures scatter.
std::uint32_t Hash(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352d;
    x ^= x >> 15;
    x *= 0x846ca68b;
    x ^= x >> 16;
    return x;
}

double Rand(std::uint32_t seed, int i)
{
    // Each seed owns a run of 7919 inputs: index 7919 of one seed equals index 0 of the next, so
    // indexes should stay below that; the largest loop here reaches 499. The low 16 bits divided
    // by 65535 make both 0 and 1 possible results, so a caller scaling by w can land exactly on w.
    return (Hash(seed * 7919u + static_cast<std::uint32_t>(i)) & 0xFFFF) / 65535.0;
}

// Fills from the current origin, not from the corner of the surface, so a caller can shift and
// clip cr first and get a sky for just that part, as the logo does.
void Sky(cairo_t* cr, double w, double h, Rgb top, Rgb bottom)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context took its own reference in cairo_set_source, so this only gives up ours; without
    // it each sky would leak a pattern.
    cairo_pattern_destroy(p);
}

// y grows downwards, so base is the middle of the line and a positive wave lifts it. The large
// wave covers 0.8 of a period over any width, while the ripple keeps a fixed length of about 232
// pixels. With base 470, amp 40 and phase 0.2 the line starts at 470 - 40 * sin(0.2), about 462.
// The width must not be 0, as x is divided by it.
void Hill(cairo_t* cr, double w, double h, double base, double amp, double phase, Rgb colour)
{
    cairo_move_to(cr, 0, h);
    for (double x = 0; x <= w; x += 8)
        cairo_line_to(cr, x,
                      base - amp * std::sin(x / w * M_PI * 1.6 + phase) - amp * 0.3 * std::sin(x / 37.0));
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    FillInk(cr, colour, 1.5);
}

void Cloud(cairo_t* cr, double w, double h, int seed)
{
    // For seeds from 0 up this gives 4 to 6 puffs; seed 5 gives 4 + 2 = 6.
    const int puffs = 4 + seed % 3;
    // The first pass strokes the outlines of the puffs and the second fills them white, which
    // hides the lines where puffs overlap and leaves one contour round the cloud. Both passes must
    // compute the same ellipses, which works because Rand gives the same value for the same index.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < puffs; ++i)
        {
            const double t = (i + 0.5) / puffs;
            const double r = h * (0.28 + 0.14 * std::sin(t * M_PI)) + Rand(seed, i) * h * 0.06;
            Ellipse(cr, w * (0.12 + 0.76 * t), h * 0.62 - std::sin(t * M_PI) * h * 0.18, r * 1.2, r);
            if (pass == 0)
            {
                SetColor(cr, Palette::Ink, 0.5);
                cairo_set_line_width(cr, 3);
                cairo_stroke(cr);
            }
            else
                FillOnly(cr, Palette::White);
        }
    Ellipse(cr, w / 2, h * 0.75, w * 0.38, h * 0.12);
    FillOnly(cr, Hex(0xDDEFF8));
}

// The hub sits in the middle of the frame, and r keeps the tips 2 pixels inside the shorter side
// so that they are not cut off at any angle.
void Propeller(cairo_t* cr, double w, double h, double angle)
{
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, angle);
    const double r = std::min(w, h) / 2 - 2;
    for (int i = 0; i < 4; ++i)
    {
        // Saving and restoring round each blade makes every turn start from the base angle.
        // Without it the turns would add up: 0, 90, 270 and 540 degrees instead of 0, 90, 180 and
        // 270.
        cairo_save(cr);
        cairo_rotate(cr, i * M_PI / 2);
        Polygon(cr, {-2, 0, 2, 0, 2, -r * 0.2, r * 0.25, -r * 0.25, r * 0.25, -r, 2, -r, -2, -r});
        FillInk(cr, Hex(0xF2E2C0), 1.5);
        // The slats lie at 0.35, 0.52, 0.69 and 0.86 of r; the next step, 1.03, would be past the
        // tip and ends the loop.
        for (double y = -r * 0.35; y > -r; y -= r * 0.17)
        {
            cairo_move_to(cr, 2, y);
            cairo_line_to(cr, r * 0.25, y);
        }
        SetColor(cr, Palette::WoodDark, 0.6);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    Ellipse(cr, 0, 0, r * 0.14, r * 0.14);
    FillInk(cr, Palette::WoodDark, 1.5);
    cairo_restore(cr);
}

void House(cairo_t* cr, double x, double y, double w, double h, Rgb wall, Rgb roof)
{
    RoundRect(cr, x, y + h * 0.4, w, h * 0.6, 3);
    FillInk(cr, wall, 2);
    Polygon(cr, {x - w * 0.08, y + h * 0.42, x + w / 2, y, x + w * 1.08, y + h * 0.42});
    FillInk(cr, roof, 2);
    RoundRect(cr, x + w * 0.4, y + h * 0.62, w * 0.2, h * 0.38, 2);
    FillInk(cr, Palette::WoodDark, 1.5);
    for (double wx : {x + w * 0.12, x + w * 0.7})
    {
        RoundRect(cr, wx, y + h * 0.55, w * 0.18, h * 0.17, 2);
        FillInk(cr, Hex(0xBFE6F5), 1.5);
        cairo_move_to(cr, wx + w * 0.09, y + h * 0.55);
        cairo_line_to(cr, wx + w * 0.09, y + h * 0.72);
        StrokeInk(cr, 1);
    }
}

// As in House, y is the ridge and the ground is y + h. The white trim runs 4 pixels outside the
// walls and above the ridge, so leave that much room round the box.
void Barn(cairo_t* cr, double x, double y, double w, double h)
{
    Polygon(cr, {x, y + h * 0.35, x + w * 0.5, y, x + w, y + h * 0.35, x + w, y + h, x, y + h});
    FillInk(cr, Hex(0xC2452F), 2);
    Polygon(cr, {x - 4, y + h * 0.37, x + w * 0.5, y - 4, x + w + 4, y + h * 0.37});
    SetColor(cr, Palette::White);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    RoundRect(cr, x + w * 0.3, y + h * 0.5, w * 0.4, h * 0.5, 2);
    FillInk(cr, Hex(0x9C3322), 1.5);
    cairo_move_to(cr, x + w * 0.3, y + h * 0.5);
    cairo_line_to(cr, x + w * 0.7, y + h);
    cairo_move_to(cr, x + w * 0.7, y + h * 0.5);
    cairo_line_to(cr, x + w * 0.3, y + h);
    SetColor(cr, Palette::White);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

void Fence(cairo_t* cr, double x0, double x1, double y, double h)
{
    // Posts stand 16 pixels apart from x0, and the last may stop short of x1: from 20 to 780 there
    // are 48, the last at 772. The rails do not depend on that and run 5 pixels past both x0 and
    // x1.
    for (double x = x0; x <= x1; x += 16)
    {
        Polygon(cr, {x - 3, y, x, y - h, x + 3, y, x + 3, y + 4, x - 3, y + 4});
        FillInk(cr, Hex(0xE9D2A5), 1.2);
    }
    // The rails come after the posts so that they run across the front of them.
    for (double yy : {y - h * 0.7, y - h * 0.3})
    {
        RoundRect(cr, x0 - 5, yy, x1 - x0 + 10, 4, 2);
        FillInk(cr, Hex(0xE9D2A5), 1.0);
    }
}

// The crown covers 0.37 s to 1.13 s above y, so it hides the top of the trunk at 0.5 s. It must
// therefore be painted after the trunk, and a tree needs a little more room above than s.
void Tree(cairo_t* cr, double x, double y, double s, Rgb leaves)
{
    RoundRect(cr, x - s * 0.08, y - s * 0.5, s * 0.16, s * 0.5, 2);
    FillInk(cr, Palette::WoodDark, 1.5);
    Ellipse(cr, x, y - s * 0.75, s * 0.42, s * 0.38);
    FillInk(cr, leaves, 1.8);
    Ellipse(cr, x - s * 0.12, y - s * 0.88, s * 0.16, s * 0.1);
    FillOnly(cr, Shade(leaves, 1.2), 0.6);
}

namespace
{

// The homestead picture of the title screens lies at this point of the screen; the blinking
// animations are drawn at fixed screen points over it, so the faces are placed from them.
constexpr double kPictureX = 55, kPictureY = 148;
// Screen points of the animations and the size of their frames.
constexpr double kCowBlinkX = 287, kCowBlinkY = 240, kCowBlinkW = 56, kCowBlinkH = 24;
// IntroAnimation draws round the middle of the frame it is given, and the portraits put the eyes
// and mouth at the middle of these rectangles. Position and size must match those the animations
// are shown with, or the lids and mouth slide off the face.
constexpr double kCowMouthX = 284, kCowMouthY = 334, kCowMouthW = 44, kCowMouthH = 30;
constexpr double kGirlBlinkX = 390, kGirlBlinkY = 255, kGirlBlinkW = 30, kGirlBlinkH = 14;
constexpr double kGrandBlinkX = 180, kGrandBlinkY = 252, kGrandBlinkW = 30, kGrandBlinkH = 14;
constexpr double kPortraitScale = 1.55; // the people of the picture: their eyes 14 pixels apart
constexpr Rgb kCowWhite = Hex(0xFAF7F0);

// The big cow's head of the title picture, centred on its eyes.
void CowPortrait(cairo_t* cr, double blink, double mouth)
{
    // Turns screen points into points of the picture by taking off the picture's corner. The eyes
    // come out at 287 - 55 + 28 = 260 and 240 - 148 + 12 = 104, the mouth at (251, 201), so the
    // muzzle hangs 9 pixels left of the middle of the eyes.
    const double ex = kCowBlinkX - kPictureX + kCowBlinkW / 2, ey = kCowBlinkY - kPictureY + kCowBlinkH / 2;
    const double mx = kCowMouthX - kPictureX + kCowMouthW / 2, my = kCowMouthY - kPictureY + kCowMouthH / 2;
    // Body behind the head.
    Ellipse(cr, ex + 10, my + 60, 92, 70);
    FillInk(cr, kCowWhite, 2);
    Ellipse(cr, ex + 60, my + 40, 30, 26);
    FillOnly(cr, Hex(0x3A3A3A));
    // Ears and horns.
    for (int s : {-1, 1})
    {
        Ellipse(cr, ex + s * 52, ey - 14, 18, 8);
        FillInk(cr, kCowWhite, 2);
        cairo_move_to(cr, ex + s * 26, ey - 38);
        cairo_curve_to(cr, ex + s * 34, ey - 56, ex + s * 46, ey - 54, ex + s * 44, ey - 64);
        SetColor(cr, Palette::Ink);
        cairo_set_line_width(cr, 8);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The path is kept so the same horn can be stroked again: cream 5 wide over ink 8 wide
        // leaves an edge of 1.5 pixels on each side.
        cairo_stroke_preserve(cr);
        SetColor(cr, Hex(0xF2E6C8));
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    }
    // Head: white with a black patch round one eye.
    cairo_move_to(cr, ex - 38, ey - 30);
    cairo_curve_to(cr, ex - 46, ey + 30, ex - 34, my - 10, ex - 30, my);
    cairo_line_to(cr, ex + 30, my);
    cairo_curve_to(cr, ex + 34, my - 10, ex + 46, ey + 30, ex + 38, ey - 30);
    cairo_curve_to(cr, ex + 20, ey - 44, ex - 20, ey - 44, ex - 38, ey - 30);
    FillInk(cr, kCowWhite, 2);
    // This patch lies behind the eye on the right, the one with s = 1. The cowblink lids take the
    // same dark colour on that side, so a change of colour here has to be made there too.
    Ellipse(cr, ex + 16, ey - 6, 16, 18);
    FillOnly(cr, Hex(0x3A3A3A));
    // Eyes where the blink animation draws its lids.
    for (int s : {-1, 1})
    {
        Ellipse(cr, ex + s * 14, ey, 9, 10);
        FillInk(cr, Palette::White, 1.5);
        // The pupils go once the eye is nearly shut. IntroPicture passes 0, so the still picture
        // has open eyes and the closing is left to the lids laid over it.
        if (blink < 0.85)
        {
            Ellipse(cr, ex + s * 14, ey + 1, 5, 6);
            FillOnly(cr, Hex(0x2A1A10));
            Ellipse(cr, ex + s * 14 - 2, ey - 2, 1.8, 1.8);
            FillOnly(cr, Palette::White);
        }
    }
    (void)blink;
    // The pink muzzle with its nostrils and mouth.
    Ellipse(cr, mx, my + 2, 30, 20);
    FillInk(cr, Hex(0xF3B4B8), 2);
    for (int s : {-1, 1})
    {
        Ellipse(cr, mx + s * 11, my - 3, 4, 5);
        FillOnly(cr, Hex(0xB9606A));
    }
    cairo_move_to(cr, mx - 12, my + 11);
    cairo_curve_to(cr, mx - 4, my + 15 + mouth * 8, mx + 4, my + 15 + mouth * 8, mx + 12, my + 11);
    StrokeInk(cr, 1.5);
}

// Works backwards from the blink frame: the middle between the eyes is fixed, and the feet follow
// from how far the eyes lie from them in the unscaled figure. Only ey is needed here; lx, rx and r
// are filled in because EyeCentres returns them together.
void PersonPortrait(cairo_t* cr, Person who, double blinkX, double blinkY, double blinkW, double blinkH)
{
    double lx, rx, ey, r;
    EyeCentres(who, lx, rx, ey, r);
    // Feet placed so that the eyes land in the middle of the blink frame.
    const double eyeScreenX = blinkX - kPictureX + blinkW / 2, eyeScreenY = blinkY - kPictureY + blinkH / 2;
    // ey is measured from the feet and grows downwards, so subtracting it, scaled, puts the eyes
    // on eyeScreenY. Despite the names, eyeScreenX and eyeScreenY are already points of the
    // picture: for the girl 390 - 55 + 15 = 350 and 255 - 148 + 7 = 114.
    const double feetX = eyeScreenX, feetY = eyeScreenY - ey * kPortraitScale;
    Pose p;
    p.armLeft = who == Person::Girl ? 0.3 : -0.1;
    p.armRight = who == Person::Grand ? 2.4 : 0.2;
    if (who == Person::Grand)
        p.holdRight = Hold::Hay;
    DrawPerson(cr, who, p, feetX, feetY, kPortraitScale);
}

// Paints from back to front: sky, hill, buildings, fence, grass, then the cow and the two people.
// The faces are placed by fixed pixel points while the background follows w and h, so another
// picture size would move the background but not the faces.
void IntroPicture(cairo_t* cr, double w, double h)
{
    cairo_save(cr);
    RoundRect(cr, 4, 4, w - 8, h - 8, 40);
    cairo_clip(cr);
    Sky(cr, w, h, Hex(0xA8DDF5), Hex(0xE6F5FB));
    Hill(cr, w, h, h * 0.42, 18, 0.4, Hex(0x9ACD62));
    Barn(cr, w * 0.62, h * 0.12, 150, 130);
    House(cr, w * 0.04, h * 0.14, 150, 120, Hex(0xF2DDB0), Palette::Roof);
    Fence(cr, 10, w - 10, h * 0.56, 26);
    // The rectangle is h tall from 0.58 h down and so runs past the bottom; the clip cuts off the
    // rest.
    cairo_rectangle(cr, 0, h * 0.58, w, h);
    FillOnly(cr, Palette::Grass);
    for (int i = 0; i < 60; ++i)
    {
        // x and y use different seeds. With one seed both would get the same number and the tufts
        // would line up along a diagonal.
        const double x = Rand(3, i) * w, y = h * 0.6 + Rand(4, i) * h * 0.4;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + 3, y - 7);
        SetColor(cr, Palette::GrassDark);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    CowPortrait(cr, 0, 0);
    PersonPortrait(cr, Person::Grand, kGrandBlinkX, kGrandBlinkY, kGrandBlinkW, kGrandBlinkH);
    PersonPortrait(cr, Person::Girl, kGirlBlinkX, kGirlBlinkY, kGirlBlinkW, kGirlBlinkH);
    cairo_restore(cr);
    // The border is drawn after the restore because the clip follows the same outline and would
    // cut away the outer half of the line.
    RoundRect(cr, 4, 4, w - 8, h - 8, 40);
    StrokeInk(cr, 4);
}

// The blinking lids and the mooing mouth over the picture, each frame only its own patch.
bool IntroAnimation(cairo_t* cr, int w, int h, const std::string& which, const Frame& f)
{
    // A triangle wave: 0 at t = 0, 0.5 at t = 0.25, 1 at t = 0.5 and back to 0 at t = 1, so the
    // cycle joins up without a jump.
    const double closed = 1.0 - std::abs(f.t * 2 - 1); // opens and closes over the cycle
    if (which == "cowblink")
    {
        for (int s : {-1, 1})
        {
            const double cx = w / 2.0 + s * 14, cy = h / 2.0;
            cairo_save(cr);
            // The lid is a full ellipse shown through a window that grows downwards. When open,
            // the window is the half pixel from cy - 11 to cy - 10.5, just above the ellipse, so
            // nothing shows; when closed it reaches cy + 11.5 and uncovers the whole lid.
            cairo_rectangle(cr, cx - 10, cy - 11, 20, 22 * closed + 0.5);
            cairo_clip(cr);
            Ellipse(cr, cx, cy, 9.5, 10.5);
            FillOnly(cr, s > 0 ? Hex(0x3A3A3A) : kCowWhite);
            cairo_restore(cr);
            // The lash line is left out while the lid is nearly up, so that an open eye gets no
            // extra line across its top.
            if (closed > 0.1)
            {
                cairo_move_to(cr, cx - 9, cy - 10 + 20 * closed);
                cairo_line_to(cr, cx + 9, cy - 10 + 20 * closed);
                StrokeInk(cr, 1.8);
            }
        }
        return true;
    }
    if (which == "cowmouth")
    {
        const double mx = w / 2.0, my = h / 2.0;
        cairo_save(cr);
        cairo_rectangle(cr, 0, my - 4, w, h);
        cairo_clip(cr);
        // Muzzle pink first paints over the still smile of CowPortrait; otherwise the closed mouth
        // would show behind the moving one. The open mouth's half height then goes from 2 to 6
        // pixels.
        Ellipse(cr, mx, my + 2, 21, 13);
        FillOnly(cr, Hex(0xF3B4B8));
        cairo_restore(cr);
        const double open = closed;
        Ellipse(cr, mx, my + 10, 9, 2 + open * 4);
        FillInk(cr, Hex(0x8A2E3A), 1.5);
        return true;
    }
    if (which == "girlblink" || which == "grandblink")
    {
        double lx, rx, ey, r;
        EyeCentres(which == "girlblink" ? Person::Girl : Person::Grand, lx, rx, ey, r);
        for (double ex : {lx, rx})
        {
            // The same offset and scale as in PersonPortrait, measured from the middle of the
            // frame, which is where that method put the middle between the eyes. kPortraitScale
            // has to stay shared by the two.
            const double cx = w / 2.0 + ex * kPortraitScale, cy = h / 2.0;
            const double rr = r * kPortraitScale;
            cairo_save(cr);
            cairo_rectangle(cr, cx - rr * 1.4, cy - rr * 1.4, rr * 2.8, rr * 2.8 * closed);
            cairo_clip(cr);
            Ellipse(cr, cx, cy, rr * 1.15, rr * 1.25);
            FillOnly(cr, Palette::Skin);
            cairo_restore(cr);
            if (closed > 0.1)
            {
                cairo_move_to(cr, cx - rr, cy - rr * 1.1 + rr * 2.2 * closed);
                cairo_line_to(cr, cx + rr, cy - rr * 1.1 + rr * 2.2 * closed);
                StrokeInk(cr, 1.4);
            }
        }
        return true;
    }
    return false;
}

// Works on the pixels themselves, so cr must draw on an image surface with 32-bit pixels, alpha in
// the top byte, at least w by h in size. Shifts, scales and clips set on cr have no effect here.
void GreyOut(cairo_t* cr, int w, int h)
{
    cairo_surface_t* target = cairo_get_target(cr);
    // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards;
    // without them pending drawing may be missed or the change not noticed.
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    for (int y = 0; y < h; ++y)
    {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x)
        {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // A light grey, so the coloured picture rising over it stands out.
            const unsigned yv = (r * 30 + g * 59 + b * 11) / 100;
            // Averaging with alpha lightens the grey, and the limit keeps it no larger than alpha,
            // as premultiplied colour demands. An opaque pixel of 200, 100, 50 has yv = 124 and
            // becomes (124 + 255) / 2 = 189; a fully transparent one stays 0.
            const unsigned v = std::min(a, (yv + a) / 2);
            row[x] = (a << 24) | (v << 16) | (v << 8) | v;
        }
    }
    cairo_surface_mark_dirty(target);
}

// Margins, bolts and leaves are fixed in pixels while the lettering grows with h. The leaves are
// painted last and begin about 74 pixels from the right edge, so on a board too narrow for its
// height they cover the end of the name.
void Title(cairo_t* cr, double w, double h)
{
    RoundRect(cr, 6, 14, w - 12, h - 22, 24);
    FillInk(cr, Palette::Wood, 3);
    RoundRect(cr, 18, 26, w - 36, h - 46, 16);
    FillOnly(cr, Shade(Palette::Wood, 1.15));
    for (double x : {40.0, w - 40})
    {
        Ellipse(cr, x, 14, 8, 8);
        FillInk(cr, Palette::Stone, 1.5);
    }
    Label(cr, "Hollowmere", w / 2, h / 2 + 2, h * 0.46, Palette::Gold, true, 7);
    // Leaves on the board's corner.
    Ellipse(cr, w - 36, h - 20, 18, 9);
    FillInk(cr, Palette::Grass, 1.5);
    Ellipse(cr, w - 60, h - 14, 14, 7);
    FillInk(cr, Palette::GrassDark, 1.5);
}

// Any season other than 1 or 2 gets the third grass colour, but the stream and the orange trees
// need exactly 3. Paths, garden, water and fence are at fixed points of the screen, and only the
// grass and its tufts follow w and h.
void Homestead(cairo_t* cr, double w, double h, int season)
{
    const Rgb grass = season == 1 ? Palette::Grass : season == 2 ? Hex(0x9BC44A) : Hex(0xB8B34A);
    cairo_rectangle(cr, 0, 0, w, h);
    FillOnly(cr, grass);
    // Tufts and flowers scattered over the grass.
    for (int i = 0; i < 500; ++i)
    {
        const double x = Rand(season, i) * w, y = Rand(season + 10, i) * h;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + 2, y - 6);
        cairo_move_to(cr, x + 3, y);
        cairo_line_to(cr, x + 6, y - 5);
        SetColor(cr, Shade(grass, 0.78));
        cairo_set_line_width(cr, 1.3);
        cairo_stroke(cr);
        // Every ninth tuft gets a flower, 56 in all. The multiples of 9 are even and odd by turns,
        // so gold and white alternate.
        if (i % 9 == 0)
        {
            Ellipse(cr, x + 8, y - 2, 2, 2);
            FillOnly(cr, i % 2 ? Palette::White : Hex(0xFFD84A));
        }
    }
    // The paths the girl walks between the buildings.
    cairo_move_to(cr, 220, 300);
    cairo_curve_to(cr, 300, 420, 500, 430, 580, 360);
    cairo_move_to(cr, 400, 600);
    cairo_curve_to(cr, 390, 500, 420, 440, 400, 400);
    cairo_move_to(cr, 120, 200);
    cairo_curve_to(cr, 200, 250, 260, 250, 330, 220);
    cairo_curve_to(cr, 420, 200, 520, 230, 700, 230);
    SetColor(cr, Hex(0x8B6A3F));
    cairo_set_line_width(cr, 40);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The three paths are one cairo path stroked twice, 40 wide and then 36, which leaves a dark
    // edge of 2 pixels. Stroking them one by one would draw the edge of one path across another
    // where they meet.
    cairo_stroke_preserve(cr);
    SetColor(cr, Hex(0xD8B98A));
    cairo_set_line_width(cr, 36);
    cairo_stroke(cr);
    // The garden ground under the six planting places (547..682, 415..529), where the beds and
    // fruit trees stand; nothing else may lie there, or the plants would stand in it.
    Ellipse(cr, 615, 472, 118, 88);
    FillInk(cr, Shade(grass, 0.86), 1.5);
    Ellipse(cr, 615, 472, 100, 72);
    FillOnly(cr, Shade(Palette::Soil, 1.25), 0.35);
    if (season == 2)
    {
        // The pond the fish jumps in: its eleven surfacing points lie in (655..718, 126..162),
        // right of the well (which reaches x 635).
        Ellipse(cr, 690, 145, 52, 30);
        FillInk(cr, Palette::Water, 2.5);
        Ellipse(cr, 684, 139, 32, 14);
        FillOnly(cr, Shade(Palette::Water, 1.2), 0.6);
    }
    else if (season == 3)
    {
        // The mill stream under the moving water (drawn at (0, 139), 160 x 60) that turns the
        // watermill's wheel.
        cairo_move_to(cr, 0, 139);
        cairo_curve_to(cr, 60, 132, 120, 140, 165, 150);
        cairo_line_to(cr, 165, 196);
        cairo_curve_to(cr, 110, 204, 50, 196, 0, 200);
        cairo_close_path(cr);
        FillInk(cr, Palette::Water, 2.5);
    }
    // Fences along the top.
    Fence(cr, 20, 780, 90, 24);
    // Trees stand 150 pixels apart, each moved right by up to 40, so neighbours stay at least 110
    // apart. With crowns about 59 wide they never touch.
    for (int i = 0; i < 6; ++i)
        Tree(cr, 40 + i * 150 + Rand(season, i) * 40, 70, 70, season == 3 ? Hex(0xE0902E) : Hex(0x4F9A3A));
}

// Paints a whole first homestead and then covers its middle, so only a margin of 30 to 40 pixels
// shows round the board. The paper is 20 pixels smaller on each side, which leaves the wooden rim.
void Board(cairo_t* cr, double w, double h)
{
    Homestead(cr, w, h, 1);
    RoundRect(cr, 30, 40, w - 60, h - 80, 20);
    FillInk(cr, Palette::Wood, 3);
    RoundRect(cr, 50, 60, w - 100, h - 120, 12);
    FillInk(cr, Palette::Paper, 2);
}

// Outlines first and fills second, for the same reason as in Cloud. Dividing by 23 for 24 clumps
// puts the first near the left edge and the last at or just past the right one, so the row has no
// gap at its ends. Each clump hangs 0.4 r below the bottom edge, and the tallest, with r = 38,
// rises about 61 pixels.
void Bushes(cairo_t* cr, double w, double h, int seed)
{
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 24; ++i)
        {
            const double x = i * (w / 23.0) + Rand(seed, i) * 10, r = 22 + Rand(seed + 5, i) * 16;
            Ellipse(cr, x, h - r * 0.6, r * 1.3, r);
            if (pass == 0)
            {
                SetColor(cr, Palette::Ink);
                cairo_set_line_width(cr, 3);
                cairo_stroke(cr);
            }
            else
            {
                FillOnly(cr, i % 3 ? Hex(0x4F9A3A) : Hex(0x5FAE45));
            }
        }
}

} // namespace

// The first word picks the family and the second the picture in it, so words must not be empty.
// The result says whether the name was recognised: an unknown one ends in false. The frame matters
// only to the moving pictures: the intro animations and the glints and fish of "back".
bool DrawScene(cairo_t* cr, int wi, int hi, const Words& words, const Frame& frame)
{
    const double w = wi, h = hi;
    const std::string& f = words[0];
    const std::string& a = Word(words, 1);
    if (f == "intro")
    {
        if (a == "main")
        {
            Sky(cr, w, h, Hex(0x6EC3EE), Hex(0xD9F1FB));
            Hill(cr, w, h, 470, 40, 0.2, Hex(0x8CC659));
            Hill(cr, w, h, 540, 30, 2.0, Hex(0x78B548));
            // The windmill whose propeller turns at (164, 93).
            Polygon(cr, {182, 128, 218, 128, 232, 420, 168, 420});
            FillInk(cr, Hex(0xF0E2C6), 2.5);
            Polygon(cr, {176, 132, 200, 100, 224, 132});
            FillInk(cr, Palette::Roof, 2);
            RoundRect(cr, 190, 200, 20, 30, 8);
            FillInk(cr, Hex(0xBFE6F5), 1.5);
            return true;
        }
        if (a == "picture" || a == "picture-grey")
        {
            IntroPicture(cr, w, h);
            // The grey picture is the coloured one drawn again and then drained, so the two match
            // pixel for pixel and one can be uncovered over the other without a seam.
            if (a == "picture-grey")
                GreyOut(cr, wi, hi);
            return true;
        }
        if (a == "propeller")
        {
            Propeller(cr, w, h, 0.2);
            return true;
        }
        if (a == "title")
        {
            Title(cr, w, h);
            return true;
        }
        if (a == "logo")
        {
            // The game's own logo, which the loading screen fades in and out on black before it
            // starts loading: the homestead in a round frame, the name on a board under it.
            const double cx = w / 2, cy = h * 0.38, r = h * 0.34;
            cairo_save(cr);
            Ellipse(cr, cx, cy, r, r);
            cairo_clip(cr);
            // Moves the origin to the corner of the circle's square, so the scenery below works in
            // a picture of 2 r by 2 r. The restore drops both this shift and the clip, which would
            // otherwise cut the ring in half.
            cairo_translate(cr, cx - r, cy - r);
            Sky(cr, 2 * r, 2 * r, Palette::Sky, Hex(0xDFF2FB));
            Ellipse(cr, r * 1.5, r * 0.55, r * 0.2, r * 0.2);
            FillOnly(cr, Palette::Gold);
            Hill(cr, 2 * r, 2 * r, r * 1.35, r * 0.12, 0.6, Palette::GrassDark);
            Barn(cr, r * 0.95, r * 0.72, r * 0.62, r * 0.55);
            House(cr, r * 0.28, r * 0.9, r * 0.58, r * 0.45, Hex(0xE3CFA2), Palette::Roof);
            Hill(cr, 2 * r, 2 * r, r * 1.55, r * 0.08, 2.1, Palette::Grass);
            Fence(cr, 0, 2 * r, r * 1.75, r * 0.16);
            cairo_restore(cr);
            Ellipse(cr, cx, cy, r, r);
            SetColor(cr, Palette::Wood);
            cairo_set_line_width(cr, 10);
            cairo_stroke_preserve(cr);
            StrokeInk(cr, 2.5);
            cairo_save(cr);
            // The board wide enough for the name to end before the leaves on its corner.
            cairo_translate(cr, w * 0.05, h * 0.72);
            Title(cr, w * 0.9, h * 0.26);
            cairo_restore(cr);
            return true;
        }
        if (a == "bar")
        {
            // A soft glowing band: bright in the middle, fading up and down.
            cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
            cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.6, 0);
            cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 0.98, 0.8, 1);
            cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.95, 0.6, 0);
            cairo_rectangle(cr, 0, 0, w, h);
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
            return true;
        }
        // Names not drawn above are tried as blink or mouth animations, and an unknown one comes
        // back as false.
        return IntroAnimation(cr, wi, hi, a, frame);
    }
    if (f == "cloud")
    {
        Cloud(cr, w, h, std::atoi(a.c_str()));
        return true;
    }
    if (f == "scene")
    {
        if (a == "homestead")
            Homestead(cr, w, h, std::atoi(Word(words, 2).c_str()));
        else if (a == "environment")
        {
            // The yard's edging, laid over every scenery from just under the fence down: stones
            // and flower clumps along the sides and the bottom; the rest stays clear so that the
            // scenery shows through.
            for (int i = 0; i < 36; ++i)
            {
                // The first 24 pieces go to the sides, even ones left and odd ones right, and the
                // last 12 along the bottom. Piece 5, for example, lies 8 to 48 pixels from the
                // right edge. Every third piece is a stone, the others clumps of three flowers.
                const bool side = i < 24;
                const double x = side ? (i % 2 ? w - 8 - Rand(41, i) * 40 : 8 + Rand(41, i) * 40)
                                      : 60 + Rand(42, i) * (w - 120);
                const double y = side ? 30 + Rand(43, i) * (h - 60) : h - 8 - Rand(44, i) * 20;
                if (i % 3 == 0)
                {
                    Ellipse(cr, x, y, 7 + Rand(45, i) * 5, 4 + Rand(46, i) * 3);
                    FillInk(cr, Palette::Stone, 1.2);
                }
                else
                {
                    for (int petal = 0; petal < 3; ++petal)
                    {
                        Ellipse(cr, x + petal * 5 - 5, y - (petal % 2) * 4, 2.5, 2.5);
                        FillOnly(cr, (i + petal) % 2 ? Palette::White : Hex(0xFFD84A));
                    }
                }
            }
        }
        else if (a == "help" || a == "brief")
            Board(cr, w, h);
        else
            return false;
        return true;
    }
    if (f == "bushes")
    {
        Bushes(cr, w, h, std::atoi(a.c_str()));
        return true;
    }
    if (f == "stump")
    {
        // Built from the bottom up: the foot, the side, then the cut face over the side's top
        // edge, so the order makes it look round.
        Ellipse(cr, w / 2, h * 0.7, w * 0.4, h * 0.25);
        FillInk(cr, Palette::WoodDark, 2);
        RoundRect(cr, w * 0.1, h * 0.3, w * 0.8, h * 0.4, 4);
        FillInk(cr, Palette::Wood, 2);
        Ellipse(cr, w / 2, h * 0.3, w * 0.4, h * 0.2);
        FillInk(cr, Hex(0xE2C08A), 2);
        Ellipse(cr, w / 2, h * 0.3, w * 0.2, h * 0.1);
        StrokeInk(cr, 1);
        return true;
    }
    if (f == "swamp")
    {
        Ellipse(cr, w / 2, h / 2, w / 2 - 3, h / 2 - 3);
        FillInk(cr, Hex(0x7A5A38), 2);
        for (int i = 0; i < 6; ++i)
        {
            Ellipse(cr, w * (0.2 + 0.12 * i), h * (0.4 + 0.1 * (i % 3)), 8, 4);
            FillOnly(cr, Hex(0x9A7A50));
        }
        return true;
    }
    if (f == "water" || f == "drops")
    {
        if (f == "water")
        {
            Ellipse(cr, w / 2, h / 2, w / 2 - 6, h / 2 - 8);
            FillOnly(cr, Palette::Water, 0.9);
            Ellipse(cr, w / 2 - 6, h / 2 - 2, w / 5, h / 10);
            FillOnly(cr, Palette::White, 0.5);
        }
        else
            for (int i = 0; i < 5; ++i)
            {
                Ellipse(cr, w * (0.2 + 0.15 * i), h * (0.3 + 0.2 * (i % 2)), 2.5, 3.5);
                FillOnly(cr, Palette::Water);
            }
        return true;
    }
    if (f == "back")
    {
        if (a == "water")
        {
            // Glints moving over the pond.
            for (int i = 0; i < 6; ++i)
            {
                // The remainder wraps a glint back to the left, so x stays between 10 and w - 10
                // while it drifts 40 pixels per cycle. Both w and h must be above 20; at h = 20
                // the whole-number remainder for y would divide by zero.
                const double x = std::fmod(i * 31 + frame.t * 40, w - 20) + 10,
                             y = 10 + (i * 17) % (int)(h - 20);
                cairo_move_to(cr, x - 8, y);
                cairo_line_to(cr, x + 8, y);
                // Adding i shifts each glint's phase, so they brighten and fade at different
                // moments, with alpha between 0 and 0.7.
                SetColor(cr, Palette::White, 0.7 * (0.5 + 0.5 * std::sin(frame.t * 2 * M_PI + i)));
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
            }
            return true;
        }
        if (a == "fish")
        {
            const double t = frame.t;
            // A jump from left to right: y starts at 0.8 h, peaks at 0.2 h when t = 0.5 and falls
            // back to 0.8 h.
            const double x = w * (0.2 + 0.6 * t), y = h * 0.8 - std::sin(t * M_PI) * h * 0.6;
            cairo_save(cr);
            cairo_translate(cr, x, y);
            // Turns from -1 to +1 radian. The tail is drawn on the left, so the fish leaves the
            // water nose up, is level at the top and dives nose down.
            cairo_rotate(cr, (t - 0.5) * 2.0);
            Ellipse(cr, 0, 0, 9, 4.5);
            FillInk(cr, Hex(0xF08A24), 1.2);
            Polygon(cr, {-8, 0, -14, -5, -14, 5});
            FillInk(cr, Hex(0xF08A24), 1.2);
            cairo_restore(cr);
            return true;
        }
        return false;
    }
    if (f == "mainstuff")
    {
        if (a == "tile")
        {
            Polygon(cr, {w / 2, 1, w - 1, h / 2, w / 2, h - 1, 1, h / 2});
            FillInk(cr, Palette::Stone, 1.5);
            return true;
        }
        if (a == "mainarea")
        {
            // The yard in front of the buildings.
            Ellipse(cr, 400, 330, 260, 110);
            FillOnly(cr, Hex(0xD8B98A), 0.5);
            return true;
        }
        if (a == "entrance")
        {
            for (double x : {8.0, w - 16})
            {
                RoundRect(cr, x, 6, 8, h - 10, 2);
                FillInk(cr, Palette::Wood, 1.5);
            }
            // The rails and posts fill the gap between the two gateposts; with y at h - 10 and a
            // height of h - 34 the tips of the posts reach y = 24.
            Fence(cr, 24, w - 24, h - 10, h - 34);
            return true;
        }
        // Matches any name that begins with "flowers". The seeds are fixed, so such names give the
        // same pattern at the same size.
        if (a.rfind("flowers", 0) == 0)
        {
            for (int i = 0; i < 14; ++i)
            {
                const double x = 10 + Rand(40, i) * (w - 20), y = 15 + Rand(41, i) * (h - 30);
                for (int k = 0; k < 5; ++k)
                {
                    // 1.256 is about a fifth of a full turn, so the five petals sit evenly round
                    // the centre, which is painted last to cover where they meet.
                    Ellipse(cr, x + std::cos(k * 1.256) * 4, y + std::sin(k * 1.256) * 4, 3, 3);
                    FillOnly(cr, i % 3 == 0 ? Hex(0xF06A8A) : i % 3 == 1 ? Palette::White : Hex(0xFFD84A));
                }
                Ellipse(cr, x, y, 2, 2);
                FillOnly(cr, Hex(0xE0902E));
            }
            return true;
        }
        if (a == "stoneveg")
        {
            // Only the rim is stroked and the inside stays clear. The inset of 3 is half the line
            // width, so the rim just touches the picture's edge without being cut.
            RoundRect(cr, 3, 3, w - 6, h - 6, 12);
            SetColor(cr, Palette::Stone);
            cairo_set_line_width(cr, 6);
            cairo_stroke(cr);
            return true;
        }
        if (a.rfind("shelter", 0) == 0)
        {
            // This exact name must be tested before the general shelter below, since it shares the
            // prefix and would otherwise be drawn as posts.
            if (a == "shelter_grass")
            {
                // The play field draws this among its objects, over the garden's beds and their
                // signs and beside the pig's mud: so it is only two clumps of grass, one at the
                // foot of the shelf's planks and one in the corner right of the garden, and the
                // rest of the picture stays clear (a filled patch here once hid the beds).
                struct Clump
                {
                    double x, y, width, height;
                    int seed;
                };
                for (const Clump& c : {Clump{4, 10, 34, 24, 71}, Clump{172, 136, 70, 56, 72}})
                {
                    // One blade for each 5 pixels of width: 34 gives 6 and 70 gives 14.
                    const int blades = static_cast<int>(c.width / 5);
                    for (int i = 0; i < blades; ++i)
                    {
                        const double x = c.x + (i + 0.5) * c.width / blades + (Rand(c.seed, i) - 0.5) * 3;
                        // The tip lies at most 45% down from the clump's top, so each blade has at
                        // least 55% of the height. The seed and the two after it keep position,
                        // height and lean independent.
                        const double top = c.y + Rand(c.seed + 1, i) * c.height * 0.45;
                        const double lean = (Rand(c.seed + 2, i) - 0.5) * 10;
                        cairo_move_to(cr, x - 3, c.y + c.height);
                        cairo_curve_to(cr, x - 2, c.y + c.height * 0.6, x + lean * 0.6, top + 6, x + lean, top);
                        cairo_curve_to(cr, x + lean * 0.4, top + 8, x + 2, c.y + c.height * 0.6, x + 3,
                                       c.y + c.height);
                        cairo_close_path(cr);
                        FillOnly(cr, i % 2 == 0 ? Palette::GrassDark : Shade(Palette::GrassDark, 0.82));
                    }
                }
                return true;
            }
            // A shed roof on posts.
            const bool up = a.find("up") != std::string::npos;
            if (up)
            {
                Polygon(cr, {4, h * 0.5, w * 0.5, 4, w - 4, h * 0.5, w - 4, h * 0.7, 4, h * 0.7});
                FillInk(cr, Palette::Roof, 2);
            }
            else
                for (double x : {10.0, w - 18})
                {
                    RoundRect(cr, x, 0, 8, h - 4, 2);
                    FillInk(cr, Palette::Wood, 1.5);
                }
            return true;
        }
        return false;
    }
    if (f == "first")
    {
        // The first-time pictures stand in the place of a pen, a field or a hive that is not
        // there yet, at that thing's own size: a faint patch of trodden ground marked out with
        // pegs, so the homestead shows through, and a small signboard on a post in its middle
        // showing what will come. The bush is scenery of the first homestead on its own.
        if (a == "bush")
        {
            // Bushes lets its clumps hang over the bottom edge; lifting them by a fifth of the
            // height brings more of their lower part into the picture.
            cairo_translate(cr, 0, -h * 0.2);
            Bushes(cr, w, h, 4);
            return true;
        }
        Ellipse(cr, w / 2, h / 2, w / 2 - 3, h / 2 - 3);
        FillOnly(cr, Palette::Soil, 0.18);
        // Keeps the dash pattern to this one outline. Without the restore the post and signboard
        // drawn next could get dashed edges as well.
        cairo_save(cr);
        const double dash[] = {7.0, 6.0};
        cairo_set_dash(cr, dash, 2, 0);
        Ellipse(cr, w / 2, h / 2, w / 2 - 4, h / 2 - 4);
        SetColor(cr, Palette::WoodDark, 0.55);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        cairo_restore(cr);
        // The sign takes half the shorter side but never more than 64 pixels. At 200 x 100 it is
        // min(100, 50, 64) = 50 wide, with its corner at (75, 15).
        const double board = std::min({w * 0.5, h * 0.5, 64.0});
        const double bx = w / 2 - board / 2, by = h / 2 - board * 0.7;
        // The post starts at 0.8 of the board's size while the board ends at 0.85, so the board,
        // painted after it, hides the joint.
        RoundRect(cr, w / 2 - 3, by + board * 0.8, 6, board * 0.55, 2);
        FillInk(cr, Palette::Wood, 1.5);
        RoundRect(cr, bx, by, board, board * 0.85, 6);
        FillInk(cr, Palette::Paper, 2);
        // The portrait's own result is dropped by the "|| true": the ground and sign are already
        // drawn, so the picture counts as done either way.
        if (a == "cow" || a == "goose" || a == "sheep")
            return DrawAnimalPortrait(cr, a, bx + board * 0.1, by + board * 0.05, board * 0.8,
                                      board * 0.75) ||
                   true;
        // Both honey names share one item picture. Any other name goes to DrawItem as it is, so in
        // this family an unknown name still returns true.
        const std::string item = a == "honey_down" || a == "honey_up" ? "honey" : a;
        DrawItem(cr, item, w / 2 - board * 0.3, by + board * 0.12, board * 0.6);
        return true;
    }
    return false;
}

} // namespace Art

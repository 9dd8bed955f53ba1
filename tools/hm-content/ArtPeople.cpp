// The figure drawer of the girl, Grand and Marta, and the recipes of their animations.
#include "tools/hm-content/ArtPeople.h"

#include "tools/hm-content/ArtFamilies.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Art
{

namespace
{

// Draws three figures with cairo from simple shapes. DrawPeople picks a recipe by the family word,
// the recipe turns the animation name and frame time f.t into a Pose, and DrawPerson paints that
// pose from the measurements in Look; hand layers, loose props and water streams skip DrawPerson
// and are painted directly. In figure space the origin is on the ground between the feet and y
// grows downwards, so heights appear negated. Later shapes cover earlier ones, so the order of the
// drawing calls decides what is in front. Nothing is remembered between frames: the static tables
// are constant.
struct Look
{
    double height; // feet to the top of the head
    double headR;
    double shoulderY; // above the feet
    double hipY;
    Rgb hair, top, bottom, shoes, sleeve;
};

// The tables are filled by position in the order of the fields of Look, so a field added in the
// middle shifts every value after it. They are static, so the returned reference stays valid for
// callers to keep. Any person other than the girl or Grand gets Marta's table.
const Look& LookOf(Person who)
{
    static const Look girl{
        92, 13, 57, 30, Hex(0xC8612E), Hex(0x4A8FE0), Hex(0x4A8FE0), Hex(0x7A4A2A), Hex(0x4A8FE0)};
    static const Look grand{108,           15,           68, 40, Hex(0xDADADA), Hex(0xD9543F), Hex(0x3F6FB5),
                            Hex(0x5A3A22), Hex(0xD9543F)};
    static const Look marta{100,           13,           64, 36, Hex(0x8A5A3A), Hex(0x5FA34A), Hex(0x5FA34A),
                            Hex(0x6A4A2A), Hex(0x5FA34A)};
    return who == Person::Girl ? girl : who == Person::Grand ? grand : marta;
}

// BackLeft gives the same 0.55 as FrontLeft, and Back the same 0 as Front, so callers need
// FacesAway as well to tell front from back. The value 0.55 must stay between the thresholds
// tested elsewhere: above 0.3 the left arm goes behind the body, above 0.5 steps are lower, above
// 0.9 the face is a profile with one eye.
double Side(View v)
{
    // How far the figure is turned towards its left: 0 facing the viewer or away, 1 in profile.
    switch (v)
    {
    case View::Left:
        return 1.0;
    case View::FrontLeft:
    case View::BackLeft:
        return 0.55;
    default:
        return 0.0;
    }
}

bool FacesAway(View v)
{
    return v == View::Back || v == View::BackLeft;
}

// The point (x, y) is the grip: a bucket hangs from it by its handle, while a pole runs through
// it. Only the poles, the scissors and the razor turn with toolAngle; the other things stay
// upright whatever the arm does.
void DrawHeld(cairo_t* cr, Hold hold, double x, double y, double toolAngle)
{
    switch (hold)
    {
    case Hold::Bucket:
        cairo_move_to(cr, x - 7, y + 4);
        cairo_curve_to(cr, x - 7, y - 3, x + 7, y - 3, x + 7, y + 4);
        StrokeInk(cr, 1.2);
        Polygon(cr, {x - 8, y + 4, x + 8, y + 4, x + 6, y + 17, x - 6, y + 17});
        FillInk(cr, Hex(0xA9B4BE), 1.3);
        Ellipse(cr, x, y + 4.5, 8, 2);
        FillInk(cr, Palette::Water, 1.0);
        break;
    case Hold::Pumpkin:
        Ellipse(cr, x, y + 5, 10, 8);
        FillInk(cr, Hex(0xF08A24), 1.3);
        cairo_move_to(cr, x, y - 2);
        cairo_line_to(cr, x, y + 12);
        StrokeInk(cr, 0.8);
        RoundRect(cr, x - 1.5, y - 5, 3, 4, 1);
        FillInk(cr, Hex(0x5C9A33), 1.0);
        break;
    case Hold::Basket:
        Polygon(cr, {x - 10, y, x + 10, y, x + 8, y + 10, x - 8, y + 10});
        FillInk(cr, Hex(0xC9934E), 1.3);
        break;
    case Hold::Hoe:
    case Hold::Scythe:
    case Hold::Hay:
        // Moving the origin to the grip before rotating makes the tool turn about the hand. The
        // save and restore keep that transform from reaching whatever is drawn next.
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, toolAngle);
        cairo_move_to(cr, 0, -14);
        cairo_line_to(cr, 0, 22);
        SetColor(cr, Palette::WoodDark);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        // All three tools share the pole from 14 above the grip to 22 below it. The hoe has its
        // blade at the lower end; the scythe blade and the forked hay sit at the upper end.
        if (hold == Hold::Hoe)
        {
            Polygon(cr, {-7, 21, 1, 21, 1, 26, -7, 24});
            FillInk(cr, Palette::Stone, 1.0);
        }
        else if (hold == Hold::Scythe)
        {
            cairo_move_to(cr, 0, -14);
            cairo_curve_to(cr, -8, -18, -18, -12, -22, -4);
            SetColor(cr, Hex(0xCFD6DC));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
        else
        {
            for (int i = -1; i <= 1; ++i)
            {
                cairo_move_to(cr, 0, -14);
                cairo_line_to(cr, i * 4, -22);
            }
            StrokeInk(cr, 1.2);
            // Painted after the tines, the hay spans y from -29 to -19 and so hides their tips at
            // -22.
            Ellipse(cr, 0, -24, 9, 5);
            FillInk(cr, Hex(0xE8C55A), 1.0);
        }
        cairo_restore(cr);
        break;
    case Hold::Spray:
        RoundRect(cr, x - 5, y - 2, 10, 13, 3);
        FillInk(cr, Hex(0x5BAA44), 1.2);
        cairo_move_to(cr, x, y - 2);
        cairo_line_to(cr, x - 8, y - 7);
        StrokeInk(cr, 1.5);
        break;
    case Hold::Scissors:
    case Hold::Razor:
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, toolAngle);
        for (int s : {-1, 1})
        {
            cairo_move_to(cr, 0, 0);
            // The gap between the two blades is fixed, 3 to each side for scissors and 1 for a
            // razor. Animation only swings the whole tool through toolAngle and does not open or
            // close it.
            cairo_line_to(cr, -12, s * (hold == Hold::Scissors ? 3 : 1));
        }
        SetColor(cr, Hex(0xCFD6DC));
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
        Ellipse(cr, 2, 0, 3, 3);
        FillInk(cr, Palette::Red, 1.0);
        cairo_restore(cr);
        break;
    case Hold::Seedling:
        RoundRect(cr, x - 4, y, 8, 6, 2);
        FillInk(cr, Palette::Soil, 1.0);
        Polygon(cr, {x, y, x - 5, y - 7, x + 1, y - 3});
        FillInk(cr, Palette::Grass, 0.8);
        break;
    case Hold::None:
        break;
    }
}

// One arm from the shoulder, swung by angle (forwards is towards the figure's facing side).
void DrawArm(cairo_t* cr, const Look& look, Person who, double sx, double sy, double angle, double dir,
             Hold hold, double toolAngle)
{
    const double len = who == Person::Grand ? 28 : 25;
    // Angle 0 hangs straight down, a quarter turn is level, and anything beyond that lifts the
    // hand above the shoulder. With the girl's length of 25, an angle of 1.2 puts the hand about
    // 23 sideways and 9 below the shoulder. The sign of dir chooses the side.
    const double hx = sx + std::sin(angle) * len * dir;
    const double hy = sy + std::cos(angle) * len;
    cairo_move_to(cr, sx, sy);
    cairo_line_to(cr, hx, hy);
    SetColor(cr, Palette::Ink);
    // The wide ink line goes first, so the 5 wide lines painted over it leave an outline of 1.25
    // on each side. cairo_stroke clears the path but keeps width and cap, which is why the points
    // are repeated and the skin half needs no width of its own.
    cairo_set_line_width(cr, 7.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_move_to(cr, sx, sy);
    cairo_line_to(cr, sx + (hx - sx) * 0.5, sy + (hy - sy) * 0.5);
    SetColor(cr, look.sleeve);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    cairo_move_to(cr, sx + (hx - sx) * 0.5, sy + (hy - sy) * 0.5);
    cairo_line_to(cr, hx, hy);
    SetColor(cr, Palette::Skin);
    cairo_stroke(cr);
    Ellipse(cr, hx, hy, 3.3, 3.3);
    FillInk(cr, Palette::Skin, 1.0);
    // The held thing is painted last and covers the hand.
    if (hold != Hold::None)
        DrawHeld(cr, hold, hx, hy + 2, toolAngle);
}

// Works in ground coordinates, with the soles near y = 0. It has to run before DrawTorso, so that
// the dress, shirt or skirt covers the tops of the legs.
void DrawLegs(cairo_t* cr, const Look& look, Person who, const Pose& p)
{
    const double side = Side(p.view);
    if (p.sitting)
    {
        // Thighs forward to the knees, shins down to the ground; the seat is a stump.
        const double hip = -look.hipY + 4;
        // The stump reaches from just below the hips down to y = 0. For Grand the hip line is -40
        // + 4 = -36, so the stump starts at -34 and is 34 high.
        RoundRect(cr, -12, hip + 2, 24, -hip - 2, 4);
        FillInk(cr, Palette::Wood, 1.5);
        for (int i = 0; i < 2; ++i)
        {
            const double sign = i == 0 ? -1 : 1;
            // Facing the viewer, the knees spread 7 to each side; in profile both also move 10 to
            // the left, the way the figure faces.
            const double kx = sign * 7 - side * 10, ky = hip + 2;
            Limb(cr, sign * 4, hip, kx, ky, who == Person::Grand ? 5.5 : 3.5,
                 who == Person::Grand ? look.bottom : Palette::Skin);
            Limb(cr, kx, ky, kx - side * 2, -3, who == Person::Grand ? 5.5 : 3.5,
                 who == Person::Grand ? look.bottom : Palette::Skin);
            Ellipse(cr, kx - side * 6, -2.5, 4.5 + side * 1.5, 3);
            FillInk(cr, look.shoes, 1.2);
        }
        return;
    }
    const double hip = -look.hipY + 4;
    for (int i = 0; i < 2; ++i)
    {
        const double sign = i == 0 ? -1 : 1;
        double fx = sign * 4.5 * (1 - side * 0.7), fy = 0;
        // A negative walk means standing still; from 0 upwards it is the phase of the step.
        if (p.walk >= 0)
        {
            // The half cycle between the legs makes them alternate. At walk 0.25 in profile, leg 0
            // has s = 1 and is 8 forward and 2 up, while leg 1 has s = -1 and is 8 back on the
            // ground. Facing the viewer, side is 0, so the feet do not slide but lift by 4.
            const double s = std::sin((p.walk + i * 0.5) * 2 * M_PI);
            fx += -s * 8 * side;
            fy = -std::max(0.0, s) * (side > 0.5 ? 2.0 : 4.0);
        }
        // Only the leg on the right of the picture is raised, and the lift adds to whatever the
        // step already gave.
        if (i == 1)
            fy -= p.footLift;
        const double hx = sign * 3.5 * (1 - side * 0.7);
        // Grand and Marta have thicker legs than the girl, and Grand's take the trouser colour
        // instead of skin. As in DrawArm, a wider ink line beneath makes the outline.
        if (who != Person::Girl)
        {
            cairo_move_to(cr, hx, hip);
            cairo_line_to(cr, fx, fy - 3);
            SetColor(cr, Palette::Ink);
            cairo_set_line_width(cr, 8);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
            cairo_move_to(cr, hx, hip);
            cairo_line_to(cr, fx, fy - 3);
            SetColor(cr, who == Person::Grand ? look.bottom : Palette::Skin);
            cairo_set_line_width(cr, 5.5);
            cairo_stroke(cr);
        }
        else
        {
            cairo_move_to(cr, hx, hip);
            cairo_line_to(cr, fx, fy - 3);
            SetColor(cr, Palette::Ink);
            cairo_set_line_width(cr, 5.5);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
            cairo_move_to(cr, hx, hip);
            cairo_line_to(cr, fx, fy - 3);
            SetColor(cr, Palette::Skin);
            cairo_set_line_width(cr, 3.5);
            cairo_stroke(cr);
        }
        // The boot points the way the figure faces.
        const double toe = -side * 4;
        Ellipse(cr, fx + toe, fy - 2.5, 4.5 + side * 1.5, 3);
        FillInk(cr, look.shoes, 1.2);
    }
}

// Layers go from the inside out: garment first, then the apron or overalls over it. The body
// narrows by up to a quarter in profile, so Grand's half width goes from 11.5 to about 8.6.
void DrawTorso(cairo_t* cr, const Look& look, Person who, const Pose& p)
{
    const double side = Side(p.view);
    const double sy = -look.shoulderY;
    const double w = (who == Person::Grand ? 11.5 : 9) * (1 - side * 0.25);
    if (who == Person::Girl)
    {
        // A dress flaring from the shoulders to the knees.
        Polygon(cr, {-w, sy, w, sy, w + 6, -26, -w - 6, -26});
        FillInk(cr, look.top, 1.6);
        if (!FacesAway(p.view))
        {
            // The apron moves 3 to the left in profile, so that it follows the front of the body,
            // and is left out when the back is showing.
            Polygon(cr, {-w + 3 - side * 3, sy + 8, w - 3 - side * 3, sy + 8, w + 2 - side * 3, -29,
                         -w - 2 - side * 3, -29});
            FillInk(cr, Palette::White, 1.2);
        }
        Ellipse(cr, 0, sy + 1, w - 1, 3);
        FillOnly(cr, Shade(look.top, 0.85));
    }
    else if (who == Person::Grand)
    {
        Polygon(cr, {-w - 1, sy, w + 1, sy, w + 1, -look.hipY + 4, -w - 1, -look.hipY + 4});
        FillInk(cr, look.top, 1.6);
        // Checks on the shirt.
        for (double y = sy + 4; y < -look.hipY; y += 6)
        {
            cairo_move_to(cr, -w, y);
            cairo_line_to(cr, w, y);
        }
        // The lines collected above are stroked together. With Grand's shoulders at -68 and hips
        // at -40 they lie at -64, -58, -52 and -46. The bib starts at -58 and is painted
        // afterwards, so it hides the middle of the lower ones.
        SetColor(cr, Shade(look.top, 0.7), 0.5);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        // Overalls: bib and trousers.
        Polygon(cr, {-w + 2, sy + 10, w - 2, sy + 10, w + 1, -look.hipY + 6, -w - 1, -look.hipY + 6});
        FillInk(cr, look.bottom, 1.3);
        if (!FacesAway(p.view))
            for (double bx : {-w + 4, w - 4})
            {
                Ellipse(cr, bx, sy + 12, 1.5, 1.5);
                FillOnly(cr, Palette::Gold);
            }
    }
    else
    {
        // The skirt widens in profile to make up for the narrower body: half the hem is 9 + 8 = 17
        // from the front and 6.75 + 12 = 18.75 from the side. It ends 6 above the ground and so
        // covers most of the legs.
        const double flare = 8 + side * 4;
        Polygon(cr, {-w, sy, w, sy, w + flare, -6, -w - flare, -6});
        FillInk(cr, look.top, 1.6);
        if (!FacesAway(p.view))
        {
            Polygon(cr, {-w + 3 - side * 3, sy + 10, w - 3 - side * 3, sy + 10, w + 3 - side * 3, -10,
                         -w - 3 - side * 3, -10});
            FillInk(cr, Hex(0xF5EBD7), 1.2);
        }
    }
}

// The origin moves to the centre of the head, so everything here is placed relative to it and
// headTilt turns the head about its own centre, not the neck. For the girl the centre lies at -92
// + 13 = -79.
void DrawHead(cairo_t* cr, const Look& look, Person who, const Pose& p)
{
    const double side = Side(p.view);
    const bool away = FacesAway(p.view);
    const double hy = -look.height + look.headR;
    const double r = look.headR;
    cairo_save(cr);
    cairo_translate(cr, 0, hy);
    cairo_rotate(cr, p.headTilt);
    // Features that use this value slide together across the face. FrontLeft gives -2.2, and a
    // headTurn of 1 adds 3 to the right.
    const double turn = -side * 4 + p.headTurn * 3; // face centre moves with the turn
    // Hair behind the head, and the girl's pigtails.
    if (who == Person::Girl)
    {
        for (int s : {-1, 1})
        {
            // In profile the pigtail on the right of the picture is left out. The remaining ones
            // are painted before the skull, which overlaps their inner edges.
            if (side > 0.9 && s == 1)
                continue;
            const double px = s * (r + 1) + (away ? 0 : turn * 0.3);
            Ellipse(cr, px, 6, 4, 8);
            FillInk(cr, look.hair, 1.2);
            Ellipse(cr, px, -1, 2.5, 2);
            FillInk(cr, Palette::Red, 1.0);
        }
    }
    Ellipse(cr, 0, 0, r, r * 1.02);
    FillInk(cr, away ? look.hair : Palette::Skin, 1.6);
    if (away)
    {
        Ellipse(cr, -side * (r - 2), 2, 2.5, 3.5);
        if (side > 0)
            FillInk(cr, Palette::Skin, 1.0);
        else
            cairo_new_path(cr);
    }
    else
    {
        // Hair over the forehead.
        cairo_save(cr);
        Ellipse(cr, 0, 0, r, r * 1.02);
        // The hair ellipse is wider than the skull, and the clip trims it to the outline of the
        // head. A cairo clip can only shrink, so the inner save and restore are needed to lift it
        // again before the face is painted.
        cairo_clip(cr);
        if (who == Person::Marta)
            Ellipse(cr, 0, -r * 0.9, r * 1.3, r * 0.75);
        else
            Ellipse(cr, turn * 0.4 + side * 2, -r * 0.85, r * 1.15, r * 0.55);
        FillOnly(cr, who == Person::Marta ? Hex(0xD9433A) : look.hair);
        cairo_restore(cr);
        const double eyeY = 1;
        const double er = who == Person::Girl ? 2.6 : 2.4;
        if (side > 0.9)
        {
            Eye(cr, turn - 4, eyeY, er, p.blink, -1, 0);
        }
        else
        {
            // In the half-turned view the eye on the right of the picture is drawn smaller than
            // the other: for the girl about 2.1 against 2.3. From the front both have the full
            // radius.
            Eye(cr, turn - 4.5 + side, eyeY, er * (1 - side * 0.2), p.blink, -side, 0);
            Eye(cr, turn + 4.5 + side, eyeY, er * (1 - side * 0.35), p.blink, -side, 0);
        }
        // Nose, cheeks and mouth.
        Ellipse(cr, turn - side * 3, eyeY + 4.5, 1.8 + side, 1.5);
        FillOnly(cr, Shade(Palette::Skin, 0.85));
        if (who != Person::Grand && side < 0.9)
            for (int s : {-1, 1})
            {
                Ellipse(cr, turn + s * 7, eyeY + 5.5, 2.2, 1.4);
                FillOnly(cr, Hex(0xF49A8A), 0.7);
            }
        // Up to 0.1 the mouth counts as closed and is a smiling arc. Above that it becomes an
        // ellipse that grows with the value: at 0.8 its vertical radius is 1.2 + 1.44 = 2.64.
        if (p.mouth > 0.1)
        {
            Ellipse(cr, turn - side * 2, eyeY + 8.5, 2.2, 1.2 + p.mouth * 1.8);
            FillOnly(cr, Hex(0x8A2E22));
        }
        else
        {
            cairo_arc(cr, turn - side * 2, eyeY + 6.5, 2.5, 0.3, M_PI - 0.3);
            StrokeInk(cr, 1.0);
        }
        if (who == Person::Grand)
        {
            // The beard and moustache.
            cairo_move_to(cr, turn - 8, eyeY + 5);
            cairo_curve_to(cr, turn - 9, eyeY + 18, turn + 9, eyeY + 18, turn + 8, eyeY + 5);
            cairo_curve_to(cr, turn + 4, eyeY + 9, turn - 4, eyeY + 9, turn - 8, eyeY + 5);
            FillInk(cr, look.hair, 1.2);
        }
    }
    // Hats and scarves.
    if (who == Person::Grand)
    {
        Ellipse(cr, 0, -r * 0.55, r * 1.6, r * 0.35);
        FillInk(cr, Hex(0xE8C55A), 1.3);
        // The crown is painted over the brim and the red band over the crown, so this order must
        // stay.
        RoundRect(cr, -r * 0.85, -r * 1.35, r * 1.7, r * 0.85, 4);
        FillInk(cr, Hex(0xE8C55A), 1.3);
        RoundRect(cr, -r * 0.85, -r * 0.75, r * 1.7, r * 0.2, 1);
        FillOnly(cr, Palette::Red);
    }
    else if (who == Person::Marta && away)
    {
        // From behind, the scarf covers nearly the whole head. From the front it was already
        // painted in the clipped step above, in place of hair.
        Ellipse(cr, 0, -2, r * 1.05, r * 1.05);
        FillInk(cr, Hex(0xD9433A), 1.2);
    }
    cairo_restore(cr);
}

} // namespace

// Gives the size at scale 1. The recipes below repeat these numbers as literals when they fit a
// figure to its frame (40 by 92, 48 by 108, 48 by 100), so a changed height has to be changed
// there too.
void PersonSize(Person who, double& w, double& h)
{
    h = LookOf(who).height;
    w = who == Person::Girl ? 40 : 48;
}

// The result is in figure units from the ground point, for a figure facing the viewer without bob,
// tilt or turn. For the girl y is -92 + 13 + 1 = -78. The positions repeat those used in DrawHead
// and must move together with them.
void EyeCentres(Person who, double& lx, double& rx, double& y, double& r)
{
    const Look& look = LookOf(who);
    lx = -4.5;
    rx = 4.5;
    y = -look.height + look.headR + 1;
    r = who == Person::Girl ? 2.6 : 2.2;
}

// The ground point between the feet goes to (x, y) and everything is scaled by s about it. The
// outer save and restore give the caller its transform back.
void DrawPerson(cairo_t* cr, Person who, const Pose& p, double x, double y, double s)
{
    const Look& look = LookOf(who);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    double bob = p.bob;
    if (p.walk >= 0)
        bob += std::abs(std::sin(p.walk * 2 * M_PI)) * 1.5;
    cairo_translate(cr, 0, -bob);
    const double side = Side(p.view);
    if (p.sitting)
    {
        // The seat is lower than the hips: everything above the legs comes down to it.
        cairo_save(cr);
        // Seated legs are drawn before the shift below and so keep their feet on the ground, while
        // the rest comes down, for Grand by 40 - 22 = 18.
        DrawLegs(cr, look, who, p);
        cairo_restore(cr);
        cairo_translate(cr, 0, look.hipY - 22);
    }
    const bool away = FacesAway(p.view);
    const double sy = -look.shoulderY + 3;
    // The swing is subtracted from one arm and added to the other, so they move in opposite
    // directions. At phase 0.25 the left arm is at -0.45 and the right at 0.45, each on top of its
    // own angle from the pose.
    const double swing = p.walk >= 0 ? std::sin(p.walk * 2 * M_PI) * 0.45 : 0.0;
    // Which arm is nearer the viewer: in the left-facing views the left arm is behind.
    const double shoulderW = 9 * (1 - side * 0.6);
    auto armL = [&]() {
        // The figure's left arm is on the viewer's right from the front and changes sides when the
        // back is showing. In the turned views a positive angle moves both arms to the left; from
        // the front each one moves outwards.
        DrawArm(cr, look, who, (away ? -shoulderW : shoulderW), sy, p.armLeft - swing, side > 0 ? -1 : 1,
                p.holdLeft, p.toolAngle);
    };
    auto armR = [&]() {
        DrawArm(cr, look, who, (away ? shoulderW : -shoulderW), sy, p.armRight + swing, side > 0 ? -1 : -1,
                p.holdRight, p.toolAngle);
    };
    const bool drawL = p.arms && p.leftArm, drawR = p.arms && p.rightArm;
    // In the turned views the left arm is painted before the body, so that the torso hides part of
    // it. Otherwise it is painted after the body, and the right arm comes last in either case.
    if (drawL && side > 0.3)
        armL();
    if (p.body)
    {
        if (!p.sitting)
        {
            // Adding bob here cancels the shift made above, so the shadow stays on the ground
            // while the figure rises and sinks.
            GroundShadow(cr, 0, bob - 1, 13, 3.5, 0.2);
            DrawLegs(cr, look, who, p);
        }
        DrawTorso(cr, look, who, p);
        DrawHead(cr, look, who, p);
    }
    if (drawL && side <= 0.3)
        armL();
    if (drawR)
        armR();
    cairo_restore(cr);
}

namespace
{

// The order of the tests matters, because the longer words contain the shorter ones: testing
// "left" first would turn "backleft" into a plain Left. A name with neither "left" nor "back" in
// it gives Front, and that includes names with "right".
View ViewOf(const std::string& name)
{
    if (name.find("frontleft") != std::string::npos || name.find("leftfront") != std::string::npos)
        return View::FrontLeft;
    if (name.find("backleft") != std::string::npos || name.find("left_back") != std::string::npos)
        return View::BackLeft;
    if (name.find("back") != std::string::npos && name.find("kneadback") == std::string::npos)
        return View::Back;
    if (name.find("left") != std::string::npos)
        return View::Left;
    return View::Front;
}

// With a whole number of cycles the value is 0 at both t = 0 and t = 1, so a loop closes without a
// jump. One cycle peaks at t = 0.25.
double Wave(const Frame& f, double cycles = 1)
{
    return std::sin(f.t * 2 * M_PI * cycles);
}

// The blink of idle animations: closed in the middle frames only.
double BlinkAt(const Frame& f)
{
    // At t = 0.5 the eyes are shut, at 0.3 the distance is 0.2 and they are half shut, and at 0.2
    // they are fully open.
    const double d = std::abs(f.t - 0.5);
    return d < 0.15 ? 1.0 : d < 0.25 ? 0.5 : 0.0;
}

// A hand layer of the girl: the arm hangs from the top of the frame.
bool GirlHand(cairo_t* cr, int w, int h, const std::string& name, const Frame& f)
{
    const bool left = name.rfind("left", 0) == 0;
    // The view is read from the first underscore on, so that the leading word, which names the
    // hand, is not taken for a direction: "left_back" is searched as "_back" and gives Back
    // instead of BackLeft.
    const View view = ViewOf(name.substr(name.find('_') == std::string::npos ? 0 : name.find('_')));
    Pose p;
    p.view = name.find("stand") != std::string::npos ? View::Front : view;
    p.body = false;
    p.leftArm = left;
    p.rightArm = !left;
    const Hold hold = name.find("bucket") != std::string::npos    ? Hold::Bucket
                      : name.find("pumpkin") != std::string::npos ? Hold::Pumpkin
                                                                  : Hold::None;
    (left ? p.holdLeft : p.holdRight) = hold;
    const bool standing = name.find("stand") != std::string::npos;
    // The left hand gets the negated wave, just as in DrawPerson, so a hand layer and a walking
    // body at the same f.t keep step. A standing hand only sways by 0.04.
    const double swing = standing ? 0.04 * Wave(f) : 0.45 * Wave(f) * (left ? -1 : 1);
    (left ? p.armLeft : p.armRight) = (hold == Hold::Pumpkin ? 0.5 : 0.0) + swing;
    // An empty hand hangs in the middle of the frame. With a load, the shoulder moves to 8 from
    // the frame's edge on the hand's own side.
    const double shoulderX = hold == Hold::None ? w / 2.0 : left ? 8 : w - 8;
    const double dir = Side(p.view) > 0 ? -1 : left ? 1 : -1;
    (void)h;
    DrawArm(cr, LookOf(Person::Girl), Person::Girl, shoulderX, 4, left ? p.armLeft : p.armRight, dir, hold,
            0);
    return true;
}

// One row of the table in GirlWork, filled by position. The offsets are subtracted when the figure
// is placed, so a negative offsetX moves her to the right within the frame.
struct WorkPose
{
    View view;
    double offsetX, offsetY; // where the work frame lies against the body frame
    Hold left, right;
};

// The girl's work animations: a full figure with its tool, drawn where the body would stand.
bool GirlWork(cairo_t* cr, int w, int h, const std::string& name, const Frame& f)
{
    static const std::map<std::string, WorkPose> kPoses = {
        {"left_hoe", {View::Left, -20, 10, Hold::Hoe, Hold::None}},
        {"right_hoe", {View::FrontLeft, 10, 5, Hold::None, Hold::Hoe}},
        {"leftfront_spray", {View::FrontLeft, -10, 5, Hold::Spray, Hold::None}},
        {"rightfront_spray", {View::FrontLeft, 10, 5, Hold::None, Hold::Spray}},
        {"left_flow", {View::Left, -10, 0, Hold::Bucket, Hold::None}},
        {"frontleft_flow", {View::FrontLeft, -5, 5, Hold::Bucket, Hold::None}},
        {"front_flow", {View::Front, 0, 10, Hold::Bucket, Hold::None}},
        {"scissorsfront", {View::Front, 0, 0, Hold::None, Hold::None}},
        {"razor", {View::Front, 0, 0, Hold::None, Hold::None}},
        {"handwork", {View::Front, 0, 0, Hold::None, Hold::None}},
        {"plantleft", {View::Left, -10, 0, Hold::Seedling, Hold::None}},
        {"plantright", {View::FrontLeft, 10, 0, Hold::None, Hold::Seedling}},
        {"girlstrongbull", {View::Front, 3, 0, Hold::None, Hold::None}},
    };
    // Centres a body frame 40 wide in the work frame. Half of that width is added again when the
    // figure is drawn, so without an offset her feet stand at w / 2.
    const double bodyLeft = (w - 40) / 2.0;
    if (name == "water_front_flow" || name == "water_frontleft_flow")
    {
        // The stream of water from the bucket down into a pan.
        const double x0 = w * 0.4, len = h * (0.3 + 0.7 * std::min(1.0, f.t * 2));
        cairo_move_to(cr, x0, 4);
        cairo_curve_to(cr, x0 + 6, len * 0.4, x0 + 2, len * 0.7, x0 + 4, len);
        SetColor(cr, Palette::Water, 0.85);
        cairo_set_line_width(cr, 5 + Wave(f, 3));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        return true;
    }
    if (name == "scissors_handfront" || name == "razor_hand")
    {
        const double a = 0.3 * Wave(f, 2);
        cairo_translate(cr, w / 2.0, 4);
        DrawHeld(cr, name == "razor_hand" ? Hold::Razor : Hold::Scissors, 0, h * 0.4, a);
        // Here the fingers are painted after the tool and lie on top of it, the reverse of
        // DrawArm.
        Ellipse(cr, 2, h * 0.4, 3.5, 3.5);
        FillInk(cr, Palette::Skin, 1.0);
        return true;
    }
    const auto it = kPoses.find(name);
    // An unknown name is refused before anything is painted.
    if (it == kPoses.end())
        return false;
    const WorkPose& wp = it->second;
    Pose p;
    p.view = wp.view;
    p.holdLeft = wp.left;
    p.holdRight = wp.right;
    const double wave = Wave(f);
    if (name.find("hoe") != std::string::npos)
    {
        // Arms, tool and body move on one wave. At its peak the arms are at 1.5, the tool at -1.5,
        // and the body has sunk by 2.
        p.armLeft = p.armRight = 0.9 + 0.6 * wave;
        p.toolAngle = -1.0 - 0.5 * wave;
        p.bob = -std::abs(wave) * 2;
    }
    else if (name.find("spray") != std::string::npos)
    {
        p.armLeft = p.armRight = 1.2;
        p.toolAngle = 0.2 * wave;
    }
    else if (name.find("flow") != std::string::npos)
    {
        // This follows f.t itself and not the wave, so the bucket arm rises steadily from 0.6 to
        // 1.6 as t goes from 0 to 1.
        p.armLeft = 0.6 + f.t * 1.0;
        p.armRight = 0.2;
    }
    else if (name == "handwork" || name == "scissorsfront" || name == "razor")
    {
        p.armLeft = p.armRight = 1.1 + 0.25 * wave;
        p.headTilt = 0.1;
    }
    else if (name.rfind("plant", 0) == 0)
    {
        p.armLeft = p.armRight = 1.4 + 0.3 * wave;
        p.bob = -3 - 2 * std::abs(wave);
        p.headTilt = 0.2;
    }
    else if (name == "girlstrongbull")
    {
        // The angle stays between 2.3 and 2.9, past a quarter turn, so both hands are held above
        // the shoulders.
        p.armLeft = p.armRight = 2.6 + 0.3 * wave;
        p.bob = 2 + 2 * std::abs(wave);
        p.mouth = 0.8;
    }
    // The scale is fixed at 1, so a larger work frame gives more room and not a larger girl. For
    // "left_hoe" in a frame 80 wide, x is 20 + 20 + 20 = 60 and y is 92 - 10 - 1 = 81.
    DrawPerson(cr, Person::Girl, p, bodyLeft + 20 - wp.offsetX, 92 - wp.offsetY - 1, 1.0);
    return true;
}

// The body is drawn without arms, since GirlHand draws each arm as a layer of its own; only the
// shoulder shake turns them on. A name not listed here is taken as a walk whose direction comes
// from ViewOf, so this never refuses a name.
bool GirlBody(cairo_t* cr, int w, int h, const std::string& name, const Frame& f)
{
    Pose p;
    p.arms = false;
    const double wave = Wave(f);
    if (name == "body_idle")
    {
        // Adding 1 to the wave keeps the bob between 0 and 1.2, so breathing never pushes her
        // below the ground line.
        p.bob = 0.6 * (wave + 1);
    }
    else if (name == "body_blink")
    {
        p.blink = BlinkAt(f);
    }
    else if (name == "body_wink")
    {
        p.blink = BlinkAt(f) * 0.9;
        p.headTilt = 0.1 * std::sin(f.t * M_PI);
    }
    else if (name == "body_headshake")
    {
        p.headTurn = std::sin(f.t * 2 * M_PI);
        p.headTilt = 0.05 * p.headTurn;
    }
    else if (name == "body_nono")
    {
        // The refusal: a wide, quick shake that reads at a glance, wider than the idle one.
        p.headTurn = 1.8 * std::sin(f.t * 4 * M_PI);
        p.headTilt = 0.12 * p.headTurn;
    }
    else if (name == "body_footshake")
    {
        // The absolute value of two cycles gives four taps per loop, each up to 3 high.
        p.footLift = 3 * std::abs(Wave(f, 2));
    }
    else if (name == "emptyhands_shouldershake")
    {
        p.arms = true;
        p.bob = 2 * std::abs(Wave(f, 2));
        p.armLeft = p.armRight = -0.2;
    }
    else
    {
        p.view = ViewOf(name);
        p.walk = f.t;
    }
    // Her feet stand one pixel above the bottom edge. The smaller of the two ratios is used, so
    // she fits without distortion: a frame of 80 by 93 allows 2 across but only 1 in height, and
    // the scale is 1.
    DrawPerson(cr, Person::Girl, p, w / 2.0, h - 1.0, std::min(w / 40.0, (h - 1) / 92.0));
    return true;
}

// Unlike the chain in GirlBody, most of these tests are independent, so one name can combine
// several effects, and a later test overwrites what an earlier one set. Loose props are painted
// directly and return before the figure is drawn.
bool GrandAnim(cairo_t* cr, int w, int h, const std::string& name, const Frame& f)
{
    Pose p;
    const double wave = Wave(f);
    const bool walk = name == "grandback" || name == "grandfront" || name == "grandleft" ||
                      name == "grandleft_back" || name == "grandleft_front" || name == "animate";
    p.view = name == "grandback"         ? View::Back
             : name == "grandleft"       ? View::Left
             : name == "grandleft_back"  ? View::BackLeft
             : name == "grandleft_front" ? View::FrontLeft
                                         : View::Front;
    if (walk)
        p.walk = f.t;
    if (name.find("blink") != std::string::npos)
        p.blink = BlinkAt(f);
    if (name.find("_sit") != std::string::npos)
        p.sitting = true;
    if (name.find("scratch") != std::string::npos)
    {
        // An arm at 2.7 with length 28 puts the hand about 12 out and 25 above the shoulder, which
        // is beside his head.
        p.armRight = 2.7 + 0.15 * Wave(f, 3);
        p.headTilt = 0.1;
    }
    if (name.find("nono") != std::string::npos)
        p.headTurn = std::sin(f.t * 4 * M_PI);
    if (name.find("footshake") != std::string::npos)
        p.footLift = 3 * std::abs(Wave(f, 2));
    if (name.find("lookforward") != std::string::npos)
        p.headTilt = -0.08 * std::sin(f.t * M_PI);
    if (name.find("idle") != std::string::npos)
        p.bob = 0.6 * (wave + 1);
    if (name.find("well") != std::string::npos || name.find("bucket") != std::string::npos)
    {
        p.view = View::FrontLeft;
        p.armLeft = p.armRight = 1.6 + 0.6 * wave;
        // A name with "bucket" but without "grand" shows the bucket with no figure. Its grip
        // travels between y = 10 and y = h - 30 and starts the loop halfway.
        if (name.find("bucket") != std::string::npos && name.find("grand") == std::string::npos)
        {
            // The bucket alone, going down and up the well.
            DrawHeld(cr, Hold::Bucket, w / 2.0, 10 + (h - 40) * (0.5 + 0.5 * wave), 0);
            if (name.find("water") != std::string::npos)
            {
                Ellipse(cr, w / 2.0, 15 + (h - 40) * (0.5 + 0.5 * wave), 6, 2);
                FillOnly(cr, Palette::Water);
            }
            return true;
        }
        if (name.find("pushbutton") != std::string::npos)
            p.armRight = 1.4 + 0.3 * std::abs(wave);
    }
    // These two names also contain "scythe", so they have to be caught before the general test
    // below, which would draw Grand himself.
    if (name == "scytheclover" || name == "scythegrain")
    {
        // The pile of cut crop that grows at his feet while he scythes.
        const double grow = 0.3 + 0.7 * f.t;
        // The centre rises by as much as the vertical radius grows, so the lower edge stays at h -
        // 1 and the pile grows only upwards and sideways. The hay stack below works the same way.
        Ellipse(cr, w / 2.0, h - 4 - 10 * grow, 22 * grow + 6, 10 * grow + 3);
        FillInk(cr, name == "scytheclover" ? Hex(0x6FB04A) : Hex(0xE0B84C), 1.5);
        return true;
    }
    if (name.find("scythe") != std::string::npos)
    {
        p.view = View::FrontLeft;
        p.holdLeft = Hold::Scythe;
        p.armLeft = p.armRight = 0.8 + 0.7 * wave;
        p.toolAngle = -0.6 + 0.7 * wave;
    }
    if (name.find("hay") != std::string::npos)
    {
        if (name == "stackhay")
        {
            // The hay stack that grows while Grand piles it up.
            const double grow = 0.3 + 0.7 * f.t;
            Ellipse(cr, w / 2.0, h - 4 - 30 * grow, 26 * grow + 6, 30 * grow + 3);
            FillInk(cr, Hex(0xE8C55A), 1.5);
            return true;
        }
        p.view = View::FrontLeft;
        p.holdLeft = Hold::Hay;
        p.armLeft = p.armRight = 1.8 + 0.6 * wave;
    }
    if (name.find("kneadback") != std::string::npos)
    {
        // The view is set by hand because the choice at the top compares whole names and leaves
        // this one at Front.
        p.view = View::Back;
        p.armLeft = p.armRight = -0.5;
        p.headTilt = 0.15 * wave;
    }
    if (name.find("sitdown") != std::string::npos)
    {
        // This has to come after the "_sit" test, because it replaces that result. Up to t = 0.5
        // he stands and sinks, by 4 at t = 0.4; after that he is seated with no bob.
        p.sitting = f.t > 0.5;
        p.bob = p.sitting ? 0 : -10 * f.t;
    }
    DrawPerson(cr, Person::Grand, p, w / 2.0, h - 1.0, std::min(w / 48.0, (h - 1) / 108.0));
    return true;
}

bool MartaAnim(cairo_t* cr, int w, int h, const std::string& name, const Frame& f)
{
    Pose p;
    p.view = View::Left; // the engine mirrors her to walk right
    p.walk = f.t;
    // A name with "walk" in it means empty hands; any other name gives her the basket, with the
    // arm held forward.
    p.holdLeft = name.find("walk") != std::string::npos ? Hold::None : Hold::Basket;
    p.armLeft = p.holdLeft == Hold::Basket ? 0.9 : 0.0;
    if (name.find("look") != std::string::npos)
        p.headTurn = std::sin(f.t * 2 * M_PI);
    DrawPerson(cr, Person::Marta, p, w / 2.0, h - 1.0, std::min(w / 48.0, (h - 1) / 100.0));
    if (p.holdLeft == Hold::Basket)
    {
        // What she carries to the market, on top of the basket.
        static const std::map<std::string, std::string> kGoods = {{"marthabread_right", "bread"},
                                                                  {"marthaflour_right", "flour"},
                                                                  {"marthasourcream_right", "sour_cream"},
                                                                  {"marthacheese_right", "cheese"},
                                                                  {"marthahoneypie_right", "honey_pie"},
                                                                  {"marthamelonpie_right", "melon_pie"},
                                                                  {"marthaapplepie_right", "applepie"},
                                                                  {"marthapeachcurd_right", "peachcurd"},
                                                                  {"marthaplumpie_right", "plumpie"},
                                                                  {"marthapumpkinpie_right", "pumpkinpie"},
                                                                  {"marthascarf_right", "scarf"},
                                                                  {"marthathreads_right", "threads"},
                                                                  {"marthawoolmittens_right", "woolmittens"},
                                                                  {"marthayoughurt_right", "pearyoughurt"}};
        // A name missing from the table leaves the basket empty. The goods are placed by frame
        // size after DrawPerson has restored the transform, so they do not follow her bob or the
        // swing of her arm.
        const auto it = kGoods.find(name);
        if (it != kGoods.end())
            DrawItem(cr, it->second, w / 2.0 - 24, h * 0.42 - 8, 18);
    }
    return true;
}

} // namespace

// The list must hold at least one word, since the first is read without a check. The girl's
// recipes are chosen by the second word and named by the third; Grand's and Marta's are named by
// the second alone. False means that no recipe matched.
bool DrawPeople(cairo_t* cr, int w, int h, const Words& words, const Frame& f)
{
    const std::string& family = words[0];
    const std::string& a = Word(words, 1);
    const std::string& b = Word(words, 2);
    if (family == "girl")
    {
        if (a == "body")
            return GirlBody(cr, w, h, b, f);
        if (a == "hand")
            return GirlHand(cr, w, h, b, f);
        // The shoulder shake is filed under work but is a pose of the whole body, so it goes to
        // GirlBody; GirlWork has no entry for it and would refuse it.
        if (a == "work")
            return b == "emptyhands_shouldershake" ? GirlBody(cr, w, h, b, f) : GirlWork(cr, w, h, b, f);
        return false;
    }
    if (family == "grand")
        return GrandAnim(cr, w, h, a, f);
    if (family == "marta")
        return MartaAnim(cr, w, h, a, f);
    if (family == "mark" && a == "portrait")
        return false;
    return false;
}

} // namespace Art

// Every animal kind and its young drawn by two shared drawers, a bird and a four-legged
// animal, with pose parameters (facing, step phase, head down, wings, mouth, blink, hop), plus
// the pig, the hare, the raven, the bee and the tree bug. Left-facing directions are the
// right-facing drawing mirrored, as the engine mirrors missing directions.
#include "tools/hm-content/ArtFamilies.h"

#include <cmath>
#include <map>

namespace Art
{

namespace
{

// Turns an animal recipe into one frame: DrawAnimalFamily reads kind, action, direction and colour
// from the words, PoseOf turns the action and the frame's phase into an AnimalPose, and the drawer
// for the kind paints that pose. Looks are fixed per kind and come from the tables in BirdOf and
// BeastOf, while poses change per frame, so a new kind of bird or beast is mostly a new table row.
// DrawAnimalPortrait skips PoseOf and draws a still three-quarter view. Depth comes from paint
// order alone, as later shapes cover earlier ones, so the order of calls inside each drawer
// matters.
constexpr double kUnit = 100.0; // every animal is designed in a 100 x 100 box, feet at y 94

// The fixed traits of a bird kind; lengths are in units of the design box. The table rows in
// BirdOf fill the fields by position, so reordering them here changes every bird.
struct BirdLook
{
    // The wing colour also paints the tail feathers, and the legs colour the feet.
    Rgb body, wing, beak, legs;
    double size; // body radius
    // Above 8 the neck is drawn as a thick curve; at 8 or less Bird draws no neck, though for
    // grown birds the value still raises the head.
    double neck; // neck length
    bool chick;  // round fluffy young
    // Replaces the plain tail feathers and also adds a red drop at the beak.
    bool fan;    // the turkey's tail fan
    bool comb;   // red comb on the head
};

// The fixed traits of a four-legged kind, filled by position from the rows in BeastOf.
struct BeastLook
{
    // The patch colour shows up only when spots is set; otherwise the row's value is not painted.
    Rgb body, patch, head, legs;
    double length, height; // body half-length and half-height
    double legLen;
    // Besides a smaller head and thinner legs, young drops the spot on the face that a grown
    // spotted animal gets.
    bool wool, horns, beard, spots, young;
};

// What changes from frame to frame. The defaults describe an animal standing still, so PoseOf sets
// just the fields its action moves. Each drawer reads the fields that suit it: wings matter to
// Bird, lift to Beast, standUp to Hare.
struct AnimalPose
{
    double facing = 0;   // radians: 0 right, +pi/2 towards the viewer, -pi/2 away
    // The drawers test for step >= 0, so phase 0 already counts as walking and standing needs a
    // negative value.
    double step = -1;    // walking phase 0..1, or -1
    double speed = 1;    // leg swing factor (panic runs)
    double headDown = 0; // 0 up .. 1 at the ground
    double headTurn = 0; // extra turn of the head
    double wings = 0;    // 0 folded .. 1 spread
    double mouth = 0;
    double blink = 0;
    double hop = 0;     // height of a jump
    double ears = 0;    // ears up
    double lift = 0;    // one foot raised
    double tail = 0;    // tail wag
    double standUp = 0; // the hare on its hind legs
};

// Left directions get the angle of their right twin because the mirroring is done on the context
// by DrawAnimalFamily; an angle past pi/2 here would flip them twice. "right", "left" and unknown
// words give 0, the side view.
double FacingOf(const std::string& dir)
{
    if (dir == "front")
        return M_PI / 2;
    if (dir == "back")
        return -M_PI / 2;
    if (dir == "rightfront" || dir == "leftfront")
        return M_PI / 4;
    if (dir == "rightback" || dir == "leftback")
        return -M_PI / 4;
    return 0;
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test that
// covers left, leftfront and leftback.
bool Mirrored(const std::string& dir)
{
    return dir.rfind("left", 0) == 0;
}

// The pose of an action at phase t.
AnimalPose PoseOf(const std::string& action, const std::string& dir, const Frame& f)
{
    // The tests below run in order and are not exclusive: one action can set several fields, and a
    // later test overwrites an earlier one. "lookdown", for example, both lowers the head and
    // turns it through the "look" test.
    AnimalPose p;
    p.facing = FacingOf(dir);
    // wave runs a full sine, and bump rises from 0 to 1 at t = 0.5 and falls back, so movements
    // built on them loop without a jump. At t = 0.25 wave is 1 and bump about 0.71.
    const double t = f.t, wave = std::sin(t * 2 * M_PI), bump = std::sin(t * M_PI);
    const auto has = [&](const char* word) { return action.find(word) != std::string::npos; };
    if (has("walk") || has("run") || action == "panic")
    {
        p.step = t;
        p.speed = has("panic") || has("run") ? 1.5 : 1.0;
        if (has("panic"))
            p.wings = 0.5 + 0.5 * std::abs(wave);
    }
    // A jump with a scream is left out here because the scream test below sets its own, lower hop
    // of 8.
    if (has("jump") && !has("scream"))
        p.hop = bump * 12;
    // The absolute value gives two dips per cycle, and the head stays between 0.55 and 1, so it is
    // low from the first frame on.
    if (has("eat") || has("drink") || has("pecks") || has("lookdown") || has("dive"))
        p.headDown = 0.55 + 0.45 * std::abs(wave);
    if (has("pan"))
        p.headDown = 0.3 * bump;
    // This grows steadily to almost 0.9 and does not come back: a one-way turn, unlike the swaying
    // ones below.
    if (has("turn"))
        p.headTurn = t * 0.9;
    if (has("wing"))
        p.wings = std::abs(wave);
    // Mouth, wings and hop share one bump, so a screaming jump peaks in all three at t = 0.5.
    // Without "jump" the wings keep what was set before and the hop is 0.
    if (has("scream") || has("caws"))
    {
        p.mouth = bump;
        p.wings = has("jump") ? bump : p.wings;
        p.hop = has("jump") ? bump * 8 : 0;
    }
    if (has("neck"))
        p.headTurn = 0.4 * wave;
    // "right" is looked for in the action, not in the direction, and chooses the sign of the turn.
    if (has("look") || has("rotate") || action == "amazement")
        p.headTurn = (has("right") ? -0.5 : 0.5) * bump;
    // The eye is fully shut while t lies between 0.3 and 0.7 and fully open otherwise, with no
    // half-closed frames.
    if (has("blink"))
        p.blink = std::abs(t - 0.5) < 0.2 ? 1.0 : 0.0;
    if (has("ears") || action == "amazement")
        p.ears = bump;
    if (has("foot"))
        p.lift = bump * 6;
    if (has("tail"))
        p.tail = wave;
    if (has("standup"))
        p.standUp = bump;
    if (action == "idle" || action == "stand" || action == "stands")
        p.headTurn = 0.08 * wave;
    if (action == "scared")
        p.wings = 0.8 + 0.2 * wave;
    return p;
}

// Finds the look of a bird kind. The null result doubles as the test "is this a bird" in the
// callers.
const BirdLook* BirdOf(const std::string& kind)
{
    // The table is static, so it is built once and the pointers handed out stay valid until the
    // program ends.
    static const std::map<std::string, BirdLook> kBirds = {
        {"goose", {Hex(0xFBFBF6), Hex(0xE4E4DC), Hex(0xF29A2E), Hex(0xF29A2E), 22, 26, false, false, false}},
        {"gosling", {Hex(0xF6E06A), Hex(0xE8CC4A), Hex(0xF29A2E), Hex(0xF29A2E), 24, 8, true, false, false}},
        {"chicken", {Hex(0xFBEA86), Hex(0xF0D860), Hex(0xF29A2E), Hex(0xF29A2E), 25, 6, true, false, false}},
        {"hen", {Hex(0xB8673A), Hex(0x8E4A26), Hex(0xF2B33A), Hex(0xF2B33A), 26, 10, false, false, true}},
        {"turkey", {Hex(0x6B4A34), Hex(0x4E3424), Hex(0xE8B04A), Hex(0xD9A04A), 24, 14, false, true, false}},
        {"poult", {Hex(0xC9A46A), Hex(0xA8844A), Hex(0xF29A2E), Hex(0xF29A2E), 24, 7, true, false, false}}};
    const auto it = kBirds.find(kind);
    return it == kBirds.end() ? nullptr : &it->second;
}

// Finds the look of a four-legged kind, or null. Any colour word other than "brown" leads to the
// first table, which also holds the kinds that have a single colouring.
const BeastLook* BeastOf(const std::string& kind, bool brown)
{
    static const std::map<std::string, BeastLook> kWhite = {
        {"sheep",
         {Hex(0xFAF8F0), Hex(0xEDE8DA), Hex(0x3A3A3A), Hex(0x3A3A3A), 30, 20, 18, true, false, false, false,
          false}},
        {"woolsheep",
         {Hex(0xFAF8F0), Hex(0xEDE8DA), Hex(0x3A3A3A), Hex(0x3A3A3A), 30, 20, 18, true, false, false, false,
          false}},
        {"lamb",
         {Hex(0xFAF8F0), Hex(0xEDE8DA), Hex(0xF2E2D0), Hex(0x3A3A3A), 28, 19, 22, true, false, false, false,
          true}},
        {"goat",
         {Hex(0xF4F1EA), Hex(0xDCD6C8), Hex(0xF4F1EA), Hex(0xC9C2B2), 28, 17, 24, false, true, true, false,
          false}},
        {"goatkid",
         {Hex(0xF4F1EA), Hex(0xDCD6C8), Hex(0xF4F1EA), Hex(0xC9C2B2), 26, 16, 26, false, false, false, false,
          true}},
        {"calf",
         {Hex(0xFAF7F0), Hex(0x3A3A3A), Hex(0xFAF7F0), Hex(0xFAF7F0), 28, 17, 24, false, false, false, true,
          true}},
        {"cow",
         {Hex(0xFAF7F0), Hex(0x3A3A3A), Hex(0xFAF7F0), Hex(0xFAF7F0), 34, 19, 20, false, true, false, true,
          false}},
        {"bull",
         {Hex(0x8A4A2A), Hex(0x6A3620), Hex(0x8A4A2A), Hex(0x6A3620), 34, 21, 20, false, true, false, false,
          false}}};
    static const std::map<std::string, BeastLook> kBrown = {
        {"sheep",
         {Hex(0x9A6A44), Hex(0x845838), Hex(0x3A2A22), Hex(0x3A2A22), 30, 20, 18, true, false, false, false,
          false}},
        {"lamb",
         {Hex(0x9A6A44), Hex(0x845838), Hex(0xD9B89A), Hex(0x3A2A22), 28, 19, 22, true, false, false, false,
          true}},
        {"goat",
         {Hex(0x9A6A44), Hex(0x6E4A2E), Hex(0x9A6A44), Hex(0x6E4A2E), 28, 17, 24, false, true, true, false,
          false}},
        {"goatkid",
         {Hex(0x9A6A44), Hex(0x6E4A2E), Hex(0x9A6A44), Hex(0x6E4A2E), 26, 16, 26, false, false, false, false,
          true}},
        {"calf",
         {Hex(0xA8683A), Hex(0xFAF7F0), Hex(0xA8683A), Hex(0xA8683A), 28, 17, 24, false, false, false, true,
          true}},
        {"cow",
         {Hex(0xA8683A), Hex(0xFAF7F0), Hex(0xA8683A), Hex(0xA8683A), 34, 19, 20, false, true, false, true,
          false}}};
    const auto& table = brown ? kBrown : kWhite;
    const auto it = table.find(kind);
    if (it != table.end())
        return &it->second;
    // Kinds without a brown row, here woolsheep and bull, fall back to the first table. The second
    // call passes false, so the recursion ends after one step.
    if (brown)
        return BeastOf(kind, false);
    return nullptr;
}

// Paints a bird from back to front: shadow, legs, the head if it faces away, tail, body, wings,
// and otherwise the head last.
void Bird(cairo_t* cr, const BirdLook& L, const AnimalPose& p)
{
    // c says how much the bird is seen from the side and s how much it faces the viewer. Widths
    // and offsets scale with them, which gives the turned views; at pi/4 both are about 0.71.
    const double c = std::cos(p.facing), s = std::sin(p.facing);
    // The hop is subtracted because y grows downwards. A standing goose of size 22 has its centre
    // at 94 - 14 - 19.8 = 60.2.
    const double ground = 94, cy = ground - 14 - L.size * 0.9 - p.hop;
    const double cx = 50;
    // The shadow takes no part in the hop; staying on the ground is what makes the bird look
    // airborne.
    GroundShadow(cr, cx, ground - 1, L.size * 1.1, 4, 0.22);
    // Legs: two, stepping.
    for (int i = 0; i < 2; ++i)
    {
        const double side = i == 0 ? -1 : 1;
        double sw = 0, lift = 0;
        if (p.step >= 0)
        {
            // The second leg runs half a cycle behind the first. A foot lifts only while its sine
            // is positive and slides along the ground in the other half.
            const double ph = std::sin((p.step + i * 0.5) * 2 * M_PI);
            sw = ph * 6 * p.speed * std::abs(c);
            lift = std::max(0.0, ph) * 4 * p.speed;
        }
        const double lx = cx + side * 6 * std::abs(s) + side * 2 + sw * 0.5;
        Limb(cr, lx, cy + L.size * 0.6, lx + sw, ground - 2 - lift - p.hop, 2.5, L.legs);
        Ellipse(cr, lx + sw + c * 3, ground - 2 - lift - p.hop, 4, 1.8);
        FillInk(cr, L.legs, 1.0);
    }
    // Directions to the back give s of -0.71 or -1, while the side view gives 0 and counts as
    // facing the viewer.
    const bool away = s < -0.2;
    auto head = [&]() {
        const double neckX = cx + c * L.size * 0.75, neckY = cy - L.size * 0.35;
        const double hx = cx + c * (L.size * 0.95 + p.headDown * 10) + p.headTurn * 6;
        // At headDown 1 the neck length cancels out, leaving the head at cy + 0.6 * size whatever
        // the neck. For the goose it moves from 60.2 - 11 - 26 = 23.2 down to 73.4.
        const double hy = cy - L.size * 0.5 - L.neck + p.headDown * (L.neck + L.size * 1.1);
        if (L.neck > 8)
        {
            cairo_move_to(cr, neckX, neckY);
            cairo_curve_to(cr, neckX + c * 6, neckY - L.neck * 0.6 + p.headDown * 10, hx, hy + 6, hx, hy);
            SetColor(cr, Palette::Ink);
            cairo_set_line_width(cr, 11.5);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            // The path is kept so the same curve can be stroked again thinner in the body colour;
            // 11.5 against 9 leaves an outline of 1.25 on each side.
            cairo_stroke_preserve(cr);
            SetColor(cr, L.body);
            cairo_set_line_width(cr, 9);
            cairo_stroke(cr);
        }
        // A chick's head is large, sits right on the body and replaces the position computed
        // above, so headTurn does not move it.
        const double hr = L.chick ? L.size * 0.55 : 8.5;
        const double hcx = L.chick ? cx + c * L.size * 0.35 : hx;
        const double hcy = L.chick ? cy - L.size * 0.75 + p.headDown * L.size * 0.9 : hy;
        if (L.comb)
        {
            Ellipse(cr, hcx, hcy - hr, 3.5, 4);
            FillInk(cr, Palette::Red, 1.0);
        }
        Ellipse(cr, hcx, hcy, hr, hr);
        FillInk(cr, L.body, 1.6);
        // Seen from behind there is no face to draw, so beak and eyes are skipped.
        if (away)
            return;
        // The beak points the way the bird faces; seen from the front it is a small triangle.
        const double bx = hcx + c * hr * 0.9, by = hcy + 1;
        const double open = p.mouth * 3;
        if (std::abs(c) > 0.3)
        {
            Polygon(cr, {bx, by - 3 - open, bx + c * 9, by, bx, by + 3 + open});
            FillInk(cr, L.beak, 1.1);
        }
        else
        {
            Polygon(cr, {hcx - 3.5, hcy + 2, hcx + 3.5, hcy + 2, hcx, hcy + 7 + open});
            FillInk(cr, L.beak, 1.1);
        }
        if (L.fan)
        {
            Ellipse(cr, bx, by + 6, 2, 4);
            FillInk(cr, Palette::Red, 0.8);
        }
        const double er = L.chick ? 2.6 : 2.2;
        // One eye in profile, two in the three-quarter view (c about 0.71) and from the front.
        if (std::abs(c) > 0.8)
            Eye(cr, hcx + c * hr * 0.3, hcy - 2, er, p.blink);
        else
        {
            Eye(cr, hcx - hr * 0.4 + c * 2, hcy - 2, er, p.blink);
            Eye(cr, hcx + hr * 0.4 + c * 2, hcy - 2, er, p.blink);
        }
    };
    if (away)
        head();
    if (L.fan)
    {
        // The turkey's fan behind the body, seen face-on from the front and the back.
        const double fr = L.size * (0.9 + 0.5 * std::abs(s));
        for (int i = 0; i < 7; ++i)
        {
            // Seven feathers in steps of 30 degrees from -180 to 0. With y pointing down that is
            // the upper half circle, and feather 3 points straight up.
            const double a = -M_PI + i * M_PI / 6;
            Ellipse(cr, cx - c * L.size * 0.6 + std::cos(a) * fr * 0.7, cy - 4 + std::sin(a) * fr * 0.8, 7,
                    12);
            FillInk(cr, i % 2 ? Hex(0x8A6A4A) : Hex(0x5A3E2A), 1.2);
        }
    }
    else if (!L.chick)
    {
        // Tail feathers.
        Polygon(cr, {cx - c * L.size * 0.8, cy - 4, cx - c * (L.size + 10), cy - 12, cx - c * (L.size + 6),
                     cy + 4});
        FillInk(cr, L.wing, 1.3);
    }
    Ellipse(cr, cx, cy, L.size * (0.75 + 0.35 * std::abs(c)), L.size * 0.82);
    FillInk(cr, L.body, 1.8);
    // Wings: folded on the side, or raised and spread.
    for (int i = 0; i < 2; ++i)
    {
        const double side = i == 0 ? -1 : 1;
        // From the side or three-quarter view a folded far wing would show through on the near
        // side, so it is skipped until the wings open to 0.3.
        if (std::abs(c) > 0.6 && i == 0 && p.wings < 0.3)
            continue;
        const double wx = cx + side * L.size * 0.5 * std::abs(s) - c * 3;
        cairo_save(cr);
        cairo_translate(cr, wx, cy - 2);
        cairo_rotate(cr, -side * p.wings * 1.1 - c * 0.2);
        Ellipse(cr, -c * 2, p.wings * -L.size * 0.35, L.size * 0.55, L.size * (0.35 + p.wings * 0.25));
        FillInk(cr, L.wing, 1.4);
        cairo_restore(cr);
    }
    if (!away)
        head();
}

// Paints a four-legged animal. kind is passed along with the look because ears, muzzle and udder
// depend on it and not on a table field.
void Beast(cairo_t* cr, const BeastLook& L, const AnimalPose& p, const std::string& kind)
{
    const double c = std::cos(p.facing), s = std::sin(p.facing);
    const double ground = 94;
    const double bodyY = ground - L.legLen - L.height * 0.7 - p.hop;
    const double cx = 50;
    // Foreshortening: the body keeps its full half-length in profile and 45 percent of it from the
    // front, so a sheep goes from 30 to 13.5.
    const double len = L.length * (0.45 + 0.55 * std::abs(c));
    GroundShadow(cr, cx, ground - 1, L.length * 1.0, 5, 0.22);
    const bool away = s < -0.2;
    // Legs: front and back pairs along the body axis.
    auto legs = [&](bool far) {
        for (int pair = 0; pair < 2; ++pair)
        {
            const double along = pair == 0 ? 0.65 : -0.6;
            const double side = far ? -1 : 1;
            // Front near and back far legs are in step, and the other two run half a cycle behind,
            // so diagonal pairs move together as in a trot.
            const double phase = (p.step >= 0 ? p.step : 0) + (pair == 0 ? 0.0 : 0.5) + (far ? 0.5 : 0.0);
            const double sw = p.step >= 0 ? std::sin(phase * 2 * M_PI) * 7 * p.speed : 0;
            // The raised foot of an action is the near front one; the others lift only while
            // walking.
            const double lift = (p.step >= 0 ? std::max(0.0, std::sin(phase * 2 * M_PI)) * 4 : 0) +
                                (pair == 0 && !far ? p.lift : 0);
            const double lx = cx + c * L.length * along * 0.9 + side * s * 7 + side * 1.5;
            const double top = bodyY + L.height * 0.4;
            // Far legs are darkened to set them apart from the near ones, which are painted over
            // the body later.
            Limb(cr, lx, top, lx + sw * std::abs(c) + side * 0.5, ground - 3 - lift - p.hop,
                 L.young ? 5 : 6.5, far ? Shade(L.legs, 0.85) : L.legs);
            Ellipse(cr, lx + sw * std::abs(c), ground - 3 - lift - p.hop, 3.5, 2.5);
            FillInk(cr, Hex(0x3A2A22), 1.0);
        }
    };
    auto head = [&]() {
        const double hx = cx + c * (len + 6) + p.headTurn * 8 * (1 - std::abs(c) * 0.5);
        // For a sheep the head sits at 62 - 12 = 50 and goes down by 20 + 14.4 to 84.4 at headDown
        // 1, close to the ground at 94.
        const double hy = bodyY - L.height * 0.6 + p.headDown * (L.height + L.legLen * 0.8);
        const double hr = L.young ? 12 : 13;
        // Horns and ears come before the skull so that it hides their roots.
        if (L.horns)
            for (int i : {-1, 1})
            {
                cairo_move_to(cr, hx + i * 5 - c * 2, hy - hr + 3);
                cairo_curve_to(cr, hx + i * 9 - c * 6, hy - hr - 6, hx + i * 12 - c * 10, hy - hr - 6,
                               hx + i * 13 - c * 13, hy - hr);
                SetColor(cr, Palette::Ink);
                cairo_set_line_width(cr, 5);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_stroke_preserve(cr);
                SetColor(cr, Hex(0xE8DCC0));
                cairo_set_line_width(cr, 3);
                cairo_stroke(cr);
            }
        // Ears stick out on both sides; raised when alert.
        for (int i : {-1, 1})
        {
            if (std::abs(c) > 0.85 && i == 1)
                continue;
            cairo_save(cr);
            cairo_translate(cr, hx + i * (hr * 0.8) * std::max(0.4, std::abs(s)) - c * 4, hy - hr * 0.4);
            cairo_rotate(cr, i * (0.6 - p.ears * 0.5));
            Ellipse(cr, i * 5, 0, 7, 3.5);
            // Sheep and lambs have ears in the colour of the face, as their body colour is the
            // wool.
            FillInk(cr, kind == "sheep" || kind == "lamb" || kind == "woolsheep" ? L.head : L.body, 1.2);
            cairo_restore(cr);
        }
        Ellipse(cr, hx, hy, hr * (0.85 + 0.1 * std::abs(c)), hr);
        FillInk(cr, L.head, 1.6);
        if (L.wool)
        {
            Ellipse(cr, hx - c * 3, hy - hr * 0.7, hr * 0.7, hr * 0.4);
            FillInk(cr, L.body, 1.2);
        }
        if (away)
            return;
        // Muzzle, pointed to the facing side.
        const bool cattle = kind == "cow" || kind == "calf" || kind == "bull";
        const double mx = hx + c * hr * 0.55, my = hy + hr * 0.45;
        Ellipse(cr, mx, my, cattle ? 8 : 6, cattle ? 6 : 4.5);
        FillInk(cr, cattle ? Hex(0xF3B4B8) : Shade(L.head, 0.9), 1.2);
        if (p.mouth > 0.1)
        {
            Ellipse(cr, mx, my + 3, 3, 1 + p.mouth * 3);
            FillOnly(cr, Hex(0x7A2A2A));
        }
        if (L.beard)
        {
            Polygon(cr, {mx - 3, my + 3, mx + 3, my + 3, mx + c * 2, my + 12});
            FillInk(cr, Shade(L.head, 0.85), 1.0);
        }
        if (L.spots && !L.young)
        {
            Ellipse(cr, hx - c * 2 + 4, hy - 3, 5, 4);
            FillOnly(cr, L.patch);
        }
        if (std::abs(c) > 0.85)
            Eye(cr, hx + c * 3, hy - 3, 2.6, p.blink);
        else
        {
            Eye(cr, hx - 5 + c * 3, hy - 3, 2.6, p.blink);
            Eye(cr, hx + 5 + c * 3, hy - 3, 2.6, p.blink);
        }
    };
    // A head turned away goes under the body; otherwise it is painted at the very end, over the
    // near legs.
    if (away)
        head();
    legs(true);
    // Body and tail.
    const double tx = cx - c * len, ty = bodyY - L.height * 0.3;
    cairo_move_to(cr, tx, ty);
    cairo_line_to(cr, tx - c * 8 + p.tail * 3, ty + 14);
    StrokeInk(cr, 2.5);
    if (L.wool)
    {
        // Nine inked discs around the body form the curly edge. The plain ellipse after the loop
        // covers the ink lines inside, so only the outer scallops remain.
        for (int i = 0; i < 9; ++i)
        {
            const double a = i * 2 * M_PI / 9;
            Ellipse(cr, cx + std::cos(a) * len * 0.8, bodyY + std::sin(a) * L.height * 0.75, L.height * 0.42,
                    L.height * 0.42);
            FillInk(cr, L.body, 1.5);
        }
        Ellipse(cr, cx, bodyY, len * 0.85, L.height * 0.8);
        FillOnly(cr, L.body);
    }
    else
    {
        Ellipse(cr, cx, bodyY, len, L.height);
        FillInk(cr, L.body, 1.8);
        if (L.spots)
        {
            // The body's path is built again because FillInk used it up. Clipping to it keeps the
            // patches inside the outline, and the restore lifts the clip for what follows.
            cairo_save(cr);
            Ellipse(cr, cx, bodyY, len, L.height);
            cairo_clip(cr);
            Ellipse(cr, cx - len * 0.3, bodyY - 4, len * 0.3, L.height * 0.5);
            FillOnly(cr, L.patch);
            Ellipse(cr, cx + len * 0.4, bodyY + 6, len * 0.2, L.height * 0.4);
            FillOnly(cr, L.patch);
            cairo_restore(cr);
        }
        if (kind == "cow")
        {
            Ellipse(cr, cx - c * len * 0.2, bodyY + L.height * 0.9, 6, 4);
            FillInk(cr, Hex(0xF3A6B5), 1.0);
        }
    }
    legs(false);
    if (!away)
        head();
}

// Draws the pig from one side only: it does not read the pose's facing, and its coordinates are
// fixed with the head on the left.
void Pig(cairo_t* cr, const AnimalPose& p)
{
    const double cx = 50, ground = 94, bodyY = 70 - p.headDown * 4;
    GroundShadow(cr, cx, ground - 1, 36, 5, 0.22);
    for (double lx : {30.0, 38.0, 62.0, 70.0})
        Limb(cr, lx, bodyY + 10, lx, ground - 3, 6, Hex(0xF2A7AE));
    // Tail curling at the back (right), head at the left.
    cairo_move_to(cr, 84, bodyY - 6);
    cairo_curve_to(cr, 92 + p.tail * 3, bodyY - 14, 96, bodyY - 2, 90 + p.tail * 2, bodyY - 4);
    StrokeInk(cr, 2);
    Ellipse(cr, cx + 4, bodyY, 36, 20);
    FillInk(cr, Hex(0xF7B9C0), 1.8);
    // The body rises by 4 and the head drops by 14 relative to it, so at headDown 1 the body is at
    // 66 and the head at 64 + 10 = 74.
    const double hx = 20, hy = bodyY - 6 + p.headDown * 14 - p.headTurn * 3;
    for (int i : {-1, 1})
    {
        Polygon(cr, {hx + i * 7 - 3, hy - 10, hx + i * 11, hy - 20 + p.ears * 4, hx + i * 10 + 4, hy - 8});
        FillInk(cr, Hex(0xF2A7AE), 1.2);
    }
    Ellipse(cr, hx, hy, 15, 14);
    FillInk(cr, Hex(0xF7B9C0), 1.6);
    Ellipse(cr, hx - 10, hy + 4, 6.5, 5.5);
    FillInk(cr, Hex(0xF08C98), 1.2);
    for (int i : {-1, 1})
    {
        Ellipse(cr, hx - 10 + i * 2.2, hy + 4, 1.3, 2);
        FillOnly(cr, Hex(0x9A4A52));
    }
    Eye(cr, hx - 2, hy - 4, 2.5, p.blink, -0.5 + p.headTurn, p.headTurn * -0.5);
    Eye(cr, hx + 6, hy - 4, 2.3, p.blink, -0.5 + p.headTurn, p.headTurn * -0.5);
    // Painted last so that it covers the legs and lower body. In "divedown", where headDown equals
    // t, it appears after t = 0.6.
    if (p.headDown > 0.6)
    {
        // Mud up to the belly when the pig dives.
        Ellipse(cr, cx, ground - 6, 44, 10);
        FillOnly(cr, Hex(0x7A5A38), 0.8);
    }
}

// Draws the hare with its own proportions; standing up raises the body and makes it narrower and
// taller.
void Hare(cairo_t* cr, const AnimalPose& p)
{
    const double c = std::cos(p.facing), s = std::sin(p.facing);
    const double cx = 50, ground = 94;
    const double up = p.standUp * 14;
    // The absolute sine gives two hops of height 10 per walking cycle. The front feet follow at
    // the end, while the shadow stays down.
    const double hopY = p.step >= 0 ? std::abs(std::sin(p.step * 2 * M_PI)) * 10 : 0;
    const double bodyY = ground - 20 - up - hopY;
    GroundShadow(cr, cx, ground - 1, 20, 4, 0.22);
    const Rgb fur = Hex(0xA88A6A);
    const bool away = s < -0.2;
    Ellipse(cr, cx - c * 14, bodyY + 10 + up * 0.5, 9, 6);
    FillInk(cr, fur, 1.4);
    Ellipse(cr, cx, bodyY, 18 * (0.7 + 0.3 * std::abs(c)) - up * 0.3, 14 + up * 0.4);
    FillInk(cr, fur, 1.6);
    Ellipse(cr, cx - c * 18, bodyY - 4, 5, 5);
    FillInk(cr, Palette::White, 1.2);
    const double hx = cx + c * 14 + p.headTurn * 6, hy = bodyY - 14 - up * 0.4 + p.headDown * 14;
    for (int i : {-1, 1})
    {
        cairo_save(cr);
        cairo_translate(cr, hx + i * 4 - c * 3, hy - 8);
        // The rotation is around the ear's root, since the ear is drawn upwards from the origin.
        // In side views the ears lean back, less so as p.ears nears 1.
        cairo_rotate(cr, i * 0.2 - c * 0.3 - (1 - p.ears) * 0.2 * c);
        Ellipse(cr, 0, -12, 4, 13);
        FillInk(cr, fur, 1.3);
        Ellipse(cr, 0, -12, 2, 9);
        FillOnly(cr, Hex(0xF3B4B8));
        cairo_restore(cr);
    }
    Ellipse(cr, hx, hy, 10, 9);
    FillInk(cr, fur, 1.5);
    if (!away)
    {
        Ellipse(cr, hx + c * 8, hy + 3, 2, 1.6);
        FillOnly(cr, Hex(0xD9707A));
        if (std::abs(c) > 0.85)
            Eye(cr, hx + c * 4, hy - 2, 2.4, p.blink);
        else
        {
            Eye(cr, hx - 4 + c * 2, hy - 2, 2.3, p.blink);
            Eye(cr, hx + 4 + c * 2, hy - 2, 2.3, p.blink);
        }
    }
    for (int i : {-1, 1})
        Limb(cr, cx + c * 8 + i * 3 * std::abs(s), bodyY + 8, cx + c * 10 + i * 3 * std::abs(s),
             ground - 3 - hopY, 4, fur);
}

// Reuses Bird with a look of its own, which is why the raven is missing from the table in BirdOf.
void Raven(cairo_t* cr, const AnimalPose& p, bool flying)
{
    BirdLook L{Hex(0x2E2E3A), Hex(0x1E1E28), Hex(0xE8B04A), Hex(0xE8B04A), 18, 6, false, false, false};
    // When flying, step serves as the wing-beat phase and must hold the frame's t. It is read
    // before being set to -1, which keeps the legs from walking in the air. The wings go from 0.1
    // to 1.1, twice per cycle.
    AnimalPose q = p;
    if (flying)
    {
        q.wings = std::abs(std::sin(p.step * 2 * M_PI * 1.0)) + 0.1;
        q.hop = 30;
        q.step = -1;
    }
    Bird(cr, L, q);
}

// Drawn around the centre in the context's own units and not scaled from the design box, so the
// bee keeps its size of about 16 units across in a larger picture.
void Bee(cairo_t* cr, double w, double h, const Frame& f, double facing)
{
    const double c = std::cos(facing);
    const double cx = w / 2, cy = h / 2 + std::sin(f.t * 2 * M_PI) * 1.5;
    // The doubled frequency and the absolute value give four wing beats per cycle against one bob
    // of the body.
    const double flap = std::abs(std::sin(f.t * 2 * M_PI * 2));
    for (int i : {-1, 1})
    {
        Ellipse(cr, cx + i * 3, cy - 4 - flap * 3, 4, 3 + flap * 2);
        FillInk(cr, Hex(0xE6F4FB), 0.8, 0.9);
    }
    Ellipse(cr, cx, cy, 6 + 2 * std::abs(c), 5);
    FillInk(cr, Hex(0xF6C52C), 1.0);
    cairo_save(cr);
    // The body is traced a second time as a clip, so the stripes can be plain bars that end at its
    // edge.
    Ellipse(cr, cx, cy, 6 + 2 * std::abs(c), 5);
    cairo_clip(cr);
    for (int i = -1; i <= 1; ++i)
    {
        RoundRect(cr, cx + i * 3.5 - 0.8, cy - 6, 1.8, 12, 0.5);
        FillOnly(cr, Hex(0x2E2A22));
    }
    cairo_restore(cr);
    Ellipse(cr, cx + c * 6, cy - 1, 2.2, 2.2);
    FillInk(cr, Hex(0x2E2A22), 0.6);
}

// Seen from above, so the facing moves the head around the body: to the side by c * 6 and down the
// picture by s * 4. Like the bee it has a fixed size.
void TreeBug(cairo_t* cr, double w, double h, const Frame& f, double facing)
{
    const double c = std::cos(facing), s = std::sin(facing);
    const double cx = w / 2, cy = h / 2 + 2;
    for (int i = -1; i <= 1; ++i)
        for (int side : {-1, 1})
        {
            // Each pair of legs is 0.3 of a cycle from the next, so the legs do not wiggle in
            // unison.
            const double wig = std::sin((f.t + i * 0.3) * 2 * M_PI) * 1.5;
            cairo_move_to(cr, cx + i * 3 * std::abs(c), cy);
            cairo_line_to(cr, cx + i * 4 * std::abs(c) + side * 7 * std::abs(s) + wig,
                          cy + side * 6 * std::abs(c) + 3);
            StrokeInk(cr, 1.2);
        }
    Ellipse(cr, cx, cy, 7 * (0.6 + 0.4 * std::abs(c)), 6 * (0.6 + 0.4 * std::abs(s)));
    FillInk(cr, Hex(0x5FAE45), 1.2);
    cairo_move_to(cr, cx - c * 6, cy);
    cairo_line_to(cr, cx + c * 3, cy);
    StrokeInk(cr, 0.8);
    Ellipse(cr, cx + c * 6, cy + s * 4, 3, 3);
    FillInk(cr, Hex(0x2E4A22), 1.0);
}

// Fits the design box into a rectangle and picks the drawer. An unknown kind draws nothing and is
// not reported, so callers check the kind first.
void DrawAnimalIn(cairo_t* cr, double x, double y, double w, double h, const std::string& kind,
                  const std::string& colour, const AnimalPose& pose)
{
    cairo_save(cr);
    // One scale for both axes keeps the proportions; the box is centred across and set on the
    // bottom edge. A 60 x 80 rectangle gives scale 0.6 and moves the box down by 20, so the feet
    // stay low.
    const double scale = std::min(w, h) / kUnit;
    cairo_translate(cr, x + (w - kUnit * scale) / 2, y + h - kUnit * scale);
    cairo_scale(cr, scale, scale);
    if (const BirdLook* bird = BirdOf(kind))
        Bird(cr, *bird, pose);
    else if (const BeastLook* beast = BeastOf(kind, colour == "brown"))
        Beast(cr, *beast, pose, kind);
    else if (kind == "pig")
        Pig(cr, pose);
    else if (kind == "hare")
        Hare(cr, pose);
    else if (kind == "raven")
        Raven(cr, pose, false);
    cairo_restore(cr);
}

} // namespace

// Draws a still animal into a rectangle for icons. The colour may be part of the kind: "browncow"
// becomes "cow" in brown. Returns false before painting anything if the kind has no portrait, as
// with the bee and the tree bug.
bool DrawAnimalPortrait(cairo_t* cr, const std::string& kindIn, double x, double y, double w, double h)
{
    std::string kind = kindIn, colour = "white";
    if (kind.rfind("brown", 0) == 0)
    {
        kind = kind.substr(5);
        colour = "brown";
    }
    if (kind.rfind("white", 0) == 0)
        kind = kind.substr(5);
    if (kind == "turkeykid" || kind == "turkey_kid")
        kind = "poult";
    if (!BirdOf(kind) && !BeastOf(kind, false) && kind != "pig" && kind != "hare" && kind != "raven")
        return false;
    AnimalPose pose;
    pose.facing = M_PI / 4;
    DrawAnimalIn(cr, x, y, w, h, kind, colour, pose);
    return true;
}

// Entry point for recipes starting with "animal" or "animalicon"; others return false with nothing
// drawn. words must hold at least one entry, since the first is read without a check.
bool DrawAnimalFamily(cairo_t* cr, int wi, int hi, const Words& words, const Frame& f)
{
    if (words[0] == "animalicon")
    {
        const double w = wi, h = hi;
        Ellipse(cr, w / 2, h / 2, w / 2 - 2, h / 2 - 2);
        FillInk(cr, Hex(0xF6E2A8), 1.5);
        return DrawAnimalPortrait(cr, Word(words, 1), 4, 4, w - 8, h - 8);
    }
    if (words[0] != "animal")
        return false;
    std::string kind = Word(words, 1);
    // These references point into words or to the shared empty string that Word returns for a
    // missing entry, so optional words need no further checks.
    const std::string& action = Word(words, 2);
    const std::string dir = Word(words, 3).empty() ? "rightfront" : Word(words, 3);
    const std::string& colour = Word(words, 4);
    if (kind == "turkey_kid")
        kind = "poult";
    const double w = wi, h = hi;
    const bool mirror = Mirrored(dir);
    if (mirror)
    {
        // Together these map x to w - x. The translation has to come first; the other way round
        // the picture would land left of the canvas.
        cairo_translate(cr, w, 0);
        cairo_scale(cr, -1, 1);
    }
    if (kind == "bee")
    {
        Bee(cr, w, h, f, FacingOf(dir));
        return true;
    }
    if (kind == "treebug")
    {
        TreeBug(cr, w, h, f, FacingOf(dir));
        return true;
    }
    AnimalPose pose = PoseOf(action, dir, f);
    // A recipe without an action is a plain picture and gets the three-quarter view whatever the
    // direction's angle; a left direction still mirrors it.
    if (action.empty())
        pose.facing = M_PI / 4;
    if (kind == "pig")
    {
        pose.facing = M_PI; // the pig's sprites face left
        // Replaces the dipping that PoseOf sets for any "dive". Down runs from 0 towards 1 and up
        // from 1 towards 0, so the two actions join without a jump.
        if (action == "divedown")
            pose.headDown = f.t;
        if (action == "diveup")
            pose.headDown = 1 - f.t;
        cairo_save(cr);
        // The pig is low, so just the bottom 70 units of the box have to fit. At 100 x 70 the
        // scale is 1 and the box starts at -30, leaving its empty top off the picture.
        const double scale = std::min(w / kUnit, h / 70.0);
        cairo_translate(cr, (w - kUnit * scale) / 2, h - kUnit * scale);
        cairo_scale(cr, scale, scale);
        Pig(cr, pose);
        cairo_restore(cr);
        return true;
    }
    if (kind == "raven")
    {
        cairo_save(cr);
        // The raven is drawn 1.3 times larger than the fitted box, so the box overhangs: at 100 x
        // 100 it starts at -15 across and -30 down.
        const double scale = std::min(w, h) / kUnit * 1.3;
        cairo_translate(cr, (w - kUnit * scale) / 2, h - kUnit * scale);
        cairo_scale(cr, scale, scale);
        if (action == "fly")
            pose.step = f.t;
        Raven(cr, pose, action == "fly");
        cairo_restore(cr);
        return true;
    }
    if (kind == "hare" && action == "throw")
        pose.headDown = std::sin(f.t * M_PI) * 0.6;
    // This check has to come before the call, as DrawAnimalIn would leave the picture empty for an
    // unknown kind and true would be returned.
    if (!BirdOf(kind) && !BeastOf(kind, false) && kind != "hare")
        return false;
    DrawAnimalIn(cr, 0, 0, w, h, kind, colour, pose);
    return true;
}

} // namespace Art

// The screens' outputs and how each is made.
#include "tools/hm-content/ScreenContent.h"

#include "engine/effects/NaturalCubicSpline.h"
#include "tools/contentlib/MapRoad.h"
#include "tools/hm-content/Art.h"
#include "tools/hm-content/ArtScreens.h"
#include "tools/hm-content/FileOut.h"
#include "tools/hm-content/PngWrite.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

namespace Screens
{

namespace
{

// Bonus scenes and comic pages are drawn at this size, and the places of hidden things are pixels
// of it, counted from the top left.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// The hidden animals stand on the land, below the sky of the scene.
constexpr int kLandTop = 130;
// Room kept round every hidden animal and hiding place.
constexpr int kThingMargin = 10;
// An animal keeps at least this many of its own pixels in sight, however well it hides.
constexpr int kMinVisiblePixels = 300;
// The floor for small animals: FitCover asks for three quarters of the animal's pixels, held
// between this number and kMinVisiblePixels.
constexpr int kLeastVisiblePixels = 220;
// Each thing gets this many tries of its own, while all decoys of a game share one such budget.
constexpr int kPlacementTries = 4000;
// Used both for the picture's file name and for the img attribute in the game's XML, so the two
// stay in step.
constexpr const char* kBackgroundName = "background";

// The alpha bytes of a picture, row after row without padding, so pixel (x, y) is at y * width +
// x. Alpha of 128 or more counts as opaque, which settles the half-covered pixels along smooth
// edges.
struct Pixels
{
    int width = 0, height = 0;
    std::vector<unsigned char> alpha;
    int Opaque() const
    {
        return static_cast<int>(
            std::count_if(alpha.begin(), alpha.end(), [](unsigned char a) { return a >= 128; }));
    }
};

// Draws into a new picture of the size and hands it to the callback.
template <typename Draw> cairo_surface_t* Paint(int w, int h, Draw draw)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

// Takes the top byte of each 32-bit pixel and drops the row padding. Two pictures of equal size
// can then be compared index by index, as VisiblePixels does.
Pixels AlphaOf(cairo_surface_t* surface)
{
    Pixels p;
    p.width = cairo_image_surface_get_width(surface);
    p.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < p.height; ++y)
    {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < p.width; ++x)
            p.alpha.push_back(static_cast<unsigned char>(row[x] >> 24));
    }
    return p;
}

// Writes a drawing; a drawing that no drawer knows gives the labelled stand-in.
bool WriteDrawn(const std::string& path, int w, int h, const std::string& label,
                const std::function<bool(cairo_t*)>& draw, bool& placeholder, std::string& error)
{
    // The drawer runs inside Paint, so known is set by the time Paint returns.
    bool known = false;
    cairo_surface_t* surface = Paint(w, h, [&](cairo_t* cr) { known = draw(cr); });
    placeholder = !known;
    if (placeholder)
    {
        // An unknown drawing may have left marks before it gave up, so the placeholder starts on a
        // new surface.
        cairo_surface_destroy(surface);
        surface = Paint(w, h, [&](cairo_t* cr) { Art::DrawPlaceholder(cr, w, h, label); });
    }
    const bool ok = Generator::WritePng(path, surface, placeholder, error);
    cairo_surface_destroy(surface);
    return ok;
}

// Escapes what would break a double-quoted attribute. Each source character is looked at once, so
// the ampersand of an added entity is not escaped again: a&b becomes a&amp;b.
std::string XmlText(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '"'   ? std::string("&quot;")
               : c == '&' ? std::string("&amp;")
               : c == '<' ? std::string("&lt;")
                          : std::string(1, c);
    return out;
}

// ---- The level map ----

std::string RoadText(const ScreenSet& set)
{
    // Flattens the points into one list, so (10,20) and (30,40) become 10,20,30,40. AddScreenJobs
    // uses it as the recipe of the level points, and ExpandDrawing puts it into the map's drawing.
    std::ostringstream out;
    for (std::size_t i = 0; i < set.road.size(); ++i)
        out << (i ? "," : "") << set.road[i].x << "," << set.road[i].y;
    return out.str();
}

// The map's cells and buttons, which the scenery keeps clear of.
std::string ClearText(const ScreenSet& set)
{
    std::ostringstream out;
    bool first = true;
    auto add = [&](int x, int y, int w, int h) {
        out << (first ? "" : ",") << x << "," << y << "," << w << "," << h;
        first = false;
    };
    // The layout gives one cell size and the vocabulary gives the positions, so the first
    // rectangle named frame is repeated at every placed entry. Without such a rectangle only the
    // buttons are listed.
    for (const Content::LayoutRect& frame : Content::RectsOf(set.layout, "map-cell"))
    {
        if (frame.name != "frame")
            continue;
        for (const Content::VocabularyEntry& v : set.vocabulary)
            if (v.placed)
                add(v.x, v.y, frame.width, frame.height);
        break;
    }
    for (const Content::LayoutRect& b : Content::RectsOf(set.layout, "map-button"))
        add(b.x, b.y, b.width, b.height);
    return out.str();
}

// ---- The bonus games ----

struct Random
{
    std::uint32_t state;
    // Folds the name into 32 bits byte by byte, so a game of the same name starts the same
    // sequence on each run. Unsigned overflow wraps, as the arithmetic needs.
    explicit Random(const std::string& seed) : state(2166136261u)
    {
        for (unsigned char c : seed)
            state = (state ^ c) * 16777619u;
    }
    // Drops the low 8 bits, which repeat soonest in this kind of generator, and divides the other
    // 24 by 2^24. The result is at least 0 and always below 1.
    double Next()
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    }
    // Gives 0 to n - 1, so n must be at least 1. With n = 4 a draw of 0.75 gives 3.
    int Below(int n) { return std::min(n - 1, static_cast<int>(Next() * n)); }
};

// The hiding places a scene offers.
std::vector<Art::Cover> CoversOf(const std::string& scene)
{
    using C = Art::Cover;
    // A repeated kind is a weight: a lake draws reeds two times in four. Scenes not named here use
    // the last list, so the result is never empty and Random::Below can pick from it.
    if (scene == "lake")
        return {C::Reeds, C::Reeds, C::Bush, C::Rock};
    if (scene == "woods" || scene == "autumn")
        return {C::Bush, C::Stump, C::Rock, C::Bush};
    if (scene == "orchard")
        return {C::Bush, C::Crates, C::Flowers};
    if (scene == "barnyard" || scene == "mill")
        return {C::Hay, C::Fence, C::Crates, C::Hay};
    if (scene == "hills")
        return {C::Rock, C::Bush, C::Rock};
    if (scene == "festival")
        return {C::Crates, C::Hay, C::Flowers, C::Bush};
    return {C::Bush, C::Flowers, C::Bush, C::Rock}; // meadow
}

struct Thing
{
    // Borrowed from the packs given to AddScreenJobs. The picture jobs read it again when they
    // run, so those entries must stay alive and in place until then.
    const Content::PackEntry* pack = nullptr;
    Content::BonusGroup group;
    // Top left corner of the animal's picture on the screen, written to the XML as it is.
    int x = 0, y = 0;
    bool flip = false;
    Art::Hideout cover;
};

struct BonusLayout
{
    // The order here numbers the things: entry 0 becomes number 1 in both the XML and the picture
    // names.
    std::vector<Thing> things;
    std::vector<Art::Hideout> decoys;
};

struct Rect
{
    double x, y, w, h;
    // True when the gap between the two is smaller than margin both across and down. With margin
    // 10, a box ending at x = 50 clears one that starts at 60 but not one at 59.
    bool Overlaps(const Rect& o, double margin) const
    {
        return x < o.x + o.w + margin && o.x < x + w + margin && y < o.y + o.h + margin &&
               o.y < y + h + margin;
    }
};

// The smallest rectangle round both, so an animal and its hiding place claim their room as one
// piece.
Rect Union(const Rect& a, const Art::Box& b)
{
    const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const double x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The animal as the pack's frame shows it, at the frame's size, mirrored when asked.
cairo_surface_t* DrawFrame(const Thing& t)
{
    const Content::PackEntry& p = *t.pack;
    // Groups count frames from 1 and drawing counts from 0; a number out of range takes the
    // nearest frame. Frame 3 of 8 gives index 2 and phase 0.25. The pack must have at least one
    // frame.
    const int index = std::clamp(t.group.frame - 1, 0, p.frames - 1);
    return Paint(p.width, p.height, [&](cairo_t* cr) {
        if (t.flip)
        {
            // Moving to the right edge before reversing the axis sends x to width - x, so the
            // mirrored animal stays inside its picture.
            cairo_translate(cr, p.width, 0);
            cairo_scale(cr, -1, 1);
        }
        cairo_rectangle(cr, 0, 0, p.width, p.height);
        cairo_clip(cr);
        Art::Draw(cr, p.width, p.height, p.drawing,
                  Art::Frame{index, p.frames, static_cast<double>(index) / p.frames});
    });
}

// Cuts the hiding place (with its outline) out of a picture lying at (x, y) on the screen.
void CutCover(cairo_t* cr, const Art::Hideout& cover, int x, int y)
{
    cairo_save(cr);
    // Covers are kept in screen coordinates. With the picture at x = 200, a cover edge at 210
    // falls on its column 10.
    cairo_translate(cr, -x, -y);
    // This operator erases what lies under the paint. The hiding places are painted into the
    // background, so the animal's own picture must be clear there or it would lie over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    Art::HideoutPath(cr, cover);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

int VisiblePixels(const Pixels& animal, const Thing& t)
{
    // Starts from a fully opaque mask and cuts it with the same CutCover that makes the final
    // picture, so the count matches what that picture will show. A pixel counts when both the
    // animal and the mask are opaque there.
    cairo_surface_t* mask = Paint(animal.width, animal.height, [&](cairo_t* cr) {
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_paint(cr);
        CutCover(cr, t.cover, t.x, t.y);
    });
    const Pixels left = AlphaOf(mask);
    cairo_surface_destroy(mask);
    int n = 0;
    for (std::size_t i = 0; i < animal.alpha.size(); ++i)
        if (animal.alpha[i] >= 128 && left.alpha[i] >= 128)
            ++n;
    return n;
}

// A hiding place over the thing: from below, or from one side, covering `share` of its box. A
// hiding place is never smaller than a bush or a stone would be, however small the animal.
Art::Box CoverBox(const Thing& t, double share, bool side, bool fromLeft)
{
    const double w = t.pack->width, h = t.pack->height;
    // The seed moves the hiding place sideways by up to a tenth of its width: seed 50 gives 8 - 10
    // = -2, so -0.02.
    const double jitter = (t.cover.seed % 21 - 10) / 100.0;
    if (!side)
    {
        // The minimum sizes vary with the seed. An animal 40 wide asks for 50, but seed 50 gives
        // 62 + 14 = 76.
        const double cw = std::max(w * 1.25, 62.0 + t.cover.seed % 36);
        const double ch = std::max(h * share + 6, 28.0 + t.cover.seed % 14);
        // The top edge follows from share alone. For h = 80 and share 0.5 it lies 40 below the
        // animal's top, and a cover 46 high ends 6 below its feet; a larger minimum height only
        // reaches further down.
        const double top = t.y + h * (1 - share);
        return {t.x + w / 2 - cw / 2 + cw * jitter, top, cw, ch};
    }
    // Beside the animal the hiding place reaches over `share` of its width, however wide it is.
    const double over = w * share;
    const double cw = std::max(over + 6, 30.0);
    const double ch = std::max(h + 10, 56.0);
    // The inner edge stays at the wanted overlap and spare width goes outwards. With w = 60 and
    // share 0.5 a cover from the left spans -6 to 30 relative to the animal, one from the right 30
    // to 66.
    return {fromLeft ? t.x + over - cw : t.x + w - over, t.y + h + 6 - ch, cw, ch};
}

// Hides the thing behind its cover so that about `cover` of its pixels are hidden, keeping at
// least kMinVisiblePixels in sight; false when even the least cover hides more than it may.
bool FitCover(Thing& t, double cover, bool side, bool fromLeft)
{
    cairo_surface_t* frame = DrawFrame(t);
    const Pixels animal = AlphaOf(frame);
    cairo_surface_destroy(frame);
    const int total = animal.Opaque();
    // A small animal (a chick has under 300 pixels) keeps more of itself in sight, and never
    // fewer than the pixels a player needs to spot and click it.
    const int keep = std::clamp(total * 3 / 4, kLeastVisiblePixels, kMinVisiblePixels);
    double lo = 0.05, hi = 1.0;
    // Halves the range of shares twelve times, down to about 0.0002. It relies on a larger share
    // hiding at least as much.
    for (int i = 0; i < 12; ++i)
    {
        const double mid = (lo + hi) / 2;
        t.cover.box = CoverBox(t, mid, side, fromLeft);
        const int visible = VisiblePixels(animal, t);
        const double hidden = total > 0 ? 1.0 - static_cast<double>(visible) / total : 0;
        // Only a share that meets both limits becomes lo. With 400 opaque pixels and a wish to
        // hide half, 300 must stay in sight, so the search stops near a quarter hidden.
        if (hidden < cover && visible >= keep)
            lo = mid;
        else
            hi = mid;
    }
    // The last share tried may have been rejected, so the box is set again from lo. If no share
    // passed, lo is still the untested 0.05, which is why the count is checked once more.
    t.cover.box = CoverBox(t, lo, side, fromLeft);
    return VisiblePixels(animal, t) >= keep;
}

bool Allowed(const Rect& r, const std::vector<Rect>& keepOut, const std::vector<Rect>& taken)
{
    // Sides keep 4 pixels free, the top keeps to the land, and the bottom may touch the screen's
    // edge.
    if (r.x < 4 || r.y < kLandTop || r.x + r.w > kScreenWidth - 4 || r.y + r.h > kScreenHeight)
        return false;
    for (const Rect& k : keepOut)
        if (r.Overlaps(k, 2))
            return false;
    for (const Rect& o : taken)
        if (r.Overlaps(o, kThingMargin))
            return false;
    return true;
}

bool LayOut(const Content::BonusGameEntry& game, const std::vector<Content::PackEntry>& packs,
            const std::vector<Content::LayoutRect>& layout, BonusLayout& out, std::string& error)
{
    std::map<std::string, const Content::PackEntry*> byName;
    // Keys are lower case, while a group's animation is looked up as it stands and so has to be
    // lower case already. Of two packs with the same key the later one wins.
    for (const Content::PackEntry& p : packs)
        byName[Content::ToLower(p.key + p.name)] = &p;
    std::vector<Rect> keepOut;
    for (const Content::LayoutRect& k : Content::RectsOf(layout, "bonus-keepout"))
        keepOut.push_back({static_cast<double>(k.x), static_cast<double>(k.y), static_cast<double>(k.width),
                           static_cast<double>(k.height)});
    // All chance in the layout comes from this one sequence. An added, removed or reordered draw
    // shifts every later one and so changes the whole layout.
    Random random(game.name);
    const std::vector<Art::Cover> covers = CoversOf(game.scene);
    // The things of every group, shuffled so the groups mix.
    std::vector<Thing> things;
    for (const Content::BonusGroup& g : game.groups)
    {
        const auto it = byName.find(g.animation);
        if (it == byName.end())
        {
            error = "bonus game " + game.name + ": no pack makes the animation " + g.animation;
            return false;
        }
        for (int i = 0; i < g.count; ++i)
        {
            Thing t;
            t.pack = it->second;
            t.group = g;
            t.flip = random.Next() < 0.5;
            things.push_back(t);
        }
    }
    // Swaps each place, from the last down, with one at or before it, which gives every order a
    // chance. Lists of one or none are left alone.
    for (std::size_t i = things.size(); i > 1; --i)
        std::swap(things[i - 1], things[static_cast<std::size_t>(random.Below(static_cast<int>(i)))]);
    // Larger animals find their places first.
    std::stable_sort(things.begin(), things.end(), [](const Thing& a, const Thing& b) {
        return a.pack->width * a.pack->height > b.pack->width * b.pack->height;
    });
    std::vector<Rect> taken;
    for (std::size_t i = 0; i < things.size(); ++i)
    {
        Thing& t = things[i];
        bool placed = false;
        for (int attempt = 0; attempt < kPlacementTries && !placed; ++attempt)
        {
            // The ranges keep the picture on the screen: a width of 100 gives x from 8 to 691, so
            // its right edge is at most 791. The picture must be narrower than 784 and lower than
            // 470.
            t.x = 8 + random.Below(kScreenWidth - 16 - t.pack->width);
            t.y = kLandTop + random.Below(kScreenHeight - kLandTop - t.pack->height);
            t.cover.kind = covers[static_cast<std::size_t>(random.Below(static_cast<int>(covers.size())))];
            t.cover.seed = static_cast<int>(random.Next() * 1000);
            t.cover.night = game.darkness;
            // Tall hiding places stand beside an animal as well as in front of it.
            const bool tall = t.cover.kind == Art::Cover::Rock || t.cover.kind == Art::Cover::Hay ||
                              t.cover.kind == Art::Cover::Crates || t.cover.kind == Art::Cover::Fence;
            // For low hiding places the second half is not evaluated, so they take one draw fewer
            // from the sequence.
            const bool side = tall && random.Next() < 0.4;
            const bool fromLeft = random.Next() < 0.5;
            // A first guess that takes the wanted cover as the share. It rejects crowded spots
            // cheaply, before FitCover draws the animal and thirteen masks.
            t.cover.box = CoverBox(t, game.cover, side, fromLeft);
            const Rect body{static_cast<double>(t.x), static_cast<double>(t.y),
                            static_cast<double>(t.pack->width), static_cast<double>(t.pack->height)};
            if (!Allowed(Union(body, t.cover.box), keepOut, taken))
                continue;
            if (!FitCover(t, game.cover, side, fromLeft))
                continue;
            // The share measures the animal's box, while the wish is about its opaque pixels, so
            // the fitted cover can be larger than the guess. The room is therefore tested again
            // before it is claimed.
            const Rect whole = Union(body, t.cover.box);
            if (!Allowed(whole, keepOut, taken))
                continue;
            taken.push_back(whole);
            placed = true;
        }
        if (!placed)
        {
            error = "bonus game " + game.name + ": no room for thing " + std::to_string(i + 1) + " (" +
                    t.group.animation + ")";
            return false;
        }
    }
    // Hiding places with nothing behind them.
    for (int d = 0, attempt = 0; d < game.decoys && attempt < kPlacementTries; ++attempt)
    {
        Art::Hideout o;
        o.kind = covers[static_cast<std::size_t>(random.Below(static_cast<int>(covers.size())))];
        o.seed = static_cast<int>(random.Next() * 1000);
        o.night = game.darkness;
        const double w = 50 + random.Next() * 70, h = 24 + random.Next() * 34;
        // Values in a braced list are evaluated from left to right, so the draw for x comes before
        // the one for y.
        o.box = {8 + random.Next() * (kScreenWidth - 16 - w),
                 kLandTop + random.Next() * (kScreenHeight - kLandTop - h), w, h};
        const Rect r{o.box.x, o.box.y, o.box.w, o.box.h};
        if (!Allowed(r, keepOut, taken))
            continue;
        taken.push_back(r);
        out.decoys.push_back(o);
        ++d;
    }
    // Things are handed over only once all have a place. Decoys were appended directly, so the
    // caller must pass an empty layout.
    out.things = things;
    return true;
}

std::string BonusXml(const Content::BonusGameEntry& game, const BonusLayout& layout)
{
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<minigame>\r\n";
    x << "\t<background img=\"" << kBackgroundName << "\"/>\r\n";
    x << "\t<time value=\"" << game.seconds << "\"/>\r\n";
    x << "\t<darkness value=\"" << (game.darkness ? "true" : "false") << "\"/>\r\n";
    for (std::size_t i = 0; i < layout.things.size(); ++i)
    {
        // The thing number and its two-digit form must match the file names in AddBonusJobs, or
        // the item would name a picture that is not made. The flipx attribute appears only on
        // mirrored things.
        const Thing& t = layout.things[i];
        x << "\t<item img=\"thing" << Content::TwoDigits(static_cast<int>(i + 1)) << "\" x=\"" << t.x
          << "\" y=\"" << t.y << "\" animation=\"" << XmlText(t.group.animation) << "\" frame=\""
          << t.group.frame << "\" ax=\"" << t.x << "\" ay=\"" << t.y << "\" group=\"" << t.group.group << "\""
          << (t.flip ? " flipx=\"true\"" : "") << "/>\r\n";
    }
    x << "</minigame>\r\n";
    return x.str();
}

std::string BonusRecipe(const Content::BonusGameEntry& game, const BonusLayout& layout)
{
    // Joins the scene settings and the placement of each thing into one text, which AddBonusJobs
    // passes as the recipe of the game's pictures.
    std::ostringstream r;
    r << game.name << "|" << game.scene << "|" << game.darkness << "|" << game.cover << "|" << game.decoys;
    for (const Thing& t : layout.things)
        r << "|" << t.group.animation << ":" << t.group.frame << ":" << t.pack->drawing << ":" << t.x << ","
          << t.y << ":" << t.flip;
    return r.str();
}

void AddBonusJobs(const Content::BonusGameEntry& game, const BonusLayout& layoutIn, const DataPath& data,
                  const AddJob& add)
{
    // The caller's layout ends with its loop turn, while the jobs may run later. One shared copy
    // lives as long as any job that holds it.
    const auto layout = std::make_shared<BonusLayout>(layoutIn);
    const std::string recipe = BonusRecipe(game, *layout);
    const std::string xml = BonusXml(game, *layout);
    add(
        data("properties\\" + game.name + ".xml"), xml,
        [xml](const std::string& path, bool& ph, std::string& err) {
            ph = false;
            return Generator::WriteFileAtomically(path, xml, err);
        },
        game.name);
    const std::string folder = "Data\\Images\\" + game.name + "\\";
    add(
        data(folder + kBackgroundName + ".png"), recipe,
        [game, layout](const std::string& path, bool& ph, std::string& err) {
            // The covers of the things are painted along with the decoys, so both look alike in
            // the background.
            std::vector<Art::Hideout> hideouts = layout->decoys;
            for (const Thing& t : layout->things)
                hideouts.push_back(t.cover);
            return WriteDrawn(
                path, kScreenWidth, kScreenHeight, game.name,
                [&](cairo_t* cr) {
                    Art::DrawBonusScene(cr, kScreenWidth, kScreenHeight, game.scene, game.darkness,
                                        game.level, hideouts);
                    return true;
                },
                ph, err);
        },
        game.name + " background");
    for (std::size_t i = 0; i < layout->things.size(); ++i)
    {
        const std::string name = "thing" + Content::TwoDigits(static_cast<int>(i + 1));
        // The background and the things share one recipe, so the name is added to tell the
        // pictures apart.
        add(
            data(folder + name + ".png"), recipe + "|" + name,
            [game, layout, i](const std::string& path, bool& ph, std::string& err) {
                const Thing& t = layout->things[i];
                cairo_surface_t* surface = DrawFrame(t);
                cairo_t* cr = cairo_create(surface);
                // The tint comes before the cut, so the hole stays clear whatever the tint paints.
                if (game.darkness)
                    Art::NightTint(cr, t.pack->width, t.pack->height);
                CutCover(cr, t.cover, t.x, t.y);
                cairo_destroy(cr);
                ph = false;
                const bool ok = Generator::WritePng(path, surface, false, err);
                cairo_surface_destroy(surface);
                return ok;
            },
            game.name + " " + name);
    }
}

// ---- Files written as text ----

std::string BriefingXml(const Content::BriefingEntry& b)
{
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<briefing>\r\n";
    for (const Content::BriefPicture& p : b.pictures)
    {
        x << "\t<image file=\"" << XmlText(p.file) << "\"/>\r\n";
        // The mark follows the picture it belongs to and is written only when no arrow comes after
        // it.
        if (!p.arrowAfter)
            x << "\t<noarrow/>\r\n";
    }
    x << "</briefing>\r\n";
    return x.str();
}

std::string MarketXml(const std::vector<Content::MarketEntry>& market)
{
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Market>\r\n";
    // The id becomes the element's name and is not escaped, so it must be a valid XML name.
    for (const Content::MarketEntry& m : market)
        x << "\t<" << Content::ToLower(m.id) << " price=\"" << m.price << "\" value=\"" << m.value
          << "\" mood=\"" << m.mood << "\" speed=\"" << m.speed << "\" equipment=\"" << m.equipment
          << "\"/>\r\n";
    x << "</Market>\r\n";
    return x.str();
}

void AddText(const AddJob& add, const std::string& output, const std::string& text, const std::string& label)
{
    // The text serves as its own recipe, and the job keeps a copy because the caller's string may
    // be gone when it runs.
    add(
        output, text,
        [text](const std::string& path, bool& ph, std::string& err) {
            ph = false;
            return Generator::WriteFileAtomically(path, text, err);
        },
        label);
}

} // namespace

bool LoadScreenSet(const std::string& contentFolder, ScreenSet& set, std::string& error)
{
    const Content::ScreenSources src(contentFolder);
    // A source that does not exist counts as loaded and leaves its part of the set as it was. The
    // chain below stops at the first loader that fails, with that loader's reason in error.
    auto load = [&](const std::string& file, auto loader, auto& out) {
        return !Content::HasSource(file) || loader(file, out, error);
    };
    return load(src.pictures, Content::LoadPictures, set.pictures) &&
           load(src.road, Content::LoadRoad, set.road) &&
           load(src.briefings, Content::LoadBriefings, set.briefings) &&
           load(src.bonusGames, Content::LoadBonusGames, set.bonusGames) &&
           load(src.market, Content::LoadMarket, set.market) &&
           load(src.vocabulary, Content::LoadVocabulary, set.vocabulary) &&
           load(src.comixPages, Content::LoadComixTexts, set.comix) &&
           load(src.layout, Content::LoadLayout, set.layout);
}

std::string ExpandDrawing(const ScreenSet& set, const std::string& drawing)
{
    // With a road of (10,20) and (30,40), no placed cells and one button at 5,6 of 70 by 20, this
    // gives mapback:road=10,20,30,40:clear=5,6,70,20.
    if (drawing == "mapback")
        return drawing + ":road=" + RoadText(set) + ":clear=" + ClearText(set);
    if (drawing == "shopframe")
        for (const Content::LayoutRect& hole : Content::RectsOf(set.layout, "shop-hole"))
            return drawing + ":" + std::to_string(hole.x) + "," + std::to_string(hole.y) + "," +
                   std::to_string(hole.width) + "," + std::to_string(hole.height);
    return drawing;
}

// Queues a job for each output through add: its path, a recipe text, a function that makes the
// file, and a label. The functions hold copies of the set's data, so the set need not outlive the
// call. Layouts of bonus games are worked out here and not in the jobs, so a game that does not
// fit is reported at once; jobs added before that stay added.
bool AddScreenJobs(const ScreenSet& set, const std::vector<Content::PackEntry>& packs, const DataPath& data,
                   const AddJob& add, std::string& error)
{
    // The level map's points: the road's spline, as the map reads it.
    if (!set.road.empty())
    {
        const auto road = set.road;
        add(
            data(Content::kLevelPointsFile), "road " + RoadText(set),
            [road](const std::string& path, bool& ph, std::string& err) {
                ph = false;
                NaturalCubicSpline spline;
                Content::BuildRoad(road, spline);
                std::error_code ec;
                // The error code only keeps this from throwing; a folder that could not be made
                // shows when SaveFile fails.
                std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
                if (!spline.SaveFile(path))
                {
                    err = "cannot write " + path;
                    return false;
                }
                return true;
            },
            "level points");
    }
    // Pictures opened by their path: drawn by a recipe, or a small scene of layers.
    for (const Content::PictureEntry& p : set.pictures)
        add(
            data(p.path + ".png"), p.drawing + "|" + std::to_string(p.width) + "x" + std::to_string(p.height),
            [p](const std::string& path, bool& ph, std::string& err) {
                return WriteDrawn(
                    path, p.width, p.height, p.path,
                    [&](cairo_t* cr) {
                        // True when the text begins with vignette, which selects the layered
                        // scenes.
                        if (p.drawing.rfind("vignette", 0) == 0)
                            return Art::DrawVignette(cr, p.width, p.height, p.drawing);
                        return Art::Draw(cr, p.width, p.height, p.drawing, Art::Frame{});
                    },
                    ph, err);
            },
            p.path);
    // The comic pages, with a balloon under every text.
    std::map<int, std::pair<std::string, std::vector<Art::ComixBalloon>>> pages;
    for (const Content::ComixText& t : set.comix)
    {
        // Gathers the texts by part, in part order. The page takes the picture name of the last
        // text read for that part.
        auto& page = pages[t.part];
        page.first = t.picture;
        page.second.push_back({{static_cast<double>(t.x), static_cast<double>(t.y),
                                static_cast<double>(t.width), static_cast<double>(t.height)},
                               t.angle});
    }
    for (const auto& [part, page] : pages)
    {
        std::ostringstream recipe;
        recipe << "comix " << part;
        for (const Art::ComixBalloon& b : page.second)
            recipe << "|" << b.text.x << "," << b.text.y << "," << b.text.w << "," << b.text.h << ","
                   << b.angle;
        // Plain copies, because a C++17 lambda cannot capture the names of a structured binding.
        const int partNumber = part;
        const auto balloons = page.second;
        add(
            data(page.first + ".png"), recipe.str(),
            [partNumber, balloons, name = page.first](const std::string& path, bool& ph, std::string& err) {
                return WriteDrawn(
                    path, kScreenWidth, kScreenHeight, name,
                    [&](cairo_t* cr) {
                        return Art::DrawComixPage(cr, kScreenWidth, kScreenHeight, partNumber, balloons);
                    },
                    ph, err);
            },
            page.first);
    }
    for (const Content::BriefingEntry& b : set.briefings)
        AddText(add, data("properties\\brief" + Content::TwoDigits(b.level) + ".xml"), BriefingXml(b),
                "briefing " + std::to_string(b.level));
    for (const Content::BonusGameEntry& game : set.bonusGames)
    {
        // A new layout for each game, as LayOut appends its decoys.
        BonusLayout layout;
        if (!LayOut(game, packs, set.layout, layout, error))
            return false;
        AddBonusJobs(game, layout, data, add);
    }
    // An empty market writes no file at all.
    if (!set.market.empty())
        AddText(add, data("properties\\market.xml"), MarketXml(set.market), "market");
    return true;
}

} // namespace Screens

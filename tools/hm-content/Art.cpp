// The recipe dispatcher, the outline ("stroke") forms of any drawing and the stand-in picture.
#include "tools/hm-content/Art.h"
#include "tools/hm-content/ArtFamilies.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Art
{

namespace
{

constexpr int kOutlineRadius = 2;
constexpr Rgb kOutlineColour = Hex(0xFFF4A0);

bool DrawWords(cairo_t* cr, int w, int h, const Words& words, const Frame& frame);

// The highlight outline drawn over an object: a ring just outside the drawing's shape. With an
// inset the drawing itself is that much smaller on each side and centred, so that the ring
// around it fits the picture; the program draws such an outline that much up and left of the
// object.
bool DrawOutline(cairo_t* cr, int w, int h, const Words& inner, const Frame& frame, int inset = 0)
{
    cairo_surface_t* shape = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* sc = cairo_create(shape);
    cairo_translate(sc, inset, inset);
    cairo_rectangle(sc, 0, 0, w - 2 * inset, h - 2 * inset);
    cairo_clip(sc);
    const bool known =
        w > 2 * inset && h > 2 * inset && DrawWords(sc, w - 2 * inset, h - 2 * inset, inner, frame);
    cairo_destroy(sc);
    if (!known)
    {
        cairo_surface_destroy(shape);
        return false;
    }
    cairo_surface_flush(shape);
    const unsigned char* src = cairo_image_surface_get_data(shape);
    const int stride = cairo_image_surface_get_stride(shape);
    cairo_surface_t* ring = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* dst = cairo_image_surface_get_data(ring);
    const int dstStride = cairo_image_surface_get_stride(ring);
    auto alphaAt = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return 0;
        return src[y * stride + x * 4 + 3];
    };
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            int grown = 0;
            for (int dy = -kOutlineRadius; dy <= kOutlineRadius; ++dy)
                for (int dx = -kOutlineRadius; dx <= kOutlineRadius; ++dx)
                    if (dx * dx + dy * dy <= kOutlineRadius * kOutlineRadius + 1)
                        grown = std::max(grown, alphaAt(x + dx, y + dy));
            const int a = std::max(0, grown - alphaAt(x, y));
            std::uint32_t* px = reinterpret_cast<std::uint32_t*>(dst + y * dstStride) + x;
            // Premultiplied, as Cairo keeps it.
            const auto r = static_cast<std::uint32_t>(kOutlineColour.r * a);
            const auto g = static_cast<std::uint32_t>(kOutlineColour.g * a);
            const auto b = static_cast<std::uint32_t>(kOutlineColour.b * a);
            *px = (static_cast<std::uint32_t>(a) << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(ring);
    cairo_set_source_surface(cr, ring, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(ring);
    cairo_surface_destroy(shape);
    return true;
}

bool DrawWords(cairo_t* cr, int w, int h, const Words& words, const Frame& frame)
{
    if (words.empty())
        return false;
    const std::string& family = words[0];
    const Words rest(words.begin() + 1, words.end());
    if (family == "outline")
        return DrawOutline(cr, w, h, rest, frame);
    // The outline packs of the pests: the same frames as the drawing, 2 pixels larger each side.
    if (family == "outline-around")
        return DrawOutline(cr, w, h, rest, frame, kOutlineRadius);
    // A pack whose first half shows the drawing and whose second half its hover outline, frame
    // for frame (a vehicle's standing body shows frame 1 under frame 0 while it is pointed at).
    if (family == "hover-half")
    {
        const int half = std::max(1, frame.count / 2);
        const Frame inner{frame.index % half, half, static_cast<double>(frame.index % half) / half};
        return frame.index >= half ? DrawOutline(cr, w, h, rest, inner) : DrawWords(cr, w, h, rest, inner);
    }
    // A strip of equal cells side by side, one for each state in the comma list, each drawn by
    // the rest of the recipe with its state as the last word (a button's normal, hovered and
    // pressed faces in one picture).
    if (family == "cells" && rest.size() >= 2)
    {
        std::vector<std::string> states;
        std::string state;
        for (char c : rest[0] + ",")
        {
            if (c == ',')
            {
                states.push_back(state);
                state.clear();
            }
            else
            {
                state += c;
            }
        }
        const int count = static_cast<int>(states.size());
        const int cell = w / count;
        bool done = cell > 0;
        for (int i = 0; i < count && done; ++i)
        {
            Words cellWords(rest.begin() + 1, rest.end());
            cellWords.push_back(states[static_cast<std::size_t>(i)]);
            cairo_save(cr);
            cairo_rectangle(cr, i * cell, 0, cell, h);
            cairo_clip(cr);
            cairo_translate(cr, i * cell, 0);
            done = DrawWords(cr, cell, h, cellWords, frame);
            cairo_restore(cr);
        }
        return done;
    }
    using Drawer = bool (*)(cairo_t*, int, int, const Words&, const Frame&);
    static const Drawer kDrawers[] = {DrawScreenFamily,   DrawUi,     DrawScene,        DrawItemFamily,
                                      DrawBuildingFamily, DrawPeople, DrawAnimalFamily, DrawPlantFamily};
    for (Drawer drawer : kDrawers)
    {
        cairo_save(cr);
        const bool done = drawer(cr, w, h, words, frame);
        cairo_restore(cr);
        if (done)
            return true;
    }
    return false;
}

} // namespace

bool Draw(cairo_t* cr, int width, int height, const std::string& recipe, const Frame& frame)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : recipe)
    {
        if (c == ':')
        {
            words.push_back(word);
            word.clear();
        }
        else
        {
            word += c;
        }
    }
    words.push_back(word);
    return DrawWords(cr, width, height, words, frame);
}

void DrawPlaceholder(cairo_t* cr, int width, int height, const std::string& label)
{
    cairo_save(cr);
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    cairo_set_source_rgba(cr, 1.0, 0.0, 1.0, 0.35);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.5, 0.0, 0.5, 0.9);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, width, height);
    cairo_move_to(cr, width, 0);
    cairo_line_to(cr, 0, height);
    cairo_set_source_rgba(cr, 0.5, 0.0, 0.5, 0.4);
    cairo_stroke(cr);
    const double size = std::clamp(width / std::max<double>(1.0, label.size()) * 1.6, 6.0, 18.0);
    Label(cr, label, width / 2.0, height / 2.0, std::min(size, height * 0.8), Palette::White, true, 2.0);
    cairo_restore(cr);
}

} // namespace Art

// What a homestead object looks like on the screen, drawn headless from a level of the same
// content set: the pixels its drawing covers (those that come out the same over two different
// grounds) with their colours. A screenshot of the real program then tells whether the object
// stands there as drawn, also when an animal walks in front of part of it, and a click point is
// found where the level's own search finds the object.
#pragma once

#include "screens/tests/support/XvfbGameTest.h"

#include "engine/core/FRect.h"
#include "gameplay/Level.h"
#include "gameplay/LiveObject.h"
#include "testing/game/RoadPoints.h"
#include "testing/game/TestHomestead.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace XvfbRoad
{

struct DrawnLook
{
    struct Pixel
    {
        int x;
        int y;
        std::uint32_t colour;
    };
    std::vector<Pixel> pixels;

    // The drawing inside the screen rectangle, every second pixel; the pixels its pictures cover.
    static DrawnLook Of(Testing::TestHomestead& homestead, int left, int top, int width, int height,
                        const std::function<void(Graphics&)>& draw)
    {
        const std::vector<std::uint32_t> overRed =
            homestead.Draw(left, top, width, height, 0xFFFF0000u, draw);
        const std::vector<std::uint32_t> overBlue =
            homestead.Draw(left, top, width, height, 0xFF0000FFu, draw);
        DrawnLook look;
        for (int y = 0; y < height; y += 2)
            for (int x = 0; x < width; x += 2)
            {
                const std::size_t i = static_cast<std::size_t>(y) * width + x;
                if (i < overRed.size() && i < overBlue.size() && Near(overRed[i], overBlue[i], 6))
                    look.pixels.push_back(Pixel{left + x, top + y, overRed[i] & 0xFFFFFFu});
            }
        return look;
    }

    // The object's own drawing over its rectangle grown by the margin (its shadow, its stroke),
    // or over the whole screen while the rectangle is empty.
    static DrawnLook Of(Testing::TestHomestead& homestead, LiveObject* object, int margin = 8)
    {
        FRect rect;
        object->GetRect(&rect);
        const auto draw = [object](Graphics& g) { object->Draw(&g); };
        if (rect.width <= 0.0f || rect.height <= 0.0f)
            return Of(homestead, 0, 0, 800, 600, draw);
        return Of(homestead, static_cast<int>(rect.x) - margin, static_cast<int>(rect.y) - margin,
                  static_cast<int>(rect.width) + 2 * margin, static_cast<int>(rect.height) + 2 * margin,
                  draw);
    }

    // The pixels of this drawing that the other lacks or shows in another colour: what a good
    // adds to its place.
    DrawnLook Without(const DrawnLook& other) const
    {
        std::map<std::pair<int, int>, std::uint32_t> there;
        for (const Pixel& p : other.pixels)
            there[{p.x, p.y}] = p.colour;
        DrawnLook look;
        for (const Pixel& p : pixels)
        {
            const auto it = there.find({p.x, p.y});
            if (it == there.end() || !Near(it->second, p.colour, 30))
                look.pixels.push_back(p);
        }
        return look;
    }

    // The pixels of this drawing where the other has pixels: what shows there once a good is gone.
    DrawnLook Under(const DrawnLook& other) const
    {
        std::map<std::pair<int, int>, std::uint32_t> here;
        for (const Pixel& p : pixels)
            here[{p.x, p.y}] = p.colour;
        DrawnLook look;
        for (const Pixel& p : other.pixels)
            if (const auto it = here.find({p.x, p.y}); it != here.end())
                look.pixels.push_back(Pixel{p.x, p.y, it->second});
        return look;
    }

    // The share of the drawing's pixels that the screenshot shows in their colour; 0 for an
    // empty drawing.
    double ShownIn(const Screenshot& shot, int tolerance = 40) const
    {
        if (!shot.Valid() || pixels.empty())
            return 0.0;
        int shown = 0;
        for (const Pixel& p : pixels)
            if (p.x >= 0 && p.y >= 0 && p.x < 800 && p.y < 600)
                shown += Near(shot.At(p.x, p.y), p.colour, tolerance) ? 1 : 0;
        return static_cast<double>(shown) / static_cast<double>(pixels.size());
    }
};

// The point of the object's rectangle nearest its middle where the level's click search finds
// the object (a picture's clear corners or a neighbour in front find another), outside the
// rectangles to avoid (a waiting ring that may come over it later); the middle when none is.
inline Testing::RoadPoint ClickablePoint(Level& level, LiveObject* object,
                                         const std::vector<FRect>& avoid = {})
{
    FRect rect;
    object->GetRect(&rect);
    const int cx = static_cast<int>(rect.x + rect.width / 2);
    const int cy = static_cast<int>(rect.y + rect.height / 2);
    const int reach = static_cast<int>(std::max(rect.width, rect.height) / 2);
    const auto avoided = [&](int x, int y) {
        for (const FRect& r : avoid)
            if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height)
                return true;
        return false;
    };
    for (int r = 0; r <= reach; r += 3)
        for (const auto& [dx, dy] : {std::pair{0, r}, std::pair{0, -r}, std::pair{r, 0}, std::pair{-r, 0},
                                     std::pair{r, r}, std::pair{-r, r}, std::pair{r, -r}, std::pair{-r, -r}})
            if (!avoided(cx + dx, cy + dy) &&
                level.FindObjectAt(static_cast<float>(cx + dx), static_cast<float>(cy + dy)).Get() == object)
                return Testing::RoadPoint{cx + dx, cy + dy};
    return Testing::RoadPoint{cx, cy};
}

} // namespace XvfbRoad

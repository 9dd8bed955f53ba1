/*
 * Gathers what one text draw covers and hands it to the watcher in screen pixels. A draw asks
 * Telling, calls StartInk, lets its glyphs pass through AddInk, then calls Tell, which transforms
 * the rectangles and ends the gathering. The state is global to the file, and the scope objects
 * change it on construction and undo that on destruction, so they must end in reverse order of
 * their start.
 */
#include "engine/text/TextProbe.h"

#include "engine/core/Vector3.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace TextProbe
{
namespace
{

Watcher* gWatcher = nullptr;
const void* gScreen = nullptr;
int gWholeDepth = 0;
int gMovingDepth = 0;
bool gGathering = false;
bool gHaveInk = false;
FRect gInk;
// The ink of each glyph picture as fractions of its cell, found once.
std::map<std::tuple<const std::uint32_t*, int, int, int, int>, FRect> gInkCache;
constexpr std::uint32_t kInkAlpha = 64;

FRect OnScreen(const FRect& r, const Matrix& m)
{
    const float x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y);
    const float x1 = static_cast<float>(r.x + r.width), y1 = static_cast<float>(r.y + r.height);
    // All four corners are transformed because a rotation can make any of them the extreme one: a
    // 10 by 4 rectangle turned a quarter comes out 4 by 10.
    const Vector3 corners[] = {TransformCoord(Vector3(x0, y0, 0.0f), m), TransformCoord(Vector3(x1, y0, 0.0f), m),
                               TransformCoord(Vector3(x0, y1, 0.0f), m), TransformCoord(Vector3(x1, y1, 0.0f), m)};
    float left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (const Vector3& c : corners)
    {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    }
    return FRect(left, top, right - left, bottom - top);
}

} // namespace

void SetWatcher(Watcher* watcher)
{
    gWatcher = watcher;
}

Watcher* GetWatcher()
{
    return gWatcher;
}

Scope::Scope(const void* screen) : outer(gScreen)
{
    gScreen = screen;
}

Scope::~Scope()
{
    gScreen = outer;
}

const void* CurrentScreen()
{
    return gScreen;
}

bool Telling()
{
    // DrawWrappedText asks this before it opens its Whole, so the layout gets true and the lines
    // drawn inside it get false.
    return gWatcher != nullptr && gWholeDepth == 0;
}

void StartInk()
{
    gGathering = true;
    gHaveInk = false;
}

bool GatheringInk()
{
    return gGathering;
}

void AddInk(const FRect& cell, const std::uint32_t* pixels, int stride, int x, int y, int width, int height)
{
    if (!gGathering || pixels == nullptr || width <= 0 || height <= 0)
        return;
    auto key = std::make_tuple(pixels, x, y, width, height);
    auto found = gInkCache.find(key);
    if (found == gInkCache.end())
    {
        // right stays -1 when no pixel reaches the threshold, and an empty rectangle is cached.
        // Otherwise the edges are inclusive, hence the + 1: columns 2 to 6 of 10 give x 0.2 and
        // width 0.5, which in a cell at 100, 20 wide, is ink from 104 to 114.
        int left = width, right = -1, top = height, bottom = -1;
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                if ((pixels[static_cast<std::size_t>(y + row) * stride + x + col] >> 24) >= kInkAlpha)
                {
                    left = std::min(left, col);
                    right = std::max(right, col);
                    top = std::min(top, row);
                    bottom = std::max(bottom, row);
                }
        const FRect fraction = right < 0 ? FRect()
                                         : FRect(static_cast<double>(left) / width, static_cast<double>(top) / height,
                                                 static_cast<double>(right + 1 - left) / width,
                                                 static_cast<double>(bottom + 1 - top) / height);
        found = gInkCache.emplace(key, fraction).first;
    }
    const FRect& f = found->second;
    if (f.width <= 0.0)
        return;
    const FRect ink(cell.x + f.x * cell.width, cell.y + f.y * cell.height, f.width * cell.width,
                    f.height * cell.height);
    // StartInk leaves the old rectangle in gInk, so the first glyph must replace it, not join it.
    gInk = gHaveInk ? FRect::Union(gInk, ink) : ink;
    gHaveInk = true;
}

void Tell(const String& text, const FRect& bounds, const FRect& box, const Matrix& toScreen, const DrawnText& how)
{
    if (gWatcher == nullptr)
        return;
    DrawnText drawn = how;
    drawn.text = text;
    drawn.bounds = OnScreen(bounds, toScreen);
    drawn.box = OnScreen(box, toScreen);
    // Without ink the rectangle is empty but still lies at the text's corner.
    drawn.ink = gHaveInk ? OnScreen(gInk, toScreen) : FRect(drawn.bounds.x, drawn.bounds.y, 0.0, 0.0);
    drawn.screen = gScreen;
    drawn.moving = drawn.moving || gMovingDepth > 0;
    // Reset before the watcher runs, so glyphs drawn later add nothing until the next StartInk.
    gGathering = false;
    gHaveInk = false;
    gWatcher->TextDrawn(drawn);
}

Moving::Moving(bool moving) : counted(moving)
{
    if (counted)
        ++gMovingDepth;
}

Moving::~Moving()
{
    if (counted)
        --gMovingDepth;
}

NoInk::NoInk() : outer(gGathering)
{
    gGathering = false;
}

NoInk::~NoInk()
{
    gGathering = outer;
}

Whole::Whole()
{
    ++gWholeDepth;
}

Whole::~Whole()
{
    --gWholeDepth;
}

} // namespace TextProbe

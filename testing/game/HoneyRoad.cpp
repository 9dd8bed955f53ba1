#include "testing/game/HoneyRoad.h"

#include "animals/Swarm.h"
#include "engine/core/FRect.h"
#include "engine/effects/ProgressRing.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/Beehive.h"
#include "homestead/FlowerBed.h"
#include "homestead/Goods.h"
#include "homestead/Honey.h"
#include "homestead/Place.h"
#include "homestead/Well.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace Testing
{
namespace
{

// Updates enough for any one step (a hundred make a second).
constexpr int kStepLimit = 6000;
// Updates between two drawn frames.
constexpr int kDrawEvery = 10;
// The girl's picture is sampled every so many pixels.
constexpr int kPatchStride = 3;
// The row of the hive's picture, in hundredths of its height, where its shaking is watched.
constexpr int kShakeRow = 62;
// The margin about an object's rectangle drawn for its pixels.
constexpr int kMargin = 10;
// About how many of the jar's pixels are kept.
constexpr std::size_t kJarPixels = 12;

// One update as the running game makes it: the level's, the hints' time and the money
// counters, and every few updates a frame drawn, in which the status rings register their click
// rectangles.
void Step(TestHomestead& home)
{
    static int updates = 0;
    home.Update();
    Level& level = home.level();
    if (HintManager* hints = level.Hints())
        hints->Update();
    home.game().player->StepCounters();
    if (++updates % kDrawEvery == 0)
        home.Draw(0, 0, 8, 8, 0xFF000000, [&](Graphics& g) { level.DrawContent(g); });
}

int UpdateUntil(TestHomestead& home, const std::function<bool()>& done, int limit = kStepLimit)
{
    for (int n = 0; n < limit; ++n)
    {
        if (done())
            return n;
        Step(home);
    }
    return done() ? limit : -1;
}

void ClickAt(TestHomestead& home, const RoadPoint& p)
{
    home.Click(static_cast<float>(p.x), static_cast<float>(p.y));
}

template <class T> bool Holds(const Girl& girl)
{
    return dynamic_cast<T*>(girl.GetLeftHandItem().Get()) != nullptr ||
           dynamic_cast<T*>(girl.GetRightHandItem().Get()) != nullptr;
}

bool Differ(std::uint32_t a, std::uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8)
    {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 30)
            return true;
    }
    return false;
}

// The right edge of the hive's picture, a little below its middle: the shaking swells and draws
// in the hive's sides there, and neither the bees (they fly to the bed on the left) nor the jar
// (it comes out to the left) pass it.
RoadPoint ShakingPoint(TestHomestead& home, Beehive& hive)
{
    const int left = static_cast<int>(hive.Position.x);
    const int y = static_cast<int>(hive.Position.y) + PictureHeight(hive.hiveImage) * kShakeRow / 100;
    const int width = PictureWidth(hive.hiveImage);
    const std::vector<std::uint32_t> row =
        home.Draw(left, y, width, 1, kTestGround, [&](Graphics& g) { hive.Draw(&g); });
    int edge = left + width / 2;
    for (int x = 0; x < width && x < static_cast<int>(row.size()); ++x)
        if (Differ(row[x], kTestGround))
            edge = left + x;
    return RoadPoint{edge, y};
}

// The pixels where a drawing over the test ground differs from another of the same square (the
// object's own picture with and without the jar, or the ring over nothing), a few spread over
// them, with the colours of the first there.
std::vector<ScreenPixel> PixelsThatDiffer(TestHomestead& home, const FRect& rect,
                                          const std::function<void(Graphics&)>& with,
                                          const std::function<void()>& take,
                                          const std::function<void(Graphics&)>& without)
{
    const int x0 = static_cast<int>(rect.x) - kMargin;
    const int y0 = static_cast<int>(rect.y) - kMargin;
    const int width = static_cast<int>(rect.width) + 2 * kMargin;
    const int height = static_cast<int>(rect.height) + 2 * kMargin;
    const std::vector<std::uint32_t> shown = home.Draw(x0, y0, width, height, kTestGround, with);
    take();
    const std::vector<std::uint32_t> taken = home.Draw(x0, y0, width, height, kTestGround, without);
    std::vector<ScreenPixel> pixels;
    for (int y = 0; y < height; y += kPatchStride)
        for (int x = 0; x < width; x += kPatchStride)
            if (Differ(shown[y * width + x], taken[y * width + x]) &&
                Differ(shown[y * width + x], kTestGround))
                pixels.push_back(ScreenPixel{RoadPoint{x0 + x, y0 + y}, shown[y * width + x] & 0xFFFFFFu});
    // Every so many of them, so that a handful stands for the jar.
    std::vector<ScreenPixel> spread;
    const std::size_t every = std::max<std::size_t>(1, pixels.size() / kJarPixels);
    for (std::size_t i = 0; i < pixels.size(); i += every)
        spread.push_back(pixels[i]);
    return spread;
}

// The jar lying, as much of it as the level's picture shows (the flowers of the bed may stand in
// front of it): the level drawn with it and without it.
std::vector<ScreenPixel> LyingPixels(TestHomestead& home, Level& level, const gc<Honey*>& jar)
{
    FRect rect;
    jar->GetRect(&rect);
    const auto draw = [&](Graphics& g) { level.DrawContent(g); };
    std::vector<ScreenPixel> pixels =
        PixelsThatDiffer(home, rect, draw, [&] { level.Honeys.Remove(jar); }, draw);
    level.Honeys.Add(jar);
    return pixels;
}

// The jar in the girl's hand: her picture with it and without it.
std::vector<ScreenPixel> HeldPixels(TestHomestead& home, Girl& girl, bool left)
{
    FRect rect;
    girl.GetRect(&rect);
    gc<HandObject> item = left ? girl.GetLeftHandItem() : girl.GetRightHandItem();
    std::vector<ScreenPixel> pixels = PixelsThatDiffer(
        home, rect, [&](Graphics& g) { girl.Draw(&g); },
        [&] {
            if (left)
                girl.ReleaseLeftHandItem();
            else
                girl.ReleaseRightHandItem();
        },
        [&](Graphics& g) { girl.Draw(&g); });
    girl.PickUp(item);
    return pixels;
}

} // namespace

void OwnTheHoneyLevel(PlayerProgress& progress)
{
    progress.levels = kHoneyLevelIndex + 1;
    if (!progress.items.Contains(u"beehive1"))
        progress.items.Add(u"beehive1");
    progress.chickens = 2;
}

TestHomestead::Options HoneyLevelOptions()
{
    TestHomestead::Options options;
    options.levelIndex = kHoneyLevelIndex;
    options.mapLevel = true;
    options.preRoll = false;
    options.seed = 22;
    options.progress = OwnTheHoneyLevel;
    return options;
}

HoneyRoad PlayHoneyRoad(TestHomestead& home)
{
    HoneyRoad road;
    Level& level = home.level();
    if (!level.HivePresent(0) || !level.Girl || !level.Well)
        return road;
    Beehive& hive = *level.Beehives[0];
    FlowerBed& bed = *level.FlowerBeds[0];
    Girl& girl = *level.Girl;
    Place& bucketPlace = *level.Places[kPlaceWell];
    // The game has loaded (the girl and Grand walk only then); hints off, as the road's player
    // has them. The clicks count once "READY" and "GO" are over.
    home.game().loadingThreadCompleted = true;
    home.game().ApplyShowHints(false);
    if (UpdateUntil(home, [&] { return level.StartStep >= 2; }) < 0)
        return road;
    road.well = Centre(level.Well.Get());
    road.bucketPlace = Centre(&bucketPlace);
    road.bed = Centre(&bed);
    road.shaking = ShakingPoint(home, hive);

    ClickAt(home, road.well);
    if ((road.drawn = UpdateUntil(home, [&] { return bucketPlace.Goods.Count() > 0; })) < 0)
        return road;
    ClickAt(home, road.bucketPlace);
    if ((road.carried = UpdateUntil(home, [&] { return Holds<Bucket>(girl); })) < 0)
        return road;
    if ((road.thirsty = UpdateUntil(home, [&] { return bed.state == kBedThirsty; })) < 0)
        return road;
    // The ring is laid out where the bed's status is drawn.
    home.Draw(0, 0, 800, 600, kTestGround, [&](Graphics& g) { bed.DrawStatus(&g); });
    road.ring = Centre(bed.ring->rect);
    road.ringPixels = PixelsThatDiffer(
        home, bed.ring->rect, [&](Graphics& g) { bed.DrawStatus(&g); }, [] {}, [](Graphics&) {});
    road.bed = Centre(&bed);
    ClickAt(home, road.bed);
    if ((road.watered = UpdateUntil(home, [&] { return bed.state == kBedWatered; })) < 0)
        return road;
    if ((road.shakes = UpdateUntil(home, [&] { return hive.state == kHiveCallHome; })) < 0)
        return road;
    Swarm& swarm = *hive.swarms[0];
    if ((road.out = UpdateUntil(home, [&] { return swarm.honey && swarm.honey->Clickable; })) < 0)
        return road;
    gc<Honey*> jar = swarm.honey;
    if ((road.rests = UpdateUntil(home, [&] { return swarm.active == 0; })) < 0)
        return road;
    Step(home);
    road.jar = Centre(jar.Get());
    road.lying = LyingPixels(home, level, jar);
    ClickAt(home, road.jar);
    if ((road.picked = UpdateUntil(home, [&] { return Holds<Honey>(girl); })) < 0)
        return road;
    Step(home);
    road.held = HeldPixels(home, girl, girl.GetLeftHandItem().Get() == jar.Get());
    road.replant = UpdateUntil(home, [&] { return bed.state == kBedReplant; });
    return road;
}

} // namespace Testing

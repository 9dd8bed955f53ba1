// The play screen's frame: its construction, its lifetime and the draw order of its objects.
#include "gameplay/Level.h"

#include "engine/core/MathHelpers.h"
#include "gameplay/LevelData.h"
#include "gameplay/LiveObject.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kMusicTracks = 3;
// The draw is wider than the three songs so that each comes up about as often as the others.
constexpr int kMusicDrawHigh = 1000;

} // namespace

Level::Level(Game* game, bool shopPreview, int setupArg, gc<LevelData*> data)
    : GameWidget(game), ShopPreview(shopPreview), Data(data)
{
    escapeOpensMenu = true;
    HasGoals = Data && HasAnyGoal(*Data);
    Setup(setupArg != 0);
    BlastCursorEnabled = false;
    MusicTrack = ChooseMusicTrack();
}

Level::~Level() = default;

int Level::GetMusicNumber() const
{
    return MusicTrack;
}

bool Level::HasAnyGoal(const LevelData& data)
{
    return std::any_of(std::begin(data.GoalTargets), std::end(data.GoalTargets),
                       [](int target) { return target >= 1; });
}

int Level::ChooseMusicTrack()
{
    return RandomInt(1, kMusicDrawHigh) % kMusicTracks + 1;
}

bool Level::DrawOrderLess(const gc<LiveObject*>& a, const gc<LiveObject*>& b)
{
    float keyA = a->Position.y + a->DepthOffset;
    float keyB = b->Position.y + b->DepthOffset;
    // A key that is not a number would compare equal to every other and leave the sort without
    // a consistent order, which it may answer by reading past the list: such an object is drawn
    // first, behind all the others.
    bool unorderedA = std::isnan(keyA);
    bool unorderedB = std::isnan(keyB);
    if (unorderedA || unorderedB)
        return unorderedA && !unorderedB;
    return keyA < keyB;
}

void SortByDrawOrder(List<gc<LiveObject*>>& list)
{
    // Unstable on purpose: equal keys have no order the drawing could come to rely on.
    std::sort(list.begin(), list.end(), &Level::DrawOrderLess);
}

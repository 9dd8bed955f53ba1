// The six fruit places and the shop's preview homestead: the planting times, the plant the
// preview shows, and the preview's update that stands in for the level's own.
#include "gameplay/Level.h"

#include "engine/animation/Animation.h"
#include "engine/core/MathHelpers.h"
#include "game/data/PlayerProgress.h"

namespace
{

constexpr float kFruitTimerHigh = 3.0f;
constexpr float kFruitTimerStep = 0.01f;
constexpr float kPulseStep = 0.1f;
constexpr float kWaterSpeed = 1.0f;

// The preview's choice, first row that holds: the tree fruits count only on an orchard level.
struct PreviewRow
{
    const char16_t* id;
    bool treeFruit;
};
const PreviewRow kPreviewRows[] = {
    {u"peach", true},  {u"plum", true},        {u"pear", true},     {u"apple", true},
    {u"melon", false}, {u"watermelon", false}, {u"cabbage", false},
};
constexpr const char16_t* kPreviewFallback = u"pumpkin";

} // namespace

const float Level::kPlantPlaceTable[kFruitPlaces][2] = {
    {547, 437}, {586, 415}, {578, 481}, {634, 452}, {614, 529}, {682, 492},
};

void Level::ShuffleFruitTimers(const String& fruit)
{
    float low = 10000.0f;
    for (int i = 0; i < kFruitPlaces; ++i)
    {
        FruitTimers[i] = RandomFloat(0.0f, kFruitTimerHigh);
        if (FruitTimers[i] < low)
            low = FruitTimers[i];
        FruitPlaces[i].Release();
    }
    for (float& timer : FruitTimers)
        timer -= low;
    PreviewFruit = fruit;
}

String Level::PreviewPlantId() const
{
    const PlayerProgress* progress = CurrentProgress();
    const bool orchard = IsOrchard();
    for (const PreviewRow& row : kPreviewRows)
    {
        if (row.treeFruit && !orchard)
            continue;
        if (PreviewFruit == row.id || HasItem(progress, row.id))
            return row.id;
    }
    return kPreviewFallback;
}

void Level::UpdateFruitPlaces()
{
    // The pens' animals (kept from getting hungry) and the pans update here when their classes
    // come.

    if (ShopPreview)
    {
        for (int i = 0; i < kFruitPlaces; ++i)
        {
            if (!FruitPlaces[i] && FruitTimers[i] < 0.0f)
            {
                // The plant of PreviewPlantId at the place's point, its place index i, kept out
                // of Objects, is made here when the plant classes come; the place stays empty
                // meanwhile.
            }
            else if (!FruitPlaces[i])
            {
                FruitTimers[i] -= kFruitTimerStep;
            }
        }
    }

    // The windmill updates here when it comes.
    PulsePhase += kPulseStep;
    // Each flower bed animates while its hive is present or offered, and stands upright
    // otherwise, when the beds come.
    if (WaterAnimation)
        WaterAnimation->Update(kWaterSpeed);
    // The pig, and the fruit sprayer while it is shown, update here when they come.
}

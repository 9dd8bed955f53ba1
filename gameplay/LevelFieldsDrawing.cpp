// The upper area's feed fields with the girl in her gap between them (DrawGirlInFieldGap) while
// she is on the building row. Back to front: the hay field, the clover
// field, the grandfather while he works there, the grain field; a field whose pen is empty shows
// its overlay picture instead, and the stump stands where the empty cow pen leaves no hay field.
#include "gameplay/Level.h"

#include "engine/render/Graphics.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/Grand.h"
#include "graphics/images/MemoryImage.h"
#include "homestead/CloverField.h"
#include "homestead/GrainField.h"
#include "homestead/HayField.h"

namespace
{

// Above this line she is behind every field.
constexpr float kBehindFieldsY = 150.0f;
// The fields' sides: outside them she is in front of all three; between them she stands in front
// of the clover field, or in front of the grain field, or behind it again on its right.
constexpr float kFieldsLeftX = 275.0f;
constexpr float kFieldsRightX = 490.0f;
constexpr float kCloverRightX = 380.0f;
constexpr float kGrainRightX = 450.0f;

// The stump Grand sits on stands in the hay field's place while the cows' pen is empty.
constexpr float kStumpX = 425.0f;
constexpr float kStumpY = 137.0f;
// Grand's drawing layer while he works in the clover field.
constexpr int kGrandFieldLayer = 1;

} // namespace

int Level::GirlFieldOrder() const
{
    if (!Girl || !Girl->OnGraph)
        return -1;
    float x = Girl->Position.x;
    float y = Girl->Position.y;
    if (y < kBehindFieldsY)
        return 0;
    if (x < kFieldsLeftX || x > kFieldsRightX)
        return 3;
    if (x < kCloverRightX)
        return 1;
    if (x < kGrainRightX)
        return 2;
    return 0;
}

void Level::DrawGirlInFieldGap(Graphics& g, int gap)
{
    if (!ShopPreview && Girl && GirlFieldOrder() == gap)
        Girl->Draw(&g);
}

void Level::DrawFieldsAndGirl(Graphics& g)
{
    const bool geese = GrainField && FieldPenHasAnimals(GrainField.Get());
    const bool sheep = CloverField && FieldPenHasAnimals(CloverField.Get());
    const bool cows = HayField && FieldPenHasAnimals(HayField.Get());
    if (GrainField && !geese)
        GrainField->DrawOverlay(&g);
    if (CloverField && !sheep)
        CloverField->DrawOverlay(&g);
    if (HayField && !cows)
        HayField->DrawOverlay(&g);
    if (cows)
        DrawFlashing(g, false, gc<LiveObject*>(HayField));
    DrawGirlInFieldGap(g, 0);
    if (sheep)
        DrawFlashing(g, false, gc<LiveObject*>(CloverField));
    DrawGirlInFieldGap(g, 1);
    if (Grand && Grand->DrawLayer == kGrandFieldLayer)
        Grand->Draw(&g);
    if (geese)
        DrawFlashing(g, false, gc<LiveObject*>(GrainField));
    DrawGirlInFieldGap(g, 2);
    if (!cows)
    {
        if (auto* stump = dynamic_cast<Vesk::MemoryImage*>(IMAGE_STUMP))
            DrawImageAt(g, stump, kStumpX, kStumpY);
    }
    DrawGirlInFieldGap(g, 3);
}

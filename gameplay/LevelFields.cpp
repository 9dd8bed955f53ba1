// The upper area's fields, drawn back to front in their fixed layer: the hay field at the back,
// the clover field, Grand while he works there, and the grain field in front.
#include "gameplay/Level.h"

#include "engine/render/Graphics.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Grand.h"
#include "graphics/images/MemoryImage.h"
#include "homestead/CloverField.h"
#include "homestead/GrainField.h"
#include "homestead/HayField.h"

namespace
{

// The stump Grand sits on stands in the hay field's place while the cows' pen is empty.
constexpr float kStumpX = 425.0f;
constexpr float kStumpY = 137.0f;
// Grand's drawing layer while he works in the clover field.
constexpr int kGrandFieldLayer = 1;

} // namespace

void Level::DrawFieldsAndGirl(Graphics& g)
{
    // The girl is drawn in the gap between the fields where she walks, while she is on the
    // building row (GirlFieldOrder).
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

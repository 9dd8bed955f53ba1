/*
 * Turns constant rows into direction sets and registers them on an animal, one set per row. Each
 * row is filled from the registry, completed in its chosen way, optionally pinned at the back
 * diagonals and then added under its key. The sizes of the "stand" row are carried along for the
 * rows after it.
 */
#include "animals/SetTable.h"

#include "animals/Animal.h"
#include "engine/animation/AnimationRegistry.h"

namespace
{

const String kStandKey(u"stand");

} // namespace

// Rows that align with "stand" and come before it would be completed against sizes of 0.
void BuildSetTable(Animal& animal, AnimationRegistry* registry, std::span<const SetRow> rows)
{
    // The "stand" frame sizes by facing, 0 where "stand" has no sprite.
    int standWidths[kFacings] = {};
    int standHeights[kFacings] = {};
    for (const SetRow& row : rows)
    {
        gc<DirectionSet> set(new DirectionSet(0.0f, 0.0f));
        for (int d = 0; d < kFacings; ++d)
        {
            const SetSlot& slot = row.slots[d];
            if (slot.name == nullptr || registry == nullptr)
                continue;
            gc<AnimationData> data = GetAnimation(*registry, String(slot.name));
            // A sprite the registry does not return leaves its facing empty, just like a slot
            // without a name.
            if (data)
                set->dir[d] = gc<Animation>(new Animation(slot.x, slot.y, data));
        }
        switch (row.completion)
        {
        case SetCompletion::NoReference:
            set->Complete(nullptr, nullptr, 1);
            break;
        case SetCompletion::StandSizesMode0:
            set->Complete(standWidths, standHeights, 0);
            break;
        case SetCompletion::StandSizesMode1:
            set->Complete(standWidths, standHeights, 1);
            break;
        case SetCompletion::None:
            break;
        }
        // Done after completion, because a mirrored facing exists only then and alignment would
        // otherwise overwrite these offsets.
        if (row.pinBackDiagonals)
        {
            for (int d : {kDirectionBackRight, kDirectionBackLeft})
            {
                if (set->dir[d])
                {
                    set->dir[d]->x = row.backX;
                    set->dir[d]->y = row.backY;
                }
            }
        }
        const String key(row.key);
        // Measured on the completed set, so facings filled by completion have sizes too; fractions
        // are cut off.
        if (key == kStandKey)
        {
            for (int d = 0; d < kFacings; ++d)
            {
                const Animation* a = set->dir[d].Get();
                standWidths[d] = a != nullptr ? static_cast<int>(a->GetFrameWidth()) : 0;
                standHeights[d] = a != nullptr ? static_cast<int>(a->GetFrameHeight()) : 0;
            }
        }
        animal.AddDirectionSet(key, set);
    }
}

/*
 * Turns constant species tables into an animal's direction sets, idle keys and action lists, and
 * produces the resource names those tables refer to. Listing and building both go through
 * SpeciesResourceName, so the names checked are the names later looked up. The builder carries the
 * "stand" frame sizes from one set to the next, which makes the order of rows and tables matter.
 * CorrectAnchors is a separate last step on the finished sets.
 */
#include "animals/SpeciesTable.h"

#include "animals/Animal.h"
#include "engine/animation/AnimationRegistry.h"

namespace
{

// The order must match the facing numbers, since the facing is used directly as the index.
const char16_t* const kFacingWords[kFacings] = {u"Back",  u"RightBack", u"Right", u"RightFront",
                                                u"Front", u"LeftFront", u"Left",  u"LeftBack"};

const String kStandKey(u"stand");

// The registry's entry under the name, or empty; never a message box or a throw, since animals
// are also made inside a level's update.
gc<AnimationData> FindData(AnimationRegistry& registry, const String& name)
{
    auto it = registry.animations.find(ToLower(name));
    return it != registry.animations.end() ? it->second : gc<AnimationData>();
}

} // namespace

const char16_t* FacingWord(int facing)
{
    return facing >= 0 && facing < kFacings ? kFacingWords[facing] : nullptr;
}

// The brown shorn "drink" row gives "BrownSheep\BrownSheep" + "Eat" + "_" + "RightBack". A slot
// with a name of its own skips this pattern entirely.
String SpeciesResourceName(const SpeciesTable& table, const SpeciesSet& set, const SpeciesSlot& slot)
{
    if (slot.name != nullptr)
        return String(slot.name);
    const int spriteFacing = slot.spriteFacing >= 0 ? slot.spriteFacing : slot.facing;
    const char16_t* word = FacingWord(spriteFacing);
    String name(set.stem != nullptr ? set.stem : table.stem);
    name += set.action != nullptr ? set.action : u"";
    name += table.separator;
    name += word != nullptr ? word : u"";
    return name;
}

void ListSpeciesNames(const SpeciesTable& table, std::vector<String>* out)
{
    for (const SpeciesSet& set : table.sets)
    {
        for (const SpeciesSlot& slot : set.slots)
        {
            // Rows rarely fill all eight slots; the rest keep facing -1 and have no sprite to
            // list.
            if (slot.facing >= 0)
                out->push_back(SpeciesResourceName(table, set, slot));
        }
    }
}

SpeciesBuilder::SpeciesBuilder(Animal* owner, AnimationRegistry& animations)
    : animal(owner), registry(animations)
{
}

// The slots are filled first, then completed, and nudged last, so that a nudge can also move a
// slot that completion has filled.
void SpeciesBuilder::BuildSet(const SpeciesTable& table, const SpeciesSet& set)
{
    gc<DirectionSet> directions(new DirectionSet(0.0f, 0.0f));
    for (const SpeciesSlot& slot : set.slots)
    {
        if (slot.facing < 0 || slot.facing >= kFacings)
            continue;
        gc<AnimationData> data = FindData(registry, SpeciesResourceName(table, set, slot));
        if (data)
            directions->dir[slot.facing] = gc<Animation>(new Animation(slot.x, slot.y, data));
    }

    const String key(set.key);
    const bool aligned = set.completion != Completion::NoReference;
    const int mode = set.completion == Completion::StandSizesMode0 ? 0 : 1;
    // A table that aligns sets before it has a "stand" has nothing to align on yet.
    if (aligned && hasReference)
        directions->Complete(refWidths, refHeights, mode);
    else
        directions->Complete(nullptr, nullptr, 1);

    for (const SpeciesNudge& nudge : set.nudges)
    {
        if (nudge.facing < 0 || nudge.facing >= kFacings || !directions->dir[nudge.facing])
            continue;
        directions->dir[nudge.facing]->x += nudge.x;
        directions->dir[nudge.facing]->y += nudge.y;
    }

    // Only the first unaligned "stand" is recorded. The white woolly "stand" is unaligned too, but
    // by then hasReference is true and the shorn sizes stay. Fractions are cut off, so a width of
    // 47.5 counts as 47.
    if (key == kStandKey && !aligned && !hasReference)
    {
        for (int i = 0; i < kFacings; ++i)
        {
            const Animation* a = directions->dir[i].Get();
            refWidths[i] = a != nullptr ? static_cast<int>(a->GetFrameWidth()) : 0;
            refHeights[i] = a != nullptr ? static_cast<int>(a->GetFrameHeight()) : 0;
        }
        hasReference = true;
    }
    animal->AddDirectionSet(key, directions);
}

// Sets and action lists replace earlier ones with the same key, while idle and turn-back keys pile
// up. A caller building a second look must clear the lists in between.
void SpeciesBuilder::Build(const SpeciesTable& table)
{
    for (const SpeciesSet& set : table.sets)
        BuildSet(table, set);
    for (const char16_t* key : table.idleKeys)
        animal->idleKeys.Add(String(key));
    for (const char16_t* key : table.turnBackKeys)
        animal->turnBackKeys.Add(String(key));
    for (const SpeciesActionList& row : table.actionLists)
    {
        gc<ActionList> list(new ActionList(animal));
        for (const SpeciesActionItem& item : row.items)
        {
            if (item.key != nullptr)
                list->items.Add(ActionList::Item(String(item.key), item.backwards));
        }
        animal->actionLists.insert_or_assign(String(row.key), list);
    }
}

// Must run once per look, as the offsets are changed in place. If the "stand" pack has X = 10 in a
// slot, a walk offset of -2 there becomes -12. Without a "stand" the anchors are 0 and nothing
// moves.
void CorrectAnchors(Animal* animal)
{
    int anchorX[kFacings] = {};
    int anchorY[kFacings] = {};
    auto stand = animal->directionSets.find(kStandKey);
    if (stand != animal->directionSets.end() && stand->second)
    {
        for (int i = 0; i < kFacings; ++i)
        {
            const Animation* a = stand->second->dir[i].Get();
            if (a != nullptr && a->data)
            {
                anchorX[i] = a->data->X;
                anchorY[i] = a->data->Y;
            }
        }
    }
    for (auto& [key, set] : animal->directionSets)
    {
        if (!set)
            continue;
        for (int i = 0; i < kFacings; ++i)
        {
            if (Animation* a = set->dir[i].Get())
            {
                a->x -= static_cast<float>(anchorX[i]);
                a->y -= static_cast<float>(anchorY[i]);
            }
        }
    }
}

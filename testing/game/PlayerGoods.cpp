/*
 * Objects of the play field and icons of the buildings' input slots are both turned into one
 * numbering of goods here, so that what a hand holds can be compared with what a slot wants by a
 * plain int. The same number then indexes the price keys, which decide whether the good can be
 * sold. The lookups are independent of each other and keep no state that changes. Input that
 * matches no row gives kNoGood, which the price lookup accepts and answers with an empty key.
 */
#include "testing/game/PlayerGoods.h"

#include "animals/CowMilk.h"
#include "game/resources/ResourceBinding.h"
#include "homestead/Eggs.h"
#include "homestead/Goods.h"
#include "homestead/Honey.h"
#include "homestead/plants/Veget.h"

#include <iterator>
#include <utility>

namespace Testing
{

// The exact class of a good, as the girl's hands, the places and the nests hold it.
int GoodOf(const LiveObject* item)
{
    if (item == nullptr)
        return kNoGood;
    // A plant's Kind is used as the good's number unchanged, so plant kinds and goal kinds must
    // stay aligned. An apple of kind 4 gives 4, the number its icon gives below and the position
    // of "apple" among the price keys.
    if (const auto* plant = dynamic_cast<const Veget*>(item))
        return plant->Kind;
    struct Row
    {
        bool (*is)(const LiveObject*);
        int good;
    };
    // The first matching row wins, and dynamic_cast also accepts derived classes. A class derived
    // from another one in the table therefore has to stand above its base, or it would be reported
    // as the base's good.
    static const Row rows[] = {
        {[](const LiveObject* o) { return dynamic_cast<const GooseEgg*>(o) != nullptr; }, kGooseEgg},
        {[](const LiveObject* o) { return dynamic_cast<const HenEgg*>(o) != nullptr; }, kHenEgg},
        {[](const LiveObject* o) { return dynamic_cast<const TurkeyEgg*>(o) != nullptr; }, kTurkeyEgg},
        {[](const LiveObject* o) { return dynamic_cast<const Wool*>(o) != nullptr; }, kWool},
        {[](const LiveObject* o) { return dynamic_cast<const BrownWool*>(o) != nullptr; }, kBrownWool},
        {[](const LiveObject* o) { return dynamic_cast<const GoatMilk*>(o) != nullptr; }, kGoatMilk},
        {[](const LiveObject* o) { return dynamic_cast<const CowMilk*>(o) != nullptr; }, kCowMilk},
        {[](const LiveObject* o) { return dynamic_cast<const Honey*>(o) != nullptr; }, kHoney},
        {[](const LiveObject* o) { return dynamic_cast<const Bread*>(o) != nullptr; }, 16},
        {[](const LiveObject* o) { return dynamic_cast<const HoneyPie*>(o) != nullptr; }, 18},
        {[](const LiveObject* o) { return dynamic_cast<const SourCream*>(o) != nullptr; }, 22},
        {[](const LiveObject* o) { return dynamic_cast<const Cheese*>(o) != nullptr; }, 23},
        {[](const LiveObject* o) { return dynamic_cast<const MelonPie*>(o) != nullptr; }, 24},
        {[](const LiveObject* o) { return dynamic_cast<const ApplePie*>(o) != nullptr; }, 25},
        {[](const LiveObject* o) { return dynamic_cast<const PlumPie*>(o) != nullptr; }, 26},
        {[](const LiveObject* o) { return dynamic_cast<const PumpkinPie*>(o) != nullptr; }, 27},
        {[](const LiveObject* o) { return dynamic_cast<const PeachCurd*>(o) != nullptr; }, 29},
        {[](const LiveObject* o) { return dynamic_cast<const Scarf*>(o) != nullptr; }, 30},
        {[](const LiveObject* o) { return dynamic_cast<const Threads*>(o) != nullptr; }, 31},
        {[](const LiveObject* o) { return dynamic_cast<const WoolMittens*>(o) != nullptr; }, 32},
        {[](const LiveObject* o) { return dynamic_cast<const PearYoughurt*>(o) != nullptr; }, 33},
        {[](const LiveObject* o) { return dynamic_cast<const Bucket*>(o) != nullptr; }, kBucket},
        {[](const LiveObject* o) { return dynamic_cast<const Grain*>(o) != nullptr; }, kGrain},
        {[](const LiveObject* o) { return dynamic_cast<const Clover*>(o) != nullptr; }, kClover},
        {[](const LiveObject* o) { return dynamic_cast<const Hay*>(o) != nullptr; }, kHay},
        {[](const LiveObject* o) { return dynamic_cast<const Flour*>(o) != nullptr; }, kFlour},
    };
    for (const Row& row : rows)
        if (row.is(item))
            return row.good;
    return kNoGood;
}

// The good a building's input slot asks for, by the icon the slot shows.
int GoodOfIcon(const Vesk::Image* icon)
{
    // Without this check a null icon would match the first image global that is itself null.
    if (icon == nullptr)
        return kNoGood;
    // The rows hold the addresses of the image globals and read them only when comparing, so an
    // image assigned after start-up is still found. The match is by pointer: a copy of the same
    // picture does not count.
    const std::pair<Vesk::Image* const*, int> rows[] = {
        {&IMAGE_BUILDING_ITEM_GRAIN, kGrain},
        {&IMAGE_BUILDING_ITEM_GOOSE_EGGS, kGooseEgg},
        {&IMAGE_BUILDING_ITEM_TURKEY_EGGS, kTurkeyEgg},
        {&IMAGE_BUILDING_ITEM_HEN_EGGS, kHenEgg},
        {&IMAGE_BUILDING_ITEM_WATER, kBucket},
        {&IMAGE_BUILDING_ITEM_FLOUR, kFlour},
        {&IMAGE_BUILDING_ITEM_COW_MILK, kCowMilk},
        {&IMAGE_BUILDING_ITEM_GOAT_MILK, kGoatMilk},
        {&IMAGE_BUILDING_ITEM_WOOL, kWool},
        {&IMAGE_BUILDING_ITEM_BROWN_WOOL, kBrownWool},
        {&IMAGE_BUILDING_ITEM_HONEY, kHoney},
        {&IMAGE_BUILDING_ITEM_APPLE, 4},
        {&IMAGE_BUILDING_ITEM_PUMPKIN, 0},
        {&IMAGE_BUILDING_ITEM_PLUM, 6},
        {&IMAGE_BUILDING_ITEM_WATERMELON, 2},
        {&IMAGE_BUILDING_ITEM_CABBAGE, 1},
        {&IMAGE_BUILDING_ITEM_PEAR, 5},
        {&IMAGE_BUILDING_ITEM_MELON, 3},
        {&IMAGE_BUILDING_ITEM_PEACH, 7},
    };
    for (const auto& [image, good] : rows)
        if (*image == icon)
            return good;
    return kNoGood;
}

// The price key of a good that the vehicle sells, by goal kind; empty for the animal goals.
const char* PriceKeyOf(int good)
{
    // The position in the table is the good's number: "wool" stands at 11 as kWool and "turkeyegg"
    // at 34 as kTurkeyEgg. The blank entries hold their places, since removing one would shift
    // every later key.
    static const char* const keys[] = {
        "pumpkin",
        "cabbage",
        "watermelon",
        "melon",
        "apple",
        "pear",
        "plum",
        "peach",
        "",
        "gooseegg",
        "",
        "wool",
        "",
        "goatmilk",
        "",
        "henegg",
        "bread",
        "honey",
        "honeypie",
        "",
        "",
        "cowmilk",
        "sourcream",
        "cheese",
        "melonpie",
        "applepie",
        "plumpie",
        "pumpkinpie",
        "brownwool",
        "peachcurd",
        "scarf",
        "threads",
        "woolmittens",
        "pearyoughurt",
        "turkeyegg",
    };
    // kNoGood (-1) fails the first test, and kBucket (100) lies past the last entry, 34. Both give
    // an empty string, not null, so callers may read the first character unchecked.
    return good >= 0 && good < static_cast<int>(std::size(keys)) ? keys[good] : "";
}

bool IsSellable(int good)
{
    // Goods numbered from kBucket up are refused before their key is looked up.
    return good >= 0 && good < kBucket && PriceKeyOf(good)[0] != '\0';
}

} // namespace Testing

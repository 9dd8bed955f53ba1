// The four vegetables' data: animations, carried look, hand offsets, price keys and work
// offsets; and the plant a planting tab or the shop preview makes for a kind.
#include "homestead/plants/Vegetables.h"

#include "game/resources/ResourceBinding.h"
#include "homestead/plants/Trees.h"

namespace
{

// Holds one constant row of data per vegetable and turns a kind number into a plant object. Each
// constructor builds the Veget base, marks its class and hands its row to LoadKind; MakePlant
// chooses the constructor by kind and leaves other kinds to MakeTree. The rows are filled by
// position, so their entries must stay in VegetKindData's order. Images are given by the address
// of their global, not by value.
const VegetKindData kPumpkinData = {
    kVegetPumpkin,
    u"Vegetables\\PumpkinAnimation",
    u"Vegetables\\PumpkinAnimationDown1",
    u"Vegetables\\PumpkinAnimationDown2",
    &IMAGE_ITEM_PUMPKIN,
    {&IMAGE_L_PUMPKIN_BACK, &IMAGE_L_PUMPKIN_BACKLEFT, &IMAGE_L_PUMPKIN_FRONT, &IMAGE_L_PUMPKIN_FRONTLEFT,
     &IMAGE_L_PUMPKIN_LEFT, &IMAGE_R_PUMPKIN_BACK, &IMAGE_R_PUMPKIN_BACKLEFT, &IMAGE_R_PUMPKIN_FRONT,
     &IMAGE_R_PUMPKIN_FRONTLEFT, &IMAGE_R_PUMPKIN_LEFT},
    {{-16, 44},
     {6, 43},
     {17, 44},
     {21, 43},
     {28, 45},
     {20, 43},
     {14, 44},
     {23, 35},
     {-18, 43},
     {-14, 43},
     {9, 34},
     {20, 43}},
    u"Pumpkin",
    {{0, 0}, {0, 0}, 0.0f, {0, 0}, {0, 0}, {0, 0}},
};

// Of the four rows this one alone has a single number other than 0 among its work offsets, -10.
const VegetKindData kCabbageData = {
    kVegetCabbage,
    u"Vegetables\\CabbageAnimation",
    u"Vegetables\\CabbageAnimationDown1",
    u"Vegetables\\CabbageAnimationDown2",
    &IMAGE_ITEM_CABBAGE,
    {&IMAGE_L_CABBAGE_BACK, &IMAGE_L_CABBAGE_BACKLEFT, &IMAGE_L_CABBAGE_FRONT, &IMAGE_L_CABBAGE_FRONTLEFT,
     &IMAGE_L_CABBAGE_LEFT, &IMAGE_R_CABBAGE_BACK, &IMAGE_R_CABBAGE_BACKLEFT, &IMAGE_R_CABBAGE_FRONT,
     &IMAGE_R_CABBAGE_FRONTLEFT, &IMAGE_R_CABBAGE_LEFT},
    {{-17, 44},
     {6, 43},
     {16, 44},
     {20, 43},
     {28, 45},
     {20, 43},
     {16, 44},
     {26, 38},
     {-17, 43},
     {-13, 43},
     {9, 34},
     {20, 43}},
    u"Cabbage",
    {{-5, 0}, {10, -5}, -10.0f, {0, 0}, {0, 0}, {0, 5}},
};

// The work offsets equal the melon's but are written out in both rows, so a change to one does not
// reach the other.
const VegetKindData kWatermelonData = {
    kVegetWatermelon,
    u"Vegetables\\WatermelonAnimation",
    u"Vegetables\\WatermelonAnimationDown1",
    u"Vegetables\\WatermelonAnimationDown2",
    &IMAGE_ITEM_WATERMELON,
    {&IMAGE_L_WATERMELON_BACK, &IMAGE_L_WATERMELON_BACKLEFT, &IMAGE_L_WATERMELON_FRONT,
     &IMAGE_L_WATERMELON_FRONTLEFT, &IMAGE_L_WATERMELON_LEFT, &IMAGE_R_WATERMELON_BACK,
     &IMAGE_R_WATERMELON_BACKLEFT, &IMAGE_R_WATERMELON_FRONT, &IMAGE_R_WATERMELON_FRONTLEFT,
     &IMAGE_R_WATERMELON_LEFT},
    {{-17, 42},
     {6, 43},
     {18, 44},
     {22, 43},
     {28, 45},
     {20, 43},
     {19, 42},
     {27, 35},
     {-17, 43},
     {-13, 43},
     {9, 37},
     {20, 43}},
    u"Watermelon",
    {{-5, 5}, {5, 0}, 0.0f, {0, 0}, {0, 0}, {2, 5}},
};

const VegetKindData kMelonData = {
    kVegetMelon,
    u"Vegetables\\MelonAnimation",
    u"Vegetables\\MelonAnimationDown1",
    u"Vegetables\\MelonAnimationDown2",
    &IMAGE_ITEM_MELON,
    {&IMAGE_L_MELON_BACK, &IMAGE_L_MELON_BACKLEFT, &IMAGE_L_MELON_FRONT, &IMAGE_L_MELON_FRONTLEFT,
     &IMAGE_L_MELON_LEFT, &IMAGE_R_MELON_BACK, &IMAGE_R_MELON_BACKLEFT, &IMAGE_R_MELON_FRONT,
     &IMAGE_R_MELON_FRONTLEFT, &IMAGE_R_MELON_LEFT},
    {{-17, 42},
     {1, 43},
     {18, 44},
     {22, 43},
     {28, 45},
     {15, 43},
     {17, 44},
     {22, 35},
     {-18, 43},
     {-14, 43},
     {9, 37},
     {15, 43}},
    u"melon",
    {{-5, 5}, {5, 0}, 0.0f, {0, 0}, {0, 0}, {2, 5}},
};

} // namespace

// The class mark, the C++ type and the kind in the row must name the same vegetable: MakePlant
// picks by kind, while a dynamic_cast goes by the type.
Pumpkin::Pumpkin(Level* owner, float x, float y) : Veget(owner, x, y)
{
    MarkClass(ObjectClass::Pumpkin);
    hoverOnTop = true;
    LoadKind(kPumpkinData);
}

Cabbage::Cabbage(Level* owner, float x, float y) : Veget(owner, x, y)
{
    MarkClass(ObjectClass::Cabbage);
    hoverOnTop = true;
    LoadKind(kCabbageData);
}

Watermelon::Watermelon(Level* owner, float x, float y) : Veget(owner, x, y)
{
    MarkClass(ObjectClass::Watermelon);
    hoverOnTop = true;
    LoadKind(kWatermelonData);
}

Melon::Melon(Level* owner, float x, float y) : Veget(owner, x, y)
{
    MarkClass(ObjectClass::Melon);
    hoverOnTop = true;
    LoadKind(kMelonData);
}

// Only builds the plant: the caller checks for null, sets placeIndex and stores it in FruitPlaces,
// as VegetTab::DoAction does. Kind 2 gives a Watermelon here, kind 5 goes on to MakeTree.
gc<Veget> MakePlant(int kind, Level* owner, float x, float y)
{
    switch (kind)
    {
    case kVegetPumpkin:
        return gc<Veget>(new Pumpkin(owner, x, y));
    case kVegetCabbage:
        return gc<Veget>(new Cabbage(owner, x, y));
    case kVegetWatermelon:
        return gc<Veget>(new Watermelon(owner, x, y));
    case kVegetMelon:
        return gc<Veget>(new Melon(owner, x, y));
    default:
        // Takes the tree kinds 4 to 7 and also those that give no plant, such as 10 for the flower
        // and -1 for none, where the result is null.
        return MakeTree(kind, owner, x, y);
    }
}

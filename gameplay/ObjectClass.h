// ObjectClass: run-time class tags of the play field's objects, for the code of a lower layer
// that must tell the classes of a higher one apart (the girl in gameplay/ choosing her hand pose
// by the good's class, her rest point by the animal's). Each class of animals/ and homestead/
// that such code names marks its own tag in its constructor (LiveObject::MarkClass); since a
// subclass's constructor runs after its base's, an object carries the tags of all its classes,
// and LiveObject::IsA accepts subclasses as a dynamic cast would.
#pragma once

#include <cstdint>

enum class ObjectClass : std::uint8_t
{
    // Animals and their young.
    Animal,
    Cow,
    Calf,
    Lamb,
    Sheep,
    GoatKid,
    Goat,
    Pig,
    // Field and garden objects, the vehicle, the pans.
    Honey,
    FlowerBed,
    VegetTab,
    Veget,
    Bike,
    WaterPan,
    // Goods.
    Egg,
    GooseEgg,
    Bucket,
    Grain,
    Wool,
    BrownWool,
    WoolMittens,
    GoatMilk,
    CowMilk,
    Pear,
    Apple,
    Plum,
    Peach,
    Hay,
    Clover,
    Bread,
    HoneyPie,
    Cheese,
    SourCream,
    Melon,
    MelonPie,
    Watermelon,
    Pumpkin,
    PumpkinPie,
    Cabbage,
    Threads,
    Scarf,
    PlumPie,
    ApplePie,
    PeachCurd,
    Count,
};

static_assert(static_cast<int>(ObjectClass::Count) <= 64, "the tags are kept in one 64-bit mask");

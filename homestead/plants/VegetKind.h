// VegetKind: what grows on a planting place or a flower place, as the planting tabs offer it and
// the goals count it. Kinds 0 to 7 are also the goal kinds of the harvested plants.
#pragma once

enum VegetKind : int
{
    kVegetNone = -1,
    kVegetPumpkin = 0,
    kVegetCabbage = 1,
    kVegetWatermelon = 2,
    kVegetMelon = 3,
    kVegetApple = 4,
    kVegetPear = 5,
    kVegetPlum = 6,
    kVegetPeach = 7,
    kVegetFlower = 10,
};

// The kinds that grow on the six planting places.
inline constexpr bool IsPlantKind(int kind)
{
    return kind >= kVegetPumpkin && kind <= kVegetPeach;
}

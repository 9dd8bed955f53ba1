// What the automatic player knows of the goods: each by the goal kind that counts it (0 to 37,
// as the goal panels and the level files number them), and the few that no goal counts (the
// bucket, the crops, the flour); which class of the play field's objects each is, which icon of
// a building's input slot asks for it, and the price key it sells by.
#pragma once

class LiveObject;

namespace Vesk
{
class Image;
}

namespace Testing
{

// The goods by the goal kind that counts them (0 to 37), and those that no goal counts.
inline constexpr int kNoGood = -1;
inline constexpr int kBucket = 100;
inline constexpr int kGrain = 101;
inline constexpr int kClover = 102;
inline constexpr int kHay = 103;
inline constexpr int kFlour = 104;
inline constexpr int kGoods = 105;

inline constexpr int kGooseEgg = 9;
inline constexpr int kWool = 11;
inline constexpr int kGoatMilk = 13;
inline constexpr int kHenEgg = 15;
inline constexpr int kHoney = 17;
inline constexpr int kCowMilk = 21;
inline constexpr int kBrownWool = 28;
inline constexpr int kTurkeyEgg = 34;

// The good an object of the play field is (a good in a hand, on a place, in a nest); kNoGood
// for anything else.
int GoodOf(const LiveObject* item);
// The good a building's input slot asks for, by its icon; kNoGood for none.
int GoodOfIcon(const Vesk::Image* icon);
// The price key of a good the vehicle sells; empty for the others.
const char* PriceKeyOf(int good);
bool IsSellable(int good);

} // namespace Testing

/*
 * Fills in the carried goods: the tables at the top list hand pictures and poses, and the
 * constructors below pass them on to HandObject. Apart from Flour, each constructor chooses an
 * item picture, gives its hand tables to SetHands() and calls Setup() last, once its fields are
 * filled. Goods with a SetPrice() call name their sell price by a text key. The tables are shared
 * constants, so several goods can read one pose table, and an edit to it moves all of them.
 */
#include "homestead/Goods.h"

#include "animals/CowMilk.h"
#include "game/resources/ResourceBinding.h"

namespace
{

// The hand poses, in HandAnimation order. The bakery's and dairy's products sit in the hand
// as bread does, the soft goods as wool, the vessels as the cow's milk.
constexpr FPoint kBreadPoses[kHandAnimations] = {
    {-14, 44}, {6, 43},  {24, 44},  {28, 43},  {28, 45}, {20, 43},
    {23, 44},  {26, 38}, {-14, 43}, {-10, 43}, {9, 34},  {20, 43},
};
// The slots match kBreadPoses one for one: for animation 0 the point is (-24, 69) here and (-14,
// 44) there. Five goods read these points: both wools, clover, grain and hay. Moving a point to
// suit one of them moves it for the other four.
constexpr FPoint kWoolPoses[kHandAnimations] = {
    {-24, 69}, {0, 75},  {27, 69},  {31, 69},  {35, 74}, {20, 75},
    {27, 69},  {36, 62}, {-23, 69}, {-20, 69}, {-1, 63}, {20, 65},
};
// Wool sits one pixel further right on the vehicle than the other goods.
constexpr FPoint kWoolCargoOffset{-2.0, 0.0};

// The slot order is the same in every picture table here: back, back-left, front, front-left,
// left. A slot keeps the address of a picture variable, not the picture, so the table can be built
// before any picture is loaded and still sees a variable that is filled or replaced later. A list
// that is too short compiles and leaves null slots, so a new table needs all five entries.
Vesk::Image** const kApplePieLeft[kHandSpritesPerHand] = {
    &IMAGE_L_APPLEPIE_BACK, &IMAGE_L_APPLEPIE_BACKLEFT, &IMAGE_L_APPLEPIE_FRONT, &IMAGE_L_APPLEPIE_FRONTLEFT,
    &IMAGE_L_APPLEPIE_LEFT};

Vesk::Image** const kBreadLeft[kHandSpritesPerHand] = {&IMAGE_L_BREAD_BACK, &IMAGE_L_BREAD_BACKLEFT,
                                                       &IMAGE_L_BREAD_FRONT, &IMAGE_L_BREAD_FRONTLEFT,
                                                       &IMAGE_L_BREAD_LEFT};

// Goods with a table for each hand keep the same direction in the same slot of both, so slot 1 is
// back-left here and in kBrownWoolRight. A new pair has to keep to this.
Vesk::Image** const kBrownWoolLeft[kHandSpritesPerHand] = {
    &IMAGE_L_BROWN_WOOL_BACK, &IMAGE_L_BROWN_WOOL_BACKLEFT, &IMAGE_L_BROWN_WOOL_FRONT,
    &IMAGE_L_BROWN_WOOL_FRONTLEFT, &IMAGE_L_BROWN_WOOL_LEFT};
Vesk::Image** const kBrownWoolRight[kHandSpritesPerHand] = {
    &IMAGE_R_BROWN_WOOL_BACK, &IMAGE_R_BROWN_WOOL_BACKLEFT, &IMAGE_R_BROWN_WOOL_FRONT,
    &IMAGE_R_BROWN_WOOL_FRONTLEFT, &IMAGE_R_BROWN_WOOL_LEFT};

Vesk::Image** const kBucketLeft[kHandSpritesPerHand] = {&IMAGE_L_BUCKET_BACK, &IMAGE_L_BUCKET_BACKLEFT,
                                                        &IMAGE_L_BUCKET_FRONT, &IMAGE_L_BUCKET_FRONTLEFT,
                                                        &IMAGE_L_BUCKET_LEFT};
Vesk::Image** const kBucketRight[kHandSpritesPerHand] = {&IMAGE_R_BUCKET_BACK, &IMAGE_R_BUCKET_BACKLEFT,
                                                         &IMAGE_R_BUCKET_FRONT, &IMAGE_R_BUCKET_FRONTLEFT,
                                                         &IMAGE_R_BUCKET_LEFT};

Vesk::Image** const kCheeseLeft[kHandSpritesPerHand] = {&IMAGE_L_CHEESE_BACK, &IMAGE_L_CHEESE_BACKLEFT,
                                                        &IMAGE_L_CHEESE_FRONT, &IMAGE_L_CHEESE_FRONTLEFT,
                                                        &IMAGE_L_CHEESE_LEFT};

Vesk::Image** const kCloverLeft[kHandSpritesPerHand] = {&IMAGE_L_CLOVER_BACK, &IMAGE_L_CLOVER_BACKLEFT,
                                                        &IMAGE_L_CLOVER_FRONT, &IMAGE_L_CLOVER_FRONTLEFT,
                                                        &IMAGE_L_CLOVER_LEFT};
Vesk::Image** const kCloverRight[kHandSpritesPerHand] = {&IMAGE_R_CLOVER_BACK, &IMAGE_R_CLOVER_BACKLEFT,
                                                         &IMAGE_R_CLOVER_FRONT, &IMAGE_R_CLOVER_FRONTLEFT,
                                                         &IMAGE_R_CLOVER_LEFT};

// The picture variables say only MILK, but in this file the pair is used by GoatMilk alone.
Vesk::Image** const kGoatMilkLeft[kHandSpritesPerHand] = {&IMAGE_L_MILK_BACK, &IMAGE_L_MILK_BACKLEFT,
                                                          &IMAGE_L_MILK_FRONT, &IMAGE_L_MILK_FRONTLEFT,
                                                          &IMAGE_L_MILK_LEFT};
Vesk::Image** const kGoatMilkRight[kHandSpritesPerHand] = {&IMAGE_R_MILK_BACK, &IMAGE_R_MILK_BACKLEFT,
                                                           &IMAGE_R_MILK_FRONT, &IMAGE_R_MILK_FRONTLEFT,
                                                           &IMAGE_R_MILK_LEFT};

// The grain's two front-left pictures are drawn for the other hand.
Vesk::Image** const kGrainLeft[kHandSpritesPerHand] = {&IMAGE_L_GRAIN_BACK, &IMAGE_L_GRAIN_BACKLEFT,
                                                       &IMAGE_L_GRAIN_FRONT, &IMAGE_R_GRAIN_FRONTLEFT,
                                                       &IMAGE_L_GRAIN_LEFT};
// The other half of the exchange in kGrainLeft: slot 3 holds the L picture here because it holds
// the R picture there. Change the two together; putting only one back would give both hands the
// same front-left picture.
Vesk::Image** const kGrainRight[kHandSpritesPerHand] = {&IMAGE_R_GRAIN_BACK, &IMAGE_R_GRAIN_BACKLEFT,
                                                        &IMAGE_R_GRAIN_FRONT, &IMAGE_L_GRAIN_FRONTLEFT,
                                                        &IMAGE_R_GRAIN_LEFT};

Vesk::Image** const kHayLeft[kHandSpritesPerHand] = {
    &IMAGE_L_HAY_BACK, &IMAGE_L_HAY_BACKLEFT, &IMAGE_L_HAY_FRONT, &IMAGE_L_HAY_FRONTLEFT, &IMAGE_L_HAY_LEFT};
Vesk::Image** const kHayRight[kHandSpritesPerHand] = {
    &IMAGE_R_HAY_BACK, &IMAGE_R_HAY_BACKLEFT, &IMAGE_R_HAY_FRONT, &IMAGE_R_HAY_FRONTLEFT, &IMAGE_R_HAY_LEFT};

Vesk::Image** const kHoneyPieLeft[kHandSpritesPerHand] = {
    &IMAGE_L_HONEY_PIE_BACK, &IMAGE_L_HONEY_PIE_BACKLEFT, &IMAGE_L_HONEY_PIE_FRONT,
    &IMAGE_L_HONEY_PIE_FRONTLEFT, &IMAGE_L_HONEY_PIE_LEFT};

Vesk::Image** const kMelonPieLeft[kHandSpritesPerHand] = {
    &IMAGE_L_MELON_PIE_BACK, &IMAGE_L_MELON_PIE_BACKLEFT, &IMAGE_L_MELON_PIE_FRONT,
    &IMAGE_L_MELON_PIE_FRONTLEFT, &IMAGE_L_MELON_PIE_LEFT};

Vesk::Image** const kPeachCurdLeft[kHandSpritesPerHand] = {
    &IMAGE_L_PEACHCURD_BACK, &IMAGE_L_PEACHCURD_BACKLEFT, &IMAGE_L_PEACHCURD_FRONT,
    &IMAGE_L_PEACHCURD_FRONTLEFT, &IMAGE_L_PEACHCURD_LEFT};
Vesk::Image** const kPeachCurdRight[kHandSpritesPerHand] = {
    &IMAGE_R_PEACHCURD_BACK, &IMAGE_R_PEACHCURD_BACKLEFT, &IMAGE_R_PEACHCURD_FRONT,
    &IMAGE_R_PEACHCURD_FRONTLEFT, &IMAGE_R_PEACHCURD_LEFT};

Vesk::Image** const kPearYoughurtLeft[kHandSpritesPerHand] = {
    &IMAGE_L_PEARYOUGHURT_BACK, &IMAGE_L_PEARYOUGHURT_BACKLEFT, &IMAGE_L_PEARYOUGHURT_FRONT,
    &IMAGE_L_PEARYOUGHURT_FRONTLEFT, &IMAGE_L_PEARYOUGHURT_LEFT};
Vesk::Image** const kPearYoughurtRight[kHandSpritesPerHand] = {
    &IMAGE_R_PEARYOUGHURT_BACK, &IMAGE_R_PEARYOUGHURT_BACKLEFT, &IMAGE_R_PEARYOUGHURT_FRONT,
    &IMAGE_R_PEARYOUGHURT_FRONTLEFT, &IMAGE_R_PEARYOUGHURT_LEFT};

Vesk::Image** const kPlumPieLeft[kHandSpritesPerHand] = {&IMAGE_L_PLUMPIE_BACK, &IMAGE_L_PLUMPIE_BACKLEFT,
                                                         &IMAGE_L_PLUMPIE_FRONT, &IMAGE_L_PLUMPIE_FRONTLEFT,
                                                         &IMAGE_L_PLUMPIE_LEFT};

Vesk::Image** const kPumpkinPieLeft[kHandSpritesPerHand] = {
    &IMAGE_L_PUMPKINPIE_BACK, &IMAGE_L_PUMPKINPIE_BACKLEFT, &IMAGE_L_PUMPKINPIE_FRONT,
    &IMAGE_L_PUMPKINPIE_FRONTLEFT, &IMAGE_L_PUMPKINPIE_LEFT};

Vesk::Image** const kScarfLeft[kHandSpritesPerHand] = {&IMAGE_L_SCARF_BACK, &IMAGE_L_SCARF_BACKLEFT,
                                                       &IMAGE_L_SCARF_FRONT, &IMAGE_L_SCARF_FRONTLEFT,
                                                       &IMAGE_L_SCARF_LEFT};
Vesk::Image** const kScarfRight[kHandSpritesPerHand] = {&IMAGE_R_SCARF_BACK, &IMAGE_R_SCARF_BACKLEFT,
                                                        &IMAGE_R_SCARF_FRONT, &IMAGE_R_SCARF_FRONTLEFT,
                                                        &IMAGE_R_SCARF_LEFT};

Vesk::Image** const kSourCreamLeft[kHandSpritesPerHand] = {
    &IMAGE_L_SOUR_CREAM_BACK, &IMAGE_L_SOUR_CREAM_BACKLEFT, &IMAGE_L_SOUR_CREAM_FRONT,
    &IMAGE_L_SOUR_CREAM_FRONTLEFT, &IMAGE_L_SOUR_CREAM_LEFT};

Vesk::Image** const kThreadsLeft[kHandSpritesPerHand] = {&IMAGE_L_THREADS_BACK, &IMAGE_L_THREADS_BACKLEFT,
                                                         &IMAGE_L_THREADS_FRONT, &IMAGE_L_THREADS_FRONTLEFT,
                                                         &IMAGE_L_THREADS_LEFT};
Vesk::Image** const kThreadsRight[kHandSpritesPerHand] = {&IMAGE_R_THREADS_BACK, &IMAGE_R_THREADS_BACKLEFT,
                                                          &IMAGE_R_THREADS_FRONT, &IMAGE_R_THREADS_FRONTLEFT,
                                                          &IMAGE_R_THREADS_LEFT};

Vesk::Image** const kWoolLeft[kHandSpritesPerHand] = {&IMAGE_L_WOOL_BACK, &IMAGE_L_WOOL_BACKLEFT,
                                                      &IMAGE_L_WOOL_FRONT, &IMAGE_L_WOOL_FRONTLEFT,
                                                      &IMAGE_L_WOOL_LEFT};
Vesk::Image** const kWoolRight[kHandSpritesPerHand] = {&IMAGE_R_WOOL_BACK, &IMAGE_R_WOOL_BACKLEFT,
                                                       &IMAGE_R_WOOL_FRONT, &IMAGE_R_WOOL_FRONTLEFT,
                                                       &IMAGE_R_WOOL_LEFT};

Vesk::Image** const kWoolMittensLeft[kHandSpritesPerHand] = {
    &IMAGE_L_WOOLMITTENS_BACK, &IMAGE_L_WOOLMITTENS_BACKLEFT, &IMAGE_L_WOOLMITTENS_FRONT,
    &IMAGE_L_WOOLMITTENS_FRONTLEFT, &IMAGE_L_WOOLMITTENS_LEFT};
Vesk::Image** const kWoolMittensRight[kHandSpritesPerHand] = {
    &IMAGE_R_WOOLMITTENS_BACK, &IMAGE_R_WOOLMITTENS_BACKLEFT, &IMAGE_R_WOOLMITTENS_FRONT,
    &IMAGE_R_WOOLMITTENS_FRONTLEFT, &IMAGE_R_WOOLMITTENS_LEFT};

} // namespace

ApplePie::ApplePie(Level* level, float x, float y) : HandObject(level, x, y)
{
    MarkClass(ObjectClass::ApplePie);
    // Takes the picture variable's value at this moment, unlike the hand tables, which keep its
    // address. Item pictures must therefore be loaded before a good is made, or the good keeps the
    // value from before the load.
    ItemImage = IMAGE_ITEM_APPLEPIE;
    // The null stands in the place of a right-hand table. The pies, bread, cheese and sour cream
    // have only left-hand pictures and pass null in the same way.
    SetHands(kApplePieLeft, nullptr, kBreadPoses);
    // The key is plain text, so the compiler can't catch a misspelling. A renamed key has to be
    // changed wherever the price is stored too.
    SetPrice("applepie");
    // Called here and not left to the base constructor, because that one has finished before the
    // picture, hands and price above are set. Anything assigned after this call comes too late for
    // Setup() to use.
    Setup();
}

Bread::Bread(Level* level, float x, float y) : HandObject(level, x, y)
{
    MarkClass(ObjectClass::Bread);
    ItemImage = IMAGE_ITEM_BREAD;
    SetHands(kBreadLeft, nullptr, kBreadPoses);
    SetPrice("bread");
    Setup();
}

BrownWool::BrownWool(Level* level) : HandObject(level, 0.0f, 0.0f)
{
    MarkClass(ObjectClass::BrownWool);
    ItemImage = IMAGE_ITEM_BROWN_WOOL;
    SetHands(kBrownWoolLeft, kBrownWoolRight, kWoolPoses);
    // Spelled with capitals, as "Wool" is, while the keys of the other goods in this file are all
    // lower case. Keep the spelling when copying this constructor.
    SetPrice("BrownWool");
    // Replaces the offset left by the base constructor, and does so before Setup() as the other
    // fields do.
    CargoOffset = kWoolCargoOffset;
    Setup();
}

Bucket::Bucket(Level* level, float x, float y) : HandObject(level, x, y)
{
    MarkClass(ObjectClass::Bucket);
    // The item picture is the water's while the hand pictures are the bucket's: the two are set
    // separately and need not show the same thing.
    ItemImage = IMAGE_ITEM_WATER;
    // These poses come from CowMilk.h and are shared with GoatMilk, so an adjustment for the milk
    // also moves the bucket in the hand.
    SetHands(kBucketLeft, kBucketRight, kCowMilkPoses);
    // No SetPrice() comes before this, so the bucket keeps the price state that HandObject gave
    // it. The same goes for clover, grain and hay.
    Setup();
}

Cheese::Cheese(Level* level, float x, float y) : HandObject(level, x, y)
{
    MarkClass(ObjectClass::Cheese);
    ItemImage = IMAGE_ITEM_CHEESE;
    SetHands(kCheeseLeft, nullptr, kBreadPoses);
    SetPrice("cheese");
    Setup();
}

Clover::Clover(Level* level, float x, float y) : HandObject(level, x, y)
{
    MarkClass(ObjectClass::Clover);
    ItemImage = IMAGE_ITEM_CLOVER;
    SetHands(kCloverLeft, kCloverRight, kWoolPoses);
    Setup();
}

GoatMilk::GoatMilk(Level* level, float x, float y) : HandObject(level, x, y)
{
    MarkClass(ObjectClass::GoatMilk);
    ItemImage = IMAGE_ITEM_MILK;
    SetHands(kGoatMilkLeft, kGoatMilkRight, kCowMilkPoses);
    SetPrice("goatmilk");
    Setup();
}

Grain::Grain(Level* level, float x, float y) : HandObject(level, x, y)
{
    MarkClass(ObjectClass::Grain);
    ItemImage = IMAGE_ITEM_GRAIN;
    // kGrainLeft stays the first argument although one of its pictures is an R one. The exchange
    // is made inside the tables, so swapping the arguments as well would put the other four
    // pictures in the wrong hand.
    SetHands(kGrainLeft, kGrainRight, kWoolPoses);
    Setup();
}

Hay::Hay(Level* level, float x, float y) : HandObject(level, x, y)
{
    MarkClass(ObjectClass::Hay);
    ItemImage = IMAGE_ITEM_HAY;
    SetHands(kHayLeft, kHayRight, kWoolPoses);
    Setup();
}

HoneyPie::HoneyPie(Level* level, float x, float y) : HandObject(level, x, y)
{
    MarkClass(ObjectClass::HoneyPie);
    ItemImage = IMAGE_ITEM_HONEY_PIE;
    SetHands(kHoneyPieLeft, nullptr, kBreadPoses);
    // The pie has its own key, separate from the "Honey" key used by the jar in Honey.cpp.
    SetPrice("honeypie");
    Setup();
}

MelonPie::MelonPie(Level* level, float x, float y) : HandObject(level, x, y)
{
    MarkClass(ObjectClass::MelonPie);
    ItemImage = IMAGE_ITEM_MELON_PIE;
    SetHands(kMelonPieLeft, nullptr, kBreadPoses);
    SetPrice("melonpie");
    Setup();
}

PeachCurd::PeachCurd(Level* level, float x, float y) : HandObject(level, x, y)
{
    MarkClass(ObjectClass::PeachCurd);
    ItemImage = IMAGE_ITEM_PEACHCURD;
    // Peach curd has a table for each hand, while cheese and sour cream pass null for the right.
    // All three still use the bread poses, so the number of tables and the choice of poses don't
    // depend on each other.
    SetHands(kPeachCurdLeft, kPeachCurdRight, kBreadPoses);
    SetPrice("peachcurd");
    Setup();
}

PearYoughurt::PearYoughurt(Level* level, float x, float y) : HandObject(level, x, y)
{
    ItemImage = IMAGE_ITEM_PEARYOUGHURT;
    SetHands(kPearYoughurtLeft, kPearYoughurtRight, kBreadPoses);
    SetPrice("pearyoughurt");
    Setup();
}

PlumPie::PlumPie(Level* level, float x, float y) : HandObject(level, x, y)
{
    MarkClass(ObjectClass::PlumPie);
    ItemImage = IMAGE_ITEM_PLUMPIE;
    SetHands(kPlumPieLeft, nullptr, kBreadPoses);
    SetPrice("plumpie");
    Setup();
}

PumpkinPie::PumpkinPie(Level* level, float x, float y) : HandObject(level, x, y)
{
    MarkClass(ObjectClass::PumpkinPie);
    ItemImage = IMAGE_ITEM_PUMPKINPIE;
    SetHands(kPumpkinPieLeft, nullptr, kBreadPoses);
    SetPrice("pumpkinpie");
    Setup();
}

Scarf::Scarf(Level* level, float x, float y) : HandObject(level, x, y)
{
    MarkClass(ObjectClass::Scarf);
    ItemImage = IMAGE_ITEM_SCARF;
    // The scarf, the threads and the mittens sit in the hand at the bread points, not at the wool
    // points. An edit to kBreadPoses therefore reaches the workshop's products as well as the
    // food.
    SetHands(kScarfLeft, kScarfRight, kBreadPoses);
    SetPrice("scarf");
    Setup();
}

SourCream::SourCream(Level* level, float x, float y) : HandObject(level, x, y)
{
    MarkClass(ObjectClass::SourCream);
    ItemImage = IMAGE_ITEM_SOUR_CREAM;
    SetHands(kSourCreamLeft, nullptr, kBreadPoses);
    SetPrice("sourcream");
    Setup();
}

Threads::Threads(Level* level, float x, float y) : HandObject(level, x, y)
{
    MarkClass(ObjectClass::Threads);
    ItemImage = IMAGE_ITEM_THREADS;
    SetHands(kThreadsLeft, kThreadsRight, kBreadPoses);
    SetPrice("threads");
    Setup();
}

Wool::Wool(Level* level) : HandObject(level, 0.0f, 0.0f)
{
    MarkClass(ObjectClass::Wool);
    ItemImage = IMAGE_ITEM_WOOL;
    // The same poses and cargo offset as BrownWool. Keep the two constructors in step, or the two
    // wools will sit differently in the hand or on the vehicle.
    SetHands(kWoolLeft, kWoolRight, kWoolPoses);
    SetPrice("Wool");
    CargoOffset = kWoolCargoOffset;
    Setup();
}

WoolMittens::WoolMittens(Level* level, float x, float y) : HandObject(level, x, y)
{
    MarkClass(ObjectClass::WoolMittens);
    ItemImage = IMAGE_ITEM_WOOLMITTENS;
    SetHands(kWoolMittensLeft, kWoolMittensRight, kBreadPoses);
    SetPrice("woolmittens");
    Setup();
}

// Setup() isn't called either, so the object keeps just what the base constructor gave it, at (0,
// 0). Code that handles goods in general can't count on an item picture or hand tables here.
Flour::Flour(Level* level) : HandObject(level, 0.0f, 0.0f) {}

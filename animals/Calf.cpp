#include "animals/Calf.h"

#include "animals/SpeciesAnimations.h"
#include "engine/core/MathHelpers.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "gameplay/ObjectClass.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/HayField.h"

namespace
{

constexpr int kIdleSoundMin = 500;
constexpr int kIdleSoundMax = 1000;
constexpr int kHopsOwed = 3;
constexpr int kWalkBelow = 35;

const String kScreamKey(u"scream");

// The three idle scripts of both kinds.
void AddActionLists(Animal& calf)
{
    const String rotate(u"rotate");
    const String blink(u"blink");
    const String turn(u"turn");
    const String eat(u"eat");
    struct Script
    {
        const char16_t* key;
        std::initializer_list<ActionList::Item> items;
    };
    const Script scripts[] = {
        {u"rotate", {{rotate, false}, {rotate, true}}},
        {u"rotate_blink", {{rotate, false}, {blink, false}, {rotate, true}}},
        {u"eat", {{turn, false}, {turn, true}, {eat, false}}},
    };
    for (const Script& s : scripts)
    {
        gc<ActionList> list(new ActionList(&calf));
        for (const ActionList::Item& item : s.items)
            list->items.Add(item);
        calf.actionLists.insert_or_assign(String(s.key), list);
    }
}

} // namespace

Calf::Calf(Level* level, Corral* pen, bool isBrown) : Animal(level, pen)
{
    brown = isBrown;
    MarkClass(ObjectClass::Calf);
    if (brown)
        BuildBrownAnimations();
    else
        BuildWhiteAnimations();
    AddActionLists(*this);
    waitIcon = IMAGE_CALF_STROKE;
    ReanchorToStand(*this);

    hopCounter = 0;
    eatLoops = 6;
    hopsInARow = true;
    waterPoint = FPoint(172.0, 329.0);
    foodPoint = FPoint(185.0, 271.0);
    panExitOffset = FPoint(-50.0, 0.0);
    iconOffsetX = 0.0f;
    iconOffsetY = 0.0f;
    panicStep = 2.5f;
    jumpStep = 1.25f;
    if (level != nullptr)
        field = gc<Field>(level->HayField);
    Shadow = AsPicture(IMAGE_SHADOW_SHEEP);
    idleSoundCountdown = RandomInt(kIdleSoundMin, kIdleSoundMax);
}

void Calf::BuildWhiteAnimations()
{
    struct Row
    {
        const char16_t* key;
        std::initializer_list<SpeciesAnimationEntry> entries;
    };
    const Row rows[] = {
        {u"stand",
         {{4, u"Whitecalf\\WhitecalfStands_Front"},
          {2, u"Whitecalf\\WhitecalfStands_Right"},
          {1, u"Whitecalf\\WhitecalfStands_RightBack"},
          {3, u"Whitecalf\\WhitecalfStands_RightFront"},
          // Facing up the calf shows its up-right pose unmirrored.
          {0, u"Whitecalf\\WhitecalfStands_RightBack"}}},
        {u"walk",
         {{4, u"Whitecalf\\WhitecalfWalk_Front", 1, 10},
          {2, u"Whitecalf\\WhitecalfWalk_Right", -2, 2},
          {1, u"Whitecalf\\WhitecalfWalk_RightBack", -5, 5},
          {3, u"Whitecalf\\WhitecalfWalk_RightFront", -5, 7},
          {0, u"Whitecalf\\WhitecalfWalk_Back"}}},
        {u"turn",
         {{4, u"Whitecalf\\WhitecalfTurn_Front", 0, 6},
          {2, u"Whitecalf\\WhitecalfTurn_Right", -1, 0},
          {1, u"Whitecalf\\WhitecalfTurn_RightBack"},
          {3, u"Whitecalf\\WhitecalfTurn_RightFront"}}},
        {u"eat",
         {{4, u"Whitecalf\\WhitecalfEat_Front"},
          {2, u"Whitecalf\\WhitecalfEat_Right"},
          {1, u"Whitecalf\\WhitecalfEat_RightBack", 2, 0},
          {3, u"Whitecalf\\WhitecalfEat_RightFront", 1, 0}}},
        {u"jump",
         {{4, u"Whitecalf\\WhitecalfJump_Front"},
          {2, u"Whitecalf\\WhitecalfJump_Right", 10, 0},
          {1, u"Whitecalf\\WhitecalfJump_RightBack"},
          {3, u"Whitecalf\\WhitecalfJump_RightFront"}}},
        {u"rotate",
         {{4, u"Whitecalf\\WhitecalfRotate_Front", -2, 0},
          {2, u"Whitecalf\\WhitecalfRotate_Right", -1, 0},
          {1, u"Whitecalf\\WhitecalfRotate_RightBack", 4, 0},
          {3, u"Whitecalf\\WhitecalfRotate_RightFront", 1, 0}}},
        {u"blink",
         {{4, u"Whitecalf\\WhitecalfRotateBlink_Front", -5, 0},
          {2, u"Whitecalf\\WhitecalfRotateBlink_Right", -5, 0},
          {1, u"Whitecalf\\WhitecalfRotateBlink_RightBack", 3, 0},
          {3, u"Whitecalf\\WhitecalfRotateBlink_RightFront"}}},
        {u"scream",
         {{4, u"Whitecalf\\WhitecalfScream_Front"},
          {2, u"Whitecalf\\WhitecalfScream_Right", 1, 0},
          {1, u"Whitecalf\\WhitecalfScream_RightBack", 1, 0},
          {3, u"Whitecalf\\WhitecalfScream_RightFront", 1, 0}}},
        {u"shake",
         {{4, u"Whitecalf\\WhitecalfShake_Front", 2, 0},
          {2, u"Whitecalf\\WhitecalfShake_Right", 1, 0},
          {1, u"Whitecalf\\WhitecalfShake_RightBack", 3, 0},
          {3, u"Whitecalf\\WhitecalfShake_RightFront", 3, 0}}},
        {u"drink", {{2, u"Whitecalf\\WhiteCalfDrink_Right", -6, 0}}},
        {u"turn_hay", {{2, u"Whitecalf\\WhiteCalfTurnWithHay_Right", -1, 4}}},
    };
    for (const Row& row : rows)
    {
        gc<DirectionSet> set = NewSpeciesSet(Owner, row.entries);
        set->Complete(nullptr, nullptr, 1);
        AddDirectionSet(String(row.key), set);
    }
    for (const char16_t* key : {u"rotate", u"rotate_blink", u"shake", u"shake", u"eat"})
        idleKeys.Add(String(key));
}

void Calf::BuildBrownAnimations()
{
    gc<DirectionSet> stand = NewSpeciesSet(Owner, {{4, u"BrownCalf\\BrownCalfStands_Front"},
                                                   {2, u"BrownCalf\\BrownCalfStands_Right"},
                                                   {1, u"BrownCalf\\BrownCalfStands_RightBack"},
                                                   {3, u"BrownCalf\\BrownCalfStands_RightFront"},
                                                   {0, u"BrownCalf\\BrownCalfStands_RightBack"}});
    stand->Complete(nullptr, nullptr, 1);
    AddDirectionSet(String(u"stand"), stand);
    int widths[kFacings];
    int heights[kFacings];
    StandReferenceSizes(*stand, widths, heights);

    struct Row
    {
        const char16_t* key;
        std::initializer_list<SpeciesAnimationEntry> entries;
    };
    const Row rows[] = {
        {u"drink", {{2, u"BrownCalf\\BrownCalfDrink_Right"}}},
        {u"eat",
         {{4, u"BrownCalf\\BrownCalfEat_Front"},
          {2, u"BrownCalf\\BrownCalfEat_RightPingpong"},
          {1, u"BrownCalf\\BrownCalfEat_RightBack"},
          {3, u"BrownCalf\\BrownCalfEat_RightFront"}}},
        {u"jump",
         {{4, u"BrownCalf\\BrownCalfJump_Front"},
          {2, u"BrownCalf\\BrownCalfJump_Right"},
          {1, u"BrownCalf\\BrownCalfJump_RightBack"},
          {3, u"BrownCalf\\BrownCalfJump_RightFront"}}},
        {u"rotate",
         {{4, u"BrownCalf\\BrownCalfRotate_Front"},
          {2, u"BrownCalf\\BrownCalfRotate_Right"},
          {1, u"BrownCalf\\BrownCalfRotate_RightBack"},
          {3, u"BrownCalf\\BrownCalfRotate_RightFront"}}},
        {u"blink",
         {{4, u"BrownCalf\\BrownCalfRotateBlink_Front"},
          {2, u"BrownCalf\\BrownCalfRotateBlink_Right"},
          {1, u"BrownCalf\\BrownCalfRotateBlink_RightBack"},
          {3, u"BrownCalf\\BrownCalfRotateBlink_RightFront"}}},
        {u"scream",
         {{4, u"BrownCalf\\BrownCalfScream_Front"},
          {2, u"BrownCalf\\BrownCalfScream_Right"},
          {1, u"BrownCalf\\BrownCalfScream_RightBack"},
          {3, u"BrownCalf\\BrownCalfScream_RightFront"}}},
        {u"shake",
         {{4, u"BrownCalf\\BrownCalfShake_Front"},
          {2, u"BrownCalf\\BrownCalfShake_Right"},
          {1, u"BrownCalf\\BrownCalfShake_RightBack"},
          {3, u"BrownCalf\\BrownCalfShake_RightFront"}}},
        {u"turn",
         {{4, u"BrownCalf\\BrownCalfTurn_Front"},
          {2, u"BrownCalf\\BrownCalfTurn_Right"},
          {1, u"BrownCalf\\BrownCalfTurn_RightBack"},
          {3, u"BrownCalf\\BrownCalfTurn_RightFront"}}},
        {u"turn_hay", {{2, u"BrownCalf\\BrownCalfTurnWithHay_Right"}}},
        {u"walk",
         {{4, u"BrownCalf\\BrownCalfWalk_Front"},
          {2, u"BrownCalf\\BrownCalfWalk_Right"},
          {1, u"BrownCalf\\BrownCalfWalk_RightBack"},
          {3, u"BrownCalf\\BrownCalfWalk_RightFront"},
          {0, u"BrownCalf\\BrownCalfWalk_Back"}}},
    };
    for (const Row& row : rows)
    {
        gc<DirectionSet> set = NewSpeciesSet(Owner, row.entries);
        set->Complete(widths, heights, 0);
        AddDirectionSet(String(row.key), set);
    }
    for (const char16_t* key : {u"scream", u"rotate", u"rotate_blink", u"shake", u"shake", u"eat"})
        idleKeys.Add(String(key));
}

void Calf::Update()
{
    if (!leaving && feedStep == 0 && moveMode == 0)
    {
        --idleSoundCountdown;
        if (idleSoundCountdown < 0)
        {
            idleSoundCountdown = RandomInt(kIdleSoundMin, kIdleSoundMax);
            const int sound = RandomInt(0, 1) == 0 ? SOUND_CALF_IDLE1 : SOUND_CALF_IDLE2;
            if (Owner != nullptr && Owner->game != nullptr)
                Owner->game->PlaySharedSound(sound, false, nullptr);
        }
    }
    if (Owner != nullptr && Owner->GoalsMet)
        hopCounter = kHopsOwed;
    Animal::Update();
}

void Calf::SetDirection(int dir)
{
    Animal::SetDirection(dir);
    switch (facing)
    {
    case 1:
    case 3:
        ShadowOffset = FPoint(-10.0, -5.0);
        break;
    case 2:
        ShadowOffset = FPoint(-15.0, 0.0);
        break;
    case 5:
    case 7:
        ShadowOffset = FPoint(10.0, -5.0);
        break;
    case 6:
        ShadowOffset = FPoint(15.0, 0.0);
        break;
    default:
        ShadowOffset = FPoint(0.0, 0.0);
        break;
    }
}

bool Calf::PlayAnimation(const String& key)
{
    if (key == kScreamKey && Owner != nullptr && Owner->game != nullptr)
        Owner->game->PlaySharedSound(SOUND_CALF_SCREAM, false, nullptr);
    return Animal::PlayAnimation(key);
}

int Calf::ChooseIdleAction()
{
    if (hopCounter > 0)
    {
        --hopCounter;
        return 0;
    }
    return RandomInt(0, 100) < kWalkBelow ? 1 : 2;
}

void Calf::OnFeedingDone(bool drank)
{
    if (drank)
        hopCounter = kHopsOwed;
}

// The level's goals: each kind's icons and count, the goal panels' refresh once per update,
// and which goods count for a goal.
#include "animals/CowMilk.h"
#include "engine/core/MathHelpers.h"
#include "engine/effects/ParticleSystem.h"
#include "game/app/Game.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/AnimalSearch.h"
#include "gameplay/HandObject.h"
#include "gameplay/Level.h"
#include "homestead/CowCorral.h"
#include "homestead/Goods.h"
#include "homestead/GooseCorral.h"
#include "homestead/SheepCorral.h"

#include <algorithm>
#include <limits>
#include <typeinfo>

namespace
{

struct GoalIcons
{
    int kind;
    // The briefing's tab icon and the panel's icon; resource globals, read when asked for.
    Vesk::Image** tab;
    Vesk::Image** panel;
};

constexpr GoalIcons kGoalIcons[] = {
    {0, &IMAGE_GUI_TAB_PUMPKIN, &IMAGE_ITEM_PUMPKIN},
    {1, &IMAGE_GUI_TAB_CABBAGE, &IMAGE_ITEM_CABBAGE},
    {2, &IMAGE_GUI_TAB_WATERMELON, &IMAGE_ITEM_WATERMELON},
    {3, &IMAGE_GUI_TAB_MELON, &IMAGE_ITEM_MELON},
    {4, &IMAGE_GUI_TAB_APPLES, &IMAGE_ITEM_APPLES},
    {5, &IMAGE_GUI_TAB_PEARS, &IMAGE_ITEM_PEARS},
    {6, &IMAGE_GUI_TAB_PLUMS, &IMAGE_ITEM_PLUMS},
    {7, &IMAGE_GUI_TAB_PEACHES, &IMAGE_ITEM_PEACHES},
    {8, &IMAGE_GUI_ANIMAL_GOOSE, &IMAGE_GUI_ANIMAL_GOOSE},
    {9, &IMAGE_GUI_TAB_GOOSE_EGGS, &IMAGE_ITEM_EGG},
    {10, &IMAGE_GUI_ANIMAL_SHEEP, &IMAGE_GUI_ANIMAL_SHEEP},
    {11, &IMAGE_GUI_TAB_WOOL, &IMAGE_ITEM_WOOL},
    {12, &IMAGE_GUI_ANIMAL_GOAT, &IMAGE_GUI_ANIMAL_GOAT},
    {13, &IMAGE_GUI_TAB_GOATMILK, &IMAGE_ITEM_MILK},
    {14, &IMAGE_GUI_ANIMAL_HEN, &IMAGE_GUI_ANIMAL_HEN},
    {15, &IMAGE_GUI_TAB_HEN_EGGS, &IMAGE_ITEM_HENEGG},
    {16, &IMAGE_GUI_TAB_BREAD, &IMAGE_ITEM_BREAD},
    {17, &IMAGE_GUI_TAB_HONEY, &IMAGE_ITEM_HONEY},
    {18, &IMAGE_GUI_TAB_HONEY_PIE, &IMAGE_ITEM_HONEY_PIE},
    {19, &IMAGE_GUI_ANIMAL_TURKEY, &IMAGE_GUI_ANIMAL_TURKEY},
    {20, &IMAGE_GUI_ANIMAL_COW, &IMAGE_GUI_ANIMAL_COW},
    {21, &IMAGE_GUI_TAB_COWMILK, &IMAGE_ITEM_COW_MILK},
    {22, &IMAGE_GUI_TAB_SOUR_CREAM, &IMAGE_ITEM_SOUR_CREAM},
    {23, &IMAGE_GUI_TAB_CHEESE, &IMAGE_GUI_TAB_CHEESE_BIG},
    {24, &IMAGE_GUI_TAB_MELON_PIE, &IMAGE_ITEM_MELON_PIE},
    {25, &IMAGE_GUI_TAB_APPLE_PIE, &IMAGE_ITEM_APPLEPIE},
    {26, &IMAGE_GUI_TAB_PLUM_PIE, &IMAGE_ITEM_PLUMPIE},
    {27, &IMAGE_GUI_TAB_PUMPKIN_PIE, &IMAGE_ITEM_PUMPKINPIE},
    {28, &IMAGE_GUI_TAB_BROWN_WOOL, &IMAGE_ITEM_BROWN_WOOL},
    {29, &IMAGE_GUI_TAB_PEACH_CURD, &IMAGE_ITEM_PEACHCURD},
    {30, &IMAGE_GUI_TAB_SCARF, &IMAGE_ITEM_SCARF},
    {31, &IMAGE_GUI_TAB_THREADS, &IMAGE_ITEM_THREADS},
    {32, &IMAGE_GUI_TAB_WOOLMITTENS, &IMAGE_ITEM_WOOLMITTENS},
    {33, &IMAGE_GUI_TAB_PEAR_YOUGHURT, &IMAGE_ITEM_PEARYOUGHURT},
    {34, &IMAGE_GUI_TAB_TURKEY_EGGS, &IMAGE_ITEM_TURKEYEGG},
    {35, &IMAGE_GUI_ANIMAL_BROWNSHEEP, &IMAGE_GUI_ANIMAL_BROWNSHEEP},
    {36, &IMAGE_GUI_ANIMAL_BROWNCOW, &IMAGE_GUI_ANIMAL_BROWNCOW},
    {37, &IMAGE_GUI_ANIMAL_WHITEGOAT, &IMAGE_GUI_ANIMAL_WHITEGOAT},
    {kMoneyGoalKind, &IMAGE_GUI_COIN, &IMAGE_GUI_COIN},
};

const GoalIcons* IconsOf(int kind)
{
    for (const GoalIcons& icons : kGoalIcons)
        if (icons.kind == kind)
            return &icons;
    return nullptr;
}

// The goods that count for a goal, by exact class. The plants' produce, the eggs and honey
// join the table with their classes.
struct GoalProduct
{
    const std::type_info& type;
    int kind;
};

const GoalProduct kGoalProducts[] = {
    {typeid(GoatMilk), 13},     {typeid(Wool), 11},      {typeid(Bread), 16},      {typeid(HoneyPie), 18},
    {typeid(CowMilk), 21},      {typeid(SourCream), 22}, {typeid(Cheese), 23},     {typeid(MelonPie), 24},
    {typeid(ApplePie), 25},     {typeid(PlumPie), 26},   {typeid(PumpkinPie), 27}, {typeid(BrownWool), 28},
    {typeid(PeachCurd), 29},    {typeid(Scarf), 30},     {typeid(Threads), 31},    {typeid(WoolMittens), 32},
    {typeid(PearYoughurt), 33},
};

// The panels' row is centred on this x; neighbouring panels overlap by this much.
constexpr float kRowCentre = 397.0f;
constexpr float kPanelOverlap = 4.0f;
// Shown at once, and how many other undone panels the money goal waits for.
constexpr int kMostShown = 5;
constexpr int kMoneyJoinsBelow = 4;
// A changed count kicks the panel only this long after the last kick.
constexpr float kKickGap = 1.1f;
constexpr float kKick = 0.05f;
// Where a reached goal's sparks burst.
constexpr float kSparksY = 573.5f;
constexpr float kSparksStep = 0.01f;
// The live goal kinds: the grown animals of a kind and colour in their pen (0 geese, 1 sheep,
// 2 cows).
struct AnimalGoal
{
    int kind;
    int pen;
    AnimalKind animal;
    bool brown;
};
constexpr AnimalGoal kAnimalGoals[] = {
    {8, 0, AnimalKind::Goose, false}, {10, 1, AnimalKind::Sheep, false},  {12, 1, AnimalKind::Goat, true},
    {14, 0, AnimalKind::Hen, false},  {19, 0, AnimalKind::Turkey, false}, {20, 2, AnimalKind::Cow, false},
    {35, 1, AnimalKind::Sheep, true}, {36, 2, AnimalKind::Cow, true},     {37, 1, AnimalKind::Goat, false},
};

// After an animal goal was the last to go, the day ends this much later.
constexpr float kAnimalGoalEnd = 2.5f;

} // namespace

int Level::GoalCount(int kind) const
{
    if (kind == kMoneyGoalKind)
    {
        const PlayerProgress* progress = CurrentProgress();
        return progress != nullptr ? progress->GetExtraMoney() : 0;
    }
    const int counter = GoalKindCounter(kind);
    if (counter >= 0)
        return Counters[counter];
    // The animals kept in the enclosures, lost ones included.
    for (const AnimalGoal& goal : kAnimalGoals)
        if (goal.kind == kind)
        {
            Corral* pens[] = {GooseCorral.Get(), SheepCorral.Get(), CowCorral.Get()};
            return CountAnimalsOfKind(pens[goal.pen], goal.animal, goal.brown);
        }
    return 0;
}

Vesk::Image* Level::GetGoalState(int kind, int* count)
{
    const GoalIcons* icons = IconsOf(kind);
    if (count != nullptr)
        *count = icons != nullptr ? GoalCount(kind) : 0;
    return icons != nullptr ? *icons->tab : nullptr;
}

Vesk::Image* Level::GetGoalIcon(int kind, int* count)
{
    const GoalIcons* icons = IconsOf(kind);
    if (count != nullptr)
        *count = icons != nullptr ? GoalCount(kind) : 0;
    return icons != nullptr ? *icons->panel : nullptr;
}

int Level::GoalKindOf(const HandObject* product)
{
    if (product == nullptr)
        return -1;
    const std::type_info& type = typeid(*product);
    for (const GoalProduct& entry : kGoalProducts)
        if (entry.type == type)
            return entry.kind;
    return -1;
}

bool Level::IsGoalProduct(gc<HandObject*> product)
{
    const int kind = GoalKindOf(product.Get());
    return kind >= 0 && HasGoal(kind);
}

bool Level::HasGoal(int kind) const
{
    for (const Goal& goal : Goals)
        if (goal.Kind == kind)
            return true;
    return false;
}

void Level::UpdateGoals()
{
    const bool startedEmpty = Goals.Count() == 0;
    int shown = 0;
    for (const Goal& goal : Goals)
        if (!goal.Done)
            ++shown;
    bool liveDoneSeen = false;

    for (int kind = 0; kind < kGoalKinds; ++kind)
    {
        int count = 0;
        Vesk::Image* icon = GetGoalIcon(kind, &count);
        Goal& tracker = GoalTrackers[kind];
        tracker.Icon = GetGoalState(kind, &tracker.Count);
        const int target = Data ? Data->GoalTargets[kind] : 0;
        if (target <= 0 || icon == nullptr)
            continue;
        // In 64 bits: a count far beyond a small target must not wrap round.
        const String text = u"x" + IntToString(static_cast<int>(std::clamp<long long>(
                                       static_cast<long long>(target) - count,
                                       std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));

        Goal* found = nullptr;
        for (Goal& goal : Goals)
            if (goal.Kind == kind)
            {
                found = &goal;
                break;
            }
        if (found != nullptr)
        {
            found->Text = text;
            const bool wasDone = found->Done;
            found->Done = count >= target;
            if (found->Count != count && !startedEmpty && found->SwingTimer > kKickGap)
            {
                found->SwingSpeed += kKick;
                found->SwingTimer = 0.0f;
            }
            found->Count = count;
            if (!wasDone && found->Done)
            {
                if (Sparks)
                    Sparks->FireAt(found->X + found->Width * 0.5f, kSparksY, 0.0f);
                if (game != nullptr)
                    game->PlaySharedSound(SOUND_GOAL, false, nullptr);
            }
            if (wasDone && IsLiveGoalKind(kind))
                liveDoneSeen = true;
            continue;
        }
        if (count < target && !(kind == kMoneyGoalKind && shown >= kMoneyJoinsBelow) && shown < kMostShown)
        {
            Goal goal(kind, icon, text);
            goal.Count = count;
            // The panels of the level's first update are there at once.
            if (startedEmpty)
                goal.Alpha = 1.0f;
            Goals.Add(goal);
            ++shown;
        }
    }

    // The undone panels close up in a row centred on the screen; done ones keep their place
    // while they fade.
    float total = kPanelOverlap;
    for (const Goal& goal : Goals)
        if (!goal.Done)
            total += goal.Width - kPanelOverlap;
    float x = RoundHalfUp(kRowCentre - total * 0.5f);
    for (Goal& goal : Goals)
        if (!goal.Done)
        {
            goal.TargetX = x;
            x += goal.Width - kPanelOverlap;
        }

    for (int i = 0; i < Goals.Count();)
    {
        Goal& goal = Goals.At(i);
        goal.Update();
        if (goal.Gone)
            Goals.RemoveAt(i);
        else
            ++i;
    }

    if (Goals.Count() == 0 && liveDoneSeen)
    {
        CashInBikeAtEnd = false;
        EndCountdown = kAnimalGoalEnd;
    }
    if (Sparks)
        Sparks->Update(kSparksStep, false);
}

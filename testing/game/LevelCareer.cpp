#include "testing/game/LevelCareer.h"

#include "game/app/Game.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/AnimalId.h"
#include "gameplay/LevelData.h"
#include "profiles/shop/MarketFile.h"
#include "testing/game/PlayerGoods.h"

#include <algorithm>
#include <map>

namespace Testing
{
namespace
{

constexpr int kMapPoints = 60;
// What a bonus game pays at the least when every thing is found at a human pace (the bonus
// games' test measures 446 to 1614).
constexpr int kBonusPay = 400;
// The item that marks the hare hints as seen: the first level with hares shows them.
constexpr const char16_t* kHareItem = u"hare";

// The shop's optional upgrades in the order a careful player buys them, and the first level
// (1-based) where each is of use: the boots and the pans from the start, the shears' razor with
// the sheep, the gloves with the cows, the sprayer on the orchard.
struct Upgrade
{
    const char16_t* id;
    int from;
};
constexpr Upgrade kUpgrades[] = {
    {u"vyxqs", 1},    {u"waterpans", 3},     {u"foodpans", 3}, {u"well2", 1},      {u"hoe", 1},
    {u"hisvyxqs", 1}, {u"scythe", 3},        {u"razor", 7},    {u"scooter", 1},    {u"gloves", 27},
    {u"flowers", 3},  {u"fruitdefence", 36}, {u"well3", 1},    {u"motorcycle", 1}, {u"entrance", 1},
    {u"well4", 1},    {u"minitruck", 1},     {u"truck", 1},
};

// The progress record's counts of a kind of animal, by the adult's id.
struct AnimalCounts
{
    const char16_t* adult;
    int PlayerProgress::*young;
    int PlayerProgress::*grown;
};
constexpr AnimalCounts kAnimalCounts[] = {
    {u"goose", &PlayerProgress::goslings, &PlayerProgress::gooses},
    {u"sheep", &PlayerProgress::lambs, &PlayerProgress::sheeps},
    {u"goat", &PlayerProgress::goatKids, &PlayerProgress::goats},
    {u"cow", &PlayerProgress::calfs, &PlayerProgress::cows},
    {u"hen", &PlayerProgress::chickens, &PlayerProgress::hens},
    {u"turkey", &PlayerProgress::turkeyKids, &PlayerProgress::turkeys},
    {u"browncow", &PlayerProgress::brownCalfs, &PlayerProgress::brownCows},
    {u"brownsheep", &PlayerProgress::brownLambs, &PlayerProgress::brownSheeps},
    {u"whitegoat", &PlayerProgress::whiteGoatKids, &PlayerProgress::whiteGoats},
};

const AnimalCounts* AnimalOf(const String& adult)
{
    for (const AnimalCounts& row : kAnimalCounts)
        if (adult == row.adult)
            return &row;
    return nullptr;
}

// What a won level pays into the game money: its money goal less the start money, or, without
// one, what its goal goods fetch.
int Earnings(const Game& game, const LevelData& data)
{
    const int moneyGoal = data.GoalTargets[kMoneyGoalKind];
    if (moneyGoal > 0)
        return std::max(0, moneyGoal - data.Money);
    int value = 0;
    for (int kind = 0; kind < kMoneyGoalKind; ++kind)
        if (data.GoalTargets[kind] > 0 && IsSellable(kind))
            value += data.GoalTargets[kind] * game.prices.GetPrice(WidenString(PriceKeyOf(kind))).sell;
    return value;
}

} // namespace

std::vector<CareerStep> PlayCareer(Game& game, bool upgrades)
{
    const MarketFile market = MarketFile::Read(MarketFile::kFileName, nullptr);
    const auto priceOf = [&](const String& id) {
        auto found = market.items.find(ToLower(id));
        return found != market.items.end() ? found->second.price : 0;
    };
    std::vector<CareerStep> steps;
    std::vector<String> items;
    std::map<String, int> animals;
    int money = 0;
    for (int index = 0; index < kMapPoints; ++index)
    {
        gc<LevelData> data = LevelData::LoadMapPoint(index);
        CareerStep step;
        step.levelIndex = index;
        const bool bonus = !data->MiniGameName.empty();
        std::map<String, int> bought;
        if (!bonus)
        {
            for (const NeedItem& need : data->NeedItems)
            {
                const String name = ToLower(need.name);
                if (AnimalOf(name) != nullptr)
                {
                    const int lacking = need.count - animals[name];
                    if (lacking > 0)
                    {
                        bought[name] = lacking;
                        money -= lacking * priceOf(ToLower(GetYoungAnimalId(name)));
                    }
                }
                else if (std::find(items.begin(), items.end(), name) == items.end())
                {
                    items.push_back(name);
                    step.newItems.push_back(name);
                    money -= priceOf(name);
                }
            }
            if (upgrades)
                for (const Upgrade& upgrade : kUpgrades)
                {
                    const String id = upgrade.id;
                    if (index + 1 < upgrade.from || std::find(items.begin(), items.end(), id) != items.end())
                        continue;
                    const int price = priceOf(id);
                    if (price <= 0 || price > money)
                        continue;
                    money -= price;
                    items.push_back(id);
                    step.newItems.push_back(id);
                    step.upgrades.push_back(id);
                }
        }
        for (const String& item : items)
            if (std::find(step.upgrades.begin(), step.upgrades.end(), item) == step.upgrades.end() &&
                std::any_of(std::begin(kUpgrades), std::end(kUpgrades),
                            [&](const Upgrade& u) { return item == u.id; }))
                step.upgrades.push_back(item);
        step.items = items;
        for (const auto& [adult, count] : animals)
            if (count > 0)
                step.grown.emplace_back(adult, count);
        for (const auto& [adult, count] : bought)
            step.young.emplace_back(adult, count);
        step.money = money;
        steps.push_back(step);
        for (const auto& [adult, count] : bought)
            animals[adult] += count;
        if (bonus)
            money += kBonusPay;
        else
        {
            money += Earnings(game, *data);
            if (data->HareSettings.Count > 0 &&
                std::find(items.begin(), items.end(), kHareItem) == items.end())
                items.push_back(kHareItem);
        }
    }
    return steps;
}

void ApplyCareerStep(const CareerStep& step, PlayerProgress& progress)
{
    for (const String& item : step.items)
        if (!progress.items.Contains(item))
            progress.items.Add(item);
    progress.newItems.Clear();
    for (const String& item : step.newItems)
        progress.newItems.Add(item);
    for (const AnimalCounts& row : kAnimalCounts)
    {
        progress.*row.young = 0;
        progress.*row.grown = 0;
    }
    for (const auto& [adult, count] : step.grown)
        if (const AnimalCounts* row = AnimalOf(adult))
            progress.*row->grown = count;
    for (const auto& [adult, count] : step.young)
        if (const AnimalCounts* row = AnimalOf(adult))
            progress.*row->young = count;
    progress.levels = step.levelIndex + 1;
    progress.gameMoney = std::max(0, step.money);
}

} // namespace Testing

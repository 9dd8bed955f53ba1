#include "testing/game/AutoPlayer.h"

#include "animals/Animal.h"
#include "animals/Cow.h"
#include "animals/CowMilk.h"
#include "animals/Goat.h"
#include "animals/Hare.h"
#include "animals/Raven.h"
#include "animals/RavenCorral.h"
#include "animals/Sheep.h"
#include "animals/StrongBull.h"
#include "engine/core/FRect.h"
#include "engine/effects/ProgressRing.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "gameplay/Girl.h"
#include "gameplay/Grand.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/Marta.h"
#include "homestead/BakeryBuilding.h"
#include "homestead/Beehive.h"
#include "homestead/Bike.h"
#include "homestead/BikeArrow.h"
#include "homestead/CheeseBuilding.h"
#include "homestead/ClothBuilding.h"
#include "homestead/CloverField.h"
#include "homestead/CowCorral.h"
#include "homestead/Eggs.h"
#include "homestead/Field.h"
#include "homestead/FlowerBed.h"
#include "homestead/FruitDefence.h"
#include "homestead/Goods.h"
#include "homestead/GooseCorral.h"
#include "homestead/GrainField.h"
#include "homestead/HareCorral.h"
#include "homestead/HayField.h"
#include "homestead/Honey.h"
#include "homestead/Pan.h"
#include "homestead/Place.h"
#include "homestead/SheepCorral.h"
#include "homestead/Well.h"
#include "homestead/Windmill.h"
#include "homestead/plants/Veget.h"
#include "homestead/plants/VegetTab.h"
#include "testing/game/PlayerGoods.h"
#include "testing/game/TestHomestead.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <typeinfo>

namespace Testing
{
namespace
{

// The plants' stages that wait for the girl.
constexpr int kStageThirsty = 2;
constexpr int kStageWeedy = 5;
constexpr int kStageRipe = 8;

constexpr float kTurn = 6.2831853f;
// The framework's click code of a single click of the left button.
constexpr int kLeftClick = 1;
// Updates a day's end gets to count its money and open the statistics.
constexpr int kEndUpdates = 3000;
// An animal that will want its pan within this many updates counts as wanting it now: the
// bucket or the crop takes about that long to come.
constexpr int kPanHorizon = 900;
// Updates a player takes to read a hint before closing it.
constexpr int kReadingUpdates = 150;
// A pest is pointed at for this many updates after its click, until the blast has hit.
constexpr int kBlastHold = 60;

// The part of its turn a ring has run, 0 to 1.
float RingShare(const ProgressRing* ring)
{
    if (ring == nullptr)
        return 0.0f;
    return std::clamp(ring->angle / kTurn, 0.0f, 1.0f);
}

float Distance(const FPoint& a, const FPoint& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

FPoint CentreOf(LiveObject* object)
{
    FRect rect;
    object->GetRect(&rect);
    return FPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
}

// One job the player gave the girl, with what it expects her hands to gain and lose by it.
struct Job
{
    LiveObject* target = nullptr;
    std::vector<int> drops;
    std::vector<int> takes;
    FPoint at;
};

// One click the player could make, with how much it wants it.
struct Choice
{
    LiveObject* target = nullptr;
    float score = -1.0f;
    std::vector<int> drops;
    std::vector<int> takes;
    // A plant kind to choose on the plant buttons before the click, or -1.
    int plantKind = -1;
};

} // namespace

Pace FastPace()
{
    return Pace{"fast", 25, 1, 0, 0};
}

Pace HumanPace()
{
    return Pace{"human", 50, 0, 100, 200};
}

struct AutoPlayer::State
{
    State(TestHomestead& h, const Pace& p, unsigned seed) : home(h), level(h.level()), pace(p), random(seed)
    {
        trace = std::getenv("HM_AUTOPLAYER_TRACE") != nullptr;
    }

    TestHomestead& home;
    Level& level;
    Pace pace;
    unsigned random;

    std::vector<Job> jobs;
    // HM_AUTOPLAYER_TRACE in the environment prints every job given, to follow a play.
    bool trace = false;
    int updatesSinceGo = 0;
    int drawnAt = -1;
    // The hint on screen and since when the player reads it.
    int hintSeen = -1;
    int hintSince = 0;
    int startedAt = -1;
    // The update at which the human notices that the girl stands idle; -1 while she works.
    int noticeAt = -1;
    // The pest clicked last and until when the pointer stays on it.
    LiveObject* blasted = nullptr;
    int holdUntil = -1;
    int lostSeen = 0;
    int animalsLost = 0;
    std::vector<const Veget*> plantsLost;
    std::map<const Veget*, int> lastStage;
    std::map<const Building*, int> products;
    int jobCount = 0;

    // What the look found, for the choices.
    std::array<int, kGoods> held{};      // in the predicted hands
    std::array<int, kGoods> pipeline{};  // on their way: hands, places, nests, buildings
    std::array<int, kGoods> goalLeft{};  // target less what is delivered
    std::array<int, kGoods> inputNeed{}; // what the buildings still want of it
    std::array<int, kGoods> wanted{};    // more than the pipeline holds
    // The input that holds a wanted production up: its slot is empty, the others are filled.
    std::array<bool, kGoods> bottleneck{};
    int moneyLeft = 0;
    std::vector<int> hands;
    FPoint girlAt;
    // Since when she has carried a good in her hands without putting it down.
    int carryingSince = -1;

    // ---- The clock and the clicks ----

    unsigned Draw(unsigned range)
    {
        random = random * 1103515245u + 12345u;
        return range == 0 ? 0 : (random >> 8) % range;
    }

    // One update as the running game makes it: the level's, the hints' time and the money
    // counters.
    void Step()
    {
        home.Update();
        if (HintManager* hints = level.Hints())
            hints->Update();
        home.game().player->StepCounters();
        CountLostAnimals();
    }

    void ClickAt(float x, float y)
    {
        const int px = static_cast<int>(x);
        const int py = static_cast<int>(y);
        level.MouseMove(px, py);
        Step();
        level.MouseDown(px, py, kLeftClick);
        Step();
        level.MouseUp(px, py, kLeftClick);
    }

    // A point where the play screen finds the object under the pointer, with its neighbours
    // leading there too (an animal walking over the edge of another object during the click's
    // own updates does not take the click); false when none does.
    bool PointOn(LiveObject* object, float* outX, float* outY)
    {
        FRect rect;
        object->GetRect(&rect);
        // A point on an animal has its neighbours lead there too: it moves during the click.
        const float margin = dynamic_cast<Animal*>(object) != nullptr ? 3.0f : 0.0f;
        const auto leadsThere = [&](float x, float y) {
            for (float dy : {-margin, 0.0f, margin})
                for (float dx : {-margin, 0.0f, margin})
                    if (level.FindObjectAt(x + dx, y + dy).Get() != object)
                        return false;
            return true;
        };
        // The middle first, then a grid over the rectangle from the middle outwards.
        constexpr int kSteps = 8;
        std::vector<std::pair<int, int>> cells;
        for (int j = 1; j < kSteps; ++j)
            for (int i = 1; i < kSteps; ++i)
                cells.emplace_back(i, j);
        std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
            return std::abs(a.first - kSteps / 2) + std::abs(a.second - kSteps / 2) <
                   std::abs(b.first - kSteps / 2) + std::abs(b.second - kSteps / 2);
        });
        for (const auto& [i, j] : cells)
        {
            const float x = static_cast<float>(rect.x + rect.width * i / kSteps);
            const float y = static_cast<float>(rect.y + rect.height * j / kSteps);
            if (x < 0 || y < 0 || x >= 800 || y >= 600)
                continue;
            if (leadsThere(x, y))
            {
                *outX = x;
                *outY = y;
                return true;
            }
        }
        return false;
    }

    // The play screen drawn once, so that the status rings register where they are: a pan
    // hidden behind the animals at it is clicked through its ring, as a player clicks it.
    void DrawFrame()
    {
        home.Draw(0, 0, 8, 8, 0xFF000000, [&](Graphics& g) { level.DrawContent(g); });
        drawnAt = updatesSinceGo;
    }

    bool ClickOn(LiveObject* object)
    {
        float x = 0;
        float y = 0;
        if (object != nullptr && !PointOn(object, &x, &y) && drawnAt != updatesSinceGo)
            DrawFrame();
        if (object != nullptr && !PointOn(object, &x, &y))
        {
            const FPoint centre = CentreOf(object);
            if (UnderHint(static_cast<float>(centre.x), static_cast<float>(centre.y)) && CloseHint(true))
                Step();
        }
        if (object == nullptr || !PointOn(object, &x, &y))
        {
            if (trace && object != nullptr)
            {
                FRect rect;
                object->GetRect(&rect);
                LiveObject* there = level
                                        .FindObjectAt(static_cast<float>(rect.x + rect.width / 2),
                                                      static_cast<float>(rect.y + rect.height / 2))
                                        .Get();
                const HintManager::Hint* hint = level.Hints() != nullptr ? level.Hints()->Current() : nullptr;
                std::fprintf(
                    stderr,
                    "%6d no point on %s (%.0f %.0f %.0f %.0f; the middle leads to %s; hint %d stop %d "
                    "click %d left %.1f at %.0f %.0f; input %d)\n",
                    updatesSinceGo, typeid(*object).name(), rect.x, rect.y, rect.width, rect.height,
                    there != nullptr ? typeid(*there).name() : "nothing", hint ? hint->Id : -1,
                    hint ? hint->Stop : 0, hint ? hint->Click : 0,
                    hint ? static_cast<double>(hint->TimeLeft) : 0.0,
                    hint ? static_cast<double>(hint->WindowX) : 0.0,
                    hint ? static_cast<double>(hint->WindowY) : 0.0, level.Enabled[kGateInput]);
            }
            return false;
        }
        if (trace)
            std::fprintf(stderr, "%6d click %s at %.0f %.0f\n", updatesSinceGo, typeid(*object).name(),
                         static_cast<double>(x), static_cast<double>(y));
        ClickAt(x, y);
        return true;
    }

    // A click on the object that should give the girl a job; the job is remembered with what
    // it does to her hands.
    bool GiveJob(const Choice& choice)
    {
        ::Girl& girl = *level.Girl;
        if (choice.plantKind >= 0 && level.ChosenPlantKind() != choice.plantKind)
        {
            for (int i = 0; i < kPlantButtons; ++i)
            {
                if (level.PlantButtons[i] && level.PlantButtonKind(i) == choice.plantKind)
                {
                    const FRect& r = level.PlantButtons[i]->rect;
                    ClickAt(static_cast<float>(r.x + r.width / 2), static_cast<float>(r.y + r.height / 2));
                }
            }
            if (level.ChosenPlantKind() != choice.plantKind)
                return false;
        }
        const int before = girl.CountActions(choice.target);
        if (!ClickOn(choice.target))
            return false;
        if (girl.CountActions(choice.target) <= before)
            return false;
        Job job;
        job.target = choice.target;
        job.drops = choice.drops;
        job.takes = choice.takes;
        job.at = CentreOf(choice.target);
        jobs.push_back(job);
        ++jobCount;
        if (trace)
        {
            std::string held;
            for (int good : hands)
                held += " " + std::to_string(good);
            std::fprintf(stderr, "%6d job %-24s score %5.1f hands%s\n", updatesSinceGo,
                         typeid(*choice.target).name(), static_cast<double>(choice.score), held.c_str());
        }
        return true;
    }

    // ---- What the screen shows ----

    void CountLostAnimals()
    {
        int lost = 0;
        for (Corral* pen : level.KeptAnimalPens())
            lost += pen->lostAnimals.Count();
        if (lost > lostSeen)
            animalsLost += lost - lostSeen;
        lostSeen = lost;
    }

    // The jobs still in her queue keep their records; the others are done.
    void ForgetFinishedJobs()
    {
        ::Girl& girl = *level.Girl;
        std::vector<Job> kept;
        for (auto it = jobs.rbegin(); it != jobs.rend(); ++it)
        {
            int inQueue = girl.CountActions(it->target);
            int keptOfTarget = 0;
            for (const Job& k : kept)
                if (k.target == it->target)
                    ++keptOfTarget;
            if (keptOfTarget < inQueue)
                kept.push_back(*it);
        }
        std::reverse(kept.begin(), kept.end());
        jobs = kept;
    }

    // Her hands once her queue is done: what she holds, less what the jobs not started yet will
    // put down, with what every job still in the queue will give her. A started job has put its
    // goods down already (her watering, her pouring) and gives its own at its end (her shearing,
    // her milking).
    void PredictHands()
    {
        ::Girl& girl = *level.Girl;
        hands.clear();
        for (const gc<HandObject>& item : {girl.GetLeftHandItem(), girl.GetRightHandItem()})
            if (item)
                hands.push_back(GoodOf(item.Get()));
        girlAt = FPoint(girl.Position.x, girl.Position.y);
        std::vector<bool> used(jobs.size(), false);
        for (int i = 0; i < girl.Actions.Count(); ++i)
        {
            const ObjectAction& action = girl.Actions.At(i);
            for (std::size_t j = 0; j < jobs.size(); ++j)
            {
                if (used[j] || jobs[j].target != action.target)
                    continue;
                used[j] = true;
                if (!action.started)
                    for (int good : jobs[j].drops)
                        if (auto found = std::find(hands.begin(), hands.end(), good); found != hands.end())
                            hands.erase(found);
                for (int good : jobs[j].takes)
                    if (hands.size() < 2)
                        hands.push_back(good);
                girlAt = jobs[j].at;
                break;
            }
        }
    }

    // A good carried for long weighs on her: its delivery comes before new work.
    float Carried() const
    {
        if (carryingSince < 0)
            return 0.0f;
        return std::min(30.0f, static_cast<float>(updatesSinceGo - carryingSince) / 50.0f);
    }

    int Holding(int good) const { return static_cast<int>(std::count(hands.begin(), hands.end(), good)); }
    int FreeHands() const { return 2 - static_cast<int>(hands.size()); }

    int GoalTarget(int kind) const { return level.Data ? level.Data->GoalTargets[kind] : 0; }

    std::vector<Building*> Producers() const
    {
        std::vector<Building*> out;
        for (Building* b :
             {static_cast<Building*>(level.Bakery.Get()), static_cast<Building*>(level.Cheese.Get()),
              static_cast<Building*>(level.Cloth.Get())})
            if (b != nullptr && b->Present && b->Enabled && b->SlotCount > 0)
                out.push_back(b);
        return out;
    }

    bool WindmillWorks() const
    {
        return level.Windmill && level.Windmill->Present && level.Windmill->Enabled &&
               level.Windmill->SlotCount > 0;
    }

    // What the building makes: a building keeps its recipe the whole day, so it is asked once.
    int ProductOf(Building* building)
    {
        const auto known = products.find(building);
        if (known != products.end())
            return known->second;
        gc<HandObject*> product = building->Produce();
        return products[building] = GoodOf(product.Get());
    }

    int SellPrice(int good) const
    {
        if (!IsSellable(good))
            return 0;
        return home.game().prices.GetPrice(WidenString(PriceKeyOf(good))).sell;
    }

    // The counts of every good in the pipeline, what the goals and the buildings still want, and
    // the money short of the money goal.
    void Survey()
    {
        held.fill(0);
        pipeline.fill(0);
        goalLeft.fill(0);
        inputNeed.fill(0);
        wanted.fill(0);
        for (int good : hands)
            if (good >= 0 && good < kGoods)
            {
                ++held[good];
                ++pipeline[good];
            }
        for (int p = kPlaceBakery; p <= kPlaceCloth; ++p)
            if (level.Places[p])
                for (const gc<LiveObject*>& good : level.Places[p]->Goods)
                    if (int g = GoodOf(good.Get()); g >= 0)
                        ++pipeline[g];
        for (const gc<Egg*>& egg : level.Eggs)
            if (int g = GoodOf(egg.Get()); g >= 0 && !egg->Dead)
                ++pipeline[g];
        for (const gc<Honey*>& honey : level.Honeys)
            if (!honey->Dead)
                ++pipeline[kHoney];
        if (level.Marta)
            if (int g = GoodOf(level.Marta->GetCarriedItem().Get()); g >= 0)
                ++pipeline[g];
        for (Building* b : Producers())
        {
            const int product = ProductOf(b);
            if (product >= 0)
                pipeline[product] += b->Stock + (b->Timer > 0.0f ? 1 : 0);
        }
        for (int kind = 0; kind <= 37; ++kind)
        {
            const int target = GoalTarget(kind);
            if (target > 0)
                goalLeft[kind] = std::max(0, target - level.GoalCount(kind));
        }
        // The buildings, products first: what their products still want of each input.
        for (Building* b : Producers())
        {
            const int product = ProductOf(b);
            if (product < 0)
                continue;
            const int productions = std::max(0, goalLeft[product] - pipeline[product]);
            for (int s = 0; s < b->SlotCount; ++s)
            {
                const int input = GoodOfIcon(b->Icons[s]);
                if (input >= 0)
                    inputNeed[input] += std::max(0, productions - b->Counts[s]);
            }
        }
        if (WindmillWorks() && inputNeed[kFlour] > 0)
        {
            ::Windmill& mill = *level.Windmill;
            const int grinding = (mill.Timer > 0.0f ? 1 : 0) + pipeline[kFlour];
            inputNeed[kGrain] += std::max(0, inputNeed[kFlour] - grinding - mill.Counts[0]);
        }
        for (int g = 0; g < kGoods; ++g)
            wanted[g] = std::max(0, goalLeft[g] + inputNeed[g] - pipeline[g]);
        bottleneck.fill(false);
        for (Building* b : Producers())
        {
            const int product = ProductOf(b);
            if (product < 0 || goalLeft[product] + (moneyLeft > 0 ? 1 : 0) <= pipeline[product])
                continue;
            int empty = -1;
            int emptySlots = 0;
            for (int slot = 0; slot < b->SlotCount; ++slot)
                if (b->Counts[slot] == 0)
                {
                    empty = slot;
                    ++emptySlots;
                }
            if (emptySlots == 1)
                if (const int good = GoodOfIcon(b->Icons[empty]); good >= 0)
                    bottleneck[good] = true;
        }
        // Flour that holds the bakery up waits for the windmill's grain.
        if (bottleneck[kFlour] && WindmillWorks() && level.Windmill->Counts[0] == 0 &&
            level.Windmill->Timer <= 0.0f)
            bottleneck[kGrain] = true;

        PlayerProgress& progress = *home.game().player->current;
        const int moneyTarget = GoalTarget(kMoneyGoalKind);
        int coming = 0;
        if (level.Bike)
        {
            for (const gc<HandObject*>& good : level.Bike->Cargo)
                coming += good ? good->Price.sell : 0;
            if (level.Bike->WaitingCoin)
                coming += level.Bike->WaitingCoin->Price.sell;
        }
        moneyLeft = moneyTarget > 0 ? moneyTarget - progress.extraMoney.to - coming : 0;
        // The goods in her hands that go to the vehicle will pay too; what lies about pays only
        // once someone fetches it.
        for (int g = 0; g < kBucket; ++g)
            if (held[g] > 0 && inputNeed[g] == 0)
                moneyLeft -= held[g] * SellPrice(g);
    }

    // ---- The choices ----

    bool Busy(LiveObject* target) const { return level.Girl->CountActions(target) > 0; }

    float Far(LiveObject* target) const { return Distance(girlAt, CentreOf(target)) / 25.0f; }

    using Choices = std::vector<Choice>;

    void Consider(Choices& choices, const Choice& choice) const
    {
        if (choice.target != nullptr && choice.score > 0.0f)
            choices.push_back(choice);
    }

    // The fruit defence sprays the trees itself.
    bool Sprayed() const { return level.FruitDefence && level.FruitDefence->present; }

    // Whether the plant's good is still worth the girl's time.
    bool PlantWanted(int kind) const { return wanted[kind] > 0 || goalLeft[kind] > 0 || MoneyWanted(kind); }
    bool MoneyWanted(int good) const { return moneyLeft > 0 && IsSellable(good); }

    // The buckets and the crops that the pans, the plants, the beds and the bakery ask for.
    int WaterUses(float* urgency = nullptr) const
    {
        int uses = 0;
        float most = 0.0f;
        const auto use = [&](float u) {
            ++uses;
            most = std::max(most, u);
        };
        for (const gc<Veget*>& plant : level.FruitPlaces)
            if (plant && !plant->lost && plant->stage == kStageThirsty && !Busy(plant.Get()))
                use(RingShare(plant->ring.Get()));
        for (int i = 0; i < level.FlowerBeds.Count() && i < kBeehives; ++i)
            if (level.HivePresent(i) && level.FlowerBeds[i]->state == kBedThirsty &&
                !Busy(level.FlowerBeds[i].Get()))
                use(RingShare(level.FlowerBeds[i]->ring.Get()));
        for (int pan : {kPanGooseWater, kPanSheepWater, kPanCowWater})
            if (const float u = PanWants(pan); u >= 0.0f)
                use(u);
        uses += inputNeed[kBucket];
        if (urgency != nullptr)
            *urgency = most;
        return uses;
    }

    // Soon-thirsty plants: what a bucket fetched now will find to water.
    int WaterSoon() const
    {
        int soon = 0;
        for (const gc<Veget*>& plant : level.FruitPlaces)
            if (plant && !plant->lost && plant->stage < kStageThirsty && !plant->carried)
                ++soon;
        return soon;
    }

    Pan* PanOf(int index) const { return level.Pans[index].Get(); }

    // How urgently an empty pan is wanted: the waiting animal's ring (0 to 1), 0 for one that is
    // coming soon; -1 when it is not wanted (full, queued, not in use, nobody coming).
    float PanWants(int index) const
    {
        Pan* pan = PanOf(index);
        if (pan == nullptr || !pan->IsInUse() || pan->state != 0 || pan->servingsLeft != 0 ||
            pan->refilling != 0 || Busy(pan))
            return -1.0f;
        if (!PenTended(pan->pen))
            return -1.0f;
        const bool water = !pan->IsFeedingPan();
        if (Animal* occupant = pan->occupant)
        {
            const float ring = RingShare(pan->patienceRing.Get());
            if (AnimalWanted(occupant))
                return 0.2f + 0.8f * ring;
            // An animal the day does not need waits there: it is served only when it keeps a
            // wanted one from the pan, or when the pen's other pan waits too (two animals
            // leaving at once take the whole pen with them).
            Pan* other = water ? pan->pen->foodPan.Get() : pan->pen->waterPan.Get();
            const bool otherWaits = other != nullptr && other->occupant != nullptr && other->state == 0 &&
                                    (other->occupant->waitingAtPan || other->occupant->leaving);
            if (otherWaits && ring > 0.3f)
                return 0.3f + 0.7f * ring;
            for (const gc<Animal>& animal : pan->pen->animals)
                if (AnimalWanted(animal.Get()) && animal->hasNeeds && animal->wantsWater == water &&
                    animal->hungerCountdown < kPanHorizon)
                    return 0.1f;
            return -1.0f;
        }
        for (const gc<Animal>& animal : pan->pen->animals)
        {
            if (!animal->hasNeeds || animal->leaving || animal->feedStep != 0 || !AnimalWanted(animal.Get()))
                continue;
            if (animal->wantsWater == water && animal->hungerCountdown < kPanHorizon)
                return 0.0f;
        }
        return -1.0f;
    }

    // The pen's animals make what the level wants, or are the young its animal goals grow.
    bool PenTended(Corral* pen) const
    {
        if (pen == nullptr)
            return false;
        for (const gc<Animal>& animal : pen->animals)
            if (AnimalWanted(animal.Get()))
                return true;
        return false;
    }

    bool AnimalWanted(Animal* animal) const
    {
        switch (animal->Kind())
        {
        // The young grow into the animals an animal goal counts, and into the producers.
        case AnimalKind::Gosling:
            return goalLeft[8] > 0 || ProductWanted(kGooseEgg);
        case AnimalKind::Chicken:
            return goalLeft[14] > 0 || ProductWanted(kHenEgg);
        case AnimalKind::TurkeyKid:
            return goalLeft[19] > 0 || ProductWanted(kTurkeyEgg);
        case AnimalKind::Lamb:
            return animal->brown ? goalLeft[35] > 0 || ProductWanted(kBrownWool)
                                 : goalLeft[10] > 0 || ProductWanted(kWool);
        case AnimalKind::GoatKid:
            return (animal->brown ? goalLeft[12] > 0 : goalLeft[37] > 0) || ProductWanted(kGoatMilk);
        case AnimalKind::Calf:
            return (animal->brown ? goalLeft[36] > 0 : goalLeft[20] > 0) || ProductWanted(kCowMilk);
        case AnimalKind::Goose:
            return ProductWanted(kGooseEgg);
        case AnimalKind::Hen:
            return ProductWanted(kHenEgg);
        case AnimalKind::Turkey:
            return ProductWanted(kTurkeyEgg);
        case AnimalKind::Sheep:
            return ProductWanted(animal->brown ? kBrownWool : kWool);
        case AnimalKind::Goat:
            return ProductWanted(kGoatMilk);
        case AnimalKind::Cow:
            return ProductWanted(kCowMilk);
        default:
            return false;
        }
    }

    bool ProductWanted(int good) const { return wanted[good] > 0 || MoneyWanted(good); }
    // What the work that brings a good gains when the good holds a production up.
    // A pickup gains it only while she carries none of the good already.
    float Unblocks(int good, bool delivering = false) const
    {
        return good >= 0 && good < kGoods && bottleneck[good] && (delivering || held[good] == 0) ? 25.0f
                                                                                                 : 0.0f;
    }

    // The feed of a pan's pen: grain for the geese, clover for the sheep, hay for the cows.
    int FeedOf(int index) const
    {
        switch (index)
        {
        case kPanGooseFood:
            return kGrain;
        case kPanSheepFood:
            return kClover;
        case kPanCowFood:
            return kHay;
        default:
            return kBucket;
        }
    }

    Field* FieldOf(int feed) const
    {
        switch (feed)
        {
        case kGrain:
            return level.GrainField.Get();
        case kClover:
            return level.CloverField.Get();
        case kHay:
            return level.HayField.Get();
        default:
            return nullptr;
        }
    }

    int PlaceOf(int feed) const
    {
        return feed == kGrain ? kPlaceGrain : feed == kClover ? kPlaceClover : kPlaceHay;
    }

    // Every job worth giving, the best first: what the girl does with the goods in her hands,
    // the goods she picks up, the plants' and the pens' work, the sowing.
    Choices ChooseJobs()
    {
        Choices best;
        const int free = FreeHands();

        // The plants: water, hoe or spray, pick.
        for (const gc<Veget*>& handle : level.FruitPlaces)
        {
            Veget* plant = handle.Get();
            if (plant == nullptr || plant->lost || plant->carried || Busy(plant))
                continue;
            const float urgency = RingShare(plant->ring.Get());
            const bool wantedHere = PlantWanted(plant->Kind);
            const float value = wantedHere ? 60.0f : 30.0f;
            Choice c;
            c.target = plant;
            if (plant->stage == kStageThirsty && Holding(kBucket) > 0)
            {
                c.drops = {kBucket};
                c.score = value + 55.0f * urgency - Far(plant);
                Consider(best, c);
            }
            else if (plant->stage == kStageWeedy && !(plant->isTree && Sprayed()))
            {
                c.score = value - 4.0f + 40.0f * urgency - Far(plant);
                Consider(best, c);
            }
            else if (plant->stage == kStageRipe && free > 0)
            {
                c.takes = {plant->Kind};
                c.score = value + 2.0f + 40.0f * urgency + Unblocks(plant->Kind) - Far(plant);
                Consider(best, c);
            }
        }

        // The pans of the pens.
        for (int index = 0; index < kLevelPans; ++index)
        {
            const float urgency = PanWants(index);
            const int feed = FeedOf(index);
            if (urgency < 0.0f || Holding(feed) == 0)
                continue;
            Choice c;
            c.target = PanOf(index);
            c.drops = {feed};
            // A waiting animal's ring only sends it off for a while; a refill before it comes
            // saves its wait.
            c.score = (urgency > 0.0f ? 55.0f + 25.0f * urgency : 45.0f) - Far(c.target);
            Consider(best, c);
        }

        // The flower beds.
        for (int i = 0; i < level.FlowerBeds.Count() && i < kBeehives; ++i)
        {
            FlowerBed* bed = level.FlowerBeds[i].Get();
            if (!level.HivePresent(i) || Busy(bed))
                continue;
            Choice c;
            c.target = bed;
            if (bed->state == kBedThirsty && Holding(kBucket) > 0)
            {
                c.drops = {kBucket};
                c.score =
                    (ProductWanted(kHoney) ? 58.0f : 30.0f) + 40.0f * RingShare(bed->ring.Get()) - Far(bed);
                Consider(best, c);
            }
            else if (bed->state == kBedReplant && ProductWanted(kHoney))
            {
                c.score = 30.0f - Far(bed);
                Consider(best, c);
            }
        }

        // The goods in her hands into the buildings that want them.
        for (Building* b : Producers())
            ConsiderBuilding(best, b);
        if (WindmillWorks())
            ConsiderBuilding(best, level.Windmill.Get());

        // The vehicle: what she carries that the goals or the money want.
        if (level.Bike && level.Bike->State == kVehicleParked && !Busy(level.Bike.Get()))
        {
            ::Bike& bike = *level.Bike;
            Choice c;
            c.target = &bike;
            int room = bike.Capacity - bike.Cargo.Count();
            float value = 0.0f;
            // The vehicle takes every good she carries: one that a building wants keeps her away.
            bool keeps = false;
            for (int good : hands)
                keeps = keeps || (IsSellable(good) && inputNeed[good] > 0);
            for (int good : hands)
            {
                if (!IsSellable(good) || room <= 0 || keeps)
                    continue;
                // A good the goals want counts on loading; any other only pays.
                value = std::max(value, goalLeft[good] > 0 ? 66.0f : moneyLeft > 0 ? 50.0f : 20.0f);
                c.drops.push_back(good);
                --room;
            }
            if (!c.drops.empty())
            {
                c.score = value + (free == 0 ? 8.0f : 0.0f) + Carried() - Far(&bike);
                Consider(best, c);
            }
            else if (bike.WaitingCoin)
            {
                // The coin counts only once she has taken it: while the money falls short it is
                // fetched, at once when it is all that is missing.
                const int shortNow = GoalTarget(kMoneyGoalKind) - home.game().player->current->extraMoney.to;
                if (shortNow > 0)
                {
                    c.score = (shortNow <= bike.WaitingCoin->Price.sell ? 72.0f : 30.0f) - Far(&bike);
                    Consider(best, c);
                }
            }
        }

        if (free > 0)
            ConsiderPickups(best);
        ConsiderPuttingBack(best);
        ConsiderPlanting(best);
        // With a hand free she takes another good along before the long way to the vehicle,
        // unless what she carries is the last the goals want.
        if (free > 0)
        {
            bool another = false;
            for (const Choice& c : best)
                for (int good : c.takes)
                    if (IsSellable(good) && c.target != level.Bike.Get())
                        another = true;
            bool last = moneyLeft <= 0;
            for (int kind = 0; kind < kBucket; ++kind)
                if (goalLeft[kind] > Holding(kind))
                    last = false;
            for (Choice& c : best)
                if (c.target == level.Bike.Get() && another && !last)
                    c.score -= 22.0f;
        }
        std::stable_sort(best.begin(), best.end(),
                         [](const Choice& a, const Choice& b) { return a.score > b.score; });
        return best;
    }

    void ConsiderBuilding(Choices& best, Building* b)
    {
        if (Busy(b))
            return;
        Choice c;
        c.target = b;
        bool visited[kBuildingSlots] = {};
        for (int good : hands)
        {
            if (inputNeed[good] <= 0)
                continue;
            for (int s = 0; s < b->SlotCount; ++s)
            {
                if (!visited[s] && GoodOfIcon(b->Icons[s]) == good && b->Counts[s] < 9)
                {
                    visited[s] = true;
                    c.drops.push_back(good);
                    break;
                }
            }
        }
        if (c.drops.empty())
            return;
        float unblocks = 0.0f;
        for (int good : c.drops)
            unblocks = std::max(unblocks, Unblocks(good, true));
        c.score = 64.0f + (FreeHands() == 0 ? 6.0f : 0.0f) + Carried() + unblocks - Far(b);
        Consider(best, c);
    }

    void ConsiderPickups(Choices& best)
    {
        // A bucket for what waits for water.
        if (Place* place = level.Places[kPlaceWell].Get();
            place != nullptr && place->Goods.Count() > level.Girl->CountActions(place))
        {
            float urgency = 0.0f;
            const int uses = WaterUses(&urgency) - Holding(kBucket);
            if (uses > 0 || (WaterSoon() > 0 && Holding(kBucket) == 0))
            {
                Choice c;
                c.target = place;
                c.takes = {kBucket};
                c.score = (uses > 0 ? 50.0f + 30.0f * urgency : 30.0f) - Far(place);
                Consider(best, c);
            }
        }
        // The fields' crops for the pans and the windmill.
        for (int feed : {kGrain, kClover, kHay})
        {
            Place* place = level.Places[PlaceOf(feed)].Get();
            if (place == nullptr || place->Goods.Count() <= level.Girl->CountActions(place))
                continue;
            float urgency = 0.0f;
            if (FeedUses(feed, &urgency) - Holding(feed) <= 0)
                continue;
            Choice c;
            c.target = place;
            c.takes = {feed};
            c.score = 50.0f + 30.0f * urgency + Unblocks(feed) - Far(place);
            Consider(best, c);
        }
        // The buildings' products.
        for (Building* b : Producers())
        {
            Place* place = b->Place.Get();
            if (place == nullptr || place->Goods.Count() <= level.Girl->CountActions(place))
                continue;
            const int good = GoodOf(place->Goods[0].Get());
            Choice c;
            c.target = place;
            c.takes = {good};
            // A finished product is the nearest step to a goal: it is taken along at once.
            c.score = (goalLeft[good] > 0  ? 70.0f
                       : MoneyWanted(good) ? 48.0f
                                           : 10.0f) +
                      Carried() - Far(place);
            Consider(best, c);
        }
        // Eggs and honey lying about.
        for (const gc<Egg*>& egg : level.Eggs)
        {
            auto* lying = dynamic_cast<LyingEgg*>(egg.Get());
            if (lying == nullptr || !lying->Lying || egg->Dead || Busy(lying))
                continue;
            const int good = GoodOf(lying);
            if (!(goalLeft[good] > 0 || inputNeed[good] > 0 || MoneyWanted(good)))
                continue;
            Choice c;
            c.target = lying;
            c.takes = {good};
            c.score = (wanted[good] > 0 ? 55.0f : 38.0f) + 30.0f * RingShare(lying->StatusRing.Get()) +
                      Unblocks(good) - Far(lying);
            Consider(best, c);
        }
        for (const gc<Honey*>& honey : level.Honeys)
        {
            if (!honey->Lying || !honey->Clickable || honey->Dead || Busy(honey.Get()))
                continue;
            if (!(goalLeft[kHoney] > 0 || inputNeed[kHoney] > 0 || MoneyWanted(kHoney)))
                continue;
            Choice c;
            c.target = honey.Get();
            c.takes = {kHoney};
            c.score = (wanted[kHoney] > 0 ? 55.0f : 38.0f) + 30.0f * RingShare(honey->StatusRing.Get()) +
                      Unblocks(kHoney) - Far(honey.Get());
            Consider(best, c);
        }
        // The sheep's wool, the goats' and the cows' milk.
        if (level.SheepCorral)
            for (const gc<Animal>& animal : level.SheepCorral->animals)
            {
                if (Busy(animal.Get()))
                    continue;
                if (auto* sheep = dynamic_cast<Sheep*>(animal.Get()); sheep != nullptr && sheep->woolly)
                {
                    const int good = sheep->brown ? kBrownWool : kWool;
                    Choice c;
                    c.target = sheep;
                    c.takes = {good};
                    c.score = (ProductWanted(good) ? 52.0f : 34.0f) +
                              35.0f * RingShare(sheep->patienceRing.Get()) + Unblocks(good) - Far(sheep);
                    Consider(best, c);
                }
                // A white goat gives two milks, a brown one one.
                if (auto* goat = dynamic_cast<Goat*>(animal.Get()); goat != nullptr && goat->milkReady)
                    ConsiderMilking(best, goat, goat->brown ? 1 : 2, kGoatMilk);
            }
        if (level.CowCorral)
            for (const gc<Animal>& animal : level.CowCorral->animals)
            {
                // A brown cow's milk comes in two pails, a white one's in one.
                auto* cow = dynamic_cast<Cow*>(animal.Get());
                if (cow != nullptr && cow->milkReady && !Busy(cow))
                    ConsiderMilking(best, cow, cow->brown ? 2 : 1, kCowMilk);
            }
    }

    // Milking an animal whose milk is ready, the hands free that its milks take.
    void ConsiderMilking(Choices& best, Animal* animal, int milks, int good)
    {
        if (FreeHands() < milks)
            return;
        Choice c;
        c.target = animal;
        c.takes.assign(static_cast<std::size_t>(milks), good);
        c.score = (ProductWanted(good) ? 52.0f : 34.0f) + 35.0f * RingShare(animal->patienceRing.Get()) +
                  Unblocks(good) - Far(animal);
        Consider(best, c);
    }

    // A bucket or a crop that nothing wants any more goes back onto its empty place, so that her
    // hand is free again; at once when both hands are full.
    void ConsiderPuttingBack(Choices& best)
    {
        for (int good : {kBucket, kGrain, kClover, kHay})
        {
            if (Holding(good) == 0)
                continue;
            const int uses = good == kBucket ? WaterUses() : FeedUses(good);
            if (uses >= Holding(good))
                continue;
            Place* place = level.Places[good == kBucket ? kPlaceWell : PlaceOf(good)].Get();
            if (place == nullptr || place->Goods.Count() > 0 || Busy(place))
                continue;
            Choice c;
            c.target = place;
            c.drops = {good};
            c.score = (FreeHands() == 0 ? 40.0f : 12.0f) - Far(place);
            Consider(best, c);
        }
    }

    // The crops that the pans and the windmill ask for.
    int FeedUses(int feed, float* urgency = nullptr) const
    {
        int uses = 0;
        float most = 0.0f;
        for (int index : {kPanGooseFood, kPanSheepFood, kPanCowFood})
            if (const float u = PanWants(index); FeedOf(index) == feed && u >= 0.0f)
            {
                ++uses;
                most = std::max(most, u);
            }
        if (feed == kGrain)
            uses += inputNeed[kGrain];
        if (urgency != nullptr)
            *urgency = most;
        return uses;
    }

    // Sowing: the kind the goals want most, where a place stands empty. A plant takes long to
    // grow, so a wanted one is sown before most other work.
    void ConsiderPlanting(Choices& best)
    {
        int empty = -1;
        int growing[8] = {};
        for (int i = 0; i < kFruitPlaces; ++i)
        {
            Veget* plant = level.FruitPlaces[i].Get();
            if (plant != nullptr && !plant->lost)
                growing[std::clamp(static_cast<int>(plant->Kind), 0, 7)] += std::max(1, plant->harvestsLeft);
            else if (plant == nullptr && empty < 0 && !Busy(level.Tabs[i].Get()))
                empty = i;
        }
        if (empty < 0)
            return;
        // Planting jobs queued count as plants growing.
        int bestKind = -1;
        float bestValue = 0.0f;
        for (int b = 0; b < kPlantButtons; ++b)
        {
            if (!level.PlantButtons[b] || !level.PlantButtons[b]->enabled)
                continue;
            const int kind = level.PlantButtonKind(b);
            if (kind < 0 || kind > 7)
                continue;
            const int short_ = wanted[kind] - growing[kind];
            float value = 0.0f;
            if (short_ > 0)
                value = 66.0f + static_cast<float>(short_);
            else if (moneyLeft > 0)
                value = 25.0f + static_cast<float>(SellPrice(kind)) / 10.0f;
            if (value > bestValue)
            {
                bestValue = value;
                bestKind = kind;
            }
        }
        if (bestKind < 0)
            return;
        Choice c;
        c.target = level.Tabs[empty].Get();
        c.plantKind = bestKind;
        c.score = bestValue - Far(c.target);
        Consider(best, c);
    }

    // ---- The keepers' and the free clicks ----

    void SendTheKeepers()
    {
        ::Grand& grand = *level.Grand;
        // The well: a bucket for every use that no bucket covers yet.
        if (level.Well && grand.CountPendingActions(level.Well.Get()) == 0 && !level.Well->IsPlaceFull() &&
            level.Well->Working == 0)
        {
            Place& place = *level.Places[kPlaceWell];
            const int buckets = place.Goods.Count() + Holding(kBucket);
            if (WaterUses() + (WaterSoon() > 0 ? 1 : 0) > buckets)
                ClickOn(level.Well.Get());
        }
        // The fields: a crop for every pan and grinding that waits for one.
        for (int feed : {kGrain, kClover, kHay})
        {
            Field* field = FieldOf(feed);
            Place* place = level.Places[PlaceOf(feed)].Get();
            if (field == nullptr || place == nullptr || !level.FieldPenHasAnimals(field))
                continue;
            const int uses = FeedUses(feed) - Holding(feed) - place->Goods.Count();
            if (uses <= 0 || grand.CountPendingActions(field) > 0 || field->workStep != 0 ||
                place->Goods.Count() > 0)
                continue;
            if (field->IsBuyable())
            {
                if (home.game().player->current->extraMoney.to >= field->Price.buy)
                    ClickOn(field);
            }
            else if (field->stage >= 1 && field->stage <= kFieldFull)
            {
                ClickOn(field);
            }
        }
    }

    // The pests: a hare in the garden or a raven on a field is kicked off, the pointer kept on
    // it until the blast hits.
    bool KickPests()
    {
        if (blasted != nullptr && updatesSinceGo < holdUntil)
        {
            // The pest still there and still pointed at: the blast runs.
            return true;
        }
        blasted = nullptr;
        if (level.HareCorral)
            for (const gc<Animal>& animal : level.HareCorral->animals)
            {
                auto* hare = dynamic_cast<Hare*>(animal.Get());
                if (hare == nullptr || hare->departing || hare->trackStep < 0 || hare->Dead)
                    continue;
                if (ClickOn(hare))
                {
                    blasted = hare;
                    holdUntil = updatesSinceGo + kBlastHold;
                    return true;
                }
            }
        if (level.RavenCorral)
            for (const gc<Animal>& animal : level.RavenCorral->animals)
            {
                auto* raven = dynamic_cast<Raven*>(animal.Get());
                if (raven == nullptr || raven->flying || raven->leaveStage != 0 || raven->Dead)
                    continue;
                if (ClickOn(raven))
                {
                    blasted = raven;
                    holdUntil = updatesSinceGo + kBlastHold;
                    return true;
                }
            }
        return false;
    }

    // The vehicle goes off once its load fills it, completes the money, or nothing more is on
    // its way to it.
    void SendTheVehicle()
    {
        if (!level.Bike || !level.BikeArrow || level.Bike->State != kVehicleParked ||
            level.Bike->Cargo.Count() == 0)
            return;
        if (level.Girl->CountActions(level.Bike.Get()) > 0)
            return;
        ::Bike& bike = *level.Bike;
        int value = 0;
        for (const gc<HandObject*>& good : bike.Cargo)
            value += good ? good->Price.sell : 0;
        const int moneyTarget = GoalTarget(kMoneyGoalKind);
        const int money = home.game().player->current->extraMoney.to;
        bool coming = false;
        for (int good : hands)
            if (IsSellable(good) && inputNeed[good] == 0)
                coming = true;
        const bool completes = moneyTarget > 0 && money + value >= moneyTarget;
        const bool full = bike.Cargo.Count() >= bike.Capacity;
        if (full || completes || (!coming && bike.Cargo.Count() >= std::min(bike.Capacity, 2)) ||
            (!coming && moneyLeft <= 0))
            ClickOn(level.BikeArrow.Get());
    }

    void UseTheStrongBull()
    {
        if (level.StrongBull && level.StrongBull->owned && level.StrongBull->charge >= 1.0f &&
            level.StrongBull->state == 0)
            ClickOn(level.StrongBull.Get());
    }

    // ---- A look ----

    // A hint is read and closed by its CONTINUE button: a hint that waits for the click at
    // once (nothing else can be clicked), any other once it has been read, or as soon as its
    // window covers what the player wants to click.
    bool CloseHint(bool covers)
    {
        HintManager* hints = level.Hints();
        HintManager::Hint* hint = hints != nullptr ? hints->Current() : nullptr;
        if (hint == nullptr)
        {
            hintSeen = -1;
            return false;
        }
        if (hint->Id != hintSeen)
        {
            hintSeen = hint->Id;
            hintSince = updatesSinceGo;
        }
        if (!hints->IsCurrentClick() && !covers && updatesSinceGo - hintSince < kReadingUpdates)
            return false;
        hints->HitTest(0.0f, 0.0f);
        ClickAt(static_cast<float>(hint->ContinueRect.x + hint->ContinueRect.width / 2),
                static_cast<float>(hint->ContinueRect.y + hint->ContinueRect.height / 2));
        return true;
    }

    // The current hint's window holds the point.
    bool UnderHint(float x, float y)
    {
        HintManager* hints = level.Hints();
        return hints != nullptr && hints->Current() != nullptr && hints->HitTest(x, y);
    }

    void Look()
    {
        for (const gc<Veget*>& plant : level.FruitPlaces)
            if (plant && plant->lost &&
                std::find(plantsLost.begin(), plantsLost.end(), plant.Get()) == plantsLost.end())
            {
                plantsLost.push_back(plant.Get());
                if (trace)
                    std::fprintf(stderr, "%6d plant %d lost at stage %d\n", updatesSinceGo, plant->Kind,
                                 lastStage[plant.Get()]);
            }
            else if (plant)
                lastStage[plant.Get()] = plant->stage;
        if (CloseHint(false))
            return;
        ForgetFinishedJobs();
        {
            bool carrying = false;
            for (const gc<HandObject>& item : {level.Girl->GetLeftHandItem(), level.Girl->GetRightHandItem()})
                carrying = carrying || (item && IsSellable(GoodOf(item.Get())));
            if (!carrying)
                carryingSince = -1;
            else if (carryingSince < 0)
                carryingSince = updatesSinceGo;
        }
        PredictHands();
        Survey();
        if (KickPests())
            return;
        UseTheStrongBull();
        SendTheKeepers();
        SendTheVehicle();

        ::Girl& girl = *level.Girl;
        int notStarted = 0;
        for (int i = 0; i < girl.Actions.Count(); ++i)
            if (!girl.Actions.At(i).started)
                ++notStarted;
        if (pace.queued == 0)
        {
            if (girl.Actions.Count() > 0 || girl.WorkState != kGirlIdle)
            {
                noticeAt = -1;
                return;
            }
            if (noticeAt < 0)
                noticeAt = updatesSinceGo + pace.reactMin +
                           static_cast<int>(Draw(static_cast<unsigned>(pace.reactMax - pace.reactMin + 1)));
            if (updatesSinceGo < noticeAt)
                return;
            noticeAt = -1;
        }
        else if (notStarted >= pace.queued)
        {
            return;
        }
        // The best job that the screen lets her be given: a thing under a hint's window, say,
        // cannot be clicked, and the next is tried.
        constexpr int kTries = 4;
        int tries = 0;
        for (const Choice& choice : ChooseJobs())
            if (GiveJob(choice) || ++tries >= kTries)
                break;
    }
};

AutoPlayer::AutoPlayer(TestHomestead& home, const Pace& pace, unsigned seed)
    : state(std::make_unique<State>(home, pace, seed))
{
}

AutoPlayer::~AutoPlayer() = default;

LevelRun AutoPlayer::Play(int maxUpdates)
{
    State& s = *state;
    Level& level = s.level;
    Game& game = s.home.game();
    game.loadingThreadCompleted = true;
    LevelRun run;
    run.dayUpdates = level.Data ? level.Data->GetDayTime(game.player) * kTicksPerSecond : 0;
    run.moneyTarget = s.GoalTarget(kMoneyGoalKind);
    int endAt = -1;
    for (int t = 0; t < maxUpdates; ++t)
    {
        s.Step();
        if (level.StartStep < 2)
            continue;
        ++s.updatesSinceGo;
        if (level.DayOver)
        {
            if (endAt < 0)
            {
                endAt = s.updatesSinceGo;
                run.dayOver = true;
                run.won = !level.DayFailed && level.GoalsMet;
                run.updates = s.updatesSinceGo;
                run.clockUpdates = static_cast<int>(std::lround(level.ElapsedTime * kTicksPerSecond));
            }
            if (level.StatisticsOpened || s.updatesSinceGo - endAt > kEndUpdates)
                break;
            continue;
        }
        if (s.updatesSinceGo % s.pace.lookEvery == 0)
            s.Look();
    }
    if (!run.dayOver)
    {
        run.updates = s.updatesSinceGo;
        run.clockUpdates = static_cast<int>(std::lround(level.ElapsedTime * kTicksPerSecond));
    }
    run.money = game.player->current->extraMoney.to;
    if (level.DayOver && run.won)
        run.money = std::max(run.money, level.DayEndCash);
    run.animalsLost = s.animalsLost;
    run.jobs = s.jobCount;
    for (int kind = 0; kind <= 37; ++kind)
    {
        const int target = s.GoalTarget(kind);
        if (target > 0)
            run.goals.push_back(GoalCount{kind, target, level.GoalCount(kind)});
    }
    return run;
}

} // namespace Testing

// Corral: the home of a group of animals. It runs its animals' updates, turns an animal that
// walked off the homestead into a lost animal that comes back later, tells its animals where
// to wander, offers wait points to animals with a product ready and holds the enclosure's two
// pans. The kinds (the goose, sheep and cow pens, the pests' spawners) set the area and add
// their own steps around Corral::Update.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/List.h"
#include "engine/core/gc.h"
#include "gameplay/LiveObject.h"

#include <type_traits>
#include <vector>

class Animal;
enum class AnimalKind;
class Pan;
class PlayerProgress;
class ProgressRing;

namespace Vesk
{
class Image;
}

// A wait point is free once its free ticks exceed this; holders write 0 every update.
inline constexpr int kWaitPointFreeAbove = 3;
inline constexpr int kWaitPointCap = 100;
// A lost animal of a kind without its own wait comes back after this many ticks.
inline constexpr int kLostAnimalWait = 6000;

class Corral;

// Makes one animal of a species for the pen; brown is the variant's flag (ignored by the kinds
// that have no variant).
using CorralAnimalMaker = gc<Animal> (*)(Level* level, Corral* corral, bool brown);

// The maker of species T: its constructor takes (Level*, Corral*) or (Level*, Corral*, bool).
template <class T> gc<Animal> MakeCorralAnimal(Level* level, Corral* corral, bool brown)
{
    if constexpr (std::is_constructible_v<T, Level*, Corral*, bool>)
        return gc<Animal>(new T(level, corral, brown));
    else
        return gc<Animal>(new T(level, corral));
}

// A row of a pen's creation table: the player's count of the id makes that many animals of the
// species, in the table's order.
struct CorralAnimalRow
{
    // The AnimalId that names the count, upper-case ("GOSLING").
    const char16_t* id;
    int PlayerProgress::*count;
    bool brown;
    CorralAnimalMaker make;
};

// A row of a pen's growth table: a young animal of the kind whose grow-up flag is set becomes
// the adult in its place (keeping its brown flag), with the hint when it is above 0.
struct CorralGrowthRow
{
    AnimalKind young;
    CorralAnimalMaker makeAdult;
    int hint;
};

struct CorralTable
{
    std::vector<CorralAnimalRow> animals;
    std::vector<CorralGrowthRow> growth;
};

// The three kept-animal pens' tables (homestead/CorralTables.cpp). Each species adds its rows
// there with MakeCorralAnimal<Species>.
const CorralTable& GooseCorralTable();
const CorralTable& SheepCorralTable();
const CorralTable& CowCorralTable();

class Corral : public LiveObject
{
public:
    struct WaitPoint
    {
        double x = 0.0;
        double y = 0.0;
        int freeTicks = 1000;
    };

    // An animal that left: its ring runs down, and then it may come back.
    class LostAnimal
    {
    public:
        // The ring runs down over waitTicks; icon is the slot's picture of the kind.
        LostAnimal(const gc<Animal>& animal, int waitTicks, Vesk::Image* icon = nullptr);
        ~LostAnimal();

        gc<Animal> animal;
        gc<ProgressRing> ring;
        // Not owned; null for none.
        Vesk::Image* icon = nullptr;
    };

    explicit Corral(Level* level);
    ~Corral() override;

    // The wait points age, the pans' leaving occupants set or clear every animal's leave flag,
    // the animals update, those that walked off leave (lost, except in a pest spawner), lost
    // ones whose ring ran down come back, and the animals are sorted by hunger.
    void Update() override;
    // Draws nothing: appends the animals to the level's draw list.
    void Draw(Graphics* g) override;
    // A point inside the area for the animal: near its facing and at least 20 away when one
    // can be found, any point of the area otherwise; the last try when none is inside.
    virtual void PickWanderPoint(FPoint* out, Animal* animal);

    // No animals; once the corral has had any it is never empty again (except in the shop's
    // preview).
    bool IsEmpty();
    int FindFreeWaitPoint() const;
    // A free wait point, marked taken at once so that another animal asking in the same update
    // finds another one; -1 when none is free.
    int TakeFreeWaitPoint();
    void ClearHover();
    // The shop's preview: one update of every animal it shows, each kept from getting hungry.
    void DelayHunger();
    // The lost animals' slots: their rings, icons and the slot pictures (at most three).
    void DrawLostAnimals(Graphics* g);
    // The empty sign while the pen is empty and has one.
    void DrawEmptySign(Graphics* g);
    // Appends the animals of the player's counts, row by row.
    void CreateAnimals(const CorralTable& table);
    // Every young of the table whose grow-up flag is set becomes its adult in place.
    void GrowUp(const CorralTable& table);
    // The slot picture of a lost animal of the kind, or null for a kind without one.
    static Vesk::Image* LostAnimalIcon(AnimalKind kind);
    // Makes the two pans this corral's (the pans then know their pen).
    void SetPans(const gc<Pan>& water, const gc<Pan>& food);
    // Whether the corral is one of the pests' spawners, whose animals are never lost.
    virtual bool IsPestSpawner() const { return false; }
    // How long a lost animal of that kind waits before it comes back (ticks): the level's wait
    // delay for the producers (sheep, goats, cows, by colour), 6000 for the others.
    virtual int LostAnimalWait(const Animal& animal) const;

    bool hadAnimals = false;
    FPoint slotRingPoints[3];
    FPoint slotImagePoints[3];
    Vesk::Image* slotImages[3] = {};
    FPoint emptySignPosition;
    Vesk::Image* emptySign = nullptr;
    List<WaitPoint> waitPoints;
    // The wander area: the triangles (c0, c1, c2) and (c1, c2, c3).
    FPoint corners[4];
    List<gc<Animal>> animals;
    List<gc<LostAnimal>> lostAnimals;
    List<gc<Animal>> shopAnimals;
    gc<Animal> offeredAnimal;
    gc<Pan> waterPan;
    gc<Pan> foodPan;
};

// The kept-animal pens' tables: which counts of the player's progress make which species, in
// the order the pens create them, and which young grow into which adult. Each species adds its
// rows here when its class comes.
#include "homestead/Corral.h"

#include "animals/Animal.h"
#include "animals/Calf.h"
#include "animals/Chicken.h"
#include "animals/Cow.h"
#include "animals/Goat.h"
#include "animals/GoatKid.h"
#include "animals/Lamb.h"
#include "animals/Sheep.h"
#include "animals/RavenCorral.h"
#include "game/data/PlayerProgress.h"
#include "homestead/HareCorral.h"

// Added by the species:
// #include "animals/Gosling.h" ... one include per species that has its rows below.

namespace
{

// The hints a grown gosling, lamb and calf show.
constexpr int kGoslingGrownHint = 370;
constexpr int kLambGrownHint = 770;
constexpr int kCalfGrownHint = 2770;

} // namespace

const CorralTable& GooseCorralTable()
{
    static const CorralTable table{
        {
            // Added by the species, in this order:
            // {u"GOSLING", &PlayerProgress::goslings, false, &MakeCorralAnimal<Gosling>},
            // {u"GOOSE", &PlayerProgress::gooses, false, &MakeCorralAnimal<Goose>},
            {u"CHICKEN", &PlayerProgress::chickens, false, &MakeCorralAnimal<Chicken>},
            // {u"HEN", &PlayerProgress::hens, false, &MakeCorralAnimal<Hen>},
            // {u"TURKEYKID", &PlayerProgress::turkeyKids, false, &MakeCorralAnimal<TurkeyKid>},
            // {u"TURKEY", &PlayerProgress::turkeys, false, &MakeCorralAnimal<Turkey>},
        },
        {
            // {AnimalKind::Gosling, &MakeCorralAnimal<Goose>, kGoslingGrownHint},
            // {AnimalKind::Chicken, &MakeCorralAnimal<Hen>, 0},
            // {AnimalKind::TurkeyKid, &MakeCorralAnimal<Turkey>, 0},
        },
    };
    (void)kGoslingGrownHint;
    return table;
}

const CorralTable& SheepCorralTable()
{
    static const CorralTable table{
        {
            // Added by the species, in this order:
            {u"LAMB", &PlayerProgress::lambs, false, &MakeCorralAnimal<Lamb>},
            {u"SHEEP", &PlayerProgress::sheeps, false, &MakeCorralAnimal<Sheep>},
            {u"GOATKID", &PlayerProgress::goatKids, true, &MakeCorralAnimal<GoatKid>},
            {u"GOAT", &PlayerProgress::goats, true, &MakeCorralAnimal<Goat>},
            {u"BROWNLAMB", &PlayerProgress::brownLambs, true, &MakeCorralAnimal<Lamb>},
            {u"BROWNSHEEP", &PlayerProgress::brownSheeps, true, &MakeCorralAnimal<Sheep>},
            {u"WHITEGOAT", &PlayerProgress::whiteGoats, false, &MakeCorralAnimal<Goat>},
            {u"WHITEGOATKID", &PlayerProgress::whiteGoatKids, false, &MakeCorralAnimal<GoatKid>},
        },
        {
            {AnimalKind::Lamb, &MakeCorralAnimal<Sheep>, kLambGrownHint},
            {AnimalKind::GoatKid, &MakeCorralAnimal<Goat>, 0},
        },
    };
    return table;
}

const CorralTable& CowCorralTable()
{
    static const CorralTable table{
        {
            // Added by the species, in this order:
            {u"CALF", &PlayerProgress::calfs, false, &MakeCorralAnimal<Calf>},
            {u"COW", &PlayerProgress::cows, false, &MakeCorralAnimal<Cow>},
            {u"BROWNCALF", &PlayerProgress::brownCalfs, true, &MakeCorralAnimal<Calf>},
            {u"BROWNCOW", &PlayerProgress::brownCows, true, &MakeCorralAnimal<Cow>},
        },
        {
            {AnimalKind::Calf, &MakeCorralAnimal<Cow>, kCalfGrownHint},
        },
    };
    return table;
}

HareCorral::PestMaker DefaultHareMaker()
{
    // Added by the species:
    // return [](Level* level, HareCorral* corral) { return gc<Animal>(new Hare(level, corral)); };
    return {};
}

RavenCorral::PestMaker DefaultRavenMaker()
{
    // Added by the species:
    // return [](Level* level, RavenCorral* corral) { return gc<BlastAnimal>(new Raven(level, corral)); };
    return {};
}

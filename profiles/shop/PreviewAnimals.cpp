// The sold animals leaving the shop's preview homestead.
#include "profiles/shop/PreviewAnimals.h"

#include "animals/Calf.h"
#include "animals/Chicken.h"
#include "animals/Cow.h"
#include "animals/Goat.h"
#include "animals/GoatKid.h"
#include "animals/Goose.h"
#include "animals/Gosling.h"
#include "animals/Hen.h"
#include "animals/Lamb.h"
#include "animals/Sheep.h"
#include "animals/Turkey.h"
#include "animals/TurkeyKid.h"
#include "gameplay/Level.h"
#include "homestead/CowCorral.h"
#include "homestead/GooseCorral.h"
#include "homestead/SheepCorral.h"

// The body stands here and not in the header, so the versions that exist are those the table below
// names; another file that wants a further class needs it added here. The pens are tried in turn
// and the first success ends the search, so one call takes out one animal at most, and a pen that
// is missing is passed over.
template <class K> bool RemovePreviewAnimal(Level& preview, bool brown)
{
    for (Corral* corral :
         {static_cast<Corral*>(preview.GooseCorral.Get()), static_cast<Corral*>(preview.SheepCorral.Get()),
          static_cast<Corral*>(preview.CowCorral.Get())})
        if (RemoveCorralAnimal<K>(corral, brown))
            return true;
    return false;
}

// The id chooses both the class and the brown flag: "goat" looks for a Goat that is brown,
// "whitegoat" for one that is not. The comparison is exact, so an id in upper case finds nothing
// and returns false.
bool RemovePreviewAnimalById(Level& preview, const String& id)
{
    // The poultry have no brown variant; the plain goat kid and goat are the brown ones.
    struct Kind
    {
        const char16_t* id;
        // A function pointer lets a table row carry the animal's class, which is a template
        // argument.
        bool (*remove)(Level&, bool);
        bool brown;
    };
    static const Kind kKinds[] = {
        {u"gosling", &RemovePreviewAnimal<Gosling>, false},
        {u"goose", &RemovePreviewAnimal<Goose>, false},
        {u"chicken", &RemovePreviewAnimal<Chicken>, false},
        {u"hen", &RemovePreviewAnimal<Hen>, false},
        {u"turkeykid", &RemovePreviewAnimal<TurkeyKid>, false},
        {u"turkey", &RemovePreviewAnimal<Turkey>, false},
        {u"lamb", &RemovePreviewAnimal<Lamb>, false},
        {u"brownlamb", &RemovePreviewAnimal<Lamb>, true},
        {u"sheep", &RemovePreviewAnimal<Sheep>, false},
        {u"brownsheep", &RemovePreviewAnimal<Sheep>, true},
        {u"goatkid", &RemovePreviewAnimal<GoatKid>, true},
        {u"whitegoatkid", &RemovePreviewAnimal<GoatKid>, false},
        {u"goat", &RemovePreviewAnimal<Goat>, true},
        {u"whitegoat", &RemovePreviewAnimal<Goat>, false},
        {u"calf", &RemovePreviewAnimal<Calf>, false},
        {u"browncalf", &RemovePreviewAnimal<Calf>, true},
        {u"cow", &RemovePreviewAnimal<Cow>, false},
        {u"browncow", &RemovePreviewAnimal<Cow>, true},
    };
    for (const Kind& kind : kKinds)
        if (id == kind.id)
            return kind.remove(preview, kind.brown);
    return false;
}

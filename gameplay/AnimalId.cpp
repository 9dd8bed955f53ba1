// The young and adult animal ids.
#include "gameplay/AnimalId.h"

namespace
{

struct AnimalIdPair
{
    const char16_t* young;
    const char16_t* adult;
};

// Both columns must be in upper case, because the searches compare them with an upper-cased id and
// a lower-case letter here would never match.
constexpr AnimalIdPair kAnimalIdPairs[] = {
    {u"GOSLING", u"GOOSE"},          {u"CHICKEN", u"HEN"},
    {u"TURKEYKID", u"TURKEY"},       {u"LAMB", u"SHEEP"},
    {u"BROWNLAMB", u"BROWNSHEEP"},   {u"GOATKID", u"GOAT"},
    {u"WHITEGOATKID", u"WHITEGOAT"}, {u"CALF", u"COW"},
    {u"BROWNCALF", u"BROWNCOW"},
};

} // namespace

String GetAdultAnimalId(const String& id)
{
    String upper = ToUpper(id);
    for (const AnimalIdPair& pair : kAnimalIdPairs)
    {
        if (upper == pair.young)
            return pair.adult;
    }
    // An adult id ends here too: "sheep" matches no young word and returns as "SHEEP".
    return upper;
}

String GetYoungAnimalId(const String& id)
{
    String upper = ToUpper(id);
    for (const AnimalIdPair& pair : kAnimalIdPairs)
    {
        // Only the adult column is compared, so "Hen" gives "CHICKEN".
        if (upper == pair.adult)
            return pair.young;
    }
    return upper;
}

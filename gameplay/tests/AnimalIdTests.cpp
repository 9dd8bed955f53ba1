// Animal ids: every young and adult pair both ways, in any letter case; any other text comes
// back upper-cased.
#include "gameplay/AnimalId.h"

#include <gtest/gtest.h>

namespace
{

// Runs a table of nine young and adult pairs through both translations, in upper and in lower
// case, and checks that an id already of the wanted age keeps it. A second list holds texts
// outside the table, whose expected value comes from ToUpper.
TEST(AnimalIdTest, YoungAndAdultIdsTranslateBothWays)
{
    struct Pair
    {
        const char16_t* young;
        const char16_t* adult;
    } pairs[] = {
        {u"GOSLING", u"GOOSE"},          {u"CHICKEN", u"HEN"},
        {u"TURKEYKID", u"TURKEY"},       {u"LAMB", u"SHEEP"},
        {u"BROWNLAMB", u"BROWNSHEEP"},   {u"GOATKID", u"GOAT"},
        {u"WHITEGOATKID", u"WHITEGOAT"}, {u"CALF", u"COW"},
        {u"BROWNCALF", u"BROWNCOW"},
    };
    for (const Pair& p : pairs)
    {
        EXPECT_EQ(GetAdultAnimalId(p.young), p.adult);
        EXPECT_EQ(GetAdultAnimalId(ToLower(p.young)), p.adult);
        EXPECT_EQ(GetAdultAnimalId(p.adult), p.adult);
        EXPECT_EQ(GetYoungAnimalId(p.adult), p.young);
        EXPECT_EQ(GetYoungAnimalId(ToLower(p.adult)), p.young);
        EXPECT_EQ(GetYoungAnimalId(p.young), p.young);
    }
    EXPECT_EQ(GetAdultAnimalId(u"Gosling"), u"GOOSE");
    // "lambs" and " lamb" show that the whole text must match: neither a plural nor a leading
    // space is forgiven, so they give "LAMBS" and " LAMB", not an id from the table.
    for (const char16_t* other : {u"", u"bakery", u"Pig", u"lambs", u" lamb"})
    {
        EXPECT_EQ(GetAdultAnimalId(other), ToUpper(other));
        EXPECT_EQ(GetYoungAnimalId(other), ToUpper(other));
    }
}

} // namespace

// The string table: filing entries by their ids, the numbered and market texts, placement
// numbers, the fallback text, the language entry with its locale, and damaged files.
#include "game/data/StringTable.h"
#include "game/data/TextLocale.h"
#include "game/data/tests/support/SaveFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace
{

// Checks StringTable by reading strings.xml files written for each test, and checks the functions
// that turn a language name into a locale. Table puts a valid LANGUAGE entry in front of the given
// entries, because reading a whole file whose first entry is anything else ends the process. Tests
// that need a damaged file or a wrong language write the file themselves. Reading the language
// also changes the process's locale, a state shared by all the tests.
class StringTableTest : public GameDataTesting::SaveFolderTest
{
protected:
    // A table that reads its language sets LC_CTYPE for the whole process; setting it back keeps
    // one test's locale from reaching the next.
    ~StringTableTest() override { std::setlocale(LC_CTYPE, "C"); }

    // A table read from a file holding the language entry and then the given entries.
    StringTable Table(const std::string& entries, const std::string& declaration = "")
    {
        temp.Write("strings.xml", declaration + "<strings>\n<string id=\"LANGUAGE\" text=\"English\"/>\n" +
                                      entries + "</strings>\n");
        return StringTable(temp.Str() + "strings.xml");
    }
};

TEST_F(StringTableTest, IdsMatchInAnyLetterCase)
{
    StringTable table = Table("<string id=\"level complete\" text=\"LEVEL COMPLETE\" x=\"3\"/>\n"
                              "<STRING ID=\"Exit Confirm\" TEXT=\"Quit?\"/>\n");
    // The file spells this id in lower case, yet the record's id comes back in upper case: ids are
    // stored that way, and the key asked for is brought to the same form. The text keeps its own
    // letter case.
    for (const char16_t* key : {u"LEVEL COMPLETE", u"level complete", u"Level Complete"})
    {
        const TextRecord& record = table.Get(key);
        EXPECT_EQ(record.text, u"LEVEL COMPLETE");
        EXPECT_EQ(record.id, u"LEVEL COMPLETE");
        EXPECT_EQ(record.x, 3);
    }
    EXPECT_EQ(table.Get(u"exit confirm").text, u"Quit?");
    EXPECT_EQ(table.Get(u"language").text, u"English") << "the language entry is an ordinary key too";
    EXPECT_FALSE(table.HasFailed());
}

TEST_F(StringTableTest, AbsentKeysGiveTheFallback)
{
    StringTable table = Table("");
    const TextRecord& missing = table.Get(u"NO SUCH TEXT");
    EXPECT_EQ(missing.text, u"ERROR");
    EXPECT_TRUE(missing.id.empty());
    EXPECT_EQ(missing.x, 0);
    EXPECT_EQ(missing.y, 0);
    EXPECT_EQ(missing.size, 0);
    // Comparing addresses shows that the numbered lookups return the very same fallback record as
    // Get, not merely an equal one. Market lookups return a pair of records, so those are compared
    // by text.
    EXPECT_EQ(&table.GetBriefing(3), &missing);
    EXPECT_EQ(&table.GetHelp(-1), &missing);
    EXPECT_EQ(&table.GetHint(0), &missing);
    EXPECT_EQ(table.GetMarket(u"hoe").name.text, u"ERROR");
    EXPECT_EQ(table.GetMarket(u"hoe").description.text, u"ERROR");
}

TEST_F(StringTableTest, NumberedAndMarketEntries)
{
    // The rest of a numbered id is read as a whole number: "07" files under 7, "-2" is allowed and
    // nothing at all counts as 0, while "7a" is refused because of its trailing letter. Market ids
    // carry the item's name in the middle and NAME or DESCRIPTION at the end.
    StringTable table = Table("<string id=\"BRIEFING 07\" text=\"seventh\"/>\n"
                              "<string id=\"Briefing 7a\" text=\"dropped\"/>\n"
                              "<string id=\"HELP -2\" text=\"minus two\"/>\n"
                              "<string id=\"HINT \" text=\"number nought\"/>\n"
                              "<string id=\"hint 12\" text=\"twelve\"/>\n"
                              "<string id=\"MARKET HOE\" text=\"not stored\"/>\n"
                              "<string id=\"MARKET GLOVES NAME\" text=\"Gloves\"/>\n"
                              "<string id=\"market gloves description\" text=\"Warm hands\" y=\"4\"/>\n"
                              "<string id=\"MARKET HOE NAME\" text=\"Hoe\"/>\n");
    EXPECT_EQ(table.GetBriefing(7).text, u"seventh");
    // The record keeps its id as spelled, with the leading zero, although it is filed under the
    // number 7.
    EXPECT_EQ(table.GetBriefing(7).id, u"BRIEFING 07");
    EXPECT_EQ(table.Get(u"BRIEFING 7A").text, u"ERROR") << "a bad number drops the entry";
    EXPECT_EQ(table.GetHelp(-2).text, u"minus two");
    EXPECT_EQ(table.GetHint(0).text, u"number nought");
    EXPECT_EQ(table.GetHint(12).text, u"twelve");

    EXPECT_EQ(table.GetMarket(u"gloves").name.text, u"Gloves");
    EXPECT_EQ(table.GetMarket(u"Gloves").description.text, u"Warm hands");
    EXPECT_EQ(table.GetMarket(u"GLOVES").description.y, 4);
    EXPECT_EQ(table.GetMarket(u"GLOVES").description.id, u"MARKET GLOVES DESCRIPTION");
    // An id without a suffix makes the item's pair with empty texts; a later name fills it in.
    EXPECT_EQ(table.GetMarket(u"hoe").name.text, u"Hoe");
    // Empty rather than "ERROR": the item has a pair, only no description. The fallback text
    // appears only for an item with no market entry at all.
    EXPECT_EQ(table.GetMarket(u"hoe").description.text, u"");
    EXPECT_EQ(table.Get(u"MARKET HOE").text, u"ERROR");
}

TEST_F(StringTableTest, TextsPlacementsAndRepeatedIds)
{
    // Placement numbers are read as decimals and rounded to the nearest whole number, with halves
    // going down: 2.5 gives 2 and -2.5 gives -3. A comma works as the decimal point, so "2,6"
    // gives 3. Reading stops at the first character that does not fit, so "7px" gives 7 and "big"
    // gives 0.
    StringTable table = Table("<string id=\"QUOTE\" text=\"say *hello*\"/>\n"
                              "<string id=\"A\" x=\"2.5\" y=\"2,6\" size=\"big\"/>\n"
                              "<string id=\"B\" x=\"-2.5\" y=\"7px\" size=\"-1\"/>\n"
                              "<string id=\"C\" x=\"1e30\" y=\"-1e30\"/>\n"
                              "<string id=\"TWICE\" text=\"first\" x=\"5\" size=\"2\"/>\n"
                              "<string id=\"twice\" text=\"second\"/>\n"
                              "<group><string id=\"DEEP\" text=\"ignored\"/></group>\n");
    // Asterisks in a text stand for double quotes, which would need an entity inside the
    // attribute.
    EXPECT_EQ(table.Get(u"quote").text, u"say \"hello\"");
    EXPECT_EQ(table.Get(u"A").x, 2);
    EXPECT_EQ(table.Get(u"A").y, 3);
    EXPECT_EQ(table.Get(u"A").size, 0);
    EXPECT_EQ(table.Get(u"A").text, u"");
    EXPECT_EQ(table.Get(u"B").x, -3);
    EXPECT_EQ(table.Get(u"B").y, 7);
    EXPECT_EQ(table.Get(u"B").size, -1);
    EXPECT_EQ(table.Get(u"C").x, 2147483647) << "held within the 32-bit range";
    // Written as a subtraction because 2147483648 does not fit in an int, so negating that literal
    // would give a wider type.
    EXPECT_EQ(table.Get(u"C").y, -2147483647 - 1);
    // The second entry has no x or size, and the 5 and 2 of the first are not carried over.
    const TextRecord& twice = table.Get(u"TWICE");
    EXPECT_EQ(twice.text, u"second");
    EXPECT_EQ(twice.x, 0) << "the later entry replaces the whole record";
    EXPECT_EQ(twice.size, 0);
    // Only entries directly inside the root are read, so the one inside the group is absent.
    EXPECT_EQ(table.Get(u"DEEP").text, u"ERROR");
}

TEST_F(StringTableTest, TheDeclarationChoosesUtf8)
{
    // The id is a lower-case Cyrillic word of seven letters, each two bytes long in UTF-8, so the
    // test depends both on decoding the bytes and on upper-casing beyond ASCII.
    const std::string entries = "<string id=\"\xd1\x83\xd1\x80\xd0\xbe\xd0\xb2\xd0\xb5\xd0\xbd\xd1\x8c\" "
                                "text=\"\xc3\x89t\xc3\xa9\"/>\n";
    StringTable utf8 = Table(entries, "<?xml version=\"1.0\" ENCODING=\"UTF-8\"?>\n");
    // Upper-casing works for every language the table holds, whatever the locale.
    EXPECT_EQ(utf8.Get(u"\u0423\u0420\u041e\u0412\u0415\u041d\u042c").text, u"\u00c9t\u00e9");
    EXPECT_EQ(utf8.Get(u"\u0443\u0440\u043e\u0432\u0435\u043d\u044c").id,
              u"\u0423\u0420\u041e\u0412\u0415\u041d\u042c");

    // Single quotes name no encoding: the bytes are read one by one.
    StringTable bytes = Table(entries, "<?xml version='1.0' encoding='utf-8'?>\n");
    // Read byte by byte, the seven letters become fourteen characters, so the id stored no longer
    // matches the key.
    EXPECT_EQ(bytes.Get(u"\u0423\u0420\u041e\u0412\u0415\u041d\u042c").text, u"ERROR");
}

TEST_F(StringTableTest, MissingAndDamagedFiles)
{
    const StringTable unread;
    EXPECT_FALSE(unread.HasFailed()) << "a table that read nothing yet";
    EXPECT_EQ(unread.Get(u"LANGUAGE").text, u"ERROR");

    // A file that cannot be opened leaves a failed but usable table; the process ends only when a
    // file was read whole and names no valid language.
    StringTable missing(temp.Str() + "none.xml");
    EXPECT_TRUE(missing.HasFailed());
    EXPECT_EQ(missing.GetProblem().file, temp.Str() + "none.xml");
    EXPECT_EQ(missing.GetProblem().error, WidenString("Unable to open file " + temp.Str() + "none.xml"));
    EXPECT_TRUE(missing.GetLocale().empty()) << "the locale is left alone";
    EXPECT_EQ(missing.Get(u"LANGUAGE").text, u"ERROR");

    debugOutput.clear();
    temp.Write("strings.xml",
               "<strings><string id=\"LANGUAGE\" text=\"English\"/><string id=\"A\" text=\"a\"/>"
               "<string id=\"B\" text=\"b\"</strings>");
    StringTable damaged(temp.Str() + "strings.xml");
    EXPECT_TRUE(damaged.HasFailed());
    EXPECT_EQ(damaged.Get(u"A").text, u"a");
    EXPECT_EQ(damaged.Get(u"B").text, u"ERROR");
    EXPECT_NE(debugOutput.find("could not be read whole"), std::string::npos) << debugOutput;
    EXPECT_EQ(damaged.GetProblem().error, u"Unexpected '<'");
    EXPECT_EQ(damaged.GetProblem().line, 1);
}

TEST_F(StringTableTest, TheLanguageEntrySetsAUtf8Locale)
{
    StringTable table = Table("");
    std::string locale = table.GetLocale();
    // Which of the three is chosen depends on the locales installed on the machine, so each of
    // them is accepted.
    EXPECT_TRUE(locale == "en_US.UTF-8" || locale == "en_US.utf8" || locale == "C.UTF-8") << locale;
    // With a null name setlocale only reports the current locale and changes nothing.
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), locale);
}

using StringTableDeathTest = StringTableTest;

TEST_F(StringTableDeathTest, TheFirstEntryMustNameTheLanguage)
{
    // The table does hold a valid LANGUAGE entry here, but in second place, which is not enough.
    temp.Write("strings.xml",
               "<strings><string id=\"TITLE\" text=\"x\"/><string id=\"LANGUAGE\" text=\"English\"/>"
               "</strings>");
    // EXPECT_EXIT runs the constructor in a child process, so the exit does not end the test run;
    // the pattern is matched against what the child writes to its standard error.
    EXPECT_EXIT(StringTable(temp.Str() + "strings.xml"), ::testing::ExitedWithCode(1),
                "\\[Language error\\] string.xml must contains language information");
    temp.Write("strings.xml", "<strings><string id=\"LANGUAGE\" text=\"Klingon\"/></strings>");
    EXPECT_EXIT(StringTable(temp.Str() + "strings.xml"), ::testing::ExitedWithCode(1),
                "\\[Language error\\] Language information is invalid");
    // A file that reads whole with no entry at all names no language either.
    for (const char* empty : {"", "<strings></strings>", "<?xml version=\"1.0\"?>\n<strings/>\n"})
    {
        // An empty file, a root without children and a self-closing root all read without an
        // error, so they end the process instead of giving a failed table.
        temp.Write("strings.xml", empty);
        EXPECT_EXIT(StringTable(temp.Str() + "strings.xml"), ::testing::ExitedWithCode(1),
                    "\\[Language error\\] string.xml must contains language information")
            << empty;
    }
}

TEST(TextLocaleTest, LanguagesBecomeUtf8Locales)
{
    using Candidates = std::vector<std::string>;
    struct Case
    {
        const char* language;
        // Compared element by element, so the order counts as well. A name with a region keeps
        // that region first: pt_BR gives its own two spellings, then those of pt_PT, then C.UTF-8.
        // An empty list means an unknown language, while "" and "C" still give C.UTF-8.
        Candidates candidates;
    } cases[] = {
        {"English", {"en_US.UTF-8", "en_US.utf8", "C.UTF-8"}},
        {"russian", {"ru_RU.UTF-8", "ru_RU.utf8", "C.UTF-8"}},
        {"Russian_Russia.1251", {"ru_RU.UTF-8", "ru_RU.utf8", "C.UTF-8"}},
        {"deu", {"de_DE.UTF-8", "de_DE.utf8", "C.UTF-8"}},
        {" French ", {"fr_FR.UTF-8", "fr_FR.utf8", "C.UTF-8"}},
        {"pt_BR.UTF-8", {"pt_BR.UTF-8", "pt_BR.utf8", "pt_PT.UTF-8", "pt_PT.utf8", "C.UTF-8"}},
        {"de", {"de_DE.UTF-8", "de_DE.utf8", "C.UTF-8"}},
        {"C", {"C.UTF-8"}},
        {"", {"C.UTF-8"}},
        {"Klingon", {}},
        {"xx_YY", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8LocaleCandidates(c.language), c.candidates) << c.language;

    // Returns the name of the locale it set, or an empty string when the language is unknown.
    std::string set = SetLanguageLocale("Russian");
    EXPECT_TRUE(set == "ru_RU.UTF-8" || set == "ru_RU.utf8" || set == "C.UTF-8") << set;
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), set);
    EXPECT_EQ(SetLanguageLocale("Klingon"), "");
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), set) << "an unknown language changes nothing";
    // This test has no fixture to restore the locale for it, so it does so itself.
    std::setlocale(LC_CTYPE, "C");
}

} // namespace

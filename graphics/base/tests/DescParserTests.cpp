// The description-language reader: commands, comments and lines, splitting into values and
// lists, the error texts, defines and the conversions, and the file encodings.
#include "framework/app/VeskAppBase.h"
#include "graphics/base/DescParser.h"
#include "platform/window/MessageBox.h"
#include "testing/TempFolder.h"
#include "testing/TextBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Vesk::DataElement;
using Vesk::DescParser;
using Vesk::ListDataElement;
using Vesk::SingleDataElement;
using Vesk::WString;

// Records each command as text with its line; "Define name value" stores a define, and a
// command "Fail" fails.
class RecordingParser : public DescParser
{
public:
    // HandleCommand stores heap copies in the define map, so they are freed here together with the
    // parser that made them.
    ~RecordingParser() override
    {
        for (auto& [name, element] : mDefineMap)
            delete element;
    }

    bool HandleCommand(const ListDataElement& params) override
    {
        commands.push_back(Vesk::WStringToString(DataElementToString(&params)) + " @" +
                           std::to_string(mCurrentLineNum));
        // Copied out during the command so that ReadsEveryEncodingAlike can compare it once
        // loading is over.
        characterCount = mCharacterCount;
        const auto& items = params.mElementVector;
        const WString word = static_cast<const SingleDataElement*>(items[0])->mString;
        if (word == u"Fail")
            return false;
        if (word == u"Define" && items.size() == 3)
        {
            // Defines are keyed in upper case, which is what lets "WIDTH" and "width" find the
            // same entry.
            WString name = Vesk::StringToUpper(static_cast<const SingleDataElement*>(items[1])->mString);
            // A list is resolved when it is defined, as the font reader does.
            DataElement* value = items[2]->Duplicate();
            if (value->mIsList)
            {
                // With Width defined as 12, (1 2 Width) is stored as (1 2 12). The unresolved copy
                // is freed as soon as the new list has been filled from it.
                ListDataElement* resolved = new ListDataElement;
                GetValues(*static_cast<ListDataElement*>(value), *resolved);
                delete value;
                value = resolved;
            }
            // For a new name, operator[] first creates a null entry, and deleting null does
            // nothing. For a name defined before, this frees the old element before the new one
            // takes its place.
            delete mDefineMap[name];
            mDefineMap[name] = value;
        }
        return true;
    }

    // Splits one command's text as loading would.
    bool Split(const std::string& text, ListDataElement& list)
    {
        std::size_t pos = 0;
        return ParseToList(Vesk::StringToWString(text), list, false, pos);
    }

    const std::string& ErrorText() const { return mError; }

    // Grows over successive loads of the same parser, so a test that loads several files clears it
    // in between.
    std::vector<std::string> commands;
    int characterCount = 0;
};

std::string Text(const DataElement& element)
{
    return Vesk::WStringToString(DescParser::DataElementToString(&element));
}

class DescParserTest : public ::testing::Test
{
protected:
    // Each call writes a file of its own (desc0.txt, desc1.txt and so on) but loads it into the
    // one parser, so defines and recorded commands carry over from load to load.
    bool Load(const std::string& bytes)
    {
        return mParser.LoadDescriptor(
            mFolder.Write("desc" + std::to_string(mCount++) + ".txt", bytes).string());
    }

    Testing::TempFolder mFolder;
    RecordingParser mParser;
    int mCount = 0;
};

using Lines = std::vector<std::string>;

TEST_F(DescParserTest, CollectsCommandsAcrossLinesAndComments)
{
    // Comment lines, blank lines and lone semicolons load successfully and produce no command.
    ASSERT_TRUE(Load("# a comment\n\n;;\n  ; \n"));
    EXPECT_TRUE(mParser.commands.empty());

    ASSERT_TRUE(Load("First a,\n  b\n  # an indented comment\n  c;\r\n"
                     "Second x#y 'q;uo\"te' \"it's\";\n"
                     "\n   Third (1 2) 'esc\\'aped'\n"));
    EXPECT_EQ(mParser.commands, (Lines{"(First, a, b, c) @1", "(Second, x#y, 'q;uo\"te', \"it's\") @5",
                                       "(Third, (1, 2), 'esc'aped') @7"}));
}

TEST_F(DescParserTest, SplitsValuesAndLists)
{
    // Commas and blanks separate values equally, so the inner list (d e) comes back as (d, e).
    // Split keeps the quotes; it is GetValues that removes them.
    ListDataElement list;
    ASSERT_TRUE(mParser.Split("a, 'b c', ( d e )", list));
    EXPECT_EQ(Text(list), "(a, 'b c', (d, e))");
    // Names resolve to their defines, quoted values lose their quotes.
    ASSERT_TRUE(Load("Define a 1; Define d 2; Define e x;"));
    // The name e gives x, and x is accepted although it is no define itself: the text a define
    // holds is not looked up again.
    ListDataElement resolved;
    ASSERT_TRUE(mParser.GetValues(list, resolved)) << mParser.ErrorText();
    EXPECT_EQ(Text(resolved), "(1, b c, (2, x))");
}

TEST_F(DescParserTest, FailingCommandStopsLoadingWithItsError)
{
    struct Case
    {
        std::string text;
        std::string error;
    };
    // A list may not touch the word before it, which is why f(x) fails while "Third (1 2)" in the
    // first test is accepted. "Fail" is stopped by the handler, which sets no error; since the
    // parser is shared by the cases, its empty text also shows that the error of the case before
    // is gone.
    const Case cases[] = {
        {"Cmd f(x);", "Unexpected List Start"},
        {"Cmd );", "Unexpected List End"},
        {"Cmd \"open;", "Unterminated Double Quotes"},
        {"Cmd 'open;", "Unterminated Single Quotes"},
        {"Cmd (a (b);", "Unterminated List"},
        {"(a) b;", "Missing Command"},
        {"Fail;", ""},
    };
    for (const Case& c : cases)
    {
        mParser.commands.clear();
        // The second line holds a valid command, which would be recorded if loading went on after
        // the failure.
        EXPECT_FALSE(Load(c.text + "\nLater;")) << c.text;
        EXPECT_EQ(mParser.ErrorText(), c.error) << c.text;
        // Nothing after the failing command runs.
        for (const std::string& command : mParser.commands)
            EXPECT_EQ(command.find("Later"), std::string::npos) << c.text;
    }
    // A file that does not exist fails the load as well, but leaves the error text empty.
    EXPECT_FALSE(mParser.LoadDescriptor(mFolder.Str() + "missing.txt"));
    EXPECT_EQ(mParser.ErrorText(), "");
}

TEST_F(DescParserTest, FailingCommandIsShownInTheFatalErrorPopup)
{
    Vesk::VeskAppBase app;
    // The record of shown boxes is not tied to this test's objects, so it is emptied before and
    // after to keep the count of one exact.
    Platform::ClearShownMessageBoxes();
    EXPECT_FALSE(Load("Good;\n  Cmd f(x)\n  more;\nLater;"));
    ASSERT_EQ(Platform::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(Platform::ShownMessageBoxes()[0].caption, "FATAL ERROR");
    // The popup shows the whole failing command, also the line after the point of failure, without
    // the indentation of its lines and without the semicolon. Good and Later do not appear in it.
    EXPECT_EQ(Platform::ShownMessageBoxes()[0].text, "Cmd f(x)\nmore");
    Platform::ClearShownMessageBoxes();
}

TEST_F(DescParserTest, ResolvesDefinesIgnoringCase)
{
    // Width must be defined before Sizes, because the recording parser resolves a list when it is
    // defined. The doubled quote in 'it''s' stands for one quote character.
    ASSERT_TRUE(Load("Define Width 12; Define Sizes (1 2 Width); Define Name 'it''s';"));
    ListDataElement list;
    ASSERT_TRUE(mParser.Split("WIDTH width sizes -3 \"q\" undefined", list));
    const auto& items = list.mElementVector;

    ListDataElement resolved;
    // One unknown name is enough to fail the whole list, even though the names before it resolve.
    EXPECT_FALSE(mParser.GetValues(list, resolved));
    EXPECT_EQ(mParser.ErrorText(), "Unable to Dereference \"undefined\"");

    WString text;
    EXPECT_TRUE(mParser.DataToString(items[0], text));
    EXPECT_EQ(text, u"12");
    // An undefined name is taken as literal text.
    EXPECT_TRUE(mParser.DataToString(items[5], text));
    EXPECT_EQ(text, u"undefined");
    // The name sizes stands for a list, and a list does not convert to a single string.
    EXPECT_FALSE(mParser.DataToString(items[2], text));
    ListDataElement name;
    ASSERT_TRUE(mParser.Split("name", name));
    EXPECT_TRUE(mParser.DataToString(name.mElementVector[0], text));
    EXPECT_EQ(text, u"it's");

    std::vector<int> ints;
    // The element is a name, not a list: it is looked up first and the list it stands for is
    // converted.
    EXPECT_TRUE(mParser.DataToIntVector(items[2], ints));
    EXPECT_EQ(ints, (std::vector<int>{1, 2, 12}));
    ListDataElement literal;
    // Hexadecimal and negative numbers are read as such, and a name inside a literal list is
    // looked up too: 0x10 gives 16 and width gives 12.
    ASSERT_TRUE(mParser.Split("(0x10 -4 width)", literal));
    EXPECT_TRUE(mParser.DataToIntVector(literal.mElementVector[0], ints));
    EXPECT_EQ(ints, (std::vector<int>{16, -4, 12}));
    ListDataElement mixed;
    ASSERT_TRUE(mParser.Split("(1.5 -2.25 1e3)", mixed));
    std::vector<double> doubles;
    // The conversion stops at 1e3, which it does not accept, and the two values read before it
    // stay in the output.
    EXPECT_FALSE(mParser.DataToDoubleVector(mixed.mElementVector[0], doubles));
    EXPECT_EQ(doubles, (std::vector<double>{1.5, -2.25}));
    // A name that stands for a single value is not taken as a list of one.
    EXPECT_FALSE(mParser.DataToIntVector(items[0], ints));

    std::vector<WString> strings;
    EXPECT_FALSE(mParser.DataToStringVector(items[5], strings));
    EXPECT_EQ(mParser.ErrorText(), "Unable to Dereference \"undefined\"");
    ListDataElement nested;
    ASSERT_TRUE(mParser.Split("(1 (2))", nested));
    // The inner list cannot become a string. Unlike the doubles above, the output is left empty
    // although the 1 before it would convert.
    EXPECT_FALSE(mParser.DataToStringVector(nested.mElementVector[0], strings));
    EXPECT_TRUE(strings.empty());

    ListDataElement copied;
    EXPECT_TRUE(mParser.DataToList(items[2], copied));
    EXPECT_EQ(Text(copied), "(1, 2, 12)");
    // DataToList likewise needs a name that stands for a list; width stands for the single value
    // 12.
    EXPECT_FALSE(mParser.DataToList(items[0], copied));
}

TEST(DescParserQuotes, UnquoteAndImmediates)
{
    EXPECT_EQ(DescParser::Unquote(u"'it''s'"), u"it's");
    EXPECT_EQ(DescParser::Unquote(u"\"a b\""), u"a b");
    EXPECT_EQ(DescParser::Unquote(u"plain"), u"plain");
    // The first character decides: a digit, a sign or a quote makes a value immediate, so "-x" and
    // "+" count although neither is a number. A leading point does not, and neither does empty
    // text.
    for (const WString value : {u"1", u"-x", u"+", u"'q'", u"\"q\""})
        EXPECT_TRUE(DescParser::IsImmediate(value));
    for (const WString value : {u"", u"name", u".5"})
        EXPECT_FALSE(DescParser::IsImmediate(value));
}

// One description in each encoding reads the same commands; the mark is never a character.
TEST_F(DescParserTest, ReadsEveryEncodingAlike)
{
    const std::u16string text = u"Glyph '\u0416' \u00E9;\nNext 1;";
    auto utf16 = [&](bool bigEndian) { return Testing::Utf16Bytes(text, bigEndian); };
    // The recorded text is UTF-8, so U+0416 appears as the bytes D0 96 and U+00E9 as C3 A9,
    // whatever the encoding of the file was.
    const Lines expected = {"(Glyph, '\xD0\x96', \xC3\xA9) @1", "(Next, 1) @2"};
    struct Case
    {
        std::string bytes;
        int characterCount;
    };
    const Case cases[] = {
        {utf16(true), 65536},
        {utf16(false), 65536},
        {"\xEF\xBB\xBF" + Vesk::WStringToString(text), 65536},
    };
    for (const Case& c : cases)
    {
        mParser.commands.clear();
        EXPECT_TRUE(Load(c.bytes));
        EXPECT_EQ(mParser.commands, expected);
        EXPECT_EQ(mParser.characterCount, c.characterCount);
    }
    mParser.commands.clear();
    // Without a mark each byte is one character: E9 becomes U+00E9, and the character count is 256
    // instead of 65536.
    EXPECT_TRUE(Load("Glyph \xE9;"));
    EXPECT_EQ(mParser.commands, (Lines{"(Glyph, \xC3\xA9) @1"}));
    EXPECT_EQ(mParser.characterCount, 256);

    // Bad bytes end the command they fall in; reading goes on after them.
    mParser.commands.clear();
    // FF cannot occur in UTF-8, so it splits "One ab" into two commands. The literal is split
    // after \xFF because a hexadecimal escape takes every hex digit that follows, and the b would
    // become part of it.
    EXPECT_TRUE(Load("\xEF\xBB\xBF"
                     "One a\xFF"
                     "b;Two;"));
    EXPECT_EQ(mParser.commands, (Lines{"(One, a) @1", "(b) @1", "(Two) @1"}));
}

} // namespace

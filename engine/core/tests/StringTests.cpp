// The engine's string helpers and text-to-value conversions.
#include "engine/core/String.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace
{

// Runs f and reports whether it raised the engine's failure signal (an integer 0).
template <class F> bool RaisesEngineFailure(F f)
{
    try
    {
        f();
    }
    catch (int code)
    {
        // Another integer does not count as the signal, and an exception of another type is not
        // caught here, so it still fails the calling test.
        return code == 0;
    }
    return false;
}

TEST(StringTest, NumbersToText)
{
    struct Case
    {
        int value;
        const char16_t* text;
    } cases[] = {{-45, u"-45"},
                 {0, u"0"},
                 {1000000, u"1000000"},
                 {7, u"7"},
                 {std::numeric_limits<int>::max(), u"2147483647"},
                 {std::numeric_limits<int>::min(), u"-2147483648"}};
    for (const Case& c : cases)
        EXPECT_EQ(IntToString(c.value), c.text) << c.value;

    // The expected texts show the stored float, not the literal: 0.1f is a little above 0.1, and
    // 123456789 has no float of its own, so its nearest neighbour 123456792 is printed.
    struct FloatCase
    {
        float value;
        const char16_t* text;
    } floats[] = {{100.0f, u"100"},   {0.25f, u"0.25"}, {0.1f, u"0.1000000015"},     {1.5f, u"1.5"},
                  {-2.75f, u"-2.75"}, {0.0f, u"0"},     {123456789.0f, u"123456792"}};
    for (const FloatCase& c : floats)
        EXPECT_EQ(FloatToString(c.value), c.text) << c.value;

    EXPECT_EQ(BoolToString(true), u"true");
    EXPECT_EQ(BoolToString(false), u"false");
}

// An empty text and a lone minus read as 0, while a plus sign, white space or a digit outside
// ASCII is refused. Leading zeros do not count towards the size, so a long text can still hold 42.
TEST(StringTest, StringToIntReadsSignAndDigitsOnly)
{
    struct Case
    {
        const char16_t* text;
        std::int64_t value;
    } cases[] = {{u"-12", -12},
                 {u"007", 7},
                 {u"", 0},
                 {u"-", 0},
                 {u"2147483647", 2147483647},
                 {u"-2147483648", -2147483648LL},
                 {u"000000000000000000042", 42}};
    for (const Case& c : cases)
        EXPECT_EQ(StringToInt(c.text), c.value) << std::u16string(c.text).size();

    // Malformed texts and values that do not fit 32 bits are refused, never wrapped.
    for (const char16_t* bad : {u" 1", u"+1", u"1.5", u"1 ", u"--1", u"1-", u"12a", u"\u0662", u"\u00b2",
                                u"2147483648", u"-2147483649", u"99999999999999999999999"})
        EXPECT_TRUE(RaisesEngineFailure([&] { StringToInt(bad); })) << NarrowString(bad);
}

// Comma and point both serve as the decimal mark, so "1,000,5" reads as 1.000 and stops at the
// second comma. An exponent without digits is dropped (2e+ gives 2), 0x10 stops after its first 0,
// and a number too large or too small for a double gives 0.
TEST(StringTest, StringToDoubleReadsTheLongestNumber)
{
    struct Case
    {
        const char16_t* text;
        double value;
    } cases[] = {{u"3,25", 3.25}, {u"1,000,5", 1.0}, {u"letters", 0.0}, {u"2.5abc", 2.5}, {u"  -1.5", -1.5},
                 {u"+4", 4.0},    {u".5", 0.5},      {u"5.", 5.0},      {u"1e3", 1000.0}, {u"1E-2", 0.01},
                 {u"2e", 2.0},    {u"2e+", 2.0},     {u"", 0.0},        {u".", 0.0},      {u"-", 0.0},
                 {u"inf", 0.0},   {u"0x10", 0.0},    {u"1e999", 0.0},   {u"-1e999", 0.0}, {u"1e-999", 0.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(StringToDouble(c.text), c.value) << NarrowString(c.text);

    EXPECT_FLOAT_EQ(StringToFloat(u"0,75"), 0.75f);
    // Within a double but beyond a float: refused rather than turned into infinity.
    EXPECT_EQ(StringToFloat(u"1e39"), 0.0f);
    // A value just under the float limit of about 3.4e38 must still pass.
    EXPECT_EQ(StringToFloat(u"3e38"), 3e38f);
}

// Letter case is ignored but nothing is trimmed, and 01 is refused although StringToInt takes
// leading zeros.
TEST(StringTest, StringToBoolKnowsFourWords)
{
    EXPECT_TRUE(StringToBool(u"TRUE"));
    EXPECT_TRUE(StringToBool(u"1"));
    EXPECT_FALSE(StringToBool(u"False"));
    EXPECT_FALSE(StringToBool(u"0"));
    for (const char16_t* bad : {u" true", u"yes", u"", u"01", u"true "})
        EXPECT_TRUE(RaisesEngineFailure([&] { StringToBool(bad); })) << NarrowString(bad);
}

// An empty affix matches, and one longer than the text simply gives false.
TEST(StringTest, PrefixAndSuffix)
{
    EXPECT_TRUE(StartsWith(u"Animation", u""));
    EXPECT_TRUE(EndsWith(u"Animation", u""));
    EXPECT_TRUE(StartsWith(u"Animation", u"Anim"));
    EXPECT_FALSE(StartsWith(u"Animation", u"anim"));
    EXPECT_TRUE(EndsWith(u"Animation", u"tion"));
    EXPECT_FALSE(EndsWith(u"ion", u"Animation"));
    EXPECT_FALSE(StartsWith(u"An", u"Animation"));
}

TEST(StringTest, CaseMappingCoversLatinGreekAndCyrillic)
{
    struct Case
    {
        const char16_t* upper;
        const char16_t* lower;
    } pairs[] = {{u"ABCXYZ", u"abcxyz"},
                 {u"\u00c0\u00c9\u00de", u"\u00e0\u00e9\u00fe"},              // Latin-1
                 {u"\u0100\u0141\u017d", u"\u0101\u0142\u017e"},              // Latin Extended-A
                 {u"\u0391\u03a9\u0386", u"\u03b1\u03c9\u03ac"},              // Greek
                 {u"\u0410\u042f\u0401\u0490", u"\u0430\u044f\u0451\u0491"}}; // Cyrillic
    for (const Case& c : pairs)
    {
        EXPECT_EQ(ToLower(c.upper), c.lower) << NarrowString(c.upper);
        EXPECT_EQ(ToUpper(c.lower), c.upper) << NarrowString(c.lower);
    }
    // Digits, punctuation, the signs between the letters, letters without a case partner and
    // surrogates stay as they are.
    const String unchanged = u"09 @[`{\u00d7\u00f7\u00df\u00b5\u0138\u4e2d\U0001F600";
    // The multiplication and division signs stand 0x20 apart, just like the letter pairs around
    // them, so a plain offset over the whole Latin-1 block would turn one into the other.
    EXPECT_EQ(ToLower(unchanged), unchanged);
    EXPECT_EQ(ToUpper(unchanged), unchanged);
    // These capitals lie outside the regular offset: U+00FF pairs with U+0178 in another block,
    // and the final sigma shares U+03A3 with the ordinary one, so it cannot be mapped back.
    EXPECT_EQ(ToUpper(u"\u00ff\u03c2"), u"\u0178\u03a3");
}

TEST(StringTest, NarrowTextIsUtf8)
{
    struct Case
    {
        std::string narrow;
        String wide;
    } cases[] = {{"Hollowmere", u"Hollowmere"},
                 {"caf\xc3\xa9", u"caf\u00e9"},
                 {"\xd0\x9c\xd0\xb0", u"\u041c\u0430"},
                 {"\xf0\x9f\x98\x80", u"\U0001F600"},
                 {"", u""}};
    // Both directions are checked; U+1F600 takes four bytes in UTF-8 and a surrogate pair of two
    // units in the wide text.
    for (const Case& c : cases)
    {
        EXPECT_EQ(WidenString(c.narrow), c.wide) << c.narrow;
        EXPECT_EQ(NarrowString(c.wide), c.narrow) << c.narrow;
    }
    // Bytes that are no UTF-8 read as the characters of the same codes.
    EXPECT_EQ(WidenString("\x41\xe9"), String(u"\u0041\u00e9"));
    // C0 80 is an overlong form and ED A0 80 an encoded surrogate, both forbidden in UTF-8, so the
    // five bytes become five characters.
    EXPECT_EQ(WidenString("\xc0\x80\xed\xa0\x80"), String(u"\u00c0\u0080\u00ed\u00a0\u0080"));
    EXPECT_EQ(WidenString(static_cast<const char*>(nullptr)), String());
    // An unpaired surrogate cannot be written; it becomes the replacement character.
    EXPECT_EQ(NarrowString(String(1, char16_t(0xD800)) + u"x"), "\xef\xbf\xbdx");
}

// Minutes run on without hours, so 3600 gives 60:00; only the seconds are padded to two digits.
TEST(StringTest, MinutesAndSeconds)
{
    struct Case
    {
        int seconds;
        const char16_t* text;
    } cases[] = {{75, u"1:15"}, {5, u"0:05"}, {3600, u"60:00"}, {59, u"0:59"}, {60, u"1:00"}, {0, u"0:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatTimeMinSec(c.seconds), c.text) << c.seconds;
}

} // namespace

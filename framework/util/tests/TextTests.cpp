// Text helpers: width conversion, case, trimming, searching, numbers and XML entities.
#include "framework/util/Common.h"

#include <gtest/gtest.h>

using Vesk::WString;

TEST(TextConversion, WideningMapsEachByteToTheSameCodeUnit)
{
    // Bytes that are not valid UTF-8 keep the byte-to-code-unit rule.
    const std::string bytes = "A\xE9\xFF\x80z";
    WString wide = Vesk::StringToWString(bytes);
    // One unit for each byte: a UTF-8 decoder would reject or merge some of these bytes and change
    // the length.
    ASSERT_EQ(wide.size(), bytes.size());
    EXPECT_EQ(wide, (WString{u'A', 0xE9, 0xFF, 0x80, u'z'}));
    EXPECT_EQ(Vesk::StringToText(bytes), wide);
    // Text that is already 16 bits wide passes through unchanged, so callers can use the same
    // helper for both widths.
    EXPECT_EQ(Vesk::WStringToText(wide), wide);
}

TEST(TextConversion, NarrowingGivesUtf8AndFailsOnlyOnUnpairedSurrogates)
{
    struct Case
    {
        WString wide;
        std::string narrow;
    };
    // One unpaired half makes the whole result empty, not just its own place, so a failure looks
    // the same as empty input. These texts are built from numbers because a literal cannot name
    // half of a pair.
    const Case cases[] = {
        {u"Plain name", "Plain name"},       {u"", ""},
        {u"caf\u00E9", "caf\xC3\xA9"},       {u"\u20AC!", "\xE2\x82\xAC!"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"}, {WString{u'a', 0xD83D}, ""}, // high half at the end
        {WString{0xDE00, u'a'}, ""},                                      // low half alone
        {WString{0xD83D, u'a', 0xDE00}, ""},                              // halves apart
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Vesk::WStringToString(c.wide), c.narrow) << c.narrow;
        EXPECT_EQ(Vesk::TextToString(c.wide), c.narrow) << c.narrow;
    }
}

TEST(TextCase, UpperLowerTrimAndSearchUseTheCLocale)
{
    EXPECT_EQ(Vesk::StringToUpper(u"define Big_font 2!"), u"DEFINE BIG_FONT 2!");
    EXPECT_EQ(Vesk::StringToLower("Data\\IMAGES\\Foo.PNG"), "data\\images\\foo.png");
    // In the "C" locale bytes above 127 have no case.
    EXPECT_EQ(Vesk::StringToLower("\xC9T\xC9"), "\xC9t\xC9");

    struct TrimCase
    {
        const char* in;
        const char* out;
    };
    // Tabs, line ends, vertical tabs and form feeds count as space too. Space inside the text
    // stays, and text of nothing but space becomes empty.
    const TrimCase trims[] = {
        {"  a b  ", "a b"}, {"\t\r\n\v\fx\n", "x"}, {"   ", ""}, {"", ""}, {"x", "x"},
    };
    for (const TrimCase& c : trims)
        EXPECT_EQ(Vesk::Trim(c.in), c.out) << '"' << c.in << '"';

    struct FindCase
    {
        const char* text;
        const char* pattern;
        int index;
    };
    // An empty pattern is found at 0, except in an empty text, where the answer is -1. In "aab"
    // the match begun at 0 fails on its second letter and the search must start again at 1.
    const FindCase finds[] = {
        {"Hello World", "WORLD", 6},
        {"Hello", "lo", 3},
        {"Hello", "hello!", -1},
        {"abc", "", 0},
        {"", "", -1},
        {"", "a", -1},
        {"aab", "ab", 1},
        {"ab", "b", 1},
    };
    for (const FindCase& c : finds)
        EXPECT_EQ(Vesk::StrFindNoCase(c.text, c.pattern), c.index) << c.text << " / " << c.pattern;
}

TEST(TextNumbers, IntegersParseInBothWidths)
{
    struct Case
    {
        const char* text;
        bool ok;
        int value;
    };
    // Hexadecimal needs its prefix at the very start, so "-0x10" is refused. A lone "-" or "0x"
    // has no digits and still succeeds with 0. Neither a plus sign nor a leading space is
    // accepted.
    const Case cases[] = {
        {"0x1F", true, 31}, {"0X1f", true, 31}, {"-17", true, -17}, {"42", true, 42},  {"-x5", true, -5},
        {"-", true, 0},     {"12a", false, 0},  {"x1", false, 0},   {"", false, 0},    {"-0x10", false, 0},
        {"+5", false, 0},   {" 5", false, 0},   {"0x", true, 0},    {"1x2", false, 0},
    };
    for (const Case& c : cases)
    {
        // A value that no case expects: it shows that a failed parse also writes its 0 instead of
        // leaving the variable alone.
        int value = 99;
        EXPECT_EQ(Vesk::StringToInt(std::string(c.text), &value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        value = 99;
        EXPECT_EQ(Vesk::StringToInt(Vesk::StringToWString(c.text), &value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // No overflow check: the value wraps instead of trapping.
    int wrapped = 0;
    // 4294967297 is 2 to the power of 32 plus 1, so 1 is left in 32 bits.
    EXPECT_TRUE(Vesk::StringToInt(std::string("4294967297"), &wrapped));
    EXPECT_EQ(wrapped, 1);
}

TEST(TextNumbers, DoublesParseWithoutExponents)
{
    struct Case
    {
        const char16_t* text;
        bool ok;
        double value;
    };
    // A point needs no digits on either side, and "." or "-" alone succeed with 0. A second point
    // or an exponent fails the whole text, so "1e3" gives 0 and not 1.
    const Case cases[] = {
        {u"-2.25", true, -2.25}, {u"3.", true, 3.0},   {u"0.5", true, 0.5},    {u".", true, 0.0},
        {u"-", true, 0.0},       {u"1e3", false, 0.0}, {u"1.2.3", false, 0.0}, {u"", false, 0.0},
        {u"12", true, 12.0},     {u"a", false, 0.0},
    };
    for (const Case& c : cases)
    {
        double value = 99.0;
        EXPECT_EQ(Vesk::StringToDouble(c.text, &value), c.ok);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
}

TEST(TextNumbers, ThousandsGetCommas)
{
    struct Case
    {
        int count;
        const char16_t* text;
    };
    // Groups are counted from the right, and a full first group gets no comma before it, as 100000
    // shows. A negative count gives empty text.
    const Case cases[] = {
        {0, u"0"},
        {999, u"999"},
        {1000, u"1,000"},
        {1234567, u"1,234,567"},
        {100000, u"100,000"},
        {2147483647, u"2,147,483,647"},
        {-5, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vesk::FormatThousands(c.count), c.text) << c.count;
}

TEST(XmlEntities, DecodingReplacesKnownEntities)
{
    struct Case
    {
        const char16_t* in;
        const char16_t* out;
    };
    // An unknown name between '&' and ';' is dropped with its semicolon and leaves only the '&',
    // which is also how "&AMP;" comes out. An '&' with no ';' after it stays as it is. "&nbsp;"
    // becomes an ordinary space.
    const Case cases[] = {
        {u"a &amp; b", u"a & b"},
        {u"&lt;&gt;&quot;&apos;", u"<>\"'"},
        {u"x&nbsp;y&cr;z&#xA;", u"x y\nz\n"},
        {u"&abc;tail", u"&tail"},
        {u"fish & chips", u"fish & chips"},
        {u"&AMP;", u"&"}, // names are compared exactly
        {u"a&b;c&amp;", u"a&c&"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vesk::XMLDecodeString(c.in), c.out);
}

TEST(XmlEntities, EncodingMarksSpaceRunsAndRoundTrips)
{
    // The first space of a run stays plain and the next becomes "&nbsp;", so a run is not lost
    // where plain spaces are merged. A newline is written "&cr;".
    EXPECT_EQ(Vesk::XMLEncodeString(u"a  b\nc"), u"a &nbsp;b&cr;c");
    EXPECT_EQ(Vesk::XMLEncodeString(u"<a href=\"x\">'&'</a>"),
              u"&lt;a href=&quot;x&quot;&gt;&apos;&amp;&apos;&lt;/a&gt;");
    // A carriage return and a tab are not encoded, unlike the newline.
    EXPECT_EQ(Vesk::XMLEncodeString(u"\r\t"), u"\r\t");

    // Decoding must give back the exact text, including runs of spaces at the start, mixed line
    // ends and empty text.
    const WString texts[] = {u"   three leading", u"tab\tand\r\nlines\n\n", u"<&>\"' mixed  up", u""};
    for (const WString& text : texts)
        EXPECT_EQ(Vesk::XMLDecodeString(Vesk::XMLEncodeString(text)), text);
}

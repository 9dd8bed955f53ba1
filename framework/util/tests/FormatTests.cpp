// printf-style formatting of both widths: growth past the first buffer, the length cap, and
// the 16-bit engine's conversions.
#include "framework/util/Common.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using Vesk::WString;

TEST(StrFormat, FormatsAndGrowsPastTheFirstBuffer)
{
    EXPECT_EQ(Vesk::StrFormat("%s-%03d-%.2f-%x", "ab", 7, 2.5, 255u), "ab-007-2.50-ff");
    EXPECT_EQ(Vesk::StrFormat("%s", ""), "");

    // The lengths sit just below, at and just above 160, then far beyond it. The brackets in the
    // second check add two characters, so 159 becomes 161 there.
    for (std::size_t length : {159u, 160u, 161u, 500u, 100000u})
    {
        std::string text(length, 'q');
        // A different last character makes a result that lost or repeated its end visible, which a
        // run of equal letters would show by length alone.
        text.back() = 'E';
        EXPECT_EQ(Vesk::StrFormat("%s", text.c_str()), text) << length;
        EXPECT_EQ(Vesk::StrFormat("<%s>", text.c_str()), "<" + text + ">") << length;
    }
}

TEST(StrFormat, OutputIsCutAtTheLargestBuffer)
{
    std::string huge(2000000, 'z');
    // Text that is too long is cut, not refused: the result has exactly kMaxFormatLength
    // characters. The input must stay longer than that constant for this to test anything.
    EXPECT_EQ(Vesk::StrFormat("%s", huge.c_str()).size(), std::size_t(Vesk::kMaxFormatLength));
    WString wideHuge(2000000, u'z');
    EXPECT_EQ(Vesk::WStrFormat(u"%s", wideHuge.c_str()).size(), std::size_t(Vesk::kMaxFormatLength));
}

TEST(WStrFormat, ConversionsFollowTheWidePrintfRules)
{
    // A typed pointer, so that the null arrives as a 16-bit string argument for %s.
    const char16_t* nullWide = nullptr;
    struct Case
    {
        WString actual;
        const char16_t* expected;
    };
    // Here %s takes 16-bit text and %S 8-bit text. Short sizes wrap: 70000 - 65536 = 4464 for %hd,
    // and 257 becomes 1 for %hhu. A negative * width means left-justified, so -4 pads 7 on the
    // right. 2.25 is exact in binary, so one decimal is a tie that goes to the even digit, 2.2.
    // The unknown %y consumes no argument, which leaves the 3 for %d.
    const Case cases[] = {
        {Vesk::WStrFormat(u"%s and %S", u"wide", "narrow"), u"wide and narrow"},
        {Vesk::WStrFormat(u"%d|%5d|%-5d|%05d|%+d", 42, 42, 42, 42, 42), u"42|   42|42   |00042|+42"},
        {Vesk::WStrFormat(u"%u %x %X %o %#x", 4000000000u, 255u, 255u, 8u, 255u),
         u"4000000000 ff FF 10 0xff"},
        {Vesk::WStrFormat(u"%ld %lu %lld %llx", -5L, 6UL, -7LL, 0x1234567890ULL), u"-5 6 -7 1234567890"},
        {Vesk::WStrFormat(u"%I64d %I64u %zu", std::int64_t(-9000000000), std::uint64_t(9000000000),
                          std::size_t(12)),
         u"-9000000000 9000000000 12"},
        {Vesk::WStrFormat(u"%hd %hhu", 70000, 257), u"4464 1"},
        {Vesk::WStrFormat(u"%.2f %8.3f %e %g", 3.14159, 2.5, 1000.0, 0.5), u"3.14    2.500 1.000000e+03 0.5"},
        {Vesk::WStrFormat(u"%*d|%-*d|%.*f", 4, 7, 3, 8, 1, 2.25), u"   7|8  |2.2"},
        {Vesk::WStrFormat(u"%*d", -4, 7), u"7   "},
        {Vesk::WStrFormat(u"%c%c%c", u'A', 0x20AC, 0xE9), u"A\u20AC\u00E9"},
        {Vesk::WStrFormat(u"[%3c][%-3c]", u'x', u'y'), u"[  x][y  ]"},
        {Vesk::WStrFormat(u"[%6s][%-6s][%.2s]", u"ab", u"ab", u"abcdef"), u"[    ab][ab    ][ab]"},
        {Vesk::WStrFormat(u"[%4S][%.1S]", "ab", "xyz"), u"[  ab][x]"},
        {Vesk::WStrFormat(u"%S", "\xE9\xFF"), u"\u00E9\u00FF"}, // 8-bit text widens byte by byte
        {Vesk::WStrFormat(u"%ls %hs %ws", u"l", "h", u"w"), u"l h w"},
        {Vesk::WStrFormat(u"%s", nullWide), u"(null)"},
        {Vesk::WStrFormat(u"100%% \u00E9t\u00E9 %d\u20AC", 5), u"100% \u00E9t\u00E9 5\u20AC"},
        {Vesk::WStrFormat(u"%y|%d", 3), u"%y|3"}, // unknown conversions stay as written
        {Vesk::WStrFormat(u"tail %"), u"tail %"},
        {Vesk::WStrFormat(u"%4lu x %4lu [%2d:%2d]", 800UL, 600UL, 4, 3), u" 800 x  600 [ 4: 3]"},
    };
    // The expected text is converted to 8 bits because the message stream takes narrow text.
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << Vesk::WStringToString(c.expected);
}

TEST(WStrFormat, LongTextsAreWhole)
{
    // The letter takes one 16-bit unit but two UTF-8 bytes, so a length counted in bytes would
    // show up here. The added '!' makes 160 into 161 units.
    for (std::size_t length : {160u, 161u, 1000u})
    {
        WString text(length, u'\u00E9');
        EXPECT_EQ(Vesk::WStrFormat(u"%s!", text.c_str()), text + u"!") << length;
    }
    // A precision bounds the read: the text need not be terminated within it.
    const char16_t unterminated[3] = {u'a', u'b', u'c'};
    // The array ends right after the 'c'. Looking for a terminator before applying the precision
    // would read past it.
    EXPECT_EQ(Vesk::WStrFormat(u"%.3s", unterminated), u"abc");
}

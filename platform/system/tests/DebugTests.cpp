// Debugger output (8-bit and 16-bit, to a sink or standard error), the UTF-16 conversions
// behind it, and the immediate exit.
#include "platform/system/Debug.h"
#include "platform/system/Unicode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace
{

using namespace Platform;

TEST(Debug, OutputGoesToTheSinkAsUtf8)
{
    std::vector<std::string> lines;
    SetDebugOutputSink([&](const std::string& text) { lines.push_back(text); });
    OutputDebugStringA("plain\n");
    OutputDebugStringW(u"caf\u00e9 \U0001F600\n");
    OutputDebugStringA(nullptr);
    SetDebugOutputSink({});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "plain\n");
    EXPECT_EQ(lines[1], "caf\xC3\xA9 \xF0\x9F\x98\x80\n");
}

TEST(Debug, OutputGoesToStandardErrorWithoutSink)
{
    testing::internal::CaptureStderr();
    OutputDebugStringA("to the console");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to the console");
}

TEST(Unicode, ConversionsBothWays)
{
    struct Case
    {
        std::u16string wide;
        std::string narrow;
        bool valid;
    };
    const Case toNarrow[] = {
        {u"", "", true},
        {u"abc", "abc", true},
        {u"\u00e9\u20ac", "\xC3\xA9\xE2\x82\xAC", true},
        {u"\U0001F600", "\xF0\x9F\x98\x80", true},
        {std::u16string(1, char16_t(0xD800)) + u"x", "\xEF\xBF\xBDx", false}, // lone high surrogate
        {std::u16string(1, char16_t(0xDC00)), "\xEF\xBF\xBD", false},         // lone low surrogate
    };
    for (const Case& c : toNarrow)
    {
        bool valid = !c.valid;
        EXPECT_EQ(Utf16ToUtf8(c.wide, &valid), c.narrow);
        EXPECT_EQ(valid, c.valid);
    }

    const Case toWide[] = {
        {u"\u00e9\U0001F600", "\xC3\xA9\xF0\x9F\x98\x80", true},
        {u"\u00e9", "\xE9", false},                     // a Latin-1 byte keeps its value
        {u"\u00c0\u0080", "\xC0\x80", false},           // an overlong form is not UTF-8
        {u"\u00ed\u00a0\u0080", "\xED\xA0\x80", false}, // nor is an encoded surrogate
        {u"\u00e2\u0082", "\xE2\x82", false},           // a cut sequence
    };
    for (const Case& c : toWide)
    {
        bool valid = !c.valid;
        EXPECT_EQ(Utf8ToUtf16(c.narrow, &valid), c.wide);
        EXPECT_EQ(valid, c.valid);
    }
}

TEST(DebugDeathTest, ExitProcessFlushesAndEndsWithItsCode)
{
    auto exitWithPendingOutput = [](unsigned code) {
        static char buffer[256];
        std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer); // nothing reaches the file unflushed
        std::fputs("last words", stderr);
        ExitProcess(code);
    };
    EXPECT_EXIT(exitWithPendingOutput(3), testing::ExitedWithCode(3), "last words");
    EXPECT_EXIT(exitWithPendingOutput(0), testing::ExitedWithCode(0), "last words");
    // 256 would read as 0, success, after the system keeps its low 8 bits.
    EXPECT_EXIT(exitWithPendingOutput(256), testing::ExitedWithCode(1), "");
}

} // namespace

// Message boxes headless: the text on standard error, scripted answers, default buttons, the
// record of every box, what counts as headless, and the lines a shown box breaks its text into.
#include "platform/window/MessageBox.h"
#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

using namespace Platform;
using PlatformTesting::ScopedEnv;

class MessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearMessageBoxAnswers();
        ClearShownMessageBoxes();
    }
    void TearDown() override
    {
        ClearMessageBoxAnswers();
        ClearShownMessageBoxes();
    }
    ScopedEnv mHeadless{"HM_HEADLESS", "1"};
};

TEST_F(MessageBoxTest, HeadlessBoxesAnswerWithTheirDefaultButton)
{
    struct Case
    {
        UINT type;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_DEFBUTTON2, IDOK}, // no second button: the first
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL | MB_ICONERROR, IDRETRY},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.answer) << std::hex << c.type;
    EXPECT_EQ(ShownMessageBoxes().size(), std::size(cases));
}

TEST_F(MessageBoxTest, ScriptedAnswersComeInOrderAndTheTextGoesToStandardError)
{
    QueueMessageBoxAnswer(IDRETRY);
    QueueMessageBoxAnswer(IDCANCEL);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Failed to connect to server.", "Connection Failed", MB_RETRYCANCEL),
              IDRETRY);
    EXPECT_EQ(MessageBoxW(nullptr, u"\u041e\u0448\u0438\u0431\u043a\u0430", u"Caption", MB_RETRYCANCEL),
              IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_YESNO), IDYES); // none queued: the default
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Connection Failed"), std::string::npos);
    EXPECT_NE(err.find("Failed to connect to server."), std::string::npos);

    const std::vector<ShownMessageBox>& shown = ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].caption, "Connection Failed");
    EXPECT_EQ(shown[0].type, MB_RETRYCANCEL);
    EXPECT_EQ(shown[1].text, "\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0"); // kept as UTF-8
    EXPECT_EQ(shown[2].text, "");
}

TEST_F(MessageBoxTest, BoxThatCannotBeShownAnswersAsHeadless)
{
    // Not headless by the environment, but the display named is not there.
    ScopedEnv headless("HM_HEADLESS", nullptr);
    ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    ScopedEnv display("DISPLAY", ":97");
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ASSERT_FALSE(IsHeadless());
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Can't find bass.dll.", "Error", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Can't find bass.dll."), std::string::npos);
}

TEST(MessageBox, WhatCountsAsHeadless)
{
    struct Case
    {
        const char* headless;
        const char* driver;
        const char* display;
        const char* wayland;
        bool expected;
    };
    const Case cases[] = {
        {"1", nullptr, ":0", nullptr, true},
        {"", nullptr, ":0", nullptr, false},
        {nullptr, "dummy", ":0", nullptr, true},
        {nullptr, "x11", ":0", nullptr, false},
        {nullptr, nullptr, nullptr, "wayland-0", false},
        {nullptr, nullptr, nullptr, nullptr, true},
        {nullptr, nullptr, "", "", true},
    };
    for (const Case& c : cases)
    {
        ScopedEnv headless("HM_HEADLESS", c.headless);
        ScopedEnv driver("SDL_VIDEODRIVER", c.driver);
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(IsHeadless(), c.expected)
            << (c.headless ? c.headless : "-") << " " << (c.driver ? c.driver : "-") << " "
            << (c.display ? c.display : "-");
    }
}

} // namespace

// SDL's box shows every line of its text in one row: a long message breaks into lines that fit,
// a long path after its folder separators (a part without one stays whole), and the text's own
// breaks stay.
TEST(MessageBox, ALongTextBreaksIntoLinesThatFit)
{
    struct Case
    {
        const char* text;
        std::size_t columns;
        const char* shown;
    };
    const Case cases[] = {
        {"short text", 20, "short text"},
        {"one two three four five", 9, "one two\nthree\nfour five"},
        {"exactly nine", 12, "exactly nine"},
        {"first line\nsecond", 40, "first line\nsecond"},
        {"a\n\nb\n", 40, "a\n\nb\n"},
        {"set aside as /home/ann/.local/share/game/player1.xml.damaged-1.", 20,
         "set aside as\n/home/ann/.local/\nshare/game/\nplayer1.xml.damaged-1."},
        {"unbreakable-word-longer-than-the-line end", 10, "unbreakable-word-longer-than-the-line\nend"},
        // Characters, not bytes: five two-byte letters fit a line of five.
        {"\xd0\x9d\xd0\xb5 \xd0\xbd\xd0\xb0\xd0\xb9", 6, "\xd0\x9d\xd0\xb5 \xd0\xbd\xd0\xb0\xd0\xb9"},
        {"", 10, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapMessageBoxText(c.text, c.columns), c.shown) << c.text;
}

TEST(MessageBox, EveryLineOfARealProblemFitsTheBox)
{
    const std::string text =
        "The player file /home/ann/.local/share/Hollowmere/Hollowmere/player1.xml of the profile \"Ann\" "
        "is damaged (Unexpected End of File, line 4); it was set aside as "
        "/home/ann/.local/share/Hollowmere/Hollowmere/player1.xml.damaged-1, and its profile is not listed.";
    std::istringstream shown(WrapMessageBoxText(text));
    std::string joined;
    for (std::string line; std::getline(shown, line);)
    {
        EXPECT_LE(line.size(), kMessageBoxColumns) << line;
        joined += line;
    }
    // Only breaks were added: no character of the text is lost.
    std::string compact = text;
    std::erase(compact, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, compact);
}

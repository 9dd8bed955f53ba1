// The crash window without a report server: the header, the report in its bordered field with
// the scroll bar, and one "Close Now" button across the whole width; drawn headless and
// compared with its golden picture; answered by its script.
#include "crashreport/CrashReporter.h"
#include "crashreport/CrashWindow.h"
#include "graphics/fonts/Font.h"
#include "graphics/images/tests/support/GoldenPicture.h"
#include "platform/directdraw/FramePresenter.h"
#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// A report of the usual shape, with lines longer than the field is wide.
const char* const kReport =
    "Exception: Access Violation (code 0xc0000005) at address 0000556D4C606A40 in thread 507E\r\n"
    "Module: hollowmere\r\n"
    "Logical Address: Level::Update()+0x10\r\n"
    "    /src/gameplay/level/Level.cpp line 38 +0x0\r\n"
    "\r\n"
    "00007FFC16B360A0 0000556D4C606A40 Level::Update()+10\r\n"
    "Params: 00007FFC16B362F0 0000556D4C5FE819 0000000000000000 000061D000000088\r\n"
    "\r\n"
    "RAX:0000000000000000 RBX:000061D000000080 RCX:000000000000000A RDX:0000556D4CC63360\r\n"
    "Flags:00010246\r\n"
    "\r\n"
    "Linux Ver: 6.1.0 #1 SMP x86_64\r\n";

// Each test gets a fresh window over the same report text. Init comes before MakeWidgets, and the
// layout can be checked straight after, since nothing here draws or runs the loop.
std::unique_ptr<CrashWindowApp> MakeWindow()
{
    auto window = std::make_unique<CrashWindowApp>(kReport, false, true);
    window->Init();
    window->MakeWidgets();
    return window;
}

TEST(CrashWindowTest, ShowsOneCloseNowButtonAcrossTheWidth)
{
    // The single button depends on this: with a report server set, the row is split and "Send
    // Report" takes its left half. The assertion stops the test before the positions below can
    // mislead.
    ASSERT_TRUE(CrashReporter::ServerHost.empty());
    auto window = MakeWindow();
    EXPECT_EQ(window->title, u"Fatal Error!");
    EXPECT_EQ(window->width, 400);
    EXPECT_EQ(window->height, 300);
    // The margins are 8 on each side: 8 + 384 = 392 of 400 across, and 268 + 24 = 292 of 300 down.
    const Vesk::Rect<int> button = window->closeButton->GetRect();
    EXPECT_EQ(button.x, 8);
    EXPECT_EQ(button.y, 268);
    EXPECT_EQ(button.width, 384);
    EXPECT_EQ(button.height, 24);
    EXPECT_EQ(window->closeButton->label, u"Close Now");
    // Two buttons share the same row with a gap of 8: 188 + 8 + 188 = 384.
    EXPECT_EQ(CrashButtonWidth(2), 188);
    EXPECT_EQ(window->header->GetStringAt(0), u"An unexpected error has occured!");
    const Vesk::Rect<int> header = window->header->GetRect();
    EXPECT_EQ(header.x, 8);
    EXPECT_EQ(header.y, 8);
    EXPECT_EQ(header.width, 384);
    EXPECT_EQ(header.height, 84);
    // The report and its scroll bar share the field of 384 x 168 at (8, 92).
    const Vesk::Rect<int> field = window->reportField->GetRect();
    const Vesk::Rect<int> bar = window->reportScrollbar->GetRect();
    EXPECT_EQ(field.x, 8);
    EXPECT_EQ(field.y, 92);
    EXPECT_EQ(field.height, 168);
    // Only the sum is fixed, so the bar may change its width as long as the field gives way by the
    // same amount.
    EXPECT_EQ(field.width + bar.width, 384);
    EXPECT_EQ(bar.x, field.x + field.width);
    // Long lines are wrapped, none lost.
    std::u16string shown;
    // Joined without separators, so that a phrase split by wrapping is still found below.
    for (int i = 0; i < window->reportField->GetLineCount(); ++i)
        shown += window->reportField->GetStringAt(i);
    // The report has 12 lines, blank ones included; the count must exceed that for wrapping to
    // show.
    EXPECT_GT(window->reportField->GetLineCount(), 12);
    // These two phrases end long lines, the part that would be missing if lines were cut at the
    // field's edge.
    EXPECT_NE(shown.find(u"in thread 507E"), std::u16string::npos);
    EXPECT_NE(shown.find(u"RDX:0000556D4CC63360"), std::u16string::npos);
}

TEST(CrashWindowTest, WrappedLinesKeepEveryCharacterAndFit)
{
    auto window = MakeWindow();
    const int wrapWidth = 200;
    // The first line can break at spaces; the second is 52 letters without one, so it has to break
    // inside the word.
    const std::vector<Vesk::WString> lines =
        CrashWindowApp::WrapLines(window->reportFont.get(),
                                  "one two three four five six seven eight nine ten\r\n"
                                  "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n",
                                  wrapWidth);
    ASSERT_GT(lines.size(), 2u);
    std::u16string joined;
    for (const Vesk::WString& line : lines)
    {
        EXPECT_LE(window->reportFont->StringWidth(line), wrapWidth);
        joined += line;
    }
    // Spaces at the breaks are kept, while the line ends are dropped: "ten" runs straight into
    // "ABC".
    EXPECT_EQ(joined, u"one two three four five six seven eight nine "
                      u"tenABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

TEST(CrashWindowTest, MatchesItsGoldenPicture)
{
    auto window = MakeWindow();
    // Read before drawing, so that a frame presented earlier cannot pass for this one.
    const int before = Platform::GetLastPresentedFrame().count;
    window->DrawOnce();
    const Platform::PresentedFrame frame = Platform::GetLastPresentedFrame();
    ASSERT_GT(frame.count, before);
    ASSERT_EQ(frame.width, 400);
    ASSERT_EQ(frame.height, 300);
    auto picture = Testing::MakeImage(frame.width, frame.height, frame.pixels);
    EXPECT_TRUE(Testing::MatchesGoldenPicture(*picture, "crashreport/tests/fixtures/crash-window.png"));
}

TEST(CrashWindowTest, ScriptedAnswerEndsTheWindow)
{
    for (const char* answer : {"Close Now", "close box"})
    {
        // Set before the window is made and, being declared first, removed only after the window
        // is destroyed in each pass.
        PlatformTesting::ScopedEnv script("HM_CRASH_WINDOW_ANSWER", answer);
        auto window = MakeWindow();
        window->RunWindow();
        EXPECT_TRUE(window->done) << answer;
        EXPECT_TRUE(window->shutdown) << answer;
    }
}

} // namespace

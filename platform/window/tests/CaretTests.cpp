// The system caret: one for the program, owned by a window, hidden until shown as often as it
// was hidden, and where it stands is kept.
#include "platform/window/Caret.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

namespace
{

using namespace Platform;

TEST(Caret, BelongsToAWindowAndKeepsItsPlace)
{
    WNDCLASSEXW windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"CaretWindow";
    ASSERT_NE(RegisterClassExW(&windowClass), 0);
    HWND window =
        CreateWindowExW(0, u"CaretWindow", u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    POINT at;
    EXPECT_FALSE(SetCaretPos(1, 2));
    EXPECT_FALSE(GetCaretPos(&at));
    EXPECT_FALSE(CreateCaret(nullptr, nullptr, 0, 0));
    EXPECT_FALSE(CreateCaret(window, reinterpret_cast<HANDLE>(1), 0, 0));

    ASSERT_TRUE(CreateCaret(window, nullptr, 2, 16));
    EXPECT_TRUE(SetCaretPos(30, 40));
    ASSERT_TRUE(GetCaretPos(&at));
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(at.y, 40);
    // Shown as often as hidden; a new caret starts hidden once.
    EXPECT_TRUE(ShowCaret(window));
    EXPECT_FALSE(ShowCaret(window));
    EXPECT_TRUE(HideCaret(window));
    EXPECT_TRUE(HideCaret(nullptr));
    EXPECT_TRUE(ShowCaret(window));
    EXPECT_TRUE(ShowCaret(window));
    EXPECT_TRUE(SetCaretPos(5, 6));

    // A new caret replaces the old one.
    ASSERT_TRUE(CreateCaret(window, nullptr, 0, 0));
    ASSERT_TRUE(GetCaretPos(&at));
    EXPECT_EQ(at.x, 0);
    EXPECT_TRUE(DestroyCaret());
    EXPECT_FALSE(DestroyCaret());
    EXPECT_FALSE(ShowCaret(window));
    EXPECT_FALSE(GetCaretPos(&at));
    DestroyWindow(window);
}

} // namespace

// The clipboard keeps text of every script both ways, in its 8-bit (UTF-8) and 16-bit forms,
// and cursors turn Windows' masks into SDL's.
#include "platform/window/Clipboard.h"
#include "platform/window/Cursor.h"
#include "platform/system/Unicode.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

using namespace Platform;

HANDLE Block(const void* data, std::size_t bytes)
{
    HANDLE memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(memory), data, bytes);
    GlobalUnlock(memory);
    return memory;
}

std::string ReadText()
{
    std::string text;
    EXPECT_TRUE(OpenClipboard(nullptr));
    if (HANDLE data = GetClipboardData(CF_TEXT))
        text = static_cast<const char*>(GlobalLock(data));
    CloseClipboard();
    return text;
}

TEST(Clipboard, TextOfEveryScriptSurvivesBothWays)
{
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F"
                             "e \xD0\x9F\xD1\x80\xD0\xB8 \xE6\x97\xA5\xE6\x9C\xAC";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));
    EmptyClipboard();
    EXPECT_NE(SetClipboardData(CF_TEXT, Block(utf8.c_str(), utf8.size() + 1)), nullptr);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(ReadText(), utf8);

    // The 16-bit form wins when both are put, and comes back in either form.
    const std::u16string wide = u"\u0645\u0631\u062D\u0628\u0627 \U0001F404";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, Block("ignored", 8));
    SetClipboardData(CF_UNICODETEXT, Block(wide.c_str(), (wide.size() + 1) * sizeof(char16_t)));
    CloseClipboard();
    EXPECT_EQ(ReadText(), Utf16ToUtf8(wide));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(data))), wide);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    CloseClipboard();
}

TEST(Cursor, WindowsMasksBecomeSdlMasks)
{
    // One row of four pixels: screen, black, white, inverted (rows padded to 16 bits).
    const std::uint8_t andPlane[2] = {0b10010000, 0};
    const std::uint8_t xorPlane[2] = {0b00110000, 0};
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> mask;
    CursorMasksToSdl(andPlane, xorPlane, 4, 1, data, mask);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0], 0b01010000);
    EXPECT_EQ(mask[0], 0b01100000);
}

TEST(Cursor, SystemCursorsAreSharedAndTheCountHidesThem)
{
    ASSERT_TRUE(EnsureVideo());
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), arrow);
    EXPECT_NE(LoadCursorW(nullptr, IDC_NO), arrow);
    EXPECT_EQ(LoadCursorW(nullptr, MakeIntResource(1)), nullptr);
    SetCursor(arrow);
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);

    // 32 rows of 4 bytes for each mask.
    const std::uint8_t masks[2 * 4 * 32] = {};
    HCURSOR made = CreateCursor(nullptr, 11, 4, 32, 32, masks, masks + 4 * 32);
    ASSERT_NE(made, nullptr);
    SetCursor(made);
    EXPECT_TRUE(DestroyCursor(made));
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_TRUE(DestroyCursor(arrow)); // the system's cursor stays
    EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), arrow);
}

} // namespace

// The GDI stand-in: faces found by name with DejaVu Sans standing in for what is not installed,
// the metrics of character and cell heights, widths as sums of character widths, text drawn into
// bitmaps within the clip and the background mode, the bitmaps it makes and refuses, and handles
// that outlive their objects. The test main resolves fonts among the DejaVu faces only.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PixelContext.h"
#include "platform/gdi/tests/support/GdiCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

using namespace Platform;

HFONT Font(const char* face, int height, int weight = FW_NORMAL, bool italic = false, bool underline = false)
{
    return CreateFontA(height, 0, 0, 0, weight, italic, underline, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

TEXTMETRICA Metrics(HFONT font)
{
    HDC dc = GetDC(nullptr);
    // The font selected before is put back ahead of the release, so the context does not keep hold
    // of a font that the caller is about to delete.
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICA metrics;
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so compiles only
    // in a void function.
    EXPECT_TRUE(GetTextMetricsA(dc, &metrics));
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return metrics;
}

int Width(HFONT font, const std::u16string& text)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size;
    // The length is passed along with the pointer, so an empty string is measured as zero
    // characters.
    EXPECT_TRUE(GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size));
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

using Canvas = Testing::GdiCanvas;

TEST(GdiFonts, FacesThatAreNotInstalledResolveToDejaVuSans)
{
    HFONT dejaVu = Font("DejaVu Sans", -13);
    const TEXTMETRICA expected = Metrics(dejaVu);
    const int expectedWidth = Width(dejaVu, u"Hollowmere 123");
    for (const char* face : {"Tahoma", "Arial Unicode MS", "", "No Such Face At All"})
    {
        SCOPED_TRACE(face);
        HFONT font = Font(face, -13);
        ASSERT_NE(font, nullptr);
        // Nothing here asks which face was chosen; equal height, ascent and text width together
        // stand as the evidence that it is the same one.
        EXPECT_EQ(Metrics(font).tmHeight, expected.tmHeight);
        EXPECT_EQ(Metrics(font).tmAscent, expected.tmAscent);
        EXPECT_EQ(Width(font, u"Hollowmere 123"), expectedWidth);
        DeleteObject(font);
    }
    // An installed face of another family is that face.
    HFONT mono = Font("DejaVu Sans Mono", -13);
    // In a fixed-pitch face four narrow letters are as wide as four broad ones. The next line
    // shows that this does not hold for DejaVu Sans, so the mono face cannot have been replaced by
    // it.
    EXPECT_EQ(Width(mono, u"iiii"), Width(mono, u"WWWW"));
    EXPECT_NE(Width(dejaVu, u"iiii"), Width(dejaVu, u"WWWW"));
    DeleteObject(mono);
    DeleteObject(dejaVu);
}

TEST(GdiFonts, CharacterAndCellHeights)
{
    // Negative heights ask for the character height without the internal leading: for -13 the cell
    // height less the leading must be exactly 13, with no rounding allowed at any of these sizes.
    for (int height : {-11, -13, -16, -19, -40})
    {
        SCOPED_TRACE(height);
        HFONT font = Font("Arial Unicode MS", height);
        const TEXTMETRICA m = Metrics(font);
        EXPECT_EQ(m.tmHeight, m.tmAscent + m.tmDescent);
        // The cell holds the character height and the internal leading above it.
        EXPECT_EQ(m.tmHeight - m.tmInternalLeading, -height);
        EXPECT_GT(m.tmAscent, m.tmDescent);
        EXPECT_EQ(m.tmWeight, FW_NORMAL);
        DeleteObject(font);
    }
    // A positive height is the whole cell.
    HFONT cell = Font("Tahoma", 20);
    EXPECT_EQ(Metrics(cell).tmHeight, 20);
    DeleteObject(cell);
}

TEST(GdiFonts, BoldAndItalicAreAskedForAndKept)
{
    HFONT normal = Font("Tahoma", -16);
    HFONT bold = Font("Tahoma", -16, FW_BOLD);
    HFONT italic = Font("Tahoma", -16, FW_NORMAL, true);
    // A wider text shows that the weight reaches the glyphs and is not merely echoed back in
    // tmWeight.
    EXPECT_GT(Width(bold, u"Hollowmere"), Width(normal, u"Hollowmere"));
    EXPECT_EQ(Metrics(bold).tmWeight, FW_BOLD);
    EXPECT_EQ(Metrics(italic).tmItalic, 1);

    // The description copied out makes the same font again.
    LOGFONTA logFont;
    // 60 is the full size of LOGFONTA: five 4-byte numbers, eight single bytes and a face name of
    // 32 bytes. It holds only while LONG has 4 bytes.
    ASSERT_EQ(GetObjectA(bold, sizeof logFont, &logFont), 60);
    EXPECT_EQ(logFont.lfHeight, -16);
    EXPECT_EQ(logFont.lfWeight, FW_BOLD);
    // The description keeps the name that was asked for, not that of the face standing in for it.
    EXPECT_STREQ(logFont.lfFaceName, "Tahoma");
    HFONT again = CreateFontIndirectA(&logFont);
    EXPECT_EQ(Width(again, u"Hollowmere"), Width(bold, u"Hollowmere"));
    // A buffer one byte too short is refused with 0.
    EXPECT_EQ(GetObjectA(bold, 59, &logFont), 0);
    for (HFONT font : {normal, bold, italic, again})
        DeleteObject(font);
}

TEST(GdiText, WidthsAreSumsOfCharacterWidths)
{
    HFONT font = Font("Arial Unicode MS", -13);
    // Pairs such as AV and To are ones that kerning would pull together, so the sum matches only
    // if each character keeps its own width beside any neighbour.
    const std::u16string text = u"AVAWToday, 1.5";
    int sum = 0;
    // Going unit by unit is right here because the text has no surrogate pairs.
    for (char16_t c : text)
        sum += Width(font, std::u16string(1, c));
    EXPECT_EQ(Width(font, text), sum);
    EXPECT_EQ(Width(font, u""), 0);
    // A surrogate pair is one character; half of one stands for the replacement character.
    const int replacement = Width(font, u"\uFFFD");
    EXPECT_GT(Width(font, u"\U0001F600"), 0);
    // The emoji takes two UTF-16 units. Measured as two separate halves it would come to twice the
    // replacement width, which this line rules out.
    EXPECT_NE(Width(font, u"\U0001F600"), 2 * replacement);
    EXPECT_EQ(Width(font, std::u16string(1, char16_t(0xD83D))), replacement);
    // A character that takes no room.
    EXPECT_EQ(Width(font, u"\u200B"), 0);

    HDC dc = GetDC(nullptr);
    // The font stays selected in this context while Width and Metrics measure in contexts of their
    // own.
    SelectObject(dc, font);
    const int lineHeight = Metrics(font).tmHeight;
    struct Case
    {
        std::u16string text;
        UINT format;
        std::u16string measured; // the single line whose width it has
        int lines;
    };
    // With prefixes on, a single & vanishes and && leaves one. CR LF counts as one break, while a
    // lone LF or CR is a break too, so the last text has three lines. The width is that of the
    // widest line, not of the last or the first.
    const Case cases[] = {
        {u"Ab&c", DT_CALCRECT | DT_NOPREFIX, u"Ab&c", 1},
        {u"Ab&c", DT_CALCRECT, u"Abc", 1},
        {u"A&&b", DT_CALCRECT, u"A&b", 1},
        {u"short\r\nmuch longer", DT_CALCRECT | DT_NOPREFIX, u"much longer", 2},
        {u"one\ntwo\rthree", DT_CALCRECT | DT_NOPREFIX, u"three", 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        // Starts empty and away from the origin, so the checks below also show that DT_CALCRECT
        // grows the rectangle from its own corner: right less 3 is the width and bottom less 4 the
        // height.
        RECT rect{3, 4, 3, 4};
        // DrawTextExW takes a writable buffer and the cases are const, so it gets a copy.
        std::u16string copy = c.text;
        EXPECT_EQ(DrawTextExW(dc, copy.data(), static_cast<int>(copy.size()), &rect, c.format, nullptr),
                  lineHeight * c.lines);
        EXPECT_EQ(rect.right - 3, Width(font, c.measured));
        EXPECT_EQ(rect.bottom - 4, lineHeight * c.lines);
    }
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
}

TEST(GdiText, TextLandsBelowTheTopInsideTheClip)
{
    HFONT font = Font("Tahoma", -16);
    const TEXTMETRICA m = Metrics(font);
    Canvas canvas(80, 40);
    canvas.Text(font, 10, 5, u"H", RGB(255, 255, 255));
    // Right and bottom of the box are exclusive, so a bottom of 5 + tmAscent means the last
    // painted row is the one just above the baseline.
    const RECT box = canvas.Changed(0);
    // An H stands on the baseline and reaches up to about the character height.
    EXPECT_EQ(box.bottom, 5 + m.tmAscent);
    EXPECT_GT(box.top, 5);
    EXPECT_GE(box.left, 10);
    EXPECT_LE(box.right, 10 + Width(font, u"H"));
    // Its strokes are fully covered in the text colour.
    bool full = false;
    // Antialiased edges are blends, so one pixel in the pure text colour is enough; text drawn too
    // faint throughout would have none.
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            full = full || canvas.At(x, y) == 0xFFFFFF;
    EXPECT_TRUE(full);

    // Clipped: nothing outside the clip changes.
    Canvas clipped(80, 40);
    EXPECT_EQ(IntersectClipRect(clipped.dc, 0, 0, 80, 12), SIMPLEREGION);
    clipped.Text(font, 10, 5, u"H", RGB(255, 255, 255));
    // The clip cuts through the letter. Row 11 is the last one that may change, which gives an
    // exclusive bottom of 12.
    EXPECT_EQ(clipped.Changed(0).bottom, 12);
    // Left 50 lies beyond right 40, so the rectangle is empty and nothing remains of the clip.
    EXPECT_EQ(IntersectClipRect(clipped.dc, 50, 0, 40, 12), NULLREGION);
    DeleteObject(font);
}

TEST(GdiText, OpaqueBackgroundFillsTheCell)
{
    HFONT font = Font("Tahoma", -13);
    const TEXTMETRICA m = Metrics(font);
    Canvas canvas(60, 30);
    // Canvas::Text would switch to a transparent background. Drawing directly leaves the mode
    // untouched, so this also relies on a new context starting out opaque.
    SelectObject(canvas.dc, font);
    // A COLORREF has red in its low byte, so this blue is 0xFF0000 here and has to be turned round
    // on its way into the bitmap.
    SetBkColor(canvas.dc, RGB(0, 0, 255));
    SetTextColor(canvas.dc, RGB(255, 255, 0));
    TextOutW(canvas.dc, 2, 3, u"ab", 2);
    const RECT box = canvas.Changed(0);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 3);
    EXPECT_EQ(box.right, 2 + Width(font, u"ab"));
    EXPECT_EQ(box.bottom, 3 + m.tmHeight);
    EXPECT_EQ(canvas.At(2, 3), 0x0000FFu); // blue: the low byte of the bitmap's 0x00RRGGBB
    DeleteObject(font);
}

TEST(GdiText, UnderlineRunsUnderTheWholeText)
{
    HFONT font = Font("Tahoma", -16, FW_NORMAL, false, true);
    const TEXTMETRICA m = Metrics(font);
    Canvas canvas(80, 30);
    canvas.Text(font, 0, 0, u"ab c", RGB(255, 255, 255));
    int row = -1;
    // Looks below the baseline in the last column of the space, where no letter leaves ink, so the
    // first white pixel found there belongs to the underline.
    for (int y = m.tmAscent; y < m.tmHeight && row < 0; ++y)
        if (canvas.At(Width(font, u"ab ") - 1, y) == 0xFFFFFF)
            row = y;
    // Must end the test on failure: with row still -1 the loop below would read outside the
    // bitmap.
    ASSERT_GE(row, m.tmAscent);
    for (int x = 0; x < Width(font, u"ab c"); ++x)
        EXPECT_EQ(canvas.At(x, row), 0xFFFFFFu) << x;
    DeleteObject(font);
}

TEST(GdiText, PixelContextsDrawInTheirFormat)
{
    // A 5-6-5 target: white text reaches the full value of every channel.
    std::vector<std::uint16_t> pixels(30 * 20, 0);
    PixelTarget target;
    target.pixels = pixels.data();
    // The pitch counts bytes, not pixels: 30 pixels of 2 bytes make 60.
    target.pitch = 30 * 2;
    target.width = 30;
    target.height = 20;
    target.bitsPerPixel = 16;
    target.redMask = 0xF800;
    target.greenMask = 0x07E0;
    target.blueMask = 0x001F;
    HDC dc = CreatePixelDC(target);
    ASSERT_NE(dc, nullptr);
    HFONT font = Font("Tahoma", -16);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutW(dc, 2, 0, u"I", 1);
    // The three masks together make 0xFFFF, so a pixel counts only if red, green and blue all
    // reached their highest value. Widening 8 bits to 5 or 6 must therefore not fall short at the
    // top.
    int full = 0;
    for (std::uint16_t p : pixels)
        full += p == 0xFFFF;
    EXPECT_GT(full, 5);
    // A pixel context holds no bitmap.
    Canvas other(2, 2);
    EXPECT_EQ(SelectObject(dc, other.bitmap), nullptr);
    DeleteDC(dc);
    DeleteObject(font);

    // The target is otherwise the one accepted above, so the depth alone causes the refusal. It is
    // set back to 16 before the null pixels are tried, for the same reason.
    target.bitsPerPixel = 8;
    EXPECT_EQ(CreatePixelDC(target), nullptr);
    target.bitsPerPixel = 16;
    target.pixels = nullptr;
    EXPECT_EQ(CreatePixelDC(target), nullptr);
}

TEST(GdiObjects, BitmapsOfTheKindsTheProgramMakes)
{
    struct Case
    {
        const char* name;
        DWORD size;
        LONG width, height;
        WORD planes, bits;
        DWORD compression;
        bool made;
    };
    // Each refused row departs from the accepted bottom-up row in one respect, so a failure points
    // at one check. The huge one would need 40,000,000,000 bytes, more than a 32-bit size can
    // hold.
    const Case cases[] = {
        {"top-down", 40, 8, -4, 1, 32, BI_RGB, true},       {"bottom-up", 40, 8, 4, 1, 32, BI_RGB, true},
        {"24 bits", 40, 8, 4, 1, 24, BI_RGB, false},        {"two planes", 40, 8, 4, 2, 32, BI_RGB, false},
        {"header size", 44, 8, 4, 1, 32, BI_RGB, false},    {"compressed", 40, 8, 4, 1, 32, 3, false},
        {"no width", 40, 0, 4, 1, 32, BI_RGB, false},       {"no height", 40, 8, 0, 1, 32, BI_RGB, false},
        {"huge", 40, 100000, 100000, 1, 32, BI_RGB, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BITMAPINFO info{};
        info.bmiHeader.biSize = c.size;
        info.bmiHeader.biWidth = c.width;
        info.bmiHeader.biHeight = c.height;
        info.bmiHeader.biPlanes = c.planes;
        info.bmiHeader.biBitCount = c.bits;
        info.bmiHeader.biCompression = c.compression;
        // Starts as a non-null dummy that is never read through, so a refused call passes only if
        // it sets the pointer to null itself.
        void* bits = reinterpret_cast<void*>(1);
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        EXPECT_EQ(bitmap != nullptr, c.made);
        EXPECT_EQ(bits != nullptr, c.made);
        if (bitmap != nullptr)
        {
            EXPECT_TRUE(DeleteObject(bitmap));
        }
    }

    // A bottom-up bitmap keeps its top row last in memory.
    BITMAPINFO info{};
    info.bmiHeader = {40, 3, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* data = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &data, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
    RECT top{0, 0, 3, 1};
    FillRect(dc, &top, GetStockObject(WHITE_BRUSH));
    const auto* words = static_cast<const std::uint32_t*>(data);
    // Rows are 3 words long: word 0 begins the bottom row, which stays black, and word 3 begins
    // the top row, which was filled.
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[3], 0xFFFFFFu);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST(GdiObjects, HandlesAreCheckedAndSelectedObjectsStayAlive)
{
    HFONT font = Font("Tahoma", -13);
    const int width = Width(font, u"abc");
    HDC dc = GetDC(nullptr);
    SelectObject(dc, font);
    // Deleted while selected: the context still measures with it, the handle is gone.
    EXPECT_TRUE(DeleteObject(font));
    SIZE size;
    EXPECT_TRUE(GetTextExtentPoint32W(dc, u"abc", 3, &size));
    EXPECT_EQ(size.cx, width);
    // For a live font a null buffer asks for the size needed; 0 therefore means that the handle
    // itself is no longer known.
    EXPECT_EQ(GetObjectA(font, sizeof(LOGFONTA), nullptr), 0);
    EXPECT_FALSE(DeleteObject(font));
    // The context still uses this very font, yet the dead handle cannot be selected again.
    EXPECT_EQ(SelectObject(dc, font), nullptr);
    // A window's context is released, not deleted, and only once.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
    // After the release, calls on the old handle fail with FALSE or 0.
    EXPECT_FALSE(TextOutW(dc, 0, 0, u"a", 1));
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 0);

    // Stock objects stay whatever is done to them.
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    // Deleting a stock object reports success but does nothing, as the unchanged handle on the
    // next line shows.
    EXPECT_TRUE(DeleteObject(white));
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), white);
    EXPECT_EQ(GetStockObject(99), nullptr);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    ReleaseDC(nullptr, screen);
}

TEST(GdiObjects, MulDivRoundsToTheNearest)
{
    struct Case
    {
        int number, numerator, denominator, result;
    };
    // 8 * 96 / 72 is 10.67 and gives 11; 10 gives 13.33 and so 13. Halves go away from zero, so
    // 1/2 is 1 and -1/2 is -1. A zero divisor or a result beyond 32 bits gives -1: 0x40000000 * 4
    // / 2 is 2^31, one too many. Divided by 4 it fits again, although the product 2^32 does not,
    // so the product needs a wider type.
    const Case cases[] = {
        {8, 96, 72, 11},
        {10, 96, 72, 13},
        {12, 96, 72, 16},
        {14, 96, 72, 19},
        {-10, 96, 72, -13},
        {10, -96, 72, -13},
        {1, 1, 2, 1},
        {-1, 1, 2, -1},
        {5, 3, 0, -1},
        {0x40000000, 4, 2, -1},
        {0x40000000, 4, 4, 0x40000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
            << c.number << " " << c.numerator << " " << c.denominator;
}

} // namespace

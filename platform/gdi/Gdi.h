// The GDI stand-in: device contexts, fonts, brushes and device-independent bitmaps, as far as the
// program draws and measures text with them. A font is a face the system has installed, chosen
// by its name through fontconfig (bold and italic asked for; a face that lacks them gets them
// made up), with DejaVu Sans when nothing closer exists, and drawn with FreeType in grey levels
// blended into the pixels of the bitmap or surface that the context draws into.
//
// What callers may rely on:
// - Sizes are at 96 pixels per inch (GetDeviceCaps answers 96 for LOGPIXELSX and LOGPIXELSY).
//   A negative font height is the character height in pixels, a positive one the cell height.
// - Text is laid out with whole-pixel advances and no kerning, so the width of a text is the
//   sum of its characters' widths; UTF-16 surrogate pairs are one character. Text runs across
//   only: a font's escapement, orientation and width are kept in its description but not used.
// - TextOutW puts the top of the character cell at y (the baseline lies ascent pixels lower).
//   Text is clipped to the context's clip rectangle and to its bitmap or surface.
// - A window's context (GetDC) measures; what is drawn into it goes nowhere, because windows
//   show the display's frames, not GDI's.
// - Every object is a handle of the stand-in's table: a stale or foreign handle is refused. A
//   context keeps the objects selected into it alive, so deleting a selected object is safe.
// - Every call may come from any thread; the calls are serialised.
#pragma once

#include "platform/system/WinTypes.h"

namespace Platform
{

using HDC = HANDLE;
using HGDIOBJ = HANDLE;
using HFONT = HANDLE;
using HBITMAP = HANDLE;
using HBRUSH = HANDLE;
using COLORREF = DWORD;

constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue)
{
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) |
           (static_cast<COLORREF>(blue) << 16);
}
constexpr BYTE GetRValue(COLORREF color)
{
    return static_cast<BYTE>(color & 0xFF);
}
constexpr BYTE GetGValue(COLORREF color)
{
    return static_cast<BYTE>((color >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF color)
{
    return static_cast<BYTE>((color >> 16) & 0xFF);
}

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// ---- Fonts ----

inline constexpr int LF_FACESIZE = 32;

inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_SEMIBOLD = 600;
inline constexpr LONG FW_BOLD = 700;

inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE OUT_TT_PRECIS = 4;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE NONANTIALIASED_QUALITY = 3;
inline constexpr BYTE ANTIALIASED_QUALITY = 4;
inline constexpr BYTE DEFAULT_PITCH = 0;

// The logical font: 60 bytes, as GetObjectA copies it out.
struct LOGFONTA
{
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};
static_assert(sizeof(LOGFONTA) == 60);

struct TEXTMETRICA
{
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 0;
    LONG tmDigitizedAspectY = 0;
    BYTE tmFirstChar = 0;
    BYTE tmLastChar = 0;
    BYTE tmDefaultChar = 0;
    BYTE tmBreakChar = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};

struct SIZE
{
    LONG cx = 0;
    LONG cy = 0;
};

// Null when the arguments are bad (a face name of LF_FACESIZE characters or more is cut).
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, const char* faceName);
HFONT CreateFontIndirectA(const LOGFONTA* logFont);

// ---- Brushes and bitmaps ----

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;

// Stock objects are never deleted: DeleteObject answers TRUE and keeps them.
HGDIOBJ GetStockObject(int object);
HBRUSH CreateSolidBrush(COLORREF color);

inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;

struct BITMAPINFOHEADER
{
    DWORD biSize = 0;
    LONG biWidth = 0;
    LONG biHeight = 0; // negative: the rows run from the top
    WORD biPlanes = 0;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD
{
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};

struct BITMAPINFO
{
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// Uncompressed 32-bit bitmaps only, with a header size of 40, one plane and a size of at most
// 16384 pixels a side; null otherwise. *bits receives the zeroed pixels (0x00RRGGBB words), which
// live until the bitmap is deleted. The section and offset arguments must be null and 0.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);

// Copies the object's description: LOGFONTA for a font (size 60). Answers the bytes copied, 0
// when the object or the size is wrong.
int GetObjectA(HGDIOBJ object, int size, void* buffer);
BOOL DeleteObject(HGDIOBJ object);

// ---- Device contexts ----

inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Region kinds that IntersectClipRect answers.
inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;

inline constexpr UINT DT_SINGLELINE = 0x20;
inline constexpr UINT DT_CALCRECT = 0x400;
inline constexpr UINT DT_NOPREFIX = 0x800;

// The window's context (the screen's for a null window); measuring only.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// A memory context: it draws into the bitmap selected into it, and nowhere before one is.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);

// Selects a font, brush or bitmap and answers the one of that kind it replaces (null on failure).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
// Answers the previous mode; 0 for a bad mode.
int SetBkMode(HDC dc, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
// count characters of the text (code units); the cell height as cy.
BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size);
// Lines end at a carriage return, a line feed or both; with DT_SINGLELINE they do not end.
// Without DT_NOPREFIX, "&" shows the character after it ("&&" an "&"). With DT_CALCRECT the
// rectangle's right and bottom are set from its left and top to cover the text and nothing is
// drawn; otherwise the lines are drawn from the rectangle's corner. A count of -1 means up to the
// terminating zero. Answers the height of the text.
int DrawTextExW(HDC dc, char16_t* text, int count, RECT* rect, UINT format, void* params);
// With OPAQUE background mode the cell behind the text is filled with the background colour
// first; underline and strike-out come from the font.
BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count);

// A * B / C rounded to the nearest, with the product taken wide; -1 when C is 0.
int MulDiv(int number, int numerator, int denominator);

} // namespace Platform

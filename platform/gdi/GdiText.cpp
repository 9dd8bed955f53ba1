// The GDI stand-in's fonts and text: a logical font resolved to an installed face through
// fontconfig, its metrics the way the system computes them from the face's tables, and glyphs
// rendered by FreeType and blended into the context's pixels.
#include "platform/gdi/GdiObjects.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Platform
{

namespace GdiImpl
{

namespace
{

// In this format a pixel is 64 units, so shifting right by 6 gives whole pixels and kFixedHalf is
// half a pixel.
constexpr int kFixedShift = 6; // FreeType's 26.6 fixed point
constexpr int kFixedHalf = 32;
// The character height of a logical font that asks for none.
constexpr int kDefaultCharacterHeight = 16;
// Upper bound for the em size handed to FreeType; the constructor clamps every request to 1
// through this value.
constexpr int kMaxCharacterHeight = 2048;
// What fontconfig falls back to when nothing closer to the asked-for face is installed.
constexpr const char* kLastResortFamily = "DejaVu Sans";
// The three bounds make half-open ranges: a high half lies from 0xD800 up to but not including
// 0xDC00, a low half from there up to but not including 0xE000.
constexpr char16_t kHighSurrogateFirst = 0xD800;
constexpr char16_t kLowSurrogateFirst = 0xDC00;
constexpr char16_t kSurrogateEnd = 0xE000;
constexpr char32_t kReplacement = 0xFFFD;

// Null when FreeType cannot start. The static is set once, so a failure is remembered and not
// tried again; the FontObject constructor then leaves the font without a face.
FT_Library FreeType()
{
    // Kept for the whole run: fonts that static objects hold are let go after exit handlers ran.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

// Starts fontconfig on the first call and remembers the outcome, so FcFini is registered at most
// once.
bool FontconfigReady()
{
    static const bool ready = [] {
        if (FcInit() == FcFalse)
            return false;
        std::atexit(FcFini);
        return true;
    }();
    return ready;
}

// The defaults stand when the match does not tell: an empty file means no face was found, and an
// unknown weight or slant counts as regular and upright, which makes the FontObject constructor
// imitate bold or italic when they were asked for.
struct FaceChoice
{
    std::string file;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
};

// The installed face closest to the logical font: its family first, then what the
// configuration says stands for it, then the last-resort family.
FaceChoice ChooseFace(const LOGFONTA& logFont, bool bold, bool italic)
{
    FaceChoice choice;
    if (!FontconfigReady())
        return choice;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return choice;
    // The length is bounded by the array, so a name that fills all 32 bytes without a terminator
    // is still read correctly.
    std::string family(logFont.lfFaceName, strnlen(logFont.lfFaceName, LF_FACESIZE));
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // FontObject works in units per em and sets free pixel sizes, which suits outline faces rather
    // than fixed-size bitmap ones.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    // Added after the configuration's substitutions, so it comes last in the family list and wins
    // only when nothing before it matches.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kLastResortFamily));
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result))
    {
        FcChar8* file = nullptr;
        // The string belongs to the match, so it is copied into the choice before the match is
        // destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr)
            choice.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &choice.index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &choice.weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &choice.slant);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return choice;
}

// units × pixels per em / units per em, rounded.
LONG Scale(long units, int pixelsPerEm, int unitsPerEm)
{
    // Rounds halves away from zero, alike for both signs: integer division cuts towards zero, so a
    // negative value is negated, rounded and negated back. With 1900 units at 19 pixels per em and
    // 2048 units per em, 36100 + 1024 over 2048 gives 18; -3 at 1 over 2 gives -2.
    if (unitsPerEm <= 0)
        return 0;
    const long long scaled = static_cast<long long>(units) * pixelsPerEm;
    const long long half = unitsPerEm / 2;
    return static_cast<LONG>(scaled >= 0 ? (scaled + half) / unitsPerEm : -((-scaled + half) / unitsPerEm));
}

// Rounds to the nearest pixel: 95 gives 127 >> 6 = 1, and 100 gives 132 >> 6 = 2.
int Round26Dot6(FT_Pos value)
{
    return static_cast<int>((value + kFixedHalf) >> kFixedShift);
}

} // namespace

// Defined here so that GdiObjects.h needs no FreeType header. The unique_ptr needs the full type
// to delete it, which is why FontObject's destructor also lives in this file.
struct FontObject::FaceHandle
{
    FT_Face face = nullptr;
};

// Joins surrogate pairs and turns a half without its partner into U+FFFD, including a high half
// cut off by the count. For example, D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
std::u32string CodePoints(const char16_t* text, int count)
{
    std::u32string points;
    if (text == nullptr)
        return points;
    const std::size_t length =
        count < 0 ? std::char_traits<char16_t>::length(text) : static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < length; ++i)
    {
        const char16_t unit = text[i];
        if (unit >= kHighSurrogateFirst && unit < kLowSurrogateFirst && i + 1 < length &&
            text[i + 1] >= kLowSurrogateFirst && text[i + 1] < kSurrogateEnd)
        {
            points.push_back(0x10000 + ((static_cast<char32_t>(unit) - kHighSurrogateFirst) << 10) +
                             (static_cast<char32_t>(text[i + 1]) - kLowSurrogateFirst));
            // The low half has been used up with the high one, so the loop must step over it.
            ++i;
        }
        else if (unit >= kHighSurrogateFirst && unit < kSurrogateEnd)
        {
            points.push_back(kReplacement);
        }
        else
        {
            points.push_back(unit);
        }
    }
    return points;
}

// Resolves the description to a face, then derives every size from the face's design units. The
// fields that need no face are filled first: if none can be opened, the object still exists, with
// zero height and zero advances, and Draw leaves the pixels alone.
FontObject::FontObject(const LOGFONTA& font) : logFont(font), mFace(std::make_unique<FaceHandle>())
{
    const bool bold = logFont.lfWeight >= FW_SEMIBOLD;
    const bool italic = logFont.lfItalic != 0;
    mMonochrome = logFont.lfQuality == NONANTIALIASED_QUALITY;

    metrics.tmWeight = logFont.lfWeight == FW_DONTCARE ? FW_NORMAL : logFont.lfWeight;
    metrics.tmItalic = italic ? 1 : 0;
    metrics.tmUnderlined = logFont.lfUnderline != 0 ? 1 : 0;
    metrics.tmStruckOut = logFont.lfStrikeOut != 0 ? 1 : 0;
    metrics.tmCharSet = logFont.lfCharSet;
    metrics.tmFirstChar = 0x20;
    metrics.tmLastChar = 0xFF;
    metrics.tmDefaultChar = '?';
    metrics.tmBreakChar = ' ';
    metrics.tmDigitizedAspectX = 96;
    metrics.tmDigitizedAspectY = 96;

    const FaceChoice choice = ChooseFace(logFont, bold, italic);
    FT_Library library = FreeType();
    if (choice.file.empty() || library == nullptr ||
        FT_New_Face(library, choice.file.c_str(), choice.index, &mFace->face) != 0)
    {
        // LoadGlyph and the destructor test this pointer, so it must be null after a failed open.
        mFace->face = nullptr;
        return;
    }
    FT_Face face = mFace->face;
    // Bold or slant is imitated only when it was asked for and the chosen face lacks it. The
    // choice's weight is on fontconfig's own scale, so it is compared with FC_WEIGHT_DEMIBOLD and
    // not with lfWeight.
    mEmbolden = bold && choice.weight < FC_WEIGHT_DEMIBOLD;
    mOblique = italic && choice.slant == FC_SLANT_ROMAN;

    // The system's ascent and descent: the face's Windows metrics, else its typographic ones.
    const int unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    // Starting values for faces without usable Windows metrics. FreeType counts the descender as
    // negative below the baseline, hence the sign change; what the line height has beyond the two
    // is the gap.
    long ascentUnits = face->ascender;
    long descentUnits = -face->descender;
    long lineGap = face->height - (face->ascender - face->descender);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks an absent OS/2 table with version 0xFFFF, so both the pointer and the version
    // are tested before any field is used, here and further down.
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0)
    {
        ascentUnits = os2->usWinAscent;
        descentUnits = os2->usWinDescent;
        const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        // The Windows cell may be taller than the hhea one, and the excess is taken from the gap
        // so that line spacing does not count it twice. With hhea 1900 and -500, a gap of 100 and
        // a Windows cell of 2450, 100 - (2450 - 2400) leaves 50.
        lineGap = hhea != nullptr
                      ? hhea->Line_Gap - ((ascentUnits + descentUnits) - (hhea->Ascender - hhea->Descender))
                      : 0;
    }
    // Keeps the cell above zero, because it is the divisor when a positive height is turned into
    // an em size. An em of 2048 is split into 1638 and 410.
    if (ascentUnits + descentUnits <= 0)
    {
        ascentUnits = unitsPerEm * 4 / 5;
        descentUnits = unitsPerEm - ascentUnits;
    }

    // A negative height is the character height (the em); a positive one the whole cell.
    int pixelsPerEm = kDefaultCharacterHeight;
    // A cell height is scaled down by em over cell. With ascent 1900, descent 500 and an em of
    // 2048, height 22 gives 22 × 2048 / 2400, rounded to 19 pixels per em.
    if (logFont.lfHeight < 0)
        pixelsPerEm = -logFont.lfHeight;
    else if (logFont.lfHeight > 0)
        pixelsPerEm = std::max(1, static_cast<int>(Scale(logFont.lfHeight, unitsPerEm,
                                                         static_cast<int>(ascentUnits + descentUnits))));
    pixelsPerEm = std::clamp(pixelsPerEm, 1, kMaxCharacterHeight);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelsPerEm));

    metrics.tmAscent = Scale(ascentUnits, pixelsPerEm, unitsPerEm);
    metrics.tmDescent = Scale(descentUnits, pixelsPerEm, unitsPerEm);
    // Rounding ascent and descent separately can miss the requested cell by a pixel. In the case
    // of height 22 above they come to 18 and 5, so the descent is set to 22 - 18 = 4 and tmHeight
    // is exactly 22.
    if (logFont.lfHeight > 0)
        metrics.tmDescent = logFont.lfHeight - metrics.tmAscent;
    metrics.tmHeight = metrics.tmAscent + metrics.tmDescent;
    metrics.tmInternalLeading = std::max<LONG>(0, metrics.tmHeight - pixelsPerEm);
    metrics.tmExternalLeading = std::max<LONG>(0, Scale(lineGap, pixelsPerEm, unitsPerEm));
    metrics.tmAveCharWidth = os2 != nullptr && os2->version != 0xFFFF
                                 ? Scale(os2->xAvgCharWidth, pixelsPerEm, unitsPerEm)
                                 : Scale(face->max_advance_width / 2, pixelsPerEm, unitsPerEm);
    metrics.tmMaxCharWidth = Scale(face->max_advance_width, pixelsPerEm, unitsPerEm);

    // FreeType gives the position as negative below the baseline; Draw wants a positive distance
    // downwards. The minimum of 1 keeps the line off the baseline, and thin lines visible, at
    // small sizes.
    underlineOffset = std::max<LONG>(1, Scale(-face->underline_position, pixelsPerEm, unitsPerEm));
    underlineThickness = std::max<LONG>(1, Scale(face->underline_thickness, pixelsPerEm, unitsPerEm));
    if (os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0)
    {
        strikeOffset = Scale(os2->yStrikeoutPosition, pixelsPerEm, unitsPerEm);
        strikeThickness = std::max<LONG>(1, Scale(os2->yStrikeoutSize, pixelsPerEm, unitsPerEm));
    }
    else
    {
        // Without a strike-out size in the face, the line goes a third of the ascent above the
        // baseline, as thick as the underline.
        strikeOffset = metrics.tmAscent / 3;
        strikeThickness = underlineThickness;
    }
}

// The last reference may go outside any call that holds the lock, while FT_Done_Face changes the
// library all fonts share. The mutex is recursive, so a release from within a locked call works
// too.
FontObject::~FontObject()
{
    std::lock_guard lock(GdiMutex());
    if (mFace->face != nullptr)
        FT_Done_Face(mFace->face);
}

// The order matters: the glyph is loaded as an outline, thickened or slanted, and only then turned
// into pixels. The result stays in the face's single slot, so the next load overwrites it.
bool FontObject::LoadGlyph(char32_t c, bool render)
{
    FT_Face face = mFace->face;
    if (face == nullptr)
        return false;
    const FT_Int32 flags = mMonochrome ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
    if (FT_Load_Char(face, c, flags) != 0)
        return false;
    if (mEmbolden)
        FT_GlyphSlot_Embolden(face->glyph);
    if (mOblique)
        FT_GlyphSlot_Oblique(face->glyph);
    // Some faces carry ready-made bitmaps for certain sizes; such a glyph is already pixels and
    // needs no rendering.
    if (render && face->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(face->glyph, mMonochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
        return false;
    return true;
}

// Measures through LoadGlyph without rendering, so the extra width from imitated bold is included.
// Failures are cached as 0, and negative advances become 0 so that the pen never moves left. On a
// cache miss the face's slot is overwritten.
int FontObject::Advance(char32_t c)
{
    auto cached = mAdvances.find(c);
    if (cached != mAdvances.end())
        return cached->second;
    const int advance = LoadGlyph(c, false) ? std::max(0, Round26Dot6(mFace->face->glyph->advance.x)) : 0;
    mAdvances.emplace(c, advance);
    return advance;
}

void FontObject::Draw(const PixelAccess& pixels, const RECT& area, int x, int y, const std::u32string& text,
                      COLORREF color)
{
    // The caller gives the cell's top, while glyphs are placed from the baseline: y = 10 with an
    // ascent of 18 puts it at 28.
    const int baseline = y + metrics.tmAscent;
    int pen = x;
    // Paints a solid bar, cut to the area; right and bottom edges are exclusive.
    auto fill = [&](int left, int top, int width, int height) {
        for (int row = std::max<int>(top, area.top); row < std::min<int>(top + height, area.bottom); ++row)
            for (int column = std::max<int>(left, area.left);
                 column < std::min<int>(left + width, area.right); ++column)
                pixels.Blend(column, row, color, 255);
    };
    for (char32_t c : text)
    {
        // Asked for before the glyph is rendered, because a cache miss here would replace the slot
        // whose bitmap is read below. A glyph that cannot be rendered leaves a gap of this width.
        const int advance = Advance(c);
        if (LoadGlyph(c, true))
        {
            const FT_GlyphSlot glyph = mFace->face->glyph;
            const FT_Bitmap& bitmap = glyph->bitmap;
            const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
            for (unsigned row = 0; row < bitmap.rows; ++row)
            {
                // bitmap_top counts upwards from the baseline to the bitmap's first row: baseline
                // 28 and a top of 12 start the glyph at row 16.
                const int py = baseline - glyph->bitmap_top + static_cast<int>(row);
                if (py < area.top || py >= area.bottom)
                    continue;
                // Rows are pitch bytes apart, which can differ from the width; the signed cast
                // keeps the product from being computed as unsigned.
                const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
                for (unsigned column = 0; column < bitmap.width; ++column)
                {
                    const int px = pen + glyph->bitmap_left + static_cast<int>(column);
                    if (px < area.left || px >= area.right)
                        continue;
                    // Mono bitmaps hold eight pixels a byte, leftmost in the highest bit: column
                    // 10 is byte 1 shifted right by 5. The bit becomes 0 or 255, the same range as
                    // a grey level.
                    const int coverage =
                        mono ? ((line[column >> 3] >> (7 - (column & 7))) & 1) * 255 : line[column];
                    pixels.Blend(px, py, color, coverage);
                }
            }
        }
        pen += advance;
    }
    if (logFont.lfUnderline != 0)
        fill(x, baseline + underlineOffset - underlineThickness / 2, pen - x, underlineThickness);
    if (logFont.lfStrikeOut != 0)
        fill(x, baseline - strikeOffset, pen - x, strikeThickness);
}

namespace
{

// Adds up the same cached advances that move the pen in Draw, so measured and drawn widths agree.
int TextWidth(FontObject& font, const std::u32string& text)
{
    int width = 0;
    for (char32_t c : text)
        width += font.Advance(c);
    return width;
}

// The lines of a text for DrawTextExW: split at line ends unless single-line, "&" prefixes
// resolved unless told not to.
std::vector<std::u32string> TextLines(const std::u32string& text, UINT format)
{
    // Begins with one empty line, so even an empty text is one line high; a text that ends in a
    // line feed gets an empty last line.
    std::vector<std::u32string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char32_t c = text[i];
        if ((c == U'\r' || c == U'\n') && (format & DT_SINGLELINE) == 0)
        {
            // A carriage return with a line feed after it is one line end, not two.
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n')
                ++i;
            lines.emplace_back();
            continue;
        }
        if (c == U'&' && (format & DT_NOPREFIX) == 0)
        {
            // The next character is taken as it is, which is how "&&" yields one "&"; an "&" at
            // the very end of the text disappears.
            if (i + 1 < text.size())
                lines.back().push_back(text[++i]);
            continue;
        }
        lines.back().push_back(c);
    }
    return lines;
}

} // namespace

} // namespace GdiImpl

using namespace GdiImpl;

HFONT CreateFontIndirectA(const LOGFONTA* logFont)
{
    if (logFont == nullptr)
        return nullptr;
    // Works on a copy, so the caller's structure stays unchanged while the name is sure to be
    // terminated. A font for which no face was found is registered all the same.
    LOGFONTA copy = *logFont;
    copy.lfFaceName[LF_FACESIZE - 1] = '\0';
    std::lock_guard lock(GdiMutex());
    return RegisterHandle(std::make_shared<FontObject>(copy));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, const char* faceName)
{
    LOGFONTA logFont;
    logFont.lfHeight = height;
    logFont.lfWidth = width;
    logFont.lfEscapement = escapement;
    logFont.lfOrientation = orientation;
    logFont.lfWeight = weight;
    logFont.lfItalic = static_cast<BYTE>(italic);
    logFont.lfUnderline = static_cast<BYTE>(underline);
    logFont.lfStrikeOut = static_cast<BYTE>(strikeOut);
    logFont.lfCharSet = static_cast<BYTE>(charSet);
    logFont.lfOutPrecision = static_cast<BYTE>(outPrecision);
    logFont.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    logFont.lfQuality = static_cast<BYTE>(quality);
    logFont.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // logFont starts zeroed and at most 31 characters are copied, so the last byte stays a
    // terminator.
    if (faceName != nullptr)
        std::strncpy(logFont.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&logFont);
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics)
{
    std::lock_guard lock(GdiMutex());
    auto context = Lookup<DeviceContext>(dc);
    if (!context || !context->font || metrics == nullptr)
        return FALSE;
    *metrics = context->font->metrics;
    return TRUE;
}

// Unlike CodePoints, this refuses a negative count. A count of 0 succeeds with a width of 0 and
// the full cell height, and line ends are measured like other characters.
BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size)
{
    std::lock_guard lock(GdiMutex());
    auto context = Lookup<DeviceContext>(dc);
    if (!context || !context->font || size == nullptr || count < 0 || (text == nullptr && count > 0))
        return FALSE;
    size->cx = TextWidth(*context->font, CodePoints(text, count));
    size->cy = context->font->metrics.tmHeight;
    return TRUE;
}

// Null text passes only with a count of 0 and then counts as one empty line. The height is
// answered even when the context draws nowhere, so callers can lay out with a measuring context.
int DrawTextExW(HDC dc, char16_t* text, int count, RECT* rect, UINT format, void* /*params*/)
{
    std::lock_guard lock(GdiMutex());
    auto context = Lookup<DeviceContext>(dc);
    if (!context || !context->font || rect == nullptr || (text == nullptr && count != 0))
        return 0;
    FontObject& font = *context->font;
    const std::vector<std::u32string> lines = TextLines(CodePoints(text, count), format);
    const int lineHeight = font.metrics.tmHeight;
    if ((format & DT_CALCRECT) != 0)
    {
        // The width is that of the widest line, the height the line count times the cell: two
        // lines of 16 pixels put the bottom 32 below the top. The left and top edges stay as
        // given.
        int widest = 0;
        for (const std::u32string& line : lines)
            widest = std::max(widest, TextWidth(font, line));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + lineHeight * static_cast<LONG>(lines.size());
        return lineHeight * static_cast<int>(lines.size());
    }
    PixelTarget target;
    RECT area;
    if (context->DrawArea(target, area))
    {
        // The text is kept to the rectangle as well as to the clip.
        area = RECT{std::max(area.left, rect->left), std::max(area.top, rect->top),
                    std::min(area.right, rect->right), std::min(area.bottom, rect->bottom)};
        PixelAccess pixels(target);
        int top = rect->top;
        for (const std::u32string& line : lines)
        {
            font.Draw(pixels, area, rect->left, top, line, context->textColor);
            top += lineHeight;
        }
    }
    return lineHeight * static_cast<int>(lines.size());
}

BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count)
{
    std::lock_guard lock(GdiMutex());
    auto context = Lookup<DeviceContext>(dc);
    if (!context || !context->font || count < 0 || (text == nullptr && count > 0))
        return FALSE;
    PixelTarget target;
    RECT area;
    // Having nowhere to draw counts as success, as with a window's context; only bad arguments, a
    // bad handle or a missing font fail.
    if (!context->DrawArea(target, area))
        return TRUE;
    FontObject& font = *context->font;
    const std::u32string points = CodePoints(text, count);
    PixelAccess pixels(target);
    // The cell has to be filled before the text, because glyph edges are blended with whatever
    // pixels are already there. The fill covers the measured width and one cell height, cut to the
    // area.
    if (context->bkMode == OPAQUE)
    {
        const int right = x + TextWidth(font, points);
        const int bottom = y + font.metrics.tmHeight;
        for (int row = std::max<int>(y, area.top); row < std::min<int>(bottom, area.bottom); ++row)
            for (int column = std::max<int>(x, area.left); column < std::min<int>(right, area.right);
                 ++column)
                pixels.Put(column, row, GetRValue(context->bkColor), GetGValue(context->bkColor),
                           GetBValue(context->bkColor));
    }
    font.Draw(pixels, area, x, y, points, context->textColor);
    return TRUE;
}

} // namespace Platform

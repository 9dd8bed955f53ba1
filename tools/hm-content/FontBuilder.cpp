// FreeType rendering into a glyph sheet, and the font description that maps it.
#include "tools/hm-content/FontBuilder.h"

#include "platform/system/Unicode.h"
#include "tools/hm-content/FileOut.h"
#include "tools/hm-content/PngWrite.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace Generator
{

namespace
{

constexpr int kSheetWidth = 1024;
constexpr int kGap = 1; // empty pixels around every glyph, so filtering never bleeds between glyphs

struct Glyph
{
    char32_t code = 0;
    int x = 0, y = 0, w = 0, h = 0; // in the sheet
    int offsetX = 0, offsetY = 0;
    int advance = 0;
    std::vector<unsigned char> fill;    // w x h coverage of the glyph itself
    std::vector<unsigned char> outline; // w x h coverage of its outline ring
};

std::vector<char32_t> CharacterSet(const std::string& which)
{
    std::vector<char32_t> codes;
    if (which == "extended")
    {
        for (char32_t c = 0x2010; c <= 0x2027; ++c)
            codes.push_back(c);
        for (char32_t c : {0x2030, 0x2039, 0x203A, 0x20AC, 0x2116, 0x2122, 0x2190, 0x2191, 0x2192, 0x2193,
                           0x2605, 0x2606, 0x2665, 0x266A})
            codes.push_back(c);
        return codes;
    }
    for (char32_t c = 32; c < 127; ++c)
        codes.push_back(c);
    if (which == "digits")
        return codes;
    for (char32_t c = 160; c < 256; ++c)
        codes.push_back(c);
    return codes;
}

// One character as a quoted item of a description list: a double quote goes inside single
// quotes, and a backslash is written escaped.
std::string QuotedChar(char32_t c)
{
    if (c == '"')
        return "'\"'";
    if (c == '\\')
        return "\"\\\\\"";
    return "\"" + Platform::Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(c))) + "\"";
}

} // namespace

std::string FindFaceFolder()
{
    for (const char* folder :
         {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF"})
        if (std::filesystem::exists(std::string(folder) + "/DejaVuSans.ttf"))
            return folder;
    return "/usr/share/fonts/truetype/dejavu";
}

bool BuildFont(const Content::FontEntry& font, const std::string& faceFolder,
               const std::string& descriptionPath, std::string& error)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        error = "FreeType does not start";
        return false;
    }
    FT_Face face = nullptr;
    const std::string facePath = faceFolder + "/" + font.face;
    if (FT_New_Face(library, facePath.c_str(), 0, &face) != 0)
    {
        FT_Done_FreeType(library);
        error = "cannot open the face " + facePath;
        return false;
    }
    // Pixel size so that ascender plus descender fill the line height.
    const double unitsPerLine = static_cast<double>(face->ascender - face->descender);
    const int pixelSize =
        std::max(6, static_cast<int>(std::floor(font.lineHeight * face->units_per_EM / unitsPerLine)));
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    const int ascent = static_cast<int>(std::ceil(face->size->metrics.ascender / 64.0));
    const int descent = static_cast<int>(std::ceil(-face->size->metrics.descender / 64.0));
    const int radius = font.style == "outline"        ? std::max(1, font.lineHeight / 16)
                       : font.style == "thin-outline" ? std::max(1, font.lineHeight / 32)
                                                      : 0;

    std::vector<Glyph> glyphs;
    int spaceAdvance = pixelSize / 3;
    for (char32_t code : CharacterSet(font.chars))
    {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        if (index == 0 && code != ' ')
            continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        Glyph g;
        g.code = code;
        g.advance = static_cast<int>(std::lround(slot->advance.x / 64.0)) + radius;
        if (code == ' ')
        {
            spaceAdvance = g.advance;
            glyphs.push_back(g);
            continue;
        }
        const int bw = static_cast<int>(slot->bitmap.width);
        const int bh = static_cast<int>(slot->bitmap.rows);
        if (bw == 0 || bh == 0)
        {
            glyphs.push_back(g);
            continue;
        }
        // Only glyphs with ink get the side room: the game's letter spacing skips the blank.
        g.advance += font.sideRoom;
        g.w = bw + 2 * radius;
        g.h = bh + 2 * radius;
        g.offsetX = slot->bitmap_left - radius;
        g.offsetY = ascent - slot->bitmap_top - radius;
        g.fill.assign(static_cast<std::size_t>(g.w) * g.h, 0);
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                g.fill[(y + radius) * g.w + x + radius] = slot->bitmap.buffer[y * slot->bitmap.pitch + x];
        if (radius > 0)
        {
            g.outline.assign(g.fill.size(), 0);
            for (int y = 0; y < g.h; ++y)
                for (int x = 0; x < g.w; ++x)
                {
                    int grown = 0;
                    for (int dy = -radius; dy <= radius; ++dy)
                        for (int dx = -radius; dx <= radius; ++dx)
                        {
                            const int sx = x + dx, sy = y + dy;
                            if (sx < 0 || sy < 0 || sx >= g.w || sy >= g.h ||
                                dx * dx + dy * dy > radius * radius + 1)
                                continue;
                            grown = std::max<int>(grown, g.fill[sy * g.w + sx]);
                        }
                    g.outline[y * g.w + x] = static_cast<unsigned char>(grown);
                }
        }
        // Each glyph's cell spans the whole line, so that a line's measured bounds are the
        // line's height whatever letters it holds: wrapped lines then step evenly instead of
        // touching or overlapping by their ink.
        const int cellTop = std::min(-radius, g.offsetY);
        const int cellBottom = std::max(ascent + descent + radius, g.offsetY + g.h);
        const int padTop = g.offsetY - cellTop;
        const int padBottom = cellBottom - (g.offsetY + g.h);
        for (std::vector<unsigned char>* plane : {&g.fill, &g.outline})
        {
            if (plane->empty())
                continue;
            plane->insert(plane->begin(), static_cast<std::size_t>(padTop) * g.w, 0);
            plane->insert(plane->end(), static_cast<std::size_t>(padBottom) * g.w, 0);
        }
        g.h += padTop + padBottom;
        g.offsetY = cellTop;
        glyphs.push_back(std::move(g));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // Shelf packing, tallest glyphs first so rows are even.
    std::vector<Glyph*> order;
    for (Glyph& g : glyphs)
        if (g.w > 0)
            order.push_back(&g);
    std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) { return a->h > b->h; });
    int x = kGap, y = kGap, rowHeight = 0;
    for (Glyph* g : order)
    {
        if (x + g->w + kGap > kSheetWidth)
        {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        g->x = x;
        g->y = y;
        x += g->w + kGap;
        rowHeight = std::max(rowHeight, g->h);
    }
    const int sheetHeight = std::max(1, y + rowHeight + kGap);

    // The sheet: white glyphs over a dark ring, which the text colour tints.
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSheetWidth, sheetHeight);
    cairo_surface_flush(sheet);
    unsigned char* data = cairo_image_surface_get_data(sheet);
    const int stride = cairo_image_surface_get_stride(sheet);
    constexpr double kRingR = 0x3A / 255.0, kRingG = 0x27 / 255.0, kRingB = 0x18 / 255.0;
    for (const Glyph* g : order)
        for (int gy = 0; gy < g->h; ++gy)
            for (int gx = 0; gx < g->w; ++gx)
            {
                const double f = g->fill[gy * g->w + gx] / 255.0;
                const double o = g->outline.empty() ? 0.0 : g->outline[gy * g->w + gx] / 255.0;
                const double a = f + o * (1.0 - f);
                // Premultiplied colour: white where the glyph is, ink where only the ring is.
                const double r = f * 1.0 + o * (1.0 - f) * kRingR;
                const double gg = f * 1.0 + o * (1.0 - f) * kRingG;
                const double b = f * 1.0 + o * (1.0 - f) * kRingB;
                auto* px = reinterpret_cast<std::uint32_t*>(data + (g->y + gy) * stride) + g->x + gx;
                *px = (static_cast<std::uint32_t>(std::lround(a * 255)) << 24) |
                      (static_cast<std::uint32_t>(std::lround(r * 255)) << 16) |
                      (static_cast<std::uint32_t>(std::lround(gg * 255)) << 8) |
                      static_cast<std::uint32_t>(std::lround(b * 255));
            }
    cairo_surface_mark_dirty(sheet);
    const std::filesystem::path description(descriptionPath);
    const std::string sheetName = description.stem().string() + ".png";
    const bool wrote = WritePng((description.parent_path() / sheetName).string(), sheet, false, error);
    cairo_surface_destroy(sheet);
    if (!wrote)
        return false;

    std::ostringstream chars, rects, offsets, widths;
    bool first = true;
    for (const Glyph& g : glyphs)
    {
        const std::string sep = first ? "" : " ";
        first = false;
        chars << sep << QuotedChar(g.code);
        rects << sep << "(" << g.x << " " << g.y << " " << g.w << " " << g.h << ")";
        offsets << sep << "(" << g.offsetX << " " << g.offsetY << ")";
        widths << sep << (g.code == ' ' ? spaceAdvance : g.advance);
    }
    std::ostringstream text;
    text << "\xEF\xBB\xBF"; // UTF-8, so that every 16-bit character has a record
    text << "# " << font.id << ": " << font.face << " at " << pixelSize << " pixels, line height "
         << font.lineHeight << "\n";
    text << "Define Chars (" << chars.str() << ");\n";
    text << "Define Rects (" << rects.str() << ");\n";
    text << "Define Offsets (" << offsets.str() << ");\n";
    text << "SetDefaultPointSize " << font.lineHeight << ";\n";
    text << "CreateLayer Main;\n";
    text << "LayerSetImage Main \"" << sheetName << "\";\n";
    text << "LayerSetAscent Main " << ascent << ";\n";
    text << "LayerSetImageMap Main Chars Rects;\n";
    text << "LayerSetCharOffsets Main Chars Offsets;\n";
    text << "LayerSetCharWidths Main Chars (" << widths.str() << ");\n";
    text << "LayerSetHeight Main " << font.lineHeight << ";\n";
    // The framework's own text (the name fields and the profile list) takes the side room back
    // between its letters, as the game's letter spacing does for the engine's.
    if (font.sideRoom > 0)
        text << "LayerSetSpacing Main " << -font.sideRoom << ";\n";
    return WriteFileAtomically(descriptionPath, text.str(), error);
}

} // namespace Generator

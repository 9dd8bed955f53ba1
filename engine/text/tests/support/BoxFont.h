// Helpers of the engine text tests: a 16-bit image font of our own whose glyphs are solid boxes
// as wide as their advance (so a text's measured width is the sum of its advances), with Latin
// letters, ideographs and the East Asian closing marks, written as a UTF-8 description and its
// layer picture; and the text renderer over the graphics tests' 5 by 7 capitals.
#pragma once

#include "graphics/fonts/ImageFont.h"
#include "graphics/fonts/tests/support/FontTestSupport.h"
#include "graphics/imagefiles/ImageLib.h"
#include "testing/TempFolder.h"

#include <memory>
#include <string>
#include <vector>

namespace Testing
{

inline constexpr int kBoxHeight = 8;
inline constexpr int kBoxLetterWidth = 4;
inline constexpr int kBoxIdeographWidth = 8;
inline constexpr int kBoxBlankWidth = 2;

struct BoxGlyph
{
    const char* utf8;
    int width;
};

inline std::vector<BoxGlyph> BoxGlyphs()
{
    std::vector<BoxGlyph> glyphs;
    static const char* const letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                          "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    for (const char* letter : letters)
        glyphs.push_back({letter, kBoxLetterWidth});
    // Ideographs, then the ideographic full stop and comma and the full-width ! and ?.
    for (const char* ideograph : {"\u6F22", "\u5B57", "\u65E5", "\u672C", "\u8A9E", "\u4E2D", "\u6587",
                                  "\u3002", "\u3001", "\uFF01", "\uFF1F"})
        glyphs.push_back({ideograph, kBoxIdeographWidth});
    return glyphs;
}

// Writes the picture and the description into the folder; the description's path.
inline std::string WriteBoxFont(const TempFolder& folder)
{
    std::vector<BoxGlyph> glyphs = BoxGlyphs();
    int width = 0;
    for (const BoxGlyph& glyph : glyphs)
        width += glyph.width;
    ImageLib::Image picture;
    picture.Create(width, kBoxHeight);
    std::fill(picture.GetBits(), picture.GetBits() + width * kBoxHeight, 0xFFFFFFFFu);
    ImageLib::SavePng((folder.Path() / "boxfont.png").string(), picture);

    std::string chars;
    std::string widths;
    for (const BoxGlyph& glyph : glyphs)
    {
        chars += (chars.empty() ? "'" : " '") + std::string(glyph.utf8) + "'";
        widths += (widths.empty() ? "" : " ") + std::to_string(glyph.width);
    }
    // The byte order mark makes it a 16-bit font.
    std::string text = "\xEF\xBB\xBF# Boxes as wide as their advance.\n";
    for (const std::string& command : {
             std::string("SetDefaultPointSize 8"),
             "Define Glyphs (" + chars + ")",
             "Define GlyphWidths (" + widths + ")",
             std::string("CreateHorzSpanRectList GlyphRects (0 0 0 8) GlyphWidths"),
             std::string("CreateLayer Main"),
             std::string("LayerSetImage Main 'boxfont.png'"),
             std::string("LayerSetImageMap Main Glyphs GlyphRects"),
             std::string("LayerSetCharWidths Main Glyphs GlyphWidths"),
             "LayerSetCharWidths Main (' ') (" + std::to_string(kBoxBlankWidth) + ")",
             std::string("LayerSetAscent Main 8"),
         })
        text += command + ";\n";
    return folder.Write("boxfont.txt", text).string();
}

// An application that loads the layer pictures, a scratch folder and the two test faces.
struct TestFaces
{
    TestFaces()
        : capitals(std::make_unique<Vesk::ImageFont>(&app, WriteTestFont(folder))),
          boxes(std::make_unique<Vesk::ImageFont>(&app, WriteBoxFont(folder)))
    {
    }

    TempFolder folder;
    FontTestApp app;
    std::unique_ptr<Vesk::ImageFont> capitals; // 8-bit, 7 pixels high, capitals 5 wide, blank 3
    std::unique_ptr<Vesk::ImageFont> boxes;    // 16-bit, 8 pixels high
};

} // namespace Testing

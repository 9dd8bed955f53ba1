// Helpers of the font tests: an application that loads layer images from picture files and keeps
// the error texts it is asked to show, and our own small test font (5 by 7 pixel capitals,
// digits and a few signs) written as a description and its layer picture. Header only, so the
// other graphics test programs, which share this folder's sources, are not burdened with it.
#pragma once

#include "framework/app/VeskAppBase.h"
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/images/DDImage.h"
#include "testing/TempFolder.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace Testing
{

// Shows nothing: the texts of the error popups and of the failed commands are kept.
class FontTestApp : public Vesk::VeskAppBase
{
public:
    void Popup(const std::string& text) override { popups.push_back(text); }
    void PopupW(const Vesk::WString& text) override { failedCommands.push_back(Vesk::WStringToString(text)); }

    // Pictures become display images through the picture loaders.
    Vesk::DDImage* GetImage(const std::string& fileName, bool /*commitBits*/) override
    {
        std::unique_ptr<ImageLib::Image> picture = ImageLib::LoadImageByName(fileName, false);
        if (picture == nullptr)
            return nullptr;
        auto* image = new Vesk::DDImage(display);
        image->SetBits(picture->GetBits(), picture->GetWidth(), picture->GetHeight());
        return image;
    }

    // The message of each error popup: the text between the header line and " on Line ".
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const std::string& text : popups)
        {
            std::size_t start = text.find("\r\n");
            start = start == std::string::npos ? 0 : start + 2;
            std::size_t end = text.find(" on Line ", start);
            messages.push_back(
                text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        }
        return messages;
    }

    std::vector<std::string> popups;
    std::vector<std::string> failedCommands;
};

// Writes a picture of one colour as a PNG file in the folder.
inline void WritePicture(const TempFolder& folder, const std::string& name, int width, int height,
                         std::uint32_t pixel)
{
    ImageLib::Image picture;
    picture.Create(width, height);
    std::fill(picture.GetBits(), picture.GetBits() + width * height, pixel);
    ImageLib::SavePng((folder.Path() / name).string(), picture);
}

// The test font's glyphs: a character and its rows, '#' for a lit pixel. Every glyph is 7 rows
// high; its width is the length of its rows.
struct TestGlyph
{
    char character;
    const char* rows[7];
};

inline constexpr int kTestGlyphHeight = 7;
inline constexpr int kTestFontSpaceWidth = 3;
inline constexpr int kTestFontSpacing = 1;
inline constexpr int kTestFontLineSpacingOffset = 2;

inline const std::vector<TestGlyph>& TestGlyphs()
{
    static const std::vector<TestGlyph> glyphs = {
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
        {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
        {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
        {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
        {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
        {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
        {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
        {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
        {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
        {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
        {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
        {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
        {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
        {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
        {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
        {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
        {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
        {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
        {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
        {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
        {'.', {"..", "..", "..", "..", "..", "##", "##"}},
        {',', {"..", "..", "..", "..", ".#", ".#", "#."}},
        {'!', {"##", "##", "##", "##", "##", "..", "##"}},
        {'\'', {".#", ".#", "#.", "..", "..", "..", ".."}},
        {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
        {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    };
    return glyphs;
}

inline int TestGlyphWidth(const TestGlyph& glyph)
{
    return static_cast<int>(std::string(glyph.rows[0]).size());
}

// The layer picture: the glyphs side by side in the order of TestGlyphs(), white on clear.
inline std::unique_ptr<ImageLib::Image> MakeTestFontPicture()
{
    int width = 0;
    for (const TestGlyph& glyph : TestGlyphs())
        width += TestGlyphWidth(glyph);
    auto picture = std::make_unique<ImageLib::Image>();
    picture->Create(width, kTestGlyphHeight);
    int x = 0;
    for (const TestGlyph& glyph : TestGlyphs())
    {
        for (int row = 0; row < kTestGlyphHeight; ++row)
            for (int column = 0; column < TestGlyphWidth(glyph); ++column)
                if (glyph.rows[row][column] == '#')
                    picture->GetBits()[row * width + x + column] = 0xFFFFFFFF;
        x += TestGlyphWidth(glyph);
    }
    return picture;
}

// A character as a quoted string of the description language.
inline std::string QuotedChar(char c)
{
    return c == '\'' ? std::string("\"'\"") : "'" + std::string(1, c) + "'";
}

// The description: the main layer, and a black shadow one pixel down and right that is drawn
// beneath it while the font has the tag SHADOW.
inline std::string TestFontDescription(const std::string& pictureName)
{
    std::string chars;
    std::string widths;
    for (const TestGlyph& glyph : TestGlyphs())
    {
        chars += (chars.empty() ? "" : " ") + QuotedChar(glyph.character);
        widths += (widths.empty() ? "" : " ") + std::to_string(TestGlyphWidth(glyph));
    }
    std::string text = "# The test font: 5 by 7 pixel capitals, digits and a few signs.\n";
    for (const std::string& command : {
             std::string("SetDefaultPointSize 7"),
             "Define Glyphs (" + chars + ")",
             "Define GlyphWidths (" + widths + ")",
             std::string("CreateHorzSpanRectList GlyphRects (0 0 0 7) GlyphWidths"),
             std::string("CreateLayer Main"),
             "LayerSetImage Main '" + pictureName + "'",
             std::string("LayerSetImageMap Main Glyphs GlyphRects"),
             std::string("LayerSetCharWidths Main Glyphs GlyphWidths"),
             "LayerSetCharWidths Main (' ') (" + std::to_string(kTestFontSpaceWidth) + ")",
             std::string("LayerSetAscent Main 7"),
             "LayerSetSpacing Main " + std::to_string(kTestFontSpacing),
             "LayerSetLineSpacingOffset Main " + std::to_string(kTestFontLineSpacingOffset),
             std::string("CreateLayerFrom Shadow Main"),
             std::string("LayerRequireTags Shadow ('Shadow')"),
             std::string("LayerSetOffset Shadow (1 1)"),
             std::string("LayerSetColorMult Shadow (0 0 0 1)"),
             std::string("LayerSetBaseOrder Shadow -1"),
         })
        text += command + ";\n";
    return text;
}

// Writes the picture and the description into the folder; the description's path.
inline std::string WriteTestFont(const TempFolder& folder)
{
    ImageLib::SavePng((folder.Path() / "testfont.png").string(), *MakeTestFontPicture());
    return folder.Write("testfont.txt", TestFontDescription("testfont.png")).string();
}

} // namespace Testing

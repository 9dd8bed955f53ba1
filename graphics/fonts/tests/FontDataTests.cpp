// Font descriptions and width files: every command's effect, the error texts with the failing
// command and its line, the character tables of each encoding, and the checks of glyph
// rectangles against the layer image.
#include "graphics/fonts/FontData.h"

#include "graphics/fonts/tests/support/FontTestSupport.h"
#include "graphics/images/MemoryImage.h"
#include "testing/TextBytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Testing::FontTestApp;
using Vesk::Color;
using Vesk::FontData;
using Vesk::FontLayer;
using Vesk::Rect;

namespace
{

// The layer picture of these tests: 8 by 4 pixels.
constexpr int kPictureWidth = 8;
// Rectangles in the descriptions are checked against these sizes, so one such as (7 0 2 4) fails
// because 7 + 2 = 9 passes the width of 8.
constexpr int kPictureHeight = 4;

// Loads descriptions from a temporary folder and collects the error popups in the test
// application. The members are destroyed in reverse order, so the font data goes before the
// application it was loaded with. data is null until the first load.
class FontDataTest : public ::testing::Test
{
protected:
    // The picture lies beside the description files, so a description can name it as plain
    // 'img.png'. It has to exist before a test body loads one.
    FontDataTest() { Testing::WritePicture(folder, "img.png", kPictureWidth, kPictureHeight, 0); }

    // Loads the description text (8-bit); the result of Load.
    bool LoadText(const std::string& text) { return LoadBytes("font.txt", text); }

    // Starts from a new FontData because an object that has loaded once refuses a second Load.
    // References taken through Layer before the call dangle after it. The popups in app are kept,
    // so a test that loads twice has to clear them itself if it compares messages.
    bool LoadBytes(const std::string& name, const std::string& bytes)
    {
        data = std::make_unique<FontData>();
        return data->Load(&app, folder.Write(name, bytes).string());
    }

    // The map's keys are the upper-cased layer names, so a layer created as Base is asked for as
    // u"BASE". An unknown name makes at() throw, which fails the test.
    FontLayer& Layer(const char16_t* name) { return *data->mFontLayerMap.at(name); }

    Testing::TempFolder folder;
    FontTestApp app;
    std::unique_ptr<FontData> data;
};

// Each row is a description of its own that must fail to load. The messages are compared in full
// and in order, so an extra or missing popup fails the row.
TEST_F(FontDataTest, CommandErrors)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> messages;
    };
    // One bad command can report twice: an undefined layer gives its own message and then the
    // parameter type message. In the rectangle rows, (1 0 8 4) fails because 1 + 8 = 9 exceeds the
    // picture's 8 columns, and (0 0 -1 4) because of its negative width.
    const Case cases[] = {
        {"Frobnicate 1;", {"Unknown Command"}},
        {"CreateLayer;", {"Invalid Number of Parameters"}},
        {"CreateLayer A B;", {"Invalid Number of Parameters"}},
        {"Define 1abc (1 2);", {"Invalid Paramater Type"}},
        {"Define -x 1;", {"Invalid Paramater Type"}},
        {"Define (x) 1;", {"Invalid Paramater Type"}},
        {"Define x (a);", {"Unable to Dereference \"a\""}},
        {"SetDefaultPointSize big;", {"Invalid Paramater Type"}},
        {"LayerSetAscent Nope 3;", {"Undefined Layer", "Invalid Paramater Type"}},
        {"CreateLayer L; LayerSetDrawMode L 2;", {"Invalid Paramater Type"}},
        {"CreateLayer L; LayerSetDrawMode L -1;", {"Invalid Paramater Type"}},
        {"CreateLayer L; LayerSetOffset L (1 2 3);", {"Invalid Paramater Type"}},
        {"CreateLayer L; LayerSetColorMult L (1 0.5 0);", {"Invalid Paramater Type"}},
        {"CreateLayer L; LayerSetCharWidths L ('a' 'b') (1);", {"List Size Mismatch"}},
        {"CreateLayer L; LayerSetImageMap L ('a') ((0 0 1 1));", {"Layer image not set"}},
        {"CreateLayer L; LayerSetImage L 'missing.png';", {"Failed to Load Image"}},
        {"CreateLayer L; LayerSetImage L 'img.png'; LayerSetImageMap L ('a') ((1 0 8 4));",
         {"Image rectangle out of bounds"}},
        {"CreateLayer L; LayerSetImage L 'img.png'; LayerSetImageMap L ('a') ((0 0 -1 4));",
         {"Image rectangle out of bounds"}},
        {"CreateLayer 'L;", {"Unterminated Single Quotes"}},
    };
    for (const Case& c : cases)
    {
        // The application outlives the rows and gathers what they report. Without clearing, a row
        // would also see the messages of the rows before it.
        app.popups.clear();
        app.failedCommands.clear();
        EXPECT_FALSE(LoadText(c.text)) << c.text;
        EXPECT_FALSE(data->mInitialized) << c.text;
        EXPECT_THAT(app.Messages(), ElementsAreArray(c.messages)) << c.text;
        EXPECT_EQ(app.failedCommands.size(), 1u) << c.text; // the failing command is shown too
    }
}

// The line reported is the one where the command starts, although its parameters stand on the
// next.
TEST_F(FontDataTest, ErrorTextNamesTheFileTheLineAndTheCommand)
{
    std::string text;
    for (int line = 1; line < 12; ++line)
        text += "# line " + std::to_string(line) + "\n";
    text += "CreateLayer\n  Main Other;\n";
    EXPECT_FALSE(LoadText(text));
    const std::string path = (folder.Path() / "font.txt").string();
    // The message's own parts are separated by \r\n, while the command keeps its plain \n. The two
    // spaces that indent the second line in the file are gone.
    ASSERT_THAT(app.popups,
                ElementsAre("Font Descriptor Error in " + path +
                            "\r\nInvalid Number of Parameters on Line 12:\r\n\r\nCreateLayer\nMain Other"));
}

// Separates a complaint that lets loading go on from a failure that ends it, and checks what is
// left after each.
TEST_F(FontDataTest, LoadReportsWhetherTheDescriptionLoaded)
{
    EXPECT_TRUE(LoadText("CreateLayer A;\nCreateLayer A;\nLayerSetAscent A 4;\n"));
    EXPECT_TRUE(data->mInitialized);
    // A second layer of a taken name is reported, kept unnamed, and loading goes on.
    EXPECT_THAT(app.Messages(), ElementsAre("Layer Already Exists"));
    // The list holds both layers, but the name A still leads to the first one, so LayerSetAscent
    // reaches front().
    EXPECT_EQ(data->mFontLayerList.size(), 2u);
    EXPECT_EQ(data->mFontLayerList.front().mAscent, 4);
    EXPECT_FALSE(data->Load(&app, (folder.Path() / "font.txt").string())); // already loaded

    // What came before a failing command stays; the font data is not loaded.
    EXPECT_FALSE(LoadText("CreateLayer A;\nLayerSetAscent A 4;\nLayerSetAscent B 5;\n"));
    // Layers built before the failure can still be read, so callers must look at mInitialized or
    // the result of Load rather than at whether layers exist.
    EXPECT_FALSE(data->mInitialized);
    EXPECT_EQ(Layer(u"A").mAscent, 4);

    // Earlier loads left popups behind. With them cleared, the last check shows that a missing
    // file fails without a message.
    app.popups.clear();
    data = std::make_unique<FontData>();
    EXPECT_FALSE(data->Load(&app, (folder.Path() / "absent.txt").string()));
    EXPECT_TRUE(app.popups.empty());
}

// Command words and layer names are matched without regard to case: the layer is created as Base
// and set as base. Values of several kinds go in, among them negative numbers, hexadecimal colours
// and lists of fractions.
TEST_F(FontDataTest, CommandsSetTheLayerInAnyCase)
{
    ASSERT_TRUE(LoadText("setdefaultpointsize 12;\n"
                         "CREATELAYER Base;\n"
                         "layersetcharwidths base ('a' 'b') (5 6);\n"
                         "LayerSetCharOrders Base ('a') (-3);\n"
                         "LayerSetCharOffsets Base ('b') ((2 -1));\n"
                         "LayerRequireTags Base ('bold' 'Bold');\n"
                         "LayerExcludeTags Base ('shadow');\n"
                         "LayerPointRange Base 10 20;\n"
                         "LayerSetPointSize Base 14;\n"
                         "LayerSetHeight Base 9;\n"
                         "LayerSetDrawMode Base 1;\n"
                         "LayerSetColorMult Base 0xFF808080;\n"
                         "LayerSetColorAdd Base (1 0.5 0 1);\n"
                         "LayerSetAscent Base 7;\n"
                         "LayerSetAscentPadding Base 2;\n"
                         "LayerSetLineSpacingOffset Base -1;\n"
                         "LayerSetOffset Base (3 4);\n"
                         "LayerSetSpacing Base 1;\n"
                         "LayerSetBaseOrder Base 5;\n"
                         "CreateLayerFrom Copy Base;\n"
                         "LayerSetSpacing Copy 2;\n"));
    EXPECT_EQ(data->mDefaultPointSize, 12);
    const FontLayer& base = Layer(u"BASE");
    EXPECT_EQ(base.mCharData['a'].mWidth, 5);
    EXPECT_EQ(base.mCharData['a'].mOrder, -3);
    EXPECT_EQ(base.mCharData['b'].mWidth, 6);
    EXPECT_EQ(base.mCharData['b'].mOffsetX, 2);
    EXPECT_EQ(base.mCharData['b'].mOffsetY, -1);
    // Tags are stored upper-cased and not made unique, so 'bold' and 'Bold' leave two equal
    // entries.
    EXPECT_THAT(base.mRequiredTags, ElementsAre(u"BOLD", u"BOLD"));
    EXPECT_THAT(base.mExcludedTags, ElementsAre(u"SHADOW"));
    EXPECT_EQ(base.mMinPointSize, 10);
    EXPECT_EQ(base.mMaxPointSize, 20);
    EXPECT_EQ(base.mPointSize, 14);
    EXPECT_EQ(base.mHeight, 9);
    EXPECT_EQ(base.mDrawMode, 1);
    // The hexadecimal form holds alpha in its top byte: 0xFF808080 is alpha 255 with 128 in the
    // other three channels.
    EXPECT_EQ(base.mColorMult, Color(128, 128, 128, 255));
    // Fractions are scaled by 255 and truncated: 0.5 gives 127.5, which becomes 127.
    EXPECT_EQ(base.mColorAdd, Color(255, 127, 0, 255));
    EXPECT_EQ(base.mAscent, 7);
    EXPECT_EQ(base.mAscentPadding, 2);
    EXPECT_EQ(base.mLineSpacingOffset, -1);
    EXPECT_EQ(base.mOffsetX, 3);
    EXPECT_EQ(base.mOffsetY, 4);
    EXPECT_EQ(base.mSpacing, 1);
    EXPECT_EQ(base.mBaseOrder, 5);
    // The copy has everything of the original at the time, and its own changes.
    const FontLayer& copy = Layer(u"COPY");
    // CreateLayerFrom comes after the settings of Base, so they are all in the copy. Setting the
    // copy's spacing to 2 afterwards leaves the 1 in Base, as checked above.
    EXPECT_EQ(copy.mCharData['b'].mWidth, 6);
    EXPECT_EQ(copy.mColorAdd, base.mColorAdd);
    EXPECT_EQ(copy.mSpacing, 2);
}

// A second Define of a name replaces the first, so Size is 17. The span list takes x, y and height
// from its first rectangle and ignores the width 999. Each span starts where the one before ends:
// 10, then 10 + 5 = 15, then 15 + 7 = 22.
TEST_F(FontDataTest, DefinitionsAndSpanRectangles)
{
    ASSERT_TRUE(LoadText("Define Size 16;\n"
                         "Define Size 17;\n"
                         "Define Pair (Size 'x');\n"
                         "Define Alias Pair;\n"
                         "CreateHorzSpanRectList Spans (10 20 999 16) (5 7 3);\n"));
    // Reads a definition back as text. Names are found in any case, and a list is written in
    // parentheses with its items separated by commas.
    auto defined = [this](const char16_t* name) {
        return Vesk::WStringToString(FontData::DataElementToString(data->Dereference(name)));
    };
    EXPECT_EQ(defined(u"size"), "17");
    EXPECT_EQ(defined(u"Pair"), "(17, x)");
    EXPECT_EQ(defined(u"ALIAS"), "(17, x)");
    EXPECT_EQ(defined(u"Spans"), "((10, 20, 5, 16), (15, 20, 7, 16), (22, 20, 3, 16))");
}

// 'bc' is two characters and cannot stand for one, so its pair is skipped. The other pairs are
// applied, yet the load as a whole still fails.
TEST_F(FontDataTest, PerCharacterItemsThatDoNotConvertAreSkipped)
{
    EXPECT_FALSE(LoadText("CreateLayer L;\nLayerSetCharWidths L ('a' 'bc' 'd') (1 2 3);\n"));
    EXPECT_THAT(app.Messages(), ElementsAre("Invalid Paramater Type"));
    EXPECT_EQ(Layer(u"L").mCharData['a'].mWidth, 1);
    // Pairing goes by position, so 'd' keeps the third width and does not move up to the skipped
    // item's 2.
    EXPECT_EQ(Layer(u"L").mCharData['d'].mWidth, 3);

    // A rectangle out of bounds stops the map at once; the items before it stay.
    EXPECT_FALSE(LoadText("CreateLayer L;\nLayerSetImage L 'img.png';\n"
                          "LayerSetImageMap L ('a' 'b' 'c') ((0 0 2 3) (7 0 2 4) (0 0 1 1));\n"));
    // The rectangle of 'b' ends at 7 + 2 = 9, beyond the 8 columns. 'a' was stored before it,
    // while 'c' was not reached and keeps an empty rectangle.
    EXPECT_EQ(Layer(u"L").mCharData['a'].mImageRect, Rect<int>(0, 0, 2, 3));
    EXPECT_EQ(Layer(u"L").mCharData['c'].mImageRect, Rect<int>());

    // The default height is the lowest glyph bottom, offsets set before the map included.
    ASSERT_TRUE(LoadText("CreateLayer L;\nLayerSetImage L 'img.png';\n"
                         "LayerSetCharOffsets L ('b') ((0 1));\n"
                         "LayerSetImageMap L ('a' 'b') ((0 0 2 3) (2 0 2 3));\n"
                         "LayerSetCharOffsets L ('a') ((0 5));\n"));
    // 'a' ends at row 3 and 'b' at 1 + 3 = 4, so the default height is 4. The later offset of 5
    // for 'a' would have given 8 but comes after the map.
    EXPECT_EQ(Layer(u"L").mDefaultHeight, 4);
    EXPECT_NE(Layer(u"L").mImage.GetImage(), nullptr);
}

// The file's encoding decides the table size: 65536 records for UTF-16 and UTF-8 with its byte
// order mark, 256 for an 8-bit file.
TEST_F(FontDataTest, EncodingsSizeTheCharacterTables)
{
    // U+0416 lies above 0xFF, so it has a place in the wide table alone.
    const std::u16string text = u"CreateLayer L;\nLayerSetCharWidths L ('\u0416') (9);\n";
    ASSERT_TRUE(LoadBytes("utf16.txt", Testing::Utf16Bytes(text, false)));
    EXPECT_EQ(data->GetCharacterCount(), 65536);
    EXPECT_EQ(Layer(u"L").mCharData.size(), 65536u);
    EXPECT_EQ(Layer(u"L").mCharData[0x0416].mWidth, 9);

    ASSERT_TRUE(LoadBytes("utf8.txt", "\xEF\xBB\xBF" + Vesk::WStringToString(text)));
    EXPECT_EQ(Layer(u"L").mCharData.size(), 65536u);
    EXPECT_EQ(Layer(u"L").mCharData[0x0416].mWidth, 9);

    // An 8-bit file: each byte is a character, read unsigned.
    ASSERT_TRUE(LoadText("CreateLayer L;\nLayerSetCharWidths L ('\xE9') (4);\n"));
    EXPECT_EQ(Layer(u"L").mCharData.size(), 256u);
    // Byte 0xE9 must land at index 233. Read as a signed char it would be -23, outside the table.
    EXPECT_EQ(Layer(u"L").mCharData[0xE9].mWidth, 4);
}

// The wide table is kept in pages of 256 codes that come into being on writing. This keeps a font
// with few characters from holding 65536 records.
TEST_F(FontDataTest, AWideTableHoldsThePagesOfItsCharactersOnly)
{
    const std::u16string text = u"CreateLayer L;\nLayerSetCharWidths L ('A' '\u0416') (7 9);\n";
    ASSERT_TRUE(LoadBytes("utf16.txt", Testing::Utf16Bytes(text, false)));
    const FontLayer& layer = Layer(u"L");
    // Reading a code of a page never written finds the default record and makes no page.
    ASSERT_NE(layer.GetCharData(0x4E00), nullptr);
    EXPECT_EQ(layer.GetCharData(0x4E00)->mWidth, 0);
    // 0x10000 is the first code past the table and gives null, unlike an unwritten code inside it,
    // which gives the default record.
    EXPECT_EQ(layer.GetCharData(0x10000), nullptr);

    std::vector<std::size_t> pages;
    int widths = 0;
    // Page numbers are compared with the last one noted, so the list has no repeats as long as
    // codes arrive grouped by page. 'A' (0x41) is on page 0 and 0x0416 on page 4. Had the read of
    // 0x4E00 made a page, 0x4E would show up here.
    layer.mCharData.ForEachWritten(layer.mCharData.size(),
                                   [&](std::size_t code, const FontLayer::CharData& record) {
                                       if (pages.empty() || pages.back() != code / 256)
                                           pages.push_back(code / 256);
                                       widths += record.mWidth;
                                   });
    EXPECT_EQ(pages, (std::vector<std::size_t>{0x00, 0x04}));
    EXPECT_EQ(widths, 7 + 9);

    // A copy of the layer (a layer made from another) has the same records.
    FontLayer copy(layer);
    // 'B' shares the page of 'A' but was not set, so the copy must give it the default width of 0.
    EXPECT_EQ(copy.GetCharData('A')->mWidth, 7);
    EXPECT_EQ(copy.GetCharData(0x0416)->mWidth, 9);
    EXPECT_EQ(copy.GetCharData('B')->mWidth, 0);
}

// Loads width files, which take their glyphs from an image handed in by the caller. The image is
// declared before the data and so outlives the font data that points to it.
class WidthFileTest : public ::testing::Test
{
protected:
    // 13 columns are exactly the widths 6 + 7 used below, so the last glyph ends on the image's
    // edge.
    WidthFileTest() { image.Create(13, 20); }

    bool Load(const std::string& text)
    {
        data = std::make_unique<FontData>();
        return data->LoadLegacy(&image, folder.Write("widths.txt", text).string());
    }

    Testing::TempFolder folder;
    Vesk::MemoryImage image{nullptr};
    std::unique_ptr<FontData> data;
};

// The file starts with the width of the space and the ascent, followed by pairs of a character and
// its width. Glyphs are cut from left to right without gaps: 'a' covers columns 0 to 5 and 'b'
// columns 6 to 12.
TEST_F(WidthFileTest, GlyphsLieSideBySide)
{
    ASSERT_TRUE(Load("5 20\na 6\nb 7\n"));
    const FontLayer& layer = *data->mFontLayerMap.at(u"");
    EXPECT_EQ(layer.mCharData[' '].mWidth, 5);
    EXPECT_EQ(layer.mCharData[' '].mImageRect, Rect<int>());
    EXPECT_EQ(layer.mAscent, 20);
    EXPECT_EQ(layer.mDefaultHeight, 20);
    EXPECT_EQ(layer.mCharData['a'].mImageRect, Rect<int>(0, 0, 6, 20));
    EXPECT_EQ(layer.mCharData['a'].mWidth, 6);
    EXPECT_EQ(layer.mCharData['b'].mImageRect, Rect<int>(6, 0, 7, 20));
    // The layer refers to the caller's image itself, not to a copy of its pixels.
    EXPECT_EQ(layer.mImage.GetImage(), &image);
    EXPECT_EQ(data->GetCharacterCount(), 256);
    EXPECT_FALSE(data->LoadLegacy(&image, (folder.Path() / "widths.txt").string()));
}

// The ascent here is 16 but the glyph rectangles are 20 high: their height comes from the image.
TEST_F(WidthFileTest, BytesAreCodesAndGlyphsMustFitTheImage)
{
    ASSERT_TRUE(Load("4 16 \xE9 6 \xFF 7"));
    const FontLayer& layer = *data->mFontLayerMap.at(u"");
    EXPECT_EQ(layer.mCharData[0xE9].mImageRect, Rect<int>(0, 0, 6, 20));
    EXPECT_EQ(layer.mCharData[0xFF].mImageRect, Rect<int>(6, 0, 7, 20));

    // The damaged files are, in turn, glyphs of 6 + 8 = 14 columns on an image of 13, a negative
    // width, a character without its width, a file without the ascent, an empty file, and a width
    // too large for a 32-bit int.
    for (const char* damaged : {"4 16 a 6 b 8", "4 16 a -2", "4 16 a", "4", "", "4 16 a 99999999999"})
    {
        EXPECT_FALSE(Load(damaged)) << damaged;
        EXPECT_FALSE(data->mInitialized) << damaged;
    }
    data = std::make_unique<FontData>();
    EXPECT_FALSE(data->LoadLegacy(&image, (folder.Path() / "absent.txt").string()));
}

} // namespace

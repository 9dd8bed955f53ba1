// Layered image fonts: active layers by point size and tags, widths with spacing, scaled strips,
// glyph colours and draw order, stale metrics, copies, fonts without layers, and our test font
// drawing, measuring and wrapping real text into a picture.
#include "graphics/fonts/ImageFont.h"

#include "graphics/draw/Graphics.h"
#include "graphics/draw/tests/support/DrawRecorders.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/tests/support/FontTestSupport.h"
#include "graphics/images/MemoryImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Testing::FontTestApp;
using Testing::RecordingImage;
using Vesk::Color;
using Vesk::Graphics;
using Vesk::ImageFont;
using Vesk::Rect;
using Vesk::WString;

namespace
{

// The glyph picture of these tests: five 5 by 4 cells side by side for 'A' to 'E'.
constexpr int kCellWidth = 5;
constexpr int kCellHeight = 4;
// A fragment to follow CreateLayer L, as its commands name that layer. The rectangles begin at x
// 0, 5, 10, 15 and 20. The 0 given as width in the first list is replaced by the widths of the
// second.
const char* const kFiveCells = "LayerSetImage L 'img.png';\n"
                               "CreateHorzSpanRectList Cells (0 0 0 4) (5 5 5 5 5);\n"
                               "LayerSetImageMap L ('A' 'B' 'C' 'D' 'E') Cells;\n";

// Builds image fonts from description text. Fonts get a pointer to app, so they must not outlive
// the fixture; the tests keep them as locals.
class ImageFontTest : public ::testing::Test
{
protected:
    // Five cells of 5 columns make a picture of 25 by 4, filled with opaque white so that glyph
    // colours come out unchanged by the picture.
    ImageFontTest() { Testing::WritePicture(folder, "img.png", 5 * kCellWidth, kCellHeight, 0xFFFFFFFF); }

    // Reports a description that failed to load but still returns the font, so the test goes on.
    // The description text is added to the failure to show which one it was.
    std::unique_ptr<ImageFont> MakeFont(const std::string& description)
    {
        auto font = std::make_unique<ImageFont>(&app, folder.Write("font.txt", description).string());
        EXPECT_TRUE(font->mFontData->mInitialized) << description;
        return font;
    }

    // The names of the active layers, in order.
    static std::vector<std::string> ActiveNames(ImageFont& font)
    {
        // Brings the active list up to date first, as changing the point size or tags leaves it
        // stale. An active layer is matched to its name by comparing pointers with the map. The
        // outer loop runs over the active layers, so the result has their order and not the map's.
        font.PrepareLayers();
        std::vector<std::string> names;
        for (const Vesk::ActiveFontLayer& active : font.mActiveLayerList)
            for (const auto& [name, layer] : font.mFontData->mFontLayerMap)
                if (layer == active.mBaseFontLayer)
                    names.push_back(Vesk::WStringToString(name));
        return names;
    }

    Testing::TempFolder folder;
    FontTestApp app;
};

// Both ends of a point range belong to it: Ranged is active at 10 and 20 but not at 9 or 21. A
// maximum of -1 sets no upper limit, so Open is still active at 5000. A required tag must be
// present and an excluded one absent.
TEST_F(ImageFontTest, ActiveLayersFollowThePointSizeAndTheTags)
{
    auto font = MakeFont("CreateLayer Ranged;\nLayerPointRange Ranged 10 20;\n"
                         "CreateLayer Open;\nLayerPointRange Open 12 -1;\n"
                         "CreateLayer Bold;\nLayerRequireTags Bold ('BOLD');\n"
                         "CreateLayer Plain;\nLayerExcludeTags Plain ('SHADOW');\n");
    struct Case
    {
        int pointSize;
        std::vector<const char16_t*> tags;
        std::vector<std::string> active;
    };
    const Case cases[] = {
        {9, {}, {"PLAIN"}},
        {10, {}, {"RANGED", "PLAIN"}},
        {15, {}, {"RANGED", "OPEN", "PLAIN"}},
        {20, {}, {"RANGED", "OPEN", "PLAIN"}},
        {21, {}, {"OPEN", "PLAIN"}},
        {5000, {}, {"OPEN", "PLAIN"}},
        {15, {u"bold"}, {"RANGED", "OPEN", "BOLD", "PLAIN"}},
        {15, {u"Shadow"}, {"RANGED", "OPEN"}},
    };
    for (const Case& c : cases)
    {
        // One font serves all rows. If the tags stayed, the bold of the row before would keep the
        // Bold layer active in the last row.
        font->mTagVector.clear();
        for (const char16_t* tag : c.tags)
            font->AddTag(tag);
        font->SetPointSize(c.pointSize);
        EXPECT_THAT(ActiveNames(*font), ElementsAreArray(c.active)) << "point size " << c.pointSize;
    }
}

// AddTag returns false for a tag already there and RemoveTag returns false for one that is absent.
// Tags are compared after upper-casing, so a different spelling counts as the same tag.
TEST_F(ImageFontTest, TagsAreUpperCasedOnce)
{
    auto font = MakeFont("CreateLayer L;\n");
    EXPECT_TRUE(font->AddTag(u"bold"));
    EXPECT_FALSE(font->AddTag(u"BOLD"));
    EXPECT_TRUE(font->HasTag(u"Bold"));
    EXPECT_THAT(font->mTagVector, ElementsAre(u"BOLD"));
    EXPECT_FALSE(font->RemoveTag(u"shadow"));
    EXPECT_TRUE(font->RemoveTag(u"BoLd"));
    EXPECT_FALSE(font->HasTag(u"bold"));
    EXPECT_EQ(font->GetDefaultPointSize(), 0);
}

// Layers are measured separately for each character and the largest advance is taken. For 'b'
// after 'a' the first layer gives 6 + 2 = 8 and the second 9, so "ab" is 5 + 9 = 14.
TEST_F(ImageFontTest, SpacingCountsBetweenCharactersAndTheWidestLayerWins)
{
    auto font = MakeFont("CreateLayer L;\nLayerSetCharWidths L ('a' 'b') (5 6);\nLayerSetSpacing L 2;\n"
                         "CreateLayer Narrow;\nLayerSetCharWidths Narrow ('a' 'b') (1 9);\n");
    EXPECT_EQ(font->StringWidth(u"a"), 5);
    EXPECT_EQ(font->StringWidth(u"ab"), 5 + 9); // 'b' is wider in the second layer than 6 + 2
    EXPECT_EQ(font->CharWidth(u'b'), 9);
    // 'a' following 'b' advances by its width and the spacing, 5 + 2 = 7. The second layer's 1 is
    // smaller and does not count.
    EXPECT_EQ(font->CharWidthAfter(u'a', u'b'), 7);
    // A character the description never mentions advances by the spacing only.
    EXPECT_EQ(font->StringWidth(u"aZa"), 5 + 2 + 7);

    RecordingImage dest(100, 20);
    Graphics g(&dest);
    // -1 cannot be a width, so the check proves that the call wrote the result: 5 for the first
    // 'a' and 5 + 2 for the second.
    int width = -1;
    font->DrawStringLayered(&g, 10, 10, u"aa", Color::White, g.mClipRect, nullptr, &width);
    EXPECT_EQ(width, 12);

    // A draw that needs more glyphs than the command pool holds is cut there.
    font->DrawStringLayered(&g, 0, 0, WString(3000, u'a'), Color::White, g.mClipRect, nullptr, &width);
    // The reported width stops with the drawing: it counts 7 for each of kRenderCommandPoolSize /
    // 2 characters, not for the 3000 asked for.
    EXPECT_EQ(width, Vesk::kRenderCommandPoolSize / 2 * 7);
}

// An order picks one of 256 buckets by adding 128 and clamping to 0 to 255. 'A' with -200 gives
// -72 and joins 'B' in bucket 0; 'E' with 300 gives 428 and joins 'D' in bucket 255. Inside a
// bucket, glyphs keep the order of the text.
TEST_F(ImageFontTest, GlyphsDrawBucketByBucketInQueueingOrder)
{
    auto font = MakeFont(std::string("CreateLayer L;\n") + kFiveCells +
                         "LayerSetCharOrders L ('A' 'B' 'C' 'D' 'E') (-200 -128 0 127 300);\n"
                         "LayerSetCharWidths L ('A' 'B' 'C' 'D' 'E') (5 5 5 5 5);\n");
    RecordingImage dest(100, 20);
    Graphics g(&dest);
    std::list<Rect<int>> areas;
    font->DrawStringLayered(&g, 0, 4, u"EDCBA", Color::White, g.mClipRect, &areas, nullptr);
    // Buckets 0 (B, A), 128 (C), 255 (E, D); the pen is 5 a character.
    EXPECT_THAT(dest.calls,
                ElementsAre("blit 15 4 from 5 0 5 4", "blit 20 4 from 0 0 5 4", "blit 10 4 from 10 0 5 4",
                            "blit 0 4 from 20 0 5 4", "blit 5 4 from 15 0 5 4"));
    // The areas follow the text from left to right, whatever order the buckets drew the glyphs in.
    EXPECT_THAT(areas, ElementsAre(Rect<int>(0, 4, 5, 4), Rect<int>(5, 4, 5, 4), Rect<int>(10, 4, 5, 4),
                                   Rect<int>(15, 4, 5, 4), Rect<int>(20, 4, 5, 4)));
}

// The layer's multiplier is applied to the text colour first and its adder afterwards, channel by
// channel.
TEST_F(ImageFontTest, GlyphColourAndDrawModeComeFromTheLayer)
{
    struct Case
    {
        const char* multiplier;
        const char* adder;
        Color glyph;
    };
    // In the first row red stays 200 under the full multiplier and gains 0x0A, giving 210, while
    // alpha becomes 255 * 128 / 255 = 128. In the second row 0.8 stands for 204.
    const Case cases[] = {
        {"0x80FFFFFF", "0x000A0000", Color(210, 100, 50, 128)},
        {"(1 1 1 1)", "(0.8 0 0 0)", Color(255, 100, 50, 255)}, // 200 + 204 stops at 255
    };
    for (const Case& c : cases)
    {
        auto font =
            MakeFont(std::string("CreateLayer L;\n") + kFiveCells + "LayerSetColorMult L " + c.multiplier +
                     ";\nLayerSetColorAdd L " + c.adder + ";\nLayerSetDrawMode L 1;\n");
        RecordingImage dest(100, 20);
        Graphics g(&dest);
        g.SetFont(font.get());
        g.SetColor(Color(200, 100, 50, 255));
        g.DrawString(u"A", 0, 4);
        ASSERT_EQ(dest.colors.size(), 1u);
        EXPECT_EQ(dest.colors[0], c.glyph) << c.multiplier << " " << c.adder;
        // Mode 1 can have come from the layer alone, since the context's own mode is 0 before and
        // after the call.
        EXPECT_EQ(dest.modes[0], 1);
        // The context is left as it was.
        EXPECT_EQ(g.GetColor(), Color(200, 100, 50, 255));
        EXPECT_FALSE(g.GetColorizeImages());
        EXPECT_EQ(g.GetDrawMode(), 0);
    }
}

// Sizes are the description's values times the font's scale and the ratio of the font's point size
// to the layer's, truncated one by one.
TEST_F(ImageFontTest, ScaleAndPointSizeScaleWidthsOffsetsAndStrips)
{
    const std::string layer = std::string("CreateLayer L;\n") + kFiveCells +
                              "LayerSetCharWidths L ('A') (5);\nLayerSetSpacing L 1;\n"
                              "LayerSetCharOffsets L ('A') ((2 0));\nLayerSetAscent L 4;\n";
    struct Case
    {
        std::string extra;
        int pointSize;
        double scale;
        int widthAA;
        std::string blit; // the first glyph: where it goes and its part of the strip
        int ascent;
    };
    // At 15 for a layer of size 10 the factor is 1.5: width 7.5 becomes 7, spacing 1.5 becomes 1,
    // offset 2 becomes 3 and ascent 4 becomes 6. The glyph's top is the baseline less the ascent,
    // so with the baseline at 10 it lies at 10 - 6 = 4.
    const Case cases[] = {
        {"", 0, 1.0, 5 + 1 + 5, "blit 2 6 from 0 0 5 4", 4},
        {"", 0, 2.0, 10 + 2 + 10, "blit 4 2 from 0 0 10 8", 8},
        // A layer made for size 10 drawn at size 15: everything by 1.5, truncated.
        {"LayerSetPointSize L 10;\n", 15, 1.0, 7 + 1 + 7, "blit 3 4 from 0 0 7 6", 6},
        {"LayerSetPointSize L 10;\n", 10, 1.0, 5 + 1 + 5, "blit 2 6 from 0 0 5 4", 4},
    };
    for (const Case& c : cases)
    {
        auto font = MakeFont(layer + c.extra);
        // 0 in a row means that the font keeps the size it was made with.
        if (c.pointSize != 0)
            font->SetPointSize(c.pointSize);
        font->SetScale(c.scale);
        EXPECT_EQ(font->StringWidth(u"AA"), c.widthAA) << c.extra << c.scale;
        EXPECT_EQ(font->GetAscent(), c.ascent);

        RecordingImage dest(100, 20);
        Graphics g(&dest);
        g.SetFont(font.get());
        g.DrawString(u"AA", 0, 10);
        ASSERT_EQ(dest.calls.size(), 2u);
        EXPECT_EQ(dest.calls[0], c.blit) << c.extra << c.scale;
        Vesk::Image* strip = font->mActiveLayerList.front().mScaledImage;
        // The ascent can serve as the expected strip height because the layer's ascent and the
        // picture's height are both 4 before scaling.
        EXPECT_EQ(strip->GetHeight(), c.ascent) << "strip or layer image of the right height";
    }
}

// With no default size set, the font starts at point size 0, where Small and Any are active and
// Large is not.
TEST_F(ImageFontTest, MetricsChangeOnlyWhenTheLayersArePrepared)
{
    auto font = MakeFont("CreateLayer Small;\nLayerPointRange Small 0 20;\nLayerSetHeight Small 9;\n"
                         "LayerSetAscent Small 7;\nLayerSetAscentPadding Small 2;\n"
                         "LayerSetLineSpacingOffset Small 1;\n"
                         "CreateLayer Any;\nLayerSetHeight Any 5;\nLayerSetAscent Any 3;\n"
                         "LayerSetAscentPadding Any 4;\nLayerSetLineSpacingOffset Any -2;\n"
                         "CreateLayer Large;\nLayerPointRange Large 21 -1;\nLayerSetHeight Large 14;\n");
    // Ascent and height: the largest; padding: the smallest; line spacing offset: the largest.
    EXPECT_EQ(font->GetHeight(), 9);
    EXPECT_EQ(font->GetAscent(), 7);
    EXPECT_EQ(font->GetAscentPadding(), 2);
    EXPECT_EQ(font->GetLineSpacingOffset(), 1);
    EXPECT_EQ(font->GetLineSpacing(), 10);

    // A new point size alone leaves the old metrics in place. Measuring a string prepares the
    // layers, and the metrics change with that.
    font->SetPointSize(25);
    EXPECT_EQ(font->GetHeight(), 9);
    font->StringWidth(u"x");
    EXPECT_EQ(font->GetHeight(), 14);
    // Any and Large are now active. Large leaves its ascent, padding and offset at 0, so the
    // ascent is the larger of 3 and 0, the padding the smaller of 4 and 0, and the offset the
    // larger of -2 and 0.
    EXPECT_EQ(font->GetAscent(), 3);
    EXPECT_EQ(font->GetAscentPadding(), 0);
    EXPECT_EQ(font->GetLineSpacingOffset(), 0);
}

// There are two ways to have no active layers: a required tag that the font lacks, and a
// description file that is missing. Both must measure as 0 and draw nothing instead of reading an
// empty list.
TEST_F(ImageFontTest, FontWithoutActiveLayersMeasuresAndDrawsNothing)
{
    auto tagged =
        MakeFont(std::string("CreateLayer L;\n") + kFiveCells +
                 "LayerSetCharWidths L ('A') (5);\nLayerRequireTags L ('BOLD');\nLayerSetHeight L 4;\n");
    ImageFont failed(&app, (folder.Path() / "absent.txt").string());
    EXPECT_FALSE(failed.mFontData->mInitialized);
    for (ImageFont* font : {tagged.get(), &failed})
    {
        EXPECT_EQ(font->StringWidth(u"AAA"), 0);
        EXPECT_EQ(font->CharWidthAfter(u'A', u'A'), 0);
        EXPECT_EQ(font->GetHeight(), 0);
        RecordingImage dest(100, 20);
        Graphics g(&dest);
        g.SetFont(font);
        // Starting from -1 shows that the width is set to 0 even when there is nothing to draw.
        int width = -1;
        font->DrawStringLayered(&g, 0, 10, u"AAA", Color::White, g.mClipRect, nullptr, &width);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(g.DrawStringWrapped(u"AAA AAA", Rect<int>(0, 0, 10, 0)), 0);
        EXPECT_TRUE(dest.calls.empty());
    }
}

// Copies count references to one FontData, while each has its own scaled strips.
TEST_F(ImageFontTest, CopiesShareTheDataAndOwnTheirStrips)
{
    auto font = MakeFont(std::string("CreateLayer L;\n") + kFiveCells +
                         "LayerSetCharWidths L ('A') (5);\n"
                         "Define Greeting ('hello' 2);\n");
    font->SetScale(2.0);
    // front() is read below without a further call, so the list must be filled here first. The
    // scale of 2 makes strips that differ from the layer's own image.
    font->PrepareLayers();
    std::unique_ptr<Vesk::Font> copy(font->Duplicate());
    EXPECT_EQ(font->mFontData->mRefCount, 2);
    auto* imageCopy = static_cast<ImageFont*>(copy.get());
    EXPECT_NE(imageCopy->mActiveLayerList.front().mScaledImage, font->mActiveLayerList.front().mScaledImage);
    EXPECT_EQ(imageCopy->GetDefineString(u"greeting"), u"(hello, 2)");
    EXPECT_EQ(imageCopy->GetDefineString(u"nothing"), u"");
    // Destroying the original first shows that the copy does not depend on it: the reference count
    // drops to 1 and the copy must still measure and draw.
    font.reset();
    EXPECT_EQ(imageCopy->mFontData->mRefCount, 1);
    EXPECT_EQ(copy->StringWidth(u"A"), 10);
    RecordingImage dest(100, 20);
    Graphics g(&dest);
    g.SetFont(copy.get());
    g.DrawString(u"A", 0, 10);
    // The 5 by 4 cell doubled is 10 by 8. The layer sets no ascent, so the glyph's top is at the
    // baseline, 10.
    EXPECT_THAT(dest.calls, ElementsAre("blit 0 10 from 0 0 10 8"));
}

// The image is declared before the font, which refers to it and must go first. Its 10 columns hold
// the widths 4 + 6 exactly. Ascent 5 comes from the file and height 6 from the image.
TEST_F(ImageFontTest, WidthFileFontIndexesBytesUnsigned)
{
    Vesk::MemoryImage image(nullptr);
    image.Create(10, 6);
    ImageFont font(&image, folder.Write("widths.txt", "3 5 \xE9 4 a 6").string());
    ASSERT_TRUE(font.mFontData->mInitialized);
    EXPECT_EQ(font.CharWidth(u'\u00E9'), 4);
    EXPECT_EQ(font.StringWidth(u"a \u00E9"), 6 + 3 + 4);
    EXPECT_EQ(font.CharWidth(u'\u0416'), 0); // no 8-bit code
    EXPECT_EQ(font.GetAscent(), 5);
    EXPECT_EQ(font.GetHeight(), 6);
}

// Our test font on real pixels: a line with its shadow, a scaled line and a wrapped paragraph,
// saved as a picture for a look.
TEST_F(ImageFontTest, TestFontDrawsMeasuresAndWrapsText)
{
    // The size checks below rely on this font's glyph widths, such as 5 for 'H' and 'I' and 2 for
    // '!', with a spacing of 1 between characters.
    ImageFont font(&app, Testing::WriteTestFont(folder));
    ASSERT_TRUE(font.mFontData->mInitialized) << ::testing::PrintToString(app.popups);
    EXPECT_EQ(font.GetAscent(), 7);
    EXPECT_EQ(font.GetHeight(), 7);
    EXPECT_EQ(font.GetLineSpacing(), 9);
    EXPECT_EQ(font.StringWidth(u"HI"), 5 + 1 + 5);
    EXPECT_EQ(font.StringWidth(u"HI!"), 5 + 1 + 5 + 1 + 2);
    EXPECT_EQ(font.StringWidth(u"A B"), 5 + 1 + 3 + 1 + 5);
    // Turns on the shadow layer for the lines drawn from here on; the black pixels checked further
    // down depend on it.
    EXPECT_TRUE(font.AddTag(u"shadow"));

    const Color background(20, 30, 70, 255);
    const Color yellow(255, 220, 0, 255);
    Vesk::MemoryImage canvas(nullptr);
    canvas.Create(170, 90);
    Graphics g(&canvas);
    g.SetColor(background);
    g.FillRect(0, 0, 170, 90);
    g.SetFont(&font);
    g.SetColor(yellow);
    // The y passed is the baseline: 4 plus the ascent of 7 puts the top row of the letters at 4.
    g.DrawString(u"HELLO, WORLD!", 4, 4 + 7);

    const WString paragraph =
        u"THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG. 0123456789? IT'S ^FF8040^ORANGE^oldclr^ NOW.";
    const int lines = 5;
    // Lines are 9 apart but the last one counts with its height of 7, so five lines take 4 * 9 + 7
    // = 43. The height of 0 in the rectangle drawn into below does not cut the text.
    EXPECT_EQ(g.GetStringWrappedHeight(paragraph, 100), 7 + lines * 9 + 0 - 9);
    g.SetColor(Color::White);
    EXPECT_EQ(g.DrawStringWrapped(paragraph, Rect<int>(4, 16, 100, 0)), 7 + lines * 9 - 9);

    // The copy takes over the shadow tag, so it has to be removed again. Neither this nor the
    // scale affects the first font.
    ImageFont large(font);
    large.SetScale(2.0);
    large.RemoveTag(u"shadow");
    g.SetFont(&large);
    g.SetColor(Color(120, 255, 120, 255));
    // Doubled, the ascent is 14, so a baseline of 64 + 14 puts the letters on rows 64 to 77.
    g.DrawString(u"BIG 42", 4, 64 + 14);

    // The blits round their colour arithmetic: a channel may come out a little darker.
    std::uint32_t* bits = canvas.GetBits();
    // Compares one canvas pixel with the expected colour, allowing 3 per channel. Alpha is not
    // compared. The pixels lie row after row, mWidth to a row.
    auto near = [&](int x, int y, const Color& expected) {
        Color got(static_cast<int>(bits[y * canvas.mWidth + x]));
        return std::abs(got.mRed - expected.mRed) <= 3 && std::abs(got.mGreen - expected.mGreen) <= 3 &&
               std::abs(got.mBlue - expected.mBlue) <= 3;
    };
    const Color black(0, 0, 0, 255);
    const Color green(120, 255, 120, 255);
    EXPECT_TRUE(near(4, 4, yellow));        // 'H', top of its left stroke
    EXPECT_TRUE(near(5, 5, black));         // its shadow, one pixel down and right
    EXPECT_TRUE(near(6, 4, background));    // the gap in the 'H'
    EXPECT_TRUE(near(4, 16, Color::White)); // the paragraph's 'T' starts with its bar
    EXPECT_TRUE(near(4, 17, background));
    EXPECT_TRUE(near(5, 17, black));
    EXPECT_TRUE(near(4, 64, green)); // the scaled 'B', 14 rows high
    EXPECT_TRUE(near(4, 77, green));
    // Row 78 is the first below the scaled letters. It must be background, which also shows that
    // no shadow was drawn there.
    EXPECT_TRUE(near(4, 78, background));

    const std::filesystem::path output = std::filesystem::path(HM_BINARY_DIR) / "test-output";
    // Creates the folder before the picture is saved into it; a folder that already exists is no
    // error.
    std::filesystem::create_directories(output);
    ImageLib::Image picture;
    picture.mWidth = canvas.mWidth;
    picture.mHeight = canvas.mHeight;
    picture.mBits = bits;
    EXPECT_TRUE(ImageLib::SavePng((output / "imagefont-sample.png").string(), picture));
    picture.mBits = nullptr; // lent by the canvas
}

} // namespace

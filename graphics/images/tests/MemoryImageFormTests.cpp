// The memory image's pixel forms: the guard word, run tables, the exact palette, the
// premultiplied form in each display format and back, the alpha analysis, the opaque area, and
// copies.
#include "graphics/images/MemoryImage.h"
#include "graphics/images/NativeDisplay.h"
#include "graphics/images/tests/support/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using Testing::MakeFilled;
using Testing::MakeImage;
using Vesk::kBitsGuardWord;
using Vesk::MemoryImage;

// Builds small images with known pixels, asks for one derived form and compares it with values
// worked out by hand. The fields are read directly as well as the getters, because a getter may
// build the form it returns and so can't show whether it was there before. Several cases run on
// plain pixels and again after Palettize, since both must give the same answer. A write through
// GetBits is followed by BitsChanged, which drops what came from the old pixels.
constexpr std::uint32_t kOpaqueRed = 0xFFFF0000;
constexpr std::uint32_t kClear = 0x00000000;
constexpr std::uint32_t kHalfBlue = 0x800000FF;

Vesk::NativeDisplay Display(int depth, int red, int green, int blue)
{
    Vesk::NativeDisplay display;
    display.SetPixelFormat(depth, red, green, blue);
    return display;
}

// Widens the bytes to int so that part of a table compares with a list as a whole. The caller must
// keep from + count within the table.
std::vector<int> Row(const std::uint8_t* table, int from, int count)
{
    return std::vector<int>(table + from, table + from + count);
}

// The guard word is one extra element behind the width x height pixels, so a 3 x 2 image has it at
// index 6. It must be written whichever way the pixel array comes to be made.
TEST(MemoryImageForms, GuardWordFollowsTheLastPixel)
{
    auto image = MakeFilled(3, 2, kOpaqueRed);
    EXPECT_EQ(image->mBits[6], kBitsGuardWord) << "after SetBits";

    MemoryImage created(nullptr);
    created.Create(5, 1);
    EXPECT_EQ(created.GetBits()[5], kBitsGuardWord) << "after GetBits";

    // Palettize gives up the pixel array, so the GetBits below has to build a new one from the
    // palette, guard word included.
    ASSERT_TRUE(image->Palettize());
    EXPECT_EQ(image->GetBits()[6], kBitsGuardWord) << "after GetBits from the palette";

    MemoryImage copy(*image);
    EXPECT_EQ(copy.mBits[6], kBitsGuardWord) << "after copying";
}

TEST(MemoryImageForms, NormalRunTableCountsDownEachRun)
{
    // One row: 300 opaque, then 2 transparent pixels.
    std::vector<std::uint32_t> row(300, kOpaqueRed);
    row.push_back(kClear);
    row.push_back(kClear);
    auto image = MakeImage(302, 1, row);
    const std::uint8_t* runs = image->GetNormalRunTable();
    // A byte counts no further than 255. With 300 opaque pixels, index 45 has exactly 255 left, so
    // indices 0 to 45 all hold 255 and index 46 is the first to count down.
    for (int i = 0; i < 46; ++i)
        EXPECT_EQ(runs[i], 255) << i;
    EXPECT_EQ(Row(runs, 46, 3), (std::vector<int>{254, 253, 252}));
    EXPECT_EQ(Row(runs, 297, 5), (std::vector<int>{3, 2, 1, 2, 1}));
}

// The normal table parts pixels by alpha 0, 255 or between; the additive one only by whether they
// add colour, so opaque red and half blue share a run there. Neither runs on past a row's end: in
// the 2 x 2 case index 1 holds 1 although the next pixel in memory is red too.
TEST(MemoryImageForms, RunTablesTable)
{
    struct Case
    {
        const char* name;
        int width, height;
        std::vector<std::uint32_t> pixels;
        std::vector<int> normal;
        std::vector<int> additive;
    };
    const Case cases[] = {
        {"last pixel of another class",
         4,
         1,
         {kOpaqueRed, kOpaqueRed, kOpaqueRed, kHalfBlue},
         {3, 2, 1, 1},
         {4, 3, 2, 1}},
        {"runs end with the row",
         2,
         2,
         {kOpaqueRed, kOpaqueRed, kOpaqueRed, kClear},
         {2, 1, 1, 1},
         {2, 1, 1, 1}},
        {"black and transparent add nothing",
         4,
         1,
         {0xFF000000, kClear, 0x80000003, 0x01FFFFFF},
         {1, 1, 2, 1},
         {2, 1, 2, 1}},
        {"one pixel wide", 1, 3, {kOpaqueRed, kOpaqueRed, kClear}, {1, 1, 1}, {1, 1, 1}},
    };
    Vesk::NativeDisplay display = Display(32, 0xFF0000, 0xFF00, 0xFF);
    for (const Case& c : cases)
    {
        auto image = MakeImage(c.width, c.height, c.pixels);
        int count = c.width * c.height;
        EXPECT_EQ(Row(image->GetNormalRunTable(), 0, count), c.normal) << c.name;
        EXPECT_EQ(Row(image->GetAdditiveRunTable(&display), 0, count), c.additive) << c.name;
        // A palette image has the same tables.
        auto palette = MakeImage(c.width, c.height, c.pixels);
        // Palettized before a table has been asked for, so the tables below can't be left over
        // from the plain pixels.
        ASSERT_TRUE(palette->Palettize()) << c.name;
        EXPECT_EQ(Row(palette->GetNormalRunTable(), 0, count), c.normal) << c.name;
        EXPECT_EQ(Row(palette->GetAdditiveRunTable(&display), 0, count), c.additive) << c.name;
    }
}

// Entries are numbered in the order in which colours first turn up, not by value: C, A, C, B gives
// the table C, A, B although A is the smallest.
TEST(MemoryImageForms, PaletteIndicesFollowFirstAppearance)
{
    constexpr std::uint32_t A = 0xFF000010, B = 0xFF000020, C = 0xFF000030;
    auto image = MakeImage(4, 1, {C, A, C, B});
    ASSERT_TRUE(image->Palettize());
    EXPECT_TRUE(image->mPalettized);
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_EQ(image->mColorTable[0], C);
    EXPECT_EQ(image->mColorTable[1], A);
    EXPECT_EQ(image->mColorTable[2], B);
    EXPECT_EQ(Row(image->mColorIndices.get(), 0, 4), (std::vector<int>{0, 1, 0, 2}));
    // The pixels come back unchanged from the palette, which is then dropped.
    EXPECT_EQ(Testing::PixelOf(*image, 0, 0), C);
    EXPECT_EQ(Testing::PixelOf(*image, 3, 0), B);
    EXPECT_EQ(image->mColorTable, nullptr);
}

// An index is one byte, so 256 colours are the most it can name. With one more, Palettize returns
// false and must leave the pixels untouched, with no half-made table behind.
TEST(MemoryImageForms, PaletteHoldsAtMost256Colours)
{
    for (int colours : {256, 257})
    {
        std::vector<std::uint32_t> pixels;
        // The largest product, 256 x 7919 = 2027264, stays below 2^24, so the colours are all
        // different and the alpha stays 255.
        for (int i = 0; i < colours; ++i)
            pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 7919));
        auto image = MakeImage(colours, 1, pixels);
        bool fits = colours <= 256;
        EXPECT_EQ(image->Palettize(), fits) << colours;
        EXPECT_EQ(image->mPalettized, fits) << colours;
        if (!fits)
        {
            ASSERT_NE(image->mBits, nullptr);
            EXPECT_EQ(std::vector<std::uint32_t>(image->mBits.get(), image->mBits.get() + colours), pixels);
            EXPECT_EQ(image->mColorTable, nullptr);
        }
    }
}

// Only entries that a pixel uses may count in the analysis: an unused one holding 0 would read as
// a clear pixel and make this opaque image transparent.
TEST(MemoryImageForms, UnusedPaletteEntriesAddNoTransparency)
{
    auto image = MakeImage(2, 1, {kOpaqueRed, 0xFF00FF00});
    ASSERT_TRUE(image->Palettize());
    // Makes CheckAlpha work the flags out again, now from the palette, instead of keeping those
    // found before.
    image->mAlphaStale = true;
    image->CheckAlpha();
    EXPECT_FALSE(image->mHasTransparency);
    EXPECT_FALSE(image->mHasPartialAlpha);
}

// The two flags are independent: alpha 0 sets transparency, alpha 1 to 254 sets partial alpha.
// Half blue alone therefore leaves mHasTransparency false.
TEST(MemoryImageForms, AlphaAnalysis)
{
    struct Case
    {
        std::vector<std::uint32_t> pixels;
        bool transparency, partial;
    };
    const Case cases[] = {
        {{kOpaqueRed, kOpaqueRed}, false, false},
        {{kOpaqueRed, kClear}, true, false},
        {{kOpaqueRed, kHalfBlue}, false, true},
        {{0x01000000, 0xFE000000, kClear}, true, true},
    };
    for (const Case& c : cases)
    {
        auto image = MakeImage(static_cast<int>(c.pixels.size()), 1, c.pixels);
        EXPECT_EQ(image->mHasTransparency, c.transparency);
        EXPECT_EQ(image->mHasPartialAlpha, c.partial);
    }

    // A created image counts as transparent until it has pixels to analyse.
    MemoryImage created(nullptr);
    created.Create(4, 4);
    created.CheckAlpha();
    EXPECT_TRUE(created.mHasTransparency);
    EXPECT_FALSE(created.mHasPartialAlpha);

    // Flags set by hand stay.
    auto forced = MakeImage(1, 1, {kClear});
    // These are the opposite of what one clear pixel gives, so kept flags can be told from newly
    // analysed ones.
    forced->SetAlphaFlags(false, true);
    forced->BitsChanged();
    forced->CheckAlpha();
    EXPECT_FALSE(forced->mHasTransparency);
    EXPECT_TRUE(forced->mHasPartialAlpha);
}

// Rectangles are left, top, width, height, and the number of texels decides: in the overlapping
// case the left block has 2 x 3 = 6 and the middle row 5 x 1 = 5, so the block wins.
TEST(MemoryImageForms, OpaqueAreaIsTheLargestRectangleOfFullyOpaqueTexels)
{
    constexpr std::uint32_t O = kOpaqueRed, H = 0xFE00FF00, C = kClear;
    struct Case
    {
        const char* name;
        int width, height;
        std::vector<std::uint32_t> pixels;
        Vesk::Rect<int> area;
    };
    const Case cases[] = {
        {"every texel", 3, 2, {O, O, O, O, O, O}, {0, 0, 3, 2}},
        {"none", 2, 2, {C, H, H, C}, {}},
        {"inside a see-through rim, alpha 254 is not opaque",
         4,
         4,
         {C, C, C, C, //
          C, O, O, H, //
          C, O, O, C, //
          C, C, C, C},
         {1, 1, 2, 2}},
        {"the wider of two overlapping ones",
         5,
         3,
         {O, O, C, C, C, //
          O, O, O, O, O, //
          O, O, C, C, C},
         {0, 0, 2, 3}},
        {"a column at the right edge",
         3,
         4,
         {C, C, O, //
          C, C, O, //
          O, C, O, //
          C, C, O},
         {2, 0, 1, 4}},
    };
    for (const Case& c : cases)
    {
        auto image = MakeImage(c.width, c.height, c.pixels);
        EXPECT_EQ(image->GetOpaqueArea(), c.area) << c.name;
        // A palette image has the same area.
        auto palette = MakeImage(c.width, c.height, c.pixels);
        ASSERT_TRUE(palette->Palettize()) << c.name;
        EXPECT_EQ(palette->GetOpaqueArea(), c.area) << c.name;
    }

    // Known once, and found again after a change of the pixels.
    auto image = MakeFilled(4, 3, kOpaqueRed);
    EXPECT_EQ(image->GetOpaqueArea(), Vesk::Rect<int>(0, 0, 4, 3));
    // Clearing the second texel of the top row leaves rows 1 and 2 with 4 x 2 = 8 texels, more
    // than the 2 x 3 = 6 to the right of the hole.
    image->GetBits()[1] = kClear;
    // A write through the bare pointer can't be noticed by the image, so this call has to tell it
    // that the area found before no longer holds.
    image->BitsChanged();
    EXPECT_EQ(image->GetOpaqueArea(), Vesk::Rect<int>(0, 1, 4, 2));
    // An image without pixels has none.
    MemoryImage empty(nullptr);
    EXPECT_EQ(empty.GetOpaqueArea(), Vesk::Rect<int>());
}

// Alpha stays in the top byte and the scaled colour is packed below it by the display's masks;
// 5-6-5 half white is 0x80008410. With alpha + 1 as the factor, an opaque channel comes back
// whole, (c x 256) >> 8 = c, and a clear one falls to (255 x 1) >> 8 = 0.
TEST(MemoryImageForms, PremultipliedWordsInEachDisplayFormat)
{
    struct Case
    {
        const char* name;
        Vesk::NativeDisplay display;
        std::uint32_t pixel;
        std::uint32_t premultiplied;
    };
    const Case cases[] = {
        // (255 x 129) >> 8 = 128 in each channel, cut to 5, 6 and 5 bits.
        {"5-6-5 half white", Display(16, 0xF800, 0x07E0, 0x001F), 0x80FFFFFF,
         0x80000000u | (16 << 11) | (32 << 5) | 16},
        {"5-5-5 half white", Display(16, 0x7C00, 0x03E0, 0x001F), 0x80FFFFFF,
         0x80000000u | (16 << 10) | (16 << 5) | 16},
        {"32-bit half white", Display(32, 0xFF0000, 0xFF00, 0xFF), 0x80FFFFFF, 0x80808080},
        {"32-bit blue first", Display(32, 0xFF, 0xFF00, 0xFF0000), 0xFF102030, 0xFF302010},
        {"opaque keeps its colour", Display(32, 0xFF0000, 0xFF00, 0xFF), 0xFF123456, 0xFF123456},
        {"transparent is black", Display(32, 0xFF0000, 0xFF00, 0xFF), 0x00FFFFFF, 0x00000000},
    };
    for (const Case& c : cases)
    {
        auto image = MakeImage(1, 1, {c.pixel});
        EXPECT_EQ(image->GetPremultipliedBits(&c.display)[0], c.premultiplied) << c.name;
        // A palette image has one premultiplied word per table entry.
        auto palette = MakeImage(1, 1, {c.pixel});
        ASSERT_TRUE(palette->Palettize());
        EXPECT_EQ(palette->GetPremultipliedBits(&c.display)[0], c.premultiplied) << c.name;
    }
}

// The count goes up by one when the flags take a new value. A new image already holds 0, so the
// first call must leave the count alone.
TEST(MemoryImageForms, TextureFlagsCountAChangeOnlyWhenTheyChange)
{
    auto image = MakeFilled(2, 2, kOpaqueRed);
    int changes = image->mBitsChangedCount;
    EXPECT_EQ(image->SetTextureFlags(0), 0);
    EXPECT_EQ(image->mBitsChangedCount, changes);
    EXPECT_EQ(image->SetTextureFlags(2), 2);
    EXPECT_EQ(image->mBitsChangedCount, changes + 1);
    EXPECT_EQ(image->GetTextureFlags(), 2);
}

TEST(MemoryImageForms, ChangesDropTheDerivedForms)
{
    Vesk::NativeDisplay display = Display(32, 0xFF0000, 0xFF00, 0xFF);
    auto image = MakeFilled(2, 2, kHalfBlue);
    // The three forms are built first, since the null checks below would otherwise pass without
    // anything having been dropped.
    image->GetPremultipliedBits(&display);
    image->GetNormalRunTable();
    image->GetAdditiveRunTable(&display);
    image->BitsChanged();
    EXPECT_EQ(image->mPremultipliedBits, nullptr);
    EXPECT_EQ(image->mNormalRunTable, nullptr);
    EXPECT_EQ(image->mAdditiveRunTable, nullptr);
    EXPECT_TRUE(image->mAlphaStale);

    // The display data goes but the normal run table stays.
    image->GetPremultipliedBits(&display);
    image->GetNormalRunTable();
    // The premultiplied words depend on the display's pixel format; the normal run table comes
    // from the alphas alone and stays right for another display.
    image->DropDisplayData();
    EXPECT_EQ(image->mPremultipliedBits, nullptr);
    EXPECT_NE(image->mNormalRunTable, nullptr);
    image->DropDerivedData();
    EXPECT_EQ(image->mNormalRunTable, nullptr);
    EXPECT_NE(image->mBits, nullptr);
}

TEST(MemoryImageForms, CopiesHoldEveryFormAndLeaveTheSourceAsItWas)
{
    auto image = MakeImage(3, 1, {kOpaqueRed, kHalfBlue, kClear});
    ASSERT_TRUE(image->Palettize());
    image->GetNormalRunTable();
    MemoryImage copy(*image);
    EXPECT_EQ(copy.mBits, nullptr);
    ASSERT_NE(copy.mColorTable, nullptr);
    // The copy needs a table of its own, or a change of one image's palette would reach the other.
    EXPECT_NE(copy.mColorTable.get(), image->mColorTable.get());
    EXPECT_EQ(Row(copy.mColorIndices.get(), 0, 3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Row(copy.mNormalRunTable.get(), 0, 3), (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(copy.mPalettized);
    EXPECT_EQ(copy.mTextureData, nullptr);

    // An image with neither pixels nor palette lends zero pixels for the copy.
    MemoryImage created(nullptr);
    created.Create(2, 2);
    MemoryImage createdCopy(created);
    // The zero pixels made for the copy must not stay behind in the source.
    EXPECT_EQ(created.mBits, nullptr);
    ASSERT_NE(createdCopy.mBits, nullptr);
    EXPECT_EQ(createdCopy.mBits[0], 0u);
    EXPECT_EQ(createdCopy.mBits[4], kBitsGuardWord);
}

// Here source and destination are one array. Replacing the array before copying would lose the
// pixels, so the image has to recognise its own pointer first.
TEST(MemoryImageForms, SetBitsOfTheImagesOwnPixelsDoesNothing)
{
    auto image = MakeFilled(2, 2, kOpaqueRed);
    int changes = image->mBitsChangedCount;
    image->SetBits(image->mBits.get(), 2, 2);
    EXPECT_EQ(image->mBitsChangedCount, changes);
    EXPECT_EQ(Testing::PixelOf(*image, 1, 1), kOpaqueRed);
}

TEST(MemoryImageForms, ClearZeroesEveryPixel)
{
    auto image = MakeFilled(2, 2, kOpaqueRed);
    image->Clear();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(image->mBits[i], 0u);
    EXPECT_EQ(image->mBits[4], kBitsGuardWord);
}

// The earlier Palettize still counts after the pixels have come back: CommitBits builds the
// palette again without being asked for one.
TEST(MemoryImageForms, CommittedPaletteIsMadeAgainAfterAChange)
{
    auto image = MakeImage(2, 1, {kOpaqueRed, kHalfBlue});
    ASSERT_TRUE(image->Palettize());
    image->GetBits()[0] = kClear; // the palette goes back to pixels for the change
    image->BitsChanged();
    EXPECT_EQ(image->mColorTable, nullptr);
    image->CommitBits();
    ASSERT_NE(image->mColorTable, nullptr);
    // Looked up through the index of pixel 0, so the check holds whichever entry the clear colour
    // gets.
    EXPECT_EQ(image->mColorTable[image->mColorIndices[0]], kClear);
}

} // namespace

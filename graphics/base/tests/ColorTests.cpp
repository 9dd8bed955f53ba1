// The framework colour: packing, unpacking and the white test.
#include "graphics/base/Color.h"

#include <gtest/gtest.h>

using Vesk::Color;

TEST(Color, PackedValuesUnpackPerComponent)
{
    struct Case
    {
        unsigned packed;
        Color expected;
    };
    // The bytes run alpha, red, green, blue from the top: 0x80FF0000 is alpha 0x80 = 128 and red
    // 255, with green and blue 0.
    const Case cases[] = {
        {0x80FF0000u, Color(255, 0, 0, 128)},
        {0xFFFFFFFFu, Color(255, 255, 255, 255)},
        {0x00123456u, Color(0x12, 0x34, 0x56, 0)},
        {0xFF000000u, Color(0, 0, 0, 255)},
    };
    for (const Case& c : cases)
    {
        Color color(static_cast<int>(c.packed));
        EXPECT_EQ(color, c.expected) << std::hex << c.packed;
        EXPECT_EQ(static_cast<unsigned>(color.ToInt()), c.packed);
    }
    // As an int, -1 has all 32 bits set, which is 255 in each of the four components.
    EXPECT_EQ(Color(-1), Color::White);
}

TEST(Color, ConstructorsAndStockColours)
{
    EXPECT_EQ(Color(), Color::Black);
    EXPECT_EQ(Color::Black, Color(0, 0, 0, 255));
    EXPECT_EQ(Color(10, 20, 30).GetAlpha(), 255);
    const int row[] = {80, 80, 80};
    EXPECT_EQ(Color(row), Color(80, 80, 80, 255));
    Color c(1, 2, 3, 4);
    EXPECT_EQ(c.GetRed(), 1);
    EXPECT_EQ(c.GetGreen(), 2);
    EXPECT_EQ(c.GetBlue(), 3);
}

TEST(Color, OnlyExactWhiteIsWhite)
{
    EXPECT_TRUE(Color(255, 255, 255).IsWhite());
    // One step less in alpha alone is enough to stop a colour being white.
    Color almost(255, 255, 255, 254);
    EXPECT_FALSE(almost.IsWhite());
    EXPECT_TRUE(almost != Color::White);
    EXPECT_FALSE(Color::White != Color(255, 255, 255, 255));
}

// Packing does not mask the components: a red of 256 shifted to bit 16 gives 0x01000000, which
// lands in the alpha byte, and a blue of 256 lands in the green byte.
TEST(Color, ComponentsOutOfRangeSpillWhenPacked)
{
    EXPECT_EQ(Color(256, 0, 0, 0).ToInt(), 0x01000000);
    EXPECT_EQ(Color(0, 0, 256, 0).ToInt(), 0x00000100);
}

// The font interface's defaults and the graphics globals.
#include "graphics/fonts/Font.h"
#include "graphics/fonts/GraphicsGlobals.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// A font whose strings are 7 pixels a character.
class FixedFont : public Vesk::Font
{
public:
    // A width in proportion to the length makes the width of a single character easy to tell: one
    // character is 7, two are 14.
    int StringWidth(const Vesk::WString& text) override { return 7 * static_cast<int>(text.size()); }
    Vesk::Font* Duplicate() override { return new FixedFont(*this); }
};

// A font that keeps every default.
class PlainFont : public Vesk::Font
{
public:
    Vesk::Font* Duplicate() override { return new PlainFont(*this); }
};

// The descent is height less ascent, 16 - 13 = 3, and line spacing is height plus offset, 16 + 3 =
// 19. The ascent padding of 2 enters neither. The duplicate must carry the fields over.
TEST(Font, MetricsFollowTheFields)
{
    FixedFont font;
    font.mHeight = 16;
    font.mAscent = 13;
    font.mAscentPadding = 2;
    font.mLineSpacingOffset = 3;
    EXPECT_EQ(font.GetDescent(), 3);
    EXPECT_EQ(font.GetLineSpacing(), 19);
    EXPECT_EQ(font.GetAscentPadding(), 2);
    std::unique_ptr<Vesk::Font> copy(font.Duplicate());
    EXPECT_EQ(copy->GetAscent(), 13);
    EXPECT_EQ(copy->GetLineSpacingOffset(), 3);
}

// A previous character of 0 means there is none. As this font has no spacing or kerning, the width
// after 'A' is the same 7.
TEST(Font, CharacterWidthsComeFromTheStringWidth)
{
    FixedFont font;
    EXPECT_EQ(font.CharWidth(u'W'), 7);
    EXPECT_EQ(font.CharWidthAfter(u'W', 0), 7);
    EXPECT_EQ(font.CharWidthAfter(u'W', u'A'), 7);

    PlainFont plain;
    EXPECT_EQ(plain.StringWidth(u"anything"), 0);
    EXPECT_EQ(plain.CharWidth(u'x'), 0);
    // The default drawing does nothing, so it must accept a null context without touching it.
    plain.DrawString(nullptr, 0, 0, u"nothing", Vesk::Color::White, Vesk::Rect<int>(0, 0, 10, 10));
}

// If the lock were not re-entrant, the second acquisition on the same thread would hang the test.
TEST(GraphicsGlobals, ExistBeforeUse)
{
    EXPECT_EQ(Vesk::gEmptyImage.GetWidth(), 0);
    EXPECT_EQ(Vesk::gEmptyImage.GetHeight(), 0);
    Vesk::CriticalSectionLock lock(Vesk::gFontLock);
    Vesk::CriticalSectionLock again(Vesk::gFontLock); // re-entrant for its owner
    EXPECT_TRUE(Vesk::Color::White.IsWhite());
    EXPECT_EQ(Vesk::Color::Black, Vesk::Color(0, 0, 0, 255));
}

} // namespace

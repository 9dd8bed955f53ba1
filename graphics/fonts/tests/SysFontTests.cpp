// System fonts: sizes and metrics of both forms, and the two ways of drawing. On a display
// image's surface the text is GDI's own, one pixel lower than on any other image, where it is
// rendered on white and on black, combined and drawn through the context; shadow and simulated
// bold copies, duplicates, colourising, the colour's alpha, a caller's lock and a surface that
// gives no context.
#include "graphics/display/tests/support/DisplayHarness.h"
#include "graphics/draw/Graphics.h"
#include "graphics/fonts/SysFont.h"
#include "graphics/images/tests/support/ImageTestHelpers.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/tests/support/GdiCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

using namespace Platform;
using Vesk::Color;
using Vesk::SysFont;

constexpr int kWidth = 60;
constexpr int kHeight = 30;
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kGrey = 0xFF808080;

// What GDI draws for the text on a bitmap of the background colour: the reference pictures.
class Reference : public Testing::GdiCanvas
{
public:
    explicit Reference(std::uint32_t background)
        : GdiCanvas(kWidth, kHeight,
                    RGB((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF))
    {
    }
    void Text(SysFont& font, int x, int top, const std::u16string& text, COLORREF color)
    {
        GdiCanvas::Text(font.mHFont, x, top, text, color);
    }
    std::vector<std::uint32_t> Pixels() const { return Opaque(); }
};

// The largest difference of any channel between two pictures of the same size.
int MaxDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    int worst = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            worst = std::max(worst, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                             static_cast<int>((b[i] >> shift) & 0xFF)));
    return a.size() == b.size() ? worst : 256;
}

// The pixels of a surface image as ARGB words (32-bit 8-8-8 surfaces).
std::vector<std::uint32_t> SurfacePixels(Vesk::DDImage& image)
{
    std::vector<std::uint32_t> pixels = Testing::DisplayHarness::Native(image);
    for (std::uint32_t& p : pixels)
        p |= 0xFF000000;
    return pixels;
}

TEST(SysFont, SizesAreAtNinetySixPixelsPerInch)
{
    Vesk::VeskAppBase app;
    struct Case
    {
        const char* face;
        int points;
        int characterHeight;
    };
    const Case cases[] = {{"Tahoma", 8, 11},
                          {"Arial Unicode MS", 10, 13},
                          {"Arial Unicode MS", 12, 16},
                          {"Arial Unicode MS", 14, 19}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.points);
        SysFont font(&app, c.face, c.points, 0);
        HFONT reference = CreateFontA(-c.characterHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, OUT_TT_PRECIS, 0,
                                      ANTIALIASED_QUALITY, 0, c.face);
        HDC dc = GetDC(nullptr);
        SelectObject(dc, reference);
        TEXTMETRICA metrics;
        GetTextMetricsA(dc, &metrics);
        SIZE size;
        GetTextExtentPoint32W(dc, u"Hollowmere", 10, &size);
        ReleaseDC(nullptr, dc);
        DeleteObject(reference);

        EXPECT_EQ(font.GetHeight(), metrics.tmHeight);
        EXPECT_EQ(font.GetAscent(), metrics.tmAscent);
        EXPECT_EQ(font.GetAscentPadding(), 0);
        EXPECT_EQ(font.GetLineSpacing(), font.GetHeight());
        EXPECT_EQ(font.StringWidth(u"Hollowmere"), size.cx);
        EXPECT_EQ(font.CharWidthAfter(u'o', u'W'), font.CharWidthAfter(u'o', 0));
        EXPECT_EQ(font.CharWidth(u'o'), font.StringWidth(u"o"));
        // The resource form makes the same face at the same resolution.
        SysFont resource(c.face, c.points);
        EXPECT_EQ(resource.GetHeight(), font.GetHeight());
        EXPECT_EQ(resource.StringWidth(u"Hollowmere"), size.cx);
    }
    SysFont plain("Tahoma", 12);
    SysFont bold("Tahoma", 12, true);
    EXPECT_GT(bold.StringWidth(u"Hollowmere"), plain.StringWidth(u"Hollowmere"));
    EXPECT_EQ(plain.StringWidth(u""), 0);
}

TEST(SysFont, OnAMemoryImageTheTopIsAtTheAscent)
{
    SysFont font(nullptr, "Arial Unicode MS", 12, 0);
    auto image = Testing::MakeFilled(kWidth, kHeight, kBlack);
    Vesk::Graphics g(image.get());
    g.SetFont(&font);
    g.SetColor(Color(255, 255, 255));
    g.DrawString(u"Hq", 5, 20);

    Reference reference(kBlack);
    reference.Text(font, 5, 20 - font.GetAscent(), u"Hq", RGB(255, 255, 255));
    EXPECT_LE(MaxDifference(Testing::Pixels(*image), reference.Pixels()), 1);
    EXPECT_NE(Testing::Pixels(*image), std::vector<std::uint32_t>(kWidth * kHeight, kBlack));
}

TEST(SysFont, OnASurfaceGdiDrawsOnePixelLower)
{
    Testing::DisplayHarness harness(Testing::k888, kWidth, kHeight);
    ASSERT_EQ(harness.InitWindowed(), Vesk::RESULT_OK);
    auto image = harness.Target(kWidth, kHeight, std::vector<std::uint32_t>(kWidth * kHeight, 0));
    SysFont font(&harness.app, "Arial Unicode MS", 12, 0);
    Vesk::Graphics g(image.get());
    g.Translate(2, 1);
    g.SetFont(&font);
    g.SetColor(Color(255, 200, 0));
    g.DrawString(u"Hq", 3, 19);

    Reference reference(kBlack);
    reference.Text(font, 5, 20 - font.GetAscent() + 1, u"Hq", RGB(255, 200, 0));
    EXPECT_EQ(SurfacePixels(*image), reference.Pixels());
    // The surface holds the only copy now: the bits are read back from it.
    EXPECT_EQ(Testing::Pixels(*image), reference.Pixels());
}

TEST(SysFont, ShadowAndSimulatedBoldCopies)
{
    Testing::DisplayHarness harness(Testing::k888, kWidth, kHeight);
    ASSERT_EQ(harness.InitWindowed(), Vesk::RESULT_OK);
    auto image = harness.Target(kWidth, kHeight, std::vector<std::uint32_t>(kWidth * kHeight, kGrey));
    SysFont font(&harness.app, "Arial Unicode MS", 12, 0);
    font.mDrawShadow = true;
    font.mSimulateBold = true;
    Vesk::Graphics g(image.get());
    g.SetFont(&font);
    g.SetColor(Color(255, 255, 255));
    g.DrawString(u"Hi", 4, 18);

    const int top = 18 - font.GetAscent() + 1;
    Reference reference(kGrey);
    reference.Text(font, 5, top + 1, u"Hi", RGB(0, 0, 0));
    reference.Text(font, 6, top + 1, u"Hi", RGB(0, 0, 0));
    reference.Text(font, 4, top, u"Hi", RGB(255, 255, 255));
    reference.Text(font, 5, top, u"Hi", RGB(255, 255, 255));
    EXPECT_EQ(SurfacePixels(*image), reference.Pixels());

    // A duplicate is the same face without the copies.
    std::unique_ptr<Vesk::Font> copy(font.Duplicate());
    auto plain = harness.Target(kWidth, kHeight, std::vector<std::uint32_t>(kWidth * kHeight, kGrey));
    Vesk::Graphics other(plain.get());
    other.SetFont(copy.get());
    other.SetColor(Color(255, 255, 255));
    other.DrawString(u"Hi", 4, 18);
    Reference single(kGrey);
    single.Text(font, 4, top, u"Hi", RGB(255, 255, 255));
    EXPECT_EQ(SurfacePixels(*plain), single.Pixels());
    EXPECT_EQ(copy->GetHeight(), font.GetHeight());
    EXPECT_EQ(copy->StringWidth(u"Hi"), font.StringWidth(u"Hi"));
}

TEST(SysFont, ThePictureCombinesCoverageAndColour)
{
    // On grey, a shadowed white text darkens pixels below and right of itself: the combined
    // picture carries black where only the shadow covers.
    SysFont font(nullptr, "Tahoma", 14, 0);
    auto shadowed = Testing::MakeFilled(kWidth, kHeight, kGrey);
    font.mDrawShadow = true;
    Vesk::Graphics g(shadowed.get());
    g.SetFont(&font);
    g.SetColor(Color(255, 255, 255));
    g.DrawString(u"L", 10, 20);
    int dark = 0;
    int light = 0;
    for (std::uint32_t p : Testing::Pixels(*shadowed))
    {
        dark += (p & 0xFF) < 0x80;
        light += (p & 0xFF) > 0x80;
    }
    EXPECT_GT(dark, 3);
    EXPECT_GT(light, 3);

    // The colour's alpha plays no part; colourising multiplies the picture by the colour again.
    font.mDrawShadow = false;
    auto drawWith = [&](const Color& color, bool colorize) {
        auto image = Testing::MakeFilled(kWidth, kHeight, kBlack);
        Vesk::Graphics c(image.get());
        c.SetFont(&font);
        c.SetColor(color);
        c.SetColorizeImages(colorize);
        c.DrawString(u"L", 10, 20);
        std::uint32_t brightest = 0;
        for (std::uint32_t p : Testing::Pixels(*image))
            brightest = std::max(brightest, (p >> 8) & 0xFF);
        return std::make_pair(Testing::Pixels(*image), brightest);
    };
    const auto opaque = drawWith(Color(128, 128, 128, 255), false);
    EXPECT_EQ(drawWith(Color(128, 128, 128, 40), false).first, opaque.first);
    EXPECT_EQ(opaque.second, 128u);
    // 128 × 128 / 255, within the blitter's rounding.
    EXPECT_NEAR(static_cast<int>(drawWith(Color(128, 128, 128, 255), true).second), 64, 1);
}

TEST(SysFont, ACallersLockIsKeptAndAFailedContextDrawsNothing)
{
    Testing::DisplayHarness harness(Testing::k565, kWidth, kHeight);
    ASSERT_EQ(harness.InitWindowed(), Vesk::RESULT_OK);
    auto image = harness.Target(kWidth, kHeight, std::vector<std::uint32_t>(kWidth * kHeight, 0));
    SysFont font(&harness.app, "Tahoma", 12, 0);
    Vesk::Graphics g(image.get());
    g.SetFont(&font);
    g.SetColor(Color(255, 255, 255));

    ASSERT_TRUE(image->LockSurface());
    g.DrawString(u"H", 4, 18);
    EXPECT_EQ(image->mLockCount, 1);
    Platform::DDSURFACEDESC desc;
    desc.dwSize = Platform::kDDSurfaceDescSize;
    EXPECT_EQ(image->mSurface->Lock(nullptr, &desc, Platform::DDLOCK_WAIT, nullptr),
              Platform::DDERR_SURFACEBUSY);
    ASSERT_NE(image->mLockedSurfaceDesc.lpSurface, nullptr);
    image->UnlockSurface();
    const std::vector<std::uint32_t> drawn = Testing::DisplayHarness::Native(*image);
    EXPECT_NE(drawn, std::vector<std::uint32_t>(kWidth * kHeight, 0));

    FailDirectDrawCall("GetDC", DDERR_SURFACELOST);
    ASSERT_TRUE(image->LockSurface());
    g.DrawString(u"W", 30, 18);
    EXPECT_EQ(image->mLockCount, 1);
    EXPECT_EQ(image->mSurface->Lock(nullptr, &desc, Platform::DDLOCK_WAIT, nullptr),
              Platform::DDERR_SURFACEBUSY);
    image->UnlockSurface();
    EXPECT_EQ(Testing::DisplayHarness::Native(*image), drawn);
}

TEST(SysFont, ImagesWithoutASurfaceAndContextsWithoutAnImage)
{
    SysFont font(nullptr, "Tahoma", 12, 0);
    // A display image without a display keeps its pixels in memory: they take the text.
    Vesk::DDImage image(nullptr);
    std::vector<std::uint32_t> black(kWidth * kHeight, kBlack);
    image.SetBits(black.data(), kWidth, kHeight);
    Vesk::Graphics g(&image);
    g.SetFont(&font);
    g.SetColor(Color(255, 255, 255));
    g.DrawString(u"H", 4, 18);
    const std::uint32_t* bits = image.GetBits();
    EXPECT_NE(std::vector<std::uint32_t>(bits, bits + kWidth * kHeight), black);

    Vesk::Graphics nowhere(nullptr);
    nowhere.SetFont(&font);
    nowhere.DrawString(u"nothing", 0, 10);
    g.DrawString(u"", 4, 18);
}

} // namespace

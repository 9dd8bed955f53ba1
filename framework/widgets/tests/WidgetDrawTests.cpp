// Drawing the widget tree headless into a memory image used as the screen image: the pixels of
// a small tree with clipping, hidden and unclipped children, and a parent whose drawing changes
// its context; then only the dirty top-level widgets are drawn again.
#include "framework/widgets/tests/support/RecordingWidget.h"

#include "graphics/draw/Graphics.h"
#include "graphics/images/DDImage.h"
#include "graphics/images/tests/support/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

using Testing::RecordingWidget;
using Vesk::Rect;

const std::map<char, std::uint32_t> kPalette = {
    {'.', 0xFF101010u}, {'a', 0xFF0000AAu}, {'p', 0xFF00AA00u},
    {'b', 0xFFAA0000u}, {'h', 0xFFAAAAAAu}, {'l', 0xFFAA00AAu},
};

// A widget that fills a rectangle of its own coordinates (its whole area by default).
class Filler : public RecordingWidget
{
public:
    Filler(char colour, int left, int top, int w, int h)
        : RecordingWidget(std::string(1, colour), nullptr, left, top, w, h), mColour(colour),
          mFill(0, 0, w, h)
    {
    }
    void Draw(Vesk::Graphics* g) override
    {
        g->SetColor(Vesk::Color(static_cast<int>(kPalette.at(mColour))));
        g->FillRect(mFill.x, mFill.y, mFill.width, mFill.height);
        // Whatever a widget does to its context stays out of its children's.
        g->Translate(100, 100);
        g->SetColor(Vesk::Color(0, 0, 0, 0));
        ++draws;
    }

    char mColour;
    Rect<int> mFill;
    int draws = 0;
};

std::vector<std::uint32_t> Picture(const std::vector<std::string>& rows)
{
    std::vector<std::uint32_t> pixels;
    for (const std::string& row : rows)
    {
        for (char c : row)
            pixels.push_back(kPalette.at(c));
    }
    return pixels;
}

class DrawScreenTest : public Testing::WidgetTreeTest
{
protected:
    DrawScreenTest()
        : screen(Testing::MakeFilled(12, 8, kPalette.at('.'))), ground('a', 0, 0, 12, 8),
          panel('p', 2, 2, 8, 4), button('b', 5, 1, 6, 2), hidden('h', 0, 0, 2, 2), label('l', 0, 3, 1, 1)
    {
        manager.Resize({0, 0, 12, 8}, {0, 0, 12, 8});
        manager.image = screen.get();
        // The button reaches past the panel's right edge and fills more than its own area;
        // the label is not clipped to its own one-pixel area, only to the panel's.
        button.mFill = Rect<int>(-3, -3, 20, 20);
        label.clip = false;
        label.mFill = Rect<int>(0, 0, 3, 1);
        manager.AddWidget(&ground);
        manager.AddWidget(&panel);
        panel.AddWidget(&button);
        panel.AddWidget(&hidden);
        panel.AddWidget(&label);
        hidden.SetVisible(false);
    }
    ~DrawScreenTest() override { manager.RemoveAllWidgets(); }

    void Refill() { std::fill_n(screen->GetBits(), 12 * 8, kPalette.at('.')); }

    std::unique_ptr<Vesk::MemoryImage> screen;
    Filler ground, panel, button, hidden, label;
};

TEST_F(DrawScreenTest, DirtyTreeDrawsClippedIntoTheScreenImage)
{
    EXPECT_TRUE(manager.DrawScreen());
    EXPECT_EQ(Testing::Pixels(*screen), Picture({
                                            "aaaaaaaaaaaa",
                                            "aaaaaaaaaaaa",
                                            "aappppppppaa",
                                            "aapppppbbbaa",
                                            "aapppppbbbaa",
                                            "aalllpppppaa",
                                            "aaaaaaaaaaaa",
                                            "aaaaaaaaaaaa",
                                        }));
    EXPECT_EQ(hidden.draws, 0);
    for (Vesk::Widget* widget : manager.widgets)
        EXPECT_FALSE(widget->dirty);
    EXPECT_FALSE(button.dirty);
}

TEST_F(DrawScreenTest, OnlyDirtyTopLevelWidgetsAreDrawnAgainWhole)
{
    ASSERT_TRUE(manager.DrawScreen());
    Refill();
    EXPECT_FALSE(manager.DrawScreen());
    EXPECT_EQ(Testing::Pixels(*screen), Picture(std::vector<std::string>(8, "............")));

    // A nested change redraws its whole top-level widget; the ground below stays.
    button.MarkDirty();
    EXPECT_TRUE(manager.DrawScreen());
    EXPECT_EQ(Testing::Pixels(*screen), Picture({
                                            "............",
                                            "............",
                                            "..pppppppp..",
                                            "..pppppbbb..",
                                            "..pppppbbb..",
                                            "..lllppppp..",
                                            "............",
                                            "............",
                                        }));
    EXPECT_EQ(ground.draws, 1);
    EXPECT_EQ(panel.draws, 2);
    EXPECT_EQ(label.draws, 2);
}

// What a draw changed is what the widgets drawn report they changed, gathered in one rectangle;
// a widget that reports nothing may have changed all of the image.
TEST_F(DrawScreenTest, TheChangedAreaGathersThePartsTheWidgetsReport)
{
    class PartFiller : public Filler
    {
    public:
        using Filler::Filler;
        void Draw(Vesk::Graphics* g) override
        {
            Filler::Draw(g);
            if (part)
                widgetManager->drewOnly = *part;
        }
        std::optional<Rect<int>> part;
    };
    PartFiller left('b', 0, 0, 4, 4);
    PartFiller right('l', 8, 4, 4, 4);
    left.part = Rect<int>(1, 1, 2, 2);
    right.part = Rect<int>(9, 6, 1, 1);
    manager.AddWidget(&left);
    manager.AddWidget(&right);
    ASSERT_TRUE(manager.DrawScreen());
    EXPECT_FALSE(manager.changedArea) << "the ground and the panel were drawn whole";

    left.MarkDirty();
    right.MarkDirty();
    ASSERT_TRUE(manager.DrawScreen());
    EXPECT_EQ(manager.changedArea, Rect<int>(1, 1, 9, 6));

    // The part one widget reports is not taken for the next one's.
    right.part.reset();
    left.MarkDirty();
    right.MarkDirty();
    ASSERT_TRUE(manager.DrawScreen());
    EXPECT_FALSE(manager.changedArea);

    EXPECT_FALSE(manager.DrawScreen());
    EXPECT_FALSE(manager.changedArea) << "nothing was drawn";
    manager.RemoveWidget(&left);
    manager.RemoveWidget(&right);
}

TEST_F(DrawScreenTest, WithoutAScreenImageNothingIsDrawnOrCleaned)
{
    manager.image = nullptr;
    EXPECT_FALSE(manager.DrawScreen());
    EXPECT_TRUE(panel.dirty);
    manager.image = screen.get();
    EXPECT_TRUE(manager.DrawScreen());
    EXPECT_FALSE(panel.dirty);
}

// A display image as the screen: its surface is held locked across the whole draw, once.
class CountingScreen : public Vesk::DDImage
{
public:
    CountingScreen() : Vesk::DDImage(nullptr) { Create(12, 8); }
    bool LockSurface() override
    {
        ++locks;
        ++depth;
        return true;
    }
    bool UnlockSurface() override
    {
        --depth;
        return true;
    }
    int locks = 0;
    int depth = 0;
};

class LockProbe : public Filler
{
public:
    LockProbe(CountingScreen* screen) : Filler('a', 0, 0, 12, 8), mScreen(screen) {}
    void Draw(Vesk::Graphics* g) override
    {
        depthWhileDrawing = mScreen->depth;
        Filler::Draw(g);
    }
    CountingScreen* mScreen;
    int depthWhileDrawing = -1;
};

TEST_F(DrawScreenTest, DisplayScreenImageIsLockedForTheWholeDraw)
{
    manager.RemoveAllWidgets();
    CountingScreen displayScreen;
    LockProbe first(&displayScreen), second(&displayScreen);
    manager.image = &displayScreen;
    manager.AddWidget(&first);
    manager.AddWidget(&second);
    EXPECT_TRUE(manager.DrawScreen());
    EXPECT_EQ(displayScreen.locks, 1);
    EXPECT_EQ(displayScreen.depth, 0);
    EXPECT_EQ(first.depthWhileDrawing, 1);
    EXPECT_EQ(second.depthWhileDrawing, 1);
    manager.RemoveAllWidgets();
    manager.image = screen.get();
}

} // namespace

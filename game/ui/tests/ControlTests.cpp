// The game's controls driven through their screen on a hand-counted run of updates: buttons
// answering hover, press, release inside and outside, fire-on-press, disabled and invisible
// buttons and a screen disabled by a switch; their handlers changing the list they are called
// from; check boxes; and pictures of every button state and of a check box compared with golden
// pictures and expected pixels. Run with HM_UPDATE_GOLDEN=1 to write new goldens after a
// deliberate change of the drawing.
#include "engine/render/Graphics.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "engine/text/Font.h"
#include "game/app/Game.h"
#include "game/app/tests/support/RunningGame.h"
#include "game/app/tests/support/TestScreen.h"
#include "game/data/TextRecord.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "game/ui/CheckBox.h"
#include "game/ui/EventList.h"
#include "game/ui/GameWidget.h"
#include "game/ui/ImageDrawing.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/fonts/tests/support/FontTestSupport.h"
#include "graphics/images/MemoryImage.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using GameTesting::RunningGame;
using GameTesting::TestScreen;

namespace
{

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/game/ui/tests/fixtures/golden";

constexpr int kClick = 11;
constexpr int kHover = 12;

std::unique_ptr<Vesk::MemoryImage> Solid(int width, int height, std::uint32_t pixel)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, pixel);
    auto image = std::make_unique<Vesk::MemoryImage>(nullptr);
    image->SetBits(pixels.data(), width, height);
    return image;
}

// Left half one colour, right half another: shows a mirrored face.
std::unique_ptr<Vesk::MemoryImage> Halves(int width, int height, std::uint32_t left, std::uint32_t right)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y * width + x)] = x < width / 2 ? left : right;
    }
    auto image = std::make_unique<Vesk::MemoryImage>(nullptr);
    image->SetBits(pixels.data(), width, height);
    return image;
}

TextRecord Text(const std::u16string& text)
{
    TextRecord record;
    record.text = text;
    return record;
}

// Counts the firings of the controls it is attached to.
struct Counter
{
    void Fired(GUIObject* sender)
    {
        ++count;
        last = sender;
    }
    int count = 0;
    GUIObject* last = nullptr;
};

class ControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RunningGame::CanStart()) << "the content set is made by scripts/build-content.sh";
        running = std::make_unique<RunningGame>();
        screen = gc<TestScreen*>(new TestScreen(&game(), Color(0.0f, 0.0f, 0.0f, 0.0f)));
        face = Solid(40, 20, 0xFF2040C0u);
        hoverFace = Solid(40, 20, 0xFF20C040u);
        pressedFace = Solid(40, 20, 0xFFC02020u);
        disabledFace = Solid(40, 20, 0xFF808080u);
    }
    void TearDown() override
    {
        screen.Release();
        running.reset();
    }

    Game& game() { return running->game(); }
    gc<Button*> NewButton(float x, float y)
    {
        gc<Button*> button(new Button(screen.Get(), x, y, face.get(), hoverFace.get(), pressedFace.get(),
                                      disabledFace.get()));
        button->clickSound = kClick;
        button->hoverSound = kHover;
        button->handlers.Add(&counter, &Counter::Fired);
        screen->controls.Add(button);
        return button;
    }
    // The pointer where the screen sees it at its next update.
    void PointAt(float x, float y)
    {
        screen->pointerX = x;
        screen->pointerY = y;
        for (int i = 0; i < screen->controls.Count(); ++i)
            screen->controls.At(i)->Update();
    }
    void Press(int x, int y, int code = 1) { screen->MouseDown(x, y, code); }
    void Release(int x, int y, int code = 1) { screen->MouseUp(x, y, code); }
    std::size_t Sounds(int id) { return running->sounds.Of(static_cast<unsigned int>(id)).size(); }

    std::unique_ptr<RunningGame> running;
    gc<TestScreen*> screen;
    std::unique_ptr<Vesk::MemoryImage> face, hoverFace, pressedFace, disabledFace;
    Counter counter;
};

TEST_F(ControlTest, AnImageButtonIsAsLargeAsItsFaceWithTheMenuSounds)
{
    const int savedClick = SOUND_MENU_CLICK;
    const int savedHover = SOUND_MENU_TOGLE;
    SOUND_MENU_CLICK = 21;
    SOUND_MENU_TOGLE = 22;
    Button button(screen.Get(), 10.0f, 20.0f, face.get(), nullptr, nullptr, nullptr);
    SOUND_MENU_CLICK = savedClick;
    SOUND_MENU_TOGLE = savedHover;
    EXPECT_EQ(button.rect, FRect(10.0, 20.0, 40.0, 20.0));
    EXPECT_EQ(button.clickSound, 21);
    EXPECT_EQ(button.hoverSound, 22);
    EXPECT_EQ(button.labelOffsetX, -3.0f);
    ASSERT_TRUE(button.font);
    EXPECT_EQ(button.font->size, 40.0f);
    EXPECT_TRUE(button.enabled && button.visible && button.glowLabel);
    EXPECT_FALSE(button.pressed || button.selected || button.fireOnPress);
}

TEST_F(ControlTest, HoverPlaysItsSoundOnceAndTheFadeFollowsInFourteenUpdates)
{
    gc<Button*> button = NewButton(100.0f, 100.0f);
    PointAt(10.0f, 10.0f);
    EXPECT_FALSE(button->hover);
    PointAt(110.0f, 110.0f);
    EXPECT_TRUE(button->hover);
    EXPECT_EQ(Sounds(kHover), 1u);
    EXPECT_TRUE(running->sounds.Of(kHover)[0]->autoRelease) << "a one-shot sound";
    for (int n = 2; n <= 14; ++n)
        PointAt(111.0f, 110.0f);
    EXPECT_EQ(Sounds(kHover), 1u);
    EXPECT_EQ(button->hoverFade, 1.0f);
    for (int n = 1; n <= 13; ++n)
        PointAt(0.0f, 0.0f);
    EXPECT_GT(button->hoverFade, 0.0f);
    PointAt(0.0f, 0.0f);
    EXPECT_EQ(button->hoverFade, 0.0f);
    EXPECT_NEAR(button->time, 0.29f, 1e-5f);

    // Entering again plays it again; a disabled button keeps its hover but stays silent, an
    // invisible one still plays.
    PointAt(110.0f, 110.0f);
    EXPECT_EQ(Sounds(kHover), 2u);
    button->enabled = false;
    PointAt(0.0f, 0.0f);
    PointAt(110.0f, 110.0f);
    EXPECT_TRUE(button->hover);
    EXPECT_EQ(Sounds(kHover), 2u);
    button->enabled = true;
    button->visible = false;
    PointAt(0.0f, 0.0f);
    PointAt(110.0f, 110.0f);
    EXPECT_EQ(Sounds(kHover), 3u);
}

TEST_F(ControlTest, AReleaseOverTheButtonFiresWithTheClickSoundAndOneOutsideDoesNothing)
{
    gc<Button*> button = NewButton(100.0f, 100.0f);
    PointAt(110.0f, 110.0f);
    Press(110, 110);
    EXPECT_TRUE(button->pressed);
    EXPECT_TRUE(button->IsPressedLook());
    EXPECT_EQ(counter.count, 0);
    Release(110, 110);
    EXPECT_FALSE(button->pressed);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(counter.last, button.Get());
    ASSERT_EQ(Sounds(kClick), 1u);
    EXPECT_FALSE(running->sounds.Of(kClick)[0]->looping);
    EXPECT_EQ(game().sharedSounds.count(kClick), 1u) << "the click is a shared sound";

    // Pressed, moved off (the next update sees it), released: nothing fires, nothing sounds.
    Press(110, 110);
    PointAt(300.0f, 300.0f);
    EXPECT_FALSE(button->IsPressedLook()) << "held with the pointer off it";
    Release(300, 300);
    EXPECT_FALSE(button->pressed);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(Sounds(kClick), 1u);

    // A press outside, a release inside: the button was never pressed and gets no release.
    Press(300, 300);
    PointAt(110.0f, 110.0f);
    Release(110, 110);
    EXPECT_EQ(counter.count, 1);

    // Every button fires: right and middle clicks press it too.
    Press(110, 110, -1);
    Release(110, 110, -1);
    Press(110, 110, 3);
    Release(110, 110, 3);
    EXPECT_EQ(counter.count, 3);
}

TEST_F(ControlTest, FireOnPressFiresSilentlyOnThePressAndNotOnTheRelease)
{
    gc<Button*> button = NewButton(100.0f, 100.0f);
    button->fireOnPress = true;
    PointAt(110.0f, 110.0f);
    Press(110, 110);
    EXPECT_EQ(counter.count, 1);
    Release(110, 110);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(Sounds(kClick), 0u);
}

TEST_F(ControlTest, DisabledOrInvisibleButtonsAndADisabledScreenFireNothing)
{
    gc<Button*> button = NewButton(100.0f, 100.0f);
    PointAt(110.0f, 110.0f);
    button->enabled = false;
    Press(110, 110);
    EXPECT_FALSE(button->pressed);
    Release(110, 110);
    button->enabled = true;
    button->visible = false;
    Press(110, 110);
    EXPECT_FALSE(button->pressed);
    Release(110, 110);
    button->visible = true;
    EXPECT_EQ(counter.count, 0);

    // A switch disables the screen while it fades: the release only lets the button go.
    Press(110, 110);
    screen->disabled = true;
    Release(110, 110);
    EXPECT_FALSE(button->pressed);
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(Sounds(kClick), 0u);
    screen->disabled = false;
}

// Handlers that change the list they are called from.
struct Rewiring
{
    void Remove(GUIObject*)
    {
        calls.push_back("remove");
        list->Remove(&later);
    }
    void Add(GUIObject*)
    {
        calls.push_back("add");
        list->Add(&later, &Counter::Fired);
    }
    void RemoveSelf(GUIObject*)
    {
        calls.push_back("self");
        list->Remove(this);
    }
    void DropButton(GUIObject*)
    {
        calls.push_back("drop");
        owner->controls.Clear();
        held->Release();
    }

    EventList* list = nullptr;
    Counter later;
    std::vector<std::string> calls;
    GameWidget* owner = nullptr;
    gc<Button*>* held = nullptr;
};

TEST_F(ControlTest, HandlersMayAddAndRemoveHandlersWhileTheListFires)
{
    EventList list;
    Rewiring rewiring;
    rewiring.list = &list;
    list.Add(&rewiring, &Rewiring::Remove);
    list.Add(&rewiring.later, &Counter::Fired);
    // Removed by the first handler before its turn: not called.
    EXPECT_TRUE(list.Fire(nullptr));
    EXPECT_EQ(rewiring.later.count, 0);
    EXPECT_EQ(list.Count(), 1);

    // Added during a firing: called from the next one on.
    list.Clear();
    list.Add(&rewiring, &Rewiring::Add);
    list.Fire(nullptr);
    EXPECT_EQ(rewiring.later.count, 0);
    EXPECT_EQ(list.Count(), 2);
    list.Fire(nullptr);
    EXPECT_EQ(rewiring.later.count, 1);

    // A handler that removes itself lets the others run.
    list.Clear();
    Counter after;
    list.Add(&rewiring, &Rewiring::RemoveSelf);
    list.Add(&after, &Counter::Fired);
    list.Fire(nullptr);
    list.Fire(nullptr);
    EXPECT_EQ(after.count, 2);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(ControlTest, AHandlerMayLetItsOwnButtonGo)
{
    gc<Button*> button = NewButton(100.0f, 100.0f);
    Rewiring rewiring;
    rewiring.owner = screen.Get();
    rewiring.held = &button;
    Counter after;
    button->handlers.Add(&rewiring, &Rewiring::DropButton);
    button->handlers.Add(&after, &Counter::Fired);
    PointAt(110.0f, 110.0f);
    Press(110, 110);
    Release(110, 110);
    // The screen's release keeps the button until its walk is over: the firing runs to its end.
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(rewiring.calls, (std::vector<std::string>{"drop"}));
    EXPECT_EQ(after.count, 1);
    EXPECT_FALSE(button);
    EXPECT_EQ(screen->controls.Count(), 0);
}

// Deletes the list it is called from.
struct ListDropper
{
    void Drop(GUIObject*) { list.reset(); }
    std::unique_ptr<EventList> list;
};

TEST_F(ControlTest, AFiringStopsWhenAHandlerDestroysTheList)
{
    ListDropper dropper;
    dropper.list = std::make_unique<EventList>();
    Counter before;
    Counter after;
    EventList* list = dropper.list.get();
    list->Add(&before, &Counter::Fired);
    list->Add(&dropper, &ListDropper::Drop);
    list->Add(&after, &Counter::Fired);
    EXPECT_FALSE(list->Fire(nullptr));
    EXPECT_EQ(before.count, 1);
    EXPECT_EQ(after.count, 0);
    EXPECT_FALSE(dropper.list);
}

TEST_F(ControlTest, ACheckBoxTogglesByItsBoxAloneAndFiresOnEverySet)
{
    gc<CheckBox*> box(new CheckBox(screen.Get(), Text(u"HINTS"), 100.0f, 200.0f, 150.0f));
    box->handlers.Add(&counter, &Counter::Fired);
    screen->controls.Add(box);
    EXPECT_EQ(box->rect, FRect(100.0, 200.0, 218.0, 34.0));
    EXPECT_FALSE(box->checked);

    // On the label: inside the control, outside the box.
    Press(120, 210);
    Release(120, 210);
    EXPECT_FALSE(box->checked);
    EXPECT_EQ(counter.count, 0);
    // In the box, its corners included, its far edges not.
    Press(250, 200);
    EXPECT_TRUE(box->checked);
    Release(250, 200);
    Press(283, 233);
    EXPECT_FALSE(box->checked);
    Press(284, 210);
    EXPECT_FALSE(box->checked);
    EXPECT_EQ(counter.count, 2);

    // Setting the value it has still calls every handler.
    EXPECT_FALSE(box->SetChecked(false));
    EXPECT_EQ(counter.count, 3);
    EXPECT_EQ(counter.last, box.Get());
}

// The pictures: faces of solid colours, labels in the graphics tests' 5 x 7 capitals.
class ControlPictureTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        if (!running)
            return;
        face16 = std::make_unique<Vesk::ImageFont>(&game(), Testing::WriteTestFont(fontFolder));
        label = gc<Font>(new Font(face16.get()));
        label->size = 7.0f;
        label->color = Color::White;
    }
    void TearDown() override
    {
        // The face's pictures belong to the game, which goes last.
        label.Release();
        face16.reset();
        ControlTest::TearDown();
    }

    Testing::TempFolder fontFolder;
    std::unique_ptr<Vesk::ImageFont> face16;
    gc<Font> label;
};

TEST_F(ControlPictureTest, EveryButtonStateDrawsItsFaceLabelIconAndCorners)
{
    constexpr int kWidth = 200;
    constexpr int kHeight = 80;
    auto corner = Halves(4, 4, 0xFFFFFF00u, 0xFF000000u);
    auto icon = Solid(6, 6, 0xFFFFFFFFu);
    auto flipped = Halves(40, 20, 0xFFFF8000u, 0xFF004080u);

    std::vector<gc<Button*>> buttons;
    auto add = [&](float x, float y, bool withLabel) {
        gc<Button*> button = NewButton(x, y);
        if (withLabel)
        {
            button->label = Text(u"OK");
            button->font = label;
            button->glowLabel = false;
        }
        buttons.push_back(button);
        return button;
    };
    gc<Button*> normal = add(4.0f, 4.0f, true);
    gc<Button*> hovered = add(52.0f, 4.0f, true);
    gc<Button*> pressed = add(100.0f, 4.0f, true);
    gc<Button*> disabled = add(148.0f, 4.0f, true);
    gc<Button*> bare = add(4.0f, 32.0f, false);
    gc<Button*> selected = add(52.0f, 32.0f, false);
    gc<Button*> mirrored = add(100.0f, 32.0f, false);
    gc<Button*> iconic = add(148.0f, 32.0f, false);
    hovered->hover = true;
    pressed->hover = true;
    pressed->pressed = true;
    disabled->enabled = false;
    bare->enabled = false;
    bare->disabledImage = nullptr;
    selected->selected = true;
    selected->cornerImage = corner.get();
    mirrored->normalImage = flipped.get();
    mirrored->flipX = true;
    iconic->icon = icon.get();
    iconic->selected = true;

    std::vector<std::uint32_t> drawn = Testing::DrawPicture(kWidth, kHeight, 0xFF303030u, [&](Graphics& g) {
        for (gc<Button*>& button : buttons)
            button->Draw(g);
    });
    Testing::ExpectGolden(kGoldenFolder, "buttons", kWidth, kHeight, drawn);

    auto at = [&](int x, int y) { return drawn[static_cast<std::size_t>(y * kWidth + x)]; };
    EXPECT_EQ(at(6, 22), 0xFF2040C0u) << "normal face";
    EXPECT_EQ(at(54, 22), 0xFF20C040u) << "hover face";
    // The pressed face moves by the press shift: its first column and row show the background.
    EXPECT_EQ(at(100, 10), 0xFF303030u);
    EXPECT_EQ(at(102, 7), 0xFFC02020u);
    EXPECT_EQ(at(141, 25), 0xFFC02020u);
    EXPECT_EQ(at(150, 22), 0xFF808080u) << "disabled face";
    // Without a disabled face or a label: the normal face greyed, three quarters opaque.
    std::uint32_t greyed = at(6, 34);
    EXPECT_NEAR(GameTesting::Channel(greyed, 0), 0x30 / 4 + 0xC0 * 3 / 4 * 3 / 4, 2);
    // Mirrored: the right half's colour on the left.
    EXPECT_EQ(at(102, 40), 0xFF004080u);
    EXPECT_EQ(at(137, 40), 0xFFFF8000u);
}

TEST_F(ControlPictureTest, ACheckedBoxShowsItsLabelAndTheMarkCentredInTheBox)
{
    constexpr int kWidth = 120;
    constexpr int kHeight = 40;
    auto mark = Solid(10, 10, 0xFF20FF20u);
    Vesk::Image* savedMark = IMAGE_OPTIONS_CHECK;
    IMAGE_OPTIONS_CHECK = mark.get();
    game().fontGameThin = gc<Font*>(new Font(face16.get()));

    CheckBox box(screen.Get(), Text(u"A"), 2.0f, 3.0f, 60.0f);
    std::vector<std::uint32_t> unchecked =
        Testing::DrawPicture(kWidth, kHeight, 0xFF303030u, [&](Graphics& g) { box.Draw(g); });
    box.SetChecked(true);
    std::vector<std::uint32_t> drawn =
        Testing::DrawPicture(kWidth, kHeight, 0xFF303030u, [&](Graphics& g) { box.Draw(g); });
    IMAGE_OPTIONS_CHECK = savedMark;
    game().fontGameThin.Release();

    Testing::ExpectGolden(kGoldenFolder, "checkbox", kWidth, kHeight, drawn);
    auto at = [&](const std::vector<std::uint32_t>& picture, int x, int y) {
        return picture[static_cast<std::size_t>(y * kWidth + x)];
    };
    // The box is (62, 3, 34, 34); the mark's corner at (62 + 17 - 5, 3 + 17 - 5).
    EXPECT_EQ(at(drawn, 74, 15), 0xFF20FF20u);
    EXPECT_EQ(at(drawn, 83, 24), 0xFF20FF20u);
    EXPECT_EQ(at(drawn, 73, 15), 0xFF303030u);
    EXPECT_EQ(at(drawn, 84, 24), 0xFF303030u);
    EXPECT_EQ(at(unchecked, 78, 20), 0xFF303030u);
    // The label: brown letters left in the control, centred vertically.
    bool brown = false;
    for (int y = 3; y < 37; ++y)
    {
        for (int x = 2; x < 60; ++x)
            brown = brown || at(drawn, x, y) != 0xFF303030u;
    }
    EXPECT_TRUE(brown);
}

TEST_F(ControlPictureTest, ATextButtonIsAsLargeAsItsMeasuredLabel)
{
    TextRecord play = Text(u"PLAY");
    play.x = 3;
    play.y = -2;
    Button button(screen.Get(), play, 100.0f, 50.0f, label);
    FRect measured = label->DrawAt(u"PLAY", 103.0f, 48.0f);
    EXPECT_EQ(button.rect, measured);
    EXPECT_EQ(button.clickSound, -1);
    EXPECT_EQ(button.hoverSound, -1);
    EXPECT_EQ(button.labelOffsetX, 0.0f);
    // A size step is applied for the measure only.
    play.size = 7;
    Button larger(screen.Get(), play, 100.0f, 50.0f, label);
    EXPECT_GT(larger.rect.width, button.rect.width);
    EXPECT_EQ(label->size, 7.0f);
}

} // namespace

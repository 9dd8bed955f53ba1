// The screen base on a hand-counted run of updates: controls pressed and released through the
// widget manager, the in-game menu taking over input, child screens with their dimming, focus and
// closing, the typed cheat words, and the drawing of the dimming and of children over it.
#include "engine/render/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/Game.h"
#include "game/app/tests/support/RunningGame.h"
#include "game/app/tests/support/TestScreen.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/GUIObject.h"
#include "game/ui/GameMenu.h"
#include "game/ui/GameWidget.h"
#include "platform/window/VirtualKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using GameTesting::RunningGame;
using GameTesting::TestScreen;

namespace
{

constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// A control that writes down what its screen hands it.
class ProbeControl : public GUIObject
{
public:
    ProbeControl(GameWidget* owner, std::vector<std::string>& journal, std::string name, const FRect& area)
        : GUIObject(owner), log(journal), tag(std::move(name))
    {
        rect = area;
    }
    void MouseDown() override { log.push_back(tag + " down"); }
    void MouseUp() override { log.push_back(tag + " up"); }
    void MouseMove(float x, float y) override { lastMove = FPoint(x, y); }
    void Update() override
    {
        ++updates;
        GUIObject::Update();
    }

    std::vector<std::string>& log;
    std::string tag;
    FPoint lastMove{-1.0, -1.0};
    int updates = 0;
};

// The in-game menu as the screens would make it, writing down what reaches it.
class ProbeMenu : public GameMenu
{
public:
    explicit ProbeMenu(Game* owner) : GameMenu(owner) {}
    void MouseDown(int x, int y, int code) override { log.push_back(Event("down", x, y, code)); }
    void MouseUp(int x, int y, int code) override { log.push_back(Event("up", x, y, code)); }
    void MouseMove(int x, int y) override { log.push_back(Event("move", x, y, 0)); }
    void MouseDrag(int x, int y) override { log.push_back(Event("drag", x, y, 0)); }
    void KeyDown(int key) override { log.push_back("key " + std::to_string(key)); }
    void Update() override { ++updates; }
    void DrawContent(Graphics& g) override { g.FillRect(FRect(100.0, 100.0, 50.0, 50.0), kWhite); }

    static std::string Event(const char* what, int x, int y, int code)
    {
        return std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
               std::to_string(code);
    }

    static inline std::vector<std::string> log;
    static inline int made = 0;
    int updates = 0;
};

gc<GameMenu*> MakeProbeMenu(Game* owner)
{
    ++ProbeMenu::made;
    return gc<GameMenu*>(new ProbeMenu(owner));
}

// A screen that writes down the cheat words it is handed.
class WordScreen : public TestScreen
{
public:
    using TestScreen::TestScreen;
    void OnCheatWord(const String& word) override { words.push_back(word); }
    std::vector<String> words;
};

class GameWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RunningGame::CanStart()) << "the content set is made by scripts/build-content.sh";
        running = std::make_unique<RunningGame>();
        ProbeMenu::log.clear();
        ProbeMenu::made = 0;
        GameMenu::maker = &MakeProbeMenu;
    }
    void TearDown() override
    {
        GameMenu::maker = nullptr;
        if (!running)
            return;
        // The test's screens went with its body, each taking itself out of the manager.
        running->game().mainMenu.Release();
        running->game().currentScreen.Release();
        running.reset();
    }

    Game& game() { return running->game(); }
    Vesk::WidgetManager& manager() { return *game().widgetManager; }

    // A screen in the widget manager, as the current screen is.
    template <class T = TestScreen> gc<T*> Show(const Color& colour)
    {
        gc<T*> screen(new T(&game(), colour));
        manager().AddWidget(screen.Get());
        manager().SetFocus(screen.Get());
        return screen;
    }
    gc<ProbeControl*> Probe(GameWidget& screen, const std::string& name, const FRect& area)
    {
        gc<ProbeControl*> control(new ProbeControl(&screen, log, name, area));
        screen.controls.Add(control);
        return control;
    }
    void Type(const std::u16string& text)
    {
        for (char16_t c : text)
            manager().KeyChar(c);
    }

    std::unique_ptr<RunningGame> running;
    std::vector<std::string> log;
};

TEST_F(GameWidgetTest, AScreenCoversTheScreenAndKnowsNoPointerBeforeTheFirstEvent)
{
    TestScreen screen(&game(), kGrey);
    EXPECT_EQ(screen.x, 0);
    EXPECT_EQ(screen.y, 0);
    EXPECT_EQ(screen.width, 800);
    EXPECT_EQ(screen.height, 600);
    EXPECT_EQ(screen.pointerX, -10000.0f);
    EXPECT_EQ(screen.pointerY, -10000.0f);
    EXPECT_EQ(screen.dim, 0.0f);
    EXPECT_FALSE(screen.escapeOpensMenu || screen.drawsItself || screen.mouseDown || screen.closeRequested);
    EXPECT_FALSE(screen.IsMenuShown());
    // So no control shows hover before the pointer has been seen.
    Probe(screen, "a", FRect(-20000.0, -20000.0, 30000.0, 30000.0));
    screen.controls.At(0)->Update();
    EXPECT_TRUE(screen.controls.At(0)->hover) << "the far-off point is still a point";
    screen.controls.At(0)->rect = FRect(0.0, 0.0, 800.0, 600.0);
    screen.controls.At(0)->Update();
    EXPECT_FALSE(screen.controls.At(0)->hover);
}

TEST_F(GameWidgetTest, EveryControlUnderThePressIsPressedAndOnlyThoseAreReleased)
{
    gc<TestScreen*> screen = Show(kGrey);
    gc<ProbeControl*> a = Probe(*screen, "a", FRect(100.0, 100.0, 100.0, 100.0));
    gc<ProbeControl*> b = Probe(*screen, "b", FRect(150.0, 150.0, 100.0, 100.0));
    gc<ProbeControl*> c = Probe(*screen, "c", FRect(400.0, 400.0, 10.0, 10.0));

    // Where a and b overlap: both, in list order, whatever the button.
    for (int code : {1, -1, 3, 2})
    {
        log.clear();
        manager().MouseDown(160, 160, code);
        EXPECT_TRUE(screen->mouseDown);
        EXPECT_TRUE(a->pressedInside && b->pressedInside);
        EXPECT_FALSE(c->pressedInside);
        manager().MouseUp(300, 300, code);
        EXPECT_FALSE(screen->mouseDown);
        EXPECT_EQ(log, (std::vector<std::string>{"a down", "b down", "a up", "b up"})) << code;
        EXPECT_FALSE(a->pressedInside || b->pressedInside);
    }
    // The half-open rectangle: the right and bottom edges are outside.
    log.clear();
    manager().MouseDown(200, 199, 1);
    manager().MouseUp(200, 199, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"b down", "b up"}));

    // The held marks follow the buttons.
    manager().MouseDown(5, 5, 1);
    EXPECT_TRUE(screen->leftHeld);
    EXPECT_FALSE(screen->rightHeld);
    manager().MouseUp(5, 5, 1);
    EXPECT_FALSE(screen->leftHeld);

    // Motion reaches every control, in screen coordinates.
    manager().MouseMove(410, 20);
    EXPECT_EQ(a->lastMove, FPoint(410.0, 20.0));
    EXPECT_EQ(c->lastMove, FPoint(410.0, 20.0));
    running->Update();
    EXPECT_EQ(screen->pointerX, 410.0f);
    EXPECT_EQ(screen->pointerY, 20.0f);
    EXPECT_GE(a->updates, 1);
}

TEST_F(GameWidgetTest, EscapeOpensTheMenuOnlyWhereAllowedAndTheMenuTakesOverInput)
{
    gc<TestScreen*> screen = Show(kGrey);
    gc<ProbeControl*> a = Probe(*screen, "a", FRect(100.0, 100.0, 100.0, 100.0));
    const int escape = static_cast<int>(Platform::VK_ESCAPE);
    manager().KeyDown(escape);
    EXPECT_EQ(ProbeMenu::made, 0);

    screen->escapeOpensMenu = true;
    // A press held when the menu opens is released into the menu; the control keeps its mark.
    screen->MouseDown(150, 150, 1);
    screen->MouseDown(150, 150, -1);
    log.clear();
    manager().KeyDown(escape);
    ASSERT_EQ(ProbeMenu::made, 1);
    EXPECT_TRUE(screen->IsMenuShown());
    EXPECT_EQ(ProbeMenu::log, (std::vector<std::string>{"up 150,150 1", "up 150,150 -1"}));
    EXPECT_FALSE(screen->leftHeld || screen->rightHeld);
    EXPECT_TRUE(a->pressedInside);
    EXPECT_TRUE(log.empty());

    // While it is shown the controls get nothing; keys, mouse and updates go to it, the mouse
    // as the screen received it.
    ProbeMenu::log.clear();
    int updatesBefore = a->updates;
    running->Update(3);
    EXPECT_EQ(a->updates, updatesBefore);
    EXPECT_EQ(static_cast<ProbeMenu*>(screen->menu.Get())->updates, 3);
    screen->MouseDown(120, 130, 1);
    screen->MouseDrag(121, 130);
    screen->MouseUp(122, 130, 1);
    screen->MouseMove(123, 131);
    manager().KeyDown('A');
    EXPECT_EQ(ProbeMenu::log, (std::vector<std::string>{"down 120,130 1", "drag 121,130 0", "up 122,130 1",
                                                        "move 123,131 0", "key 65"}));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(a->lastMove, FPoint(-1.0, -1.0));
    EXPECT_NEAR(screen->dim, 0.03f, 1e-6f);

    // The menu closes itself: the control's next release is its own.
    screen->menu->shown = false;
    screen->MouseDown(150, 150, 1);
    screen->MouseUp(150, 150, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a down", "a up"}));
    // Each opening makes a new menu.
    manager().KeyDown(escape);
    EXPECT_EQ(ProbeMenu::made, 2);
}

TEST_F(GameWidgetTest, ChildScreensDimTheirParentTakeItsInputAndLeaveTogether)
{
    gc<TestScreen*> parent = Show(kGrey);
    gc<ProbeControl*> a = Probe(*parent, "a", FRect(0.0, 0.0, 800.0, 600.0));
    parent->escapeOpensMenu = true;
    manager().MouseMove(50, 60);
    running->Update();
    EXPECT_TRUE(a->hover);

    gc<GameWidget*> first(new TestScreen(&game(), kWhite));
    gc<GameWidget*> second(new TestScreen(&game(), kWhite));
    parent->AddChild(first);
    parent->AddChild(second);
    EXPECT_EQ(first->parentScreen, parent.Get());
    EXPECT_TRUE(manager().HasWidget(first.Get()));
    EXPECT_TRUE(manager().IsBelow(parent.Get(), second.Get()));
    manager().SetFocus(second.Get());

    // The children lie above: the press is theirs. The parent's controls see no pointer.
    manager().MouseDown(50, 60, 1);
    manager().MouseUp(50, 60, 1);
    EXPECT_TRUE(log.empty());
    running->Update();
    EXPECT_EQ(parent->pointerX, -1000.0f);
    EXPECT_FALSE(a->hover);
    // Keys are ignored, Escape too, even when the parent has the focus.
    parent->KeyDown(static_cast<int>(Platform::VK_ESCAPE));
    EXPECT_EQ(ProbeMenu::made, 0);

    // Half dark within 50 updates.
    running->Update(48);
    EXPECT_LT(parent->dim, 0.499f);
    running->Update();
    EXPECT_NEAR(parent->dim, 0.5f, 1e-5f);
    running->Update(10);
    EXPECT_EQ(parent->dim, 0.5f);

    // Both ask to close in one update and both leave in the parent's next update; the focus
    // comes back to the parent.
    first->closeRequested = true;
    second->closeRequested = true;
    running->Update();
    EXPECT_EQ(parent->children.Count(), 0);
    EXPECT_FALSE(manager().HasWidget(first.Get()));
    EXPECT_FALSE(manager().HasWidget(second.Get()));
    EXPECT_EQ(first->parentScreen, nullptr);
    EXPECT_EQ(manager().focusWidget, parent.Get());
    running->Update();
    EXPECT_EQ(parent->pointerX, 50.0f);
    EXPECT_TRUE(a->hover);
}

TEST_F(GameWidgetTest, AScreenThatLeavesTheManagerTakesItsChildrenAlongAndBack)
{
    gc<TestScreen*> parent = Show(kGrey);
    gc<GameWidget*> child(new TestScreen(&game(), kWhite));
    parent->AddChild(child);
    manager().RemoveWidget(parent.Get());
    EXPECT_FALSE(manager().HasWidget(child.Get()));
    manager().AddWidget(parent.Get());
    EXPECT_TRUE(manager().HasWidget(child.Get()));
    EXPECT_TRUE(manager().IsBelow(parent.Get(), child.Get()));
}

TEST_F(GameWidgetTest, TheSwitchWordTurnsTheCheatModeOnOnlyOnTheBareMainMenu)
{
    gc<WordScreen*> menu = Show<WordScreen>(kGrey);
    game().currentScreen = gc<GameWidget*>(menu);
    game().mainMenu = gc<MainMenu*>::Weak(reinterpret_cast<MainMenu*>(static_cast<GameWidget*>(menu.Get())));

    // A child open over the main menu: nothing.
    gc<GameWidget*> child(new TestScreen(&game(), kWhite));
    menu->AddChild(child);
    Type(u"quivo");
    EXPECT_FALSE(game().cheatMode);
    child->closeRequested = true;
    running->Update();

    // Case-blind, and the buffer keeps only as much as the longest word tried.
    Type(u"xxxxxxxxxxQuIvO");
    EXPECT_TRUE(game().cheatMode);
    EXPECT_EQ(game().typedText, u"quivo");
    ASSERT_EQ(running->sounds.Of(static_cast<unsigned int>(SOUND_MONEY_FIELD)).size(), 1u);
    EXPECT_FALSE(running->sounds.Of(static_cast<unsigned int>(SOUND_MONEY_FIELD))[0]->looping);
    EXPECT_TRUE(menu->words.empty()) << "the switch word is no cheat word of the screen";

    // The next character ends the match.
    Type(u"a");
    EXPECT_EQ(game().typedText, u"uivoa");
    // With the cheat mode on, every word reaches the screen in lower case.
    Type(u"ZKQ");
    ASSERT_EQ(menu->words.size(), 1u);
    EXPECT_EQ(menu->words[0], u"zkq");
    game().currentScreen.Release();
}

TEST_F(GameWidgetTest, TypedWordsDoNothingElsewhereUntilTheCheatModeIsOn)
{
    gc<WordScreen*> screen = Show<WordScreen>(kGrey);
    game().currentScreen = gc<GameWidget*>(screen);
    Type(u"quivo");
    Type(u"zkq");
    EXPECT_FALSE(game().cheatMode);
    EXPECT_TRUE(screen->words.empty());
    EXPECT_TRUE(running->sounds.instances.empty());

    // With no match the buffer keeps as many characters as the longest word.
    Type(u"abcdefgh");
    EXPECT_EQ(game().typedText, u"defgh");

    game().cheatMode = true;
    // The first word of the list that matches: "qx" is tried before "quivo" can be.
    Type(u"qx");
    Type(u"QUIVO");
    EXPECT_EQ(screen->words, (std::vector<String>{u"qx", u"quivo"}));
    // After "qx" matched only the words up to it were tried: the longest of those is 3 long.
    game().typedText.clear();
    Type(u"abqx");
    EXPECT_EQ(game().typedText, u"bqx");
    game().currentScreen.Release();
}

TEST_F(GameWidgetTest, TheDimmingDarkensTheParentAndChildrenShowUndimmedOverIt)
{
    gc<TestScreen*> parent = Show(kGrey);
    gc<GameWidget*> child(new TestScreen(&game(), kWhite));
    static_cast<TestScreen*>(child.Get())->colour = Color(1.0f, 1.0f, 1.0f, 0.0f);
    parent->AddChild(child);
    running->Update(60);
    ASSERT_EQ(parent->dim, 0.5f);

    // Half dimmed grey: 128 x (1 - 0.5).
    std::vector<std::uint32_t> picture = GameTesting::DrawScreen(*parent);
    EXPECT_NEAR(GameTesting::Channel(GameTesting::PixelAt(picture, 10, 10), 16), 64, 2);
    // A child draws nothing through its own slot; its parent draws it.
    std::vector<std::uint32_t> own = GameTesting::DrawScreen(*child);
    EXPECT_EQ(GameTesting::PixelAt(own, 10, 10), 0xFF000000u);

    // An opaque child covers the dimmed parent undimmed.
    static_cast<TestScreen*>(child.Get())->colour = kWhite;
    picture = GameTesting::DrawScreen(*parent);
    EXPECT_EQ(GameTesting::PixelAt(picture, 10, 10), 0xFFFFFFFFu);
    // One that draws itself also does through its slot.
    child->drawsItself = true;
    own = GameTesting::DrawScreen(*child);
    EXPECT_EQ(GameTesting::PixelAt(own, 10, 10), 0xFFFFFFFFu);

    // The menu draws over the dimming.
    child->closeRequested = true;
    running->Update();
    parent->escapeOpensMenu = true;
    parent->OpenMenu();
    running->Update(50);
    picture = GameTesting::DrawScreen(*parent);
    EXPECT_NEAR(GameTesting::Channel(GameTesting::PixelAt(picture, 10, 10), 16), 64, 2);
    EXPECT_EQ(GameTesting::PixelAt(picture, 120, 120), 0xFFFFFFFFu);
}

// A screen that cuts its drawing to the top-left corner and leaves the viewport so.
class CornerScreen : public TestScreen
{
public:
    using TestScreen::TestScreen;
    void DrawContent(Graphics& g) override
    {
        g.SetViewport(FRect(0.0, 0.0, 100.0, 100.0));
        TestScreen::DrawContent(g);
    }
};

TEST_F(GameWidgetTest, AFrameLetsItsContextGoAndGivesBackTheClipAViewportCut)
{
    gc<CornerScreen*> screen = Show<CornerScreen>(kWhite);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(800 * 600), 0xFF000000u);
    Vesk::MemoryImage target(nullptr);
    target.SetBits(pixels.data(), 800, 600);
    {
        // The frame is given a clip of its own, which the viewport cuts further.
        Vesk::Graphics frame(&target);
        frame.IntersectClipRect(50, 40, 300, 200);
        screen->Draw(&frame);
        EXPECT_EQ(frame.mClipRect, Vesk::Rect<int>(50, 40, 300, 200));
        // The frame's context lives on the stack of this draw alone.
        EXPECT_EQ(game().graphics->frameworkContext, nullptr);
    }
    const std::vector<std::uint32_t> picture(target.GetBits(), target.GetBits() + 800 * 600);
    // Drawn only where the clip and the viewport meet.
    EXPECT_EQ(GameTesting::PixelAt(picture, 60, 50), 0xFFFFFFFFu);
    EXPECT_EQ(GameTesting::PixelAt(picture, 20, 20), 0xFF000000u);
    EXPECT_EQ(GameTesting::PixelAt(picture, 120, 50), 0xFF000000u);
}

// A screen of a grey ground with a white square that the test moves.
class SquareScreen : public TestScreen
{
public:
    using TestScreen::TestScreen;
    void DrawContent(Graphics& g) override
    {
        TestScreen::DrawContent(g);
        g.FillRect(FRect(squareX, 100.0, 40.0, 40.0), kWhite);
        g.FillRect(FRect(600.0, blueY, 30.0, 30.0), Color(0.0f, 0.0f, 1.0f, 0.5f));
        if (tile)
            DrawImageAt(g, &*tile, 400.0f, 300.0f);
    }
    // A picture made again in the same storage, so that a new one takes the old one's address.
    void MakeTile(std::uint32_t pixel)
    {
        tile.reset();
        tile.emplace(nullptr);
        std::vector<std::uint32_t> bits(64, pixel);
        tile->SetBits(bits.data(), 8, 8);
    }
    double squareX = 100.0;
    double blueY = 400.0;
    std::optional<Vesk::MemoryImage> tile;
};

// The manager's screen image swapped for a black 800 x 600 picture of the test's own, with the
// given screen alone in the manager, as a screen of the game is.
class OwnScreenImage
{
public:
    OwnScreenImage(Vesk::WidgetManager& manager, Vesk::Widget* screen) : mManager(manager)
    {
        const std::list<Vesk::Widget*> others = manager.widgets;
        for (Vesk::Widget* widget : others)
            if (widget != screen)
                manager.RemoveWidget(widget);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(800 * 600), 0xFF000000u);
        target.SetBits(pixels.data(), 800, 600);
        mShown = manager.image;
        manager.image = &target;
    }
    ~OwnScreenImage() { mManager.image = mShown; }
    OwnScreenImage(const OwnScreenImage&) = delete;
    OwnScreenImage& operator=(const OwnScreenImage&) = delete;

    std::vector<std::uint32_t> Picture()
    {
        return std::vector<std::uint32_t>(target.GetBits(), target.GetBits() + 800 * 600);
    }

    Vesk::MemoryImage target{nullptr};

private:
    Vesk::WidgetManager& mManager;
    Vesk::Image* mShown = nullptr;
};

TEST_F(GameWidgetTest, AScreenDrawsOnlyWhatChangedAndNothingWhenNothingDid)
{
    gc<SquareScreen*> screen = Show<SquareScreen>(kGrey);
    OwnScreenImage own(manager(), screen.Get());
    Vesk::MemoryImage& target = own.target;
    auto picture = [&] { return own.Picture(); };
    auto drawAfterAnUpdate = [&] {
        running->Update();
        return manager().DrawScreen();
    };

    ASSERT_TRUE(drawAfterAnUpdate());
    const std::vector<std::uint32_t> first = picture();
    // Marked for drawing by its update, but unchanged: nothing is drawn.
    EXPECT_FALSE(drawAfterAnUpdate());
    // Something outside the square scribbles on the image: an unchanged screen leaves it.
    target.GetBits()[300 * 800 + 300] = 0xFF112233u;
    EXPECT_FALSE(drawAfterAnUpdate());
    EXPECT_EQ(target.GetBits()[300 * 800 + 300], 0xFF112233u);
    target.GetBits()[300 * 800 + 300] = first[300 * 800 + 300];

    // The square moves: only the rectangle around its two places is drawn again...
    target.GetBits()[500 * 800 + 500] = 0xFF112233u;
    screen->squareX = 150.0;
    EXPECT_TRUE(drawAfterAnUpdate());
    EXPECT_EQ(target.GetBits()[500 * 800 + 500], 0xFF112233u);
    EXPECT_EQ(GameTesting::PixelAt(picture(), 170, 120), 0xFFFFFFFFu);
    EXPECT_EQ(GameTesting::PixelAt(picture(), 110, 120), first[120 * 800 + 300]);
    target.GetBits()[500 * 800 + 500] = first[500 * 800 + 500];
    // ... and that gives the picture a whole drawing gives.
    const std::vector<std::uint32_t> inPart = picture();
    manager().MarkAllDirty();
    EXPECT_TRUE(manager().DrawScreen());
    EXPECT_EQ(picture(), inPart);

    // Two changes far apart are drawn each within its own rectangle, not within the one around
    // both; the translucent square, drawn once, blends once.
    target.GetBits()[250 * 800 + 400] = 0xFF112233u;
    screen->squareX = 120.0;
    screen->blueY = 420.0;
    EXPECT_TRUE(drawAfterAnUpdate());
    EXPECT_EQ(target.GetBits()[250 * 800 + 400], 0xFF112233u);
    target.GetBits()[250 * 800 + 400] = first[250 * 800 + 400];
    const std::vector<std::uint32_t> twoParts = picture();
    manager().MarkAllDirty();
    EXPECT_TRUE(manager().DrawScreen());
    EXPECT_EQ(picture(), twoParts);
    EXPECT_NE(GameTesting::PixelAt(twoParts, 610, 445), first[445 * 800 + 610]);
    screen->squareX = 150.0;
    screen->blueY = 400.0;
    EXPECT_TRUE(drawAfterAnUpdate());
    EXPECT_EQ(picture(), inPart);

    // Another widget drawn over the screen: the screen is drawn whole again after it.
    gc<TestScreen*> cover = Show(kWhite);
    running->Update();
    EXPECT_TRUE(manager().DrawScreen());
    manager().RemoveWidget(cover.Get());
    EXPECT_TRUE(drawAfterAnUpdate());
    EXPECT_EQ(picture(), inPart);

    // A picture freed and another made at its address with the same history: still a change.
    screen->MakeTile(0xFFFF0000u);
    EXPECT_TRUE(drawAfterAnUpdate());
    EXPECT_EQ(GameTesting::PixelAt(picture(), 403, 303), 0xFFFF0000u);
    const Vesk::MemoryImage* before = &*screen->tile;
    screen->MakeTile(0xFF00FF00u);
    ASSERT_EQ(&*screen->tile, before);
    EXPECT_TRUE(drawAfterAnUpdate());
    EXPECT_EQ(GameTesting::PixelAt(picture(), 403, 303), 0xFF00FF00u);
    screen->tile.reset();
}

// The square screen, counting its drawings, that stands still when told to, and can leave the
// context's colour changed.
class StillScreen : public SquareScreen
{
public:
    using SquareScreen::SquareScreen;
    void DrawContent(Graphics& g) override
    {
        ++drawings;
        SquareScreen::DrawContent(g);
        if (leavesColour)
            g.currentColor = Color(1.0f, 1.0f, 1.0f, 0.9f);
    }
    bool ContentStandsStill() const override { return still; }
    int drawings = 0;
    bool still = false;
    bool leavesColour = false;
};

TEST_F(GameWidgetTest, AScreenThatStandsStillIsDrawnOnceAndItsDrawingRecordedAgainAfterwards)
{
    gc<StillScreen*> screen = Show<StillScreen>(kGrey);
    OwnScreenImage own(manager(), screen.Get());
    screen->MakeTile(0xFFFF0000u);
    auto drawAfterAnUpdate = [&] {
        running->Update();
        return manager().DrawScreen();
    };
    // The picture a whole fresh drawing of the screen gives.
    auto drawnAfresh = [&] {
        const bool still = screen->still;
        screen->still = false;
        manager().MarkAllDirty();
        EXPECT_TRUE(manager().DrawScreen());
        screen->still = still;
        return own.Picture();
    };

    ASSERT_TRUE(drawAfterAnUpdate());
    screen->still = true;
    // The first frame that stands still draws; the ones after it draw nothing afresh, and
    // nothing at all while nothing over the content changes.
    const int before = screen->drawings;
    drawAfterAnUpdate();
    EXPECT_EQ(screen->drawings, before + 1);
    EXPECT_FALSE(drawAfterAnUpdate());
    EXPECT_FALSE(drawAfterAnUpdate());
    EXPECT_EQ(screen->drawings, before + 1);

    // The dimming over it changes: the kept drawing under it gives what a fresh one does.
    screen->dim = 0.3f;
    EXPECT_TRUE(drawAfterAnUpdate());
    EXPECT_EQ(screen->drawings, before + 1);
    const std::vector<std::uint32_t> dimmed = own.Picture();
    EXPECT_EQ(drawnAfresh(), dimmed);
    screen->dim = 0.0f;
    // (The fresh drawing let the kept one go: the next frame keeps it again.)
    drawAfterAnUpdate();

    // What moves while it stands still shows once it no longer does.
    screen->squareX = 200.0;
    drawAfterAnUpdate();
    EXPECT_NE(GameTesting::PixelAt(own.Picture(), 220, 120), 0xFFFFFFFFu);
    screen->still = false;
    EXPECT_TRUE(drawAfterAnUpdate());
    EXPECT_EQ(GameTesting::PixelAt(own.Picture(), 220, 120), 0xFFFFFFFFu);

    // A picture it shows changes, or one goes: it is drawn afresh.
    screen->still = true;
    drawAfterAnUpdate();
    int drawn = screen->drawings;
    std::uint32_t* tile = screen->tile->GetBits();
    std::fill(tile, tile + 64, 0xFF00FF00u);
    screen->tile->BitsChanged();
    EXPECT_TRUE(drawAfterAnUpdate());
    EXPECT_EQ(screen->drawings, drawn + 1);
    EXPECT_EQ(GameTesting::PixelAt(own.Picture(), 403, 303), 0xFF00FF00u);
    drawn = screen->drawings;
    {
        Vesk::MemoryImage gone(nullptr);
    }
    drawAfterAnUpdate();
    EXPECT_EQ(screen->drawings, drawn + 1);

    // A drawing that leaves the context changed is never kept.
    screen->leavesColour = true;
    screen->still = false;
    drawAfterAnUpdate();
    screen->still = true;
    drawn = screen->drawings;
    drawAfterAnUpdate();
    drawAfterAnUpdate();
    EXPECT_EQ(screen->drawings, drawn + 2);
    screen->tile.reset();
}

} // namespace

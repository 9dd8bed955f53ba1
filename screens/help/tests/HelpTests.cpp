// The help screen on the game started on its content set, opened from the main menu's HELP and
// from the in-game menu: the ten pages and their items, every picture read from the set, page
// turning by the arrows (no wrap-around, only the page on show holding its pictures), closing by
// "OK" and by Escape to the screen it was opened from, the refused picture names, the nested
// fonts' spacing, every text measured against its place with the real fonts, and each page on the
// display against a golden picture at half size. Run with HM_UPDATE_GOLDEN=1 to write new goldens
// after a deliberate change, and look at them before committing.
#include "engine/text/Font.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/Game.h"
#include "game/app/tests/support/TestScreen.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/tests/support/GoldenPicture.h"
#include "screens/help/Help.h"
#include "screens/help/HelpItem.h"
#include "screens/help/HelpPage.h"
#include "screens/mainmenu/MainMenu.h"
#include "screens/menu/Menu.h"
#include "testing/game/TitleGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using GameTesting::TestScreen;
using Testing::kPanelButtonX;
using Testing::PanelButtonY;
using Testing::TitleGame;

namespace
{

constexpr const char* kFixtures = "screens/help/tests/fixtures/";

constexpr int kEscape = 27;
constexpr int kKeyEnter = 13;

constexpr int kFadeUpdates = 110;
constexpr double kTouchingLines = 4.0;

// One game for the whole program, at its main menu with a player named: loading every resource
// takes a while. Each test leaves the main menu current again.
class HelpTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { title = TitleGame::StartAtMainMenu(7, u"ANNA"); }
    static void TearDownTestSuite()
    {
        delete title;
        title = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(title, nullptr) << "the content set is made by scripts/build-content.sh";
        ASSERT_FALSE(game().LoadingFailed());
        ASSERT_TRUE(game().help) << "the end of loading builds the help";
        ASSERT_TRUE(game().GetCurrentScreen() == game().mainMenu);
        ASSERT_EQ(game().mainMenu->children.Count(), 0);
    }
    void TearDown() override
    {
        Help& help = *game().help;
        while (help.currentPage > 0)
            help.PreviousPage(nullptr);
        if (!(game().GetCurrentScreen() == game().mainMenu))
        {
            game().SetScreen(gc<GameWidget*>(game().mainMenu));
            Update(kFadeUpdates);
        }
    }

    static Game& game() { return title->game(); }
    static void Update(int n = 1) { title->Update(n); }
    static void Click(const GUIObject& control)
    {
        title->Click(static_cast<int>(control.rect.x + control.rect.width / 2),
                     static_cast<int>(control.rect.y + control.rect.height / 2));
    }
    static bool HelpIsCurrent() { return game().GetCurrentScreen() == gc<GameWidget*>(game().help); }

    // The main menu's HELP button, clicked, and the cross-fade run.
    static void OpenFromTheMainMenu()
    {
        title->Click(kPanelButtonX, PanelButtonY(3));
        Update(kFadeUpdates);
    }

    // A screen of the test's own, made current.
    static gc<TestScreen*> ShowTestScreen()
    {
        gc<TestScreen*> screen(new TestScreen(&game(), Color::Black));
        game().SetScreen(gc<GameWidget*>(screen));
        Update(kFadeUpdates);
        return screen;
    }

    static int LoadedFilePictures(const HelpPage& page)
    {
        int loaded = 0;
        for (const gc<HelpItem*>& item : page.items)
            loaded += item->OwnsImage() && item->image != nullptr ? 1 : 0;
        return loaded;
    }
    static int FilePictures(const HelpPage& page)
    {
        int count = 0;
        for (const gc<HelpItem*>& item : page.items)
            count += item->OwnsImage() ? 1 : 0;
        return count;
    }

    static TitleGame* title;
};

TitleGame* HelpTest::title = nullptr;

TEST_F(HelpTest, TheTenPagesHoldTheirItemsInDrawingOrder)
{
    Help help(&game());
    ASSERT_EQ(help.pages.Count(), 10);
    const int expected[] = {29, 18, 22, 22, 18, 22, 22, 19, 14, 12};
    int files = 0, shared = 0, texts = 0;
    for (int i = 0; i < 10; ++i)
    {
        const HelpPage& page = *help.pages.At(i);
        EXPECT_EQ(page.items.Count(), expected[i]) << "page " << i + 1;
        EXPECT_EQ(page.largePaper, i != 0 && i != 9) << "page " << i + 1;
        for (const gc<HelpItem*>& item : page.items)
        {
            files += item->OwnsImage() ? 1 : 0;
            shared += !item->OwnsImage() && !item->IsText() ? 1 : 0;
            texts += item->IsText() ? 1 : 0;
        }
    }
    EXPECT_EQ(files, 75);
    EXPECT_EQ(shared, 51);
    EXPECT_EQ(texts, 72);

    // Page 1: the level's parts, the swamp and the pig from the sibling folders, then its texts.
    const HelpPage& first = *help.pages.At(0);
    EXPECT_EQ(first.items.At(0)->name, u"MenuButtonMoneyTab");
    EXPECT_EQ(first.items.At(5)->name, u"..\\Recycle\\swamp");
    EXPECT_EQ(first.items.At(6)->name, u"..\\Pig\\PigIdle_Left");
    EXPECT_EQ(first.items.At(7)->text.text, game().strings.Get(u"LEVEL MENU").text);
    EXPECT_EQ(first.items.At(15)->text.text, u"1)");
    EXPECT_EQ(first.items.At(28)->text.text, game().strings.GetHelp(117).text);

    // Page 2: the girl pours mirrored; pictures, then arrows, then the four texts.
    const HelpPage& second = *help.pages.At(1);
    EXPECT_EQ(second.items.At(4)->name, u"GirlFlow");
    EXPECT_NE(second.items.At(4)->flipX, 0.0f);
    EXPECT_EQ(second.items.At(8)->image, IMAGE_BRIEF_ARROW);
    EXPECT_EQ(second.items.At(14)->text.text, game().strings.GetHelp(201).text);
    EXPECT_EQ(second.items.At(17)->layout, kTextWrap);

    // Page 6: the goose egg is the fourth picture of its upper row, a shared picture.
    const HelpPage& sixth = *help.pages.At(5);
    EXPECT_EQ(sixth.items.At(3)->image, IMAGE_GOOSE_EGG);
    EXPECT_EQ(sixth.items.At(3)->rect.x, 525.0);
    EXPECT_EQ(sixth.items.At(3)->rect.y, 119.0);

    // Page 10: the middle text closes with its marker, in its narrower column.
    const HelpItem& marked = *help.pages.At(9)->items.At(3);
    EXPECT_EQ(marked.text.text, game().strings.GetHelp(1004).text + u"\n-=*=-");
    EXPECT_EQ(marked.rect.x, 312.0);
    EXPECT_EQ(marked.rect.width, 166.0);
}

TEST_F(HelpTest, EveryPictureOfEveryPageIsReadFromTheSetAndOnlyThePageOnShowHoldsItsPictures)
{
    Help help(&game());
    EXPECT_EQ(help.currentPage, 0);
    for (int i = 0; i < 10; ++i)
    {
        ASSERT_EQ(help.currentPage, i);
        for (int j = 0; j < 10; ++j)
        {
            const HelpPage& page = *help.pages.At(j);
            EXPECT_EQ(LoadedFilePictures(page), j == i ? FilePictures(page) : 0)
                << "page " << j + 1 << " on page " << i + 1;
        }
        for (const gc<HelpItem*>& item : help.pages.At(i)->items)
        {
            if (!item->IsText())
            {
                EXPECT_NE(item->image, nullptr) << NarrowString(item->name);
                EXPECT_GT(item->rect.width, 0.0) << NarrowString(item->name);
                EXPECT_GT(item->rect.height, 0.0) << NarrowString(item->name);
            }
        }
        help.NextPage(nullptr);
    }

    // Past the last page nothing changes.
    help.NextPage(nullptr);
    EXPECT_EQ(help.currentPage, 9);
    EXPECT_EQ(LoadedFilePictures(*help.pages.At(9)), 0);
}

TEST_F(HelpTest, ThePigsSheetShowsItsFirstFrameAndTheSiblingFoldersAreRead)
{
    Help help(&game());
    const HelpItem& swamp = *help.pages.At(0)->items.At(5);
    const HelpItem& pig = *help.pages.At(0)->items.At(6);
    ASSERT_NE(swamp.image, nullptr);
    ASSERT_NE(pig.image, nullptr);
    EXPECT_EQ(swamp.source.width, 1.0);
    // One frame of the eight on the sheet, at the frame's own size.
    EXPECT_LT(pig.source.width, 0.2);
    EXPECT_EQ(pig.source.height * pig.image->GetHeight(), pig.rect.height);
    EXPECT_LT(pig.rect.width, 150.0);
}

TEST_F(HelpTest, TheMainMenusHelpOpensItAndTheArrowsTurnThePagesWithoutWrapping)
{
    Help& help = *game().help;
    OpenFromTheMainMenu();
    ASSERT_TRUE(HelpIsCurrent());
    EXPECT_TRUE(help.returnScreen == game().mainMenu);
    EXPECT_EQ(help.currentPage, 0);

    EXPECT_FALSE(help.previousButton->enabled);
    EXPECT_TRUE(help.nextButton->enabled);
    Click(*help.previousButton);
    Update();
    EXPECT_EQ(help.currentPage, 0) << "a disabled arrow does not react";
    EXPECT_EQ(LoadedFilePictures(*help.pages.At(0)), FilePictures(*help.pages.At(0)));

    for (int i = 1; i < 10; ++i)
    {
        Click(*help.nextButton);
        Update();
        EXPECT_EQ(help.currentPage, i);
    }
    EXPECT_FALSE(help.nextButton->enabled);
    EXPECT_TRUE(help.previousButton->enabled);
    Click(*help.nextButton);
    Update();
    EXPECT_EQ(help.currentPage, 9) << "no wrap-around to the first page";

    for (int i = 8; i >= 0; --i)
    {
        Click(*help.previousButton);
        Update();
        EXPECT_EQ(help.currentPage, i);
    }
    // Every page left let its pictures go.
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(LoadedFilePictures(*help.pages.At(i)), 0) << "page " << i + 1;
    EXPECT_EQ(LoadedFilePictures(*help.pages.At(0)), FilePictures(*help.pages.At(0)));
}

TEST_F(HelpTest, OkAndEscapeReturnToTheOpenerAndTheNextOpeningShowsTheSamePage)
{
    Help& help = *game().help;
    OpenFromTheMainMenu();
    ASSERT_TRUE(HelpIsCurrent());
    while (help.currentPage < 4)
        help.NextPage(nullptr);

    // Any other key does nothing, and the help never opens the in-game menu.
    title->Key('A');
    title->Key(kKeyEnter);
    Update(kFadeUpdates);
    EXPECT_TRUE(HelpIsCurrent());
    EXPECT_FALSE(help.IsMenuShown());
    title->Key(kEscape);
    Update(kFadeUpdates);
    EXPECT_TRUE(game().GetCurrentScreen() == game().mainMenu);
    EXPECT_FALSE(help.IsMenuShown());

    // Opened again: the page last shown, its pictures still there.
    OpenFromTheMainMenu();
    ASSERT_TRUE(HelpIsCurrent());
    EXPECT_EQ(help.currentPage, 4);
    EXPECT_EQ(LoadedFilePictures(*help.pages.At(4)), FilePictures(*help.pages.At(4)));
    // "OK" is the first control.
    Click(*help.controls.At(0));
    Update(kFadeUpdates);
    EXPECT_TRUE(game().GetCurrentScreen() == game().mainMenu);
}

TEST_F(HelpTest, TheInGameMenusHelpReturnsToTheScreenUnderTheMenu)
{
    Help& help = *game().help;
    gc<TestScreen*> level = ShowTestScreen();
    gc<Menu*> pause(new Menu(&game()));
    pause->shown = true;
    pause->OnHelp(nullptr);
    Update(kFadeUpdates);
    ASSERT_TRUE(HelpIsCurrent());
    EXPECT_TRUE(help.returnScreen == gc<GameWidget*>(level));
    help.Close(nullptr);
    Update(kFadeUpdates);
    EXPECT_TRUE(game().GetCurrentScreen() == gc<GameWidget*>(level));
}

TEST_F(HelpTest, PictureNamesThatWouldLeaveTheDataRootAreRefused)
{
    struct Case
    {
        const char16_t* name;
        bool accepted;
    };
    const Case cases[] = {
        {u"GirlFlow", true},
        {u"..\\Pig\\PigIdle_Left", true},
        {u"..\\..\\..\\Readme", true},      // the data root itself
        {u"..\\..\\..\\..\\Readme", false}, // above it
        {u"Deep\\..\\..\\..\\..\\..\\x", false},
        {u"..\\..\\..\\..\\home\\user\\.ssh\\id", false},
        {u"\\etc\\passwd", false},
        {u"/etc/passwd", false},
        {u"C:\\Windows\\x", false},
        {u"c:x", false},
        {u"", false},
    };
    for (const Case& c : cases)
    {
        std::string path;
        EXPECT_EQ(HelpPicturePath(c.name, path), c.accepted) << NarrowString(c.name);
        if (c.accepted)
        {
            EXPECT_EQ(path, std::string(kHelpPictureFolder) + NarrowString(c.name));
        }
        else
        {
            EXPECT_TRUE(path.empty());
        }
    }
    // A refused name is never read: the item stays without a picture and draws nothing.
    HelpItem item(&game(), u"..\\..\\..\\..\\etc\\passwd", 10.0f, 20.0f);
    item.LoadImage();
    EXPECT_EQ(item.image, nullptr);
    EXPECT_EQ(item.rect.width, 0.0);
    // A name that reads nothing is tried again and leaves the item as it was.
    HelpItem missing(&game(), u"NoSuchPicture", 10.0f, 20.0f);
    missing.LoadImage();
    EXPECT_EQ(missing.image, nullptr);
    EXPECT_EQ(missing.rect.height, 0.0);
}

TEST_F(HelpTest, EachFontsNestedFontIsHalvedOnceAndTheSharedFontsStayAsTheyAre)
{
    const float shared = game().fontExtendedThin->letterSpacing;
    const float gameSpacing = game().fontGame->letterSpacing;
    Help help(&game());
    ASSERT_TRUE(help.headingFont->alternativeFont);
    // Dozens of texts share the heading font; its nested font is one copy, halved once.
    EXPECT_FALSE(help.headingFont->alternativeFont == game().fontExtendedThin);
    EXPECT_FLOAT_EQ(help.headingFont->alternativeFont->letterSpacing, shared * 0.5f);
    EXPECT_FLOAT_EQ(help.bodyFont->alternativeFont->letterSpacing, shared * 0.5f);
    EXPECT_FLOAT_EQ(game().fontExtendedThin->letterSpacing, shared);
    EXPECT_FLOAT_EQ(game().fontGame->letterSpacing, gameSpacing);
    // The title's own font is spaced wider after its item is made.
    const HelpItem& title = *help.pages.At(0)->items.At(7);
    EXPECT_FLOAT_EQ(title.font->letterSpacing, gameSpacing * 1.4f);
    const HelpItem& seconds = *help.pages.At(7)->items.At(17);
    EXPECT_FLOAT_EQ(seconds.font->letterSpacing, gameSpacing * 1.25f);
    EXPECT_FLOAT_EQ(seconds.font->alternativeFont->letterSpacing, game().fontExtended->letterSpacing * 0.5f);
}

TEST_F(HelpTest, TextsMissingFromTheStringTableShowTheFallback)
{
    StringTable kept = game().strings;
    game().strings = StringTable("no-such-strings.xml");
    Help help(&game());
    game().strings = kept;
    for (const gc<HelpItem*>& item : help.pages.At(9)->items)
        EXPECT_EQ(item->text.text.substr(0, 5), u"ERROR");
    // The literal labels are the same in every language.
    EXPECT_EQ(help.pages.At(0)->items.At(15)->text.text, u"1)");
}

TEST_F(HelpTest, ATextWithoutLayoutStandsAtItsOriginWhateverTheRectanglesSize)
{
    Help help(&game());
    const HelpItem& menuLine = *help.pages.At(0)->items.At(8);
    ASSERT_EQ(menuLine.layout, 0);
    const FRect placed = menuLine.text.MeasureInRect(0, menuLine.rect, menuLine.font);
    for (const FRect& rect : {FRect(34.0, 203.0, 500.0, 300.0), FRect(34.0, 203.0, -50.0, -20.0)})
        EXPECT_EQ(menuLine.text.MeasureInRect(0, rect, menuLine.font), placed);
    EXPECT_NEAR(placed.x, 34.0 + menuLine.text.x, 2.0);
}

// Every text measured with its own font: inside its rectangle where the rectangle has a size,
// on the page's paper, and clear of every other text of the page.
TEST_F(HelpTest, EveryTextFitsItsPlace)
{
    Help help(&game());
    const FRect paper(15.0, 43.0, 770.0, 486.0);
    auto inside = [](const FRect& inner, const FRect& outer) {
        return inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5 &&
               inner.x + inner.width <= outer.x + outer.width + 0.5 &&
               inner.y + inner.height <= outer.y + outer.height + 0.5;
    };
    // A heading's descenders may reach into the line box of the text under it; a text that
    // reaches further runs into it.
    auto overlap = [](const FRect& a, const FRect& b) {
        const double high = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
        return a.x < b.x + b.width && b.x < a.x + a.width && high > kTouchingLines;
    };
    for (int p = 0; p < help.pages.Count(); ++p)
    {
        std::vector<std::pair<FRect, std::string>> drawn;
        std::vector<std::pair<FRect, std::string>> pictures;
        for (const gc<HelpItem*>& item : help.pages.At(p)->items)
        {
            if (!item->IsText())
                pictures.emplace_back(item->rect, NarrowString(item->name));
        }
        for (const gc<HelpItem*>& item : help.pages.At(p)->items)
        {
            if (!item->IsText())
                continue;
            const std::string what =
                "page " + std::to_string(p + 1) + ": \"" + NarrowString(item->text.text) + "\"";
            const FRect bounds = item->text.MeasureInRect(item->layout, item->rect, item->font);
            ASSERT_GT(bounds.width, 0.0) << what;
            EXPECT_EQ(item->text.text.find(u"ERROR"), String::npos) << what;
            if (item->layout != 0)
            {
                if (item->rect.width > 0.0)
                {
                    EXPECT_GE(bounds.x, item->rect.x - 0.5) << what;
                    EXPECT_LE(bounds.x + bounds.width, item->rect.x + item->rect.width + 0.5) << what;
                }
                if (item->rect.height > 0.0 && (item->layout & kTextCentreY) == 0)
                {
                    EXPECT_LE(bounds.y + bounds.height, item->rect.y + item->rect.height + 0.5) << what;
                }
            }
            // Each line of a broken text steps down by its own height, so a line lower than the one
            // above it would be drawn into that one.
            if ((item->layout & kTextWrap) != 0)
            {
                const List<String> lines =
                    item->font->BreakLines(item->text.text, static_cast<float>(item->rect.width));
                for (int i = 1; i < lines.Count(); ++i)
                {
                    const double above = item->font->DrawAt(lines[i - 1], 0.0f, 0.0f).height;
                    const double own = item->font->DrawAt(lines[i], 0.0f, 0.0f).height;
                    EXPECT_LE(i * (above - own), kTouchingLines)
                        << what << ": line " << i + 1 << " \"" << NarrowString(lines[i])
                        << "\" runs into the line above";
                }
            }
            // A page of small paper is three sheets side by side: a text keeps to one.
            if (!help.pages.At(p)->largePaper)
            {
                bool onOne = false;
                for (double left : {15.0, 271.0, 529.0})
                    onOne = onOne || (bounds.x >= left + 4.0 && bounds.x + bounds.width <= left + 252.0);
                EXPECT_TRUE(onOne) << what << " spreads over two sheets: " << bounds.x << " to "
                                   << bounds.x + bounds.width;
            }
            EXPECT_TRUE(inside(bounds, paper)) << what << " leaves the paper: " << bounds.x << ", "
                                               << bounds.y << ", " << bounds.width << " x " << bounds.height;
            for (const auto& [other, name] : drawn)
                EXPECT_FALSE(overlap(bounds, other))
                    << what << " runs into " << name << ": " << bounds.y << " + " << bounds.height
                    << " against " << other.y << " + " << other.height;
            // The headings and texts stand clear of the pictures; the captions and the title are
            // drawn over theirs, as the game shows them.
            if (item->font == help.headingFont || item->font == help.bodyFont)
            {
                for (const auto& [picture, name] : pictures)
                    EXPECT_FALSE(overlap(bounds, picture)) << what << " runs into the picture " << name;
            }
            drawn.emplace_back(bounds, what);
        }
        help.NextPage(nullptr);
    }
}

// Each page on the display as the player sees it, at half its size.
TEST_F(HelpTest, EachPageMatchesItsGoldenPicture)
{
    Help& help = *game().help;
    OpenFromTheMainMenu();
    ASSERT_TRUE(HelpIsCurrent());
    // Away from every control, so that none shows its hover.
    title->MoveTo(400, 20);
    for (int p = 0; p < help.pages.Count(); ++p)
    {
        Update(2);
        std::unique_ptr<Vesk::MemoryImage> half = Testing::HalfSize(title->Draw());
        EXPECT_TRUE(Testing::MatchesGoldenPicture(*half, std::string(kFixtures) + "help-page-" +
                                                             std::to_string(p + 1) + ".png"));
        help.NextPage(nullptr);
    }
}

} // namespace

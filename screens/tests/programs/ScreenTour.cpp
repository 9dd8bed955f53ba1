// A tour of every screen of the real program under Xvfb, for a person to look at: the loading
// screen, the name entry, the main menu, the options, the ten help pages, the records, the
// profiles, the comic pages, the map, a briefing, a level with its in-game menu, its end and its
// statistics, the shop with its sell page, and the bonus game with its briefing and
// statistics. It runs once in the first start's full screen on a 1280 x 1024 screen and once in
// an 800 x 600 window (its two tests); each screen's picture is kept as NN-screen.png in the
// folder HM_SCREENSHOTS names (default: screenshots/ in the build folder), in full-screen/ and
// window/. The tour waits for each screen by the pictures it draws, as the road tests do, and
// fails where a screen never came. scripts/screenshots.sh builds and runs it.
#include "screens/tests/support/XvfbBonusGame.h"

#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

namespace
{

using namespace XvfbRoad;

inline const Placed kShopBack{"data/data/images/shop/shop_back.png", 0, 0};
// The help pages and the records draw their paper over this picture; the profiles their panel.
inline const Placed kHelpBack{"data/data/images/help/help_back.png", 0, 0};
inline const Placed kProfilePanel{"data/data/images/gui/profile.png", 149, 129};

// The main menu's buttons in their column, and the profile link above them.
constexpr int kOptionsButton = 2;
constexpr int kHelpButton = 3;
constexpr int kRecordsButton = 4;
constexpr int kProfileLinkX = 656;
constexpr int kProfileLinkY = 40 + 14;
// The help pages' and the records' next arrow, the options panel's OK, the shop's SELL SHOP.
constexpr int kNextArrowX = 581 + 28;
constexpr int kNextArrowY = 540 + 24;
constexpr int kHelpPages = 10;
// What the next arrow changes: the help page's number in its title ("Page 1/10"), the records'
// caption under theirs ("Arcade", "Casual").
constexpr RoadPoint kHelpPageNumber{431, 20};
constexpr RoadPoint kRecordsCaption{400, 80};
constexpr int kOptionsOkX = 333 + 86;
constexpr int kOptionsOkY = 400 + 23;
constexpr int kSellShopX = 2 + 48;
constexpr int kSellShopY = 536 + 18;
// The level whose shop the tour opens: the third needs two goslings.
constexpr int kShopLevels = 3;
constexpr int kShopMoney = 1000;
// The map's selected point is the bonus game once five levels are open.
constexpr int kBonusLevels = 5;
// A screen switch fades out and in: a screen is shot once it has settled.
constexpr auto kSettle = std::chrono::milliseconds(1500);

class ScreenTour : public XvfbBonusGameTest
{
protected:
    explicit ScreenTour(const char* mode)
    {
        const char* chosen = std::getenv("HM_SCREENSHOTS");
        mOut = (chosen != nullptr && *chosen != 0 ? fs::path(chosen) : fs::path(HM_BINARY_DIR) / "screenshots") / mode;
        mShotsName = (fs::path("screen-tour") / mode).string();
        // The level's cheat word that ends the day with its goals met is taken.
        mCheats = true;
    }

    void SetUp() override
    {
        XvfbBonusGameTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::error_code ignored;
        fs::remove_all(mOut, ignored);
        fs::create_directories(mOut);
    }

    // The last screenshot of that name (the one a wait recognised its screen on) kept as the
    // tour's next picture.
    void Keep(const std::string& shot, const std::string& screen)
    {
        char number[16];
        std::snprintf(number, sizeof number, "%02d-", ++mKept);
        std::error_code error;
        fs::copy_file(mShots / (shot + ".png"), mOut / (number + screen + ".png"),
                      fs::copy_options::overwrite_existing, error);
        EXPECT_FALSE(error) << shot << ": " << error.message();
    }

    // The screen as it is now, once it has settled.
    void KeepNow(const std::string& screen)
    {
        std::this_thread::sleep_for(kSettle);
        Shoot(screen);
        Keep(screen, screen);
    }

    static bool ShowsMainMenu(const Screenshot& shot)
    {
        return Shows(shot, kButtonPanel, {{20, 20}, {230, 180}, {120, 350}});
    }
    static bool ShowsOptions(const Screenshot& shot) { return Shows(shot, kOptionsPanel, {{10, 10}, {470, 185}}); }
    static bool ShowsHelpBack(const Screenshot& shot)
    {
        return Shows(shot, kHelpBack, {{6, 300}, {794, 300}, {6, 100}, {60, 580}});
    }
    static bool ShowsProfiles(const Screenshot& shot)
    {
        return Shows(shot, kProfilePanel, {{250, 10}, {30, 170}, {470, 170}}, true);
    }
    static bool ShowsShop(const Screenshot& shot)
    {
        return Shows(shot, kShopBack, {{136, 300}, {668, 300}, {400, 8}, {136, 60}});
    }

    // A screen of the main menu's (the help, the records, the profiles) opened by a click on
    // that point, its pages turned by the next arrow (the page's title changes), left by Escape.
    void VisitFromTheMenu(int x, int y, const std::string& screen, int pages,
                          const std::function<bool(const Screenshot&)>& shows, const RoadPoint& turned = {})
    {
        ASSERT_TRUE(ClickUntil(x, y, screen, shows)) << screen << " did not open";
        for (int page = 1; page <= pages; ++page)
        {
            const std::string name = pages > 1 ? screen + "-" + (page < 10 ? "0" : "") + std::to_string(page) : screen;
            KeepNow(name);
            if (page < pages)
            {
                ASSERT_TRUE(ClickUntilChanged(RoadPoint{kNextArrowX, kNextArrowY}, turned, name + "-next"))
                    << screen << ": no page after " << page;
            }
        }
        ASSERT_TRUE(KeyUntil("Escape", screen + "-left", ShowsMainMenu)) << screen << " did not close";
        std::this_thread::sleep_for(kSettle);
    }

    // The title screens, a level with its menu and end, from a first start.
    void TitleScreensAndALevel()
    {
        Start();
        ASSERT_FALSE(HasFatalFailure());
        // A fast machine may load before the first screenshot: the tour goes on without it.
        bool loading = false;
        WaitFor("loading", [&](const Screenshot& shot) {
            loading = Shows(shot, kIntroMain, {{700, 130}, {760, 560}, {20, 580}}) && !ShowsMainMenu(shot);
            return loading || ShowsMainMenu(shot);
        });
        if (loading)
            Keep("loading", "loading");
        else
            std::printf("The loading screen was over before it could be shot.\n");
        // The name entry once it has faded in.
        ASSERT_TRUE(WaitFor("name-entry", [](const Screenshot& shot) {
            return Shows(shot, kNameWindow, {{30, 30}, {30, 320}, {278, 20}});
        }));
        KeepNow("name-entry");
        TypeTheName("name-entry-again", "named", "name-typed");
        ASSERT_FALSE(HasFatalFailure());
        Keep("name-typed", "name-typed");
        mPlayerFile = PlayerFile(1);
        ASSERT_FALSE(mPlayerFile.empty()) << "no player file";
        KeepNow("main-menu");

        ASSERT_TRUE(ClickUntil(kPanelButtonX, PanelButtonY(kOptionsButton), "options", ShowsOptions));
        KeepNow("options");
        ASSERT_TRUE(ClickUntil(kOptionsOkX, kOptionsOkY, "options-closed", ShowsMainMenu));
        std::this_thread::sleep_for(kSettle);
        VisitFromTheMenu(kPanelButtonX, PanelButtonY(kHelpButton), "help", kHelpPages, ShowsHelpBack, kHelpPageNumber);
        ASSERT_FALSE(HasFatalFailure());
        VisitFromTheMenu(kPanelButtonX, PanelButtonY(kRecordsButton), "records", 2, ShowsHelpBack, kRecordsCaption);
        ASSERT_FALSE(HasFatalFailure());
        VisitFromTheMenu(kProfileLinkX, kProfileLinkY, "profiles", 1, ShowsProfiles);
        ASSERT_FALSE(HasFatalFailure());

        // The cheat words are switched on at the main menu; then ARCADE, the comic, the map.
        TypeWord("quivo");
        ASSERT_TRUE(ClickUntil(kPanelButtonX, PanelButtonY(0), "comic-1", ShowsComic1));
        KeepNow("comic-1");
        ASSERT_TRUE(ClickUntil(kComicArrowX, kComicArrowY, "comic-2", ShowsComic2));
        KeepNow("comic-2");
        ASSERT_TRUE(ClickUntil(kComicArrowX, kComicArrowY, "map", [](const Screenshot& shot) { return ShowsMap(shot); }));
        KeepNow("map");
        ASSERT_TRUE(ClickUntil(kPlayMapX, kPlayMapY, "briefing",
                               [](const Screenshot& shot) { return ShowsBriefing(shot); }));
        KeepNow("briefing");

        // Its bar fills before a key starts the level.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        ASSERT_TRUE(KeyUntil("space", "level-start", [](const Screenshot& shot) {
            return Lit(shot) && !ShowsFadedBriefing(shot) && !ShowsFadedMap(shot);
        }));
        ASSERT_TRUE(WaitFor("level-ready", ShowsYellowCaption, 20));
        Keep("level-ready", "level-ready");
        WaitForStartCaptions();
        KeepNow("level");
        ASSERT_TRUE(KeyUntil("Escape", "in-game-menu", [](const Screenshot& shot) { return Lit(shot); }));
        KeepNow("in-game-menu");
        Key("Escape");
        std::this_thread::sleep_for(kSettle);
        // The cheat word's own caption comes first, then the day's end with its yellow caption
        // until the statistics open: the last screenshot with the caption is kept, else the last
        // one before the statistics.
        TypeWord("zkq");
        bool statistics = false;
        bool captionKept = false;
        for (int i = 0; i < 240 && !statistics; ++i)
        {
            const Screenshot shot = Shoot("level-end-look");
            statistics = ShowsStatistics(shot);
            const bool caption = ShowsYellowCaption(shot);
            if (!statistics && (caption || !captionKept))
                fs::copy_file(mShots / "level-end-look.png", mShots / "level-end.png",
                              fs::copy_options::overwrite_existing);
            captionKept = captionKept || caption;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        ASSERT_TRUE(statistics) << "the day did not end";
        Keep("level-end", "level-end");
        KeepNow("statistics");
        // Once their rolls are over.
        std::this_thread::sleep_for(std::chrono::seconds(4));
        KeepNow("statistics-counted");
        Quit();
    }

    void TheShop()
    {
        EditPlayer([](Player& player) {
            for (PlayerProgress* progress : {&player.arcade, player.arcade.savedState.Get()})
            {
                if (progress == nullptr)
                    continue;
                progress->levels = kShopLevels;
                progress->money.Set(kShopMoney);
                progress->sheeps = 1;
            }
        });
        ASSERT_FALSE(HasFatalFailure());
        StartIntoArcade();
        ASSERT_FALSE(HasFatalFailure());
        // PLAY on the map stands where the comic's arrow does.
        bool shop = false;
        for (int attempt = 0; attempt < 8 && !shop; ++attempt)
        {
            Click(kPlayMapX, kPlayMapY);
            shop = WaitFor("shop", ShowsShop, 5);
        }
        ASSERT_TRUE(shop) << "PLAY on the map did not open the shop";
        KeepNow("shop");
        Click(kSellShopX, kSellShopY);
        KeepNow("shop-sell");
        Quit();
    }

    void TheBonusGame()
    {
        EditPlayer([](Player& player) {
            for (PlayerProgress* progress : {&player.arcade, player.arcade.savedState.Get()})
            {
                if (progress != nullptr)
                    progress->levels = kBonusLevels;
            }
        });
        ASSERT_FALSE(HasFatalFailure());
        Start();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitFor("bonus-main-menu", ShowsMainMenu));
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        ReachBonusGame("bonus-");
        ASSERT_FALSE(HasFatalFailure());
        Keep("bonus-b-page", "bonus-briefing");
        KeepNow("bonus-game");
        FindEveryThing("bonus");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitFor("bonus-statistics", ShowsStatistics, 5));
        KeepNow("bonus-statistics");
        std::this_thread::sleep_for(std::chrono::seconds(4));
        KeepNow("bonus-statistics-counted");
        Quit();
    }

    void Tour()
    {
        TitleScreensAndALevel();
        ASSERT_FALSE(HasFatalFailure());
        TheShop();
        ASSERT_FALSE(HasFatalFailure());
        TheBonusGame();
        ASSERT_FALSE(HasFatalFailure());
        std::printf("The pictures of every screen are in %s\n", mOut.string().c_str());
    }

    fs::path mOut;
    int mKept = 0;
};

class FullScreen : public ScreenTour
{
protected:
    FullScreen() : ScreenTour("full-screen") { mWindowed = false; }
};

class Window : public ScreenTour
{
protected:
    Window() : ScreenTour("window") {}
};

TEST_F(FullScreen, EveryScreen)
{
    Tour();
}

TEST_F(Window, EveryScreen)
{
    Tour();
}

} // namespace

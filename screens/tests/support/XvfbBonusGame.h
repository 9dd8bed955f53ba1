// The bonus game in the real program under Xvfb: the road from the main menu into the map's
// selected bonus point and its game, and every hidden thing clicked where the game's file puts
// it until the statistics show.
#pragma once

#include "screens/minigame/MiniGameFile.h"
#include "screens/tests/support/XvfbLevelTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace XvfbRoad
{

inline constexpr const char* kBonusGame = "mini01_meadow";
inline const Placed kBonusBack{"data/data/images/mini01_meadow/background.png", 0, 0};

class XvfbBonusGameTest : public XvfbLevelTest
{
protected:
    static bool ShowsBonusGame(const Screenshot& shot, bool dimmed)
    {
        return Shows(shot, kBonusBack, {{400, 20}, {760, 200}, {330, 260}}, dimmed);
    }

    // ARCADE, through the comic pages the game shows, to the map; PLAY MAP on the selected
    // (newest) point and the briefing of the bonus game; the briefing's bar filled, a key enters
    // the game.
    void ReachBonusGame(const std::string& step)
    {
        ASSERT_TRUE(ClickUntil(kPanelButtonX, PanelButtonY(0), step + "a-arcade", [](const Screenshot& shot) {
            return Lit(shot) && !Shows(shot, kButtonPanel, {{20, 20}, {230, 180}, {120, 350}});
        }));
        // The comic part the open levels lead to, page by page by its arrow, then the map's PLAY
        // MAP: the arrow stands where PLAY MAP does, so one place is clicked until the briefing
        // of the selected (bonus) point shows.
        bool briefing = false;
        for (int page = 0; page < 8 && !briefing; ++page)
        {
            if (ShowsBriefing(ShootStill(step + "b-page", ShowsBriefing)))
            {
                briefing = true;
                break;
            }
            Click(kPlayMapX, kPlayMapY);
            briefing = WaitFor(
                step + "b-page", [](const Screenshot& shot) { return ShowsBriefing(shot); }, 4);
        }
        ASSERT_TRUE(briefing);
        std::this_thread::sleep_for(std::chrono::milliseconds(4500));
        ASSERT_TRUE(KeyUntil("space", step + "f-bonus-game", [](const Screenshot& shot) {
            return Lit(shot) && ShowsBonusGame(shot, false);
        }));
    }

    // Every hidden thing clicked on an opaque pixel of its scene picture, until the statistics
    // show (the screenshot step + "-statistics").
    void FindEveryThing(const std::string& step)
    {
        const MiniGameFileContent content = ReadMiniGameFile(
            (fs::path(HM_BINARY_DIR) / "content" / "data" / "properties" / (std::string(kBonusGame) + ".xml"))
                .string());
        ASSERT_FALSE(content.items.empty());
        // A click that a busy machine delays can land while a find is still flying over its thing;
        // a player clicks what is left again, so the things are clicked in a second round when the
        // statistics have not come.
        for (int round = 0; round < 2; ++round)
        {
            for (const MiniGameFileItem& item : content.items)
            {
                const std::string picture =
                    "data/data/images/" + std::string(kBonusGame) + "/" + NarrowString(item.img) + ".png";
                std::unique_ptr<ImageLib::Image> image =
                    ImageLib::LoadPng((fs::path(HM_BINARY_DIR) / "content" / picture).string());
                ASSERT_NE(image, nullptr) << picture;
                int px = -1;
                int py = -1;
                const int w = image->GetWidth();
                const int h = image->GetHeight();
                // The opaque pixel nearest the picture's centre, along its middle rows and columns.
                for (int r = 0; r < std::max(w, h) && px < 0; ++r)
                {
                    for (const auto& [dx, dy] :
                         {std::pair{r, 0}, std::pair{-r, 0}, std::pair{0, r}, std::pair{0, -r}})
                    {
                        const int x = w / 2 + dx;
                        const int y = h / 2 + dy;
                        if (x >= 0 && y >= 0 && x < w && y < h && (image->GetBits()[y * w + x] >> 24) > 200)
                        {
                            px = x;
                            py = y;
                            break;
                        }
                    }
                }
                ASSERT_GE(px, 0) << picture;
                Click(static_cast<int>(item.x) + px, static_cast<int>(item.y) + py);
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
            }
            if (WaitFor(step + "-statistics", ShowsStatistics, round == 0 ? 30 : 90))
                break;
        }
    }
};

} // namespace XvfbRoad

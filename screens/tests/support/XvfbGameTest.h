// The game's own program in a window on a virtual X display (Xvfb) of the test's own, from a
// fresh data folder, driven with xdotool as a player drives it: the program started and found,
// clicks and keys, screenshots, and each screen recognised by sampled pixels of the pictures it
// draws (read from the content set). Screenshots are kept in the build folder. Skipped when
// Xvfb, xdotool or ImageMagick's import is missing.
#pragma once

#include "game/data/Player.h"
#include "game/data/Settings.h"
#include "graphics/imagefiles/ImageLib.h"
#include "platform/directdraw/FramePresenter.h"
#include "platform/registry/Registry.h"
#include "testing/TempFolder.h"
#include "testing/XServer.h"
#include "testing/game/TitleGame.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace XvfbRoad
{

namespace fs = std::filesystem;
using Testing::Shell;

// A picture of the content set and the place on the screen where a screen draws it.
struct Placed
{
    const char* file; // below the content stage
    int screenX;      // where the picture's top-left corner stands
    int screenY;
};

inline const Placed kIntroMain{"main/data/images/intro/intro_main.png", 0, 0};
inline const Placed kButtonPanel{"data/data/images/intro/intro_buttons.png", 560, 146};
inline const Placed kNameWindow{"data/data/images/gui/stat_window.png", 122, 124};
inline const Placed kOptionsPanel{"data/data/images/gui/options.png", 161, 213};
inline const Placed kComicPage1{"data/data/images/comix/comixpage01.png", 0, 0};
inline const Placed kComicPage2{"data/data/images/comix/comixpage02.png", 0, 0};
inline const Placed kMapBack{"data/data/images/map/map_back.png", 0, 0};
inline const Placed kBriefingBack{"data/data/images/brief/brief_back.png", 0, 0};
// The comic's arrow and the map's PLAY MAP, at their centres.
inline constexpr int kComicArrowX = 720 + 28;
inline constexpr int kComicArrowY = 536 + 24;
inline constexpr int kPlayMapX = 660 + 65;
inline constexpr int kPlayMapY = 532 + 25;
// The yes button of a question box.
inline constexpr int kYesX = 400 - 86;
inline constexpr int kYesY = 373;

// The in-game menu: a column of 220 x 44 buttons centred on the screen, 43 pixels apart; the
// middle of button i.
inline constexpr int kInGameMenuX = 400;
inline int InGameMenuButtonY(int i)
{
    return 193 + 43 * i + 22;
}

// The exit box's picture, centred on the screen; the statistics' panel is the same picture.
inline const Placed kExitWindow{"data/data/images/gui/stat_window.png", 400 - 278, 300 - 176};
inline const Placed kStatWindow = kExitWindow;

// A screen point of the main menu's buttons once the panel has settled.
inline constexpr int kPanelButtonX = 680;
inline int PanelButtonY(int i)
{
    return 193 + 54 * i;
}

// The game's 800 x 600 frame in a screenshot of its window, where the window shows it: at its own
// size in an 800 x 600 window, scaled to fit and centred in a full-screen window or one resized
// from outside. Points are the frame's.
inline constexpr int kFrameWidth = 800;
inline constexpr int kFrameHeight = 600;

class Screenshot
{
public:
    explicit Screenshot(std::unique_ptr<ImageLib::Image> image,
                        Platform::FramePlace place = Platform::FramePlace{0, 0, kFrameWidth, kFrameHeight})
        : mImage(std::move(image)), mPlace(place)
    {
    }
    bool Valid() const
    {
        return mImage != nullptr && mPlace.width > 0 && mPlace.height > 0 && mPlace.x >= 0 && mPlace.y >= 0 &&
               mImage->GetWidth() >= mPlace.x + mPlace.width &&
               mImage->GetHeight() >= mPlace.y + mPlace.height;
    }
    // The screenshot's pixel at the middle of the frame's pixel.
    std::uint32_t At(int x, int y) const
    {
        return mImage->GetBits()[ShotY(y) * mImage->GetWidth() + ShotX(x)] & 0xFFFFFFu;
    }
    // Where in the frame that pixel of the screenshot takes its colour from, in frame pixels (a
    // whole number at the frame's own size; between two pixels, which the display blends, where
    // the frame is scaled).
    double SourceX(int x) const { return (ShotX(x) + 0.5 - mPlace.x) * kFrameWidth / mPlace.width - 0.5; }
    double SourceY(int y) const { return (ShotY(y) + 0.5 - mPlace.y) * kFrameHeight / mPlace.height - 0.5; }
    // The screenshot's own pixel, bars included.
    std::uint32_t Raw(int x, int y) const
    {
        return mImage->GetBits()[y * mImage->GetWidth() + x] & 0xFFFFFFu;
    }
    int Width() const { return mImage != nullptr ? mImage->GetWidth() : 0; }
    int Height() const { return mImage != nullptr ? mImage->GetHeight() : 0; }

private:
    int ShotX(int x) const { return mPlace.x + (2 * x + 1) * mPlace.width / (2 * kFrameWidth); }
    int ShotY(int y) const { return mPlace.y + (2 * y + 1) * mPlace.height / (2 * kFrameHeight); }

    std::unique_ptr<ImageLib::Image> mImage;
    Platform::FramePlace mPlace;
};

// The screen pixel against the picture's, also when a veil has darkened the screen (a child
// screen over it): the screen may show the picture's colour at a brightness from 40 % to full.
inline bool NearDimmed(std::uint32_t shown, std::uint32_t picture, int tolerance, double lowest = 0.4)
{
    int sumShown = 0;
    int sumPicture = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        sumShown += static_cast<int>((shown >> shift) & 0xFF);
        sumPicture += static_cast<int>((picture >> shift) & 0xFF);
    }
    if (sumPicture == 0)
        return sumShown <= 3 * tolerance;
    const double k = static_cast<double>(sumShown) / sumPicture;
    if (k < lowest || k > 1.1)
        return false;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const double d = static_cast<double>((shown >> shift) & 0xFF) - k * ((picture >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

// Whether a twentieth or more of the whole screen (every sixteenth pixel) differs clearly
// between two screenshots: another page or a switch, not a sparkle or an idle gesture.
inline bool ScreenChanged(const Screenshot& a, const Screenshot& b)
{
    if (!a.Valid() || !b.Valid())
        return false;
    int changed = 0;
    int samples = 0;
    for (int y = 8; y < 600; y += 16)
        for (int x = 8; x < 800; x += 16, ++samples)
            changed += Near(a.At(x, y), b.At(x, y), 30) ? 0 : 1;
    return changed * 20 >= samples;
}

class XvfbGameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Testing::OnPath("Xvfb") || !Testing::OnPath("xdotool") || !Testing::OnPath("import"))
            GTEST_SKIP() << "Xvfb, xdotool and ImageMagick's import are needed";
        ASSERT_TRUE(Testing::TitleGame::CanStart()) << "the content set is made by scripts/build-content.sh";
        mServer = std::make_unique<Testing::XServer>(mScreen);
        ASSERT_FALSE(mServer->Display().empty());
        fs::create_directories(mFolder.Path() / "data");
        fs::create_directories(mFolder.Path() / "config" / "hollowmere");
        mShots = fs::path(HM_BINARY_DIR) / mShotsName;
        fs::create_directories(mShots);
        // A window rather than the first start's full screen, so that the screenshots are the
        // 800 x 600 picture itself (unless the test asks for the first start's full screen).
        if (!mWindowed)
            return;
        Platform::SetRegistryFile((mFolder.Path() / "config" / "hollowmere" / "registry.dat").string());
        Platform::HKEY key = nullptr;
        ASSERT_EQ(Platform::RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Hollowmere", 0, nullptr, 0,
                                            Platform::KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  0);
        const Platform::DWORD windowed = 0;
        Platform::RegSetValueExA(key, "ScreenMode", 0, Platform::REG_DWORD,
                                 reinterpret_cast<const Platform::BYTE*>(&windowed), sizeof windowed);
        Platform::RegCloseKey(key);
        Platform::SetRegistryFile(std::string());
    }

    void TearDown() override
    {
        if (mPid > 0)
        {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }

    void Start()
    {
        const std::string bin = Testing::TitleGame::BinFolder().string();
        std::vector<std::string> variables = {
            "DISPLAY=" + mServer->Display(),
            "XDG_DATA_HOME=" + (mFolder.Path() / "data").string(),
            "XDG_CONFIG_HOME=" + (mFolder.Path() / "config").string(),
            "SDL_AUDIODRIVER=dummy",
            // The program plays in real time beside many others the tests start at once: its
            // scenes are drawn on its own thread, so that a frame never waits for a helper thread
            // the crowded machine has not yet given a processor (the helpers' bands are tested
            // apart, and headless on the hand-driven clock).
            "HM_DRAW_THREADS=1",
            "HOME=" + mFolder.Path().string(),
            "PATH=/usr/bin:/bin",
        };
        std::vector<char*> env;
        for (std::string& v : variables)
            env.push_back(v.data());
        env.push_back(nullptr);
        const std::string command = "cd '" + bin + "' && exec ./hollowmere";
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        mLog = (mFolder.Path() / ("run-" + std::to_string(++mRuns) + ".log")).string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, mLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        ASSERT_EQ(posix_spawn(&mPid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), env.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        // A loaded machine can take a while to open the window of a sanitized build: up to
        // three minutes of it.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (mWindow.empty() && std::chrono::steady_clock::now() < giveUp)
        {
            // A program that has ended opens none.
            if (int status = 0; waitpid(mPid, &status, WNOHANG) == mPid)
            {
                mPid = 0;
                break;
            }
            FindWindow();
            if (mWindow.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_FALSE(mWindow.empty())
            << "no window on " << mServer->Display() << ": "
            << Shell("DISPLAY=" + mServer->Display() + " xwininfo -root -tree 2>&1") << "\n"
            << Testing::TempFolder::Read(mLog);
        FollowTheWindowsSize();
    }

    // The program's window; SDL may make it anew for its first frame, so it is looked up again
    // before each use. (xdotool cannot match the window's UTF-8 title, so it goes by the class.)
    void FindWindow()
    {
        const std::string found =
            Shell("DISPLAY=" + mServer->Display() +
                  " xdotool search --onlyvisible --class '^hollowmere$' 2>/dev/null | tail -1");
        if (!found.empty())
            mWindow = found;
    }

    void Xdo(const std::string& arguments)
    {
        Shell("DISPLAY=" + mServer->Display() + " timeout 10 xdotool " + arguments + " 2>/dev/null");
    }

    // Where the window shows the frame from now on: read from the window's size, which the
    // desktop (full screen, a window manager, a resize from outside) may have changed.
    void FollowTheWindowsSize()
    {
        FindWindow();
        const std::string shape = Shell("DISPLAY=" + mServer->Display() +
                                        " xdotool getwindowgeometry --shell " + mWindow + " 2>/dev/null");
        auto value = [&](const std::string& name) {
            const std::size_t at = shape.find(name + "=");
            return at == std::string::npos ? 0 : std::atoi(shape.c_str() + at + name.size() + 1);
        };
        const int width = value("WIDTH");
        const int height = value("HEIGHT");
        if (width > 0 && height > 0)
            mPlace = Platform::PlaceFrame(kFrameWidth, kFrameHeight, width, height);
    }

    Screenshot Shoot(const std::string& name)
    {
        FindWindow();
        const fs::path file = mShots / (name + ".png");
        fs::remove(file);
        Shell("DISPLAY=" + mServer->Display() + " timeout 10 import -window " + mWindow + " '" +
              file.string() + "' 2>/dev/null");
        // HM_XVFB_SHOT_SERIES keeps every screenshot, numbered, in series/: to read a run that
        // failed step by step.
        if (std::getenv("HM_XVFB_SHOT_SERIES") != nullptr && fs::exists(file))
        {
            char number[16];
            std::snprintf(number, sizeof number, "%05d-", mShotNumber++);
            fs::create_directories(mShots / "series");
            std::error_code ignored;
            fs::copy_file(file, mShots / "series" / (number + name + ".png"),
                          fs::copy_options::overwrite_existing, ignored);
        }
        return Screenshot(ImageLib::LoadPng(file.string()), mPlace);
    }

    // The picture of the content set, read once.
    static const ImageLib::Image* Picture(const Placed& picture)
    {
        static std::map<std::string, std::unique_ptr<ImageLib::Image>> pictures;
        std::unique_ptr<ImageLib::Image>& image = pictures[picture.file];
        if (image == nullptr)
            image = ImageLib::LoadPng((fs::path(HM_BINARY_DIR) / "content" / picture.file).string());
        return image.get();
    }

    // The pixel of the picture at its own point (px, py), as the screen should show it there.
    static std::uint32_t Expected(const Placed& picture, int px, int py)
    {
        const ImageLib::Image* image = Picture(picture);
        if (image == nullptr)
            return 0xFFFFFFFFu;
        return image->GetBits()[py * image->GetWidth() + px] & 0xFFFFFFu;
    }

    // The picture's colour as the screenshot should show it at its point (px, py): its own pixel
    // at the frame's size, and where the window shows the frame scaled, the blend of the pixels
    // around it that the display's smoothing makes there.
    static std::uint32_t Expected(const Screenshot& shot, const Placed& picture, int px, int py)
    {
        const ImageLib::Image* image = Picture(picture);
        if (image == nullptr)
            return 0xFFFFFFFFu;
        const double u = std::clamp(shot.SourceX(picture.screenX + px) - picture.screenX, 0.0,
                                    static_cast<double>(image->GetWidth() - 1));
        const double v = std::clamp(shot.SourceY(picture.screenY + py) - picture.screenY, 0.0,
                                    static_cast<double>(image->GetHeight() - 1));
        const int x0 = static_cast<int>(u);
        const int y0 = static_cast<int>(v);
        const int x1 = std::min(x0 + 1, image->GetWidth() - 1);
        const int y1 = std::min(y0 + 1, image->GetHeight() - 1);
        const double fx = u - x0;
        const double fy = v - y0;
        std::uint32_t blended = 0;
        for (int shift = 0; shift < 24; shift += 8)
        {
            auto channel = [&](int x, int y) {
                return static_cast<double>((image->GetBits()[y * image->GetWidth() + x] >> shift) & 0xFF);
            };
            const double top = channel(x0, y0) * (1 - fx) + channel(x1, y0) * fx;
            const double bottom = channel(x0, y1) * (1 - fx) + channel(x1, y1) * fx;
            blended |= static_cast<std::uint32_t>(top * (1 - fy) + bottom * fy + 0.5) << shift;
        }
        return blended;
    }

    // Whether the screenshot shows each of the picture's sample points (all opaque in it), also
    // under a child screen's veil when dimmedToo is set.
    // Whether the screenshot shows the picture's sample points at any brightness from a twentieth
    // to full: also while a screen switch fades it out or in.
    static bool ShowsFaded(const Screenshot& shot, const Placed& picture,
                           std::initializer_list<std::pair<int, int>> points)
    {
        if (!shot.Valid())
            return false;
        for (auto [px, py] : points)
        {
            const std::uint32_t shown = shot.At(picture.screenX + px, picture.screenY + py);
            if (!NearDimmed(shown, Expected(shot, picture, px, py), 16, 0.05))
                return false;
        }
        return true;
    }

    static bool Shows(const Screenshot& shot, const Placed& picture,
                      std::initializer_list<std::pair<int, int>> points, bool dimmedToo = false)
    {
        if (!shot.Valid())
            return false;
        for (auto [px, py] : points)
        {
            const std::uint32_t want = Expected(shot, picture, px, py);
            const std::uint32_t shown = shot.At(picture.screenX + px, picture.screenY + py);
            if (!(dimmedToo ? NearDimmed(shown, want, 24) : Near(shown, want, 24)))
                return false;
        }
        return true;
    }

    // A screenshot of a screen that shows itself lit and stands still between two shots, or one
    // where `enough` holds; after about `seconds`, the last one taken. A click sent during a
    // screen switch reaches whichever screen comes next, when a busy machine takes it late: a
    // briefing whose bar has filled takes it as the start of the level.
    Screenshot ShootStill(const std::string& name, const std::function<bool(const Screenshot&)>& enough,
                          int seconds = 30)
    {
        Screenshot shot = Shoot(name);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!enough(shot) && std::chrono::steady_clock::now() < giveUp)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            Screenshot again = Shoot(name);
            const bool still = Lit(shot) && Lit(again) && !ScreenChanged(shot, again);
            shot = std::move(again);
            if (still)
                break;
        }
        return shot;
    }

    // Takes screenshots until the test holds or about `seconds` have passed; keeps the last.
    bool WaitFor(const std::string& name, const std::function<bool(const Screenshot&)>& test,
                 int seconds = 30)
    {
        for (int i = 0; i < seconds * 4; ++i)
        {
            if (test(Shoot(name)))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    }

    int WaitForExit(int seconds = 30)
    {
        for (int i = 0; i < seconds * 10; ++i)
        {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid)
            {
                mPid = 0;
                const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                // What the program said is the first thing to read when it ended otherwise.
                if (code != 0)
                    ADD_FAILURE() << "the program ended with " << code << "; it wrote:\n"
                                  << Testing::TempFolder::Read(mLog);
                return code;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }

    // The xdotool arguments that move the pointer onto the frame's pixel: to the window point
    // that shows it, where the window shows the frame scaled.
    std::string PointerTo(int x, int y) const
    {
        const int windowX = mPlace.x + (2 * x + 1) * mPlace.width / (2 * kFrameWidth);
        const int windowY = mPlace.y + (2 * y + 1) * mPlace.height / (2 * kFrameHeight);
        return "mousemove --window " + mWindow + " " + std::to_string(windowX) + " " + std::to_string(windowY);
    }

    // Puts the pointer on a point of the window. Not with xdotool's --sync: that waits for a
    // move, which never comes when the pointer is there already (a click repeated on one point),
    // until the command's timeout.
    void MovePointer(int x, int y)
    {
        FindWindow();
        Xdo(PointerTo(x, y));
    }

    void Click(int x, int y)
    {
        // As a player clicks: the pointer rests on the button for a few updates before the press
        // and between the press and the release (a button fires only when the game saw the
        // pointer over it).
        MovePointer(x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Xdo("mousedown 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        Xdo("mouseup 1");
    }

    void Key(const std::string& name)
    {
        FindWindow();
        Xdo("windowfocus " + mWindow);
        Xdo("key " + name);
    }

    static bool ShowsStatistics(const Screenshot& shot)
    {
        return Shows(shot, kStatWindow, {{30, 30}, {30, 320}, {278, 20}, {520, 300}});
    }
    // The caption of a won day: many bright yellow pixels across the middle of the screen.
    static bool ShowsYellowCaption(const Screenshot& shot)
    {
        if (!shot.Valid())
            return false;
        int yellow = 0;
        for (int y = 200; y < 400; y += 2)
            for (int x = 100; x < 700; x += 2)
            {
                const std::uint32_t c = shot.At(x, y);
                const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                yellow += r > 225 && g > 200 && b < 90 ? 1 : 0;
            }
        return yellow > 400;
    }
    static bool ShowsComic1(const Screenshot& shot)
    {
        return Shows(shot, kComicPage1, {{100, 220}, {60, 380}, {430, 450}, {300, 250}});
    }
    static bool ShowsComic2(const Screenshot& shot)
    {
        return Shows(shot, kComicPage2, {{120, 150}, {250, 560}, {760, 450}});
    }
    static bool ShowsMap(const Screenshot& shot)
    {
        return Shows(shot, kMapBack, {{380, 390}, {200, 420}, {350, 510}});
    }
    static bool ShowsFadedMap(const Screenshot& shot)
    {
        return ShowsFaded(shot, kMapBack, {{380, 390}, {200, 420}, {350, 510}});
    }
    static bool ShowsBriefing(const Screenshot& shot)
    {
        return Shows(shot, kBriefingBack, {{38, 300}, {762, 300}, {720, 480}, {395, 580}});
    }
    static bool ShowsFadedBriefing(const Screenshot& shot)
    {
        return ShowsFaded(shot, kBriefingBack, {{38, 300}, {762, 300}, {720, 480}, {395, 580}});
    }
    // Whether most of a grid of points over the screen is lit: no screen switch's black is on.
    static bool Lit(const Screenshot& shot)
    {
        if (!shot.Valid())
            return false;
        int lit = 0;
        for (int gx = 1; gx <= 3; ++gx)
            for (int gy = 1; gy <= 3; ++gy)
            {
                const std::uint32_t c = shot.At(200 * gx, 150 * gy);
                lit += ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) > 150 ? 1 : 0;
            }
        return lit >= 5;
    }

    // A click, again while the screen test does not hold (a click during a screen switch, or
    // before the game has seen the pointer over the button, is not taken): at most five, as a
    // sanitizer build on a busy machine can take seconds over a switch.
    static constexpr int kAttempts = 5;
    static constexpr int kAttemptSeconds = 8;
    bool ClickUntil(int x, int y, const std::string& name, const std::function<bool(const Screenshot&)>& test)
    {
        for (int attempt = 0; attempt < kAttempts; ++attempt)
        {
            Click(x, y);
            if (WaitFor(name, test, kAttemptSeconds))
                return true;
        }
        return false;
    }
    // The same for a key.
    bool KeyUntil(const std::string& key, const std::string& name,
                  const std::function<bool(const Screenshot&)>& test)
    {
        for (int attempt = 0; attempt < kAttempts; ++attempt)
        {
            Key(key);
            if (WaitFor(name, test, kAttemptSeconds))
                return true;
        }
        return false;
    }

    // From the main menu with a player of one open level: ARCADE, the two comic pages by their
    // arrow, the map, and PLAY MAP on its first level, whose briefing shows.
    void ReachFirstBriefing(const std::string& step)
    {
        ASSERT_TRUE(ClickUntil(kPanelButtonX, PanelButtonY(0), step + "a-comic-1", ShowsComic1));
        ASSERT_TRUE(ClickUntil(kComicArrowX, kComicArrowY, step + "b-comic-2", ShowsComic2));
        ASSERT_TRUE(ClickUntil(kComicArrowX, kComicArrowY, step + "c-map",
                               [](const Screenshot& shot) { return ShowsMap(shot); }));
        ASSERT_TRUE(ClickUntil(kPlayMapX, kPlayMapY, step + "d-briefing",
                               [](const Screenshot& shot) { return ShowsBriefing(shot); }));
    }

    // At a first start: once the name entry shows, types the player's name and presses Enter;
    // returns once the main menu shows without the window. The screenshots are named so (the
    // typed name is shot only where `typedShot` names it).
    void TypeTheName(const std::string& entryShot, const std::string& namedShot,
                     const std::string& typedShot = std::string())
    {
        ASSERT_TRUE(WaitFor(entryShot, [](const Screenshot& shot) {
            return Shows(shot, kNameWindow, {{30, 30}, {30, 320}, {278, 20}});
        }));
        FindWindow();
        Xdo("windowfocus " + mWindow);
        Xdo("type --delay 60 anna");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (!typedShot.empty())
            Shoot(typedShot);
        Xdo("key Return");
        ASSERT_TRUE(WaitFor(namedShot, [](const Screenshot& shot) {
            return Shows(shot, kButtonPanel, {{20, 20}, {230, 180}, {120, 350}}) &&
                   !Shows(shot, kNameWindow, {{30, 30}, {30, 320}});
        }));
    }

    // The player file of that number, wherever below the data folder the game keeps its saves;
    // empty when there is none.
    fs::path PlayerFile(int number) const
    {
        const std::string name = "player" + std::to_string(number) + ".xml";
        for (const auto& entry : fs::recursive_directory_iterator(mFolder.Path() / "data"))
        {
            if (entry.path().filename() == name)
                return entry.path();
        }
        return fs::path();
    }

    // The folder below the build folder where the screenshots go.
    std::string mShotsName = "xvfb-title-road";
    // False for a test of the first start's full screen, set before SetUp.
    bool mWindowed = true;
    // The X screen's size and depth, set before SetUp.
    std::string mScreen = "1280x1024x24";
    Platform::FramePlace mPlace{0, 0, kFrameWidth, kFrameHeight};
    int mShotNumber = 0;
    Testing::TempFolder mFolder;
    std::unique_ptr<Testing::XServer> mServer;
    fs::path mShots;
    pid_t mPid = 0;
    std::string mWindow;
    std::string mLog;
    int mRuns = 0;
};

} // namespace XvfbRoad

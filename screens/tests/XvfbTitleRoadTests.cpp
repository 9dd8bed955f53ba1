// The whole road of a first start and a second one, as a player takes it: the real program in a
// window on a virtual X display (Xvfb), from a fresh data folder, driven with xdotool. It shows
// the loading screen, the main menu and, two seconds in, the name entry; a name is typed, the
// options are opened, the music slider is dragged and OK is clicked, then EXIT and YES end the
// program with code 0. A second start from the same folders shows the main menu without asking
// for a name. Each screen is recognised by sampled pixels of the pictures it draws (read from the
// content set), and a screenshot of each is saved in the build folder (xvfb-title-road/).
// Skipped when Xvfb, xdotool or ImageMagick's import is missing.
#include "game/data/Player.h"
#include "game/data/Settings.h"
#include "graphics/imagefiles/ImageLib.h"
#include "platform/registry/Registry.h"
#include "testing/TempFolder.h"
#include "testing/XServer.h"
#include "testing/game/TitleGame.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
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

const Placed kIntroMain{"data/data/images/intro/intro_main.png", 0, 0};
const Placed kButtonPanel{"data/data/images/intro/intro_buttons.png", 560, 146};
const Placed kNameWindow{"data/data/images/gui/stat_window.png", 122, 124};
const Placed kOptionsPanel{"data/data/images/gui/options.png", 161, 213};
// The exit box's picture, centred on the screen.
const Placed kExitWindow{"data/data/images/gui/stat_window.png", 400 - 278, 300 - 176};

// A screen point of the main menu's buttons once the panel has settled.
constexpr int kPanelButtonX = 680;
int PanelButtonY(int i)
{
    return 193 + 54 * i;
}

class Screenshot
{
public:
    explicit Screenshot(std::unique_ptr<ImageLib::Image> image) : mImage(std::move(image)) {}
    bool Valid() const
    {
        return mImage != nullptr && mImage->GetWidth() >= 800 && mImage->GetHeight() >= 600;
    }
    std::uint32_t At(int x, int y) const { return mImage->GetBits()[y * mImage->GetWidth() + x] & 0xFFFFFFu; }

private:
    std::unique_ptr<ImageLib::Image> mImage;
};

bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

class XvfbTitleRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Testing::OnPath("Xvfb") || !Testing::OnPath("xdotool") || !Testing::OnPath("import"))
            GTEST_SKIP() << "Xvfb, xdotool and ImageMagick's import are needed";
        ASSERT_TRUE(Testing::TitleGame::CanStart()) << "the content set is made by scripts/build-content.sh";
        mServer = std::make_unique<Testing::XServer>();
        ASSERT_FALSE(mServer->Display().empty());
        fs::create_directories(mFolder.Path() / "data");
        fs::create_directories(mFolder.Path() / "config" / "hollowmere");
        mShots = fs::path(HM_BINARY_DIR) / "xvfb-title-road";
        fs::create_directories(mShots);
        // A window rather than the first start's full screen, so that the screenshots are the
        // 800 x 600 picture itself.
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
            "HOME=" + mFolder.Path().string(),
            "PATH=/usr/bin:/bin",
        };
        std::vector<char*> env;
        for (std::string& v : variables)
            env.push_back(v.data());
        env.push_back(nullptr);
        const std::string command = "cd '" + bin + "' && exec ./hollowmere";
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        ASSERT_EQ(posix_spawn(&mPid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), env.data()), 0);
        const std::string display = "DISPLAY=" + mServer->Display() + " ";
        for (int i = 0; i < 200 && mWindow.empty(); ++i)
        {
            mWindow =
                Shell(display + "xdotool search --onlyvisible --name '^Hollowmere' 2>/dev/null | head -1");
            if (mWindow.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_FALSE(mWindow.empty()) << "no window";
    }

    void Xdo(const std::string& arguments)
    {
        Shell("DISPLAY=" + mServer->Display() + " xdotool " + arguments);
    }

    Screenshot Shoot(const std::string& name)
    {
        const fs::path file = mShots / (name + ".png");
        Shell("DISPLAY=" + mServer->Display() + " import -window " + mWindow + " '" + file.string() +
              "' 2>/dev/null");
        return Screenshot(ImageLib::LoadPng(file.string()));
    }

    // The pixel of the picture at its own point (px, py), as the screen should show it there.
    static std::uint32_t Expected(const Placed& picture, int px, int py)
    {
        const fs::path file = fs::path(HM_BINARY_DIR) / "content" / picture.file;
        std::unique_ptr<ImageLib::Image> image = ImageLib::LoadPng(file.string());
        if (image == nullptr)
            return 0xFFFFFFFFu;
        return image->GetBits()[py * image->GetWidth() + px] & 0xFFFFFFu;
    }

    // Whether the screenshot shows each of the picture's sample points (all opaque in it).
    static bool Shows(const Screenshot& shot, const Placed& picture,
                      std::initializer_list<std::pair<int, int>> points)
    {
        if (!shot.Valid())
            return false;
        for (auto [px, py] : points)
        {
            const std::uint32_t want = Expected(picture, px, py);
            if (!Near(shot.At(picture.screenX + px, picture.screenY + py), want, 24))
                return false;
        }
        return true;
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
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }

    void Click(int x, int y)
    {
        Xdo("mousemove --sync --window " + mWindow + " " + std::to_string(x) + " " + std::to_string(y) +
            " click 1");
    }

    fs::path PlayerFile(int number) const
    {
        return mFolder.Path() / "data" / "Hollowmere" / "Saves" /
               ("player" + std::to_string(number) + ".xml");
    }

    Testing::TempFolder mFolder;
    std::unique_ptr<Testing::XServer> mServer;
    fs::path mShots;
    pid_t mPid = 0;
    std::string mWindow;
};

TEST_F(XvfbTitleRoadTest, AFirstStartTakesANameAndTheOptionsAndASecondStartRemembersThePlayer)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());

    // The loading screen: the title picture's sky, no button panel yet.
    EXPECT_TRUE(WaitFor("1-loading", [](const Screenshot& shot) {
        return Shows(shot, kIntroMain, {{700, 40}, {760, 560}}) &&
               !Shows(shot, kButtonPanel, {{20, 20}, {200, 330}});
    }));
    // The main menu: the panel has slid in.
    EXPECT_TRUE(WaitFor("2-main-menu", [](const Screenshot& shot) {
        return Shows(shot, kButtonPanel, {{20, 20}, {200, 330}, {120, 350}});
    }));
    // Two seconds into the intro the name entry opens over it.
    ASSERT_TRUE(WaitFor("3-name-entry", [](const Screenshot& shot) {
        return Shows(shot, kNameWindow, {{30, 30}, {500, 300}, {30, 320}});
    }));

    Xdo("type --window " + mWindow + " --delay 50 anna");
    Xdo("key --window " + mWindow + " Return");
    EXPECT_TRUE(WaitFor("4-named", [](const Screenshot& shot) {
        return Shows(shot, kButtonPanel, {{20, 20}, {200, 330}}) &&
               !Shows(shot, kNameWindow, {{30, 30}, {500, 300}});
    }));
    {
        Player player(nullptr);
        ASSERT_TRUE(player.Load(PlayerFile(1).u16string()));
        EXPECT_EQ(player.name, u"ANNA");
    }

    Click(kPanelButtonX, PanelButtonY(2));
    ASSERT_TRUE(WaitFor("5-options", [](const Screenshot& shot) {
        return Shows(shot, kOptionsPanel, {{10, 10}, {470, 200}});
    }));
    // The music knob (value 0.5 of a new player) dragged to the left: 343 is the track's start.
    const int knob = 343 + 121;
    Xdo("mousemove --sync --window " + mWindow + " " + std::to_string(knob) + " 292 mousedown 1");
    Xdo("mousemove --sync --window " + mWindow + " " + std::to_string(knob - 40) + " 292");
    Xdo("mousemove --sync --window " + mWindow + " " + std::to_string(knob - 80) + " 300 mouseup 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Shoot("6-music-moved");
    Click(333 + 86, 400 + 23);
    EXPECT_TRUE(WaitFor("7-options-closed", [](const Screenshot& shot) {
        return !Shows(shot, kOptionsPanel, {{10, 10}, {470, 200}});
    }));
    {
        Player player(nullptr);
        ASSERT_TRUE(player.Load(PlayerFile(1).u16string()));
        EXPECT_NEAR(player.musicVolume, 0.5f - 80.0f / 243.0f, 0.03f);
    }

    Click(kPanelButtonX, PanelButtonY(5));
    EXPECT_TRUE(WaitFor("8-exit-question", [](const Screenshot& shot) {
        return Shows(shot, kExitWindow, {{30, 30}, {500, 40}});
    }));
    Click(400 - 86, 373);
    EXPECT_EQ(WaitForExit(), 0);

    // The second start: the main menu, and no name asked for.
    mWindow.clear();
    Start();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(WaitFor("9-second-start", [](const Screenshot& shot) {
        return Shows(shot, kButtonPanel, {{20, 20}, {200, 330}, {120, 350}});
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    const Screenshot later = Shoot("10-no-name-asked");
    EXPECT_TRUE(Shows(later, kButtonPanel, {{20, 20}, {200, 330}}));
    EXPECT_FALSE(Shows(later, kNameWindow, {{30, 30}, {500, 300}}));
    Click(kPanelButtonX, PanelButtonY(5));
    EXPECT_TRUE(WaitFor("11-exit-again", [](const Screenshot& shot) {
        return Shows(shot, kExitWindow, {{30, 30}, {500, 40}});
    }));
    Click(400 - 86, 373);
    EXPECT_EQ(WaitForExit(), 0);

    EXPECT_FALSE(fs::exists(PlayerFile(2)));
    Player player(nullptr);
    ASSERT_TRUE(player.Load(PlayerFile(1).u16string()));
    EXPECT_EQ(player.name, u"ANNA");
}

} // namespace

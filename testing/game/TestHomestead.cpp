#include "testing/game/TestHomestead.h"

#include "animals/Hare.h"
#include "animals/Raven.h"
#include "engine/core/String.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "framework/resources/ResourceManager.h"
#include "game/data/Player.h"
#include "gameplay/LevelData.h"
#include "platform/registry/Registry.h"
#include "platform/system/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Testing
{
namespace
{

namespace fs = std::filesystem;

constexpr int kUpdateMs = 10;
// The framework's click code of a single click of the left button.
constexpr int kLeftClick = 1;

fs::path BinFolder()
{
    return fs::path(HM_BINARY_DIR) / "bin";
}

// The game with the whole content set loaded, shared by every homestead of the test program and
// let go when the program's tests are over, while the folders it was started with still stand.
class LoadedGame : public ::testing::Environment
{
public:
    static LoadedGame& Get()
    {
        static LoadedGame* loaded = [] {
            auto* environment = new LoadedGame();
            ::testing::AddGlobalTestEnvironment(environment);
            environment->Start();
            return environment;
        }();
        return *loaded;
    }

    void TearDown() override
    {
        game.reset();
        Platform::SetRegistryFile(std::string());
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        fs::current_path(workingFolder);
    }

    std::unique_ptr<Game> game;

private:
    void Start()
    {
        workingFolder = fs::current_path().string();
        fs::current_path(BinFolder());
        Platform::SetRegistryFile((folder.Path() / "registry.dat").string());
        if (const char* data = std::getenv("XDG_DATA_HOME"))
            dataHome = data;
        fs::create_directories(folder.Path() / "data");
        setenv("XDG_DATA_HOME", (folder.Path() / "data").c_str(), 1);
        game = std::make_unique<Game>();
        int step = 0;
        while (Game::LoadingStep(game.get(), step))
            ++step;
        EXPECT_FALSE(game->LoadingFailed()) << game->resourceManager->GetErrorText();
        game->LoadingThreadCompleted();
        // The end of loading built the first level; the homesteads make their own.
        game->level = gc<Level*>();
    }

    TempFolder folder;
    std::string dataHome;
    std::string workingFolder;
};

} // namespace

bool TestHomestead::CanStart()
{
    std::error_code ec;
    return fs::exists(BinFolder() / "main.pak", ec) && fs::exists(BinFolder() / "data.pak", ec) &&
           fs::exists(BinFolder() / "properties" / "strings.xml", ec);
}

TestHomestead::TestHomestead() : TestHomestead(Options()) {}

TestHomestead::TestHomestead(const Options& options) : mScopedClock(mClock)
{
    Game& g = game();
    Platform::srand(options.seed);
    Ruv::SetParticleRandomSeed(options.seed);
    // The pests keep the last track they came by from level to level; every homestead starts as
    // a game's first level does, whatever homesteads of the program came before it.
    Hare::lastTrackRow = -1;
    Raven::lastTrack = -1;

    // The player file the day is played with: written as the game writes it, and read back.
    gc<Player*> written(new Player(&g));
    written->name = u"Tester";
    written->current->levels = options.levelIndex + 1;
    for (const std::u16string& item : options.items)
        written->current->items.Add(String(item));
    written->filePath = WidenString((mFolder.Path() / "tester.dat").string());
    EXPECT_TRUE(written->Save());
    gc<Player*> player(new Player(&g));
    EXPECT_TRUE(player->Load(written->filePath));
    player->SetArcadeMode(options.arcade);
    if (options.progress && player->current)
        options.progress(*player->current);
    g.player = player;

    gc<LevelData*> data;
    if (options.mapLevel)
    {
        data = LevelData::LoadMapPoint(options.levelIndex);
    }
    else
    {
        fs::path levelFile = mFolder.Write("level.xml", options.levelXml);
        data = gc<LevelData*>(new LevelData());
        data->Load(WidenString(levelFile.string()));
        data->LevelIndex = options.levelIndex;
    }
    g.levelData = data;
    mLevel = std::make_unique<Level>(&g, false, options.preRoll ? 1 : 0, data);
}

TestHomestead::~TestHomestead()
{
    mLevel.reset();
    game().levelData = gc<LevelData*>();
    game().player = gc<Player*>();
}

Game& TestHomestead::game()
{
    return *LoadedGame::Get().game;
}

void TestHomestead::Update(int n)
{
    for (int i = 0; i < n; ++i)
    {
        mClock.AdvanceMs(kUpdateMs);
        mLevel->Update();
        // The walkers move in the frame's update, once per fixed step here.
        mLevel->UpdateF(1.0f);
    }
}

void TestHomestead::Click(float x, float y)
{
    int px = static_cast<int>(x);
    int py = static_cast<int>(y);
    mLevel->MouseMove(px, py);
    Update();
    mLevel->MouseDown(px, py, kLeftClick);
    Update();
    mLevel->MouseUp(px, py, kLeftClick);
}

void TestHomestead::Run(const std::vector<Step>& script)
{
    for (const Step& step : script)
    {
        if (step.kind == Step::kClick)
            Click(step.x, step.y);
        else
            Update(step.updates);
    }
}

std::vector<std::uint32_t> TestHomestead::Draw(int left, int top, int width, int height,
                                               std::uint32_t background,
                                               const std::function<void(Graphics&)>& draw)
{
    return DrawPicture(width, height, background, [&](Graphics& g) {
        g.SetViewTransform(Matrix::Translation(static_cast<float>(-left), static_cast<float>(-top), 0.0f));
        draw(g);
    });
}

} // namespace Testing

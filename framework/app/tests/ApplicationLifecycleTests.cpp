// The application's life: construction defaults, start-up (which tidies up after killed
// writes), a run that ends when loading has completed, the fatal stops of start-up, and the
// questions the destructor asks about hardware acceleration.
#include "framework/app/tests/support/TestApp.h"

#include "framework/sound/MusicInterface.h"
#include "graphics/display/DDInterface.h"
#include "platform/system/Debug.h"
#include "platform/files/Folders.h"
#include "platform/libraries/Library.h"
#include "platform/window/MessageBox.h"
#include "platform/registry/Registry.h"
#include "testing/EndedProcess.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

// An application as the executable makes it: nothing to load, and the run ends once loading
// has completed.
class StartupApp : public Vesk::VeskAppBase
{
public:
    bool ChangeDirHook(const std::string&) override { return true; }
    // Shutting down from this callback is what makes Run return; the tests that call Run depend on
    // it.
    void LoadingThreadCompleted() override { Shutdown(); }
};

class LifecycleTest : public ::testing::Test
{
protected:
    // The scope refers to the clock, so the clock must be declared first: members are built in
    // this order and destroyed in reverse, and the scope ends while its clock still exists.
    Platform::ManualClock mClock{Testing::kClockStartMicros};
    Platform::ScopedClock mScoped{mClock};
};

TEST_F(LifecycleTest, ConstructionSetsTheDefaultsAndTexts)
{
    // Init is not called here, so every value checked below is the work of the constructor alone.
    StartupApp app;
    EXPECT_EQ(Vesk::gVeskApp, &app);
    EXPECT_EQ(app.productName, "Product");
    EXPECT_EQ(app.title, u"VeskApp");
    EXPECT_EQ(app.demoFileName, "veskapp.dmo");
    EXPECT_EQ(app.updatePeriod, 10);
    // An index up to 255 gives itself and a larger one gives 255: 17 stays 17, while 300 is cut to
    // 255.
    EXPECT_EQ(app.addClampTable[255], 255);
    EXPECT_EQ(app.addClampTable[300], 255);
    EXPECT_EQ(app.addClampTable[17], 17);
    EXPECT_EQ(app.GetString("DIALOG_BUTTON_CANCEL", u"x"), u"CANCEL");
    EXPECT_EQ(app.GetString("NEW_VERSION_BODY", u"x"),
              u"There is an update available for this product.  Would you like to visit the web site to "
              u"download it?");
    // Texts that are not stored come with their default at the place of use.
    EXPECT_EQ(app.GetString("FATAL_ERROR", u"FATAL ERROR"), u"FATAL ERROR");
    // Once a text is stored under the key, it wins over the default passed by the caller.
    app.SetString("FATAL_ERROR", u"Oops");
    EXPECT_EQ(app.GetString("FATAL_ERROR", u"FATAL ERROR"), u"Oops");
    EXPECT_NE(app.widgetManager, nullptr);
    EXPECT_NE(app.resourceManager, nullptr);
}

TEST_F(LifecycleTest, RunEndsWhenLoadingCompletesAndShutsDown)
{
    std::string output;
    // The sink writes into a local string by reference, so it has to be taken out again before
    // that string goes out of scope. The inner block ends the application's life while the sink is
    // still in place, and lets the last check see the global pointer cleared by the destructor.
    Platform::SetDebugOutputSink([&output](const std::string& text) { output += text; });
    {
        StartupApp app;
        app.Init();
        EXPECT_TRUE(app.initialized);
        EXPECT_NE(app.musicInterface, nullptr);
        app.Run();
        EXPECT_TRUE(app.shutdown);
        EXPECT_TRUE(app.loadingCompletedHandled);
        EXPECT_FALSE(app.throttleWhileLoading);
        EXPECT_FALSE(app.cursorThreadRunning);
        EXPECT_FALSE(app.running);
        // Only a lower bound holds, because the number of updates before loading completes depends
        // on how the threads are scheduled.
        EXPECT_GE(app.updateCount, 1);
    }
    Platform::SetDebugOutputSink({});
    EXPECT_NE(output.find("Resource Loading Time: "), std::string::npos) << output;
    EXPECT_NE(output.find("Update Count  = "), std::string::npos) << output;
    // Whether a frame was drawn before loading completed depends on the real clock here; the
    // presentation tests drive that on a hand-driven clock.
    EXPECT_NE(output.find("Draw Count    = "), std::string::npos) << output;
    EXPECT_EQ(Vesk::gVeskApp, nullptr);
}

TEST_F(LifecycleTest, AfterShutdownInitAndRunDoNothing)
{
    StartupApp app;
    // Init has not run yet, so the thread id is set by hand for Shutdown. It is then put back to
    // zero, so that the check after Init proves that Init recorded the id even though it left the
    // rest of start-up undone.
    app.primaryThreadId = Platform::GetCurrentThreadId();
    app.Shutdown();
    app.primaryThreadId = 0;
    app.Init();
    EXPECT_EQ(app.primaryThreadId, Platform::GetCurrentThreadId());
    EXPECT_FALSE(app.initialized);
    EXPECT_EQ(app.musicInterface, nullptr);
    app.Run();
    EXPECT_FALSE(app.loadingThreadStarted);
    EXPECT_FALSE(app.cursorThreadRunning);
    EXPECT_EQ(app.updateCount, 0);
}

struct DemoNameCase
{
    // A leading slash or a drive prefix makes a name absolute and leaves it unchanged. "x" is the
    // shortest relative name, too short to hold a drive prefix.
    const char* given;
    bool inDataFolder;
};

class DemoFileName : public LifecycleTest, public ::testing::WithParamInterface<DemoNameCase>
{
};

TEST_P(DemoFileName, RelativeNamesGoBelowTheDataFolder)
{
    StartupApp app;
    // Both names must be set before Init, which derives the data folder from the product name and
    // then puts a relative demo name below it: "x" becomes the application data path followed by
    // "\Demo Test\x".
    app.productName = "Demo Test";
    app.demoFileName = GetParam().given;
    app.Init();
    std::string folder = Vesk::GetAppDataFolder();
    EXPECT_EQ(folder, Platform::GetAppDataPath() + "\\Demo Test\\");
    std::string expected = GetParam().inDataFolder ? folder + GetParam().given : GetParam().given;
    EXPECT_EQ(app.demoFileName, expected);
}

INSTANTIATE_TEST_SUITE_P(Names, DemoFileName,
                         ::testing::Values(DemoNameCase{"veskapp.dmo", true}, DemoNameCase{"x", true},
                                           DemoNameCase{"C:\\demos\\run.dmo", false},
                                           DemoNameCase{"/tmp/run.dmo", false}));

// The temporary files that killed writes of saves left in the data folder go at start-up;
// those of a run still going stay.
TEST_F(LifecycleTest, StartUpRemovesTheTemporaryFilesOfKilledWrites)
{
    // The process id in the file name decides the outcome. The id of an ended child marks a
    // leftover, while the parent process is certain to be alive during the test, so its file must
    // survive.
    const pid_t child = Testing::EndedProcessId();
    const std::filesystem::path folder = std::filesystem::path(Platform::GetAppDataPath()) / "Tidy Test";
    std::filesystem::create_directories(folder);
    const std::filesystem::path killed = folder / ("scores.xml.tmp-" + std::to_string(child) + "-0");
    const std::filesystem::path running = folder / ("scores.xml.tmp-" + std::to_string(::getppid()) + "-0");
    for (const auto& path : {killed, running})
        std::ofstream(path) << "cut short";
    StartupApp app;
    app.productName = "Tidy Test";
    app.Init();
    EXPECT_FALSE(std::filesystem::exists(killed));
    EXPECT_TRUE(std::filesystem::exists(running));
    // This folder lies in the application data path and not in a temporary folder, so the test has
    // to clear it away itself.
    std::filesystem::remove_all(folder);
}

struct FatalCase
{
    // The name becomes part of the test's name, so it must be unique and hold only characters that
    // GoogleTest accepts there.
    const char* name;
    const char* missingLibrary;
    std::function<void(StartupApp&)> arrange;
    // This is a regular expression searched for in what the dying process writes to standard
    // error.
    const char* message;
};

class FatalStartup : public LifecycleTest, public ::testing::WithParamInterface<FatalCase>
{
};

TEST_P(FatalStartup, EndsWithTheFatalExitCode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so removing a library there does not touch the tests
    // that follow. Either call may be the one that stops; if both returned, the death test would
    // fail.
    EXPECT_EXIT(
        {
            if (GetParam().missingLibrary != nullptr)
                Platform::UnregisterBuiltinLibrary(GetParam().missingLibrary);
            StartupApp app;
            GetParam().arrange(app);
            app.Init();
            app.LoadResourceManifest();
        },
        ::testing::ExitedWithCode(Vesk::kFatalExitCode), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, FatalStartup,
    ::testing::Values(FatalCase{"MissingDirectDraw", "ddraw.dll", [](StartupApp&) {}, "requires DirectX"},
                      FatalCase{"MissingDirectSound", "dsound.dll", [](StartupApp&) {}, "requires DirectX"},
                      FatalCase{"UnreadableDemo", nullptr,
                                [](StartupApp& app) {
                                    app.playingDemo = true;
                                    // The path is absolute so that start-up does not move it below
                                    // the data folder, and the message shows it exactly as given.
                                    app.demoFileName = "/nonexistent/none.dmo";
                                },
                                "Demo file not found: /nonexistent/none.dmo"},
                      FatalCase{"MissingManifest", nullptr, [](StartupApp&) {},
                                "Resource file not found: properties"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, LoadingProgressFollowsTheTasks)
{
    StartupApp app;
    EXPECT_EQ(app.GetLoadingThreadProgress(), 0.0);
    app.loadingThreadStarted = true;
    EXPECT_EQ(app.GetLoadingThreadProgress(), 0.0);
    // Progress is done over total, so 3 of 4 gives 0.75, and 5 of 4 is held at 1.0. Before any
    // task is counted it is 0.0 and not a division by zero. Once completion is handled it is 1.0,
    // even with 0 of 4 done.
    app.loadingTaskCount = 4;
    app.loadingTasksDone = 3;
    EXPECT_EQ(app.GetLoadingThreadProgress(), 0.75);
    app.loadingTasksDone = 5;
    EXPECT_EQ(app.GetLoadingThreadProgress(), 1.0);
    app.loadingTasksDone = 0;
    app.loadingCompletedHandled = true;
    EXPECT_EQ(app.GetLoadingThreadProgress(), 1.0);
    // No loading thread exists behind the flag, so it is cleared before the destructor runs.
    app.loadingThreadStarted = false;
}

struct AccelerationCase
{
    const char* name;
    bool modeChanged;
    int storedIs3D; // -1: absent
    bool displayIs3D;
    bool renderTargetError;
    // The answers are queued in order, one for each box the case expects.
    std::vector<int> answers;
    int expectedIs3D; // -1: absent
    int boxes;
};

class HardwareAcceleration : public LifecycleTest, public ::testing::WithParamInterface<AccelerationCase>
{
};

TEST_P(HardwareAcceleration, DestructorAsksAndStoresTheChoice)
{
    const AccelerationCase& c = GetParam();
    Testing::TempFolder folder;
    // A registry file in a fresh folder starts without a stored choice. The boxes and queued
    // answers are shared by the process, so what earlier cases left is cleared too.
    Platform::SetRegistryFile((folder.Path() / "registry.dat").string());
    Platform::ClearShownMessageBoxes();
    Platform::ClearMessageBoxAnswers();
    for (int answer : c.answers)
        Platform::QueueMessageBoxAnswer(answer);

    auto app = std::make_unique<Testing::LoopApp>(mClock);
    app->registryKey = "Acceleration";
    app->brandName = "Brand";
    if (c.storedIs3D >= 0)
    {
        ASSERT_TRUE(app->RegistryWriteInteger("Is3D", c.storedIs3D));
    }
    app->modeChangedByProgram = c.modeChanged;
    app->display = new Vesk::DDInterface(app.get());
    app->display->is3D = c.displayIs3D;
    app->display->renderer->renderTargetError = c.renderTargetError;
    // Destroying the application is the step under test. In "StoredThenNotWorking" the stored
    // choice brings no question about the switch, the render target error brings one box, and the
    // answer No turns the stored 1 into 0.
    app.reset();

    auto reader = std::make_unique<Testing::LoopApp>(mClock);
    reader->registryKey = "Acceleration";
    // A failed read is mapped to -1, the same mark the table uses for an absent value.
    int is3D = -1;
    if (!reader->RegistryReadInteger("Is3D", is3D))
        is3D = -1;
    EXPECT_EQ(is3D, c.expectedIs3D);
    const auto& shown = Platform::ShownMessageBoxes();
    ASSERT_EQ(static_cast<int>(shown.size()), c.boxes);
    for (const auto& box : shown)
    {
        EXPECT_EQ(box.caption, "Brand Hardware Acceleration Confirmation");
        EXPECT_EQ(box.type, Platform::MB_YESNO | Platform::MB_ICONQUESTION);
    }
    // The reader goes after the boxes are checked, so its own destructor cannot affect the count,
    // and before the registry file is changed back.
    reader.reset();
    Platform::SetRegistryFile("");
}

INSTANTIATE_TEST_SUITE_P(
    Choices, HardwareAcceleration,
    ::testing::Values(AccelerationCase{"Unchanged", false, -1, true, false, {}, -1, 0},
                      AccelerationCase{"StoredChoiceIsUpdated", true, 0, true, false, {}, 1, 0},
                      AccelerationCase{"SwitchedOnKept", true, -1, true, false, {Platform::IDYES}, 1, 1},
                      AccelerationCase{"SwitchedOnDropped", true, -1, true, false, {Platform::IDNO}, -1, 1},
                      AccelerationCase{"SwitchedOff", true, -1, false, false, {}, -1, 0},
                      AccelerationCase{"NotWorkingDropped", false, -1, true, true, {Platform::IDNO}, 0, 1},
                      AccelerationCase{"NotWorkingKept", false, 1, true, true, {Platform::IDYES}, 1, 1},
                      AccelerationCase{"StoredThenNotWorking", true, 1, true, true, {Platform::IDNO}, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

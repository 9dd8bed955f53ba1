// The command line: the options and their effects, the numbered demo files, a bad option as a
// fatal stop (in the real program too), the single instance handing over to the first one in
// another process, and the screen-saver mode's filter.
#include "framework/app/tests/support/TestApp.h"
#include "framework/app/tests/support/WindowApp.h"

#include "platform/files/Folders.h"
#include "platform/system/CommandLine.h"
#include "platform/system/Debug.h"
#include "platform/window/MessageBox.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

// POSIX leaves the declaration of this variable to the program; the tests hand it on, or copy it,
// for the processes they start.
extern char** environ;

namespace
{

using namespace Platform;
namespace fs = std::filesystem;

// An application whose options are read without starting it.
class OptionsApp : public Vesk::VeskAppBase
{
public:
    // The options are parsed without Init, which would otherwise record the thread id, so the
    // constructor does it.
    OptionsApp() { primaryThreadId = GetCurrentThreadId(); }
};

class CommandLineTest : public ::testing::Test
{
protected:
    // Relative demo names resolve against this folder, so each test sees only the demo files it
    // made itself. The folder and the command line are settings of the whole process, which is why
    // TearDown resets both.
    void SetUp() override { Vesk::SetAppDataFolder(mData.Str()); }
    void TearDown() override
    {
        Vesk::SetAppDataFolder("");
        SetCommandLineArguments(0, nullptr);
    }

    // Only the names of the files matter to the options, so any content will do.
    void Touch(const std::string& name) { mData.Write(name, "demo"); }

    Testing::TempFolder mData;
};

struct OptionCase
{
    const char* name;
    const char* commandLine;
    bool playing;
    bool recording;
    const char* demoFile; // in the data folder when it starts with '+'
    bool screensaver;
    const char* changeDir;
};

class Options : public CommandLineTest, public ::testing::WithParamInterface<OptionCase>
{
};

TEST_P(Options, EachOptionHasItsEffect)
{
    const OptionCase& c = GetParam();
    OptionsApp app;
    // A value set beforehand shows whether an option left the directory alone: the cases without
    // -changedir expect "program" again.
    app.changeDir = "program";
    app.ParseCommandLine(c.commandLine);
    EXPECT_EQ(app.playingDemo, c.playing);
    EXPECT_EQ(app.recordingDemo, c.recording);
    // A leading '+' stands for the data folder of the running test, whose path is not known when
    // the table is built.
    const std::string expectedFile = c.demoFile[0] == '+' ? mData.Str() + (c.demoFile + 1) : c.demoFile;
    EXPECT_EQ(app.demoFileName, expectedFile);
    EXPECT_EQ(app.screensaverMode, c.screensaver);
    EXPECT_EQ(app.changeDir, c.changeDir);
}

// Play and record clear each other, so the last one given wins. The first equals sign parts a name
// from its value and later ones vanish, even in quotes: "-changedir=a=b c" gives "ab c". A closing
// quote ends a value, so -play may follow it without a blank.
INSTANTIATE_TEST_SUITE_P(
    Table, Options,
    ::testing::Values(OptionCase{"Nothing", "", false, false, "veskapp.dmo", false, "program"},
                      OptionCase{"Play", "-play", true, false, "veskapp.dmo", false, "program"},
                      OptionCase{"Record", "-record", false, true, "veskapp.dmo", false, "program"},
                      OptionCase{"LastOfPlayAndRecordWins", "-play -record", false, true, "veskapp.dmo",
                                 false, "program"},
                      OptionCase{"ValuesOfPlayAndRecordAreIgnored", "-record=x -play=y", true, false,
                                 "veskapp.dmo", false, "program"},
                      OptionCase{"BlanksAroundAndBetween", "   -play    -screensaver  ", true, false,
                                 "veskapp.dmo", true, "program"},
                      OptionCase{"QuotedDemoFileThenPlay", "\"-demofile=my demo.dmo\" -play", true, false,
                                 "+my demo.dmo", false, "program"},
                      OptionCase{"PlayThenQuotedDemoFile", "-play \"-demofile=my demo.dmo\"", true, false,
                                 "+my demo.dmo", false, "program"},
                      OptionCase{"QuotedValueOnly", "-demofile=\"my demo.dmo\"-play", true, false,
                                 "+my demo.dmo", false, "program"},
                      OptionCase{"AbsoluteDemoFile", "-demofile=/var/demos/run.dmo", false, false,
                                 "/var/demos/run.dmo", false, "program"},
                      OptionCase{"DriveDemoFile", "-demofile=C:\\demos\\run.dmo", false, false,
                                 "C:\\demos\\run.dmo", false, "program"},
                      OptionCase{"EqualsSignsAreDroppedEvenInQuotes", "\"-changedir=a=b c\"", false, false,
                                 "veskapp.dmo", false, "ab c"},
                      OptionCase{"ChangeDir", "-changedir=/opt/hollowmere", false, false, "veskapp.dmo",
                                 false, "/opt/hollowmere"},
                      OptionCase{"AnEmptyPairIsDropped", "\"\" = -screensaver", false, false, "veskapp.dmo",
                                 true, "program"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLineTest, TheProcessCommandLineGivesEachArgumentWhole)
{
    const char* argv[] = {"/opt/my games/hollowmere", "-demofile=my demo.dmo", "-play", "-changedir=/tmp"};
    SetCommandLineArguments(4, argv);
    // Arguments holding a blank are quoted as a whole when the line is put together, and the
    // others stay bare. This keeps "-demofile=my demo.dmo" one option when the line is parsed
    // again.
    EXPECT_STREQ(GetCommandLineA(),
                 "\"/opt/my games/hollowmere\" \"-demofile=my demo.dmo\" -play -changedir=/tmp");
    OptionsApp app;
    app.ReadCommandLine();
    EXPECT_TRUE(app.commandLineRead);
    EXPECT_TRUE(app.playingDemo);
    EXPECT_EQ(app.demoFileName, mData.Str() + "my demo.dmo");
    EXPECT_EQ(app.changeDir, "/tmp");

    // With the program's name alone there is no option to parse, yet the command line still counts
    // as read.
    const char* nameOnly[] = {"hollowmere"};
    SetCommandLineArguments(1, nameOnly);
    OptionsApp plain;
    plain.ReadCommandLine();
    EXPECT_TRUE(plain.commandLineRead);
    EXPECT_FALSE(plain.playingDemo);
}

TEST_F(CommandLineTest, RecnumDeletesTheOldestAndRecordsIntoTheNextNumber)
{
    for (const char* name :
         {"veskapp1.dmo", "veskapp2.dmo", "veskapp3.dmo", "veskapp.dmo", "veskappx.dmo", "other4.dmo"})
        Touch(name);
    OptionsApp app;
    // Three numbered demos exist and three may be kept including the new one, so number 1 goes and
    // recording takes 4, one above the highest. The names without a number and the one with
    // another stem are neither counted nor deleted. The option also replaces the -play before it.
    app.ParseCommandLine("-play -recnum=3");
    EXPECT_TRUE(app.recordingDemo);
    EXPECT_FALSE(app.playingDemo);
    EXPECT_EQ(app.demoFileName, mData.Str() + "veskapp4.dmo");
    EXPECT_FALSE(fs::exists(mData.Path() / "veskapp1.dmo"));
    for (const char* kept : {"veskapp2.dmo", "veskapp3.dmo", "veskapp.dmo", "veskappx.dmo", "other4.dmo"})
        EXPECT_TRUE(fs::exists(mData.Path() / kept)) << kept;

    // Fewer than the count: nothing goes. No count keeps five.
    OptionsApp again;
    // Number 4 was only chosen and never written, so 2 and 3 are still the demos on disk and the
    // next number is 4 again.
    again.ParseCommandLine("-recnum");
    EXPECT_EQ(again.demoFileName, mData.Str() + "veskapp4.dmo");
    EXPECT_TRUE(fs::exists(mData.Path() / "veskapp2.dmo"));

    fs::remove(mData.Path() / "veskapp2.dmo");
    fs::remove(mData.Path() / "veskapp3.dmo");
    OptionsApp first;
    // With no numbered demo left, counting starts again at 1.
    first.ParseCommandLine("-recnum=2");
    EXPECT_EQ(first.demoFileName, mData.Str() + "veskapp1.dmo");
}

struct PlaynumCase
{
    // The value counts back from the newest demo, 1 being the newest. Zero, a negative number and
    // a word all act as 1.
    const char* value;
    const char* plays;
};

class Playnum : public CommandLineTest, public ::testing::WithParamInterface<PlaynumCase>
{
};

TEST_P(Playnum, CountsBackAmongTheDemosThatExist)
{
    // Numbers 4 and 7 are the demos here. The match ignores case but the name is used as spelled
    // on disk, and the ".bak" file does not count, although its 12 would be the highest.
    Touch("veskapp4.dmo");
    Touch("VESKAPP7.DMO");
    Touch("veskapp12.dmo.bak");
    OptionsApp app;
    // Recording is switched on first to show that the option turns it off.
    app.recordingDemo = true;
    app.ParseCommandLine(std::string("-playnum=") + GetParam().value);
    EXPECT_TRUE(app.playingDemo);
    EXPECT_FALSE(app.recordingDemo);
    EXPECT_EQ(app.demoFileName, mData.Str() + GetParam().plays);
}

INSTANTIATE_TEST_SUITE_P(Values, Playnum,
                         ::testing::Values(PlaynumCase{"1", "VESKAPP7.DMO"}, PlaynumCase{"2", "veskapp4.dmo"},
                                           PlaynumCase{"0", "VESKAPP7.DMO"},
                                           PlaynumCase{"none", "VESKAPP7.DMO"},
                                           PlaynumCase{"-4", "VESKAPP7.DMO"}));

using CommandLineDeathTest = CommandLineTest;

struct BadCase
{
    const char* commandLine;
    // This text ends up in a regular expression, so a dot in it has to be escaped.
    const char* shown;
};

class BadOption : public CommandLineTest, public ::testing::WithParamInterface<BadCase>
{
};

TEST_P(BadOption, StopsTheProgramWithTheParameter)
{
    // In this style GoogleTest starts the test program anew for the statement, so threads left by
    // earlier tests cannot disturb the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            OptionsApp app;
            app.ParseCommandLine(GetParam().commandLine);
        },
        ::testing::ExitedWithCode(Vesk::kFatalExitCode),
        std::string("Invalid command line parameter: ") + GetParam().shown);
}

// Option names are case-sensitive and need exactly one dash. In "-play -Record" the first option
// is accepted and the message names only the second. After "-demofile" a blank ends the option, so
// "my.dmo" is read as an option of its own and refused.
INSTANTIATE_TEST_SUITE_P(Options, BadOption,
                         ::testing::Values(BadCase{"-PLAY", "-PLAY"}, BadCase{"-play -Record", "-Record"},
                                           BadCase{"play", "play"}, BadCase{"--play", "--play"},
                                           // The value of an option follows an equals sign, not a blank.
                                           BadCase{"-demofile my.dmo", "my\\.dmo"}));

TEST_F(CommandLineDeathTest, PlaynumBeyondTheRecordedDemosStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Touch("veskapp4.dmo");
    EXPECT_EXIT(
        {
            OptionsApp app;
            app.ParseCommandLine("-playnum=2");
        },
        ::testing::ExitedWithCode(Vesk::kFatalExitCode),
        "Demo file not found: .*veskapp\\*\\.dmo, number 2 of 1");
}

// The game's own program, built beside the tests.
TEST(RealProgram, ABadOptionStopsItWithTheMessage)
{
    const std::string program = std::string(HM_BINARY_DIR) + "/bin/hollowmere";
    if (!fs::exists(program))
        GTEST_SKIP() << "the game is not built";
    Testing::TempFolder folder;
    const std::string errors = (folder.Path() / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard error goes to a file that can be read after it has ended, and its
    // standard output is dropped.
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {program.c_str(), "-PLAY", nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ), 0);
    // The actions are needed only for the spawn call itself and can go as soon as it has returned.
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status means something only if the process ended by itself and not through a
    // signal, so this is asserted first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(Testing::TempFolder::Read(errors).find("Invalid command line parameter: -PLAY"),
              std::string::npos)
        << Testing::TempFolder::Read(errors);
}

// ---- The single instance ----

// Counts the notifications of second instances.
class InstanceApp : public Testing::WindowApp
{
public:
    InstanceApp() : WindowApp(u"Instance Test") { productName = "InstanceTest"; }
    void HandleNotifyMessage(WPARAM wParam, LPARAM lParam) override
    {
        // The count goes up before the base class handles the message, so the window still comes
        // back as in the real application.
        ++notifications;
        WindowApp::HandleNotifyMessage(wParam, lParam);
    }
    int notifications = 0;
};

// The variable does two jobs: its presence tells the process that it is the second instance, and
// its value carries the first one's run-time folder.
const char* const kSecondInstanceRole = "HM_TEST_SECOND_INSTANCE_RUNTIME";

TEST(SingleInstance, ASecondInstanceHandsOverToTheFirstAndEnds)
{
    // The test starts its own executable with a filter for this same test, so the body runs in two
    // processes and this branch is the child's part.
    if (const char* runtime = std::getenv(kSecondInstanceRole))
    {
        // The second process: the first one's run-time folder, where its lock is held.
        setenv("XDG_RUNTIME_DIR", runtime, 1);
        InstanceApp second;
        // Init should end the process here with code 0. If it returns, the recorded failure gives
        // the child a non-zero exit code, which the parent checks.
        second.Init();
        ADD_FAILURE() << "the second instance went on";
        return;
    }

    InstanceApp first;
    first.Start();
    EXPECT_NE(first.notifyMessage, 0u);
    EXPECT_NE(first.mutexHandle, nullptr);
    // The window is minimized so that its return can be seen as the effect of the second instance.
    ShowWindow(first.mainWindow, SW_MINIMIZE);
    first.Pump();
    ASSERT_TRUE(IsIconic(first.mainWindow));

    const std::string self = GetExecutablePath();
    const std::string role = std::string(kSecondInstanceRole) + "=" + std::getenv("XDG_RUNTIME_DIR");
    // The role comes first and the parent's whole environment follows, so the child runs under the
    // same settings otherwise.
    std::vector<std::string> environment{role};
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment.emplace_back(*variable);
    std::vector<char*> envp;
    // The pointers lead into the strings, so they are collected only once the vector is complete;
    // growing it later could move the strings. The list has to end with a null pointer.
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    const char* argv[] = {self.c_str(),
                          "--gtest_filter=SingleInstance.ASecondInstanceHandsOverToTheFirstAndEnds", nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, const_cast<char**>(argv), envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The notification waits in the first instance's channel until its pump takes it.
    first.Pump();
    EXPECT_EQ(first.notifications, 1);
    EXPECT_FALSE(IsIconic(first.mainWindow));
    EXPECT_EQ(GetForegroundWindow(), first.mainWindow);
}

TEST(SingleInstance, OnlyThePlainNotificationBringsTheWindowBack)
{
    InstanceApp app;
    app.Start();
    ShowWindow(app.mainWindow, SW_MINIMIZE);
    app.Pump();
    // A notification with a wParam of 1 reaches the handler and is counted, but the window stays
    // minimized; the same message with 0 restores it.
    PostMessageW(app.mainWindow, app.notifyMessage, 1, 0);
    app.Pump();
    EXPECT_EQ(app.notifications, 1);
    EXPECT_TRUE(IsIconic(app.mainWindow));
    PostMessageW(app.mainWindow, app.notifyMessage, 0, 0);
    app.Pump();
    EXPECT_FALSE(IsIconic(app.mainWindow));
}

TEST(SingleInstance, InScreenSaverModeASecondInstanceRuns)
{
    // The first one holds the lock in this process; a screen saver does not mind it.
    InstanceApp first;
    first.Start();
    InstanceApp second;
    // The mode must be set before Init, which then gives up the single instance and starts up
    // although the first application is still alive.
    second.screensaverMode = true;
    second.Init();
    EXPECT_FALSE(second.singleInstance);
    EXPECT_TRUE(second.initialized);
}

// ---- Screen-saver mode ----

class ScreenSaverTest : public ::testing::Test
{
protected:
    // The clock and its scope are declared before the application, so the application is built and
    // destroyed under the hand-driven clock.
    ManualClock mClock{Testing::kClockStartMicros};
    ScopedClock mScoped{mClock};

    void SetUp() override
    {
        mApp.screensaverMode = true;
        mApp.Start();
        // The pump takes away the messages of start-up, so that the tests see only what they send
        // themselves.
        mApp.Pump();
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        // The window procedure is called directly and not through the queue, so the filter's own
        // return value comes back to the test.
        return Vesk::VeskAppBase::WindowProc(mApp.mainWindow, message, wParam, lParam);
    }
    // This packs a position as mouse messages carry it, with x in the low 16 bits and y in the
    // high 16: At(103, 100) is 100 * 65536 + 103 = 6553703. It holds for coordinates that are not
    // negative and fit their half.
    static LPARAM At(int x, int y) { return static_cast<LPARAM>((y << 16) | x); }

    Testing::WindowApp mApp{u"Saver Test"};
};

TEST_F(ScreenSaverTest, ThreeSmallMovesPassAndTheFourthCloses)
{
    EXPECT_FALSE(mApp.singleInstance);
    EXPECT_EQ(mApp.cursorNumber, 11);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(Send(WM_MOUSEMOVE, 0, At(100 + i, 100)), 0);
    // The loop ended at 103, so this repeats the last position. If it counted as a move, it would
    // be the fourth and the application would close too early.
    Send(WM_MOUSEMOVE, 0, At(103, 100)); // not a move: the pointer stayed
    // Taken by the filter: the program never saw them.
    EXPECT_TRUE(mApp.eventQueue.empty());
    mApp.Pump();
    EXPECT_FALSE(mApp.shutdown);

    Send(WM_MOUSEMOVE, 0, At(110, 100));
    mApp.Pump();
    EXPECT_TRUE(mApp.shutdown);
    EXPECT_TRUE(mApp.closedByUser);
}

TEST_F(ScreenSaverTest, AKeyClosesAtOnceAndSystemCommandsAreIgnored)
{
    // Both commands are answered with 0 by the filter, so even a close command from the system
    // does not end the screen saver.
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_SCREENSAVE), 0);
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_CLOSE), 0);
    mApp.Pump();
    EXPECT_FALSE(mApp.shutdown);
    Send(WM_KEYDOWN, VK_SPACE);
    mApp.Pump();
    EXPECT_TRUE(mApp.shutdown);
}

TEST_F(ScreenSaverTest, WakingTheMonitorIsNotTheUser)
{
    // An lParam of -1 says that the monitor is being switched on. The six moves that follow would
    // be more than enough to close otherwise, and the lost activation is ignored as well. The test
    // does not advance the clock, so they all come at the moment of waking.
    Send(WM_SYSCOMMAND, SC_MONITORPOWER, -1);
    for (int i = 1; i <= 6; ++i)
        Send(WM_MOUSEMOVE, 0, At(10 * i, 10));
    Send(WM_ACTIVATEAPP, 0);
    mApp.Pump();
    EXPECT_FALSE(mApp.shutdown);
    // A key is the user's, whenever it comes.
    Send(WM_KEYDOWN, VK_SPACE);
    mApp.Pump();
    EXPECT_TRUE(mApp.shutdown);
}

} // namespace

// Demo records one by one: the time steps and fillers, the short and long pointer records, the
// events the program takes itself (never recorded), the display settings, outside results
// passed through, the playback keys, the reading of demo files, and a playback that leaves the
// recording, which stops the program instead of replaying something else.
#include "framework/app/tests/support/DemoPlayThrough.h"
#include "framework/app/tests/support/TestApp.h"
#include "framework/app/tests/support/WindowApp.h"

#include "framework/app/DemoFile.h"
#include "graphics/base/MersenneTwister.h"
#include "platform/system/Clock.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

using namespace Platform;

// Packs a point as the mouse messages carry it, y in the high 16 bits and x in the low 16. The
// masks keep a negative value to its own half, where it reads back as a signed 16-bit number:
// Point(-300, 40) is 0x0028FED4, and without the mask the sign bits of x would overwrite y.
LPARAM Point(int x, int y)
{
    return static_cast<LPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                               static_cast<std::uint32_t>(x & 0xFFFF));
}

// One record header as the stream holds it.
struct Header
{
    // Updates since the record before, not an absolute time; longer gaps than the field can hold
    // are bridged by filler records.
    int step;
    bool isShort;
    // Numbered separately for short and long records, so it means something only together with
    // isShort: 0 is a pointer move in both forms, but with different data after it.
    int command;
};

// Gives each test an application that is already recording into an empty stream. Tests hand it
// messages with Deliver, rewind the stream and read it back bit by bit. The clock members are
// declared before mApp, so they are still there while the application is destroyed.
class DemoRecordingTest : public ::testing::Test
{
protected:
    // The calls and updates of the start-up are wiped so that tests count only what they cause
    // themselves. updateCount has to be zero before StartRecording, which takes the base of the
    // first time step from it.
    DemoRecordingTest()
    {
        mApp.Start();
        mApp.Pump();
        mApp.widget.calls.clear();
        mApp.updateCount = 0;
        StartRecording();
    }

    // Can be called again in the middle of a test to get a fresh stream. The buffer is cleared
    // after StartDemoStream so that a test's own record is the first one, and the next record time
    // is set to now so that its step counts from here.
    void StartRecording()
    {
        mApp.recordingDemo = true;
        mApp.StartDemoStream();
        mApp.demoBuffer.Clear();
        mApp.demoNextRecordTime = mApp.updateCount;
    }

    // Reads step, short flag and command in stream order; the flag has to come first because it
    // decides whether the command is 1 or 5 bits wide. The read position is left at the record's
    // data, which the caller must consume before calling this again.
    Header Next()
    {
        Header h;
        h.step = mApp.demoBuffer.ReadNumBits(Vesk::kDemoTimeStepBits, false);
        h.isShort = mApp.demoBuffer.ReadNumBits(Vesk::kDemoShortBits, false) != 0;
        h.command = mApp.demoBuffer.ReadNumBits(h.isShort ? 1 : 5, false);
        return h;
    }
    int Bits(int count, bool isSigned = false) { return mApp.demoBuffer.ReadNumBits(count, isSigned); }
    // The long commands of the whole stream, their data skipped by its layout.
    std::vector<int> Commands()
    {
        std::vector<int> commands;
        mApp.demoBuffer.RewindRead();
        // The stream is kept in whole bytes, so a few bits can be left after the last record;
        // fewer than the smallest record needs means the end.
        while (mApp.demoBuffer.BitsLeft() >= Vesk::kDemoMinRecordBits)
        {
            Header h = Next();
            if (h.isShort)
            {
                // A short move holds two signed 6-bit offsets, 12 bits together; the other short
                // command holds 4.
                Bits(h.command == Vesk::kDemoShortMouseMove ? 12 : 4);
                // The offset of 100 keeps short commands apart from long ones with the same
                // number: a short move is listed as 100, a long one as 0.
                commands.push_back(100 + h.command);
                continue;
            }
            commands.push_back(h.command);
            switch (h.command)
            {
            case Vesk::kDemoKeyDown:
            case Vesk::kDemoKeyUp:
                Bits(8);
                break;
            case Vesk::kDemoDisplaySettings:
                Bits(17);
                break;
            case Vesk::kDemoMouseMoveTo:
                Bits(32);
                break;
            case Vesk::kDemoChar:
                // One bit says that the character is wide, then come its 16 bits. The fixed size
                // holds because characters are recorded wide.
                Bits(17);
                break;
            case Vesk::kDemoActivate:
            case Vesk::kDemoMinimize:
                Bits(1);
                break;
            // Commands that end up here are taken to have no data. One that does have data needs
            // its own case, or every header after it would be read from the wrong bit.
            default:
                break;
            }
        }
        return commands;
    }

    ManualClock mClock{Testing::kClockStartMicros};
    ScopedClock mScoped{mClock};
    Testing::WindowApp mApp;
};

TEST_F(DemoRecordingTest, TwoKeysInOneUpdateAreTwoRecordsOfStepZero)
{
    mApp.updateCount += 3;
    mApp.Deliver(WM_KEYDOWN, 'A', 0);
    mApp.Deliver(WM_KEYDOWN, 'B', 0);
    mApp.demoBuffer.RewindRead();
    for (int key : {'A', 'B'})
    {
        Header h = Next();
        // The first key comes 3 updates after the start of the recording; the second is counted
        // from the first, in the same update, and so has step 0.
        EXPECT_EQ(h.step, key == 'A' ? 3 : 0);
        EXPECT_FALSE(h.isShort);
        EXPECT_EQ(h.command, Vesk::kDemoKeyDown);
        EXPECT_EQ(Bits(8), key);
    }
    EXPECT_LT(mApp.demoBuffer.BitsLeft(), Vesk::kDemoMinRecordBits);
}

TEST_F(DemoRecordingTest, AnIdleStretchIsFilledWithEmptyRecords)
{
    // The largest step is 15, so 40 updates are split into 15 + 15 + 10: two fillers, and the
    // remaining 10 in the character's own record.
    mApp.updateCount += 40;
    mApp.Deliver(WM_CHAR, 0x263A, 0);
    mApp.demoBuffer.RewindRead();
    for (int step : {15, 15})
    {
        Header h = Next();
        EXPECT_EQ(h.step, step);
        EXPECT_EQ(h.command, Vesk::kDemoTimeFiller);
    }
    Header h = Next();
    EXPECT_EQ(h.step, 10);
    EXPECT_EQ(h.command, Vesk::kDemoChar);
    EXPECT_EQ(Bits(1), 1) << "characters are recorded wide";
    EXPECT_EQ(Bits(16), 0x263A);
    // Fillers count as records too: two of them and the character.
    EXPECT_EQ(mApp.demoRecordCount, 3);
}

struct MoveCase
{
    int x;
    int y;
    bool isShort;
};

// Moves from the last recorded point (10, 40); the widget manager's point is what is kept.
TEST_F(DemoRecordingTest, PointerMovesAreShortWithinThirtyOneAndLongBeyond)
{
    // A signed 6-bit offset ends at 31. (41, 9) is +31 and -31 away and still fits; (42, 40) is
    // +32 away and needs the long form. (10, 40) does not move at all and is recorded all the
    // same, and -32768 is the lowest coordinate 16 bits can hold.
    for (MoveCase c : {MoveCase{41, 9, true}, MoveCase{42, 40, false}, MoveCase{10, 40, true},
                       MoveCase{-300, 40, false}, MoveCase{10, -32768, false}})
    {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // Set again for each case, since every delivered move replaces the last recorded point.
        mApp.demoMouseX = 10;
        mApp.demoMouseY = 40;
        mApp.mouseInWindow = true;
        StartRecording();
        mApp.Deliver(WM_MOUSEMOVE, 0, Point(c.x, c.y));
        mApp.demoBuffer.RewindRead();
        Header h = Next();
        EXPECT_EQ(h.isShort, c.isShort);
        EXPECT_EQ(h.command, 0);
        if (c.isShort)
        {
            // The short form holds the distance from the last point, the long form the position
            // itself.
            EXPECT_EQ(Bits(6, true), c.x - 10);
            EXPECT_EQ(Bits(6, true), c.y - 40);
        }
        else
        {
            EXPECT_EQ(Bits(16, true), c.x);
            EXPECT_EQ(Bits(16, true), c.y);
        }
        // Both forms leave the absolute position behind, as the base for the next short move.
        EXPECT_EQ(mApp.demoMouseX, c.x);
        EXPECT_EQ(mApp.demoMouseY, c.y);
    }
}

TEST_F(DemoRecordingTest, KeysTheProgramTakesAreNotRecorded)
{
    // Alt+Enter switches the screen mode: the display is recorded, and the emptied key table,
    // but not the key.
    mApp.Deliver(WM_SYSKEYDOWN, VK_RETURN, 0);
    // A debug key that is taken.
    mApp.debugKeysEnabled = true;
    mApp.Deliver(WM_KEYDOWN, VK_F10, 0);
    // Whatever F10 did to the step mode must not carry over to the key that follows.
    mApp.stepMode = 0;
    // One that is not reaches the widgets and the recording.
    mApp.Deliver(WM_KEYDOWN, 'Q', 0);
    const std::vector<int> commands = Commands();
    // The one key record is that of Q; Enter or F10 would have raised the count.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), Vesk::kDemoKeyDown), 1);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), Vesk::kDemoKeyStatesCleared), 1);
    EXPECT_GE(std::count(commands.begin(), commands.end(), Vesk::kDemoDisplaySettings), 1);
    ASSERT_EQ(mApp.widget.Of("key").size(), 1u);
    EXPECT_EQ(mApp.widget.Of("key")[0].a, 'Q');
    if (!mApp.isWindowed)
        mApp.SwitchScreenMode(true);
}

TEST_F(DemoRecordingTest, NothingIsRecordedAfterShutDown)
{
    mApp.Shutdown();
    mApp.Deliver(WM_KEYDOWN, 'A', 0);
    EXPECT_FALSE(mApp.DemoRecording());
    // The stream was empty before the shut-down, so neither that nor the key may leave anything in
    // it.
    EXPECT_EQ(mApp.demoBuffer.GetDataLen(), 0);
}

TEST_F(DemoRecordingTest, TheDisplaySettingsKeepSixteenBitRatesAndReadZeroAsAHundred)
{
    for (int rate : {0, 60, 300, 65535})
    {
        SCOPED_TRACE(rate);
        StartRecording();
        mApp.vsyncRefreshRate = rate;
        mApp.DemoWriteDisplaySettings();
        mApp.demoBuffer.RewindRead();
        // Takes the header off, because DemoReadDisplaySettings starts at the record's data.
        Next();
        // A value that no case expects, so a read that set nothing would be noticed.
        mApp.vsyncRefreshRate = -1;
        mApp.DemoReadDisplaySettings();
        EXPECT_EQ(mApp.vsyncRefreshRate, rate == 0 ? 100 : rate);
    }
}

TEST_F(DemoRecordingTest, ATextPassedThroughIsTheRecordedOneInPlayback)
{
    std::string text;
    mApp.DemoSyncString(text);
    // The bytes are copied out first, because the same application then goes over from recording
    // to playing them.
    const std::vector<std::uint8_t> stream(mApp.demoBuffer.GetDataPtr(),
                                           mApp.demoBuffer.GetDataPtr() + mApp.demoBuffer.GetDataLen());
    mApp.recordingDemo = false;
    mApp.playingDemo = true;
    ASSERT_TRUE(mApp.SetDemoStream(stream, mApp.updateCount));
    // Both the clipboard and the string handed in hold live text, so the result can only have come
    // from the recording.
    mApp.CopyToClipboard("live");
    std::string played = "live";
    mApp.DemoSyncString(played);
    EXPECT_EQ(played, "") << "the recorded, empty text";
    mApp.playingDemo = false;
}

struct KeyCase
{
    char key;
    int jumpTarget;
};

TEST_F(DemoRecordingTest, TheDigitKeysJumpToTheirTimeBeforeTheEnd)
{
    mApp.recordingDemo = false;
    mApp.demoEndUpdate = 20000;
    mApp.updateCount = 100;
    // Digits 1 to 9 would be easy to take for positions, but the tested ones count back from the
    // end: 9 is 500 updates before 20000, 8 is 1000 and 4 is 12000. 0 is the end itself, and n is
    // one update on from the current 100.
    for (KeyCase c : {KeyCase{'9', 19500}, KeyCase{'8', 19000}, KeyCase{'4', 8000}, KeyCase{'0', 20000},
                      KeyCase{'n', 101}})
    {
        SCOPED_TRACE(c.key);
        mApp.DemoPlaybackKey(static_cast<WPARAM>(c.key));
        EXPECT_EQ(mApp.demoJumpTarget, c.jumpTarget);
    }
    mApp.demoEndUpdate = 3000;
    // 12000 updates before 3000 would be -9000, which is held at 0.
    mApp.DemoPlaybackKey('4');
    EXPECT_EQ(mApp.demoJumpTarget, 0) << "never before the start";
}

TEST_F(DemoRecordingTest, TheSpeedPauseAndSoundKeys)
{
    mApp.DemoPlaybackKey('+');
    EXPECT_DOUBLE_EQ(mApp.updateMultiplier, 1.5);
    mApp.DemoPlaybackKey('-');
    mApp.DemoPlaybackKey('-');
    // Each key multiplies or divides by 1.5: the first minus brings 1.5 back to 1, the second
    // gives about 0.67.
    EXPECT_DOUBLE_EQ(mApp.updateMultiplier, 1.0 / 1.5);
    mApp.DemoPlaybackKey('=');
    EXPECT_DOUBLE_EQ(mApp.updateMultiplier, 1.0);
    mApp.DemoPlaybackKey('p');
    EXPECT_TRUE(mApp.paused);
    mApp.DemoPlaybackKey('P');
    EXPECT_FALSE(mApp.paused);
    mApp.DemoPlaybackKey('m');
    EXPECT_TRUE(mApp.demoFastForward);

    mApp.SetMusicVolume(0.5);
    mApp.SetSfxVolume(0.25);
    // The first S silences both volumes and keeps their values; the next one brings them back.
    mApp.DemoPlaybackKey('S');
    EXPECT_EQ(mApp.GetMusicVolume(), 0.0);
    EXPECT_EQ(mApp.GetSfxVolume(), 0.0);
    mApp.DemoPlaybackKey('s'); // only the capital
    EXPECT_EQ(mApp.GetMusicVolume(), 0.0);
    mApp.DemoPlaybackKey('S');
    EXPECT_DOUBLE_EQ(mApp.GetMusicVolume(), 0.5);
    EXPECT_DOUBLE_EQ(mApp.GetSfxVolume(), 0.25);
}

// A playback whose next record is not the one the program asks for.
class DemoDivergenceTest : public DemoRecordingTest
{
protected:
    // Records one key and turns the same application to playing it back, with the current update
    // as the end. An ASSERT in a helper only leaves the helper, so callers wrap this in
    // ASSERT_NO_FATAL_FAILURE.
    void PlayKeyRecord()
    {
        mApp.Deliver(WM_KEYDOWN, 'K', 0);
        const std::vector<std::uint8_t> stream(mApp.demoBuffer.GetDataPtr(),
                                               mApp.demoBuffer.GetDataPtr() + mApp.demoBuffer.GetDataLen());
        mApp.recordingDemo = false;
        mApp.playingDemo = true;
        mApp.registryKey = "Hollowmere Demo Tests";
        ASSERT_TRUE(mApp.SetDemoStream(stream, mApp.updateCount));
    }
};

TEST_F(DemoDivergenceTest, ARegistryReadWhereTheRecordingHasAKeyStops)
{
    // This style runs the test anew in a child process up to the expected exit, instead of forking
    // a process that may have other threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_NO_FATAL_FAILURE(PlayKeyRecord());
    EXPECT_EXIT(
        {
            int value = 0;
            mApp.RegistryReadInteger("Score", value);
        },
        ::testing::ExitedWithCode(Vesk::kFatalExitCode), "Invalid demo file\\.");
}

TEST_F(DemoDivergenceTest, ARegistryRecordThatNothingAsksForStopsBeforeTheUpdate)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    mApp.registryKey = "Hollowmere Demo Tests";
    // Made while recording, so it leaves a registry record in the stream.
    mApp.RegistryWriteInteger("Score", 1);
    const std::vector<std::uint8_t> stream(mApp.demoBuffer.GetDataPtr(),
                                           mApp.demoBuffer.GetDataPtr() + mApp.demoBuffer.GetDataLen());
    mApp.recordingDemo = false;
    mApp.playingDemo = true;
    ASSERT_TRUE(mApp.SetDemoStream(stream, mApp.updateCount));
    mApp.loadingThreadCompleted = false;
    // The playing stops at a registry record and keeps its command, since only a registry call of
    // the program may take it. No such call follows here, so ReadyToUpdate finds it still waiting
    // and ends the program.
    mApp.PlayDemoRecords();
    EXPECT_EQ(mApp.demoCommand, Vesk::kDemoRegistryWrite) << "left for the registry";
    EXPECT_EXIT(mApp.ReadyToUpdate(), ::testing::ExitedWithCode(Vesk::kFatalExitCode),
                "Invalid demo file\\.");
}

TEST_F(DemoDivergenceTest, RecordsArePlayedToTheWidgetsAtTheirUpdate)
{
    ASSERT_NO_FATAL_FAILURE(PlayKeyRecord());
    // Delivering K for the recording already reached the widget once; without this the played key
    // would be the second call.
    mApp.widget.calls.clear();
    mApp.PlayDemoRecords();
    ASSERT_EQ(mApp.widget.Of("key").size(), 1u);
    EXPECT_EQ(mApp.widget.Of("key")[0].a, 'K');
    // Live input is not handed on during playback.
    mApp.Deliver(WM_KEYDOWN, 'L', 0);
    EXPECT_EQ(mApp.widget.Of("key").size(), 1u);
    mApp.playingDemo = false;
}

// ---- Demo files ----

class DemoFileReadTest : public DemoRecordingTest
{
protected:
    // The stream closes when the function returns, so the file is complete before a test reads it.
    void WriteFile(const std::vector<std::uint8_t>& bytes)
    {
        std::ofstream out(mFile, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Must stay before mFile, whose initialiser uses it.
    Testing::TempFolder mFolder;
    std::string mFile = mFolder.Str() + "read.dmo";
};

TEST_F(DemoFileReadTest, ARecordingIsWrittenAndReadBackWithItsMarkers)
{
    mApp.updateCount = 7;
    mApp.Deliver(WM_KEYDOWN, 'Z', 0);
    // The recording runs on for 23 updates after its last record. The file keeps the end
    // separately, so 30 is read back and not 7.
    mApp.updateCount = 30;
    mApp.demoMarkers = {{"here", 5}};
    mApp.productVersion = "2.5";
    mApp.timeLoaded = 4242;
    mApp.demoFileName = mFile;
    mApp.WriteDemoFile();

    mApp.recordingDemo = false;
    // Cleared so that the values checked below can only come from the file.
    mApp.timeLoaded = 0;
    mApp.demoMarkers.clear();
    std::string error;
    ASSERT_TRUE(mApp.ReadDemoFile(error)) << error;
    EXPECT_EQ(mApp.demoEndUpdate, 30);
    EXPECT_EQ(mApp.timeLoaded, 4242u);
    ASSERT_EQ(mApp.demoMarkers.size(), 1u);
    EXPECT_EQ(mApp.demoMarkers.front().name, "here");
    // The generator is seeded with the recording's start.
    Vesk::MersenneTwister expected;
    expected.Seed(4242);
    // Has to be the first number drawn after ReadDemoFile; any draw in between would shift the
    // sequence.
    EXPECT_EQ(Vesk::GetMersenneTwister().Next(), expected.Next());
}

TEST_F(DemoFileReadTest, MissingAndForeignFilesAreRefused)
{
    mApp.demoFileName = mFolder.Str() + "none.dmo";
    std::string error;
    EXPECT_FALSE(mApp.ReadDemoFile(error));
    EXPECT_EQ(error, "Demo file not found: " + mFolder.Str() + "none.dmo");
    // The program's own form of a path (the user's folder with '\\' after it) is told as the system
    // writes it.
    mApp.demoFileName = mFolder.Str() + "Hollowmere\\demos\\none.dmo";
    EXPECT_FALSE(mApp.ReadDemoFile(error));
    EXPECT_EQ(error, "Demo file not found: " + mFolder.Str() + "Hollowmere/demos/none.dmo");

    // A properly built file, so that the version is the only ground for refusing it. The error
    // names the file's version, not the program's.
    Vesk::DemoFileContents contents;
    contents.productVersion = "9.9";
    contents.endUpdate = 0;
    contents.stream = {0};
    WriteFile(Vesk::BuildDemoFile(contents));
    mApp.productVersion = "1.0";
    mApp.demoFileName = mFile;
    EXPECT_FALSE(mApp.ReadDemoFile(error));
    EXPECT_EQ(error, "This demo file appears to be for '9.9'");
}

// Files the fuzzer found that read as demos: their records play through the application to the
// end of the stream, each record taken where the program takes it, whatever the values.
TEST(DemoStartup, KeptPlayableFilesPlayToTheirEnd)
{
    ManualClock clock{Testing::kClockStartMicros};
    ScopedClock scoped{clock};
    const auto files = Testing::KeptDemoFiles(std::filesystem::path(HM_SOURCE_DIR) /
                                              "framework/app/tests/fixtures/demos-playable");
    // With no files the loop would not run and the test would pass without playing anything.
    ASSERT_FALSE(files.empty());
    for (const auto& [name, bytes] : files)
    {
        SCOPED_TRACE(name);
        Vesk::DemoFileContents contents;
        std::string error;
        ASSERT_TRUE(Vesk::ParseDemoFile(bytes, "1.0", contents, error)) << error;

        // A new application for each file, so that no state of one playback reaches the next.
        Testing::WindowApp app;
        app.Start();
        app.Pump();
        app.registryKey = "Hollowmere Demo Tests";
        app.playingDemo = true;
        app.updateCount = 0;
        app.StartDemoStream();
        ASSERT_TRUE(app.SetDemoStream(contents.stream, contents.endUpdate));
        EXPECT_TRUE(Testing::PlayDemoThrough(app, contents.endUpdate));
        app.playingDemo = false;
    }
}

TEST(DemoStartup, ADamagedDemoStopsThePlaybackWithItsText)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Testing::TempFolder folder;
    const std::string file = folder.Str() + "damaged.dmo";
    Vesk::DemoFileContents contents;
    contents.endUpdate = 10;
    // The file around these bytes is built as usual; the damage is only in the records, and so
    // shows up in the playing.
    contents.stream = {0xFF, 0xFF, 0xFF};
    const std::vector<std::uint8_t> bytes = Vesk::BuildDemoFile(contents);
    // The temporary stream closes at the end of the statement, so the file is whole before the
    // application opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The application is created inside the statement, so only the child process starts it and is
    // ended by it.
    EXPECT_EXIT(
        {
            Testing::WindowApp app(u"Damaged");
            app.productVersion = "";
            app.playingDemo = true;
            app.demoFileName = file;
            app.Init();
        },
        ::testing::ExitedWithCode(Vesk::kFatalExitCode), "Invalid demo file\\.");
}

} // namespace

// Registry values under the application's key: the key paths, the framework's settings and
// their limits, and the demo pass-through that replays recorded registry answers.
#include "framework/app/tests/support/TestApp.h"

#include "platform/registry/Registry.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{

// Runs registry calls through a LoopApp whose store is a file in a temporary folder, and checks
// them from two sides: by the application's own reads, and by StoredInteger, which opens the key
// past the application. Both sides are needed, since a wrong path or name used alike for writing
// and reading would still read back. The demo tests make answers in one application's demoBuffer,
// hand the bytes to a second application that plays them back, and compare what it answers with
// the recording and with the store.
constexpr const char* kKey = "Hollowmere Tests";

class RegistryTest : public ::testing::Test
{
protected:
    // The store is redirected before the application is made, so that no registry call of the
    // application can reach another store.
    RegistryTest()
    {
        Platform::SetRegistryFile((mFolder.Path() / "registry.dat").string());
        mApp = MakeApp();
    }
    // The application goes first, while the temporary store is still set, so that whatever it
    // might do on its way out stays in that store.
    ~RegistryTest() override
    {
        mApp.reset();
        Platform::SetRegistryFile("");
    }

    // Applications made with the default key share one store and one clock, which lets a test save
    // with one and load or play back with another.
    std::unique_ptr<Testing::LoopApp> MakeApp(const char* key = kKey)
    {
        auto app = std::make_unique<Testing::LoopApp>(mClock);
        app->registryKey = key;
        return app;
    }

    // Reads a 32-bit value straight from the store, past the application.
    static bool StoredInteger(const std::string& keyPath, const std::string& name, int& value)
    {
        Platform::HKEY key = nullptr;
        // A key that cannot be opened ends the look here, with the caller's value left as it was.
        if (Platform::RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, Platform::KEY_READ, &key) != 0)
            return false;
        Platform::DWORD type = 0;
        Platform::DWORD data = 0;
        Platform::DWORD size = sizeof(data);
        bool found = Platform::RegQueryValueExA(key, name.c_str(), nullptr, &type,
                                                reinterpret_cast<Platform::BYTE*>(&data), &size) == 0;
        Platform::RegCloseKey(key);
        // Once the key opens, the value is overwritten even when the query fails, so a caller has
        // to check the result before trusting the number.
        value = static_cast<int>(data);
        // The type counts as well: a string stored under the same name is reported as not found.
        return found && type == Platform::REG_DWORD;
    }

    static std::string KeyPath() { return std::string("SOFTWARE\\") + kKey; }

    // The order of these members matters: the scoped clock refers to the manual clock above it,
    // and the application, made last, is destroyed before the clock and the folder it uses.
    Testing::TempFolder mFolder;
    Platform::ManualClock mClock{Testing::kClockStartMicros};
    Platform::ScopedClock mScoped{mClock};
    std::unique_ptr<Testing::LoopApp> mApp;
};

// The first two fields are what the application is given; the last two are where the store must
// then show the value.
struct PathCase
{
    const char* key;
    const char* name;
    const char* keyPath;
    const char* valueName;
};

class RegistryPath : public RegistryTest, public ::testing::WithParamInterface<PathCase>
{
};

TEST_P(RegistryPath, SubkeyIsSplitAtTheLastBackslash)
{
    const PathCase& c = GetParam();
    mApp->registryKey = c.key;
    ASSERT_TRUE(mApp->RegistryWriteInteger(c.name, 42));
    // Looking straight into the store proves where the split falls; the application's own read
    // below would succeed with any split it applied consistently.
    int stored = 0;
    EXPECT_TRUE(StoredInteger(c.keyPath, c.valueName, stored));
    EXPECT_EQ(stored, 42);
    int read = 0;
    EXPECT_TRUE(mApp->RegistryReadInteger(c.name, read));
    EXPECT_EQ(read, 42);
}

// In the last case the final backslash of "One\Two\Three" stands before "Three", so "One\Two"
// joins the key path and "Three" names the value. The second case shows that a backslash ending
// the key adds no empty part to the path.
INSTANTIATE_TEST_SUITE_P(
    Names, RegistryPath,
    ::testing::Values(PathCase{"Game", "Value", "SOFTWARE\\Game", "Value"},
                      PathCase{"Game\\", "Value", "SOFTWARE\\Game", "Value"},
                      PathCase{"Game", "Test3D\\RuntimeError", "SOFTWARE\\Game\\Test3D", "RuntimeError"},
                      PathCase{"Game", "One\\Two\\Three", "SOFTWARE\\Game\\One\\Two", "Three"}));

TEST_F(RegistryTest, SettingsRoundTrip)
{
    // 0.855 lies between two whole percents: it is stored as 85, the fraction dropped, and so
    // loads as 0.85 and not as 0.855.
    mApp->musicVolume = 0.855;
    mApp->sfxVolume = 0.3;
    mApp->muteCount = 2;
    // ScreenMode has the opposite sense to this field: false here is stored as 1.
    mApp->isWindowed = false;
    mApp->preferredX = 12;
    // A negative position must survive the unsigned 32-bit store: -3 is kept as 0xFFFFFFFD and
    // becomes -3 again when cast back.
    mApp->preferredY = -3;
    mApp->customCursorsEnabled = true;
    mApp->paceWindowedDraws = true;
    mApp->SaveSettings();

    struct Stored
    {
        const char* name;
        int value;
    };
    // "Muted" keeps only whether the user had muted.
    for (Stored s : {Stored{"MusicVolume", 85}, Stored{"SfxVolume", 30}, Stored{"Muted", 1},
                     Stored{"ScreenMode", 1}, Stored{"PreferredX", 12}, Stored{"PreferredY", -3},
                     Stored{"CustomCursors", 1}, Stored{"InProgress", 0}, Stored{"WaitForVSync", 1}})
    {
        // The preset matches no expected value, so a key that cannot be opened fails the
        // comparison too.
        int value = -100;
        EXPECT_TRUE(StoredInteger(KeyPath(), s.name, value)) << s.name;
        EXPECT_EQ(value, s.value) << s.name;
    }

    // A second application has none of the values set above in its fields, so what it shows after
    // loading has come through the store.
    auto loaded = MakeApp();
    loaded->LoadSettings();
    EXPECT_DOUBLE_EQ(loaded->musicVolume, 0.85);
    EXPECT_DOUBLE_EQ(loaded->sfxVolume, 0.3);
    EXPECT_EQ(loaded->muteCount, 1);
    EXPECT_FALSE(loaded->isWindowed);
    EXPECT_EQ(loaded->preferredX, 12);
    EXPECT_EQ(loaded->preferredY, -3);
    EXPECT_TRUE(loaded->customCursorsEnabled);
    EXPECT_TRUE(loaded->paceWindowedDraws);
    EXPECT_TRUE(loaded->settingsLoaded);
    // Loading marks the run as in progress until a normal end writes 0 again.
    int inProgress = 0;
    // SaveSettings had left 0 here, as the table above checks, so the 1 can only come from the
    // load.
    EXPECT_TRUE(StoredInteger(KeyPath(), "InProgress", inProgress));
    EXPECT_EQ(inProgress, 1);
}

// The stored numbers go in as they are; the other two fields are what a load must make of them.
struct ClampCase
{
    int storedMusic;
    int storedMuted;
    double musicVolume;
    int muteCount;
};

class StoredLimits : public RegistryTest, public ::testing::WithParamInterface<ClampCase>
{
};

TEST_P(StoredLimits, VolumesAndMutedAreClampedWhenRead)
{
    // Writing the values directly plants numbers outside the limits, with no conversion from the
    // application's fields in between.
    ASSERT_TRUE(mApp->RegistryWriteInteger("MusicVolume", GetParam().storedMusic));
    ASSERT_TRUE(mApp->RegistryWriteInteger("Muted", GetParam().storedMuted));
    mApp->LoadSettings();
    EXPECT_DOUBLE_EQ(mApp->musicVolume, GetParam().musicVolume);
    EXPECT_EQ(mApp->muteCount, GetParam().muteCount);
}

// A volume of 250 is cut to 100 and loads as 1.0, while -5 is raised to 0; a muted value of 2
// becomes 1 and -1 becomes 0. The pair 100 and 1 sits exactly on the upper limits and must pass
// unchanged.
INSTANTIATE_TEST_SUITE_P(Values, StoredLimits,
                         ::testing::Values(ClampCase{40, 0, 0.4, 0}, ClampCase{250, 2, 1.0, 1},
                                           ClampCase{-5, -1, 0.0, 0}, ClampCase{100, 1, 1.0, 1}));

TEST_F(RegistryTest, ValueOfAnotherTypeLeavesTheFieldAlone)
{
    // The text "12" would make a valid position if it were parsed; the field staying at -1 shows
    // that a string is not converted to a number.
    ASSERT_TRUE(mApp->RegistryWriteString("PreferredX", "12"));
    mApp->LoadSettings();
    EXPECT_EQ(mApp->preferredX, -1);
    // The 7 shows that a refused read leaves the caller's variable untouched.
    int value = 7;
    EXPECT_FALSE(mApp->RegistryReadInteger("PreferredX", value));
    EXPECT_EQ(value, 7);
}

TEST_F(RegistryTest, EmptyKeyDisablesEveryOperation)
{
    auto app = MakeApp("");
    app->LoadSettings();
    EXPECT_DOUBLE_EQ(app->musicVolume, 0.85);
    EXPECT_TRUE(app->isWindowed);
    int value = 0;
    EXPECT_FALSE(app->RegistryWriteInteger("MusicVolume", 1));
    EXPECT_FALSE(app->RegistryReadInteger("MusicVolume", value));
    app->SaveSettings();
    // SaveSettings gives no result to check, so the missing file stands for it. The fixture's own
    // application makes no registry call in this test, so it cannot have created the file either.
    EXPECT_FALSE(std::filesystem::exists(mFolder.Path() / "registry.dat"));
}

TEST_F(RegistryTest, StringTableEntryReplacesTheKey)
{
    auto app = MakeApp("");
    // The entry has to be in the table before LoadSettings, which takes the key from it and then
    // works under that key: the InProgress mark is found below its path.
    app->SetString("RegistryKey", u"Hollowmere Tests");
    app->LoadSettings();
    EXPECT_EQ(app->registryKey, kKey);
    int inProgress = 0;
    EXPECT_TRUE(StoredInteger(KeyPath(), "InProgress", inProgress));
}

TEST_F(RegistryTest, FailedWriteIsReported)
{
    // The key exists, so only the value's write can fail: the store file cannot be replaced
    // once a folder stands in its place.
    ASSERT_TRUE(mApp->RegistryWriteInteger("MusicVolume", 40));
    std::filesystem::path store = mFolder.Path() / "registry.dat";
    // The file has to go first, because a folder cannot be created under a name that a file still
    // holds.
    std::filesystem::remove(store);
    std::filesystem::create_directory(store);
    // Recording starts after the successful write above, so the stream holds the failed write and
    // nothing before it.
    mApp->recordingDemo = true;
    mApp->StartDemoStream();
    EXPECT_FALSE(mApp->RegistryWriteInteger("MusicVolume", 50));

    // The recording keeps the real answer, so a playback gives the same.
    auto playback = MakeApp();
    playback->playingDemo = true;
    playback->StartDemoStream();
    playback->demoBuffer.AssignBytes(mApp->demoBuffer.GetDataPtr(), mApp->demoBuffer.GetDataLen());
    EXPECT_FALSE(playback->RegistryWriteInteger("MusicVolume", 50));
    // Clears the blocking folder away, so that the store's path is free again before the fixture
    // is torn down.
    std::filesystem::remove(store);
}

TEST_F(RegistryTest, RecordIsStampedWithItsUpdateAfterFillers)
{
    mApp->recordingDemo = true;
    mApp->StartDemoStream();
    mApp->updateCount = 40;
    ASSERT_TRUE(mApp->RegistryWriteInteger("Level", 1));

    // 40 idle updates: two empty records of 15, then the write's record 10 updates later.
    Vesk::Buffer& stream = mApp->demoBuffer;
    // A record opens with 4 bits for the updates since the previous record, 1 bit for its form and
    // 5 bits for the command. Four bits hold 15 at most, so 40 updates are split as 15 + 15 + 10,
    // and the fillers carry no data after their command.
    for (int step : {15, 15, 10})
    {
        EXPECT_EQ(stream.ReadNumBits(4, false), step);
        EXPECT_EQ(stream.ReadNumBits(1, false), 0); // long record
        EXPECT_EQ(stream.ReadNumBits(5, false),
                  step == 15 ? Vesk::kDemoTimeFiller : Vesk::kDemoRegistryWrite);
    }
    EXPECT_EQ(stream.ReadNumBits(1, false), 1); // the write succeeded
    // Fillers count as records too: two of them and the write make 3.
    EXPECT_EQ(mApp->demoRecordCount, 3);
    // The next record's step is counted from here, so another call in update 40 would need no
    // filler.
    EXPECT_EQ(mApp->demoNextRecordTime, 40);
}

// A recorded run of registry calls, replayed against a store that has changed since.
class RegistryPlayback : public RegistryTest
{
protected:
    // The order of these calls is a script that a playback has to follow call by call. The
    // assertions leave just this method when they fail, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void Record()
    {
        mApp->recordingDemo = true;
        mApp->StartDemoStream();
        ASSERT_TRUE(mApp->RegistryWriteInteger("Level", 7));
        ASSERT_TRUE(mApp->RegistryWriteString("Name", "hello"));
        int level = 0;
        ASSERT_TRUE(mApp->RegistryReadInteger("Level", level));
        ASSERT_FALSE(mApp->RegistryReadInteger("Missing", level));
        char name[16] = {};
        Platform::DWORD type = 0;
        Platform::DWORD length = sizeof(name);
        ASSERT_TRUE(mApp->RegistryRead("Name", &type, reinterpret_cast<Platform::BYTE*>(name), &length));
        // This repeated read comes after the string's record, so that a playback can show it took
        // exactly that record's bits.
        ASSERT_TRUE(mApp->RegistryReadInteger("Level", level));

        // The store changes after the recording.
        mApp->recordingDemo = false;
        // Each change would give a playback a different answer if it asked the store: Level is 99
        // instead of 7, Missing now exists and Name is gone. Recording is off, so none of this
        // enters the stream.
        ASSERT_TRUE(mApp->RegistryWriteInteger("Level", 99));
        ASSERT_TRUE(mApp->RegistryWriteInteger("Missing", 5));
        mApp->RegistryErase(u"Name");

        mPlayback = MakeApp();
        mPlayback->playingDemo = true;
        mPlayback->StartDemoStream();
        mPlayback->demoBuffer.AssignBytes(mApp->demoBuffer.GetDataPtr(), mApp->demoBuffer.GetDataLen());
    }

    std::unique_ptr<Testing::LoopApp> mPlayback;
};

TEST_F(RegistryPlayback, AnswersComeFromTheDemoAndTheStoreIsUntouched)
{
    ASSERT_NO_FATAL_FAILURE(Record());
    // The arguments differ from the recorded 7 and "hello": a replayed write gives back the
    // recorded success without needing the same value.
    EXPECT_TRUE(mPlayback->RegistryWriteInteger("Level", 8));
    EXPECT_TRUE(mPlayback->RegistryWriteString("Name", "other"));
    int level = 0;
    EXPECT_TRUE(mPlayback->RegistryReadInteger("Level", level));
    EXPECT_EQ(level, 7);
    level = -1;
    EXPECT_FALSE(mPlayback->RegistryReadInteger("Missing", level));
    EXPECT_EQ(level, -1);

    // A smaller buffer than the recording's gets no more than it holds, and the stream stays
    // in step for the calls after it.
    char name[8];
    // The filler makes untouched bytes visible: with a length of 2, "hello" gives "he" and the
    // third byte must still be '#'.
    std::memset(name, '#', sizeof(name));
    Platform::DWORD type = 0;
    Platform::DWORD length = 2;
    EXPECT_TRUE(mPlayback->RegistryRead("Name", &type, reinterpret_cast<Platform::BYTE*>(name), &length));
    EXPECT_EQ(type, Platform::REG_SZ);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(std::string(name, 3), "he#");
    EXPECT_TRUE(mPlayback->RegistryReadInteger("Level", level));
    EXPECT_EQ(level, 7);

    mPlayback->RegistryErase(u"Level");
    int stored = 0;
    EXPECT_TRUE(StoredInteger(KeyPath(), "Level", stored));
    // Still 99, so neither the replayed write of 8 nor the erase has reached the store.
    EXPECT_EQ(stored, 99);
}

TEST_F(RegistryPlayback, AfterCloseReadsFailAndWritesSucceedWithoutRecords)
{
    ASSERT_NO_FATAL_FAILURE(Record());
    // From here the demo no longer answers: the read fails although a recorded 7 is waiting, and
    // the write reports success while the store keeps its 99.
    mPlayback->closedByUser = true;
    int level = 0;
    EXPECT_FALSE(mPlayback->RegistryReadInteger("Level", level));
    EXPECT_TRUE(mPlayback->RegistryWriteInteger("Level", 1));
    EXPECT_EQ(mPlayback->demoRecordCount, 0);
    int stored = 0;
    EXPECT_TRUE(StoredInteger(KeyPath(), "Level", stored));
    EXPECT_EQ(stored, 99);
}

} // namespace

// What the BASS player asks of its library, over a library of the test's own that records the
// calls: the older interface (no BASS_SetConfig) and its volumes, the positions of module orders,
// stream offsets, and a library that lacks what the player needs.
#include "framework/app/VeskAppBase.h"
#include "framework/sound/BassInstance.h"
#include "framework/sound/BassMusicInterface.h"
#include "framework/util/Common.h"
#include "platform/libraries/Library.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

namespace FakeBass
{

// Puts a hand-made bass.dll under the music player and checks the exact calls it makes. Register
// hands Platform a table of function pointers, the player looks its functions up there while it is
// constructed, and the recording functions add one line of text per call to gCalls, which the
// tests compare in order. gCalls is shared by the whole program, so a test empties it after
// construction or loading to see just the step it is about. Functions whose calls do not matter
// here share Plain, which reports success and records nothing.
std::vector<std::string> gCalls;

void Record(const std::string& call)
{
    gCalls.push_back(call);
}

int Init(int device, std::uint32_t frequency, std::uint32_t flags, void*)
{
    Record(Vesk::StrFormat("Init %d %u %u", device, frequency, flags));
    return 1;
}
int Plain()
{
    return 1;
}
int Start()
{
    Record("Start");
    return 1;
}
int SetGlobalVolumes(int music, int sample, int stream)
{
    Record(Vesk::StrFormat("SetGlobalVolumes %d %d %d", music, sample, stream));
    return 1;
}
int ChannelStop(std::uint32_t handle)
{
    Record(Vesk::StrFormat("Stop %u", handle));
    return 1;
}
int ChannelPlay(std::uint32_t handle, int restart)
{
    Record(Vesk::StrFormat("Play %u %d", handle, restart));
    return 1;
}
int ChannelSetAttributes(std::uint32_t handle, int frequency, int volume, int pan)
{
    Record(Vesk::StrFormat("Attributes %u %d %d %d", handle, frequency, volume, pan));
    return 1;
}
int ChannelSetPosition(std::uint32_t handle, std::uint64_t position)
{
    Record(Vesk::StrFormat("Position %u %llx", handle, static_cast<unsigned long long>(position)));
    return 1;
}
int ChannelSetFlags(std::uint32_t handle, std::uint32_t flags)
{
    Record(Vesk::StrFormat("Flags %u %x", handle, flags));
    return 1;
}
// Modules get handle 7 and streams get 9, so a recorded line shows which kind of song a call went
// to. The number is the same at every load, so two modules cannot be told apart by it.
std::uint32_t MusicLoad(int memory, const void*, std::uint32_t, std::uint32_t length, std::uint32_t flags)
{
    Record(Vesk::StrFormat("MusicLoad %d %u %x", memory, length, flags));
    return 7;
}
// With memory set, file points at data and not at a name, so it must not be formatted as a string.
std::uint32_t StreamCreateFile(int memory, const void* file, std::uint64_t, std::uint64_t, std::uint32_t)
{
    Record(Vesk::StrFormat("StreamCreateFile %d %s", memory, memory ? "" : static_cast<const char*>(file)));
    return 9;
}
int Free(std::uint32_t handle)
{
    Record(Vesk::StrFormat("Free %u", handle));
    return 1;
}

// The cast drops the parameter list, so the compiler cannot check a function here against the type
// the player calls it through. Signatures have to be kept in step by hand.
template <typename F> Platform::FARPROC Proc(F f)
{
    return reinterpret_cast<Platform::FARPROC>(f);
}

// The older interface: everything but BASS_SetConfig, BASS_GetConfig and BASS_SetVolume, with
// the names in skip left out too.
void Register(const std::vector<std::string>& skip = {})
{
    // Both free functions go to Free, so a freed module and a freed stream differ in the record by
    // their handle alone.
    std::vector<std::pair<std::string, Platform::FARPROC>> exports = {
        {"BASS_Init", Proc(Init)},
        {"BASS_Start", Proc(Start)},
        {"BASS_SetGlobalVolumes", Proc(SetGlobalVolumes)},
        {"BASS_ChannelStop", Proc(ChannelStop)},
        {"BASS_ChannelPlay", Proc(ChannelPlay)},
        {"BASS_ChannelSetAttributes", Proc(ChannelSetAttributes)},
        {"BASS_ChannelSetPosition", Proc(ChannelSetPosition)},
        {"BASS_ChannelSetFlags", Proc(ChannelSetFlags)},
        {"BASS_MusicLoad", Proc(MusicLoad)},
        {"BASS_StreamCreateFile", Proc(StreamCreateFile)},
        {"BASS_MusicFree", Proc(Free)},
        {"BASS_StreamFree", Proc(Free)},
    };
    for (const char* name : {"BASS_Free",
                             "BASS_Stop",
                             "BASS_GetVolume",
                             "BASS_GetInfo",
                             "BASS_GetVersion",
                             "BASS_ChannelPause",
                             "BASS_ChannelGetAttributes",
                             "BASS_ChannelGetPosition",
                             "BASS_ChannelIsActive",
                             "BASS_ChannelSlideAttributes",
                             "BASS_ChannelIsSliding",
                             "BASS_ChannelGetLevel",
                             "BASS_ChannelSetSync",
                             "BASS_ChannelRemoveSync",
                             "BASS_ChannelGetData",
                             "BASS_FXSetParameters",
                             "BASS_FXGetParameters",
                             "BASS_ChannelSetFX",
                             "BASS_ChannelRemoveFX",
                             "BASS_MusicGetAttribute",
                             "BASS_MusicSetAttribute",
                             "BASS_MusicGetOrders",
                             "BASS_MusicGetOrderPosition",
                             "BASS_SampleLoad",
                             "BASS_SampleFree",
                             "BASS_SampleSetInfo",
                             "BASS_SampleGetInfo",
                             "BASS_SampleGetChannel",
                             "BASS_SampleStop",
                             "BASS_ErrorGetCode"})
        exports.emplace_back(name, Proc(Plain));
    // Runs after the two lists are joined, so skip can name a recording function as well as one
    // that shares Plain.
    std::erase_if(exports, [&](const auto& entry) {
        return std::find(skip.begin(), skip.end(), entry.first) != skip.end();
    });
    Platform::RegisterBuiltinLibrary("bass.dll", exports);
}

} // namespace FakeBass

class BassCallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeBass::gCalls.clear();
        FakeBass::Register();
    }
    // The player is a local of each test body, so it is destroyed before the library it calls is
    // taken away.
    void TearDown() override { Platform::UnregisterBuiltinLibrary("bass.dll"); }
};

TEST_F(BassCallTest, TheOlderInterfaceStartsOnTheDefaultDeviceAndSetsGlobalVolumes)
{
    Vesk::BassMusicInterface music(nullptr);
    ASSERT_NE(Vesk::gBASS, nullptr);
    EXPECT_FALSE(Vesk::gBASS->newInterface);
    // Neither name is in Register's tables. A function the player can do without is left null,
    // while a needed one ends the program, as AMissingFunctionIsNamedAndEndsTheProgram shows.
    EXPECT_EQ(Vesk::gBASS->BASS_PluginLoad, nullptr);
    EXPECT_EQ(Vesk::gBASS->BASS_ChannelPreBuf, nullptr);
    EXPECT_EQ(FakeBass::gCalls, (std::vector<std::string>{"Init -1 44100 0", "Start"}));
    FakeBass::gCalls.clear();
    // The one volume goes to music, samples and streams alike, and 0.5 arrives as 20, not as 50.
    music.SetVolume(0.5);
    EXPECT_EQ(FakeBass::gCalls, (std::vector<std::string>{"SetGlobalVolumes 20 20 20"}));
}

TEST_F(BassCallTest, ModulesStartAtAnOrderPositionAndStreamsAtAByteOffset)
{
    Testing::TempFolder folder;
    folder.Write("tune.xm", "module bytes");
    folder.Write("song.ogg", "stream bytes");
    Vesk::BassMusicInterface music(nullptr);
    ASSERT_TRUE(music.LoadMusic(1, folder.Str() + "tune.xm"));
    ASSERT_TRUE(music.LoadMusic(2, folder.Str() + "song.ogg"));
    FakeBass::gCalls.clear();

    music.PlayMusic(1, 3, false);
    // Order 3 is sent as 0x80000003, which read as a negative 32-bit number and widened to 64 bits
    // becomes ffffffff80000003. A module is positioned before it plays. The -1 and -101 tell BASS
    // to leave frequency and pan as they are.
    EXPECT_EQ(FakeBass::gCalls,
              (std::vector<std::string>{"Attributes 7 -1 100 -101", "Stop 7", "Stop 7",
                                        "Position 7 ffffffff80000003", "Flags 7 4", "Play 7 0"}));
    FakeBass::gCalls.clear();
    music.PlayMusic(2, 5000, true);
    // A stream is positioned after it starts, the other way round from a module, and its offset is
    // a plain number: 5000 is hex 1388. Asking for no loop turns flags 4 into 0 and the restart
    // argument into 1.
    EXPECT_EQ(FakeBass::gCalls, (std::vector<std::string>{"Attributes 9 -1 100 -101", "Stop 9", "Flags 9 0",
                                                          "Play 9 1", "Position 9 1388"}));
    FakeBass::gCalls.clear();
    music.PlayMusic(2, Vesk::MusicInterface::kNoOffset, false);
    EXPECT_EQ(FakeBass::gCalls.back(), "Play 9 0") << "no offset plays on from where it was";

    // A taken id keeps its song and frees the new handle.
    FakeBass::gCalls.clear();
    // The load still returns true. The 12 is the length of "module bytes", which shows that the
    // file is read by the player and passed from memory.
    EXPECT_TRUE(music.LoadMusic(1, folder.Str() + "tune.xm"));
    EXPECT_EQ(FakeBass::gCalls, (std::vector<std::string>{"MusicLoad 1 12 4", "Free 7"}));
}

TEST(BassLibraryFaultTest, AMissingFunctionIsNamedAndEndsTheProgram)
{
    // The threadsafe style runs the test program afresh for the child. Register is called inside
    // the statement, so the library is set up in that child and no fixture is needed to remove it
    // here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FakeBass::Register({"BASS_ChannelPlay"});
            Vesk::BassMusicInterface music(nullptr);
        },
        ::testing::ExitedWithCode(Vesk::kFatalExitCode), "BASS_ChannelPlay function not found in bass.dll");
    // BASS_SetVolume is never registered, so skipping BASS_SetGlobalVolumes takes away both ways
    // to set the volume. Either one alone would do, hence the message that names the two.
    EXPECT_EXIT(
        {
            FakeBass::Register({"BASS_SetGlobalVolumes"});
            Vesk::BassMusicInterface music(nullptr);
        },
        ::testing::ExitedWithCode(Vesk::kFatalExitCode),
        "Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll");
}

} // namespace

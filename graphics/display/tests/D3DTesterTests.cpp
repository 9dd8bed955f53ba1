// The 3D acceptance test against the Direct3D stand-in: its record under "Test3D" and when a
// second run reuses it, the adapter's identification and its allow and refuse lists, the render
// tests and their failures, the surface read-back, the demo pass-through, and the display's
// choice of its 3D path from the outcome.
#include "graphics/display/D3DTester.h"
#include "graphics/display/tests/support/DisplayHarness.h"

#include "platform/direct3d/Direct3D8.h"
#include "platform/files/Files.h"
#include "platform/libraries/Library.h"
#include "platform/registry/Registry.h"
#include "platform/system/Threads.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using Testing::DisplayHarness;
using DWORD = Platform::DWORD;

// Ends in a backslash because the tester's subkey name follows it directly: "SOFTWARE\" plus this
// plus "Test3D" gives kTestKey below. The two constants must change together, or the helpers that
// read the record look in a key that RunDisplay doesn't fill.
const char* const kRegistryKey = "Hollowmere Tests\\";
const char* const kTestKey = "SOFTWARE\\Hollowmere Tests\\Test3D";

// Runs in a scratch working folder (where the adapter lists are looked for) with an empty
// record, and puts everything back afterwards.
class D3DTesterTest : public ::testing::Test
{
protected:
    // The initialiser reads the current folder before the body changes it. Swapping those two
    // steps would save the scratch folder as the one to return to.
    D3DTesterTest() : mOldFolder(std::filesystem::current_path())
    {
        std::filesystem::current_path(mFolder.Path());
        // The result is ignored on purpose: on a machine with no earlier record there is no key to
        // delete, and that is as good as having deleted it.
        Platform::RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
    }
    // Runs even when an ASSERT has left the test early, so an adapter identity, memory size or
    // injected failure set by one test doesn't leak into the next. These settings belong to the
    // process, not to the fixture object.
    ~D3DTesterTest() override
    {
        // Done in the body, because members are destroyed after it: the process must have left the
        // scratch folder before mFolder goes.
        std::filesystem::current_path(mOldFolder);
        Platform::RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
        Platform::ResetAdapterIdentity();
        Platform::SetVideoMemorySize(0);
        Platform::ClearDirectDrawFailures();
    }

    // One run of the test the way the display runs it, on an application with a registry key.
    struct Outcome
    {
        // The defaults are what RunDisplay returns when the display made no tester: no texts, not
        // fresh, not 3D, nothing drawn. A test that expects is3D or a draw therefore fails instead
        // of passing by accident.
        std::string failure, warning;
        bool fresh = false;
        bool is3D = false;
        unsigned long long draws = 0;
    };
    // Each call builds its own harness, so the display and tester start anew and only the registry
    // record carries over from one call to the next. That makes two calls in a row stand for two
    // starts of the program.
    Outcome RunDisplay(const Testing::SurfaceFormat& format = Testing::k888)
    {
        DisplayHarness harness(format, 64, 48, 0, 0, 1024, 768);
        // Both settings have to be in place before InitWindowed, since that call creates the
        // tester and runs it.
        harness.app.registryKey = kRegistryKey;
        harness.app.autoTest3D = true;
        // The draw counter runs on for the whole process, so a run is measured as a difference.
        // The first reading must come before InitWindowed, where the render tests draw.
        const unsigned long long before = Platform::Direct3DDrawCalls();
        EXPECT_EQ(harness.InitWindowed(), Vesk::RESULT_OK) << harness.display->errorText;
        Outcome outcome;
        if (harness.display->tester == nullptr)
            return outcome;
        outcome.failure = harness.display->tester->failureReason;
        outcome.warning = harness.display->tester->warning;
        outcome.fresh = harness.display->tester->freshResult;
        outcome.is3D = harness.display->is3D;
        outcome.draws = Platform::Direct3DDrawCalls() - before;
        return outcome;
    }

    // Answers with a marker text when the key or the value is missing, so that a stored empty
    // string, which means no failure or no warning, can be told from a record that was never
    // written.
    static std::string RecordText(const char* name)
    {
        Platform::HKEY key = nullptr;
        if (Platform::RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, Platform::KEY_READ, &key) != 0)
            return "<no key>";
        // Zeroed so that the text is terminated even if the stored bytes are not. A value longer
        // than 512 bytes makes the query fail and comes back as "<no value>".
        char text[512] = {};
        DWORD type = 0;
        DWORD size = sizeof(text);
        const bool read = Platform::RegQueryValueExA(key, name, nullptr, &type,
                                                     reinterpret_cast<Platform::BYTE*>(text), &size) == 0;
        Platform::RegCloseKey(key);
        return read ? std::string(text) : "<no value>";
    }
    // Opens the key without creating it, so a run must have stored a record first. The ASSERT
    // leaves only this helper: the calling test is marked as failed but goes on.
    static void WriteRecordText(const char* name, const std::string& value)
    {
        Platform::HKEY key = nullptr;
        ASSERT_EQ(Platform::RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, Platform::KEY_ALL_ACCESS, &key), 0);
        // The size counts the terminating zero, as a REG_SZ value requires: an empty string is
        // stored as one byte.
        Platform::RegSetValueExA(key, name, 0, Platform::REG_SZ,
                                 reinterpret_cast<const Platform::BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1));
        Platform::RegCloseKey(key);
    }
    // Gives 0xFFFFFFFF when the key or the value is missing. The query's result needs no check,
    // because a failed query leaves the value at that start figure, which none of the expected
    // numbers equals.
    static DWORD RecordNumber(const char* name)
    {
        Platform::HKEY key = nullptr;
        if (Platform::RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, Platform::KEY_READ, &key) != 0)
            return 0xFFFFFFFF;
        DWORD value = 0xFFFFFFFF;
        DWORD type = 0;
        DWORD size = sizeof(value);
        Platform::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<Platform::BYTE*>(&value),
                                   &size);
        Platform::RegCloseKey(key);
        return value;
    }

    // Declared before mOldFolder, so it is constructed first and destroyed last. The constructor's
    // body relies on the folder existing by then.
    Testing::TempFolder mFolder;
    std::filesystem::path mOldFolder;
};

TEST_F(D3DTesterTest, AFirstRunStoresItsRecordAndASecondReusesIt)
{
    // The record is empty here, so this run has to test and store. The two runs after it differ
    // only in what the record and the adapter say.
    const Outcome first = RunDisplay();
    EXPECT_EQ(first.failure, "");
    EXPECT_EQ(first.warning, "");
    EXPECT_TRUE(first.fresh);
    EXPECT_TRUE(first.is3D) << "the stand-in passes the test: the display draws through 3D";
    // Together with the zero draws of the second run, this shows that the counter really tells a
    // tested result from a reused one.
    EXPECT_GT(first.draws, 0u) << "the render tests drew";
    EXPECT_EQ(RecordNumber("Version"), 2u);
    // These are megabytes, the same unit as the figures handed to SetVidMemoryConstraints in the
    // memory test. They are stored with the record because a result holds only for the limits it
    // was tested against.
    EXPECT_EQ(RecordNumber("MinVidMemory"), 6u);
    EXPECT_EQ(RecordNumber("RecVidMemory"), 14u);
    EXPECT_EQ(RecordText("FailureReason"), "");
    EXPECT_EQ(RecordText("Warning"), "");

    // The same adapter and figures: nothing is drawn, the recorded texts are the results.
    WriteRecordText("Warning", "");
    const Outcome second = RunDisplay();
    EXPECT_FALSE(second.fresh);
    EXPECT_EQ(second.draws, 0u);
    // A reused record must lead to the same choice of path as a fresh pass, even though nothing
    // was drawn to confirm it.
    EXPECT_TRUE(second.is3D);
    EXPECT_EQ(RecordNumber("Version"), 2u) << "the record is written back unchanged";

    // Another adapter, or other memory figures, is tested anew.
    Platform::AdapterIdentity other = Platform::GetAdapterIdentity();
    // Flipping the lowest bit gives an identifier that is sure to differ from the recorded one,
    // whatever its value was. The driver and description stay the same, so the identifier alone
    // causes the new test.
    other.deviceIdentifier.Data1 ^= 1;
    Platform::SetAdapterIdentity(other);
    const Outcome third = RunDisplay();
    EXPECT_TRUE(third.fresh);
    EXPECT_GT(third.draws, 0u);
}

TEST_F(D3DTesterTest, AFailedRecordIsTestedAgainAndAFailureKeepsTheSurfacePath)
{
    // A render test that cannot draw fails the test; the display stays on the surface path.
    Platform::FailDirect3DCall("DrawPrimitive", Platform::D3DERR_INVALIDCALL);
    const Outcome failed = RunDisplay();
    Platform::ClearDirectDrawFailures();
    // rfind with position 0 is a prefix check. Only the call's name is fixed here; the error text
    // after it is compared with the record below instead.
    EXPECT_EQ(failed.failure.rfind("DXError - DrawPrimitive: ", 0), 0u) << failed.failure;
    EXPECT_FALSE(failed.is3D);
    EXPECT_EQ(RecordText("FailureReason"), failed.failure);

    // The failing record does not stop the next run: it tests again and replaces the record.
    const Outcome again = RunDisplay();
    // An empty text needs the injected failure to be gone, which is why it is cleared straight
    // after the first run. Left in place, it would make this run fail the same way.
    EXPECT_EQ(again.failure, "");
    EXPECT_GT(again.draws, 0u);
    EXPECT_TRUE(again.is3D);
    EXPECT_EQ(RecordText("FailureReason"), "");
}

TEST_F(D3DTesterTest, TooLittleVideoMemoryFailsBeforeAnythingIsDrawn)
{
    // 4 megabytes reported plus a 1024 x 768 x 32-bit desktop (3 megabytes) is below 8.
    Platform::SetVideoMemorySize(4u << 20);
    // Used without a display, so the limits can be chosen freely and the texts read straight from
    // the tester.
    Vesk::D3DTester tester;
    // With the registry off, neither run can be answered from a stored record: each one weighs the
    // memory against the limits set just before it.
    tester.useRegistry = false;
    tester.SetVidMemoryConstraints(8, 14);
    DisplayHarness harness(Testing::k888, 64, 48, 0, 0, 1024, 768);
    tester.application = &harness.app;
    tester.Run(nullptr, Testing::TestWindow());
    // The sum is 4 + 3 = 7 megabytes, since 1024 x 768 x 4 bytes is exactly 3. That is under the
    // minimum of 8, so the run fails.
    EXPECT_EQ(tester.failureReason, "Not enough video memory.");
    // Below the recommendation only: the warning is kept.
    tester.SetVidMemoryConstraints(6, 14);
    tester.Run(nullptr, Testing::TestWindow());
    // The same 7 megabytes now clear the minimum of 6 but not the recommended 14. The empty
    // failure also shows that a second Run on the same tester doesn't keep the text of the first.
    EXPECT_EQ(tester.failureReason, "");
    EXPECT_EQ(tester.warning, "Low video memory.");
}

TEST_F(D3DTesterTest, AdapterListsAndTheDriversDate)
{
    DisplayHarness harness(Testing::k888);
    Vesk::D3DTester tester;
    // A driver file last written in 2001 does not vouch for the adapter.
    const std::filesystem::path oldDriver = mFolder.Write("old.drv", "driver");
    // OPEN_EXISTING keeps the file just written. Write access is needed to change its time stamp.
    Platform::HANDLE file = Platform::CreateFileA(oldDriver.c_str(), Platform::GENERIC_WRITE, 0, nullptr,
                                                  Platform::OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, Platform::INVALID_HANDLE_VALUE);
    // 2001-06-01 in 100-nanosecond steps since 1601.
    const Platform::FILETIME june2001 =
        Platform::U64ToFileTime(Platform::kFileTimeUnixEpoch + 991353600ULL * 10000000ULL);
    // Only the last-write time is set; the two null arguments leave the creation and access times
    // alone. The year the tester reports comes from the last write.
    ASSERT_TRUE(Platform::SetFileTime(file, nullptr, nullptr, &june2001));
    Platform::CloseHandle(file);

    // The driver is given as a full path, so the tester can find the file and read its date. No
    // list file has been written to the scratch folder yet, so the date and the description decide
    // alone.
    Platform::AdapterIdentity adapter{oldDriver.string(), "Example NVIDIA Adapter", Platform::GUID{}};
    Platform::SetAdapterIdentity(adapter);
    tester.useRegistry = false;
    tester.application = &harness.app;
    tester.Run(nullptr, Testing::TestWindow());
    EXPECT_EQ(tester.driverYear, 2001);
    EXPECT_EQ(tester.description, "Example NVIDIA Adapter");
    EXPECT_EQ(tester.warning, "") << "the maker's name is matched ignoring case";

    // Only the description changes; the driver is still the file from 2001. The warning that
    // follows must therefore come from the missing maker's name, not from the date.
    adapter.description = "Plain Adapter";
    Platform::SetAdapterIdentity(adapter);
    tester.Run(nullptr, Testing::TestWindow());
    EXPECT_EQ(tester.warning, "Unsupported video card: Plain Adapter");

    // A driver of our own, written lately, is good enough without a list.
    Platform::ResetAdapterIdentity();
    tester.Run(nullptr, Testing::TestWindow());
    // A lower bound, because this driver file's date isn't fixed by the test. 2001 was too old
    // above, and 2002 or later is accepted here.
    EXPECT_GE(tester.driverYear, 2002);
    EXPECT_EQ(tester.warning, "");

    // An allow list that does not name the adapter warns even with a new driver; a refuse list
    // line wins over an allow list line.
    mFolder.Write("vhw.dat", "  Some Other Card  \n\n");
    // The blank line in the list must not count as an entry: an empty text is contained in every
    // description and would let every adapter through.
    tester.Run(nullptr, Testing::TestWindow());
    EXPECT_EQ(tester.warning.rfind("Unsupported video card: ", 0), 0u);
    mFolder.Write("vhw.dat", "software rasteriser\n");
    // The list was rewritten a moment ago and the answer has already changed, so the files are
    // read again for each question and not kept from the last Run.
    EXPECT_TRUE(tester.IsAdapterAllowed(Platform::GetAdapterIdentity().description));
    mFolder.Write("vhwb.dat", "HOLLOWMERE\n");
    // The allow list still names the adapter, so only the refuse list can have turned the answer.
    // Two different texts have now matched one description, which means a line need match only
    // part of it.
    EXPECT_FALSE(tester.IsAdapterAllowed(Platform::GetAdapterIdentity().description));
}

TEST_F(D3DTesterTest, IdentificationFallsBackToDirectDraw)
{
    // Every field is non-zero, so a result left at its default can't be mistaken for the right
    // one.
    Platform::GUID guid{0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
    Platform::SetAdapterIdentity(Platform::AdapterIdentity{"driver.drv", "Adapter Eight", guid});
    Platform::GUID found;
    std::string driver, description;
    ASSERT_TRUE(Vesk::D3DTester::GetAdapterIdentifierD3D8(found, driver, description));
    EXPECT_EQ(found, guid);
    EXPECT_EQ(driver, "driver.drv");
    EXPECT_EQ(description, "Adapter Eight");

    // Without "d3d8.dll" the identification fails quietly and leaves its outputs...
    Platform::UnregisterBuiltinLibrary("d3d8.dll");
    // Passed for both the driver and the description, so a write to either output would show.
    std::string untouched = "kept";
    Platform::GUID none;
    EXPECT_FALSE(Vesk::D3DTester::GetAdapterIdentifierD3D8(none, untouched, untouched));
    EXPECT_EQ(untouched, "kept");
    // ...and the test asks the DirectDraw object, which names the same adapter.
    DisplayHarness harness(Testing::k888);
    Vesk::D3DTester tester;
    tester.useRegistry = false;
    tester.application = &harness.app;
    tester.Run(nullptr, Testing::TestWindow());
    // The table of built-in libraries belongs to the process and the fixture doesn't restore it,
    // so it is put back here, before the checks. The checks between removal and this line are
    // EXPECTs, which don't leave the test; an ASSERT there could leave later tests without the
    // library.
    Platform::RegisterBuiltinLibrary(
        "d3d8.dll", {{"Direct3DCreate8", reinterpret_cast<Platform::FARPROC>(&Platform::Direct3DCreate8)}});
    EXPECT_EQ(tester.adapterGuid, guid);
    EXPECT_EQ(tester.description, "Adapter Eight");
    EXPECT_EQ(tester.failureReason, "");
}

// Needs no fixture: the read-back functions are static and work from a surface description alone,
// so plain arrays can stand in for locked surfaces.
TEST(D3DTesterReadBack, ChannelsLandOnTheirTopBits)
{
    Vesk::D3DTestImage image;
    image.Create(2, 1);
    // The first pixel has every bit set; the second, 0x0821, has just the lowest bit of each
    // channel: red 1, green 1, blue 1 in 5-6-5.
    std::uint16_t pixels16[2] = {0xFFFF, 0x0821};
    Platform::DDSURFACEDESC2 desc;
    desc.dwWidth = 2;
    desc.dwHeight = 1;
    // The pitch is in bytes: two pixels of two bytes here, and 8 for the 32-bit surface below.
    desc.lPitch = 4;
    desc.lpSurface = pixels16;
    desc.ddpfPixelFormat.dwRGBBitCount = 16;
    desc.ddpfPixelFormat.dwRBitMask = 0xF800;
    desc.ddpfPixelFormat.dwGBitMask = 0x07E0;
    desc.ddpfPixelFormat.dwBBitMask = 0x001F;
    Vesk::D3DTester::ReadSurface16(image, desc);
    // Channels are moved to the top of their byte and the low bits stay zero, so white reads F8 FC
    // F8 and not FF FF FF. In the second pixel the single low bits become 1 << 3 = 8 for red and
    // blue and 1 << 2 = 4 for green. Alpha is set to FF.
    EXPECT_EQ(image.pixels[0], 0xFFF8FCF8u);
    EXPECT_EQ(image.pixels[1], 0xFF080408u);

    // The top bytes, 00 and AB, lie outside the three masks. Both must come out as FF, so that
    // images can be compared without regard to what a surface keeps there.
    std::uint32_t pixels32[2] = {0x00123456, 0xAB0000FF};
    desc.lPitch = 8;
    desc.lpSurface = pixels32;
    desc.ddpfPixelFormat.dwRGBBitCount = 32;
    desc.ddpfPixelFormat.dwRBitMask = 0xFF0000;
    desc.ddpfPixelFormat.dwGBitMask = 0xFF00;
    desc.ddpfPixelFormat.dwBBitMask = 0xFF;
    Vesk::D3DTester::ReadSurface32(image, desc);
    EXPECT_EQ(image.pixels[0], 0xFF123456u);
    EXPECT_EQ(image.pixels[1], 0xFF0000FFu);

    image.Create(4, 2);
    image.FillStripes();
    EXPECT_EQ(image.pixels[0], 0xFF000000u);
    // In an image 4 wide, index 5 is row 1, column 1.
    EXPECT_EQ(image.pixels[5], 0xFFFFFFFFu);
    // The first argument is a pixel index, column + row x width: 1 + 4 is column 1 of row 1. Then
    // come the rows and the columns, so one row of two pixels is filled, 5 and 6, and pixel 7
    // keeps its stripe.
    image.FillRect(1 + 4, 1, 2, 0x11223344);
    EXPECT_EQ(image.pixels[5], 0x11223344u);
    EXPECT_EQ(image.pixels[6], 0x11223344u);
    EXPECT_EQ(image.pixels[7], 0xFFFFFFFFu);
}

// Runs the whole display path on a 5-6-5 desktop instead of the 32-bit default. The low bits lost
// in each channel must lead to neither a failure nor a warning.
TEST_F(D3DTesterTest, SixteenBitDesktopsPassToo)
{
    const Outcome outcome = RunDisplay(Testing::k565);
    EXPECT_EQ(outcome.failure, "");
    EXPECT_EQ(outcome.warning, "");
    EXPECT_TRUE(outcome.is3D);
}

TEST_F(D3DTesterTest, ADemoCarriesTheOutcome)
{
    DisplayHarness recorder(Testing::k888, 64, 48, 0, 0, 1024, 768);
    // The main thread records, once the first display initialisation has begun the stream.
    recorder.app.primaryThreadId = Platform::GetCurrentThreadId();
    recorder.app.recordingDemo = true;
    // Called by hand because this test runs the tester without initialising the display.
    recorder.app.StartDemoStream();
    Vesk::D3DTester recorded;
    recorded.useRegistry = false;
    recorded.application = &recorder.app;
    // A failing run is recorded on purpose: a passing one leaves empty texts, which a playback
    // that ignored the stream would produce as well.
    Platform::FailDirect3DCall("DrawPrimitive", Platform::D3DERR_INVALIDCALL);
    recorded.Run(nullptr, Testing::TestWindow());
    Platform::ClearDirectDrawFailures();
    ASSERT_NE(recorded.failureReason, "");

    // The playback tests nothing and takes the recorded texts and flag.
    DisplayHarness player(Testing::k888, 64, 48, 0, 0, 1024, 768);
    player.app.primaryThreadId = Platform::GetCurrentThreadId();
    player.app.playingDemo = true;
    player.app.StartDemoStream();
    // The player gets its own copy of the recorded bytes, placed in the buffer after its stream
    // has been started.
    player.app.demoBuffer.AssignBytes(recorder.app.demoBuffer.GetDataPtr(),
                                      recorder.app.demoBuffer.GetDataLen());
    Vesk::D3DTester played;
    played.application = &player.app;
    const unsigned long long before = Platform::Direct3DDrawCalls();
    played.Run(nullptr, Testing::TestWindow());
    // The injected failure was cleared before playback, so a real test would now draw and pass. No
    // draws together with a failure text means that the text came from the stream.
    EXPECT_EQ(Platform::Direct3DDrawCalls(), before);
    EXPECT_EQ(played.failureReason, recorded.failureReason);
    EXPECT_EQ(played.warning, recorded.warning);
    EXPECT_EQ(played.freshResult, recorded.freshResult);
}

// The stand-in's 3D device made faulty the ways a bad driver is: alpha blending that stays off
// whatever is asked, and scenes that end with some pixels of the target painted over (colours
// off by a chosen amount, or a column where the clip leaks). Every other call goes through.
class FaultyDevice : public Platform::IDirect3DDevice7
{
public:
    // A filled rectangle covering x to x + width - 1 and y to y + height - 1. Nothing clips it, so
    // it must lie inside the target; the colour is written as a raw 32-bit pixel.
    struct Paint
    {
        int x, y, width, height;
        std::uint32_t colour;
    };

    // Keeps both pointers without adding a reference, so the device and the surface must outlive
    // this object.
    FaultyDevice(Platform::IDirect3DDevice7* device, Platform::IDirectDrawSurface7* target)
        : real(device), mTarget(target)
    {
    }

    Platform::HRESULT QueryInterface(Platform::REFIID iid, void** object) override
    {
        return real->QueryInterface(iid, object);
    }
    // Counting is passed on to the real device, so the last Release ends that one and never this
    // wrapper, which the test keeps on the stack.
    Platform::ULONG AddRef() override { return real->AddRef(); }
    Platform::ULONG Release() override { return real->Release(); }
    Platform::HRESULT GetCaps(Platform::D3DDEVICEDESC7* desc) override { return real->GetCaps(desc); }
    Platform::HRESULT EnumTextureFormats(Platform::LPD3DENUMPIXELFORMATSCALLBACK callback,
                                         void* context) override
    {
        return real->EnumTextureFormats(callback, context);
    }
    Platform::HRESULT BeginScene() override { return real->BeginScene(); }
    // The place to spoil the picture: the drawing is finished, and the tester reads the target
    // only after this call, so nothing covers the painted pixels before they are judged.
    Platform::HRESULT EndScene() override
    {
        const Platform::HRESULT result = real->EndScene();
        if (!paints.empty())
        {
            // If the lock fails the painting is skipped, and the caller still gets the result of
            // the real EndScene.
            Platform::DDSURFACEDESC2 locked;
            locked.dwSize = Platform::kDDSurfaceDesc2Size;
            if (mTarget->Lock(nullptr, &locked, Platform::DDLOCK_WAIT, nullptr) == 0)
            {
                auto* bytes = static_cast<std::uint8_t*>(locked.lpSurface);
                // Rectangles are painted in order, later ones over earlier ones. That lets a case
                // lay down a uniform block and then change one pixel in it. The row offset is
                // added to a byte pointer before the cast, because the pitch counts bytes; the
                // cast itself assumes a 32-bit target.
                for (const Paint& paint : paints)
                    for (int y = paint.y; y < paint.y + paint.height; ++y)
                        for (int x = paint.x; x < paint.x + paint.width; ++x)
                            reinterpret_cast<std::uint32_t*>(bytes + y * locked.lPitch)[x] = paint.colour;
                mTarget->Unlock(nullptr);
            }
        }
        return result;
    }
    Platform::HRESULT SetRenderTarget(Platform::IDirectDrawSurface7* surface, DWORD flags) override
    {
        return real->SetRenderTarget(surface, flags);
    }
    Platform::HRESULT GetRenderTarget(Platform::IDirectDrawSurface7** surface) override
    {
        return real->GetRenderTarget(surface);
    }
    Platform::HRESULT Clear(DWORD count, const Platform::D3DRECT* rects, DWORD flags,
                            Platform::D3DCOLOR color, Platform::D3DVALUE z, DWORD stencil) override
    {
        return real->Clear(count, rects, flags, color, z, stencil);
    }
    Platform::HRESULT SetTransform(Platform::D3DTRANSFORMSTATETYPE state,
                                   const Platform::D3DMATRIX* matrix) override
    {
        return real->SetTransform(state, matrix);
    }
    Platform::HRESULT GetTransform(Platform::D3DTRANSFORMSTATETYPE state,
                                   Platform::D3DMATRIX* matrix) override
    {
        return real->GetTransform(state, matrix);
    }
    Platform::HRESULT SetViewport(const Platform::D3DVIEWPORT7* viewport) override
    {
        return real->SetViewport(viewport);
    }
    Platform::HRESULT GetViewport(Platform::D3DVIEWPORT7* viewport) override
    {
        return real->GetViewport(viewport);
    }
    Platform::HRESULT SetRenderState(Platform::D3DRENDERSTATETYPE state, DWORD value) override
    {
        // The call still goes through and reports success, so the return value gives nothing away:
        // the tester can notice the missing blend only from the pixels.
        if (blendOff && state == Platform::D3DRENDERSTATE_ALPHABLENDENABLE)
            value = Platform::FALSE;
        return real->SetRenderState(state, value);
    }
    Platform::HRESULT GetRenderState(Platform::D3DRENDERSTATETYPE state, DWORD* value) override
    {
        return real->GetRenderState(state, value);
    }
    Platform::HRESULT DrawPrimitive(Platform::D3DPRIMITIVETYPE type, DWORD vertexFormat, const void* vertices,
                                    DWORD count, DWORD flags) override
    {
        return real->DrawPrimitive(type, vertexFormat, vertices, count, flags);
    }
    Platform::HRESULT SetTexture(DWORD stage, Platform::IDirectDrawSurface7* texture) override
    {
        return real->SetTexture(stage, texture);
    }
    Platform::HRESULT GetTexture(DWORD stage, Platform::IDirectDrawSurface7** texture) override
    {
        return real->GetTexture(stage, texture);
    }
    Platform::HRESULT SetTextureStageState(DWORD stage, Platform::D3DTEXTURESTAGESTATETYPE state,
                                           DWORD value) override
    {
        return real->SetTextureStageState(stage, state, value);
    }
    Platform::HRESULT GetTextureStageState(DWORD stage, Platform::D3DTEXTURESTAGESTATETYPE state,
                                           DWORD* value) override
    {
        return real->GetTextureStageState(stage, state, value);
    }

    // Public so that the test can hand the original device back to the tester.
    Platform::IDirect3DDevice7* real;
    bool blendOff = false;
    std::vector<Paint> paints;

private:
    Platform::IDirectDrawSurface7* mTarget;
};

// Each render test on a faulty device: what it answers, and the failure or warning it leaves.
TEST_F(D3DTesterTest, AFaultyDeviceIsRefusedOrWarnedOf)
{
    using Test = bool (Vesk::D3DTester::*)();
    // One row for each fault: the test to call, how the device misbehaves, and what must be left
    // in the tester afterwards.
    struct Case
    {
        const char* what;
        Test test;
        bool blendOff;
        // The distance is the sum of the squared channel differences from 0x7F007F. 0x8F108F gives
        // 256 + 256 + 256 = 768, and 0x8F1090 gives 256 + 256 + 289 = 801. The single pixel
        // 0x80007F is only 1 away, well inside the limit, but it breaks the block's uniformity.
        std::vector<FaultyDevice::Paint> paints;
        // A test can pass and still leave a warning: an uneven block and a leaking clip are both
        // tolerated, while a missing blend is not.
        bool passes;
        const char* failure;
        const char* warning;
    };
    // The alpha blend's block should read 0x7F007F: a colour 768 away (16 in each channel) is
    // still right, 801 away (one step more in blue) is wrong.
    const Case cases[] = {
        {"blend off", &Vesk::D3DTester::TestAlphaBlend, true, {}, false, "Alpha blend Not Supported", ""},
        {"blend off, additive",
         &Vesk::D3DTester::TestAdditiveBlend,
         true,
         {},
         false,
         "Additive blend not supported.",
         ""},
        {"blend off, modulated",
         &Vesk::D3DTester::TestAlphaModulatedBlend,
         true,
         {},
         false,
         "AlphaModulated blend not supported.",
         ""},
        {"768 away", &Vesk::D3DTester::TestAlphaBlend, false, {{0, 0, 10, 10, 0x8F108F}}, true, "", ""},
        {"801 away",
         &Vesk::D3DTester::TestAlphaBlend,
         false,
         {{0, 0, 10, 10, 0x8F1090}},
         false,
         "Alpha blend Not Supported",
         ""},
        {"one pixel off by one",
         &Vesk::D3DTester::TestAlphaBlend,
         false,
         {{0, 0, 10, 10, 0x7F007F}, {9, 9, 1, 1, 0x80007F}},
         true,
         "",
         "Alpha blend test not uniform."},
        {"a clip that leaks",
         &Vesk::D3DTester::TestClipping,
         false,
         {{0, 0, 1, 62, 0xFFFFFF}},
         true,
         "",
         "Clip problem detected."},
        {"a clean clip", &Vesk::D3DTester::TestClipping, false, {}, true, "", ""},
    };
    DisplayHarness harness(Testing::k888, 64, 48, 0, 0, 1024, 768);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new tester for each case, so its texts start empty and one case's failure can't be
        // taken for the next one's.
        Vesk::D3DTester tester;
        tester.useRegistry = false;
        tester.application = &harness.app;
        // Has to come first, because it creates the device and the render target that the faulty
        // device wraps. The ASSERT stops the test if there is nothing to wrap.
        ASSERT_TRUE(tester.TestDevice(nullptr, Testing::TestWindow()));
        FaultyDevice faulty(tester.device, tester.renderTarget);
        faulty.blendOff = c.blendOff;
        faulty.paints = c.paints;
        tester.device = &faulty;
        EXPECT_EQ((tester.*c.test)(), c.passes);
        // The wrapper is declared after the tester and so is destroyed before it. Without this
        // line the tester would be left pointing at a dead object. The check above is an EXPECT so
        // that this line is reached even when it fails.
        tester.device = faulty.real;
        EXPECT_EQ(tester.failureReason, c.failure);
        EXPECT_EQ(tester.warning, c.warning);
    }
}

// The read-back knows 32- and 16-bit targets only: a target of 24 bits, or of 8, fails the test
// once the first scene has been drawn. (The stand-in makes no device on such a target: the
// scene is drawn on a 32-bit one and read back from the other.)
TEST_F(D3DTesterTest, TargetsOfOtherDepthsAreRefused)
{
    const struct
    {
        DWORD bits;
        const char* failure;
    } cases[] = {{24, "Can't test 24-bit mode."}, {8, "Invalid Color Depth"}};
    DisplayHarness harness(Testing::k888, 64, 48, 0, 0, 1024, 768);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bits);
        Vesk::D3DTester tester;
        tester.useRegistry = false;
        tester.application = &harness.app;
        ASSERT_TRUE(tester.TestDevice(nullptr, Testing::TestWindow()));
        Platform::DDSURFACEDESC2 desc;
        desc.dwSize = Platform::kDDSurfaceDesc2Size;
        desc.dwFlags =
            Platform::DDSD_CAPS | Platform::DDSD_WIDTH | Platform::DDSD_HEIGHT | Platform::DDSD_PIXELFORMAT;
        desc.ddsCaps.dwCaps = Platform::DDSCAPS_OFFSCREENPLAIN;
        // The surface must be large enough for the area the test reads back, though in these cases
        // its depth is refused first.
        desc.dwWidth = desc.dwHeight = 100;
        desc.ddpfPixelFormat.dwSize = sizeof(Platform::DDPIXELFORMAT);
        desc.ddpfPixelFormat.dwFlags = Platform::DDPF_RGB;
        desc.ddpfPixelFormat.dwRGBBitCount = c.bits;
        // Only the 24-bit surface gets channel masks. The 8-bit one is described by its bit count
        // alone.
        if (c.bits == 24)
        {
            desc.ddpfPixelFormat.dwRBitMask = 0xFF0000;
            desc.ddpfPixelFormat.dwGBitMask = 0xFF00;
            desc.ddpfPixelFormat.dwBBitMask = 0xFF;
        }
        Platform::IDirectDrawSurface7* other = nullptr;
        ASSERT_EQ(tester.directDraw->CreateSurface(&desc, &other, nullptr), 0);
        Platform::IDirectDrawSurface7* drawnOn = tester.renderTarget;
        // Swapped after the device was made: the device goes on drawing to its own 32-bit target,
        // while the read-back looks at the surface named here.
        tester.renderTarget = other;
        const unsigned long long before = Platform::Direct3DDrawCalls();
        EXPECT_FALSE(tester.TestAlphaBlend());
        // Shows that the refusal comes from the read-back and not from a scene that never started.
        EXPECT_GT(Platform::Direct3DDrawCalls(), before) << "the scene was drawn";
        // Put back before the release below, so that the tester isn't left holding a surface that
        // this test has let go.
        tester.renderTarget = drawnOn;
        other->Release();
        EXPECT_EQ(tester.failureReason, c.failure);
    }
}

} // namespace

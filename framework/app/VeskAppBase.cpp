// The application object: construction, destruction, start-up (Init, Run), the loading and
// cursor threads, shut-down, the run statistics and the framework string table.
#include "framework/app/VeskAppBase.h"

#include "crashreport/CrashReporter.h"
#include "framework/files/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/BassMusicInterface.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/FModMusicInterface.h"
#include "framework/sound/MusicInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/base/MersenneTwister.h"
#include "graphics/display/DDInterface.h"
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/images/DDImage.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "platform/crash/Exceptions.h"
#include "platform/files/TemporaryFiles.h"
#include "platform/libraries/Library.h"
#include "platform/system/Clock.h"
#include "platform/system/Debug.h"
#include "platform/system/Random.h"
#include "platform/system/Threads.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace Vesk
{

namespace
{

// Indices below this keep their own value in addClampTable; from this index on, each entry is
// kClampTableMax.
constexpr int kClampTableIdentity = 256;
constexpr std::uint8_t kClampTableMax = 255;
// Room for the program file's path; Linux paths can be longer than Windows' 256 bytes.
constexpr Platform::DWORD kModulePathSize = 4096;
// The loading thread is polled in these steps by Run and the destructor.
constexpr Platform::DWORD kLoadingWaitStepMs = 20;
// Shutdown waits for the cursor thread in these steps.
constexpr Platform::DWORD kCursorWaitStepMs = 10;
constexpr Platform::UINT kTimerResolutionMs = 1;
constexpr double kMillisecondsPerSecond = 1000.0;

constexpr const char16_t* kRequiresDirectXText =
    u"This application requires DirectX to run.  You can get DirectX at "
    u"https://hollowmere.example/directx";

const char* const kLibraryVersion = "version.dll";
const char* const kLibraryDirectDraw = "ddraw.dll";
const char* const kLibraryDirectSound = "dsound.dll";
const char* const kLibraryShell = "shell32.dll";
const char* const kLibraryShellFolder = "shfolder.dll";
const char* const kMainPak = "main.pak";
const char* const kResourceManifest = "properties\\resources.xml";

// A dialog's yes and no buttons, and the application button ids they become.
constexpr int kDialogYesButton = 1000;
constexpr int kDialogNoButton = 1001;
// Dialog 5 reports its yes button as 2005 and its no button as 3005. Dialog ids have to stay below
// 1000 to keep the two ranges apart: yes in dialog 1000 would give 3000, the same as no in dialog
// 0.
constexpr int kDialogYesOffset = 2000;
constexpr int kDialogNoOffset = 3000;

using SHGetFolderPathFunc = Platform::HRESULT (*)(Platform::HWND, int, Platform::HANDLE, Platform::DWORD,
                                                  char*);

} // namespace

// ---- Construction and destruction ----

VeskAppBase::VeskAppBase()
{
    // Set before anything else, so that code called from the rest of the constructor can already
    // reach the application through the global.
    gVeskApp = this;
    // A failed load leaves a null handle. Init refuses to start without ddraw or dsound, and the
    // destructor frees only the handles that are not null.
    versionModule = Platform::LoadLibraryA(kLibraryVersion);
    ddrawModule = Platform::LoadLibraryA(kLibraryDirectDraw);
    dsoundModule = Platform::LoadLibraryA(kLibraryDirectSound);
    ImageLib::LoadJ2KCodec();

    std::vector<char> modulePath(kModulePathSize, '\0');
    Platform::DWORD pathLength = Platform::GetModuleFileNameA(nullptr, modulePath.data(), kModulePathSize);
    // The call returns 0 on failure, which gives an empty path, and the buffer size when the path
    // was cut off. The minimum keeps the string inside the buffer in either case.
    std::string programPath(modulePath.data(), std::min(pathLength, kModulePathSize));
    productVersion = GetProductVersion(programPath);
    changeDir = GetFileDir(programPath);

    // Init takes timeLoaded again and a demo can replace it, so mConstructionTick keeps this
    // moment for the loading time that the loading thread reports.
    timeLoaded = Platform::GetTickCount();
    mConstructionTick = timeLoaded;
    lastDrawTick = Platform::timeGetTime();
    nextDrawTick = lastDrawTick;

    // Index 200 reads 200, while 256 and above read 255. The lookup therefore saturates, where a
    // plain cast to 8 bits would turn 256 into 0.
    for (int i = 0; i < static_cast<int>(addClampTable.size()); ++i)
        addClampTable[i] = i < kClampTableIdentity ? static_cast<std::uint8_t>(i) : kClampTableMax;

    // These are defaults: SetString overwrites, so a later text under the same key replaces the
    // one given here.
    SetString("DIALOG_BUTTON_OK", u"OK");
    SetString("DIALOG_BUTTON_CANCEL", u"CANCEL");
    SetString("UPDATE_CHECK_TITLE", u"Update Check");
    SetString("UPDATE_CHECK_BODY", u"Checking if there are any updates available for this product ...");
    SetString("UP_TO_DATE_TITLE", u"Up to Date");
    SetString("UP_TO_DATE_BODY", u"There are no updates available for this product at this time.");
    SetString("NEW_VERSION_TITLE", u"New Version");
    SetString("NEW_VERSION_BODY", u"There is an update available for this product.  Would you like to visit "
                                  u"the web site to download it?");

    demoFilePrefix = "veskapp";
    // A relative name for now. FindAppDataFolder puts the application data folder in front of it
    // if it is still relative by then.
    demoFileName = demoFilePrefix + ".dmo";

    // The non-throwing new leaves a null pointer when memory runs out, which is why Init and
    // LoadResourceManifest test the managers before using them.
    widgetManager = new (std::nothrow) WidgetManager(this);
    resourceManager = new (std::nothrow) ResourceManager(this);
    // Last: from here on a crash report has the application's lines.
    CrashReporter::SetApplication(this);
}

VeskAppBase::~VeskAppBase()
{
    // First: a fault from here on is reported without an object that is being taken down.
    CrashReporter::ClearApplication(this);
    Shutdown();
    // The loading thread may still be using the managers, the display and the derived class's
    // data: it has to finish before anything is taken down.
    WaitForLoadingThread();
    StopDecodingAhead();
    // Shutdown joins this thread only when it gets past its early returns. After a join joinable()
    // is false, so the thread is not joined twice.
    if (mCursorThread.joinable())
        mCursorThread.join();

    // Has to come before the display is deleted: the questions depend on the display's
    // acceleration state and on its renderer's error flag.
    ConfirmHardwareAcceleration();
    DeleteOpenDialogs();

    // Pointers are nulled straight after their delete, so code reached by a later step finds null
    // and not a freed object. Deleting null does nothing, so members that were never created need
    // no test.
    delete widgetManager;
    widgetManager = nullptr;
    delete resourceManager;
    resourceManager = nullptr;
    DeleteSharedImages();

    delete mOverlayImage;
    mOverlayImage = nullptr;
    delete mDemoTimeImage;
    mDemoTimeImage = nullptr;
    delete display;
    display = nullptr;
    DestroyWindows();
    delete musicInterface;
    musicInterface = nullptr;
    delete soundManager;
    soundManager = nullptr;

    // If another application object has taken over the global in the meantime, it is left in
    // place.
    if (gVeskApp == this)
        gVeskApp = nullptr;
    // The managers, the display and the sound objects are gone by now and the global no longer
    // points here, so writing the demo must not depend on them.
    WriteDemoFile();

    // The named mutex lasts as long as a handle to it is open. Closing it this late makes a new
    // instance count as a second one until the demo file has been dealt with.
    if (mutexHandle != nullptr)
        Platform::CloseHandle(mutexHandle);
    if (ddrawModule != nullptr)
        Platform::FreeLibrary(ddrawModule);
    if (dsoundModule != nullptr)
        Platform::FreeLibrary(dsoundModule);
    if (versionModule != nullptr)
        Platform::FreeLibrary(versionModule);
}

bool VeskAppBase::AskKeepHardwareAcceleration(const std::string& textKey, const WString& defaultText)
{
    WString caption = StringToWString(brandName) + u" " +
                      GetString("HARDWARE_ACCEL_CONFIRMATION", u"Hardware Acceleration Confirmation");
    WString text = GetString(textKey, defaultText);
    // Only a yes returns true. A box that could not be shown returns 0 and so counts as a no.
    return Platform::MessageBoxW(nullptr, text.c_str(), caption.c_str(),
                                 Platform::MB_YESNO | Platform::MB_ICONQUESTION) == Platform::IDYES;
}

void VeskAppBase::ConfirmHardwareAcceleration()
{
    if (modeChangedByProgram)
    {
        bool stored = false;
        // The return value, not the value read into stored, decides what follows.
        bool is3DStored = RegistryReadBoolean("Is3D", stored);
        // With a stored setting or recommended acceleration nobody is asked and the current state
        // is written. The question is left for acceleration that is on without either. If it is
        // off without either, nothing is written and the check below still runs.
        if (is3DStored || Is3DRecommended())
        {
            RegistryWriteBoolean("Is3D", Is3DAccelerated());
        }
        else if (Is3DAccelerated())
        {
            bool keep = AskKeepHardwareAcceleration(
                "HARDWARE_ACCEL_SWITCHED_ON",
                u"Hardware Acceleration was switched on during this session.\r\nIf this resulted in slower "
                u"performance, it should be switched off.\r\nWould you like to keep Hardware Acceleration "
                u"switched on?");
            display->is3D = keep;
            // After a no the registry is left as it was, without a stored choice, since this
            // branch is reached only when none was found.
            if (keep)
                RegistryWriteBoolean("Is3D", true);
            // The answer covers this run's acceleration: the second question is not asked.
            return;
        }
    }

    // This can overrule the value written above: a run that has just stored true ends with false
    // if the user answers no here. A yes writes nothing.
    if (display != nullptr && display->renderer != nullptr && display->renderer->renderTargetError &&
        !screensaverMode)
    {
        bool keep = AskKeepHardwareAcceleration(
            "HARDWARE_ACCEL_NOT_WORKING",
            u"Hardware Acceleration may not have been working correctly during this session.\r\nIf you "
            u"noticed graphics problems, you may want to turn off Hardware Acceleration.\r\nWould you like "
            u"to "
            u"keep Hardware Acceleration switched on?");
        if (!keep)
            RegistryWriteBoolean("Is3D", false);
    }
}

// ---- Start-up ----

void VeskAppBase::Init()
{
    // Shutdown does its work only on the thread recorded here, so Init has to be called on the
    // thread that will later shut the application down.
    primaryThreadId = Platform::GetCurrentThreadId();
    if (shutdown)
        return;

    if (ddrawModule == nullptr || dsoundModule == nullptr)
    {
        std::string caption = WStringToString(GetString("YOU_NEED_DIRECTX", u"You need DirectX"));
        std::string text = WStringToString(GetString("APP_REQUIRES_DIRECTX", kRequiresDirectXText));
        Platform::MessageBoxA(nullptr, text.c_str(), caption.c_str(),
                              Platform::MB_OK | Platform::MB_ICONERROR);
        // DoExit does not return, so everything below can count on both modules being loaded.
        DoExit(kFatalExitCode);
    }

    PreInitHook();
    LoadSettings();

    if (IsVistaOrLater())
        FindAppDataFolder();

    // Read after the settings, so that an option given on the command line stands over a loaded
    // value. The flag skips this when the command line has been read earlier.
    if (!commandLineRead)
        ReadCommandLine();
    if (screensaverMode)
        singleInstance = false;

    // A hook that returns true has dealt with the folder itself. This comes before main.pak is
    // added because that name is relative.
    if (!ChangeDirHook(changeDir))
        Platform::SetCurrentDirectoryA(changeDir.c_str());

    if (PakInterface* pak = GetPakPtr())
        pak->AddPakFile(kMainPak);

    // One instance at a time: a second one hands over to the first and ends.
    notifyMessage = Platform::RegisterWindowMessageW(StringToWString(productName + "Notify").c_str());
    mutexHandle = Platform::CreateMutexA(nullptr, Platform::TRUE, (productName + "Mutex").c_str());
    // When the mutex already exists the call still returns a valid handle, and only the last error
    // tells the difference. It has to be read before another system call can change it.
    if (mutexHandle != nullptr && Platform::GetLastError() == Platform::ERROR_ALREADY_EXISTS)
        HandleSecondInstance();

    timeLoaded = Platform::GetTickCount();
    GetMersenneTwister().Seed(timeLoaded);

    if (playingDemo)
    {
        std::string error;
        // Reading has to come after the tick is taken and before srand. Taken later, this run's
        // tick would overwrite the recording's.
        if (!ReadDemoFile(error))
        {
            // Cleared before the popup and the exit, so that nothing they run treats this as a
            // playback.
            playingDemo = false;
            Popup(error);
            DoExit(kFatalExitCode);
        }
    }

    // A played-back run has the recording's start tick here, so it draws the same numbers.
    Platform::srand(timeLoaded);
    if (recordingDemo || playingDemo)
        SeedDemoGenerators();

    RegisterWindowClasses();
    MakeHandCursors();

    PreWindowHook();

    if (widgetManager != nullptr)
    {
        Rect<int> area(0, 0, width, height);
        widgetManager->Resize(area, area);
    }

    // A window that does not fit the desktop is shown full screen.
    if (isWindowed && (width >= Platform::GetSystemMetrics(Platform::SM_CXSCREEN) ||
                       height >= Platform::GetSystemMetrics(Platform::SM_CYSCREEN)))
    {
        // An equal size counts as not fitting, because a window's frame needs room as well: 1024 x
        // 768 on a 1024 x 768 desktop goes full screen. The second flag tells this apart from a
        // full screen that was asked for.
        isWindowed = false;
        forcedFullScreen = true;
    }
    if (!isWindowed)
        SetDesktopModeForFullScreen();

    MakeWindow();

    // A sound manager that already exists is kept. A new one takes the main window, so this has to
    // follow MakeWindow; with noSound it gets a null window instead.
    if (soundManager == nullptr)
        soundManager = new (std::nothrow) DSoundManager(noSound ? nullptr : mainWindow, useFmod);
    SetSfxVolume(sfxVolume);
    musicInterface = CreateMusicInterface(invisibleWindow);
    SetMusicVolume(musicVolume);

    if (screensaverMode)
        SetCursor(11);

    PostInitHook();
    initialized = true;
}

void VeskAppBase::FindAppDataFolder()
{
    Platform::HMODULE module = nullptr;
    // The function is looked up at run time, first in shell32.dll and then in shfolder.dll. If
    // neither has it, the application data folder and the demo file name stay as they were.
    auto getFolderPath = reinterpret_cast<SHGetFolderPathFunc>(FindSHGetFolderPath(kLibraryShell, &module));
    if (getFolderPath == nullptr)
        getFolderPath =
            reinterpret_cast<SHGetFolderPathFunc>(FindSHGetFolderPath(kLibraryShellFolder, &module));
    if (getFolderPath == nullptr)
        return;

    char path[Platform::MAX_PATH] = {};
    if (Platform::SUCCEEDED(getFolderPath(nullptr, Platform::CSIDL_APPDATA, nullptr, 0, path)))
    {
        // Stripping the slash first leaves exactly one separator: "C:\Data\" with product "Game"
        // gives "C:\Data\Game\", and with company "Studio" it gives "C:\Data\Studio\Game\".
        std::string folder = RemoveTrailingSlash(path) + "\\";
        if (!companyName.empty())
            folder += companyName + "\\";
        folder += productName;
        SetAppDataFolder(folder + "\\");
        // Writes that were killed (saves, settings, cached sounds, corrections) left their
        // temporary files here or in a folder below.
        Platform::RemoveStaleTemporaryFiles(GetAppDataFolder(), true);

        if (IsRelativeFileName(demoFileName))
            demoFileName = GetAppDataFolder() + demoFileName;
    }
    // Freed only now, because getFolderPath points into this module. A failed folder query comes
    // through here too.
    Platform::FreeLibrary(module);
}

MusicInterface* VeskAppBase::CreateMusicInterface(Platform::HWND window)
{
    // noSound wins over useFmod. The plain base object takes the place of a player, so callers
    // have an object to call even in a silent run.
    if (noSound)
        return new (std::nothrow) MusicInterface();
    if (useFmod)
        return new (std::nothrow) FModMusicInterface();
    return new (std::nothrow) BassMusicInterface(window);
}

// ---- Run and the threads ----

void VeskAppBase::Run()
{
    if (shutdown)
        return;

    StartCursorThread();
    if (autoStartLoadingThread)
        StartLoadingThread();
    ShowMainWindow();

    // Raises the system timer's precision, and has to be matched by timeEndPeriod with the same
    // value once the loop is over.
    Platform::timeBeginPeriod(kTimerResolutionMs);
    Platform::DWORD start = Platform::timeGetTime();
    running = true;
    // Both start at the present tick, so idle time is counted from the start of the run and not
    // from zero.
    lastInputTick = start;
    lastEventTick = start;

    MainLoop();

    ProcessSafeDeleteList();
    running = false;
    // The loading thread has to be finished before the terminate hook runs and the settings are
    // saved.
    WaitForLoadingThread();
    PrintRunStatistics(start);
    Platform::timeEndPeriod(kTimerResolutionMs);
    // Runs before SaveSettings, so that settings the hook changes are still saved.
    PreTerminateHook();
    SaveSettings();
}

void VeskAppBase::PrintRunStatistics(Platform::DWORD runStart)
{
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 is
    // 0x200, or 512 ms.
    Platform::DWORD elapsed = Platform::timeGetTime() - runStart;
    Platform::OutputDebugStringA(
        StrFormat("Seconds       = %g\r\n", elapsed / kMillisecondsPerSecond).c_str());
    Platform::OutputDebugStringA(StrFormat("Sleep Count   = %d\r\n", sleepCount).c_str());
    Platform::OutputDebugStringA(StrFormat("Update Count  = %d\r\n", updateCount).c_str());
    Platform::OutputDebugStringA(StrFormat("Draw Count    = %d\r\n", drawCount.load()).c_str());
    Platform::OutputDebugStringA(StrFormat("Draw Time     = %d\r\n", drawTime).c_str());
    Platform::OutputDebugStringA(StrFormat("Screen Blt    = %d\r\n", lastScreenBltTime).c_str());
    int totalDrawTime = drawTime + lastScreenBltTime;
    // Guards the division below against a run that drew nothing measurable.
    if (totalDrawTime > 0)
    {
        // Widened to 64 bits because the product would overflow an int after about 2.1 million
        // draws. For example, 6000 draws in 60000 ms give 100.
        int averageFps = static_cast<int>(static_cast<long long>(drawCount) * 1000 / totalDrawTime);
        Platform::OutputDebugStringA(StrFormat("Avg FPS       = %d\r\n", averageFps).c_str());
    }
}

void VeskAppBase::StartLoadingThread()
{
    if (loadingThreadStarted)
        return;
    throttleWhileLoading = true;
    // This raises the calling thread, not the new one, so that it stays responsive while the
    // loading thread works.
    Platform::SetThreadPriority(Platform::GetCurrentThread(), Platform::THREAD_PRIORITY_ABOVE_NORMAL);
    // Set before the thread exists, so that a second call returns at once and WaitForLoadingThread
    // knows there is something to wait for.
    loadingThreadStarted = true;
    auto body = [this]() {
        Platform::ThreadFaultGuard faultGuard;
        LoadingThreadProc();
        Platform::OutputDebugStringA(StrFormat("Resource Loading Time: %d\r\n",
                                               static_cast<int>(Platform::GetTickCount() - mConstructionTick))
                                         .c_str());
        // Has to stay the last step: once this is true, a waiting thread goes on to the join and
        // may then take the object down.
        loadingThreadCompleted = true;
    };
    try
    {
        mLoadingThread = std::thread(body);
    }
    catch (const std::system_error&)
    {
        // No thread to be had: load on this thread rather than wait for a load that never runs.
        body();
    }
}

void VeskAppBase::WaitForLoadingThread()
{
    if (!loadingThreadStarted)
        return;
    // The loading thread itself must not wait here, as it would be waiting for its own end.
    if (mLoadingThread.joinable() && mLoadingThread.get_id() == std::this_thread::get_id())
        return;
    while (!loadingThreadCompleted)
        Platform::Sleep(kLoadingWaitStepMs);
    // The flag is raised shortly before the thread really ends, and the join covers that gap. If
    // loading ran on the calling thread, there is nothing to join.
    if (mLoadingThread.joinable())
        mLoadingThread.join();
}

void VeskAppBase::StartCursorThread()
{
    if (cursorThreadRunning)
        return;
    // Set before the thread starts. Set afterwards, it could hide that a short-lived thread had
    // already ended, and Shutdown waits for this flag to turn false.
    cursorThreadRunning = true;
    Platform::SetThreadPriority(Platform::GetCurrentThread(), Platform::THREAD_PRIORITY_ABOVE_NORMAL);
    try
    {
        mCursorThread = std::thread([this]() {
            Platform::ThreadFaultGuard faultGuard;
            CursorThreadProc();
        });
    }
    catch (const std::system_error&)
    {
        // Without the thread the pointer is drawn with the frames only.
        cursorThreadRunning = false;
    }
}

// ---- Shut-down ----

void VeskAppBase::Shutdown()
{
    if (Platform::GetCurrentThreadId() != primaryThreadId)
    {
        // Another thread only leaves a request here; the shut-down work itself is done when the
        // primary thread calls this.
        pendingShutdown = true;
        return;
    }
    // Makes repeated calls harmless, such as the destructor's after an earlier shut-down.
    if (shutdown)
        return;

    exitToTop = true;
    // Raised before the hook and before the wait below, so that both the hook and the cursor
    // thread can see that the application is ending.
    shutdown = true;
    ShutdownHook();
    // Only what the playback key silenced is given back: a playback that never silenced the
    // sound keeps the volumes it has.
    if (playingDemo && mDemoMusicSilenced)
        SetMusicVolume(savedMusicVolume);
    if (playingDemo && mDemoSfxSilenced)
        SetSfxVolume(savedSfxVolume);

    while (cursorThreadRunning)
        Platform::Sleep(kCursorWaitStepMs);
    if (mCursorThread.joinable())
        mCursorThread.join();

    if (musicInterface != nullptr)
        musicInterface->StopAllMusic();
    if (!physicallyWindowed)
        RestoreDesktopDisplayMode();
    HideMainWindow();
    // Without this test, a shut-down before LoadSettings would write defaults over the user's
    // stored settings.
    if (settingsLoaded)
        SaveSettings();
    ImageLib::FreeJ2KCodec();
}

void VeskAppBase::DoExit(int code)
{
    // The run-time's exit takes the static objects down (and writes the leak report of debug
    // builds): the cursor thread, which reads the application, ends first.
    shutdown = true;
    // A thread cannot join itself, so a fatal exit on the cursor thread skips the join.
    if (mCursorThread.joinable() && mCursorThread.get_id() != std::this_thread::get_id())
        mCursorThread.join();
    // As the shutdown flag is already up, a later Shutdown call returns at once: leaving this way
    // does not save the settings.
    std::exit(code);
}

// ---- Resources ----

void VeskAppBase::LoadResourceManifest()
{
    // A missing manager and a manifest that does not parse are both fatal: the error is shown and
    // the program exits.
    if (resourceManager == nullptr || !resourceManager->ParseResourcesFile(kResourceManifest))
        ShowResourceError(true);
}

void VeskAppBase::ShowResourceError(bool doExit)
{
    Popup(resourceManager != nullptr ? resourceManager->GetErrorText() : std::string());
    if (doExit)
        DoExit(kFatalExitCode);
}

// ---- The framework string table ----

WString VeskAppBase::GetString(const std::string& key, const WString& defaultText) const
{
    // Uses find because operator[] would add an empty entry for an unknown key, and then the
    // default text would no longer be returned.
    auto found = stringTable.find(key);
    return found != stringTable.end() ? found->second : defaultText;
}

void VeskAppBase::SetString(const std::string& key, const WString& text)
{
    stringTable[key] = text;
}

// ---- The dialog listener view ----

void VeskAppBase::DialogButtonPress(int dialogId, int buttonId)
{
    if (buttonId == kDialogYesButton)
        ButtonPress(dialogId + kDialogYesOffset);
    else if (buttonId == kDialogNoButton)
        ButtonPress(dialogId + kDialogNoOffset);
}

void VeskAppBase::DialogButtonDepress(int dialogId, int buttonId)
{
    // The same mapping as for the press, so the press and release of one button arrive under one
    // id. Other buttons are ignored.
    if (buttonId == kDialogYesButton)
        ButtonDepress(dialogId + kDialogYesOffset);
    else if (buttonId == kDialogNoButton)
        ButtonDepress(dialogId + kDialogNoOffset);
}

} // namespace Vesk

// The framework's application class: one per process. It owns the run of the program:
// construction with its defaults and texts, start-up (Init), the main loop with its fixed-step
// timing (Run), shut-down, registry settings, the demo state and the framework string table.
// Derived application classes customise it only through its virtual slots.
//
// Threads: the main thread runs Init, Run, every update and every draw. The loading thread runs
// only LoadingThreadProc; the cursor thread only moves the drawn pointer. The fields those
// threads share with the main thread are atomics.
#pragma once

#include "framework/app/DemoFile.h"
#include "framework/files/Buffer.h"
#include "framework/util/Common.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/Rect.h"
#include "graphics/imagefiles/DecodeAhead.h"
#include "graphics/images/SharedImage.h"
#include "platform/system/WinTypes.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Vesk
{

class DDImage;
class DDInterface;
class Dialog;
class Image;
class MemoryImage;
class MusicInterface;
class ResourceManager;
class SoundManager;
class Widget;
class WidgetManager;

// The exit code of every fatal stop of the program (missing libraries, an unreadable demo, a
// broken manifest). Never 0, so that scripts and the crash tools can tell it from a normal end.
inline constexpr int kFatalExitCode = 1;

// The number of cursor numbers that may carry a drawn cursor image.
inline constexpr int kCursorCount = 13;

// Process-wide state read by code that has no other way to reach the application.
class VeskAppBase;
inline VeskAppBase* gVeskApp = nullptr;
// Updating and drawing pause while the user is idle long enough for the screen saver.
inline bool idlePause = false;
// The last presentation failed; every draw retries the recovery first.
inline bool redrawFailed = false;
inline Platform::DWORD lastRecoverTick = 0;

class VeskAppBase : public ButtonListener, public DialogListener
{
public:
    // One input message of the main or the invisible window, queued by the window procedure
    // and handled one per pump step.
    struct QueuedEvent
    {
        Platform::HWND window = nullptr;
        Platform::UINT message = 0;
        Platform::WPARAM wParam = 0;
        Platform::LPARAM lParam = 0;
    };

    // A widget waiting for deletion, with the loop nesting at which it was queued.
    struct SafeDeleteEntry
    {
        int nesting = 0;
        Widget* widget = nullptr;
    };

    VeskAppBase();
    ~VeskAppBase() override;
    VeskAppBase(const VeskAppBase&) = delete;
    VeskAppBase& operator=(const VeskAppBase&) = delete;

    // ---- Virtual slots, in the order of the class's table (the seven button slots come first,
    // from ButtonListener) ----

    // One step of the timed loop: runs the updates that are due, else draws or sleeps.
    // False only when it would have to sleep and allowSleep is false.
    virtual bool ProcessTiming(bool allowSleep);
    // One fixed-period update.
    virtual void Update();
    // The gate in front of every update; runs Update when it lets it through.
    virtual bool ReadyToUpdate();
    // The fractional update between fixed updates of the vsync-locked mode; answers whether the
    // widget tree is dirty.
    virtual bool UpdateF(float fraction);
    virtual void MakeWindow();
    virtual void EnforceCursor();
    virtual void ReInitImages();
    virtual void DropImageDisplayData();
    virtual void DropImageCaches();
    // Called once on the main thread after the loading thread has finished.
    virtual void LoadingThreadCompleted() {}
    // The music player: the silent one without sound, else the FMOD player when useFmod is set
    // and the BASS player on the window otherwise.
    virtual MusicInterface* CreateMusicInterface(Platform::HWND window);
    virtual void PostInitHook() {}
    virtual void ShutdownHook() {}
    virtual void PreTerminateHook() {}
    // The body of the loading thread.
    virtual void LoadingThreadProc() {}
    virtual void SaveSettings();
    virtual void LoadSettings();
    virtual Dialog* NewDialog(int id, bool modal, const WString& header, const WString& lines,
                              const WString& footer, int buttonMode);
    virtual void PreWindowHook() {}
    virtual void BeginPopup();
    virtual void EndPopup();
    virtual int MsgBoxW(const WString& text, const WString& caption, Platform::UINT flags);
    virtual int MsgBox(const std::string& text, const std::string& caption, Platform::UINT flags);
    virtual void PopupW(const WString& text);
    virtual void Popup(const std::string& text);
    virtual void LogScreenSaverError(const std::string& text);
    // Queues the widget for deletion once the loop is back at this nesting or shallower; a held
    // widget no deeper than the nesting its hold began at.
    virtual void SafeDeleteWidget(Widget* widget);
    // A widget that a caller goes on reading across nested loop steps (a dialog waiting for its
    // result) is held: deleted, if it is queued meanwhile, no sooner than the loop is back at
    // the nesting where the hold began. Holds are let go in the reverse order.
    void HoldWidget(Widget* widget);
    void ReleaseWidget(Widget* widget);
    virtual void URLOpenFailed(const std::string& address);
    virtual void URLOpenSucceeded(const std::string& address);
    virtual bool OpenURL(const std::string& address, bool shutdownAfter);
    virtual std::string GetProductVersion(const std::string& path);
    virtual void HandleCrash();
    virtual std::string GetCrashInfoText();
    virtual void AddCrashWebParams(std::map<std::string, std::string>& /*params*/) {}
    // Ends the run. From another thread than the one that ran Init it only asks the main thread
    // to do it at its next ProcessTiming.
    virtual void Shutdown();
    virtual void ReadCommandLine();
    virtual void ParseCommandLine(const std::string& commandLine);
    virtual void HandleCommandLineParam(const std::string& param, const std::string& value);
    virtual void HandleNotifyMessage(Platform::WPARAM wParam, Platform::LPARAM lParam);
    virtual void HandleSecondInstance();
    // Runs the application until shut-down.
    virtual void Run();
    // Start-up; the derived constructor calls it once.
    virtual void Init();
    virtual void PreDisplayHook() {}
    virtual void PostDisplayHook() {}
    // Answers true when the derived class has dealt with the folder itself.
    virtual bool ChangeDirHook(const std::string& /*folder*/) { return false; }
    virtual void PlaySample(int soundId, int pan);
    virtual void PlaySample(int soundId);
    virtual double GetMasterVolume();
    virtual double GetMusicVolume();
    virtual double GetSfxVolume();
    virtual bool IsMuted();
    virtual void SetMasterVolume(double volume);
    virtual void SetMusicVolume(double volume);
    virtual void SetSfxVolume(double volume);
    virtual void Mute(bool autoMute);
    virtual void Unmute(bool autoMute);
    // Loading progress, 0 to 1.
    virtual double GetLoadingThreadProgress();
    virtual DDImage* GetImage(const std::string& fileName, bool commitBits);
    virtual void SwitchScreenMode(bool wantWindowed, bool is3D, bool force);
    virtual void SwitchScreenMode(bool wantWindowed);
    virtual void SwitchScreenMode();
    virtual void SetVideoMemoryDraw(bool videoMemory);
    virtual Dialog* DoDialog(int id, bool modal, const WString& header, const WString& lines,
                             const WString& footer, int buttonMode);
    virtual Dialog* GetDialog(int id);
    virtual void AddDialog(Dialog* dialog);
    virtual void AddDialog(int id, Dialog* dialog);
    virtual bool KillDialog(Dialog* dialog);
    virtual bool KillDialog(int id);
    virtual bool KillDialog(int id, bool removeIt, bool deleteIt);
    virtual int GetDialogCount();
    virtual void ModalOpen() {}
    virtual void ModalClose() {}
    virtual void GotFocus() {}
    virtual void LostFocus() {}
    virtual bool IsAltKeyUsed(Platform::WPARAM key);
    virtual bool DebugKeyDown(int key);
    virtual bool KeyDownHook(int /*key*/, bool /*ctrl*/, bool /*alt*/) { return false; }
    virtual void CloseRequest() {}
    virtual void New3DResultHook() {}
    virtual std::string GetGameCrashInfo() { return std::string(); }
    virtual bool ReservedHook(Platform::DWORD /*a*/, Platform::DWORD /*b*/) { return false; }
    // Draws what changed and presents it; true when a frame was presented.
    virtual bool DrawDirty();
    virtual void PresentScreen(const Rect<int>* rect);
    virtual void PreInitHook() {}
    virtual void MainLoop();
    // One step of the pump; false when the loop is to unwind.
    virtual bool UpdateStep(bool* updated);
    // Pump steps until one of them ran an update; false when the loop is to unwind.
    virtual bool UpdateUntilTick();
    virtual bool AppCanRestore();
    virtual bool OnWindowMessage(Platform::HWND /*window*/, Platform::UINT /*message*/,
                                 Platform::WPARAM /*wParam*/, Platform::LPARAM /*lParam*/)
    {
        return false;
    }

    // The dialog listener view: a dialog's yes and no buttons become the application's
    // buttons dialog id + 2000 and dialog id + 3000.
    void DialogButtonPress(int dialogId, int buttonId) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;

    // ---- Start-up, threads, shut-down ----
    void StartLoadingThread();
    void StartCursorThread();
    // Returns once the loading thread, when started, has completed.
    void WaitForLoadingThread();
    // Ends the process with the code through the C runtime's exit, so that static clean-up
    // (the leak report of debug builds) still runs.
    [[noreturn]] void DoExit(int code);
    // Parses properties\resources.xml; a failure is fatal.
    void LoadResourceManifest();
    void ShowResourceError(bool doExit);
    // Writes the run statistics of a run that started at runStart to the debugger output.
    void PrintRunStatistics(Platform::DWORD runStart);

    // ---- The framework string table ----
    WString GetString(const std::string& key, const WString& defaultText) const;
    void SetString(const std::string& key, const WString& text);

    // ---- Command line and screen-saver mode (VeskAppBaseCommandLine.cpp) ----
    // The demo numbers of the files prefix + number + ".dmo" in the prefix's folder (compared
    // without regard to case), in ascending order, each with the file's name as listed.
    std::map<int, std::string> ListDemoFiles(const std::string& prefix);
    // The highest demo number of the prefix, 0 when there is none. With deleteOldest, when
    // keepCount or more exist, the file of the lowest number is deleted (one file only).
    int FindDemoNumbers(const std::string& prefix, int keepCount, bool deleteOldest);
    // The demo file prefix with the data folder in front when it is relative.
    std::string DemoFilePrefixPath();
    // A name is relative unless it starts with a drive ("C:"), has '\' as its third character
    // or starts with '/', the root of this system.
    static bool IsRelativeFileName(const std::string& name);
    // In screen-saver mode the window procedure hands every message here first: true when it
    // is taken (with its result). Input after the first few pointer moves ends the program.
    bool ScreenSaverFilter(Platform::HWND window, Platform::UINT message, Platform::WPARAM wParam,
                           Platform::LPARAM lParam, Platform::LRESULT* result);

    // ---- Demo playback dialogs (VeskAppBaseDialogs.cpp) ----
    // The markers still ahead in the played demo; a double-clicked one becomes the jump target.
    // Answers the dialog's result: kDialogYes when a marker was chosen, else kDialogNo.
    int ShowMarkerListDialog();
    // The prompt for a time before the demo's end to jump to; the text is kept in the registry
    // value "DemoJumpTime" for the next prompt. Answers kDialogYes when a jump was set.
    int ShowJumpToTimeDialog();
    // Runs a demo playback dialog as a modal box of its own until it is answered or the program
    // stops: live input goes to it (playback ignores live input otherwise) while the game is not
    // updated. The dialog is laid out, added and removed here; it stays the caller's. Answers its
    // result (kDialogNo when it was closed without one).
    int RunDemoDialog(Dialog* dialog);

    // ---- Screenshots, the image dump and the crash's files (VeskAppBaseInfo.cpp) ----
    // Reads a whole file (inside the archives too) into the buffer; false, leaving the buffer
    // as it was, when it does not open.
    bool ReadBufferFromFile(const std::string& fileName, Buffer& buffer);
    void SetCursorImage(int number, Image* image);
    // The drawing surface as "imageN.png" in the data folder's "_screenshots", N one above the
    // highest there. Answers the file written, empty when nothing was.
    std::string TakeScreenshot();
    // Every image in memory as "img%04d.png" with a 64 x 64 thumbnail "thumb%04d.jpg", and
    // "imagelist.html" listing them by memory use, in the data folder's "_dump". Only the
    // dump's own files there are replaced; a "_dump" that is a link or a file is left alone and
    // nothing is written. Answers whether the list was written.
    bool DumpImages();

    // ---- Loop services ----
    // Feeds the time bank with the real time since the last sample.
    void AccumulateElapsedTime();
    // Deletes the queued widgets of this loop nesting and deeper ones.
    void ProcessSafeDeleteList();
    // Forgets the time spent in a message box or a file dialog, so the loop does not catch up.
    void ClearUpdateBacklog();
    bool IsScreenSaver() const { return screensaverMode; }

    // ---- Registry: values under HKEY_CURRENT_USER\SOFTWARE\ + registryKey; a value name
    // holding '\' addresses the subkey before its last '\'. An empty key fails every call. ----
    bool RegistryWrite(const std::string& valueName, Platform::DWORD type, const Platform::BYTE* data,
                       Platform::DWORD length);
    bool RegistryWriteString(const std::string& valueName, const std::string& value);
    bool RegistryWriteInteger(const std::string& valueName, int value);
    bool RegistryWriteBoolean(const std::string& valueName, bool value);
    // length is in/out: the buffer's size in, the value's length out (never more than the
    // buffer when a buffer is given).
    bool RegistryRead(const std::string& valueName, Platform::DWORD* type, Platform::BYTE* data,
                      Platform::DWORD* length);
    bool RegistryReadInteger(const std::string& valueName, int& value);
    bool RegistryReadBoolean(const std::string& valueName, bool& value);
    void RegistryErase(const WString& valueName);
    // Loads the library and looks up its SHGetFolderPathA; the module is handed out for the
    // caller to free, and is null when the function was not found.
    Platform::FARPROC FindSHGetFolderPath(const char* libraryName, Platform::HMODULE* module);

    // ---- Demo records (VeskAppBaseDemo.cpp) ----
    // Recording and playback begin with the first display initialisation: what the program
    // asks of the registry before it is neither recorded nor played back. Only the main thread
    // records and plays back; the outside results of other threads are always live.
    bool DemoRecording() const;
    // Marks the stream as begun (the first display initialisation does it).
    void StartDemoStream();
    // Writes the time step of a new record (filler records first for long gaps).
    void DemoWriteTime();
    // Starts a long record of the command at this update; the caller writes its data.
    void DemoWriteLongCommand(DemoCommand command);
    // Reads the next record header when needed; true when that record is due now.
    bool DemoReadTime();
    // The display settings (windowed flag and refresh rate): recorded at every display
    // (re)initialisation and taken from the recording's first record at start-up.
    void DemoWriteDisplaySettings();
    void DemoReadDisplaySettings();
    // Where a played-back outside result comes from.
    enum class DemoReplay
    {
        kLive,     // not playing, the stream has not begun, or another thread asks
        kNone,     // the recorded input is over (closed by the user, shut down, no more records)
        kRecorded, // the record's header is taken; its data follows in demoBuffer
    };
    // During playback takes the next record for the owner of the command. A record of another
    // command, or one that is not due now, means that the run left the recording: the program
    // stops with "Invalid demo file.".
    DemoReplay DemoReplayFor(DemoCommand command);
    // Passes an outside result through the demo: a recording stores it, a playback replaces
    // it with the recorded one.
    void DemoSyncBuffer(Buffer& buffer);
    void DemoSyncString(std::string& text);
    void DemoSyncBool(bool& value);
    // The crash reporter's upload polls: recorded, and the recorded result played back.
    int DemoSyncUploadPoll(int liveResult);
    // The crash reporter's marker, written right before it takes the recording's bytes.
    void DemoWriteCrashMarker();
    // The bytes of the demo file as it would be written now (header, markers, records).
    std::vector<std::uint8_t> GetDemoFileBytes() const;
    // Feeds back every record due now.
    void PlayDemoRecords();
    // Reads demoFileName for playback; false with the error text.
    bool ReadDemoFile(std::string& error);
    // Installs a record stream for playback after checking it; false when it does not check.
    bool SetDemoStream(const std::vector<std::uint8_t>& stream, int endUpdate);
    // Writes the file when recording (the destructor does it).
    void WriteDemoFile();
    // During playback takes the next record when it is due now and of the command (its data
    // follows in demoBuffer); false, leaving the stream as it is, otherwise.
    bool DemoTakeDueRecord(DemoCommand command);
    // A played demo that cannot go on: "Invalid demo file." and the fatal exit.
    [[noreturn]] void DemoPlaybackFailed();
    // A character typed during playback: the playback keys.
    void DemoPlaybackKey(Platform::WPARAM key);
    // Seeds the random generators of a recorded or played-back run; a derived class seeds its
    // own generators too (after calling this one).
    virtual void SeedDemoGenerators();

    // ---- Window, screen mode and cursor services ----
    // The procedure of both window classes: answers Windows and queues every input message.
    static Platform::LRESULT WindowProc(Platform::HWND window, Platform::UINT message,
                                        Platform::WPARAM wParam, Platform::LPARAM lParam);
    // Handles the oldest queued event; true while more remain. False also while the oldest
    // waits for the next update (a release in the update of its press): the events stay queued.
    bool ProcessQueuedEvent();
    // Recomputes hasFocus from active and minimized and reports a change once.
    void RehupFocus();
    void ClearKeyStates();
    // The video statistics box of the debug keys.
    void ShowVideoStats();
    // (Re)initialises the display; one of its result codes.
    int InitDisplay();
    // The idle check of DrawDirty: pauses updating and drawing while the user is idle long
    // enough for the screen saver.
    void CheckIdlePause();
    // The performance overlays' images, redrawn when due.
    void DrawFPSOverlay();
    void DrawMousePosOverlay();
    void DrawDemoTimeOverlay();
    void SetCursor(int number);
    void EnableCustomCursors(bool enabled);
    // Registers "MainWindow" and "InvisWindow" and makes the invisible window (start-up).
    void RegisterWindowClasses();
    // Destroys both windows and the program's cursors (destructor).
    void DestroyWindows();
    // Makes handCursor and dragCursor (start-up).
    void MakeHandCursors();
    // The system or program cursor that a cursor number shows; null for none.
    Platform::HANDLE CursorFor(int number) const;
    bool Is3DAccelerated() const;
    bool Is3DSupported() const;
    bool Is3DRecommended() const;
    void SetDesktopModeForFullScreen();
    // Window-enumeration callback around the restoring of the desktop's display mode: pass 0
    // notes where each visible, not minimised top-level window is (once per window for the life
    // of the process), pass 1 puts every noted window back there. Always answers TRUE, so the
    // walk covers every window.
    static Platform::BOOL WindowRectProc(Platform::HWND window, Platform::LPARAM pass);
    void Set3DAcceleration(bool is3D, bool reinit);
    // Drops the shared images that nobody holds any more.
    void RemoveUnusedSharedImages();

    // ---- Images in memory and shared images (VeskAppBaseImages.cpp) ----
    // Every memory image registers in its constructors and leaves in its destructor, under the
    // display lock: the loading thread makes images while the main thread walks the set.
    void AddMemoryImage(MemoryImage* image);
    void RemoveMemoryImage(MemoryImage* image);
    // Drops the image's Direct3D texture set, when there is a display.
    void Remove3DData(MemoryImage* image);
    // Starts a new era of texture use on a 3D display (there is none without one: 0). A screen
    // that comes in starts one; once it has taken the place of the last, the textures that no
    // draw used since are the last screen's, which ReleaseTexturesUnusedSince lets go of (the
    // heap gives back the pages they held).
    unsigned StartTextureEra();
    void ReleaseTexturesUnusedSince(unsigned era);
    // The shared entry of (file name, variant), compared without letter case, loaded on first
    // use; *isNew tells whether this call made it. A name that starts with '!' gives an empty
    // display image that the caller sizes and fills.
    virtual SharedImageHandle GetSharedImage(const std::string& fileName, const std::string& variant,
                                             bool* isNew = nullptr);
    // Starts decoding these pictures, in this order, on threads of their own, ahead of the loads
    // that will ask for them (a resource group's pictures while the group loads); GetImage takes
    // each one decoded. Names of images that the program fills are left out.
    void DecodeImagesAhead(std::vector<ImageLib::DecodeAhead::Request> requests);
    // Waits for those threads and drops what no load took.
    void StopDecodingAhead();
    // Deletes every shared image; the destructor runs it before the display goes.
    void DeleteSharedImages();
    // A new display image holding the rectangle of the image (the whole image by default),
    // with its cel layout.
    DDImage* CopyImage(Image* image, const Rect<int>& rect);
    DDImage* CopyImage(Image* image);

    // ---- The clipboard (8-bit text is UTF-8) ----
    void CopyToClipboard(const std::string& text);
    std::string GetClipboard();
    // Upper-cased file name and variant.
    using SharedImageKey = std::pair<std::string, std::string>;
    std::map<SharedImageKey, SharedImage> sharedImages;
    // ---- end of images ----

    // ---- Fields, with their defaults ----
    bool wantsDepthBuffer = false;
    std::string brandName;
    std::string companyName;
    std::string productName = "Product";
    WString title = u"VeskApp";
    std::string registryKey;
    std::string changeDir;
    int preferredX = -1;
    int preferredY = -1;
    int width = 640;
    int height = 480;
    int fullScreenBits = 16;
    double musicVolume = 0.85;
    double sfxVolume = 0.85;
    double savedMusicVolume = 0.0;
    double savedSfxVolume = 0.0;
    bool noSound = false;
    bool useFmod = false;
    bool commandLineRead = false;
    bool acceptWideChars = true;
    Platform::HANDLE mutexHandle = nullptr;
    bool singleInstance = true;
    Platform::UINT notifyMessage = 0;
    // Lets the additive software drawing add two channel values with a clamp at 255 by lookup.
    std::array<std::uint8_t, 512> addClampTable{};
    WidgetManager* widgetManager = nullptr;
    std::map<int, Dialog*> dialogMap;
    std::list<Dialog*> dialogList;
    Platform::DWORD primaryThreadId = 0;
    bool crashed = false;
    std::atomic<bool> shutdown{false};
    bool exitToTop = false;
    bool isWindowed = true;
    bool physicallyWindowed = true;
    bool forcedFullScreen = false;
    bool fullScreenFailed = false;
    bool initialized = false;
    Platform::DWORD timeLoaded = 0;
    Platform::HWND mainWindow = nullptr;
    Platform::HWND invisibleWindow = nullptr;
    bool unicodeWindows = false;
    bool screensaverMode = false;
    bool allowMonitorPowersave = true;
    std::list<QueuedEvent> eventQueue;
    bool popupActive = false;
    bool fullScreenFlip = true;
    bool isTabletPC = false;
    DDInterface* display = nullptr;
    bool videoMemoryDraw = false;
    MusicInterface* musicInterface = nullptr;
    bool settingsLoaded = false;
    std::string productVersion;
    std::array<Image*, kCursorCount> cursorImages{};
    bool urlOpening = false;
    bool shutdownAfterUrl = false;
    std::string url;
    Platform::DWORD urlOpenTick = 0;
    Platform::DWORD lastEventTick = 0;
    Platform::DWORD timerResumeTick = 0;
    int muteCount = 0;
    int autoMuteCount = 0;
    bool fastForwardMuted = false;
    bool autoMuteOnFocus = true;
    std::set<MemoryImage*> memoryImages;
    std::atomic<bool> sharedImagesDirty{false};
    int updatesInRow = 0;
    int updatePeriod = 10;
    bool inDraw = false;
    bool drawSkipped = false;
    bool updatedSinceDraw = true;
    double updateFraction = 0.0;
    double timeBank = 0.0;
    Platform::DWORD lastTimeSample = 0;
    Platform::DWORD lastInputTick = 0;
    int sleepCount = 0;
    std::atomic<int> drawCount{0};
    int updateCount = 0;
    int pumpState = 0;
    int stepNesting = 0;
    double updateMultiplier = 1.0;
    bool paused = false;
    int demoJumpTarget = 0;
    bool demoFastForward = false;
    bool demoRedrawNow = false;
    Platform::DWORD lastDrawTick = 0;
    std::atomic<Platform::DWORD> nextDrawTick{0};
    int stepMode = 0;
    int cursorNumber = 0;
    SoundManager* soundManager = nullptr;
    std::list<SafeDeleteEntry> safeDeleteList;
    std::vector<SafeDeleteEntry> heldWidgets;
    std::atomic<bool> mouseInWindow{false};
    bool running = false;
    bool active = true;
    bool minimized = false;
    bool sizeMinimized = false;
    bool disabled = false;
    bool hasFocus = true;
    int drawTime = 0;
    bool showPerfOverlay = false;
    int perfOverlayMode = 0;
    int lastScreenBltTime = 0;
    bool autoStartLoadingThread = true;
    std::atomic<bool> loadingThreadStarted{false};
    std::atomic<bool> loadingThreadCompleted{false};
    std::atomic<bool> loadingCompletedHandled{false};
    std::atomic<bool> throttleWhileLoading{false};
    std::atomic<bool> pendingShutdown{false};
    std::atomic<bool> cursorThreadRunning{false};
    bool forceDraw = false;
    bool customCursorsEnabled = false;
    // Progress of the loading thread; the loading code sets them.
    std::atomic<int> loadingTaskCount{0};
    std::atomic<int> loadingTasksDone{0};
    bool recordingDemo = false;
    std::atomic<bool> playingDemo{false};
    // A close message was handled: during playback the registry stops consuming records.
    bool closedByUser = false;
    std::string demoFilePrefix = "veskapp";
    std::string demoFileName;
    Buffer demoBuffer;
    // Demo playback and recording state.
    std::atomic<int> demoMouseX{0};
    std::atomic<int> demoMouseY{0};
    int demoEndUpdate = 0;
    int demoNextRecordTime = 0;
    bool demoNeedRecord = true;
    bool demoShortRecord = false;
    int demoCommand = 0;
    int demoRecordCount = 0;
    bool demoLoadingCompleted = false;
    std::list<DemoMarker> demoMarkers;
    // The buffer position of the record header just read, in bits.
    int demoRecordStart = 0;
    bool debugKeysEnabled = false;
    bool allowMaximize = false;
    bool ctrlDown = false;
    bool altDown = false;
    int vsyncRefreshRate = 100;
    bool vsyncUpdates = false;
    bool vsyncBroken = false;
    int vsyncHitCount = 0;
    Platform::DWORD vsyncCheckTick = 0;
    int vsyncCheckUpdates = 0;
    bool paceWindowedDraws = false;
    bool windowedUsesTimer = true;
    bool modeChangedByProgram = false;
    bool autoTest3D = false;
    bool is3DChoiceStored = false;
    // The two cursors of the program's own drawing, made by Init, and the cursor that replaces
    // the system's ones when set.
    Platform::HANDLE handCursor = nullptr;
    Platform::HANDLE dragCursor = nullptr;
    Platform::HANDLE overrideCursor = nullptr;
    // The tick of the last monitor power-off request, which the screen-saver filter reads.
    Platform::DWORD monitorPowerTick = 0;
    // The sound the debug keys acknowledge with (a sound id of the sound manager); -1 for none.
    int debugKeySound = -1;
    int minVideoMemory = 6;
    int recommendedVideoMemory = 14;
    Rect<int> drawOffset;
    std::map<std::string, WString> stringTable;
    ResourceManager* resourceManager = nullptr;

protected:
    // Steps of the Windows-side work that the main window provides.
    void DrainMessageQueue();
    void ShowMainWindow();
    void HideMainWindow();
    // Replaces mainWindow, under the display lock once there is a display.
    void SetMainWindow(Platform::HWND window);
    void RestoreDesktopDisplayMode();
    // The body of the cursor thread, and one look at the pointer of it.
    void CursorThreadProc();
    void PollCursor();

    Platform::HMODULE versionModule = nullptr;
    Platform::HMODULE ddrawModule = nullptr;
    Platform::HMODULE dsoundModule = nullptr;

private:
    void HandleLoadingCompleted();
    // The loading-completed handling, when loading has finished and it has not run yet.
    void HandleFinishedLoading();
    // A step of the timed loop that runs no update (paused, stopped or idle-paused): the pump
    // goes on, a pending draw is made, else the thread sleeps one update period.
    bool HoldWithoutUpdating(bool allowSleep);
    void RunFractionalUpdates(float step, bool countInRow);
    void FindAppDataFolder();
    void ConfirmHardwareAcceleration();
    void DeleteOpenDialogs();
    bool AskKeepHardwareAcceleration(const std::string& textKey, const WString& defaultText);
    void RecordRegistryResult(DemoCommand command, bool result);
    // One record of playback.
    void PlayDemoRecord();
    void RecordActive();
    void RecordMinimized(bool minimizedNow);
    void RecordKey(DemoCommand command, int key);
    // The window was minimised or restored (live, or from the recording).
    void ApplyMinimized(bool nowMinimized);
    // Recording or playback has reached its first display initialisation.
    bool mDemoStreamStarted = false;
    // The playback key silenced the music or the effects; shut-down gives them back.
    bool mDemoMusicSilenced = false;
    bool mDemoSfxSilenced = false;
    // Live input of the player watching a playback is being handled (the playback and debug
    // keys): it must not touch what the widget manager was given from the recording.
    bool mLivePlaybackInput = false;

    Platform::DWORD mConstructionTick = 0;
    Platform::DWORD mLastFastForwardDrawTick = 0;
    std::thread mLoadingThread;
    std::thread mCursorThread;
    // The version-resource functions of "version.dll", looked up on the first query.
    bool mVersionFunctionsLooked = false;
    Platform::FARPROC mGetFileVersionInfoSize = nullptr;
    Platform::FARPROC mGetFileVersionInfo = nullptr;
    Platform::FARPROC mVerQueryValue = nullptr;
    // Whether the screen-saver log was started in this run (the first line empties it).
    bool mScreenSaverLogStarted = false;
    // The screen-saver filter's state: closing once set stays set; the pointer position and
    // the pointer moves since it was taken.
    bool mSaverClosing = false;
    bool mSaverPointerTaken = false;
    Platform::POINT mSaverPointer;
    int mSaverMoves = 0;
    // The queueing step of the window procedure.
    Platform::LRESULT QueueWindowEvent(Platform::HWND window, Platform::UINT message, Platform::WPARAM wParam,
                                       Platform::LPARAM lParam);
    void RecordMouse(int x, int y);
    void HandleMouseEvent(const QueuedEvent& event);
    void PointerTest();
    // Whether the event at the front of the queue waits for the next update: a button's
    // release that came in the same update as a press (a tap), while updates run.
    bool HoldsReleaseForUpdate(const QueuedEvent& event) const;
    // The update in which the last press was handed to the widgets.
    int mLastPressUpdate = -1;
    // Shared images whose file is being read by one thread while another asks for them.
    std::mutex mSharedLoadMutex;
    std::condition_variable mSharedLoadDone;
    std::set<SharedImageKey> mSharedImagesLoading;
    // Pictures of the group being loaded, decoded ahead of their loads.
    ImageLib::DecodeAhead mPicturesAhead;
    // The performance overlays' state.
    bool mResetFrameRate = true;
    int mOverlayFrames = 0;
    int mOverlayFrameRate = 0;
    Platform::DWORD mLastDemoTimeTick = 0;
    MemoryImage* mOverlayImage = nullptr;
    MemoryImage* mDemoTimeImage = nullptr;
    // The idle check's state.
    Platform::DWORD mLastIdleCheckTick = 0;
    Platform::DWORD mLastScreenSaverReadTick = 0;
    bool mScreenSaverRead = false;
    bool mScreenSaverActive = false;
    Platform::DWORD mIdleLimitMs = 0;
};

} // namespace Vesk

// LayoutEditorHook: the program's side of the optional outside layout editor, a library
// "LayoutEditor.dll" that is loaded from the program's own folder when it is there. While the
// editor runs, the game stands still in a window and the editor is handed the layout
// corrections by address, to show and change them; when it stops, the corrections are written
// back to properties\corrections.xml. F4 starts and stops it. Without the library nothing here
// does anything visible, except that F4 still puts the game into a window.
//
// The application (VeskAppBase) owns the hook and calls it from its F4 handling, from every
// update step and from its screen-mode switch. Main thread only.
#pragma once

#include "engine/app/LayoutCorrection.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"
#include "platform/system/WinTypes.h"

#include <list>
#include <map>

class VeskAppBase;

// The library the hook loads, and the file of the corrections.
inline constexpr const char* kLayoutEditorLibrary = "LayoutEditor.dll";
inline constexpr const char16_t* kCorrectionsFolder = u"properties\\";
inline constexpr const char16_t* kCorrectionsFileName = u"corrections.xml";

class LayoutEditorHook
{
public:
    // The editor's entry points, all with the C calling convention.
    using StartFunction = void (*)(Platform::HWND mainWindow);
    using CorrectionFunction = void (*)(LayoutCorrection* correction);
    using LevelInfoFunction = void (*)(int levelInfo);
    // Non-zero in the low byte while the editor runs.
    using IsStartedFunction = int (*)();
    using PlainFunction = void (*)();

    // The answers of QueryStarted.
    static constexpr int kNoStatus = -1; // the library has no IsStarted
    static constexpr int kStopped = 0;
    static constexpr int kRunning = 1;

    explicit LayoutEditorHook(VeskAppBase* app);
    // Unloads, when the application has not done so already.
    ~LayoutEditorHook();
    LayoutEditorHook(const LayoutEditorHook&) = delete;
    LayoutEditorHook& operator=(const LayoutEditorHook&) = delete;

    // Loads the library (when it is there) and its entry points. The corrections are read when
    // they are first needed: the user's data folder and the working folder are settled only once
    // the application has started up, after its construction.
    void Load();
    // Stops a running editor and writes the corrections (or writes unsaved ones), frees the
    // library and the table. The record addresses handed to the editor stay valid until here.
    void Unload();
    // Starts the editor and hands it every correction, in the order of their lower-cased names.
    void StartEditor(VeskAppBase* app);
    // Asks the editor whether it runs: kRunning, kStopped, or kNoStatus without IsStarted.
    int QueryStarted();
    // Writes the corrections when they are not saved. After a write that failed, the automatic
    // triggers of the update step wait for the next start, F4, screen-mode switch or exit,
    // rather than trying again at every update.
    void SaveIfUnsaved(bool automatic);

    // Fills the table from the corrections file (the one in the application-data folder, else
    // the one the game came with), once: later calls keep the table, whose records the editor
    // may hold.
    void ReadCorrections();
    // Writes every correction (read first when they were not) to the corrections file in the
    // application-data folder, as a
    // whole or not at all, tells the application and marks them saved. False, with a line of
    // debugger output, when the file could not be written; they then stay unsaved.
    bool WriteCorrections();
    // The file both of the above use first: in the application-data folder.
    static String CorrectionsPath();

    VeskAppBase* application;
    Platform::HMODULE library = nullptr;
    bool correctionsSaved = true;
    StartFunction start = nullptr;
    CorrectionFunction addCorrection = nullptr;
    CorrectionFunction setCorrectionVisible = nullptr;
    LevelInfoFunction setLevelInfo = nullptr;
    IsStartedFunction isStarted = nullptr;
    PlainFunction stop = nullptr;
    PlainFunction doEvents = nullptr;
    // The names the records point to. A list, so that no copy ever moves.
    std::list<String> nameCopies;
    // By lower-cased name, in code-unit order.
    std::map<String, gc<LayoutCorrection>> corrections;
    int levelInfo = 0;

private:
    bool mUnloaded = false;
    bool mWriteFailed = false;
    bool mCorrectionsRead = false;
};

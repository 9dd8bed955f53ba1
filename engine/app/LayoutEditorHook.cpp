// The layout editor hook: the library, starting and stopping the editor, and when the
// corrections are written.
#include "engine/app/LayoutEditorHook.h"

#include "engine/app/VeskAppBase.h"
#include "platform/libraries/Library.h"

LayoutEditorHook::LayoutEditorHook(VeskAppBase* app) : application(app)
{
    Load();
}

LayoutEditorHook::~LayoutEditorHook()
{
    Unload();
}

namespace
{

// A name the library does not export gives null, so each entry point is optional and is tested
// before it is called. Nothing checks the signature: Function has to match the export.
template <class Function> Function Lookup(Platform::HMODULE library, const char* name)
{
    return reinterpret_cast<Function>(Platform::GetProcAddress(library, name));
}

} // namespace

void LayoutEditorHook::Load()
{
    nameCopies.clear();
    corrections.clear();
    levelInfo = 0;
    // Looked for beside the program only, never in the working folder.
    library = Platform::LoadLibraryA(kLayoutEditorLibrary);
    if (library != nullptr)
    {
        start = Lookup<StartFunction>(library, "Start");
        addCorrection = Lookup<CorrectionFunction>(library, "AddCorrection");
        setCorrectionVisible = Lookup<CorrectionFunction>(library, "SetCorrectionVisible");
        setLevelInfo = Lookup<LevelInfoFunction>(library, "SetLevelInfo");
        isStarted = Lookup<IsStartedFunction>(library, "IsStarted");
        stop = Lookup<PlainFunction>(library, "Stop");
        doEvents = Lookup<PlainFunction>(library, "DoEvents");
    }
    mCorrectionsRead = false;
    // Stays true until StartEditor clears it, so SaveIfUnsaved writes nothing for a hook that has
    // started no editor.
    correctionsSaved = true;
    mUnloaded = false;
}

int LayoutEditorHook::QueryStarted()
{
    if (isStarted == nullptr)
        return kNoStatus;
    // A result of 0x100 therefore counts as stopped and 0x101 as running.
    return (isStarted() & 0xFF) != 0 ? kRunning : kStopped;
}

void LayoutEditorHook::SaveIfUnsaved(bool automatic)
{
    if (correctionsSaved || (automatic && mWriteFailed))
        return;
    WriteCorrections();
}

void LayoutEditorHook::StartEditor(VeskAppBase* app)
{
    application = app;
    mWriteFailed = false;
    ReadCorrections();
    if (start != nullptr)
    {
        application->OnLayoutEditorStart();
        start(application->mainWindow);
        if (addCorrection != nullptr)
        {
            for (auto& [key, record] : corrections)
                addCorrection(record.Get());
        }
        if (setCorrectionVisible != nullptr)
        {
            // A second pass, so that the editor has been given every record before it is told to
            // show one.
            for (auto& [key, record] : corrections)
                if (record->visible)
                    setCorrectionVisible(record.Get());
        }
        if (setLevelInfo != nullptr)
            setLevelInfo(levelInfo);
    }
    // Cleared even though nothing has changed yet. If the editor stops by itself, the next update
    // step finds kStopped and this flag makes it write the table.
    correctionsSaved = false;
}

void LayoutEditorHook::Unload()
{
    if (mUnloaded)
        return;
    mUnloaded = true;
    // The editor is asked while its library is still loaded. Without IsStarted the answer is
    // kNoStatus and nothing is written.
    switch (QueryStarted())
    {
    case kRunning:
        if (stop != nullptr)
        {
            stop();
            WriteCorrections();
        }
        break;
    case kStopped:
        SaveIfUnsaved(false);
        break;
    default:
        break;
    }
    if (library != nullptr)
        Platform::FreeLibrary(library);
    // The pointers led into the freed library. With them null, QueryStarted answers kNoStatus and
    // callers skip their calls.
    library = nullptr;
    start = nullptr;
    addCorrection = nullptr;
    setCorrectionVisible = nullptr;
    setLevelInfo = nullptr;
    isStarted = nullptr;
    stop = nullptr;
    doEvents = nullptr;
    // Cleared only after the write above, which needs the records and the names they point to.
    corrections.clear();
    nameCopies.clear();
    mCorrectionsRead = false;
}

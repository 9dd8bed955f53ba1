// In-game dialogs held by id, Windows message boxes that work in full screen, the fatal-error
// popup, and the screen-saver log that replaces every box in screen-saver mode.
#include "framework/app/VeskAppBase.h"

#include "platform/system/Clock.h"
#include "platform/files/Files.h"
#include "platform/window/MessageBox.h"

#include <cstdio>
#include <ctime>

namespace Vesk
{

namespace
{
const char* const kScreenSaverLog = "ScrError.txt";
} // namespace

Dialog* VeskAppBase::NewDialog(int /*id*/, bool /*modal*/, const WString& /*header*/,
                               const WString& /*lines*/, const WString& /*footer*/, int /*buttonMode*/)
{
    // Dialogs are widgets of the dialog class; without it none can be made.
    return nullptr;
}

Dialog* VeskAppBase::DoDialog(int id, bool modal, const WString& header, const WString& lines,
                              const WString& footer, int buttonMode)
{
    KillDialog(id);
    Dialog* dialog = NewDialog(id, modal, header, lines, footer, buttonMode);
    if (dialog != nullptr)
        AddDialog(id, dialog);
    return dialog;
}

Dialog* VeskAppBase::GetDialog(int id)
{
    auto found = dialogMap.find(id);
    return found != dialogMap.end() ? found->second : nullptr;
}

void VeskAppBase::AddDialog(Dialog* /*dialog*/)
{
    // A dialog is added under its own id, which the dialog class keeps.
}

void VeskAppBase::AddDialog(int /*id*/, Dialog* /*dialog*/)
{
    // Laying out and adding a dialog to the widget tree needs the dialog class.
}

bool VeskAppBase::KillDialog(Dialog* /*dialog*/)
{
    return false;
}

bool VeskAppBase::KillDialog(int id)
{
    return KillDialog(id, true, true);
}

bool VeskAppBase::KillDialog(int id, bool /*removeIt*/, bool /*deleteIt*/)
{
    auto found = dialogMap.find(id);
    if (found == dialogMap.end())
        return false;
    Dialog* dialog = found->second;
    for (auto entry = dialogList.begin(); entry != dialogList.end(); ++entry)
    {
        if (*entry == dialog)
        {
            dialogList.erase(entry);
            break;
        }
    }
    dialogMap.erase(found);
    // Taking the dialog out of the widget tree and deleting it needs the dialog class.
    return true;
}

int VeskAppBase::GetDialogCount()
{
    return static_cast<int>(dialogMap.size());
}

void VeskAppBase::DeleteOpenDialogs()
{
    dialogMap.clear();
    dialogList.clear();
}

void VeskAppBase::BeginPopup()
{
    // In windowed mode a Windows box is visible as it is; full screen needs the display to flip
    // to the system surface.
}

void VeskAppBase::EndPopup()
{
    if (!physicallyWindowed)
        popupActive = false;
    // The time the box was up is not caught up, and keys pressed before it are forgotten.
    ClearUpdateBacklog();
    ClearKeyStates();
}

int VeskAppBase::MsgBox(const std::string& text, const std::string& caption, Platform::UINT flags)
{
    if (screensaverMode)
    {
        LogScreenSaverError(text);
        return Platform::IDOK;
    }
    BeginPopup();
    int result = Platform::MessageBoxA(mainWindow, text.c_str(), caption.c_str(), flags);
    EndPopup();
    return result;
}

int VeskAppBase::MsgBoxW(const WString& text, const WString& caption, Platform::UINT flags)
{
    if (screensaverMode)
    {
        LogScreenSaverError(WStringToString(text));
        return Platform::IDOK;
    }
    BeginPopup();
    int result = Platform::MessageBoxW(mainWindow, text.c_str(), caption.c_str(), flags);
    EndPopup();
    return result;
}

void VeskAppBase::Popup(const std::string& text)
{
    if (screensaverMode)
    {
        LogScreenSaverError(text);
        return;
    }
    BeginPopup();
    if (!shutdown)
    {
        std::string caption = WStringToString(GetString("FATAL_ERROR", u"FATAL ERROR"));
        Platform::MessageBoxA(mainWindow, text.c_str(), caption.c_str(), Platform::MB_ICONERROR);
    }
    EndPopup();
}

void VeskAppBase::PopupW(const WString& text)
{
    if (screensaverMode)
    {
        LogScreenSaverError(WStringToString(text));
        return;
    }
    BeginPopup();
    if (!shutdown)
    {
        WString caption = GetString("FATAL_ERROR", u"FATAL ERROR");
        Platform::MessageBoxW(mainWindow, text.c_str(), caption.c_str(), Platform::MB_ICONERROR);
    }
    EndPopup();
}

void VeskAppBase::LogScreenSaverError(const std::string& text)
{
    // The first line of a run empties the log; later lines are appended.
    std::FILE* log = Platform::OpenFile(kScreenSaverLog, mScreenSaverLogStarted ? "a+" : "w");
    mScreenSaverLogStarted = true;
    if (log == nullptr)
        return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char clock[16];
    std::strftime(clock, sizeof(clock), "%H:%M:%S", &local);
    std::fprintf(log, "%s %s %u\n", text.c_str(), clock, static_cast<unsigned>(Platform::GetTickCount()));
    std::fclose(log);
}

} // namespace Vesk

// In-game dialogs held by id, Windows message boxes that work in full screen, the fatal-error
// popup, the screen-saver log that replaces every box in screen-saver mode, and the two boxes
// of demo playback.
#include "framework/app/VeskAppBase.h"

#include "framework/app/DemoDialogs.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/display/DDInterface.h"
#include "platform/files/Files.h"
#include "platform/registry/Registry.h"
#include "platform/system/Clock.h"
#include "platform/window/MessageBox.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <list>
#include <memory>
#include <new>
#include <vector>

namespace Vesk
{

namespace
{
const char* const kScreenSaverLog = "ScrError.txt";
} // namespace

Dialog* VeskAppBase::NewDialog(int id, bool modal, const WString& header, const WString& lines,
                               const WString& footer, int buttonMode)
{
    Dialog* dialog = new (std::nothrow) Dialog(id, modal, header, lines, footer, buttonMode);
    if (dialog != nullptr)
        dialog->dialogListener = this;
    return dialog;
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

void VeskAppBase::AddDialog(Dialog* dialog)
{
    if (dialog != nullptr)
        AddDialog(dialog->id, dialog);
}

void VeskAppBase::AddDialog(int id, Dialog* dialog)
{
    if (dialog == nullptr)
        return;
    KillDialog(id);
    // A dialog that was given no size takes half the screen's width, centred, a fifth down.
    if (dialog->width == 0)
    {
        const int dialogWidth = width / 2;
        const int dialogHeight = dialog->GetPreferredHeight(dialogWidth);
        dialog->Resize((width - dialogWidth) / 2, height / 5, dialogWidth, dialogHeight);
    }
    dialogMap[id] = dialog;
    dialogList.push_back(dialog);
    if (widgetManager == nullptr)
        return;
    widgetManager->AddWidget(dialog);
    if (dialog->IsModal())
    {
        widgetManager->AddBaseModal(dialog);
        ModalOpen();
    }
}

bool VeskAppBase::KillDialog(Dialog* dialog)
{
    return dialog != nullptr && KillDialog(dialog->id);
}

bool VeskAppBase::KillDialog(int id)
{
    return KillDialog(id, true, true);
}

bool VeskAppBase::KillDialog(int id, bool removeIt, bool deleteIt)
{
    auto found = dialogMap.find(id);
    if (found == dialogMap.end())
        return false;
    Dialog* dialog = found->second;
    auto listed = std::find(dialogList.begin(), dialogList.end(), dialog);
    if (listed != dialogList.end())
        dialogList.erase(listed);
    dialogMap.erase(found);

    if (widgetManager != nullptr && (removeIt || deleteIt))
        widgetManager->RemoveWidget(dialog);
    if (dialog->IsModal())
    {
        // The hook still sees the dialog on the modal stack.
        ModalClose();
        if (widgetManager != nullptr)
            widgetManager->RemoveBaseModal(dialog);
    }
    // The dialog may be killed from its own button handler: it lives on until the update ends.
    if (deleteIt)
        SafeDeleteWidget(dialog);
    return true;
}

int VeskAppBase::GetDialogCount()
{
    return static_cast<int>(dialogMap.size());
}

void VeskAppBase::DeleteOpenDialogs()
{
    // The loop has ended: nothing can be inside a dialog's handler any more.
    for (auto& [id, dialog] : dialogMap)
    {
        if (widgetManager != nullptr)
            widgetManager->RemoveWidget(dialog);
        delete dialog;
    }
    dialogMap.clear();
    dialogList.clear();
    // Dialogs killed after the loop ended are still waiting for their deletion.
    ProcessSafeDeleteList();
}

void VeskAppBase::BeginPopup()
{
    // In windowed mode a box is visible as it is; full screen shows the system's surface for it.
    if (physicallyWindowed || display == nullptr || display->directDraw7 == nullptr)
        return;
    display->directDraw7->FlipToGDISurface();
    popupActive = true;
}

void VeskAppBase::EndPopup()
{
    if (!physicallyWindowed)
        popupActive = false;
    // The time the box was up is not caught up, and keys pressed before it are forgotten.
    ClearUpdateBacklog();
    ClearKeyStates();
    // A button held when the box came up was released in it, where nobody saw.
    if (widgetManager != nullptr && widgetManager->downButtons != 0)
    {
        widgetManager->SendPendingMouseUps();
        Platform::ReleaseCapture();
    }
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

// ---- The boxes of demo playback ----

namespace Vesk
{

namespace
{

const char* const kDemoJumpTimeValue = "DemoJumpTime";
// The longest stored jump text that is read back, and the longest one that is used.
constexpr Platform::DWORD kJumpTextReadBytes = 1000;
constexpr std::size_t kJumpTextMaxChars = 500;
constexpr long long kMillisecondsPerSecond = 1000;

bool IsDialogInput(Platform::UINT message)
{
    return (message >= Platform::WM_MOUSEMOVE && message <= Platform::WM_MBUTTONUP) ||
           message == Platform::WM_MOUSEWHEEL || message == Platform::WM_KEYDOWN ||
           message == Platform::WM_KEYUP || message == Platform::WM_SYSKEYDOWN ||
           message == Platform::WM_SYSKEYUP || message == Platform::WM_CHAR;
}

} // namespace

int VeskAppBase::ShowMarkerListDialog()
{
    std::vector<MarkerListDialog::Entry> entries;
    for (const DemoMarker& marker : demoMarkers)
    {
        if (marker.updateCount <= updateCount)
            continue;
        const long long secondsLeft = static_cast<long long>(demoEndUpdate - marker.updateCount) *
                                      updatePeriod / kMillisecondsPerSecond;
        entries.push_back({DemoMarkerLabel(marker.name, secondsLeft), marker.updateCount});
    }
    std::unique_ptr<MarkerListDialog> dialog(new (std::nothrow) MarkerListDialog(entries));
    if (dialog == nullptr)
        return kDialogNo;
    if (RunDemoDialog(dialog.get()) != kDialogYes || dialog->chosenUpdateCount <= updateCount)
        return kDialogNo;
    demoJumpTarget = dialog->chosenUpdateCount;
    return kDialogYes;
}

int VeskAppBase::ShowJumpToTimeDialog()
{
    // The registry is read and written directly: the box exists only while a demo plays, and
    // what it keeps belongs to no recording.
    const std::string keyPath = "SOFTWARE\\" + RemoveTrailingSlash(registryKey);
    WString lastText;
    Platform::HKEY key = nullptr;
    if (!registryKey.empty() && Platform::RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0,
                                                        Platform::KEY_READ | Platform::KEY_WRITE, &key) ==
                                    static_cast<Platform::LONG>(Platform::ERROR_SUCCESS))
    {
        char stored[kJumpTextReadBytes] = {};
        Platform::DWORD size = sizeof(stored);
        Platform::DWORD type = 0;
        if (Platform::RegQueryValueExA(key, kDemoJumpTimeValue, nullptr, &type,
                                       reinterpret_cast<Platform::BYTE*>(stored),
                                       &size) == static_cast<Platform::LONG>(Platform::ERROR_SUCCESS) &&
            type == Platform::REG_SZ)
            lastText = StringToWString(
                std::string(stored, strnlen(stored, std::min<std::size_t>(size, sizeof(stored)))));
        Platform::RegCloseKey(key);
    }

    std::unique_ptr<JumpToTimeDialog> dialog(new (std::nothrow) JumpToTimeDialog(lastText));
    if (dialog == nullptr || RunDemoDialog(dialog.get()) != kDialogYes)
        return kDialogNo;

    const WString text = dialog->edit->text.substr(0, kJumpTextMaxChars);
    if (!registryKey.empty() && Platform::RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0,
                                                        Platform::KEY_READ | Platform::KEY_WRITE, &key) ==
                                    static_cast<Platform::LONG>(Platform::ERROR_SUCCESS))
    {
        const std::string stored = WStringToString(text);
        Platform::RegSetValueExA(key, kDemoJumpTimeValue, 0, Platform::REG_SZ,
                                 reinterpret_cast<const Platform::BYTE*>(stored.c_str()),
                                 static_cast<Platform::DWORD>(stored.size() + 1));
        Platform::RegCloseKey(key);
    }
    // The time is counted back from the demo's end; "0" is one second before it.
    const long long updatesBack =
        (DemoJumpSeconds(text) + 1) * kMillisecondsPerSecond / std::max(updatePeriod, 1);
    demoJumpTarget =
        static_cast<int>(std::clamp(demoEndUpdate - updatesBack, 0LL, static_cast<long long>(INT_MAX)));
    return kDialogYes;
}

int VeskAppBase::RunDemoDialog(Dialog* dialog)
{
    if (dialog == nullptr || widgetManager == nullptr)
        return kDialogNo;
    dialog->dialogListener = nullptr;
    const int dialogWidth = width / 2;
    dialog->Resize((width - dialogWidth) / 2, height / 5, dialogWidth,
                   dialog->GetPreferredHeight(dialogWidth));
    widgetManager->AddWidget(dialog);
    widgetManager->AddBaseModal(dialog);

    // Like a system box, the dialog runs its own loop: no update of the game, and nothing of the
    // played demo is consumed. Live input goes to the dialog; every other event waits for the
    // application, in its order.
    std::list<QueuedEvent> waiting;
    while (!shutdown && dialog->result == kDialogNoResult && dialog->widgetManager != nullptr)
    {
        DrainMessageQueue();
        while (!eventQueue.empty() && dialog->result == kDialogNoResult)
        {
            const QueuedEvent event = eventQueue.front();
            eventQueue.pop_front();
            if (event.message == Platform::WM_CLOSE)
            {
                waiting.push_back(event);
                dialog->result = kDialogNo;
            }
            else if (!IsDialogInput(event.message))
            {
                if (event.message != Platform::WM_TIMER)
                    waiting.push_back(event);
            }
            else if (event.message == Platform::WM_KEYDOWN && event.wParam == Platform::VK_ESCAPE)
            {
                dialog->ButtonDepress(kDialogNo);
            }
            else if (event.message == Platform::WM_KEYDOWN && event.wParam == Platform::VK_RETURN)
            {
                dialog->ButtonDepress(kDialogYes);
            }
            else if (event.message == Platform::WM_KEYDOWN || event.message == Platform::WM_SYSKEYDOWN)
            {
                widgetManager->KeyDown(static_cast<int>(event.wParam));
            }
            else if (event.message == Platform::WM_KEYUP || event.message == Platform::WM_SYSKEYUP)
            {
                widgetManager->KeyUp(static_cast<int>(event.wParam));
            }
            else if (event.message == Platform::WM_CHAR)
            {
                widgetManager->KeyChar(static_cast<char16_t>(event.wParam));
            }
            else if (event.message == Platform::WM_MOUSEWHEEL)
            {
                widgetManager->MouseWheel(Platform::GET_WHEEL_DELTA_WPARAM(event.wParam) /
                                          Platform::WHEEL_DELTA);
            }
            else
            {
                HandleMouseEvent(event);
            }
        }
        if (dialog->result != kDialogNoResult)
            break;
        DrawDirty();
        Platform::Sleep(static_cast<Platform::DWORD>(std::max(updatePeriod, 1)));
    }

    widgetManager->RemoveBaseModal(dialog);
    widgetManager->RemoveWidget(dialog);
    eventQueue.splice(eventQueue.begin(), waiting);
    widgetManager->MarkAllDirty();
    // The time the box was up is not caught up.
    ClearUpdateBacklog();
    return dialog->result == kDialogNoResult ? kDialogNo : dialog->result;
}

} // namespace Vesk

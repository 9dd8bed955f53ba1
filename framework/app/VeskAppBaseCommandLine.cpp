// The command line, the numbered demo files, the single instance's notification and the
// screen-saver mode's message filter.
#include "framework/app/VeskAppBase.h"

#include "platform/crash/Exceptions.h"
#include "platform/files/Files.h"
#include "platform/system/Clock.h"
#include "platform/system/CommandLine.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <iterator>

namespace Vesk
{

using namespace Platform;

namespace
{

// "-recnum" without a count keeps this many recorded demos.
constexpr int kDefaultKeptDemos = 5;
// The pointer moves a screen saver lets pass before it closes: the first ones come from the
// window appearing under a still pointer.
constexpr int kScreenSaverMovesAllowed = 4;
// Waking the monitor moves the pointer and changes the focus; that is not the user.
constexpr DWORD kMonitorWakeMs = 1000;

const char* const kDemoExtension = ".dmo";

// A decimal integer; anything that is no number reads as 0. Out of range values are clamped.
int ReadNumber(const std::string& text)
{
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        i = 1;
    if (i == text.size())
        return 0;
    long long value = 0;
    for (; i < text.size(); ++i)
    {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return 0;
        if (value <= INT_MAX)
            value = value * 10 + (text[i] - '0');
    }
    value = negative ? -value : value;
    return static_cast<int>(value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value);
}

// The folder part of a prefix, with its last separator; empty for a bare name.
std::string FolderOf(const std::string& prefix)
{
    const std::size_t separator = prefix.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : prefix.substr(0, separator + 1);
}

} // namespace

// ---- Reading the command line ----

void VeskAppBase::ReadCommandLine()
{
    const char* raw = GetCommandLineA();
    const std::string line = raw != nullptr ? raw : "";
    // The program's name ends at its closing quote, or at the first blank; the parameters
    // start after the first blank that follows it.
    std::size_t nameEnd = 0;
    if (!line.empty() && line[0] == '"')
        nameEnd = line.find('"', 1);
    std::string parameters;
    if (nameEnd != std::string::npos)
    {
        const std::size_t blank = line.find(' ', nameEnd);
        if (blank != std::string::npos)
            parameters = line.substr(blank + 1);
    }
    commandLineRead = true;
    ParseCommandLine(parameters);
}

void VeskAppBase::ParseCommandLine(const std::string& commandLine)
{
    std::string param;
    std::string value;
    bool inQuotes = false;
    bool inValue = false;
    auto endPair = [&]() {
        if (!param.empty())
            HandleCommandLineParam(param, value);
        param.clear();
        value.clear();
        inValue = false;
    };
    for (char c : commandLine)
    {
        if (c == '"')
        {
            inQuotes = !inQuotes;
            if (!inQuotes)
                endPair();
        }
        else if (c == ' ' && !inQuotes)
        {
            endPair();
        }
        else if (c == '=')
        {
            inValue = true;
        }
        else
        {
            (inValue ? value : param) += c;
        }
    }
    endPair();
}

void VeskAppBase::HandleCommandLineParam(const std::string& param, const std::string& value)
{
    if (param == "-play")
    {
        playingDemo = true;
        recordingDemo = false;
    }
    else if (param == "-record")
    {
        recordingDemo = true;
        playingDemo = false;
    }
    else if (param == "-recnum")
    {
        int keep = ReadNumber(value);
        if (keep <= 0)
            keep = kDefaultKeptDemos;
        const std::string prefix = DemoFilePrefixPath();
        const int highest = FindDemoNumbers(prefix, keep, true);
        demoFileName = prefix + StrFormat("%d", highest + 1) + kDemoExtension;
        recordingDemo = true;
        playingDemo = false;
    }
    else if (param == "-playnum")
    {
        // 1 is the newest recorded demo, 2 the one before it, among the files that exist.
        const int back = std::max(ReadNumber(value) - 1, 0);
        const std::string prefix = DemoFilePrefixPath();
        const std::map<int, std::string> demos = ListDemoFiles(prefix);
        if (back >= static_cast<int>(demos.size()))
        {
            PopupW(GetString("DEMO_FILE_NOT_FOUND", u"Demo file not found: ") +
                   StringToWString(StrFormat("%s*%s, number %d of %d", Platform::ResolvePath(prefix).c_str(),
                                             kDemoExtension, back + 1, static_cast<int>(demos.size()))));
            DoExit(kFatalExitCode);
        }
        auto chosen = demos.rbegin();
        std::advance(chosen, back);
        demoFileName = FolderOf(prefix) + chosen->second;
        playingDemo = true;
        recordingDemo = false;
    }
    else if (param == "-demofile")
    {
        demoFileName = IsRelativeFileName(value) ? GetAppDataFolder() + value : value;
    }
    else if (param == "-crash")
    {
        // An unhandled access violation on purpose, so that the crash reporter can be tried.
        Platform::RaiseAccessViolation();
    }
    else if (param == "-screensaver")
    {
        screensaverMode = true;
    }
    else if (param == "-changedir")
    {
        changeDir = value;
    }
    else
    {
        PopupW(GetString("INVALID_COMMANDLINE_PARAM", u"Invalid command line parameter: ") +
               StringToWString(param));
        DoExit(kFatalExitCode);
    }
}

// ---- Numbered demo files ----

bool VeskAppBase::IsRelativeFileName(const std::string& name)
{
    if (!name.empty() && name[0] == '/')
        return false;
    return name.size() < 2 || (name[1] != ':' && (name.size() < 3 || name[2] != '\\'));
}

std::string VeskAppBase::DemoFilePrefixPath()
{
    return IsRelativeFileName(demoFilePrefix) ? GetAppDataFolder() + demoFilePrefix : demoFilePrefix;
}

std::map<int, std::string> VeskAppBase::ListDemoFiles(const std::string& prefix)
{
    std::map<int, std::string> demos;
    const std::string stem = prefix.substr(FolderOf(prefix).size());
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((prefix + "*" + kDemoExtension).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return demos;
    do
    {
        if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
            continue;
        const int number = NumberInFileName(entry.cFileName, stem, kDemoExtension);
        if (number >= 0)
            demos.emplace(number, entry.cFileName);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return demos;
}

int VeskAppBase::FindDemoNumbers(const std::string& prefix, int keepCount, bool deleteOldest)
{
    const std::map<int, std::string> demos = ListDemoFiles(prefix);
    if (demos.empty())
        return 0;
    if (deleteOldest && static_cast<int>(demos.size()) > keepCount - 1)
        DeleteFileA((FolderOf(prefix) + demos.begin()->second).c_str());
    return demos.rbegin()->first;
}

// ---- The single instance ----

void VeskAppBase::HandleSecondInstance()
{
    if (!singleInstance)
        return;
    // The first instance comes to the front; this one has nothing more to do.
    if (notifyMessage != 0)
        PostMessageW(HWND_BROADCAST, notifyMessage, 0, 0);
    DoExit(0);
}

void VeskAppBase::HandleNotifyMessage(WPARAM wParam, LPARAM /*lParam*/)
{
    // Only the plain notification of a second instance; other values are nobody's of ours.
    if (wParam != 0 || mainWindow == nullptr)
        return;
    WINDOWPLACEMENT placement;
    if (GetWindowPlacement(mainWindow, &placement) && placement.showCmd == SW_SHOWMINIMIZED)
        ShowWindow(mainWindow, SW_RESTORE);
    SetForegroundWindow(mainWindow);
}

// ---- Screen-saver mode ----

bool VeskAppBase::ScreenSaverFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (mSaverClosing)
        return false;
    bool wakeUpMessage = false;
    switch (message)
    {
    case WM_CREATE:
        if (!mSaverPointerTaken)
        {
            mSaverPointerTaken = true;
            GetCursorPos(&mSaverPointer);
        }
        return false;
    case WM_SYSCOMMAND: {
        const WPARAM command = wParam & kSysCommandMask;
        if (command == SC_CLOSE || command == SC_NEXTWINDOW || command == SC_PREVWINDOW ||
            command == SC_SCREENSAVE)
        {
            *result = 0;
            return true;
        }
        return false;
    }
    case WM_MOUSEMOVE: {
        POINT pointer{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window, &pointer);
        if (!mSaverPointerTaken || pointer.x != mSaverPointer.x || pointer.y != mSaverPointer.y)
        {
            if (mSaverPointerTaken)
                ++mSaverMoves;
            mSaverPointerTaken = true;
            mSaverPointer = pointer;
        }
        if (mSaverMoves < kScreenSaverMovesAllowed)
        {
            *result = 0;
            return true;
        }
        wakeUpMessage = true;
        break;
    }
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        if (wParam != 0)
            return false;
        wakeUpMessage = true;
        break;
    case WM_CLOSE:
        wakeUpMessage = true;
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        break;
    default:
        return false;
    }

    if (window != mainWindow)
        return false;
    if (wakeUpMessage && monitorPowerTick != 0 && GetTickCount() - monitorPowerTick < kMonitorWakeMs)
        return false;
    // The screen saver's end: the close goes through the queue like the user's own.
    mSaverClosing = true;
    PostMessageW(window, WM_CLOSE, 0, 0);
    return false;
}

} // namespace Vesk

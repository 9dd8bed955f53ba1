// The product version of a file, opening addresses in the browser, and the crash information.
#include "framework/app/VeskAppBase.h"

#include "platform/system/Clock.h"
#include "platform/libraries/Library.h"

#include <vector>

namespace Vesk
{

namespace
{

using GetFileVersionInfoSizeFunc = Platform::DWORD (*)(const char*, Platform::DWORD*);
using GetFileVersionInfoFunc = Platform::BOOL (*)(const char*, Platform::DWORD, Platform::DWORD, void*);
using VerQueryValueFunc = Platform::BOOL (*)(const void*, const char*, void**, Platform::UINT*);

// The product version in the US English string tables, Unicode and Western code pages.
const char* const kProductVersionUnicode = "\\StringFileInfo\\040904B0\\ProductVersion";
const char* const kProductVersionWestern = "\\StringFileInfo\\040904E4\\ProductVersion";

constexpr Platform::DWORD kSecondsPerHour = 3600;
constexpr Platform::DWORD kSecondsPerMinute = 60;
constexpr Platform::DWORD kMillisecondsPerSecond = 1000;

} // namespace

std::string VeskAppBase::GetProductVersion(const std::string& path)
{
    if (!mVersionFunctionsLooked)
    {
        mVersionFunctionsLooked = true;
        if (versionModule != nullptr)
        {
            mGetFileVersionInfoSize = Platform::GetProcAddress(versionModule, "GetFileVersionInfoSizeA");
            mGetFileVersionInfo = Platform::GetProcAddress(versionModule, "GetFileVersionInfoA");
            mVerQueryValue = Platform::GetProcAddress(versionModule, "VerQueryValueA");
        }
    }
    if (mGetFileVersionInfoSize == nullptr || mGetFileVersionInfo == nullptr || mVerQueryValue == nullptr)
        return std::string();

    auto getSize = reinterpret_cast<GetFileVersionInfoSizeFunc>(mGetFileVersionInfoSize);
    auto getInfo = reinterpret_cast<GetFileVersionInfoFunc>(mGetFileVersionInfo);
    auto queryValue = reinterpret_cast<VerQueryValueFunc>(mVerQueryValue);

    Platform::DWORD handle = 0;
    Platform::DWORD size = getSize(path.c_str(), &handle);
    if (size == 0)
        return std::string();
    std::vector<char> block(size);
    if (!getInfo(path.c_str(), 0, size, block.data()))
        return std::string();
    for (const char* query : {kProductVersionUnicode, kProductVersionWestern})
    {
        void* text = nullptr;
        Platform::UINT length = 0;
        if (queryValue(block.data(), query, &text, &length) && text != nullptr)
            return std::string(static_cast<const char*>(text));
    }
    return std::string();
}

bool VeskAppBase::OpenURL(const std::string& address, bool shutdownAfter)
{
    if (urlOpening && url == address)
        return true;
    shutdownAfterUrl = shutdownAfter;
    urlOpening = true;
    url = address;
    urlOpenTick = Platform::GetTickCount();
    // Handing the address to the desktop's browser is the shell's part; without it the attempt
    // fails at once.
    URLOpenFailed(address);
    return false;
}

void VeskAppBase::URLOpenFailed(const std::string& /*address*/)
{
    urlOpening = false;
}

void VeskAppBase::URLOpenSucceeded(const std::string& /*address*/)
{
    urlOpening = false;
    if (shutdownAfterUrl)
        Shutdown();
}

void VeskAppBase::HandleCrash()
{
    SetMusicVolume(0.0);
    HideMainWindow();
    crashed = true;
    EnforceCursor();
}

std::string VeskAppBase::GetCrashInfoText()
{
    Platform::DWORD seconds = (Platform::GetTickCount() - timeLoaded) / kMillisecondsPerSecond;
    std::string text;
    text += "Product: " + productName + "\r\n";
    text += "Version: " + productVersion + "\r\n";
    text += StrFormat("Time Loaded: %02u:%02u:%02u\r\n", seconds / kSecondsPerHour,
                      (seconds / kSecondsPerMinute) % kSecondsPerMinute, seconds % kSecondsPerMinute);
    text += std::string("Fullscreen: ") + (isWindowed ? "No" : "Yes") + "\r\n";
    text += StrFormat("Primary ThreadId: %X\r\n", static_cast<unsigned>(primaryThreadId));
    return text;
}

} // namespace Vesk

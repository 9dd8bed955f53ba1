// The crash reporter's window step, and the report server's setting it offers sending to.
#include "crashreport/CrashReporter.h"
#include "crashreport/CrashWindow.h"

#include "platform/registry/Registry.h"

#include <cstdio>

namespace
{

// Reads the report server's host from the current user's registry settings, and runs the crash
// window on a finished report. LoadServerHost leaves ServerHost empty unless a valid host is
// stored, and ShowCrashWindow tests that same member to decide whether the window offers sending,
// so the host has to be loaded before the window is shown.
constexpr const char* kSettingsKey = "Software\\CrashReporter";
constexpr const char* kServerHostValue = "ServerHost";
constexpr Platform::DWORD kMaxHostBytes = 1024;

} // namespace

void CrashReporter::LoadServerHost()
{
    ServerHost.clear();
    Platform::HKEY key = nullptr;
    const auto success = static_cast<Platform::LONG>(Platform::ERROR_SUCCESS);
    if (Platform::RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, Platform::KEY_QUERY_VALUE, &key) !=
        success)
        return;
    char value[kMaxHostBytes] = {};
    Platform::DWORD size = sizeof value;
    Platform::DWORD type = 0;
    const bool read =
        Platform::RegQueryValueExA(key, kServerHostValue, nullptr, &type,
                                   reinterpret_cast<Platform::BYTE*>(value), &size) == success &&
        type == Platform::REG_SZ;
    Platform::RegCloseKey(key);
    if (!read)
        return;
    // The size may count the string's closing NUL, which is dropped: six bytes holding "a.b:1" and
    // its NUL give a host of five characters.
    const std::string host(value, size > 0 && value[size - 1] == '\0' ? size - 1 : size);
    if (host.empty())
        return;
    if (!IsValidServerHost(host))
    {
        std::fprintf(stderr,
                     "The report server setting is not a host name or address with a port; nothing will be "
                     "sent.\n");
        return;
    }
    ServerHost = host;
}

void CrashReporter::ShowCrashWindow(const std::string& report, const std::string& title)
{
    errorTitle = title;
    errorText = report;
    // With no fault set, the window runs as if the program had no application, and no attachment
    // is read.
    const bool hasApplication = fault != nullptr && fault->hasApplication;
    CrashWindowApp window(report, IsValidServerHost(ServerHost), hasApplication);
    window.Init();
    if (hasApplication)
        ReadAttachment(window);
    window.MakeWidgets();
    window.RunWindow();
}

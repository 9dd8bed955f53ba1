// Registry values under the application's key, with the demo pass-through that lets a
// recorded run replay every registry answer; the framework's own settings; and the small
// services of the loop and start-up (loading progress, update backlog, folder lookup).
#include "framework/app/VeskAppBase.h"

#include "platform/system/Clock.h"
#include "platform/libraries/Library.h"
#include "platform/registry/Registry.h"

#include <algorithm>

namespace Vesk
{

namespace
{

// Volumes are stored in hundredths.
constexpr double kVolumeScale = 100.0;
constexpr int kMinStoredVolume = 0;
constexpr int kMaxStoredVolume = 100;

const char* const kShGetFolderPathName = "SHGetFolderPathA";

// The key path and the value name of a registry value: a name holding '\' addresses the
// subkey before its last '\'.
void SplitValuePath(const std::string& registryKey, const std::string& name, std::string& keyPath,
                    std::string& valueName)
{
    keyPath = "SOFTWARE\\" + RemoveTrailingSlash(registryKey);
    std::size_t lastSlash = name.rfind('\\');
    if (lastSlash == std::string::npos)
    {
        valueName = name;
        return;
    }
    keyPath += "\\" + name.substr(0, lastSlash);
    valueName = name.substr(lastSlash + 1);
}

} // namespace

void VeskAppBase::RecordRegistryResult(DemoCommand command, bool result)
{
    DemoWriteLongCommand(command);
    demoBuffer.WriteNumBits(result ? 1 : 0, kDemoFlagBits);
}

bool VeskAppBase::RegistryWrite(const std::string& name, Platform::DWORD type, const Platform::BYTE* data,
                                Platform::DWORD length)
{
    if (registryKey.empty())
        return false;

    if (playingDemo)
    {
        // The recorded answer stands in for the write; nothing is written, also where the
        // recording has no answer (before it began, after its input is over).
        if (DemoReplayFor(kDemoRegistryWrite) != DemoReplay::kRecorded)
            return true;
        return demoBuffer.ReadNumBits(kDemoFlagBits, false) != 0;
    }

    std::string keyPath;
    std::string valueName;
    SplitValuePath(registryKey, name, keyPath, valueName);

    Platform::HKEY key = nullptr;
    if (Platform::RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, Platform::KEY_WRITE, &key) !=
        static_cast<Platform::LONG>(Platform::ERROR_SUCCESS))
    {
        char emptyClass[] = "";
        Platform::DWORD disposition = 0;
        if (Platform::RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, emptyClass,
                                      Platform::REG_OPTION_NON_VOLATILE, Platform::KEY_ALL_ACCESS, nullptr,
                                      &key,
                                      &disposition) != static_cast<Platform::LONG>(Platform::ERROR_SUCCESS))
        {
            if (DemoRecording())
                RecordRegistryResult(kDemoRegistryWrite, false);
            return false;
        }
    }

    bool written = Platform::RegSetValueExA(key, valueName.c_str(), 0, type, data, length) ==
                   static_cast<Platform::LONG>(Platform::ERROR_SUCCESS);
    Platform::RegCloseKey(key);
    if (DemoRecording())
        RecordRegistryResult(kDemoRegistryWrite, written);
    return written;
}

bool VeskAppBase::RegistryWriteString(const std::string& name, const std::string& value)
{
    return RegistryWrite(name, Platform::REG_SZ, reinterpret_cast<const Platform::BYTE*>(value.data()),
                         static_cast<Platform::DWORD>(value.size()));
}

bool VeskAppBase::RegistryWriteInteger(const std::string& name, int value)
{
    auto stored = static_cast<Platform::DWORD>(value);
    return RegistryWrite(name, Platform::REG_DWORD, reinterpret_cast<const Platform::BYTE*>(&stored),
                         sizeof(stored));
}

bool VeskAppBase::RegistryWriteBoolean(const std::string& name, bool value)
{
    return RegistryWriteInteger(name, value ? 1 : 0);
}

bool VeskAppBase::RegistryRead(const std::string& name, Platform::DWORD* type, Platform::BYTE* data,
                               Platform::DWORD* length)
{
    if (registryKey.empty())
        return false;

    Platform::DWORD localType = 0;
    Platform::DWORD localLength = 0;
    if (type == nullptr)
        type = &localType;
    if (length == nullptr)
        length = &localLength;

    const DemoReplay replay = playingDemo ? DemoReplayFor(kDemoRegistryRead) : DemoReplay::kLive;
    if (replay == DemoReplay::kNone)
        return false;
    if (replay == DemoReplay::kRecorded)
    {
        if (demoBuffer.ReadNumBits(kDemoFlagBits, false) == 0)
            return false;
        auto recordedType = static_cast<Platform::DWORD>(demoBuffer.ReadLong());
        auto recordedLength = static_cast<Platform::DWORD>(demoBuffer.ReadLong());
        // The recorded bytes are always consumed, so the stream stays in step; only as many as
        // the caller's buffer holds are copied, and the length handed back says so.
        const Platform::DWORD capacity = data != nullptr ? *length : 0;
        for (Platform::DWORD i = 0; i < recordedLength && !demoBuffer.ReadOverrun(); ++i)
        {
            Platform::BYTE b = demoBuffer.ReadByte();
            if (i < capacity)
                data[i] = b;
        }
        if (demoBuffer.ReadOverrun())
            return false;
        *type = recordedType;
        *length = data != nullptr ? std::min(recordedLength, capacity) : recordedLength;
        return true;
    }

    std::string keyPath;
    std::string valueName;
    SplitValuePath(registryKey, name, keyPath, valueName);

    Platform::HKEY key = nullptr;
    if (Platform::RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, Platform::KEY_READ, &key) ==
        static_cast<Platform::LONG>(Platform::ERROR_SUCCESS))
    {
        if (Platform::RegQueryValueExA(key, valueName.c_str(), nullptr, type, data, length) ==
            static_cast<Platform::LONG>(Platform::ERROR_SUCCESS))
        {
            if (DemoRecording())
            {
                RecordRegistryResult(kDemoRegistryRead, true);
                demoBuffer.WriteLong(static_cast<std::int32_t>(*type));
                demoBuffer.WriteLong(static_cast<std::int32_t>(*length));
                // A size query has no bytes to keep: zeros hold their place in the stream.
                for (Platform::DWORD i = 0; i < *length; ++i)
                    demoBuffer.WriteByte(data != nullptr ? data[i] : 0);
            }
            Platform::RegCloseKey(key);
            return true;
        }
        Platform::RegCloseKey(key);
    }

    if (DemoRecording())
        RecordRegistryResult(kDemoRegistryRead, false);
    return false;
}

bool VeskAppBase::RegistryReadInteger(const std::string& name, int& value)
{
    Platform::DWORD type = 0;
    Platform::DWORD stored = 0;
    Platform::DWORD length = sizeof(stored);
    if (!RegistryRead(name, &type, reinterpret_cast<Platform::BYTE*>(&stored), &length))
        return false;
    if (type != Platform::REG_DWORD || length != sizeof(stored))
        return false;
    value = static_cast<int>(stored);
    return true;
}

bool VeskAppBase::RegistryReadBoolean(const std::string& name, bool& value)
{
    int stored = 0;
    if (!RegistryReadInteger(name, stored))
        return false;
    value = stored != 0;
    return true;
}

void VeskAppBase::RegistryErase(const WString& name)
{
    // A played-back run leaves the registry as it found it.
    if (registryKey.empty() || playingDemo)
        return;

    std::string keyPath;
    std::string valueName;
    SplitValuePath(registryKey, WStringToString(name), keyPath, valueName);

    Platform::HKEY key = nullptr;
    if (Platform::RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, Platform::KEY_WRITE, &key) ==
        static_cast<Platform::LONG>(Platform::ERROR_SUCCESS))
    {
        Platform::RegDeleteValueA(key, valueName.c_str());
        Platform::RegCloseKey(key);
    }
}

// ---- The framework's settings ----

void VeskAppBase::SaveSettings()
{
    RegistryWriteInteger("MusicVolume", static_cast<int>(musicVolume * kVolumeScale));
    RegistryWriteInteger("SfxVolume", static_cast<int>(sfxVolume * kVolumeScale));
    RegistryWriteInteger("Muted", muteCount - autoMuteCount > 0 ? 1 : 0);
    RegistryWriteInteger("ScreenMode", isWindowed ? 0 : 1);
    RegistryWriteInteger("PreferredX", preferredX);
    RegistryWriteInteger("PreferredY", preferredY);
    RegistryWriteInteger("CustomCursors", customCursorsEnabled ? 1 : 0);
    RegistryWriteInteger("InProgress", 0);
    RegistryWriteBoolean("WaitForVSync", paceWindowedDraws);
}

void VeskAppBase::LoadSettings()
{
    settingsLoaded = true;
    registryKey = WStringToString(GetString("RegistryKey", StringToWString(registryKey)));
    if (registryKey.empty())
        return;

    int value = 0;
    // A stored volume outside 0..100 (a hand-edited or damaged store) is taken at its limit.
    if (RegistryReadInteger("MusicVolume", value))
        musicVolume = std::clamp(value, kMinStoredVolume, kMaxStoredVolume) / kVolumeScale;
    if (RegistryReadInteger("SfxVolume", value))
        sfxVolume = std::clamp(value, kMinStoredVolume, kMaxStoredVolume) / kVolumeScale;
    // Only whether the user had muted is stored.
    if (RegistryReadInteger("Muted", value))
        muteCount = std::clamp(value, 0, 1);
    if (RegistryReadInteger("ScreenMode", value))
        isWindowed = value == 0;
    if (RegistryReadInteger("PreferredX", value))
        preferredX = value;
    if (RegistryReadInteger("PreferredY", value))
        preferredY = value;
    if (RegistryReadInteger("CustomCursors", value))
        EnableCustomCursors(value != 0);
    bool flag = false;
    if (RegistryReadBoolean("WaitForVSync", flag))
        paceWindowedDraws = flag;
    // Nothing uses the value, but the read takes its place in a recorded demo like every other.
    RegistryReadInteger("InProgress", value);

    // A run that ends normally writes 0 again, so a 1 found at the next start means the last
    // run ended without it.
    if (!screensaverMode)
        RegistryWriteInteger("InProgress", 1);
}

// ---- Loop and start-up services ----

double VeskAppBase::GetLoadingThreadProgress()
{
    if (loadingCompletedHandled)
        return 1.0;
    int total = loadingTaskCount;
    if (!loadingThreadStarted || total <= 0)
        return 0.0;
    return std::clamp(static_cast<double>(loadingTasksDone) / total, 0.0, 1.0);
}

void VeskAppBase::ClearUpdateBacklog()
{
    timeBank = 0.0;
    lastTimeSample = Platform::timeGetTime();
}

bool VeskAppBase::AppCanRestore()
{
    return !disabled;
}

Platform::FARPROC VeskAppBase::FindSHGetFolderPath(const char* libraryName, Platform::HMODULE* module)
{
    *module = nullptr;
    Platform::HMODULE library = Platform::LoadLibraryA(libraryName);
    if (library == nullptr)
        return nullptr;
    Platform::FARPROC function = Platform::GetProcAddress(library, kShGetFolderPathName);
    if (function == nullptr)
    {
        Platform::FreeLibrary(library);
        return nullptr;
    }
    *module = library;
    return function;
}

} // namespace Vesk

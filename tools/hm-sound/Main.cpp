// hm-sound: plays sound effects through the game's own sound manager and mixer on the audio
// device, one after the other, each to its end.
//   hm-sound play NAME...
// NAME is loaded as the game loads sound effects: without an extension it finds the first of
// the cached copy, ".wav", ".ogg" and ".au" (a decoded ".ogg" or ".au" is cached under the data
// folder as the game caches it); with one, that file is read as what it names. Run in the game's
// folder, it adds "main.pak" and "data.pak" as the game does, so the set's sounds are found.
#include "framework/files/PakInterface.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/SoundInstance.h"
#include "framework/util/Common.h"
#include "platform/files/Files.h"
#include "platform/system/Clock.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr Platform::DWORD kPollMs = 10;
constexpr unsigned int kSoundId = 0;

int Usage()
{
    std::fprintf(stderr, "usage: hm-sound play NAME...\n");
    return kExitUsage;
}

// The loader for a name with its extension given; null for a name the game loads by itself.
bool (Vesk::DSoundManager::*LoaderFor(const std::string& name))(unsigned int, const std::string&)
{
    const std::string lower = Vesk::StringToLower(name);
    auto endsWith = [&lower](const char* extension) {
        const std::size_t n = std::strlen(extension);
        return lower.size() > n && lower.compare(lower.size() - n, n, extension) == 0;
    };
    if (endsWith(".wav"))
        return &Vesk::DSoundManager::LoadWAVSound;
    if (endsWith(".ogg") || endsWith(".oga"))
        return &Vesk::DSoundManager::LoadOGGSound;
    if (endsWith(".au"))
        return &Vesk::DSoundManager::LoadAUSound;
    return nullptr;
}

int Play(int count, char** names)
{
    for (const char* archive : {"main.pak", "data.pak"})
        if (Platform::GetFileAttributesA(archive) != Platform::INVALID_FILE_ATTRIBUTES &&
            !GetPakPtr()->AddPakFile(archive))
            std::fprintf(stderr, "hm-sound: %s: %s\n", archive, GetPakPtr()->GetErrorText().c_str());
    // The sound stand-in only keeps the window it is given; this program has none to show.
    Vesk::DSoundManager manager(reinterpret_cast<Platform::HWND>(std::uintptr_t(1)), false);
    if (!manager.Initialized())
    {
        std::fprintf(stderr, "hm-sound: no audio output\n");
        return kExitFailed;
    }
    int result = kExitOk;
    for (int i = 0; i < count; ++i)
    {
        const std::string name = names[i];
        auto loader = LoaderFor(name);
        const bool loaded =
            loader != nullptr ? (manager.*loader)(kSoundId, name) : manager.LoadSound(kSoundId, name);
        Vesk::SoundInstance* instance = loaded ? manager.GetSoundInstance(kSoundId) : nullptr;
        if (instance == nullptr)
        {
            std::fprintf(stderr, "hm-sound: '%s' is missing or is not a sound it can play\n", name.c_str());
            result = kExitFailed;
            continue;
        }
        instance->Play(false, false);
        while (instance->IsPlaying())
            Platform::Sleep(kPollMs);
        instance->Release();
        manager.ReleaseSound(kSoundId);
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || std::strcmp(argv[1], "play") != 0)
        return Usage();
    return Play(argc - 2, argv + 2);
}

// The body shared by the sound file fuzz targets: the input is written as a file and loaded by
// one of the effect manager's loaders on a device whose mix is pulled by hand; a sound that
// loads is played to its end, so a sound that claims more data than it holds shows at once.
#pragma once

#include "framework/sound/DSoundManager.h"
#include "framework/sound/SoundInstance.h"
#include "platform/audio/Mixer.h"
#include "platform/system/Threads.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

inline int FuzzSoundLoader(bool (Vesk::DSoundManager::*load)(unsigned int, const std::string&),
                           const char* extension, const std::uint8_t* data, std::size_t size)
{
    static Vesk::DSoundManager* manager = [] {
        Platform::SetAudioPullMode(true);
        return new Vesk::DSoundManager(reinterpret_cast<Platform::HWND>(std::uintptr_t(1)), false);
    }();
    static const std::string path =
        "/tmp/hm-fuzz-" + std::to_string(Platform::GetCurrentProcessId()) + extension;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    if ((manager->*load)(0, path))
    {
        if (Vesk::SoundInstance* instance = manager->GetSoundInstance(0))
        {
            instance->AdjustPitch(-7);
            instance->Play(false, false);
            std::vector<std::int16_t> frames(2 * Platform::kMixerDeviceFrames);
            for (int pass = 0; pass < 64 && instance->IsPlaying(); ++pass)
                Platform::PullMixedFrames(frames.data(), Platform::kMixerDeviceFrames);
            instance->Release();
        }
        manager->ReleaseSound(0);
    }
    return 0;
}

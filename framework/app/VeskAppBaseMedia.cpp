// Images, sound effects and the music and effects volumes with their mute count.
#include "framework/app/VeskAppBase.h"

#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundInstance.h"
#include "framework/sound/SoundManager.h"

namespace Vesk
{

DDImage* VeskAppBase::GetImage(const std::string& /*fileName*/, bool /*commitBits*/)
{
    // Image files become display images through the image loaders.
    return nullptr;
}

void VeskAppBase::PlaySample(int soundId, int pan)
{
    if (soundManager == nullptr)
        return;
    SoundInstance* instance = soundManager->GetSoundInstance(static_cast<unsigned int>(soundId));
    if (instance == nullptr)
        return;
    instance->SetBasePan(pan);
    instance->Play(false, true);
}

void VeskAppBase::PlaySample(int soundId)
{
    if (soundManager == nullptr)
        return;
    SoundInstance* instance = soundManager->GetSoundInstance(static_cast<unsigned int>(soundId));
    if (instance != nullptr)
        instance->Play(false, true);
}

double VeskAppBase::GetMasterVolume()
{
    return soundManager != nullptr ? soundManager->GetMasterVolume() : 0.0;
}

double VeskAppBase::GetMusicVolume()
{
    return musicVolume;
}

double VeskAppBase::GetSfxVolume()
{
    return sfxVolume;
}

bool VeskAppBase::IsMuted()
{
    return muteCount > 0;
}

void VeskAppBase::SetMasterVolume(double volume)
{
    sfxVolume = volume;
    if (soundManager != nullptr)
        soundManager->SetMasterVolume(volume);
}

void VeskAppBase::SetMusicVolume(double volume)
{
    musicVolume = volume;
    if (musicInterface != nullptr)
        musicInterface->SetVolume(muteCount > 0 ? 0.0 : volume);
}

void VeskAppBase::SetSfxVolume(double volume)
{
    sfxVolume = volume;
    if (soundManager != nullptr)
        soundManager->SetVolume(muteCount > 0 ? 0.0 : volume);
}

void VeskAppBase::Mute(bool autoMute)
{
    ++muteCount;
    if (autoMute)
        ++autoMuteCount;
    SetMusicVolume(musicVolume);
    SetSfxVolume(sfxVolume);
}

void VeskAppBase::Unmute(bool autoMute)
{
    if (muteCount > 0)
    {
        --muteCount;
        if (autoMute)
            --autoMuteCount;
    }
    SetMusicVolume(musicVolume);
    SetSfxVolume(sfxVolume);
}

} // namespace Vesk

// The music player over BASS (".\bass.dll"): streams (".wav", ".ogg", ".mp3") and music modules
// (every other extension), each song on its own BASS channel with the fades of SongFade.
// Without the library every registration fails and the player is silent.
#pragma once

#include "framework/sound/MusicInterface.h"
#include "framework/sound/SongFade.h"
#include "platform/system/WinTypes.h"

#include <cstdint>
#include <map>

namespace Vesk
{

struct BASS_INSTANCE;

struct BassMusicInfo
{
    std::uint32_t musicHandle = 0;
    std::uint32_t streamHandle = 0;
    SongFade fade;

    // The channel the song plays on.
    std::uint32_t Handle() const { return musicHandle != 0 ? musicHandle : streamHandle; }
};

class BassMusicInterface : public MusicInterface
{
public:
    explicit BassMusicInterface(Platform::HWND window);
    ~BassMusicInterface() override;

    bool LoadMusic(int songId, const std::string& fileName) override;
    void PlayMusic(int songId, int offset, bool noLoop) override;
    void StopMusic(int songId) override;
    void PauseMusic(int songId) override;
    void ResumeMusic(int songId) override;
    void StopAllMusic() override;
    void UnloadMusic(int songId) override;
    void UnloadAllMusic() override;
    void PauseAllMusic() override;
    void ResumeAllMusic() override;
    void FadeIn(int songId, int offset, double speed, bool noLoop) override;
    void FadeOut(int songId, bool stopWhenSilent, double speed) override;
    void FadeOutAll(bool stopWhenSilent, double speed) override;
    void SetSongVolume(int songId, double volume) override;
    void SetSongMaxVolume(int songId, double volume) override;
    bool IsPlaying(int songId) override;
    void SetVolume(double volume) override;
    void SetMusicAmplify(int songId, double amplification) override;
    void Update() override;

    // False when the library is absent: the player is silent.
    bool HasLibrary() const { return mBass != nullptr; }
    // The song's state, or null for an unknown id (for tests and debugging).
    const BassMusicInfo* FindSong(int songId) const;

private:
    BassMusicInfo* Find(int songId);
    // Jumps a module to the order (its low 16 bits) and plays it on from there.
    void PlayFromOrder(std::uint32_t handle, int order, std::uint32_t flags);
    // A stream's start: looping as asked, restarted unless the offset is kNoOffset, then moved
    // to a byte offset above 0.
    void PlayStream(std::uint32_t handle, int offset, bool noLoop);
    void ApplyVolume(const BassMusicInfo& song);
    void FreeHandle(const BassMusicInfo& song);

    BASS_INSTANCE* mBass = nullptr;
    std::map<int, BassMusicInfo> mMusicMap;
    // The scale of the older interface's global volumes.
    int mMaxMusicVolume = 40;
    // The flags modules are loaded with.
    std::uint32_t mMusicFlags = 0;
};

} // namespace Vesk

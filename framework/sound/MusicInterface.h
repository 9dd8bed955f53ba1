// The abstract music player. Its own slots do nothing, so a plain MusicInterface is the silent
// player that the application uses when it runs without sound. The application calls Update
// once per fixed update, sets the music volume and deletes the player at shut-down; the game
// registers its songs under integer ids with LoadMusic and plays, fades, pauses and stops them
// by id.
//
// A song is a music module (any extension other than ".wav", ".ogg" and ".mp3") or a stream of
// one of those three. Each song has a volume between 0 and its cap, and a fade step that Update
// adds to the volume once per update: a fade in of speed s from silence lasts cap / s updates.
// Volumes and speeds are linear, 0 to 1. An offset is, for a module, the order to start from,
// and for a stream a byte position in its decoded 16-bit data; kNoOffset gives none.
//
// Music is driven from the main thread only.
#pragma once

#include <string>

namespace Vesk
{

class MusicInterface
{
public:
    static constexpr int kNoOffset = -1;

    MusicInterface() = default;
    virtual ~MusicInterface() = default;
    MusicInterface(const MusicInterface&) = delete;
    MusicInterface& operator=(const MusicInterface&) = delete;

    // Registers the file under the id; false when it cannot be loaded. An id already registered
    // keeps its first song (and the call answers true).
    virtual bool LoadMusic(int /*songId*/, const std::string& /*fileName*/) { return false; }
    // Plays at the song's cap at once, without a fade.
    virtual void PlayMusic(int /*songId*/, int /*offset*/, bool /*noLoop*/) {}
    // Silences and stops the song (its fade step stays).
    virtual void StopMusic(int /*songId*/) {}
    virtual void PauseMusic(int /*songId*/) {}
    virtual void ResumeMusic(int /*songId*/) {}
    virtual void StopAllMusic() {}
    virtual void UnloadMusic(int /*songId*/) {}
    virtual void UnloadAllMusic() {}
    virtual void PauseAllMusic() {}
    virtual void ResumeAllMusic() {}
    // Starts the song and raises its volume by speed at every update until its cap. A speed of
    // 0 or below plays it at its cap at once.
    virtual void FadeIn(int /*songId*/, int /*offset*/, double /*speed*/, bool /*noLoop*/) {}
    // Lowers the volume by speed at every update down to 0, stopping the song there when asked.
    // A speed of 0 or below silences it at once.
    virtual void FadeOut(int /*songId*/, bool /*stopWhenSilent*/, double /*speed*/) {}
    virtual void FadeOutAll(bool /*stopWhenSilent*/, double /*speed*/) {}
    virtual void SetSongVolume(int /*songId*/, double /*volume*/) {}
    // The song's cap; a louder song is lowered to it at once.
    virtual void SetSongMaxVolume(int /*songId*/, double /*volume*/) {}
    virtual bool IsPlaying(int /*songId*/) { return false; }
    // The master music volume, linear 0 to 1; the songs' own volumes are not changed.
    virtual void SetVolume(double /*volume*/) {}
    // A module's amplification, linear (0.5 plays it as written).
    virtual void SetMusicAmplify(int /*songId*/, double /*amplification*/) {}
    // Per-update work of the player (fades).
    virtual void Update() {}
};

} // namespace Vesk

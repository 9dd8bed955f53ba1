// The abstract music player. Its own slots do nothing, so a plain MusicInterface is the silent
// player that the application uses when it runs without sound. The application calls Update
// once per fixed update, sets the music volume and deletes the player at shut-down.
#pragma once

namespace Vesk
{

class MusicInterface
{
public:
    MusicInterface() = default;
    virtual ~MusicInterface() = default;
    MusicInterface(const MusicInterface&) = delete;
    MusicInterface& operator=(const MusicInterface&) = delete;

    virtual void StopAllMusic() {}
    // The master music volume, linear 0 to 1.
    virtual void SetVolume(double /*volume*/) {}
    // Per-update work of the player (fades).
    virtual void Update() {}
};

} // namespace Vesk

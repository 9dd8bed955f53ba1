// SharedSound: the one instance of a sound id that every object asking for it shares (an
// animal's noise, a machine, the clock's tick). The game keeps one per id while it plays; a
// looping one stays alive only while somebody asks for it again within ten updates, or until its
// last owner lets go. Main thread only.
#pragma once

#include "engine/core/List.h"

class LiveObject;

namespace Vesk
{
class SoundInstance;
}

// The updates a looping shared sound plays on after its last request.
inline constexpr int kSharedSoundKeepAlive = 10;

struct SharedSound
{
    SharedSound(Vesk::SoundInstance* sound, bool looping) : instance(sound), loop(looping) {}
    // An instance the shared-sound pass has not released yet (the game is ending) goes back.
    ~SharedSound();
    SharedSound(const SharedSound&) = delete;
    SharedSound& operator=(const SharedSound&) = delete;

    Vesk::SoundInstance* instance; // obtained once, when the record is made
    bool loop;                     // what the last request asked for
    int keepAlive = kSharedSoundKeepAlive;
    List<LiveObject*> owners; // who asked and has not let go; no duplicates, not owned
};

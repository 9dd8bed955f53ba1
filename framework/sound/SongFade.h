// The volume of one song of a music player and its fade: a step added at every update, up to
// the song's cap or down to silence. Both players keep one per song and apply what it says to
// their library.
#pragma once

namespace Vesk
{

struct SongFade
{
    double volume = 0.0;
    double step = 0.0;
    double cap = 1.0;
    bool stopWhenSilent = false;

    // What an update or a fade's start asks of the player.
    enum class Change
    {
        None,   // nothing changed
        Volume, // the volume changed: apply it
        Silent  // the volume fell to 0 and the song is to stop: stop it and apply the volume
    };

    // One update's step. A fade in ends at the cap, a fade out at 0.
    Change Advance()
    {
        if (step == 0.0)
            return Change::None;
        volume += step;
        if (volume > cap)
        {
            volume = cap;
            step = 0.0;
        }
        else if (volume < 0.0)
        {
            volume = 0.0;
            step = 0.0;
            if (stopWhenSilent)
                return Change::Silent;
        }
        return Change::Volume;
    }

    // A fade in at speed; a speed of 0 or below would never get there, so it is at the cap now.
    void StartFadeIn(double speed)
    {
        if (speed > 0.0)
        {
            step = speed;
            return;
        }
        volume = cap;
        step = 0.0;
    }

    // A fade out at speed; a speed of 0 or below silences at once.
    Change StartFadeOut(double speed)
    {
        if (speed > 0.0)
        {
            step = -speed;
            return Change::None;
        }
        volume = 0.0;
        step = 0.0;
        return stopWhenSilent ? Change::Silent : Change::Volume;
    }

    // Lowers the cap, and the volume with it when it was louder.
    void SetCap(double newCap)
    {
        cap = newCap;
        if (volume > cap)
            volume = cap;
    }
};

} // namespace Vesk

// The mixer as the program's run-time libraries reach it: a table of plain functions that the
// program exports under the name "HmGetMixerApi", so that a stand-in library loaded with
// LoadLibraryA (the music players) can find it with dlsym(RTLD_DEFAULT, "HmGetMixerApi") and
// play its decoded streams through the program's mixer instead of an output of its own.
//
// A stream is pulled on the mixer's thread through its read function (never two reads at once,
// never after DestroyStream has returned; DestroyStream must not be called from the read
// function itself). The read writes up to frameCount frames of interleaved signed 16-bit
// samples and answers how many it wrote; fewer than asked ends the stream, which then stops
// once they have played. Volume is linear 0 to 1, pan -1 (left) to 1 (right); a frequency other
// than the stream's rate resamples it.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

typedef std::size_t (*HmStreamReadFunc)(void* user, std::int16_t* samples, std::size_t frameCount);

// Grows only at its end; a library checks that version is at least the one it was built with.
struct HmMixerApi
{
    std::uint32_t version;
    // The rate of the mix, in frames per second.
    int outputRate;
    // Holds the audio output open (nonzero on success); each success is matched by a release.
    int (*AcquireOutput)(void);
    void (*ReleaseOutput)(void);
    // A new stopped stream of 1 or 2 channels at the rate, at full volume and centred; null for
    // another channel count or a null read function.
    void* (*CreateStream)(int channels, int frameRate, HmStreamReadFunc read, void* user);
    void (*DestroyStream)(void* stream);
    // Starts or resumes it; stopping keeps what it has pulled.
    void (*PlayStream)(void* stream);
    void (*StopStream)(void* stream);
    int (*IsStreamPlaying)(void* stream);
    void (*SetStreamVolumePan)(void* stream, float volume, float pan);
    void (*SetStreamFrequency)(void* stream, std::uint32_t frequency);
};

inline constexpr std::uint32_t kHmMixerApiVersion = 1;

const HmMixerApi* HmGetMixerApi(void);
typedef const HmMixerApi* (*HmGetMixerApiFunc)(void);

} // extern "C"

// The DirectSound stand-in: sound buffers that play through the program's own mixer (Mixer.h).
//
// What callers may rely on:
// - DirectSoundCreate gives the default device (a null GUID); without any audio output it fails
//   with DSERR_NODRIVER, and the program then runs silent.
// - A secondary buffer holds PCM of 1 or 2 channels, 8-bit unsigned or 16-bit signed samples,
//   100 to 100000 frames per second; other formats are refused with DSERR_BADFORMAT, sizes
//   outside DSBSIZE_MIN..DSBSIZE_MAX with DSERR_INVALIDPARAM.
// - DuplicateSoundBuffer gives a buffer that shares the original's data (a lock of either shows
//   the same bytes) with its own play position, volume, pan and frequency, which start as the
//   original's. The data lives until the last buffer sharing it is released.
// - Volume is in hundredths of a decibel, DSBVOLUME_MIN (-10000, silent) to DSBVOLUME_MAX (0);
//   pan in hundredths of a decibel taken off the other side, -10000 full left to 10000 full
//   right; both are clamped to their ranges (the mixer never amplifies). Frequency DSBFREQUENCY_MIN to
//   DSBFREQUENCY_MAX, the data being resampled to the output rate (DSBFREQUENCY_ORIGINAL gives back the
//   format's rate). Each needs its DSBCAPS_CTRL* flag, else DSERR_CONTROLUNAVAIL.
// - Play starts from the current position, looping or once; a buffer played once stops at its
//   end and its position goes back to 0. Stop keeps the position.
// - The primary buffer only takes a format (SetFormat, at DSSCL_PRIORITY or above): the mixer
//   keeps its own output format.
// The result codes are DirectSound's. Interface pointers are counted like COM objects.
#pragma once

#include "platform/system/Unknown.h"
#include "platform/system/WinTypes.h"

#include <string>

namespace Platform
{

// ---- Result codes ----

inline constexpr HRESULT DS_OK = 0;
inline constexpr HRESULT MakeDSResult(int code)
{
    return static_cast<HRESULT>(0x88780000u + static_cast<DWORD>(code));
}
inline constexpr HRESULT DSERR_ALLOCATED = MakeDSResult(10);
inline constexpr HRESULT DSERR_CONTROLUNAVAIL = MakeDSResult(30);
inline constexpr HRESULT DSERR_INVALIDCALL = MakeDSResult(50);
inline constexpr HRESULT DSERR_PRIOLEVELNEEDED = MakeDSResult(70);
inline constexpr HRESULT DSERR_BADFORMAT = MakeDSResult(100);
inline constexpr HRESULT DSERR_NODRIVER = MakeDSResult(120);
inline constexpr HRESULT DSERR_BUFFERLOST = MakeDSResult(150);
inline constexpr HRESULT DSERR_UNINITIALIZED = MakeDSResult(170);
inline constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT DSERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT DSERR_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT DSERR_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);

// ---- Formats and flags ----

inline constexpr WORD WAVE_FORMAT_PCM = 1;

// A PCM format; cbSize counts the bytes of extra format data after it (none for PCM).
struct WAVEFORMATEX
{
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
};
// The size of the format record as GetFormat counts it.
inline constexpr DWORD kWaveFormatExSize = 18;

// Buffer capabilities.
inline constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
inline constexpr DWORD DSBCAPS_STATIC = 0x2;
inline constexpr DWORD DSBCAPS_LOCHARDWARE = 0x4;
inline constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x8;
inline constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x20;
inline constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
inline constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;
inline constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x8000;

// The description of a buffer to make. A primary buffer has no size and no format.
struct DSBUFFERDESC
{
    DWORD dwSize = 0;
    DWORD dwFlags = 0;
    DWORD dwBufferBytes = 0;
    DWORD dwReserved = 0;
    WAVEFORMATEX* lpwfxFormat = nullptr;
    GUID guid3DAlgorithm;
};
inline constexpr DWORD kDSBufferDescSize = 36;

inline constexpr DWORD DSBSIZE_MIN = 4;
inline constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;
inline constexpr LONG DSBVOLUME_MIN = -10000;
inline constexpr LONG DSBVOLUME_MAX = 0;
inline constexpr LONG DSBPAN_LEFT = -10000;
inline constexpr LONG DSBPAN_CENTER = 0;
inline constexpr LONG DSBPAN_RIGHT = 10000;
inline constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
inline constexpr DWORD DSBFREQUENCY_MIN = 100;
inline constexpr DWORD DSBFREQUENCY_MAX = 100000;

// Cooperative levels.
inline constexpr DWORD DSSCL_NORMAL = 1;
inline constexpr DWORD DSSCL_PRIORITY = 2;
inline constexpr DWORD DSSCL_EXCLUSIVE = 3;
inline constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// Play, Lock and GetStatus.
inline constexpr DWORD DSBPLAY_LOOPING = 0x1;
inline constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x1;
inline constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;
inline constexpr DWORD DSBSTATUS_PLAYING = 0x1;
inline constexpr DWORD DSBSTATUS_BUFFERLOST = 0x2;
inline constexpr DWORD DSBSTATUS_LOOPING = 0x4;

// ---- Interfaces ----

inline constexpr IID IID_IDirectSound{0x48D30001, 0x4844, 0x5244, {'H', 'M', 'D', 'S', 'N', 'D', '0', '1'}};
inline constexpr IID IID_IDirectSoundBuffer{
    0x48D30002, 0x4844, 0x5244, {'H', 'M', 'D', 'S', 'B', 'U', 'F', '1'}};

class IDirectSoundBuffer : public IUnknown
{
public:
    // Play and write positions in bytes; either may be null. In software they are the same.
    virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
    // With a null format, *written gets the size needed; otherwise up to size bytes are filled.
    virtual HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) = 0;
    virtual HRESULT GetVolume(LONG* volume) = 0;
    virtual HRESULT GetPan(LONG* pan) = 0;
    virtual HRESULT GetFrequency(DWORD* frequency) = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;
    // Gives the bytes from offset on (the whole buffer with DSBLOCK_ENTIREBUFFER); a range that
    // passes the end wraps to the start as a second part.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                         DWORD flags) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT SetPan(LONG pan) = 0;
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;

protected:
    ~IDirectSoundBuffer() = default;
};

class IDirectSound : public IUnknown
{
public:
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                      IUnknown* outer) = 0;
    virtual HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) = 0;
    // The window is kept for the record: the output never depends on focus here.
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;

protected:
    ~IDirectSound() = default;
};

// The entry point of "dsound.dll", which the program looks up by name.
HRESULT DirectSoundCreate(GUID* device, IDirectSound** directSound, IUnknown* outer);
using DirectSoundCreateFunc = HRESULT (*)(GUID*, IDirectSound**, IUnknown*);

// For tests: the next calls of an operation fail. The operation is named as the interface
// method or entry point ("DuplicateSoundBuffer", "CreateSoundBuffer", "Lock", "Unlock",
// "SetCooperativeLevel", "DirectSoundCreate", ...); the call after `skip` further successful ones
// gives `result`. Cleared by ClearDirectSoundFailures.
void FailDirectSoundCall(const std::string& operation, HRESULT result, int skip = 0);
void ClearDirectSoundFailures();
// The number of sound buffers alive (duplicates included), for leak checks in tests.
int LiveSoundBufferCount();

} // namespace Platform

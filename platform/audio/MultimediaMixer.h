// The multimedia mixer stand-in: one mixer device (id 0) whose speaker destination has one
// source line, the wave output, with one volume control (0 to 65535). That control is the
// master volume of the program's own mixer (Mixer.h): it never changes the system's volume.
//
// The calls check their records' sizes and handles as Windows does and answer its
// MMSYSERR_* / MIXERR_* codes; the line is found by its component type, the control by its type.
#pragma once

#include "platform/system/WinTypes.h"

namespace Platform
{

using MMRESULT = UINT;
struct HMIXER__;
using HMIXER = HMIXER__*;

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT MIXERR_INVALLINE = 1024;
inline constexpr MMRESULT MIXERR_INVALCONTROL = 1025;

inline constexpr DWORD MIXER_OBJECTF_HANDLE = 0x80000000;
inline constexpr DWORD MIXER_OBJECTF_MIXER = 0x00000000;
inline constexpr DWORD MIXER_OBJECTF_HMIXER = MIXER_OBJECTF_HANDLE | MIXER_OBJECTF_MIXER;

inline constexpr DWORD MIXER_GETLINEINFOF_DESTINATION = 0x0;
inline constexpr DWORD MIXER_GETLINEINFOF_SOURCE = 0x1;
inline constexpr DWORD MIXER_GETLINEINFOF_LINEID = 0x2;
inline constexpr DWORD MIXER_GETLINEINFOF_COMPONENTTYPE = 0x3;
inline constexpr DWORD MIXER_GETLINEINFOF_QUERYMASK = 0xF;
inline constexpr DWORD MIXER_GETLINECONTROLSF_ALL = 0x0;
inline constexpr DWORD MIXER_GETLINECONTROLSF_ONEBYID = 0x1;
inline constexpr DWORD MIXER_GETLINECONTROLSF_ONEBYTYPE = 0x2;
inline constexpr DWORD MIXER_GETLINECONTROLSF_QUERYMASK = 0xF;
inline constexpr DWORD MIXER_GETCONTROLDETAILSF_VALUE = 0x0;
inline constexpr DWORD MIXER_SETCONTROLDETAILSF_VALUE = 0x0;
inline constexpr DWORD MIXER_GETCONTROLDETAILSF_QUERYMASK = 0xF;

inline constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_SPEAKERS = 0x4;
inline constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT = 0x1008;
inline constexpr DWORD MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;

inline constexpr int MAXPNAMELEN = 32;
inline constexpr int MIXER_SHORT_NAME_CHARS = 16;
inline constexpr int MIXER_LONG_NAME_CHARS = 64;

struct MIXERCAPSA
{
    WORD wMid = 0;
    WORD wPid = 0;
    UINT vDriverVersion = 0;
    char szPname[MAXPNAMELEN] = {};
    DWORD fdwSupport = 0;
    DWORD cDestinations = 0;
};

struct MIXERLINEA
{
    DWORD cbStruct = 0;
    DWORD dwDestination = 0;
    DWORD dwSource = 0;
    DWORD dwLineID = 0;
    DWORD fdwLine = 0;
    std::uintptr_t dwUser = 0;
    DWORD dwComponentType = 0;
    DWORD cChannels = 0;
    DWORD cConnections = 0;
    DWORD cControls = 0;
    char szShortName[MIXER_SHORT_NAME_CHARS] = {};
    char szName[MIXER_LONG_NAME_CHARS] = {};
};

struct MIXERCONTROLA
{
    DWORD cbStruct = 0;
    DWORD dwControlID = 0;
    DWORD dwControlType = 0;
    DWORD fdwControl = 0;
    DWORD cMultipleItems = 0;
    char szShortName[MIXER_SHORT_NAME_CHARS] = {};
    char szName[MIXER_LONG_NAME_CHARS] = {};
    // The bounds of the value (the unsigned form of Windows' union).
    DWORD dwMinimum = 0;
    DWORD dwMaximum = 0;
    DWORD cSteps = 0;
};

struct MIXERLINECONTROLSA
{
    DWORD cbStruct = 0;
    DWORD dwLineID = 0;
    // The control's id (ONEBYID) or type (ONEBYTYPE): one field in Windows' union.
    DWORD dwControlType = 0;
    DWORD cControls = 0;
    DWORD cbmxctrl = 0;
    MIXERCONTROLA* pamxctrl = nullptr;
};

struct MIXERCONTROLDETAILS
{
    DWORD cbStruct = 0;
    DWORD dwControlID = 0;
    DWORD cChannels = 0;
    DWORD cMultipleItems = 0;
    DWORD cbDetails = 0;
    void* paDetails = nullptr;
};

struct MIXERCONTROLDETAILS_UNSIGNED
{
    DWORD dwValue = 0;
};

UINT mixerGetNumDevs();
MMRESULT mixerOpen(HMIXER* mixer, UINT deviceId, std::uintptr_t callback, std::uintptr_t instance,
                   DWORD flags);
MMRESULT mixerClose(HMIXER mixer);
// The mixer is named by its id (MIXER_OBJECTF_MIXER) or by an open handle (MIXER_OBJECTF_HMIXER),
// passed in the first argument.
MMRESULT mixerGetDevCapsA(std::uintptr_t deviceIdOrHandle, MIXERCAPSA* caps, UINT size);
MMRESULT mixerGetLineInfoA(HMIXER mixer, MIXERLINEA* line, DWORD flags);
MMRESULT mixerGetLineControlsA(HMIXER mixer, MIXERLINECONTROLSA* controls, DWORD flags);
MMRESULT mixerGetControlDetailsA(HMIXER mixer, MIXERCONTROLDETAILS* details, DWORD flags);
MMRESULT mixerSetControlDetails(HMIXER mixer, MIXERCONTROLDETAILS* details, DWORD flags);

} // namespace Platform

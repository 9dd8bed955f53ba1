// The multimedia mixer stand-in over the program's own mixer.
#include "platform/audio/MultimediaMixer.h"

#include "platform/audio/Mixer.h"

#include <cstring>
#include <mutex>
#include <set>

namespace Platform
{

namespace
{

// Device ids run from 0 to one below this count, so 0 is the only valid id.
constexpr UINT kDeviceCount = 1;
// The two line ids both describe a line to the caller and recognise it when the caller passes it
// back, so they must stay distinct.
constexpr DWORD kSpeakersLineId = 0xFFFF0000;
constexpr DWORD kWaveOutLineId = 0x00000000;
constexpr DWORD kVolumeControlId = 1;
constexpr DWORD kVolumeMax = 65535;
// The number of distinct values from 0 to kVolumeMax, both ends included, hence one more than the
// maximum.
constexpr DWORD kVolumeSteps = 65536;
constexpr DWORD kLineActive = 0x1;
constexpr DWORD kLineSource = 0x80000000;
constexpr WORD kManufacturer = 0x4D48;
constexpr WORD kProduct = 1;
constexpr const char* kMixerName = "Hollowmere Mixer";

// The mixer handles given out and not yet closed. A handle is just a number in the set, with no
// object behind it, so checking a bad one never follows a pointer.
struct Handles
{
    std::mutex mutex;
    std::set<std::uintptr_t> open;
    // Starts at 1 because 0 is both the null HMIXER and the device id; mixerGetDevCapsA relies on
    // the two ranges not meeting.
    std::uintptr_t next = 1;
};

Handles& TheHandles()
{
    // Created on first use and never deleted, so calls made while the program's static objects are
    // being destroyed still find a live mutex and set.
    static Handles* handles = new Handles;
    return *handles;
}

// A mixer object as the calls name it: an open handle, or the device id with
// MIXER_OBJECTF_MIXER.
bool ValidMixer(std::uintptr_t object, DWORD flags)
{
    // Without the handle flag the value is a device id and needs no lock; with it, even 0 is
    // looked up in the set, where it never is.
    if ((flags & MIXER_OBJECTF_HANDLE) == 0)
        return object < kDeviceCount;
    Handles& handles = TheHandles();
    std::lock_guard lock(handles.mutex);
    return handles.open.count(object) != 0;
}

void CopyName(char* to, std::size_t size, const char* from)
{
    // strncpy writes no terminator when the text fills the space, so the last byte is set by hand:
    // a 16-byte short name keeps at most 15 characters.
    std::strncpy(to, from, size - 1);
    to[size - 1] = '\0';
}

// Fills either of the two lines from one flag. The record's cbStruct and dwUser are left as the
// caller set them.
void DescribeLine(MIXERLINEA& line, bool waveOut)
{
    line.dwDestination = 0;
    line.dwSource = 0;
    line.dwLineID = waveOut ? kWaveOutLineId : kSpeakersLineId;
    // The source bit tells the wave output apart from the destination, whose flags are just
    // "active".
    line.fdwLine = kLineActive | (waveOut ? kLineSource : 0);
    line.dwComponentType =
        waveOut ? MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT : MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    line.cChannels = kMixerOutputChannels;
    // The speakers have one source connected and no controls; the wave output has the volume
    // control and nothing connected to it. These counts must agree with what the line and control
    // queries accept.
    line.cConnections = waveOut ? 0 : 1;
    line.cControls = waveOut ? 1 : 0;
    CopyName(line.szShortName, sizeof(line.szShortName), waveOut ? "Wave" : "Speakers");
    CopyName(line.szName, sizeof(line.szName), waveOut ? "Wave Output" : "Speakers");
}

void DescribeVolumeControl(MIXERCONTROLA& control)
{
    // The record's size is written here rather than checked, so the caller need not prepare the
    // array it passes to mixerGetLineControlsA.
    control.cbStruct = sizeof(MIXERCONTROLA);
    control.dwControlID = kVolumeControlId;
    control.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    control.fdwControl = 0;
    control.cMultipleItems = 0;
    CopyName(control.szShortName, sizeof(control.szShortName), "Volume");
    CopyName(control.szName, sizeof(control.szName), "Wave Volume");
    control.dwMinimum = 0;
    control.dwMaximum = kVolumeMax;
    control.cSteps = kVolumeSteps;
}

// The details record of the volume control: one value, or one per channel (all the same here).
MMRESULT CheckDetails(HMIXER mixer, const MIXERCONTROLDETAILS* details, DWORD flags)
{
    // The checks run in a fixed order and the first failure decides the code: a bad handle is
    // reported even when the record is null too.
    if (!ValidMixer(reinterpret_cast<std::uintptr_t>(mixer), flags))
        return MMSYSERR_INVALHANDLE;
    if (details == nullptr || details->cbStruct != sizeof(MIXERCONTROLDETAILS) ||
        details->paDetails == nullptr)
        return MMSYSERR_INVALPARAM;
    // Getting and setting by value share the same flag value, 0, so this one test serves both
    // callers. The mask leaves out the high handle bit.
    if ((flags & MIXER_GETCONTROLDETAILSF_QUERYMASK) != MIXER_GETCONTROLDETAILSF_VALUE)
        return MMSYSERR_INVALFLAG;
    if (details->dwControlID != kVolumeControlId)
        return MIXERR_INVALCONTROL;
    // At least one channel is required, which lets mixerSetControlDetails read values[0]. The
    // detail size must match exactly, as the values are then indexed as an array of that type.
    if (details->cChannels < 1 || details->cChannels > DWORD(kMixerOutputChannels) ||
        details->cbDetails != sizeof(MIXERCONTROLDETAILS_UNSIGNED))
        return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

} // namespace

UINT mixerGetNumDevs()
{
    return kDeviceCount;
}

MMRESULT mixerOpen(HMIXER* mixer, UINT deviceId, std::uintptr_t /*callback*/, std::uintptr_t /*instance*/,
                   DWORD /*flags*/)
{
    if (mixer == nullptr)
        return MMSYSERR_INVALPARAM;
    *mixer = nullptr;
    // The output has been nulled by now, so a caller that ignores the error holds no stale handle.
    if (deviceId >= kDeviceCount)
        return MMSYSERR_BADDEVICEID;
    Handles& handles = TheHandles();
    std::lock_guard lock(handles.mutex);
    // Numbers are handed out in rising order and not taken back on close, so a closed handle does
    // not become valid again through a later open.
    std::uintptr_t handle = handles.next++;
    handles.open.insert(handle);
    *mixer = reinterpret_cast<HMIXER>(handle);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER mixer)
{
    Handles& handles = TheHandles();
    std::lock_guard lock(handles.mutex);
    // erase answers how many entries it removed, so closing twice, or closing a handle that was
    // never opened, gives MMSYSERR_INVALHANDLE.
    return handles.open.erase(reinterpret_cast<std::uintptr_t>(mixer)) != 0 ? MMSYSERR_NOERROR
                                                                            : MMSYSERR_INVALHANDLE;
}

MMRESULT mixerGetDevCapsA(std::uintptr_t deviceIdOrHandle, MIXERCAPSA* caps, UINT size)
{
    // A larger size is accepted, but just the known record is written.
    if (caps == nullptr || size < sizeof(MIXERCAPSA))
        return MMSYSERR_INVALPARAM;
    // A small number is a device id, anything else an open handle.
    if (!ValidMixer(deviceIdOrHandle, 0) && !ValidMixer(deviceIdOrHandle, MIXER_OBJECTF_HANDLE))
        return MMSYSERR_BADDEVICEID;
    *caps = MIXERCAPSA{};
    caps->wMid = kManufacturer;
    caps->wPid = kProduct;
    caps->vDriverVersion = 1;
    CopyName(caps->szPname, sizeof(caps->szPname), kMixerName);
    caps->cDestinations = 1;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineInfoA(HMIXER mixer, MIXERLINEA* line, DWORD flags)
{
    if (!ValidMixer(reinterpret_cast<std::uintptr_t>(mixer), flags))
        return MMSYSERR_INVALHANDLE;
    if (line == nullptr || line->cbStruct != sizeof(MIXERLINEA))
        return MMSYSERR_INVALPARAM;
    bool waveOut = false;
    // The flags choose which fields of the record are read as the question; DescribeLine then
    // overwrites them with the answer.
    switch (flags & MIXER_GETLINEINFOF_QUERYMASK)
    {
    case MIXER_GETLINEINFOF_DESTINATION:
        if (line->dwDestination != 0)
            return MMSYSERR_INVALPARAM;
        break;
    case MIXER_GETLINEINFOF_SOURCE:
        // One destination with one source leaves index 0 as the sole valid value for both.
        if (line->dwDestination != 0 || line->dwSource != 0)
            return MMSYSERR_INVALPARAM;
        waveOut = true;
        break;
    case MIXER_GETLINEINFOF_LINEID:
        if (line->dwLineID != kWaveOutLineId && line->dwLineID != kSpeakersLineId)
            return MIXERR_INVALLINE;
        waveOut = line->dwLineID == kWaveOutLineId;
        break;
    case MIXER_GETLINEINFOF_COMPONENTTYPE:
        if (line->dwComponentType != MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT &&
            line->dwComponentType != MIXERLINE_COMPONENTTYPE_DST_SPEAKERS)
            return MIXERR_INVALLINE;
        waveOut = line->dwComponentType == MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
        break;
    default:
        return MMSYSERR_INVALFLAG;
    }
    DescribeLine(*line, waveOut);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControlsA(HMIXER mixer, MIXERLINECONTROLSA* controls, DWORD flags)
{
    if (!ValidMixer(reinterpret_cast<std::uintptr_t>(mixer), flags))
        return MMSYSERR_INVALHANDLE;
    // Room for one control record is enough in every query, since no more than one is ever
    // written.
    if (controls == nullptr || controls->cbStruct != sizeof(MIXERLINECONTROLSA) ||
        controls->pamxctrl == nullptr || controls->cbmxctrl < sizeof(MIXERCONTROLA))
        return MMSYSERR_INVALPARAM;
    switch (flags & MIXER_GETLINECONTROLSF_QUERYMASK)
    {
    case MIXER_GETLINECONTROLSF_ALL:
        if (controls->dwLineID != kWaveOutLineId)
            return MIXERR_INVALLINE;
        // The caller must ask for exactly the number of controls the line reports in cControls.
        if (controls->cControls != 1)
            return MMSYSERR_INVALPARAM;
        break;
    case MIXER_GETLINECONTROLSF_ONEBYID:
        // In this query the shared field holds the control's id, not its type. The line id is not
        // looked at, as the control id alone settles the answer.
        if (controls->dwControlType != kVolumeControlId)
            return MIXERR_INVALCONTROL;
        break;
    case MIXER_GETLINECONTROLSF_ONEBYTYPE:
        if (controls->dwLineID != kWaveOutLineId)
            return MIXERR_INVALLINE;
        if (controls->dwControlType != MIXERCONTROL_CONTROLTYPE_VOLUME)
            return MIXERR_INVALCONTROL;
        break;
    default:
        return MMSYSERR_INVALFLAG;
    }
    DescribeVolumeControl(*controls->pamxctrl);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetControlDetailsA(HMIXER mixer, MIXERCONTROLDETAILS* details, DWORD flags)
{
    if (MMRESULT result = CheckDetails(mixer, details, flags); result != MMSYSERR_NOERROR)
        return result;
    auto* values = static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails);
    // Every requested channel receives the same master value, so a stereo caller reads two equal
    // numbers.
    for (DWORD i = 0; i < details->cChannels; ++i)
        values[i].dwValue = GetMixer().MasterValue();
    return MMSYSERR_NOERROR;
}

MMRESULT mixerSetControlDetails(HMIXER mixer, MIXERCONTROLDETAILS* details, DWORD flags)
{
    if (MMRESULT result = CheckDetails(mixer, details, flags); result != MMSYSERR_NOERROR)
        return result;
    // One master volume for both sides: the first channel's value sets it.
    const auto* values = static_cast<const MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails);
    // Values above the maximum are lowered to it, so 70000 sets 65535; the unsigned type leaves no
    // negative case.
    GetMixer().SetMasterValue(std::min<DWORD>(values[0].dwValue, kVolumeMax));
    return MMSYSERR_NOERROR;
}

} // namespace Platform

// The wave output's volume control through the multimedia mixer.
#include "framework/sound/WaveOutVolume.h"

#include "platform/audio/MultimediaMixer.h"

namespace Vesk
{

namespace
{

// Opens the mixer and finds the wave output's volume control; false when any step fails (the
// mixer, when it opened, is left for the caller to close).
bool FindWaveOutVolume(Platform::HMIXER& mixer, Platform::MIXERCONTROLA& control)
{
    // Both callers pass in a null handle and close it whenever it is no longer null, so each
    // return below this line can leave the mixer open without leaking it.
    if (Platform::mixerOpen(&mixer, 0, 0, 0, 0) != Platform::MMSYSERR_NOERROR)
        return false;
    Platform::MIXERCAPSA caps;
    Platform::mixerGetDevCapsA(reinterpret_cast<std::uintptr_t>(mixer), &caps, sizeof(caps));
    Platform::MIXERLINEA line;
    line.cbStruct = sizeof(line);
    // The component type is the search key here. The query fills in the rest of the line,
    // including the id needed below.
    line.dwComponentType = Platform::MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    Platform::MIXERLINECONTROLSA controls;
    controls.cbStruct = sizeof(controls);
    controls.dwControlType = Platform::MIXERCONTROL_CONTROLTYPE_VOLUME;
    // Room for exactly one control: the array that the mixer fills is the caller's own control
    // structure, so cbmxctrl is the size of one element.
    controls.cControls = 1;
    controls.cbmxctrl = sizeof(control);
    controls.pamxctrl = &control;
    if (Platform::mixerGetLineInfoA(
            mixer, &line, Platform::MIXER_OBJECTF_HMIXER | Platform::MIXER_GETLINEINFOF_COMPONENTTYPE) !=
        Platform::MMSYSERR_NOERROR)
        return false;
    // The line id exists only after the line query has succeeded, so this step cannot move up to
    // the other fields.
    controls.dwLineID = line.dwLineID;
    return Platform::mixerGetLineControlsA(mixer, &controls,
                                           Platform::MIXER_OBJECTF_HMIXER |
                                               Platform::MIXER_GETLINECONTROLSF_ONEBYTYPE) ==
           Platform::MMSYSERR_NOERROR;
}

// Describes a transfer of one value for the control. The result keeps the pointer, so the value
// must outlive it. With one channel, the mixer treats all channels of the line as one, and a write
// sets them alike.
Platform::MIXERCONTROLDETAILS OneValue(const Platform::MIXERCONTROLA& control,
                                       Platform::MIXERCONTROLDETAILS_UNSIGNED* value)
{
    Platform::MIXERCONTROLDETAILS details;
    details.cbStruct = sizeof(details);
    details.dwControlID = control.dwControlID;
    details.cChannels = 1;
    details.cbDetails = sizeof(*value);
    details.paDetails = value;
    return details;
}

} // namespace

bool ReadWaveOutVolume(std::uint32_t& value)
{
    // Null marks a mixer that was not opened, which the check before mixerClose depends on.
    Platform::HMIXER mixer = nullptr;
    Platform::MIXERCONTROLA control;
    bool read = false;
    if (FindWaveOutVolume(mixer, control))
    {
        Platform::MIXERCONTROLDETAILS_UNSIGNED detail{};
        Platform::MIXERCONTROLDETAILS details = OneValue(control, &detail);
        read =
            Platform::mixerGetControlDetailsA(
                mixer, &details, Platform::MIXER_OBJECTF_HMIXER | Platform::MIXER_GETCONTROLDETAILSF_VALUE) ==
            Platform::MMSYSERR_NOERROR;
        // The caller's value is assigned only after a successful read, so a failure leaves it as
        // it was.
        if (read)
            value = detail.dwValue;
    }
    if (mixer != nullptr)
        Platform::mixerClose(mixer);
    return read;
}

bool WriteWaveOutVolume(std::uint32_t value)
{
    Platform::HMIXER mixer = nullptr;
    Platform::MIXERCONTROLA control;
    bool written = false;
    if (FindWaveOutVolume(mixer, control))
    {
        // The value is passed on without a range check; the caller keeps it within 0 to 65535.
        Platform::MIXERCONTROLDETAILS_UNSIGNED detail{static_cast<Platform::DWORD>(value)};
        Platform::MIXERCONTROLDETAILS details = OneValue(control, &detail);
        written =
            Platform::mixerSetControlDetails(
                mixer, &details, Platform::MIXER_OBJECTF_HMIXER | Platform::MIXER_SETCONTROLDETAILSF_VALUE) ==
            Platform::MMSYSERR_NOERROR;
    }
    if (mixer != nullptr)
        Platform::mixerClose(mixer);
    return written;
}

} // namespace Vesk

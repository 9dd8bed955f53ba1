// The volume control of the wave output line of mixer device 0, as one unsigned value of one
// channel (0 to 65535): the sound manager's master volume, and what the BASS player puts back
// after starting its output.
#pragma once

#include <cstdint>

namespace Vesk
{

// False (value untouched) when the mixer, the line or its control cannot be had.
bool ReadWaveOutVolume(std::uint32_t& value);
bool WriteWaveOutVolume(std::uint32_t value);

} // namespace Vesk

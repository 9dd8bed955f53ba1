// Names of the failure codes of DirectDraw, Direct3D and DirectSound, for error texts.
#pragma once

#include "platform/system/WinTypes.h"

#include <cstdint>
#include <span>
#include <string>

struct DirectXErrorName
{
    std::uint32_t code;
    const char* name;
};

// The code's macro name as the DirectX headers spell it; any other code as lower-case
// hexadecimal without prefix ("%x": 0x88760999 gives "88760999").
std::string GetDirectXErrorName(Platform::HRESULT result);

// The whole table, for tests and listings.
std::span<const DirectXErrorName> GetDirectXErrorNames();

// The application's lines of a crash report, from the fields they are made of: the application
// gives them for itself, and the crash reporter's program makes them from the fields that a
// fault captured.
#pragma once

#include "platform/system/WinTypes.h"

#include <string>

namespace Vesk
{

struct CrashInfoFields
{
    std::string productName;
    std::string productVersion;
    // The clock when the application started, and when the crash came.
    Platform::DWORD timeLoaded = 0;
    Platform::DWORD now = 0;
    bool windowed = true;
    Platform::DWORD primaryThreadId = 0;
};

// "Product: ", "Version: ", "Time Loaded: " hh:mm:ss, "Fullscreen: " and "Primary ThreadId: "
// lines, each ended by a carriage return and a line feed.
std::string FormatCrashInfoText(const CrashInfoFields& fields);

} // namespace Vesk

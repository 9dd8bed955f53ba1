// The application's lines of a crash report.
#include "framework/app/CrashInfoText.h"

#include "framework/util/Common.h"

namespace Vesk
{

namespace
{

constexpr Platform::DWORD kSecondsPerHour = 3600;
constexpr Platform::DWORD kSecondsPerMinute = 60;
constexpr Platform::DWORD kMillisecondsPerSecond = 1000;

} // namespace

std::string FormatCrashInfoText(const CrashInfoFields& fields)
{
    // Unsigned 32-bit arithmetic: a clock that wrapped in between still gives the right span.
    const Platform::DWORD seconds = (fields.now - fields.timeLoaded) / kMillisecondsPerSecond;
    std::string text;
    text += "Product: " + fields.productName + "\r\n";
    text += "Version: " + fields.productVersion + "\r\n";
    text += StrFormat("Time Loaded: %02u:%02u:%02u\r\n", seconds / kSecondsPerHour,
                      (seconds / kSecondsPerMinute) % kSecondsPerMinute, seconds % kSecondsPerMinute);
    text += std::string("Fullscreen: ") + (fields.windowed ? "No" : "Yes") + "\r\n";
    text += StrFormat("Primary ThreadId: %X\r\n", static_cast<unsigned>(fields.primaryThreadId));
    return text;
}

} // namespace Vesk

// The process-wide table of live allocations and its report.
#include "framework/util/LeakTracker.h"

#include "framework/util/Common.h"
#include "platform/system/Debug.h"
#include "platform/files/Files.h"

#include <ctime>

namespace
{

constexpr int kDashCount = 59;
constexpr int kBytesPerKB = 1024;
// asctime's text is 26 bytes with its newline and terminator.
constexpr std::size_t kAscTimeSize = 26;

// Both places every report line goes to.
void Emit(std::FILE* file, const std::string& line)
{
    Platform::OutputDebugStringA(line.c_str());
    std::fputs(line.c_str(), file);
}

// The tracker lives from static construction to static destruction, and the report runs
// between: the terminator writes it before the table goes away.
struct TrackerLifetime
{
    LeakTracker tracker;
    // A destructor's body runs before its members are destroyed, so the table is still whole while
    // WriteLeakReport reaches it through GetLeakTracker.
    ~TrackerLifetime() { WriteLeakReport(); }
};

TrackerLifetime gLifetime;

} // namespace

LeakTracker::LeakTracker() : mActive(true) {}

void LeakTracker::AddTrack(const void* address, int size, const char* file, int line)
{
    Vesk::CriticalSectionLock lock(mLock);
    // The address serves only as a key and is not followed. Adding the same address again replaces
    // its record. A null file becomes empty text, since a std::string must not be built from a
    // null pointer.
    mAllocations[reinterpret_cast<std::uintptr_t>(address)] = AllocRecord{size, file ? file : "", line};
}

void LeakTracker::RemoveTrack(const void* address)
{
    Vesk::CriticalSectionLock lock(mLock);
    // Erasing an address that has no record does nothing.
    mAllocations.erase(reinterpret_cast<std::uintptr_t>(address));
}

std::size_t LeakTracker::GetCount()
{
    Vesk::CriticalSectionLock lock(mLock);
    return mAllocations.size();
}

void LeakTracker::WriteReport(std::FILE* file)
{
    Vesk::CriticalSectionLock lock(mLock);

    std::time_t now = std::time(nullptr);
    std::tm local{};
    char when[kAscTimeSize] = {};
    localtime_r(&now, &local);
    asctime_r(&local, when);
    // asctime_r ends its text with a newline of its own, so the header comes out with a blank line
    // after it.
    std::string header = Vesk::StrFormat("Memory Leak Report for %s\n", when);
    std::fputs(header.c_str(), file);
    Platform::OutputDebugStringA("\n");
    Platform::OutputDebugStringA(header.c_str());

    long long total = 0;
    for (const auto& [address, record] : mAllocations)
    {
        Emit(file, Vesk::StrFormat("%s(%d) : Leak %d byte%s\n", record.mFile.c_str(), record.mLine,
                                   record.mSize, record.mSize > 1 ? "s" : ""));
        total += record.mSize;
    }
    // A later report lists only what was added after this one.
    mAllocations.clear();

    Emit(file, std::string(kDashCount, '-') + "\n");
    // The division drops the remainder: 2560 bytes are shown as 2KB and 1000 bytes as 0KB.
    Emit(file, Vesk::StrFormat("Total Unfreed: %lld bytes (%lldKB)\n\n", total, total / kBytesPerKB));
}

bool LeakTracker::WriteReportTo(const std::string& path)
{
    // WriteReport takes mLock again on the same thread, so the lock has to allow re-entry. Holding
    // it here keeps the table unchanged between the opening of the file and the report.
    Vesk::CriticalSectionLock lock(mLock);
    std::FILE* file = Platform::OpenFile(path, "wt");
    if (file == nullptr)
        return false;
    WriteReport(file);
    std::fclose(file);
    return true;
}

LeakTracker& GetLeakTracker()
{
    return gLifetime.tracker;
}

void WriteLeakReport()
{
    LeakTracker& tracker = GetLeakTracker();
    if (!tracker.IsActive())
        return;
#ifndef NDEBUG
    tracker.WriteReportTo(kLeakReportFile);
#endif
}

// The process-wide table of live allocations and its report. Debug builds write the report to
// "mem_leaks.txt" in the working folder when the process ends; other builds keep the table
// but write nothing. The report also goes to the debugger output.
#pragma once

#include "framework/util/CriticalSection.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

struct AllocRecord
{
    int mSize = 0;
    std::string mFile;
    int mLine = 0;
};

class LeakTracker
{
public:
    LeakTracker();

    void AddTrack(const void* address, int size, const char* file, int line);
    void RemoveTrack(const void* address);
    std::size_t GetCount();

    // Writes the report to the file (and the debugger output) and empties the table.
    void WriteReport(std::FILE* file);
    // Opens the file ("wt") and writes the report into it. When it cannot be opened nothing is
    // written anywhere and the answer is false.
    bool WriteReportTo(const std::string& path);

    bool IsActive() const { return mActive; }

private:
    std::map<std::uintptr_t, AllocRecord> mAllocations;
    Vesk::CriticalSection mLock;
    bool mActive = false;
};

inline constexpr const char* kLeakReportFile = "mem_leaks.txt";

// The process-wide tracker.
LeakTracker& GetLeakTracker();

// The report at process end (run by the tracker's static terminator): "mem_leaks.txt" in debug
// builds, nothing otherwise.
void WriteLeakReport();

// The demo record stream's pieces that are written outside the application object too: the time
// step in front of each record, and the demo file written from its parts (the crash reporter's
// program ends a recorded demo with its crash record and writes it after the game has faulted).
#pragma once

#include <string>

namespace Vesk
{

class Buffer;

// The command of the filler records between distant records; the crash reporter's record, which
// ends a demo of a run that crashed, is one as well.
inline constexpr int kDemoFillerCommand = 31;

// Writes the number of updates since the last record (updateCount - lastRecordTime) as 4-bit
// steps, with filler records while more than 15 remain; the last record's time becomes
// updateCount. Every record header written counts in recordCount.
void WriteDemoTimeStep(Buffer& records, int updateCount, int& lastRecordTime, int& recordCount);

// A demo file as the recorder writes it: its header with the product version, the update count
// it ends at, and the record stream.
struct DemoFileContents
{
    std::string fileName;
    std::string productVersion;
    int endUpdate = 0;
    const Buffer* records = nullptr;
};

// Writes the demo file; false when nothing was written. The file's layout belongs to the demo
// recorder, which is not built yet: until then nothing is written.
bool WriteDemoFileContents(const DemoFileContents& contents);

} // namespace Vesk

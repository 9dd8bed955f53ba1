// The demo record stream's time steps, and the demo file from its parts.
#include "framework/app/DemoRecords.h"

#include "framework/files/Buffer.h"

namespace Vesk
{

namespace
{

// A record's time step is 4 bits: longer gaps are filled with empty records.
constexpr int kTimeStepBits = 4;
constexpr int kMaxTimeStep = 15;
constexpr int kLongCommandBits = 5;

} // namespace

void WriteDemoTimeStep(Buffer& records, int updateCount, int& lastRecordTime, int& recordCount)
{
    int step = updateCount - lastRecordTime;
    while (step > kMaxTimeStep)
    {
        records.WriteNumBits(kMaxTimeStep, kTimeStepBits);
        lastRecordTime += kMaxTimeStep;
        records.WriteNumBits(0, 1);
        records.WriteNumBits(kDemoFillerCommand, kLongCommandBits);
        ++recordCount;
        step = updateCount - lastRecordTime;
    }
    records.WriteNumBits(step > 0 ? step : 0, kTimeStepBits);
    ++recordCount;
    lastRecordTime = updateCount;
}

bool WriteDemoFileContents(const DemoFileContents& /*contents*/)
{
    return false;
}

} // namespace Vesk

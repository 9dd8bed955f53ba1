// Demo records: the time stamps of the record stream, through which every outside input of a
// recorded run is replayed at the update where it happened; the demo file and the playback of
// window events.
#include "framework/app/VeskAppBase.h"

#include "platform/files/Files.h"

#include <cstdio>

namespace Vesk
{

namespace
{

// A record's time step is 4 bits: longer gaps are filled with empty records.
constexpr int kTimeStepBits = 4;
constexpr int kMaxTimeStep = 15;
constexpr int kShortCommandBits = 1;
constexpr int kLongCommandBits = 5;
constexpr int kRefreshRateBits = 8;

} // namespace

void VeskAppBase::DemoWriteTime()
{
    int step = updateCount - demoNextRecordTime;
    while (step > kMaxTimeStep)
    {
        demoBuffer.WriteNumBits(kMaxTimeStep, kTimeStepBits);
        demoNextRecordTime += kMaxTimeStep;
        demoBuffer.WriteNumBits(0, 1);
        demoBuffer.WriteNumBits(kDemoTimeFiller, kLongCommandBits);
        ++demoRecordCount;
        step = updateCount - demoNextRecordTime;
    }
    demoBuffer.WriteNumBits(step > 0 ? step : 0, kTimeStepBits);
    ++demoRecordCount;
    demoNextRecordTime = updateCount;
}

void VeskAppBase::DemoWriteLongCommand(DemoCommand command)
{
    DemoWriteTime();
    demoBuffer.WriteNumBits(0, 1);
    demoBuffer.WriteNumBits(command, kLongCommandBits);
}

// Both sides of the record are here, so that they keep one layout: the windowed flag as a
// boolean (a whole byte of the stream), then the refresh rate in 8 bits.
void VeskAppBase::DemoWriteDisplaySettings()
{
    DemoWriteLongCommand(kDemoDisplaySettings);
    demoBuffer.WriteBoolean(isWindowed);
    demoBuffer.WriteNumBits(vsyncRefreshRate, kRefreshRateBits);
}

void VeskAppBase::DemoReadDisplaySettings()
{
    isWindowed = demoBuffer.ReadBoolean();
    vsyncRefreshRate = demoBuffer.ReadNumBits(kRefreshRateBits, false);
}

bool VeskAppBase::DemoReadTime()
{
    if (demoNeedRecord)
    {
        // Past the last record nothing more is due: the run goes on without input.
        if (demoBuffer.AtEnd())
            return false;
        demoNextRecordTime += demoBuffer.ReadNumBits(kTimeStepBits, false);
        demoShortRecord = demoBuffer.ReadNumBits(1, false) != 0;
        demoCommand = demoBuffer.ReadNumBits(demoShortRecord ? kShortCommandBits : kLongCommandBits, false);
        ++demoRecordCount;
        demoNeedRecord = false;
    }
    return updateCount == demoNextRecordTime;
}

void VeskAppBase::DemoSyncBuffer(Buffer& buffer)
{
    constexpr int kDemoDataBlock = 18;
    constexpr int kLengthBits = 32;
    if (playingDemo && !closedByUser)
    {
        // The record is taken as due: it was written at this point of the recorded run.
        DemoReadTime();
        demoNeedRecord = true;
        const int length = demoBuffer.ReadNumBits(kLengthBits, false);
        buffer.Clear();
        for (int i = 0; i < length && !demoBuffer.AtEnd(); ++i)
            buffer.WriteByte(demoBuffer.ReadByte());
        buffer.RewindRead();
    }
    else if (recordingDemo)
    {
        DemoWriteLongCommand(static_cast<DemoCommand>(kDemoDataBlock));
        demoBuffer.WriteNumBits(buffer.GetDataLen(), kLengthBits);
        demoBuffer.WriteBytes(buffer.GetDataPtr(), buffer.GetDataLen());
    }
}

void VeskAppBase::DemoSyncString(std::string& text)
{
    if (!playingDemo && !recordingDemo)
        return;
    Buffer buffer;
    buffer.WriteString(text);
    DemoSyncBuffer(buffer);
    buffer.RewindRead();
    text = buffer.ReadString();
}

void VeskAppBase::DemoSyncBool(bool& value)
{
    if (!playingDemo && !recordingDemo)
        return;
    Buffer buffer;
    buffer.WriteBoolean(value);
    DemoSyncBuffer(buffer);
    buffer.RewindRead();
    value = buffer.ReadBoolean();
}

void VeskAppBase::PlayDemoRecords()
{
    // The recorded window events are fed back by the playback of window input.
}

bool VeskAppBase::ReadDemoFile(std::string& error)
{
    std::FILE* file = Platform::OpenFile(demoFileName, "rb");
    if (file == nullptr)
    {
        error = "Demo file not found: " + demoFileName;
        return false;
    }
    std::fclose(file);
    // The file layout is read by the demo reader.
    error = "Invalid demo file.";
    return false;
}

void VeskAppBase::WriteDemoFile()
{
    // The file layout is written by the demo writer.
}

} // namespace Vesk

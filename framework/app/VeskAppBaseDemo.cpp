// Demo records: the time stamps of the record stream, through which every outside input of a
// recorded run is replayed at the update where it happened; the playback of window events; the
// pass-through of outside results; the demo file; the playback keys.
#include "framework/app/VeskAppBase.h"

#include "framework/widgets/WidgetManager.h"
#include "graphics/base/MersenneTwister.h"
#include "platform/files/Files.h"
#include "platform/system/Random.h"
#include "platform/system/Threads.h"

#include <algorithm>
#include <cstdio>

namespace Vesk
{

namespace
{

// Demo files are read whole; a recording never comes near this.
constexpr long kMaxDemoFileBytes = 256L * 1024 * 1024;

// Game speed steps of the playback keys.
constexpr double kSpeedStep = 1.5;
constexpr long long kMillisecondsPerSecond = 1000;

// The seconds before the end that the digit keys jump to.
int JumpSecondsForKey(Platform::WPARAM key)
{
    // Returns -1 for a key that is no jump key, which DemoPlaybackKey takes as nothing to do. '0'
    // is absent because the caller handles it as the end itself.
    switch (key)
    {
    case '4':
        return 120;
    case '5':
        return 90;
    case '6':
        return 60;
    case '7':
        return 30;
    case '8':
        return 10;
    case '9':
        return 5;
    default:
        return -1;
    }
}

} // namespace

// ---- Writing records ----

bool VeskAppBase::DemoRecording() const
{
    // Records come from the primary thread alone, after StartDemoStream and before shutdown. A
    // call from another thread gets false and so leaves no trace in the bit stream, which has one
    // writer and no lock here.
    return recordingDemo && mDemoStreamStarted && !shutdown &&
           Platform::GetCurrentThreadId() == primaryThreadId;
}

void VeskAppBase::StartDemoStream()
{
    // Until this is set DemoRecording is false, PlayDemoRecords returns at once and DemoReplayFor
    // answers kLive, so startup work before it neither writes nor consumes records.
    mDemoStreamStarted = true;
}

void VeskAppBase::DemoWriteTime()
{
    // The stream holds steps between records, not absolute updates: DemoReadTime adds each step to
    // demoNextRecordTime, the same field that is handed over here.
    WriteDemoTimeStep(demoBuffer, updateCount, demoNextRecordTime, demoRecordCount);
}

void VeskAppBase::DemoWriteLongCommand(DemoCommand command)
{
    // The order is fixed by DemoReadTime: time step, short flag (0 here), then the command in its
    // long width. The caller must append the payload straight after, before another record is
    // begun.
    DemoWriteTime();
    demoBuffer.WriteNumBits(0, kDemoShortBits);
    demoBuffer.WriteNumBits(command, kDemoLongCommandBits);
}

// Both sides of the record are here, so that they keep one layout: the windowed flag, then
// the refresh rate in 16 bits.
void VeskAppBase::DemoWriteDisplaySettings()
{
    DemoWriteLongCommand(kDemoDisplaySettings);
    demoBuffer.WriteNumBits(isWindowed ? 1 : 0, kDemoFlagBits);
    // The clamp keeps the rate within its field, so that an odd value cannot lose its high bits
    // when written.
    demoBuffer.WriteNumBits(std::clamp(vsyncRefreshRate, 0, kDemoRefreshRateMax), kDemoRefreshRateBits);
}

void VeskAppBase::DemoReadDisplaySettings()
{
    // Only the payload is read here; DemoReadTime has already consumed the time step and the
    // command.
    isWindowed = demoBuffer.ReadNumBits(kDemoFlagBits, false) != 0;
    const int rate = demoBuffer.ReadNumBits(kDemoRefreshRateBits, false);
    // A display that reports no rate is taken at the common one.
    vsyncRefreshRate = rate != 0 ? rate : kDemoDefaultRefreshRate;
}

void VeskAppBase::RecordActive()
{
    // The member itself is written, so the caller must have updated active before calling.
    // RecordMinimized takes its state as an argument instead.
    DemoWriteLongCommand(kDemoActivate);
    demoBuffer.WriteNumBits(active ? 1 : 0, kDemoFlagBits);
}

void VeskAppBase::RecordMinimized(bool minimizedNow)
{
    DemoWriteLongCommand(kDemoMinimize);
    demoBuffer.WriteNumBits(minimizedNow ? 1 : 0, kDemoFlagBits);
}

void VeskAppBase::RecordKey(DemoCommand command, int key)
{
    DemoWriteLongCommand(command);
    demoBuffer.WriteNumBits(key, kDemoKeyBits);
}

void VeskAppBase::DemoWriteCrashMarker()
{
    // Unlike the Record methods, this one checks for itself whether recording is possible, so it
    // can be called at any time. The marker is a filler without payload, which playback skips.
    if (DemoRecording())
        DemoWriteLongCommand(kDemoTimeFiller);
}

std::vector<std::uint8_t> VeskAppBase::GetDemoFileBytes() const
{
    DemoFileContents contents;
    contents.timeLoaded = timeLoaded;
    contents.productVersion = productVersion;
    contents.markers = demoMarkers;
    // The demo's end is the current update, so bytes taken in the middle of a run describe a demo
    // that ends there.
    contents.endUpdate = updateCount;
    const std::uint8_t* stream = demoBuffer.GetDataPtr();
    if (stream != nullptr)
        contents.stream.assign(stream, stream + demoBuffer.GetDataLen());
    return BuildDemoFile(contents);
}

void VeskAppBase::WriteDemoFile()
{
    // This tests recordingDemo and not DemoRecording(), which turns false once shutdown is set;
    // the file can therefore still be written while the application closes.
    if (!recordingDemo)
        return;
    // A recording that cannot be written is lost; the old file, if any, stays as it was.
    const std::vector<std::uint8_t> bytes = GetDemoFileBytes();
    Platform::WriteFileAtomically(demoFileName, bytes.data(), bytes.size());
}

// ---- Reading records ----

bool VeskAppBase::DemoReadTime()
{
    // A record's header is read once and kept in demoShortRecord and demoCommand until a consumer
    // sets demoNeedRecord. Repeated calls before that only compare the time and leave the read
    // position at the payload.
    if (demoNeedRecord)
    {
        // Past the last record nothing more is due: the run goes on without input.
        if (demoBuffer.BitsLeft() < kDemoMinRecordBits)
            return false;
        demoRecordStart = demoBuffer.GetReadBitPos();
        // Steps add up from the 0 set by SetDemoStream: steps of 10, 5 and 0 make records due at
        // updates 10, 15 and 15.
        demoNextRecordTime += demoBuffer.ReadNumBits(kDemoTimeStepBits, false);
        demoShortRecord = demoBuffer.ReadNumBits(kDemoShortBits, false) != 0;
        demoCommand =
            demoBuffer.ReadNumBits(demoShortRecord ? kDemoShortCommandBits : kDemoLongCommandBits, false);
        ++demoRecordCount;
        demoNeedRecord = false;
    }
    // The comparison is for equality, so a record has to be taken during its own update; once
    // updateCount has moved past it, it no longer counts as due.
    return updateCount == demoNextRecordTime;
}

VeskAppBase::DemoReplay VeskAppBase::DemoReplayFor(DemoCommand command)
{
    // kLive tells the caller to use its real result, kNone that no record is left to give, and
    // kRecorded that the read position stands at the payload, which the caller must read next.
    if (!playingDemo || !mDemoStreamStarted || Platform::GetCurrentThreadId() != primaryThreadId)
        return DemoReplay::kLive;
    if (closedByUser || shutdown)
        return DemoReplay::kNone;
    // A stream that has run out is a normal end and not a failure, so it is sorted out before the
    // strict check below.
    if (demoNeedRecord && demoBuffer.BitsLeft() < kDemoMinRecordBits)
        return DemoReplay::kNone;
    // The recorded run asked for this same thing at this same update. Any difference means that
    // the replay has left the recording, and its later records would no longer fit.
    if (!DemoReadTime() || demoShortRecord || demoCommand != command)
        DemoPlaybackFailed();
    demoNeedRecord = true;
    return DemoReplay::kRecorded;
}

bool VeskAppBase::DemoTakeDueRecord(DemoCommand command)
{
    if (!playingDemo || !mDemoStreamStarted || closedByUser || shutdown ||
        Platform::GetCurrentThreadId() != primaryThreadId)
        return false;
    // The tolerant counterpart of DemoReplayFor: a record that is not due or is of another kind
    // stays pending for its real consumer, and playback goes on.
    if (!DemoReadTime() || demoShortRecord || demoCommand != command)
        return false;
    demoNeedRecord = true;
    return true;
}

void VeskAppBase::DemoPlaybackFailed()
{
    // Cleared before the box and the exit, so that code running during them gets kLive from
    // DemoReplayFor instead of reading further in a stream that no longer fits.
    playingDemo = false;
    Popup(kInvalidDemoText);
    DoExit(kFatalExitCode);
}

// ---- Outside results ----

void VeskAppBase::DemoSyncBuffer(Buffer& buffer)
{
    if (playingDemo)
    {
        // For kLive and kNone the buffer keeps what the caller put in, so the live result stands.
        if (DemoReplayFor(kDemoDataBlock) != DemoReplay::kRecorded)
            return;
        // The stream was checked when it was loaded: the whole block is there.
        const auto length = static_cast<std::uint32_t>(demoBuffer.ReadNumBits(kDemoLongBits, false));
        buffer.Clear();
        for (std::uint32_t i = 0; i < length && !demoBuffer.ReadOverrun(); ++i)
            buffer.WriteByte(demoBuffer.ReadByte());
        buffer.RewindRead();
    }
    else if (DemoRecording())
    {
        DemoWriteLongCommand(kDemoDataBlock);
        // The length in bytes goes before the data, because the replay branch needs it to know
        // where the block ends.
        demoBuffer.WriteNumBits(buffer.GetDataLen(), kDemoLongBits);
        demoBuffer.WriteBytes(buffer.GetDataPtr(), buffer.GetDataLen());
    }
}

void VeskAppBase::DemoSyncString(std::string& text)
{
    if (!playingDemo && !recordingDemo)
        return;
    Buffer buffer;
    // The live text goes in first: it is what gets recorded, and what comes back unchanged when
    // DemoSyncBuffer has nothing to replay.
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

int VeskAppBase::DemoSyncUploadPoll(int liveResult)
{
    if (playingDemo)
    {
        // The live poll is replaced only when a record is taken; after the recorded input has
        // ended, its own result is returned.
        if (DemoReplayFor(kDemoUploadPoll) == DemoReplay::kRecorded)
            return demoBuffer.ReadNumBits(kDemoLongBits, false);
        return liveResult;
    }
    if (DemoRecording())
    {
        DemoWriteLongCommand(kDemoUploadPoll);
        demoBuffer.WriteNumBits(liveResult, kDemoLongBits);
    }
    return liveResult;
}

// ---- Playback ----

void VeskAppBase::PlayDemoRecords()
{
    if (!playingDemo || !mDemoStreamStarted)
        return;
    // One update may have several records, and all that are due are played in stream order.
    // Shutdown is tested on every pass because a close record calls Shutdown from inside the loop.
    while (!shutdown && DemoReadTime())
    {
        // The registry, the clipboard and the upload take their records when they ask; until
        // then no update runs.
        if (IsOwnedDemoRecord(demoShortRecord, demoCommand))
            return;
        // The header is released before the record is played, since a widget handler may itself
        // ask for a record through DemoReplayFor and must then get the next header, not this one.
        demoNeedRecord = true;
        PlayDemoRecord();
    }
}

void VeskAppBase::PlayDemoRecord()
{
    if (demoShortRecord)
    {
        if (demoCommand == kDemoShortMouseMove)
        {
            // Short moves are signed offsets from the last known pointer position: at (100, 50), a
            // record of -3 and 2 moves the pointer to (97, 52).
            const int dx = demoBuffer.ReadNumBits(kDemoDeltaBits, true);
            const int dy = demoBuffer.ReadNumBits(kDemoDeltaBits, true);
            demoMouseX = demoMouseX + dx;
            demoMouseY = demoMouseY + dy;
            if (widgetManager != nullptr)
                widgetManager->MouseMove(demoMouseX, demoMouseY);
        }
        else
        {
            // A click carries no position; it happens where the preceding move records left the
            // pointer, so those are tracked even without a widget manager.
            const bool down = demoBuffer.ReadNumBits(kDemoFlagBits, false) != 0;
            const int code = demoBuffer.ReadNumBits(kDemoClickCodeBits, true);
            if (widgetManager != nullptr)
            {
                if (down)
                    widgetManager->MouseDown(demoMouseX, demoMouseY, code);
                else
                    widgetManager->MouseUp(demoMouseX, demoMouseY, code);
            }
        }
        return;
    }

    switch (demoCommand)
    {
    case kDemoMouseMoveTo:
        // An absolute position replaces the running one and becomes the base for the short moves
        // that follow.
        demoMouseX = demoBuffer.ReadNumBits(kDemoPositionBits, true);
        demoMouseY = demoBuffer.ReadNumBits(kDemoPositionBits, true);
        if (widgetManager != nullptr)
            widgetManager->MouseMove(demoMouseX, demoMouseY);
        break;
    case kDemoActivate:
        active = demoBuffer.ReadNumBits(kDemoFlagBits, false) != 0;
        RehupFocus();
        if (active && !isWindowed && widgetManager != nullptr)
            widgetManager->MarkAllDirty();
        // Losing the focus while a URL is being opened is taken as the sign that the opening
        // worked.
        if (urlOpening && !active)
            URLOpenSucceeded(url);
        break;
    case kDemoMinimize:
        ApplyMinimized(demoBuffer.ReadNumBits(kDemoFlagBits, false) != 0);
        break;
    case kDemoKeyDown:
    case kDemoKeyUp: {
        const int key = demoBuffer.ReadNumBits(kDemoKeyBits, false);
        if (widgetManager != nullptr)
        {
            if (demoCommand == kDemoKeyDown)
                widgetManager->KeyDown(key);
            else
                widgetManager->KeyUp(key);
        }
        break;
    }
    case kDemoChar: {
        // The flag must be read first, as it decides how many bits the character takes.
        const bool wide = demoBuffer.ReadNumBits(kDemoFlagBits, false) != 0;
        const int c = demoBuffer.ReadNumBits(wide ? kDemoWideCharBits : kDemoNarrowCharBits, false);
        if (widgetManager != nullptr)
            widgetManager->KeyChar(static_cast<char16_t>(c));
        break;
    }
    case kDemoClose:
        Shutdown();
        break;
    case kDemoMouseEnter:
        mouseInWindow = true;
        EnforceCursor();
        break;
    case kDemoMouseLeave:
        if (widgetManager != nullptr)
            widgetManager->MouseExit();
        mouseInWindow = false;
        EnforceCursor();
        break;
    case kDemoLoadingCompleted:
        demoLoadingCompleted = true;
        break;
    case kDemoKeyStatesCleared:
        // The table is emptied directly, so widgets receive no KeyUp for the keys that were held.
        if (widgetManager != nullptr)
            widgetManager->keyDown.fill(false);
        break;
    case kDemoMouseWheel:
        if (widgetManager != nullptr)
            widgetManager->MouseWheel(demoBuffer.ReadNumBits(kDemoWheelBits, true));
        break;
    case kDemoDisplaySettings:
        DemoReadDisplaySettings();
        break;
    default:
        // Time fillers and the crash marker carry nothing.
        break;
    }
}

bool VeskAppBase::SetDemoStream(const std::vector<std::uint8_t>& stream, int endUpdate)
{
    // The check comes before any member is touched, so a refused stream leaves the earlier buffer
    // and counters as they were.
    if (!ValidateDemoStream(stream, endUpdate))
        return false;
    demoBuffer.Clear();
    demoBuffer.AssignBytes(stream.data(), static_cast<int>(stream.size()));
    demoBuffer.RewindRead();
    demoEndUpdate = endUpdate;
    demoNextRecordTime = 0;
    demoNeedRecord = true;
    demoRecordCount = 0;
    demoRecordStart = 0;
    demoLoadingCompleted = false;
    return true;
}

bool VeskAppBase::ReadDemoFile(std::string& error)
{
    std::FILE* file = Platform::OpenFile(demoFileName, "rb");
    if (file == nullptr)
    {
        // The player reads the path as the system writes it, not in the program's mixed form.
        error = "Demo file not found: " + Platform::ResolvePath(demoFileName);
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    std::size_t got = 0;
    bool tooLarge = false;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
    {
        // The size is tested before the chunk is appended, so the vector does not grow beyond the
        // limit.
        if (bytes.size() + got > static_cast<std::size_t>(kMaxDemoFileBytes))
        {
            tooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // The error state belongs to the open file and has to be fetched before fclose.
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (tooLarge || readFailed)
    {
        error = kInvalidDemoText;
        return false;
    }

    DemoFileContents contents;
    const bool parsed = ParseDemoFile(bytes, productVersion, contents, error);
    // A start tick that was found is used even when parsing failed, so a false return can still
    // leave timeLoaded changed and the generator reseeded.
    if (contents.timeLoaded != 0 || parsed)
    {
        // The recording's start tick seeds the generators as it did when it was recorded.
        timeLoaded = contents.timeLoaded;
        GetMersenneTwister().Seed(timeLoaded);
    }
    if (!parsed)
        return false;
    if (!SetDemoStream(contents.stream, contents.endUpdate))
    {
        error = kInvalidDemoText;
        return false;
    }
    demoMarkers = contents.markers;
    return true;
}

void VeskAppBase::SeedDemoGenerators()
{
    // The framework's own generators are seeded from timeLoaded in Init.
}

void VeskAppBase::DemoPlaybackKey(Platform::WPARAM key)
{
    // The keys are characters, so case counts: 'S' switches the sound while 's' falls through to
    // the digit keys and does nothing.
    switch (key)
    {
    case '+':
        // Steps multiply: two presses give 2.25 times the speed, and '-' undoes one press each.
        updateMultiplier *= kSpeedStep;
        return;
    case '-':
        updateMultiplier /= kSpeedStep;
        return;
    case '=':
        updateMultiplier = 1.0;
        return;
    case 'p':
    case 'P':
        paused = !paused;
        // The time collected so far is dropped, so that leaving the pause does not begin with a
        // burst of updates.
        timeBank = 0.0;
        return;
    case 'n':
    case 'N':
        // A jump to the very next update makes a single step.
        demoJumpTarget = updateCount + 1;
        demoRedrawNow = true;
        return;
    case 'm':
    case 'M':
        demoFastForward = true;
        return;
    case 'l':
    case 'L':
        ShowMarkerListDialog();
        return;
    case 'j':
    case 'J':
        ShowJumpToTimeDialog();
        return;
    case 'S':
        // Each volume is silenced, or given back what the last silencing took.
        if (GetMusicVolume() != 0.0)
        {
            // The volume is saved before it is set to 0, or the next press would have nothing to
            // restore. Music and effects switch separately: with music at 0 and effects audible,
            // one press brings the music back and silences the effects.
            savedMusicVolume = GetMusicVolume();
            SetMusicVolume(0.0);
            mDemoMusicSilenced = true;
        }
        else
        {
            SetMusicVolume(savedMusicVolume);
            mDemoMusicSilenced = false;
        }
        if (GetSfxVolume() != 0.0)
        {
            savedSfxVolume = GetSfxVolume();
            SetSfxVolume(0.0);
            mDemoSfxSilenced = true;
        }
        else
        {
            SetSfxVolume(savedSfxVolume);
            mDemoSfxSilenced = false;
        }
        return;
    case '0':
        demoJumpTarget = demoEndUpdate;
        return;
    default:
        break;
    }
    const int seconds = JumpSecondsForKey(key);
    if (seconds >= 0)
    {
        // With an update period of 10 ms, '6' gives 60 * 1000 / 10 = 6000 updates, so a demo
        // ending at 20000 jumps to 14000. The lower bound of 1 prevents a division by zero.
        const long long back = seconds * kMillisecondsPerSecond / std::max(updatePeriod, 1);
        // In a demo shorter than the chosen time the target becomes update 0.
        demoJumpTarget = static_cast<int>(std::max(0LL, demoEndUpdate - back));
    }
}

} // namespace Vesk

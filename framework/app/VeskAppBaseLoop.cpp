// The main loop and its fixed-step timing: the four-state pump, ProcessTiming with its time
// bank, the vsync-locked mode and its self-check, demo fast-forward, the loading throttle, the
// update gate and the deferred deletion of widgets.
#include "framework/app/VeskAppBase.h"

#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/display/DDInterface.h"
#include "platform/crash/Exceptions.h"
#include "platform/system/Clock.h"
#include "platform/system/Memory.h"
#include "platform/system/Threads.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Vesk
{

namespace
{

enum PumpState
{
    kPumpMessages = 0,
    kPumpTiming = 1,
    kPumpUpdated = 2,
    kPumpDone = 3,
};

enum StepMode
{
    kStepNormal = 0,
    kStepOnce = 1,
    kStepHalted = 2,
};

constexpr double kMillisecondsPerSecond = 1000.0;
// Updates allowed back to back before a draw gets its turn, per unit of game speed.
constexpr double kUpdatesInRowPerSpeed = 10.0;
// In vsync mode an update is due once three quarters of a frame has been banked...
constexpr double kVsyncDueFraction = 0.75;
// ...and each frame consumes a little more than its length, so the bank cannot creep upwards.
constexpr double kVsyncFrameSlackMs = 0.2;
// The time bank never holds more than this; a longer gap counts as kStallCountedMs.
constexpr double kMaxTimeBankMs = 100.0;
constexpr double kStallCountedMs = 10.0;
// The vsync self-check: a second's worth of updates in this time or less is a hit, and this
// many hits in a row prove that the display does not wait for the vertical blank.
constexpr Platform::DWORD kVsyncHitMaxMs = 800;
constexpr int kVsyncHitsToGiveUp = 3;
constexpr int kVsyncCheckRounding = 999;
// The loading throttle sleeps at most this long per step.
constexpr int kMaxThrottleSleepMs = 250;
// During demo fast-forward a frame is drawn at most this often.
constexpr Platform::DWORD kFastForwardDrawMs = 1000;
// The refresh rate assumed when none is known (a damaged demo may carry 0).
constexpr int kDefaultRefreshRate = 100;

} // namespace

void VeskAppBase::MainLoop()
{
    while (!shutdown)
    {
        exitToTop = false;
        UpdateUntilTick();
    }
}

bool VeskAppBase::UpdateUntilTick()
{
    bool updated = false;
    do
    {
        if (!UpdateStep(&updated))
            return false;
    } while (!updated);
    return true;
}

bool VeskAppBase::UpdateStep(bool* updated)
{
    *updated = false;
    if (exitToTop)
        return false;
    // A fault on another thread is being reported: the application takes its part of the crash
    // here, on its own thread (the music falls silent, input is ignored, the window goes).
    if (Platform::CrashInProgress() && !crashed)
        HandleCrash();

    if (pumpState == kPumpDone)
        pumpState = kPumpMessages;

    // Counts the steps in progress, so deferred deletions know which loop queued them.
    struct NestingGuard
    {
        int& nesting;
        explicit NestingGuard(int& n) : nesting(n) { ++nesting; }
        ~NestingGuard() { --nesting; }
    } guard(stepNesting);

    if (pumpState == kPumpMessages)
    {
        DrainMessageQueue();
        // What the cursor thread drew on the screen since the last frame is shown from here:
        // only this thread presents.
        if (display != nullptr)
            display->PresentCursorChanges();
        PlayDemoRecords();
        if (!ProcessQueuedEvent())
            pumpState = kPumpTiming;
        return true;
    }

    switch (stepMode)
    {
    case kStepNormal: {
        int before = updateCount;
        ProcessTiming(true);
        *updated = updateCount != before;
        return true;
    }
    case kStepOnce:
        stepMode = kStepHalted;
        ReadyToUpdate();
        UpdateF(1.0f);
        DrawDirty();
        return true;
    default:
        Platform::Sleep(static_cast<Platform::DWORD>(updatePeriod));
        pumpState = kPumpDone;
        return true;
    }
}

void VeskAppBase::AccumulateElapsedTime()
{
    Platform::DWORD now = Platform::timeGetTime();
    if (lastTimeSample == 0)
    {
        lastTimeSample = now;
        return;
    }
    double elapsed = static_cast<double>(now - lastTimeSample);
    if (elapsed > kMaxTimeBankMs)
    {
        // After a long stall the game slows down instead of racing to catch up.
        timeBank = 0.0;
        elapsed = kStallCountedMs;
    }
    timeBank = std::min(timeBank + elapsed, kMaxTimeBankMs);
    lastTimeSample = now;
}

void VeskAppBase::RunFractionalUpdates(float step, bool countInRow)
{
    updateFraction = updateFraction + step - 1.0;
    ProcessSafeDeleteList();
    while (updateFraction >= 1.0)
    {
        PlayDemoRecords();
        if (countInRow)
            ++updatesInRow;
        if (!ReadyToUpdate())
            break;
        ProcessSafeDeleteList();
        updateFraction -= 1.0;
    }
    UpdateF(step);
    ProcessSafeDeleteList();
}

bool VeskAppBase::ProcessTiming(bool allowSleep)
{
    if (pendingShutdown)
        Shutdown();

    const bool vsyncActive = !playingDemo && vsyncUpdates && !drawSkipped && !vsyncBroken &&
                             (!physicallyWindowed || (paceWindowedDraws && !windowedUsesTimer));

    float frameTime = 0.0f;
    float step = 1.0f;
    if (vsyncUpdates)
    {
        int refreshRate = vsyncRefreshRate > 0 ? vsyncRefreshRate : kDefaultRefreshRate;
        frameTime = static_cast<float>((kMillisecondsPerSecond / refreshRate) / updateMultiplier);
        step = static_cast<float>(kMillisecondsPerSecond / (updatePeriod * refreshRate));
    }
    else
    {
        frameTime = static_cast<float>(updatePeriod / updateMultiplier);
    }

    // While the user is idle long enough for the screen saver nothing runs at all, not even a
    // demo's fast-forward.
    if (idlePause)
        return HoldWithoutUpdating(allowSleep);

    if (playingDemo)
    {
        // Running to the end stops there: past it the game would race on without input.
        if (demoFastForward && updateCount >= demoEndUpdate)
            demoFastForward = false;
        while (updateCount < demoJumpTarget || demoFastForward)
        {
            if (!demoRedrawNow && !fastForwardMuted)
            {
                Mute(true);
                fastForwardMuted = true;
            }
            timeBank = 0.0;
            lastTimeSample = Platform::timeGetTime();
            // The records due now, as the pump would play them between two updates; the pump
            // itself gets its turn (for the player's keys and a close) whenever this returns.
            PlayDemoRecords();
            if (shutdown || !ReadyToUpdate())
            {
                pumpState = kPumpDone;
                return true;
            }
            RunFractionalUpdates(step, false);
            if (demoFastForward && updateCount >= demoEndUpdate)
                demoFastForward = false;
            Platform::DWORD tick = Platform::GetTickCount();
            if (tick - mLastFastForwardDrawTick >= kFastForwardDrawMs || demoRedrawNow)
            {
                demoRedrawNow = false;
                mLastFastForwardDrawTick = tick;
                DrawDirty();
                pumpState = kPumpDone;
                return true;
            }
        }
        if (fastForwardMuted)
        {
            fastForwardMuted = false;
            if (soundManager != nullptr)
                soundManager->StopAllSounds();
            Unmute(true);
        }
    }

    if (paused || updateMultiplier <= 0.0)
        return HoldWithoutUpdating(allowSleep);

    const Platform::DWORD now = Platform::timeGetTime();
    int slept = 0;
    if (!vsyncActive)
        AccumulateElapsedTime();

    bool updateDue = false;
    if (pumpState == kPumpTiming)
    {
        ++updatesInRow;
        const int maxInRow = static_cast<int>(std::ceil(updateMultiplier * kUpdatesInRowPerSpeed));
        if (updatesInRow > maxInRow && loadingCompletedHandled)
            updateDue = false;
        else if (vsyncActive && !updatedSinceDraw)
            updateDue = true;
        else if (vsyncActive)
            updateDue = timeBank >= static_cast<int>(frameTime * kVsyncDueFraction);
        else
            updateDue = timeBank >= frameTime;
    }

    if (pumpState == kPumpTiming && updateDue)
    {
        if (!playingDemo && updateMultiplier == 1.0)
        {
            // A display that does not wait for the vertical blank lets a second's worth of
            // updates run much faster than a second.
            ++vsyncCheckUpdates;
            if (vsyncCheckUpdates >= (updatePeriod + kVsyncCheckRounding) / updatePeriod)
            {
                if (now - vsyncCheckTick <= kVsyncHitMaxMs)
                {
                    if (++vsyncHitCount >= kVsyncHitsToGiveUp)
                        vsyncBroken = true;
                }
                else
                {
                    vsyncHitCount = 0;
                }
                vsyncCheckTick = now;
                vsyncCheckUpdates = 0;
            }
        }
        if (ReadyToUpdate())
            pumpState = kPumpUpdated;
        updatedSinceDraw = true;
    }
    else if (pumpState == kPumpUpdated)
    {
        pumpState = kPumpDone;
        RunFractionalUpdates(step, true);
        if (vsyncActive)
            timeBank = std::max(0.0, timeBank - frameTime - kVsyncFrameSlackMs);
        else
            timeBank -= frameTime;
    }
    else
    {
        pumpState = kPumpDone;
        updatesInRow = 0;
        if (updatedSinceDraw)
        {
            DrawDirty();
        }
        else
        {
            // The fraction of a millisecond an update still lacks is slept as a whole one: a
            // loop that slept for none would spin on the processor until the update is due.
            const int sleepTime = static_cast<int>(std::ceil(frameTime - timeBank));
            if (sleepTime > 0)
            {
                if (!allowSleep)
                    return false;
                ++sleepCount;
                Platform::Sleep(static_cast<Platform::DWORD>(sleepTime));
                slept = sleepTime;
            }
        }
    }

    if (throttleWhileLoading)
    {
        // Leaves the loading thread about two thirds of the time.
        int busy = static_cast<int>(Platform::timeGetTime() - now);
        int throttle = std::min(2 * busy - 3 * slept, kMaxThrottleSleepMs);
        if (throttle >= 0)
        {
            if (!allowSleep)
                return false;
            Platform::Sleep(static_cast<Platform::DWORD>(throttle));
        }
    }

    ProcessSafeDeleteList();
    return true;
}

bool VeskAppBase::HoldWithoutUpdating(bool allowSleep)
{
    // The pump still goes round: the next step takes the waiting messages and queued events, so
    // input (the key that ends a pause, the move that ends the idle pause) is still handled.
    pumpState = kPumpDone;
    updatesInRow = 0;
    // Time spent holding is not caught up afterwards.
    ClearUpdateBacklog();
    // Loading that finished meanwhile is still handed over, so the game builds its screens.
    if (!playingDemo)
        HandleFinishedLoading();

    // The idle check that ends the idle pause runs in the draw, which fails at once while the
    // pause lasts; a draw left over from the last update is made before holding.
    if ((idlePause || updatedSinceDraw) && DrawDirty())
    {
        ProcessSafeDeleteList();
        return true;
    }
    if (!allowSleep)
        return false;
    ++sleepCount;
    Platform::Sleep(static_cast<Platform::DWORD>(std::max(updatePeriod, 1)));
    ProcessSafeDeleteList();
    return true;
}

void VeskAppBase::HandleLoadingCompleted()
{
    Platform::SetThreadPriority(Platform::GetCurrentThread(), Platform::THREAD_PRIORITY_NORMAL);
    loadingCompletedHandled = true;
    throttleWhileLoading = false;
    LoadingThreadCompleted();
    // The loading thread and the picture decoders are done: the pages of what they freed (file
    // buffers, decoded pixels copied into the images) stay in the heap unless it gives them back.
    Platform::ReleaseFreeHeapMemory();
}

void VeskAppBase::HandleFinishedLoading()
{
    if (!loadingThreadCompleted || loadingCompletedHandled)
        return;
    // Recorded before the hook runs: what the hook asks of the registry is recorded after it,
    // and a playback takes those records once it has run the hook at this record.
    if (DemoRecording())
        DemoWriteLongCommand(kDemoLoadingCompleted);
    HandleLoadingCompleted();
}

bool VeskAppBase::ReadyToUpdate()
{
    if (playingDemo)
    {
        if (loadingThreadCompleted && demoLoadingCompleted && !loadingCompletedHandled)
            HandleLoadingCompleted();
        // The live loading is waited for until it agrees with the recorded run.
        if (loadingCompletedHandled != demoLoadingCompleted)
            return false;
        if (DemoReadTime())
        {
            // A registry, clipboard or upload record that nothing asked for before the update
            // was recorded: the run has left the recording.
            if (IsOwnedDemoRecord(demoShortRecord, demoCommand))
                DemoPlaybackFailed();
            return false;
        }
    }
    else
    {
        HandleFinishedLoading();
    }

    // Checked after the loading hand-over: an idle user must not keep the game from being built.
    if (idlePause)
        return false;
    Update();
    return true;
}

void VeskAppBase::Update()
{
    ++updateCount;
    if (!minimized && widgetManager != nullptr)
        widgetManager->UpdateFrame();
    if (musicInterface != nullptr)
        musicInterface->Update();
    RemoveUnusedSharedImages();
}

bool VeskAppBase::UpdateF(float fraction)
{
    if (vsyncUpdates && !minimized && widgetManager != nullptr)
        return widgetManager->UpdateFrameF(fraction);
    return false;
}

void VeskAppBase::SafeDeleteWidget(Widget* widget)
{
    int nesting = stepNesting;
    for (const SafeDeleteEntry& held : heldWidgets)
    {
        if (held.widget == widget)
            nesting = std::min(nesting, held.nesting);
    }
    safeDeleteList.push_back(SafeDeleteEntry{nesting, widget});
}

void VeskAppBase::HoldWidget(Widget* widget)
{
    heldWidgets.push_back(SafeDeleteEntry{stepNesting, widget});
}

void VeskAppBase::ReleaseWidget(Widget* widget)
{
    for (auto held = heldWidgets.rbegin(); held != heldWidgets.rend(); ++held)
    {
        if (held->widget == widget)
        {
            heldWidgets.erase(std::next(held).base());
            return;
        }
    }
}

void VeskAppBase::ProcessSafeDeleteList()
{
    for (auto entry = safeDeleteList.begin(); entry != safeDeleteList.end();)
    {
        if (entry->nesting >= stepNesting)
        {
            // Taken off the list first: the widget's destructor may queue more widgets.
            Widget* widget = entry->widget;
            entry = safeDeleteList.erase(entry);
            delete widget;
        }
        else
        {
            ++entry;
        }
    }
}

} // namespace Vesk

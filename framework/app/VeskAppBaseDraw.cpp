// Drawing and presentation: the dirty widgets into the display's screen image, presented by the
// display; recovery of a display that failed to present; the idle pause that lets the screen
// saver start; and the performance overlays (frame rate, pointer position, demo time left).
#include "framework/app/VeskAppBase.h"

#include "framework/util/PerfTimer.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/display/DDInterface.h"
#include "graphics/draw/Graphics.h"
#include "graphics/fonts/SysFont.h"
#include "graphics/images/DDImage.h"
#include "graphics/images/MemoryImage.h"
#include "platform/system/Clock.h"
#include "platform/system/Threads.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace Vesk
{

using namespace Platform;

namespace
{

// Without a change, a frame is still presented this often.
constexpr DWORD kIdleFrameMs = 1000;
// The idle check runs at most this often, and reads the screen saver's settings this often.
constexpr DWORD kIdleCheckMs = 1000;
constexpr DWORD kScreenSaverReadMs = 10000;
// The idle limit is the screen saver's time-out less this, at least kMinIdleLimitSeconds.
constexpr int kIdleLimitMarginSeconds = 2;
constexpr int kMinIdleLimitSeconds = 1;
constexpr DWORD kMillisecondsPerSecond = 1000;
// While loading, frames are at least this far apart: the draw's own time (at least
// kLoadingMinDrawMs) plus kLoadingDrawGapMs.
constexpr DWORD kLoadingMinDrawMs = 15;
constexpr DWORD kLoadingDrawGapMs = 35;
// Recovery while the window is inactive is tried at most this often.
constexpr DWORD kRecoverRetryMs = 1000;

// The overlays: at the bottom right, this far from the edges, on opaque black.
constexpr int kOverlayMargin = 10;
constexpr int kOverlayGap = 5;
constexpr int kOverlayWidth = 50;
constexpr int kOverlayPadding = 4;
constexpr int kOverlayTextX = 2;
constexpr int kOverlayFontSize = 8;
constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;

bool Before(DWORD tick, DWORD reference)
{
    return static_cast<std::int32_t>(tick - reference) < 0;
}

// One font for all overlays, made on first use.
Font* OverlayFont(VeskAppBase* app)
{
    static std::unique_ptr<SysFont> font;
    if (!font)
        font = std::make_unique<SysFont>(app, "Tahoma", kOverlayFontSize, 0);
    return font.get();
}

// Fills the overlay image black and writes the text in white.
// The image is a memory image: the text is composed in software and the frame takes it whole.
void WriteOverlay(VeskAppBase* app, MemoryImage*& image, const WString& text)
{
    Font* font = OverlayFont(app);
    if (image == nullptr)
    {
        image = new MemoryImage(app);
        image->Create(kOverlayWidth, font->GetHeight() + kOverlayPadding);
    }
    Graphics g(image);
    g.SetColor(Color(0, 0, 0));
    g.FillRect(0, 0, image->GetWidth(), image->GetHeight());
    g.SetFont(font);
    g.SetColor(Color(255, 255, 255));
    g.DrawString(text, kOverlayTextX, font->GetAscent());
    image->BitsChanged();
}

} // namespace

// ---- Drawing ----

bool VeskAppBase::DrawDirty()
{
    auto fail = [this]() {
        updatedSinceDraw = false;
        drawSkipped = true;
        return false;
    };
    if (redrawFailed)
    {
        PresentScreen(nullptr);
        return fail();
    }
    if (display == nullptr || widgetManager == nullptr || widgetManager->image == nullptr)
        return fail();

    if (showPerfOverlay)
    {
        if (perfOverlayMode == 0)
            DrawFPSOverlay();
        else
            DrawMousePosOverlay();
        if (playingDemo)
            DrawDemoTimeOverlay();
    }

    const DWORD now = timeGetTime();
    if (now - mLastIdleCheckTick >= kIdleCheckMs)
    {
        mLastIdleCheckTick = now;
        CheckIdlePause();
    }
    if (idlePause)
        return fail();

    // A draw that could not be presented yet is not made at all: drawing clears the widgets'
    // dirty marks, and the change would then stay off the screen until the next idle frame.
    if (Before(now, nextDrawTick))
        return fail();
    inDraw = true;
    const bool drawn = widgetManager->DrawScreen();
    inDraw = false;
    if (!drawn && now - lastDrawTick < kIdleFrameMs && !forceDraw)
        return fail();

    ++drawCount;
    drawSkipped = false;
    drawTime += static_cast<int>(timeGetTime() - now);

    Image* screen = widgetManager->image;
    if (showPerfOverlay && mOverlayImage != nullptr)
    {
        Graphics g(screen);
        const int overlayY = height - mOverlayImage->GetHeight() - kOverlayMargin;
        g.DrawImage(mOverlayImage, width - mOverlayImage->GetWidth() - kOverlayMargin, overlayY);
        if (playingDemo && mDemoTimeImage != nullptr)
            g.DrawImage(mDemoTimeImage, width - mDemoTimeImage->GetWidth() - kOverlayMargin,
                        overlayY - mDemoTimeImage->GetHeight() - kOverlayGap);
    }

    if (paceWindowedDraws && physicallyWindowed && windowedUsesTimer)
    {
        const DWORD sinceDraw = timeGetTime() - lastDrawTick;
        const auto frame = static_cast<DWORD>(display->frameTime);
        if (sinceDraw < frame)
            Sleep(frame - sinceDraw);
    }

    lastDrawTick = timeGetTime();
    // What the widgets left as it was is on the screen already; an overlay, or a frame that
    // drew nothing, is shown whole.
    const std::optional<Rect<int>> changed = drawn && !showPerfOverlay ? widgetManager->changedArea : std::nullopt;
    PresentScreen(changed ? &*changed : nullptr);
    AccumulateElapsedTime();
    const DWORD presented = timeGetTime();
    lastScreenBltTime = static_cast<int>(presented - lastDrawTick);

    if (loadingThreadStarted && !loadingThreadCompleted)
    {
        // Leaves the loading thread its share of the processor.
        nextDrawTick += std::max(presented - now, kLoadingMinDrawMs) + kLoadingDrawGapMs;
        if (!Before(presented, nextDrawTick))
            nextDrawTick = presented;
    }
    else
    {
        nextDrawTick = presented;
    }
    updatedSinceDraw = false;
    forceDraw = false;
    return true;
}

void VeskAppBase::PresentScreen(const Rect<int>* rect)
{
    if (inDraw || shutdown || idlePause || display == nullptr)
        return;
    if (display->Redraw(rect))
    {
        redrawFailed = false;
        lastRecoverTick = 0;
        return;
    }

    redrawFailed = true;
    WINDOWPLACEMENT placement;
    GetWindowPlacement(mainWindow, &placement);
    const DWORD now = GetTickCount();
    const bool mayTry = active || (now - lastRecoverTick > kRecoverRetryMs && physicallyWindowed);
    if (!mayTry || placement.showCmd == SW_SHOWMINIMIZED || minimized)
        return;

    lastRecoverTick = now;
    if (widgetManager != nullptr)
        widgetManager->image = nullptr;

    const bool fits = width < GetSystemMetrics(SM_CXSCREEN) && height < GetSystemMetrics(SM_CYSCREEN);
    if (!fits && isWindowed)
    {
        if (!fullScreenFailed)
        {
            forcedFullScreen = true;
            SwitchScreenMode(false);
        }
        else
        {
            PopupW(GetString("PLEASE_SET_COLOR_DEPTH", u"Please set your desktop color depth to 16 bit."));
            Shutdown();
        }
        return;
    }

    const int result = InitDisplay();
    if (physicallyWindowed && result == RESULT_INVALID_COLORDEPTH)
    {
        if (active)
        {
            SwitchScreenMode(false);
            forcedFullScreen = true;
        }
    }
    else if (result == RESULT_3D_FAIL)
    {
        Set3DAcceleration(false, true);
    }
    else if (result == RESULT_OK)
    {
        ReInitImages();
        if (widgetManager != nullptr)
        {
            widgetManager->image = display->GetScreenImage();
            widgetManager->MarkAllDirty();
        }
    }
    // Any other failure is tried again at the next draw.
}

int VeskAppBase::InitDisplay()
{
    PreDisplayHook();
    DropImageDisplayData();
    // Recording and playback begin with the first display initialisation, before the display
    // runs its 3D test: the test's outcome is passed through the demo, ahead of the display
    // settings.
    const bool firstPlayback = playingDemo && !mDemoStreamStarted;
    if ((recordingDemo || playingDemo) && !mDemoStreamStarted && !shutdown)
        StartDemoStream();
    const int result = display->Init(mainWindow, physicallyWindowed);
    // A played-back run keeps the refresh rate of the recording, which paces its updates.
    if (!playingDemo || firstPlayback)
        vsyncRefreshRate = display->refreshRate;
    if (DemoRecording())
    {
        DemoWriteDisplaySettings();
    }
    else if (firstPlayback && mDemoStreamStarted)
    {
        // The settings the recording's display was made with.
        if (DemoReplayFor(kDemoDisplaySettings) != DemoReplay::kRecorded)
            DemoPlaybackFailed();
        DemoReadDisplaySettings();
    }
    if (result == RESULT_OK)
    {
        // A widescreen display shows the whole drawing surface scaled into its presentation
        // rectangle: the frame is drawn at the surface's corner, and the pointer maps from that
        // rectangle onto the frame. Centring the frame by the display's larger size would draw it
        // past the surface's edges and show only its top-left part, magnified.
        if (display->widescreen)
            drawOffset = Rect<int>(0, 0, width, height);
        else
            drawOffset = Rect<int>((width - display->displayWidth) / 2, (height - display->displayHeight) / 2,
                                   display->displayWidth, display->displayHeight);
        if (widgetManager != nullptr)
            widgetManager->Resize(drawOffset, display->presentationRect);
        PostDisplayHook();
    }
    return result;
}

void VeskAppBase::Set3DAcceleration(bool is3D, bool reinit)
{
    if (display == nullptr || display->is3D == is3D)
        return;
    modeChangedByProgram = true;
    display->is3D = is3D;
    if (!reinit)
        return;
    const int result = InitDisplay();
    if (result != RESULT_OK)
    {
        if (is3D)
        {
            Set3DAcceleration(false, reinit);
            return;
        }
        PopupW(GetString("FAILED_INIT_DIRECTDRAW", u"Failed to initialize DirectDraw: ") +
               StringToWString(DDInterface::ResultToString(result) + " " + display->errorText));
        DoExit(kFatalExitCode);
    }
    ReInitImages();
    if (widgetManager != nullptr)
    {
        widgetManager->image = display->GetScreenImage();
        widgetManager->MarkAllDirty();
    }
}

// ---- The idle pause ----

void VeskAppBase::CheckIdlePause()
{
    // Someone watching a playback gives no input, and the recording's own input is replayed.
    if (!physicallyWindowed || screensaverMode || playingDemo)
        return;
    const DWORD now = GetTickCount();
    if (!mScreenSaverRead || now - mLastScreenSaverReadTick >= kScreenSaverReadMs)
    {
        mScreenSaverRead = true;
        mLastScreenSaverReadTick = now;
        int timeout = 0;
        BOOL enabled = FALSE;
        SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0);
        SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &enabled, 0);
        mIdleLimitMs = static_cast<DWORD>(std::max(timeout - kIdleLimitMarginSeconds, kMinIdleLimitSeconds)) *
                       kMillisecondsPerSecond;
        mScreenSaverActive = enabled != FALSE;
        if (!mScreenSaverActive)
            idlePause = false;
    }
    LASTINPUTINFO input;
    if (GetLastInputInfo(&input) && input.dwTime != 0 && !Before(now, input.dwTime) &&
        Before(lastInputTick, input.dwTime))
        lastInputTick = input.dwTime;
    if (!mScreenSaverActive)
        return;
    const DWORD idle = now - lastInputTick;
    if (idlePause)
    {
        BOOL running = FALSE;
        SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
        if (!running && idle < mIdleLimitMs)
        {
            idlePause = false;
            if (widgetManager != nullptr)
                widgetManager->MarkAllDirty();
        }
    }
    else if (idle > mIdleLimitMs)
    {
        idlePause = true;
    }
}

// ---- The performance overlays ----

void VeskAppBase::DrawFPSOverlay()
{
    constexpr double kMillisecondsPerSecondF = 1000.0;
    ++mOverlayFrames;
    PerfTimer& timer = GetPerfTimer();
    if (mResetFrameRate)
    {
        mResetFrameRate = false;
        mOverlayFrames = 0;
        mOverlayFrameRate = 0;
        timer.Start();
        WriteOverlay(this, mOverlayImage, WStrFormat(u"FPS: %d", mOverlayFrameRate));
        return;
    }
    const double elapsed = timer.GetDuration();
    if (elapsed < kMillisecondsPerSecondF && mOverlayImage != nullptr)
        return;
    if (elapsed > 0.0)
        mOverlayFrameRate = static_cast<int>(mOverlayFrames * kMillisecondsPerSecondF / elapsed + 0.5);
    timer.Start();
    mOverlayFrames = 0;
    WriteOverlay(this, mOverlayImage, WStrFormat(u"FPS: %d", mOverlayFrameRate));
}

void VeskAppBase::DrawMousePosOverlay()
{
    const int x = widgetManager != nullptr ? widgetManager->lastMouseX : 0;
    const int y = widgetManager != nullptr ? widgetManager->lastMouseY : 0;
    WriteOverlay(this, mOverlayImage, WStrFormat(u"%d,%d", x, y));
}

void VeskAppBase::DrawDemoTimeOverlay()
{
    const DWORD now = GetTickCount();
    const auto every = static_cast<DWORD>(kMillisecondsPerSecond / std::max(updateMultiplier, 0.001));
    if (mDemoTimeImage != nullptr && now - mLastDemoTimeTick < every)
        return;
    mLastDemoTimeTick = now;
    const int seconds =
        std::max(0, (demoEndUpdate - updateCount) * updatePeriod / static_cast<int>(kMillisecondsPerSecond));
    WriteOverlay(this, mDemoTimeImage,
                 WStrFormat(u"%02d:%02d:%02d", seconds / kSecondsPerHour,
                            seconds / kSecondsPerMinute % kSecondsPerMinute, seconds % kSecondsPerMinute));
}

} // namespace Vesk

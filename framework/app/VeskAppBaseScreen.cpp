// Screen modes and cursors: switching between windowed and full-screen display and between 3D
// and software drawing, keeping the registered images usable across a switch, the pointer the
// program shows (a system cursor, one of its two hand cursors, or an image the display draws)
// and the cursor thread that moves the drawn pointer between frames.
#include "framework/app/VeskAppBase.h"

#include "framework/sound/SoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/display/D3DTester.h"
#include "graphics/display/DDInterface.h"
#include "graphics/images/DDImage.h"
#include "platform/system/Clock.h"
#include "platform/window/Cursor.h"
#include "platform/system/Threads.h"
#include "platform/window/Window.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace Vesk
{

using namespace Platform;

namespace
{

// The cursor thread looks at the pointer this often.
constexpr DWORD kCursorPollMs = 10;
// The main loop counts as not drawing once this much more than a frame has passed.
constexpr DWORD kCursorDrawSlackMs = 5;

// The two passes of WindowRectProc.
constexpr LPARAM kWindowRectsNote = 0;
constexpr LPARAM kWindowRectsRestore = 1;

constexpr int kFullScreenBitsLow = 16;
constexpr int kFullScreenBitsHigh = 32;

// Cursor numbers with a meaning of their own.
constexpr int kCursorHand = 1;
constexpr int kCursorDrag = 2;
constexpr int kCursorAlwaysImage = 12;

// The two cursors of the program's own drawing, 32 x 32: '#' black, '.' white, anything else
// the screen. The pointing hand's hot spot is its finger tip, the grabbing hand's its palm.
constexpr int kHandCursorSize = 32;
constexpr int kHandHotX = 11;
constexpr int kHandHotY = 4;
constexpr int kDragHotX = 15;
constexpr int kDragHotY = 10;

constexpr const char* kHandPicture[kHandCursorSize] = {
    "          ##                    ", "         #..#                   ",
    "         #..#                   ", "         #..#                   ",
    "         #..#                   ", "         #..###                 ",
    "         #..#..###              ", "         #..#..#..##            ",
    "         #..#..#..#.#           ", "      ## #..#..#..#..#          ",
    "     #..##.........#..#         ", "     #...#..........#.#         ",
    "      #..#.............#        ", "       #.#.............#        ",
    "       #...............#        ", "        #..............#        ",
    "        #.............#         ", "         #............#         ",
    "         #...........#          ", "          #..........#          ",
    "          #..........#          ", "           ##########           ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
};

constexpr const char* kDragPicture[kHandCursorSize] = {
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "          ## ## ##              ", "         #..#..#..##            ",
    "         #..#..#..#.#           ", "       ## #........#.#          ",
    "      #..#..........#.#         ", "      #...............#         ",
    "       #...............#        ", "        #..............#        ",
    "        #..............#        ", "         #.............#        ",
    "         #............#         ", "          #...........#         ",
    "          #..........#          ", "           #.........#          ",
    "           #.........#          ", "            #########           ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
};

// The AND and XOR masks of a picture, rows of 32 bits.
HCURSOR MakePictureCursor(const char* const* picture, int hotX, int hotY)
{
    constexpr int kRowBytes = kHandCursorSize / 8;
    std::array<std::uint8_t, kRowBytes * kHandCursorSize> andPlane{};
    std::array<std::uint8_t, kRowBytes * kHandCursorSize> xorPlane{};
    for (int y = 0; y < kHandCursorSize; ++y)
    {
        for (int x = 0; x < kHandCursorSize; ++x)
        {
            const char c = picture[y][x];
            const std::size_t at = static_cast<std::size_t>(y * kRowBytes + x / 8);
            const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
            if (c != '#' && c != '.')
                andPlane[at] |= bit;
            if (c == '.')
                xorPlane[at] |= bit;
        }
    }
    return CreateCursor(nullptr, hotX, hotY, kHandCursorSize, kHandCursorSize, andPlane.data(),
                        xorPlane.data());
}

} // namespace

// ---- Screen modes ----

void VeskAppBase::SwitchScreenMode(bool wantWindowed, bool is3D, bool force)
{
    bool windowed = wantWindowed && !forcedFullScreen;
    if (!windowed)
        SetDesktopModeForFullScreen();
    if (isWindowed == windowed && !force)
    {
        Set3DAcceleration(is3D, true);
        return;
    }
    Set3DAcceleration(is3D, false);
    isWindowed = windowed;
    MakeWindow();
    ShowMainWindow();
    if (soundManager != nullptr)
        soundManager->SetCooperativeWindow(mainWindow, isWindowed);
}

void VeskAppBase::SwitchScreenMode(bool wantWindowed)
{
    SwitchScreenMode(wantWindowed, Is3DAccelerated(), false);
}

void VeskAppBase::SwitchScreenMode()
{
    SwitchScreenMode(isWindowed, Is3DAccelerated(), true);
}

void VeskAppBase::SetDesktopModeForFullScreen()
{
    DEVMODEA mode;
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode))
        return;
    const int bits = static_cast<int>(mode.dmBitsPerPel);
    const bool usableBits = bits == kFullScreenBitsLow || bits == kFullScreenBitsHigh;
    if (static_cast<int>(mode.dmPelsWidth) == width && static_cast<int>(mode.dmPelsHeight) == height &&
        usableBits)
        return;
    DEVMODEA wanted;
    wanted.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    wanted.dmPelsWidth = static_cast<DWORD>(width);
    wanted.dmPelsHeight = static_cast<DWORD>(height);
    wanted.dmBitsPerPel = static_cast<DWORD>(usableBits ? bits : kFullScreenBitsLow);
    // A refusal shows when the display starts in full screen, which reports it.
    ChangeDisplaySettingsA(&wanted, CDS_FULLSCREEN);
}

BOOL VeskAppBase::WindowRectProc(HWND window, LPARAM pass)
{
    // Made on first use and never emptied: a window noted once keeps its first place.
    static auto* places = new std::map<HWND, RECT>;
    if (pass == kWindowRectsNote)
    {
        RECT rect;
        if (places->count(window) == 0 && !IsIconic(window) && IsWindowVisible(window) &&
            GetWindowRect(window, &rect))
            (*places)[window] = rect;
    }
    else if (pass == kWindowRectsRestore)
    {
        auto found = places->find(window);
        if (found != places->end())
        {
            const RECT& rect = found->second;
            MoveWindow(window, rect.left, rect.top, std::abs(rect.right - rect.left),
                       std::abs(rect.bottom - rect.top), TRUE);
        }
    }
    return TRUE;
}

void VeskAppBase::RestoreDesktopDisplayMode()
{
    // Changing the mode back moves and resizes windows on the desktop; they are put back where
    // they were.
    EnumWindows(WindowRectProc, kWindowRectsNote);
    if (display != nullptr && display->directDraw != nullptr)
        display->directDraw->RestoreDisplayMode();
    EnumWindows(WindowRectProc, kWindowRectsRestore);
}

void VeskAppBase::SetVideoMemoryDraw(bool videoMemory)
{
    if (videoMemory == videoMemoryDraw)
        return;
    videoMemoryDraw = videoMemory;
    if (display == nullptr)
        return;
    display->SetVideoMemoryDrawing(videoMemory);
    if (widgetManager != nullptr)
    {
        widgetManager->image = display->GetScreenImage();
        widgetManager->MarkAllDirty();
    }
}

bool VeskAppBase::Is3DAccelerated() const
{
    return display != nullptr && display->is3D;
}

bool VeskAppBase::Is3DSupported() const
{
    // Support is what the display's 3D acceptance test found; without a test nothing is known.
    return display != nullptr && display->tester != nullptr && display->tester->failureReason.empty();
}

bool VeskAppBase::Is3DRecommended() const
{
    return Is3DSupported() && display->tester->warning.empty();
}

// ---- Cursors ----

void VeskAppBase::MakeHandCursors()
{
    if (handCursor == nullptr)
        handCursor = MakePictureCursor(kHandPicture, kHandHotX, kHandHotY);
    if (dragCursor == nullptr)
        dragCursor = MakePictureCursor(kDragPicture, kDragHotX, kDragHotY);
}

HANDLE VeskAppBase::CursorFor(int number) const
{
    switch (number)
    {
    case kCursorHand:
        return handCursor;
    case kCursorDrag:
        return dragCursor;
    case 3:
        return LoadCursorW(nullptr, IDC_IBEAM);
    case 4:
        return LoadCursorW(nullptr, IDC_NO);
    case 5:
        return LoadCursorW(nullptr, IDC_SIZEALL);
    case 6:
        return LoadCursorW(nullptr, IDC_SIZENESW);
    case 7:
        return LoadCursorW(nullptr, IDC_SIZENS);
    case 8:
        return LoadCursorW(nullptr, IDC_SIZENWSE);
    case 9:
        return LoadCursorW(nullptr, IDC_SIZEWE);
    case 10:
        return LoadCursorW(nullptr, IDC_WAIT);
    case 11:
    case kCursorAlwaysImage:
        return nullptr;
    default:
        return LoadCursorW(nullptr, IDC_ARROW);
    }
}

void VeskAppBase::EnforceCursor()
{
    if (display == nullptr)
        return;
    bool imageChanged = false;
    Image* image = cursorNumber >= 0 && cursorNumber < kCursorCount ? cursorImages[cursorNumber] : nullptr;
    if (crashed || !mouseInWindow)
    {
        ::Platform::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        imageChanged = display->SetCursorImage(nullptr);
    }
    else if (image != nullptr && (playingDemo || customCursorsEnabled || cursorNumber == kCursorAlwaysImage))
    {
        imageChanged = display->SetCursorImage(image);
        if (!playingDemo)
        {
            ::Platform::SetCursor(nullptr);
        }
        else
        {
            // The viewer sees that live input is ignored over the window.
            POINT cursor;
            GetCursorPos(&cursor);
            POINT origin{0, 0};
            ClientToScreen(mainWindow, &origin);
            const bool inside = cursor.x >= origin.x && cursor.y >= origin.y && cursor.x < origin.x + width &&
                                cursor.y < origin.y + height;
            ::Platform::SetCursor(LoadCursorW(nullptr, inside ? IDC_NO : IDC_ARROW));
        }
    }
    else
    {
        ::Platform::SetCursor(overrideCursor != nullptr ? overrideCursor : CursorFor(cursorNumber));
        imageChanged = display->SetCursorImage(nullptr);
    }
    if (imageChanged)
        forceDraw = true;
}

void VeskAppBase::SetCursor(int number)
{
    cursorNumber = number;
    EnforceCursor();
}

void VeskAppBase::EnableCustomCursors(bool enabled)
{
    customCursorsEnabled = enabled;
    EnforceCursor();
}

void VeskAppBase::CursorThreadProc()
{
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    while (!shutdown)
    {
        PollCursor();
        Sleep(kCursorPollMs);
    }
    cursorThreadRunning = false;
}

void VeskAppBase::PollCursor()
{
    DDInterface* shown = display;
    if (shown == nullptr || drawCount <= 0)
        return;
    // The main thread replaces the window and moves the drawn cursor under the display lock.
    HWND window = nullptr;
    POINT drawn{};
    int frameTime = 0;
    {
        CriticalSectionLock lock(shown->displayLock);
        window = mainWindow;
        drawn = POINT{shown->drawnCursorX, shown->drawnCursorY};
        frameTime = shown->frameTime;
    }
    POINT position{demoMouseX, demoMouseY};
    bool known = playingDemo;
    if (!known)
    {
        GetCursorPos(&position);
        known = ScreenToClient(window, &position) != FALSE;
    }
    if (!known || (position.x == drawn.x && position.y == drawn.y))
        return;
    // While the main loop draws, the next frame shows the pointer where it is.
    const DWORD sinceDraw = timeGetTime() - nextDrawTick;
    if (static_cast<std::int32_t>(sinceDraw) > frameTime + static_cast<int>(kCursorDrawSlackMs))
    {
        shown->SetCursorPos(position.x, position.y);
    }
    else
    {
        shown->cursorX = position.x;
        shown->cursorY = position.y;
    }
}

} // namespace Vesk

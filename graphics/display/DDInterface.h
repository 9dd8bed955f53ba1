// The display: the one object that talks to DirectDraw for the application's window. It sets up
// a windowed or full-screen display in 16 or 32 bits, owns the primary surface and the off-screen
// drawing surface that every frame is drawn into (wrapped in the screen image), presents that
// surface once a frame by blit or flip, draws a software cursor that the cursor thread moves
// between frames, and decides whether frames are drawn through Direct3D.
//
// The display lock serialises set-up and presentation, surface creation, the cursor, the set of
// live display images, and the application's image set and shared-image map. The application
// creates the display with its window and keeps it for the whole run.
#pragma once

#include "framework/util/CriticalSection.h"
#include "framework/util/Ratio.h"
#include "framework/widgets/Rect.h"
#include "graphics/display/D3DInterface.h"
#include "graphics/images/NativeDisplay.h"
#include "platform/directdraw/DirectDraw.h"

#include <atomic>
#include <set>
#include <string>
#include <vector>

namespace Vesk
{

class D3DTester;
class DDImage;
class Image;
class VeskAppBase;

// Result codes of DDInterface::Init.
enum DisplayResult : int
{
    RESULT_OK = 0,
    RESULT_FAIL = 1,               // a clipper could not be made
    RESULT_DD_CREATE_FAIL = 2,     // the DirectDraw object could not be made
    RESULT_SURFACE_FAIL = 3,       // a surface could not be made or attached
    RESULT_EXCLUSIVE_FAIL = 4,     // the full-screen cooperative level was refused
    RESULT_DISPCHANGE_FAIL = 5,    // the display mode could not be set
    RESULT_INVALID_COLORDEPTH = 6, // the desktop or display mode is neither 16 nor 32 bits
    RESULT_3D_FAIL = 7,            // Direct3D could not be started; the error text says why
};

// True when the display's masks put blue below green below red; the surface routines choose
// their fastest forms by it. Set each time the display makes a surface.
inline std::atomic<bool> gSurfaceRgbOrder{true};

class DDInterface : public NativeDisplay
{
public:
    explicit DDInterface(VeskAppBase* app);
    ~DDInterface() override;
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    // Sets the display up (again); one of the result codes.
    int Init(Platform::HWND window, bool isWindowed);
    static std::string ResultToString(int result);
    // Presents the frame, or the given part of it; false when the display is not initialised,
    // when 3D had to be switched off or when the presentation failed.
    bool Redraw(const Rect<int>* rect);
    // On the main thread: shows the primary again when the cursor thread changed it since it
    // was last shown. The main loop calls it every pump step.
    void PresentCursorChanges();
    DDImage* GetScreenImage() { return screenImage; }
    void SetVideoMemoryDrawing(bool videoMemory);
    Platform::HRESULT CreateSurface(Platform::DDSURFACEDESC2* desc, Platform::IDirectDrawSurface** surface);
    void ClearSurface(Platform::IDirectDrawSurface* surface);
    // True for a failure, after recording "step: error name" as the error text.
    bool CheckResult(const char* step, Platform::HRESULT result);
    // Runs the 3D acceptance test once, when the application asks for an automatic test or has a
    // stored choice, and sets the 3D flag from its outcome; true when it ran.
    bool DecideOn3D(Platform::HWND window);
    void AddDDImage(DDImage* image);
    void RemoveDDImage(DDImage* image);
    void RemoveImageTextures(MemoryImage* image);
    void Cleanup();

    // The software cursor. The cursor thread calls SetCursorPos; the rest runs under the
    // display lock.
    bool SetCursorImage(Image* image);
    void SetCursorPos(int x, int y);
    void DrawCursor(Platform::IDirectDrawSurface* surface, bool screenCoordinates);
    void RestoreCursorArea(Platform::IDirectDrawSurface* surface);
    void MoveCursor(Platform::IDirectDrawSurface* surface, int x, int y);

    VeskAppBase* application;
    D3DInterface* renderer = nullptr; // owned
    // The 3D acceptance test, made and run once by DecideOn3D; owned.
    D3DTester* tester = nullptr;
    // Frames of the screen image are drawn through Direct3D.
    bool is3D = false;
    CriticalSection displayLock;
    // A Redraw is between its start and its presentation; the cursor thread then only records
    // the position.
    std::atomic<bool> redrawing{false};

    Platform::IDirectDraw* directDraw = nullptr;
    Platform::IDirectDraw7* directDraw7 = nullptr; // null without DirectDrawCreateEx
    Platform::IDirectDrawSurface* primarySurface = nullptr;
    // Full screen: the flip chain's back buffer; windowed: a video-memory surface of the drawing
    // size, made for video-memory drawing.
    Platform::IDirectDrawSurface* secondarySurface = nullptr;
    Platform::IDirectDrawSurface* drawSurface = nullptr;

    int width = 0; // the drawing size
    int height = 0;
    Ratio aspect;
    int desktopWidth = 0;
    int desktopHeight = 0;
    Ratio desktopAspect;
    // Full screen 3D on a desktop wider than the drawing: the mode is the desktop's size and
    // the frame is shown centred.
    bool widescreen = false;
    int displayWidth = 0;
    int displayHeight = 0;
    Ratio displayAspect;
    Rect<int> presentationRect; // where the drawing buffer is shown
    int displayBits = 0;
    int refreshRate = 60;
    int frameTime = 16; // ms
    // Saturation tables of the additive surface routines: for a channel of n bits, 2^(n+1) - 1
    // entries, entry i being min(i, 2^n - 1).
    std::vector<int> redAddTable;
    std::vector<int> greenAddTable;
    std::vector<int> blueAddTable;
    bool initialized = false;
    Platform::HWND window = nullptr;
    bool windowed = false;
    DDImage* screenImage = nullptr; // owned
    std::set<DDImage*> ddImages;    // every live display image of this display
    bool videoMemoryDrawing = false;

    int cursorAreaWidth = 64;
    int cursorAreaHeight = 64;
    std::atomic<int> cursorX{0}; // the last position handed to SetCursorPos
    std::atomic<int> cursorY{0};
    int drawnCursorX = 0;
    int drawnCursorY = 0;
    Image* cursorImage = nullptr; // not owned; null: no software cursor
    // The background under the cursor is saved in the old area and the cursor is on screen.
    bool cursorDrawn = false;
    Platform::IDirectDrawSurface* oldCursorArea = nullptr;
    Platform::IDirectDrawSurface* newCursorArea = nullptr;
    DDImage* oldCursorAreaImage = nullptr; // owned
    DDImage* newCursorAreaImage = nullptr; // owned

    std::string errorText;

private:
    // The primary holds the last frame whole where this display presented it (at this client
    // origin), so that a part of the next one can be shown into it.
    bool mPrimaryHoldsFrame = false;
    Platform::POINT mPresentedOrigin{};
    void KeepPresentedOrigin(bool presented, Platform::POINT origin);

    int InitWindowed();
    int InitFullScreen();
    Platform::HRESULT MakeSurface(Platform::DWORD flags, Platform::DWORD caps, int surfaceWidth,
                                  int surfaceHeight, Platform::DWORD backBuffers,
                                  Platform::IDirectDrawSurface** surface);
    int AttachClipper(const char* step);
    void ReadRefreshRate();
    DDImage* AdoptSurface(Platform::IDirectDrawSurface* surface);
    void MakeSaturationTables();
    // The cursor's area centred on a position, and where the image sits inside it.
    Rect<int> CursorArea(int x, int y) const;
    Platform::POINT CursorImagePlace() const;
    // The pixels of the cursor's image with its position at (x, y); there must be an image.
    Rect<int> CursorImageRect(int x, int y) const;
    Platform::POINT ClientOrigin() const;
    Rect<int> PrimaryRect();
    void DrawCursorImage(DDImage* target, int x, int y);
    // Blits a rectangle of one surface onto another; false when the blit fails.
    static bool BlitRect(Platform::IDirectDrawSurface* dest, const Rect<int>& destRect,
                         Platform::IDirectDrawSurface* source, const Rect<int>& sourceRect);
    // Saves the background under a screen rectangle into the local rectangle of an area
    // surface; on failure cuts the rectangle to the screen and tries once more. The rectangles
    // are those of the last attempt.
    bool SaveBackground(Platform::IDirectDrawSurface* surface, Platform::IDirectDrawSurface* area,
                        Rect<int>& screenRect, Rect<int>& localRect, const Rect<int>& areaRect,
                        Platform::POINT offset);
};

} // namespace Vesk

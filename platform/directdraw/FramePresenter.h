// Presentation of the display stand-in's primary surface. A frame is the part of the primary
// that the player sees: the window's client area of a windowed primary, the whole primary in
// full screen. Each presented frame is kept in memory as 0xFFRRGGBB pixels (channels of fewer
// than 8 bits widened by repeating their top bits, so 5-bit 31 becomes 255), where a test can
// read it or save it. When the window has an SDL window, the frame is also written onto its
// window surface (or, where the environment asks for an SDL renderer, uploaded to a texture of
// that renderer) and shown scaled to fit the window, keeping its shape, centred
// between black bars (letterboxed) when the window's shape differs: a full-screen window shows
// the whole frame on the whole desktop, and so does a window whose size was changed from
// outside. The pointer is mapped back through the same placement (WindowPointToFrame).
//
// Only the thread that made the DirectDraw object talks to SDL. A blit that another thread (the
// cursor thread) makes onto the primary only marks the frame as changed; that thread's next
// PresentChangedPrimary shows it.
#pragma once

#include "platform/system/WinTypes.h"

#include <cstdint>
#include <vector>

namespace Platform
{

struct PresentedFrame
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // row by row
    int count = 0;                     // frames presented so far in the process
};

PresentedFrame GetLastPresentedFrame();

// On the presenting thread: shows the primary again when another thread changed it since the
// last presentation. True when it presented.
bool PresentChangedPrimary();

// A rectangle of a frame, in its pixels.
struct FramePart
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// For the display stand-in, on the presenting thread: keeps the frame as the last one and shows
// it in the window's SDL window when it has one. Where `changed` is given, the frame differs from
// the last one shown only inside it. Answers the count given to the frame.
int ShowFrame(HWND window, PresentedFrame frame, const FramePart* changed = nullptr);
// The pixel storage of the frame the last one replaced, for the next frame to be written into
// (empty at first): presenting allocates nothing once it runs. It still holds that frame's
// pixels, whose count goes into `count` (0 for none).
std::vector<std::uint32_t> TakeFrameStorage(int* count = nullptr);

// Drops the SDL renderer of a window that is about to be destroyed (on the presenting thread);
// of a window that the display lost only what is known of it.
void ReleasePresentation(HWND window);

// Where a frame of frameWidth x frameHeight stands in an output of outputWidth x outputHeight:
// scaled to fit, keeping its shape, centred.
struct FramePlace
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
FramePlace PlaceFrame(int frameWidth, int frameHeight, int outputWidth, int outputHeight);

// The parts in which two frames of width x height differ, apart from each other, top to bottom
// (none where they are the same): every differing pixel lies in one, and changes far apart
// (further than a band of rows, where they are not near each other across) get parts of their own.
std::vector<FramePart> DifferingParts(const std::vector<std::uint32_t>& before,
                                      const std::vector<std::uint32_t>& after, int width, int height);
// The part in which two frames of width x height differ (empty where they are the same).
FramePart DifferingPart(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after,
                        int width, int height);
// Scales the frame into an output of 0xXXRRGGBB rows (outputStride pixels apart) where it stands
// placed, filtered, as far as its part reaches; answers the output pixels written. Each output
// pixel comes out as in the whole frame scaled.
FramePart ScaleFramePart(const PresentedFrame& frame, const FramePlace& placed, const FramePart& part,
                         std::uint32_t* output, int outputStride);

// A point of the window in its own size (windowWidth x windowHeight, as its pointer events count
// it) in the coordinates of the last frame shown in it: where the player sees that point of the
// frame. Points on the black bars fall outside the frame. Unchanged while the window has shown
// no frame.
POINT WindowPointToFrame(HWND window, int windowWidth, int windowHeight, POINT point);

} // namespace Platform

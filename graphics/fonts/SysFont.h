// A system font: a GDI font of a face the system has installed (Gdi.h resolves the name to the
// closest installed face). Text is drawn one of two ways, by the destination of the drawing
// context: on a display image with a surface, GDI draws straight into the surface's pixels; on
// any other image the text is rendered twice, on white and on black, the two renderings are
// combined into colours with coverage as alpha, and that picture is drawn through the context
// (so its translation, clip, colourising and draw mode apply).
//
// The font may be made on the loading thread; it draws on the main thread.
#pragma once

#include "graphics/fonts/Font.h"
#include "platform/gdi/Gdi.h"

#include <string>

namespace Vesk
{

class VeskAppBase;

class SysFont : public Font
{
public:
    // The resource form: the process-wide application, character set 0, sizes at 96 pixels per
    // inch.
    SysFont(const std::string& faceName, int pointSize, bool bold = false, bool italic = false,
            bool underline = false);
    // The widget form: bold, italic and underline off, sizes at the resolution of the
    // application's window.
    SysFont(VeskAppBase* app, const std::string& faceName, int pointSize, int charSet = 0);
    // The same face again; shadow and simulated bold start off.
    SysFont(const SysFont& other);
    SysFont& operator=(const SysFont&) = delete;
    ~SysFont() override;

    int StringWidth(const WString& text) override;
    void DrawString(Graphics* g, int x, int y, const WString& text, const Color& color,
                    const Rect<int>& clip) override;
    Font* Duplicate() override;

    Platform::HFONT mHFont = nullptr; // owned
    VeskAppBase* mApp = nullptr;      // its main window gives the context for measuring
    // Draw the text once more in black, one pixel right and down, first.
    bool mDrawShadow = false;
    // Draw the text twice, one pixel apart across, instead of asking for a bold face.
    bool mSimulateBold = false;

private:
    void Make(const std::string& faceName, int pointSize, int resolution, bool bold, bool italic,
              bool underline, int charSet);
    // The context of the application's main window (the screen's without one).
    Platform::HWND MeasureWindow() const;
    void DrawOnSurface(Graphics* g, int x, int y, const WString& text, const Color& color,
                       const Rect<int>& clip);
    void DrawThroughImage(Graphics* g, int x, int y, const WString& text, const Color& color);
    // The text in the colour with its shadow and simulated bold copies, its cell's corner at
    // (x, y); each copy's position is truncated after its offset is added.
    void WriteText(Platform::HDC dc, float x, float y, const WString& text, Platform::COLORREF color);
};

} // namespace Vesk

// System fonts over the GDI stand-in: making the font, measuring, and the two ways of drawing.
#include "graphics/fonts/SysFont.h"

#include "framework/app/VeskAppBase.h"
#include "graphics/display/DDInterface.h"
#include "graphics/draw/Graphics.h"
#include "graphics/fonts/GraphicsGlobals.h"
#include "graphics/images/DDImage.h"
#include "graphics/images/MemoryImage.h"

#include <algorithm>
#include <cstdint>

namespace Vesk
{

using namespace Platform;

namespace
{

constexpr int kPointsPerInch = 72;
// The resource form's resolution, whatever the screen's is.
constexpr int kResourcePixelsPerInch = 96;
constexpr std::uint32_t kColorBits = 0xFFFFFF;
constexpr std::uint32_t kOpaque = 0xFF000000;

int Trunc(float value)
{
    return static_cast<int>(value);
}

COLORREF ColorRef(const Color& color)
{
    auto part = [](int component) { return static_cast<BYTE>(std::clamp(component, 0, 255)); };
    return RGB(part(color.mRed), part(color.mGreen), part(color.mBlue));
}

// One pixel from its rendering on white and its rendering on black (0x00RRGGBB each): the
// colour the text has there, with how much of it covers the pixel as alpha.
std::uint32_t Combine(std::uint32_t onWhite, std::uint32_t onBlack)
{
    onWhite &= kColorBits;
    onBlack &= kColorBits;
    if (onWhite == onBlack)
        return onWhite | kOpaque;
    if (onWhite == kColorBits && onBlack == 0)
        return 0;
    std::uint32_t alpha = 255;
    std::uint32_t pixel = 0;
    for (int shift = 16; shift >= 0; shift -= 8)
    {
        const std::uint32_t w = (onWhite >> shift) & 0xFF;
        const std::uint32_t b = (onBlack >> shift) & 0xFF;
        // Over white a covered channel can only darken, over black only brighten; a channel
        // that went all the way both times says nothing of its colour, and 0 is as good as any.
        const std::uint32_t weight = 255 + b - w;
        const std::uint32_t value = weight != 0 ? b * 255 / weight : 0;
        alpha = std::min(alpha, weight);
        pixel |= std::min<std::uint32_t>(value, 255) << shift;
    }
    return (alpha << 24) | pixel;
}

} // namespace

SysFont::SysFont(const std::string& faceName, int pointSize, bool bold, bool italic, bool underline)
    : mApp(gVeskApp)
{
    Make(faceName, pointSize, kResourcePixelsPerInch, bold, italic, underline, ANSI_CHARSET);
}

SysFont::SysFont(VeskAppBase* app, const std::string& faceName, int pointSize, int charSet) : mApp(app)
{
    Make(faceName, pointSize, 0, false, false, false, charSet);
}

SysFont::SysFont(const SysFont& other) : Font(other), mApp(other.mApp)
{
    mAscentPadding = 0;
    mLineSpacingOffset = 0;
    LOGFONTA logFont;
    if (GetObjectA(other.mHFont, sizeof logFont, &logFont) == sizeof logFont)
        mHFont = CreateFontIndirectA(&logFont);
}

SysFont::~SysFont()
{
    if (mHFont != nullptr)
        DeleteObject(mHFont);
}

HWND SysFont::MeasureWindow() const
{
    return mApp != nullptr ? mApp->mainWindow : nullptr;
}

void SysFont::Make(const std::string& faceName, int pointSize, int resolution, bool bold, bool italic,
                   bool underline, int charSet)
{
    const HWND window = MeasureWindow();
    HDC dc = GetDC(window);
    if (resolution <= 0)
        resolution = GetDeviceCaps(dc, LOGPIXELSY);
    // Negative: the character height is matched, not the cell height.
    const int height = -MulDiv(pointSize, resolution, kPointsPerInch);
    mHFont = CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, underline, FALSE,
                         static_cast<DWORD>(charSet), OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                         DEFAULT_PITCH, faceName.c_str());
    HGDIOBJ previous = SelectObject(dc, mHFont);
    TEXTMETRICA metrics;
    if (GetTextMetricsA(dc, &metrics))
    {
        mHeight = metrics.tmHeight;
        mAscent = metrics.tmAscent;
    }
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    mDrawShadow = false;
    mSimulateBold = false;
}

Font* SysFont::Duplicate()
{
    return new SysFont(*this);
}

int SysFont::StringWidth(const WString& text)
{
    const HWND window = MeasureWindow();
    HDC dc = GetDC(window);
    HGDIOBJ previous = SelectObject(dc, mHFont);
    int width = 0;
    if (IsWin9x())
    {
        SIZE size;
        if (GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size))
            width = size.cx;
    }
    else
    {
        RECT rect{0, 0, 0, 0};
        WString copy = text;
        DrawTextExW(dc, copy.data(), static_cast<int>(copy.size()), &rect, DT_CALCRECT | DT_NOPREFIX,
                    nullptr);
        width = rect.right;
    }
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return width;
}

void SysFont::WriteText(HDC dc, float x, float y, const WString& text, COLORREF color)
{
    const int count = static_cast<int>(text.size());
    if (mDrawShadow)
    {
        SetTextColor(dc, RGB(0, 0, 0));
        TextOutW(dc, Trunc(x + 1), Trunc(y + 1), text.c_str(), count);
        if (mSimulateBold)
            TextOutW(dc, Trunc(x + 2), Trunc(y + 1), text.c_str(), count);
    }
    SetTextColor(dc, color);
    TextOutW(dc, Trunc(x), Trunc(y), text.c_str(), count);
    if (mSimulateBold)
        TextOutW(dc, Trunc(x + 1), Trunc(y), text.c_str(), count);
}

void SysFont::DrawString(Graphics* g, int x, int y, const WString& text, const Color& color,
                         const Rect<int>& clip)
{
    if (g == nullptr || text.empty() || g->mDestImage == &gEmptyImage || g->mDestImage == nullptr)
        return;
    auto* surfaceImage = dynamic_cast<DDImage*>(g->mDestImage);
    // A display image whose pixels live only in memory has no surface to draw on: its memory
    // pixels take the text, as any other image's do.
    if (surfaceImage != nullptr && surfaceImage->GetSurface() != nullptr)
        DrawOnSurface(g, x, y, text, color, clip);
    else
        DrawThroughImage(g, x, y, text, color);
}

void SysFont::DrawOnSurface(Graphics* g, int x, int y, const WString& text, const Color& color,
                            const Rect<int>& clip)
{
    auto* image = static_cast<DDImage*>(g->mDestImage);
    IDirectDrawSurface* surface = image->GetSurface();
    // GDI cannot have the surface while it is locked; whoever locked it gets it back locked.
    const bool wasLocked = image->mLockCount > 0;
    if (wasLocked)
        surface->Unlock(nullptr);
    auto relock = [&] {
        if (wasLocked)
            surface->Lock(nullptr, &image->mLockedSurfaceDesc, DDLOCK_WAIT, nullptr);
    };
    // What Direct3D has batched for the frame lies under the text.
    if (image->DrawsThrough3D() && image->mDDInterface->renderer != nullptr)
        image->mDDInterface->renderer->Flush();

    HDC dc = nullptr;
    if (FAILED(surface->GetDC(&dc)))
    {
        relock();
        return;
    }
    HGDIOBJ previous = SelectObject(dc, mHFont);
    SetBkMode(dc, TRANSPARENT);
    IntersectClipRect(dc, clip.x, clip.y, clip.x + clip.width, clip.y + clip.height);
    // GDI's cell on a surface sits one pixel lower than the picture drawn through the context.
    const int top = y - mAscent + 1;
    WriteText(dc, static_cast<float>(x) + g->mTransX, static_cast<float>(top) + g->mTransY, text,
              ColorRef(color));
    SelectObject(dc, previous);
    surface->ReleaseDC(dc);
    // The surface now holds the only current copy of the pixels.
    image->SurfaceChanged();
    relock();
}

void SysFont::DrawThroughImage(Graphics* g, int x, int y, const WString& text, const Color& color)
{
    const int width = StringWidth(text);
    const int height = mHeight;
    if (width <= 0 || height <= 0)
        return;
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr)
        return;
    HGDIOBJ previousFont = SelectObject(dc, mHFont);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* whiteBits = nullptr;
    void* blackBits = nullptr;
    HBITMAP onWhite = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &whiteBits, nullptr, 0);
    HBITMAP onBlack = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &blackBits, nullptr, 0);
    if (onWhite != nullptr && onBlack != nullptr)
    {
        const COLORREF textColor = ColorRef(color);
        const RECT whole{0, 0, width, height};
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ previousBitmap = SelectObject(dc, onWhite);
        FillRect(dc, &whole, GetStockObject(WHITE_BRUSH));
        WriteText(dc, 0, 0, text, textColor);
        SelectObject(dc, onBlack);
        FillRect(dc, &whole, GetStockObject(BLACK_BRUSH));
        WriteText(dc, 0, 0, text, textColor);
        SelectObject(dc, previousBitmap);

        const std::size_t count = static_cast<std::size_t>(width) * height;
        auto* white = static_cast<std::uint32_t*>(whiteBits);
        const auto* black = static_cast<const std::uint32_t*>(blackBits);
        for (std::size_t i = 0; i < count; ++i)
            white[i] = Combine(white[i], black[i]);

        MemoryImage picture(mApp);
        picture.Create(width, height);
        std::copy(white, white + count, picture.GetBits());
        picture.BitsChanged();
        g->DrawImage(&picture, x, y - mAscent);
    }
    if (onWhite != nullptr)
        DeleteObject(onWhite);
    if (onBlack != nullptr)
        DeleteObject(onBlack);
    SelectObject(dc, previousFont);
    DeleteDC(dc);
}

} // namespace Vesk

// The GDI stand-in's contexts, brushes, bitmaps and pixel access; fonts and text are in
// GdiText.cpp.
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace Platform
{

namespace GdiImpl
{

namespace
{

constexpr int kScreenPixelsPerInch = 96;
// The largest side of a bitmap: keeps every size product well inside the address range.
constexpr LONG kMaxBitmapSide = 16384;
// One past the highest stock number, so a stock object's number can index the slots directly.
constexpr int kStockObjects = DEFAULT_GUI_FONT + 1;
constexpr int kFullCoverage = 255;

// Rectangles are half open: right and bottom lie outside. Where the two don't meet, the result
// collapses to zero size instead of turning inside out: 0 to 10 against 20 to 30 gives left 20 and
// right 10, and right is raised to 20.
RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

bool Empty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

// The mutex is recursive because functions that hold it call others that take it again, as
// NewContext does with GetStockObject. It is allocated once and never destroyed, so it can still
// be locked while static objects are torn down at exit.
std::recursive_mutex& GdiMutex()
{
    static std::recursive_mutex* mutex = new std::recursive_mutex;
    return *mutex;
}

// A mask of 0xF800 gives shift 11 and max 31. A zero mask is handled apart, because it would count
// 32 trailing zeros and a 32-bit value can't be shifted that far. max is computed from shift, so
// shift must be declared before it in the class.
Channel::Channel(DWORD m) : mask(m), shift(m != 0 ? std::countr_zero(m) : 0), max(m != 0 ? m >> shift : 0) {}

BYTE Channel::Read(DWORD pixel) const
{
    if (max == 0)
        return 0;
    // Scales 0..max to 0..255, with half the divisor added to round to nearest. In a five-bit
    // channel 16 becomes (4080 + 15) / 31 = 132. The early return above keeps an absent channel
    // from dividing by zero.
    DWORD value = (pixel & mask) >> shift;
    return static_cast<BYTE>((value * 255 + max / 2) / max);
}

DWORD Channel::Write(BYTE value) const
{
    // The reverse scaling, also rounded: 132 with max 31 gives (4092 + 127) / 255 = 16, the value
    // Read started from. An absent channel has max 0 and adds no bits.
    return ((static_cast<DWORD>(value) * max + 127) / 255) << shift;
}

PixelAccess::PixelAccess(const PixelTarget& target)
    : mTarget(target), mBytes(target.bitsPerPixel / 8), mRed(target.redMask), mGreen(target.greenMask),
      mBlue(target.blueMask)
{
}

// The offsets are signed and widened before multiplying, so a negative pitch walks backwards
// through memory for bottom-up images. Nothing is checked here: x and y must already lie inside
// the target.
std::uint8_t* PixelAccess::Address(int x, int y) const
{
    return static_cast<std::uint8_t*>(mTarget.pixels) + static_cast<std::ptrdiff_t>(y) * mTarget.pitch +
           static_cast<std::ptrdiff_t>(x) * mBytes;
}

void PixelAccess::Get(int x, int y, BYTE& red, BYTE& green, BYTE& blue) const
{
    const std::uint8_t* at = Address(x, y);
    DWORD pixel = 0;
    // Two- and three-byte pixels are put together low byte first. Reading four bytes for a 24-bit
    // pixel would take in its neighbour and, at the last pixel, run past the row.
    if (mBytes == 2)
        pixel = static_cast<DWORD>(at[0]) | (static_cast<DWORD>(at[1]) << 8);
    else if (mBytes == 3)
        pixel =
            static_cast<DWORD>(at[0]) | (static_cast<DWORD>(at[1]) << 8) | (static_cast<DWORD>(at[2]) << 16);
    else
        std::memcpy(&pixel, at, sizeof pixel);
    red = mRed.Read(pixel);
    green = mGreen.Read(pixel);
    blue = mBlue.Read(pixel);
}

void PixelAccess::Put(int x, int y, BYTE red, BYTE green, BYTE blue) const
{
    std::uint8_t* at = Address(x, y);
    // The whole pixel is replaced, so bits that belong to none of the three masks become zero.
    DWORD pixel = mRed.Write(red) | mGreen.Write(green) | mBlue.Write(blue);
    if (mBytes == 4)
    {
        std::memcpy(at, &pixel, sizeof pixel);
        return;
    }
    for (int i = 0; i < mBytes; ++i)
        at[i] = static_cast<std::uint8_t>(pixel >> (8 * i));
}

void PixelAccess::Blend(int x, int y, COLORREF color, int coverage) const
{
    // Coverage runs from 0 to 255. Both ends return early without reading the pixel, so full
    // coverage writes the exact colour and none leaves the pixel untouched.
    if (coverage <= 0)
        return;
    if (coverage >= kFullCoverage)
    {
        Put(x, y, GetRValue(color), GetGValue(color), GetBValue(color));
        return;
    }
    BYTE red = 0, green = 0, blue = 0;
    Get(x, y, red, green, blue);
    auto mix = [coverage](BYTE under, BYTE over) {
        // A weighted mean rounded to nearest: white over black at coverage 128 gives (0 + 32640 +
        // 127) / 255 = 128.
        return static_cast<BYTE>((under * (kFullCoverage - coverage) + over * coverage + 127) /
                                 kFullCoverage);
    };
    Put(x, y, mix(red, GetRValue(color)), mix(green, GetGValue(color)), mix(blue, GetBValue(color)));
}

// One element per pixel, all starting at zero. The width is widened before the multiplication so
// the product is formed in size_t.
BitmapObject::BitmapObject(int w, int h, bool topDown)
    : width(w), height(h), rowsFromTop(topDown), pixels(static_cast<std::size_t>(w) * h, 0)
{
}

// The result points into this bitmap's own pixels and is valid only while the bitmap lives. For a
// bottom-up bitmap 10 wide and 3 high, row 0 starts at element 20 and the pitch is -40 bytes,
// which brings row 2 to element 0.
PixelTarget BitmapObject::Target()
{
    PixelTarget target;
    const LONG stride = width * 4;
    // A bottom-up bitmap keeps its top row last in memory.
    target.pixels =
        rowsFromTop ? pixels.data() : pixels.data() + static_cast<std::size_t>(height - 1) * width;
    target.pitch = rowsFromTop ? stride : -stride;
    target.width = width;
    target.height = height;
    return target;
}

// Gives the surface and the part of it that may be drawn on. False means there is nothing to draw
// on: a window context, a memory context without a bitmap, or an empty clip. The clip is cut to
// the surface here, on each use, so the stored one may reach beyond it.
bool DeviceContext::DrawArea(PixelTarget& target, RECT& area)
{
    if (kind == Kind::Pixels)
        target = pixels;
    else if (kind == Kind::Memory && bitmap)
        target = bitmap->Target();
    else
        return false;
    area = RECT{0, 0, target.width, target.height};
    if (clipped)
        area = Intersect(area, clip);
    return !Empty(area);
}

namespace
{

bool ValidTarget(const PixelTarget& t)
{
    // The pitch may be negative, but its size must cover a full row. One non-zero colour mask is
    // enough, as a channel without a mask reads and writes as zero.
    const bool knownDepth = t.bitsPerPixel == 16 || t.bitsPerPixel == 24 || t.bitsPerPixel == 32;
    const LONG rowBytes = t.width * (t.bitsPerPixel / 8);
    return t.pixels != nullptr && knownDepth && t.width > 0 && t.height > 0 &&
           (t.pitch >= rowBytes || -t.pitch >= rowBytes) && (t.redMask | t.greenMask | t.blueMask) != 0;
}

// Slots start null and are filled on first request. The index isn't checked here, so callers have
// to keep it below kStockObjects.
HGDIOBJ& StockSlot(int object)
{
    static std::array<HGDIOBJ, kStockObjects>* slots = new std::array<HGDIOBJ, kStockObjects>{};
    return (*slots)[static_cast<std::size_t>(object)];
}

bool IsStock(HGDIOBJ object)
{
    for (int i = 0; i < kStockObjects; ++i)
    {
        // Slots not yet filled hold null, so without the first test a null handle would pass for a
        // stock object.
        if (object != nullptr && StockSlot(i) == object)
            return true;
    }
    return false;
}

// A memory context starts with a bitmap of one pixel selected, as Windows' does.
HGDIOBJ DefaultBitmap()
{
    // Shared by all memory contexts and registered once; DeleteObject leaves it alone for that
    // reason.
    static HGDIOBJ bitmap = RegisterHandle(std::make_shared<BitmapObject>(1, 1, true));
    return bitmap;
}

// Callers hold GdiMutex. Each selection is stored twice: the handle is what SelectObject later
// answers as the previous object, and the shared pointer keeps the object alive after its handle
// is released.
HDC NewContext(std::shared_ptr<DeviceContext> context)
{
    context->fontHandle = GetStockObject(SYSTEM_FONT);
    context->font = Lookup<FontObject>(context->fontHandle);
    context->brushHandle = GetStockObject(WHITE_BRUSH);
    context->brush = Lookup<BrushObject>(context->brushHandle);
    if (context->kind == DeviceContext::Kind::Memory)
    {
        context->bitmapHandle = DefaultBitmap();
        context->bitmap = Lookup<BitmapObject>(context->bitmapHandle);
    }
    return RegisterHandle(std::move(context));
}

} // namespace

} // namespace GdiImpl

using namespace GdiImpl;

HGDIOBJ GetStockObject(int object)
{
    if (object < 0 || object >= kStockObjects)
        return nullptr;
    std::lock_guard lock(GdiMutex());
    // A reference to the slot, so the assignments below also store the handle for later calls,
    // which then return the same one.
    HGDIOBJ& slot = StockSlot(object);
    if (slot != nullptr)
        return slot;
    switch (object)
    {
    case WHITE_BRUSH:
        slot = RegisterHandle(std::make_shared<BrushObject>(RGB(255, 255, 255)));
        break;
    case LTGRAY_BRUSH:
        slot = RegisterHandle(std::make_shared<BrushObject>(RGB(192, 192, 192)));
        break;
    case GRAY_BRUSH:
        slot = RegisterHandle(std::make_shared<BrushObject>(RGB(128, 128, 128)));
        break;
    case DKGRAY_BRUSH:
        slot = RegisterHandle(std::make_shared<BrushObject>(RGB(64, 64, 64)));
        break;
    case BLACK_BRUSH:
        slot = RegisterHandle(std::make_shared<BrushObject>(RGB(0, 0, 0)));
        break;
    case NULL_BRUSH:
        // The second argument marks the brush as null; FillRect then reports success without
        // drawing.
        slot = RegisterHandle(std::make_shared<BrushObject>(0, true));
        break;
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT: {
        // The system's own faces are whatever sans-serif face is installed, at 16 and 11 pixels.
        LOGFONTA logFont;
        // By the LOGFONT convention a positive height measures the character cell and a negative
        // one the characters themselves.
        logFont.lfHeight = object == SYSTEM_FONT ? 16 : -11;
        logFont.lfWeight = object == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
        logFont.lfCharSet = DEFAULT_CHARSET;
        logFont.lfQuality = ANTIALIASED_QUALITY;
        std::strcpy(logFont.lfFaceName, "Sans");
        slot = RegisterHandle(std::make_shared<FontObject>(logFont));
        break;
    }
    default:
        // Numbers within the range but without a case leave their slot empty, and the caller gets
        // null.
        break;
    }
    return slot;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    std::lock_guard lock(GdiMutex());
    return RegisterHandle(std::make_shared<BrushObject>(color & 0xFFFFFF));
}

HBITMAP CreateDIBSection(HDC /*dc*/, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset)
{
    // Cleared before any check, so a refused call never leaves an old pointer in the caller's
    // variable.
    if (bits != nullptr)
        *bits = nullptr;
    if (info == nullptr || bits == nullptr || usage != DIB_RGB_COLORS || section != nullptr || offset != 0)
        return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // The sign of the height gives the row order: -480 means 480 rows with the top one first,
    // while 480 puts the bottom row first.
    const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biBitCount != 32 ||
        header.biCompression != BI_RGB || header.biWidth <= 0 || header.biWidth > kMaxBitmapSide ||
        height <= 0 || height > kMaxBitmapSide)
        return nullptr;
    std::lock_guard lock(GdiMutex());
    auto bitmap = std::make_shared<BitmapObject>(header.biWidth, height, header.biHeight < 0);
    *bits = bitmap->pixels.data();
    // The pointer handed out leads into the bitmap's own storage. It stays good while the handle
    // or a context still holds the bitmap, since moving the shared pointer doesn't move the
    // pixels.
    return RegisterHandle(std::move(bitmap));
}

int GetObjectA(HGDIOBJ object, int size, void* buffer)
{
    std::lock_guard lock(GdiMutex());
    auto font = Lookup<FontObject>(object);
    // Only fonts can be queried. A buffer smaller than LOGFONTA gets nothing, not a partial copy,
    // and the answer is 0.
    if (!font || buffer == nullptr || size < static_cast<int>(sizeof(LOGFONTA)))
        return 0;
    std::memcpy(buffer, &font->logFont, sizeof(LOGFONTA));
    return static_cast<int>(sizeof(LOGFONTA));
}

BOOL DeleteObject(HGDIOBJ object)
{
    std::lock_guard lock(GdiMutex());
    // Shared objects report success but stay registered, because other contexts may have them
    // selected.
    if (IsStock(object) || object == DefaultBitmap())
        return TRUE;
    auto found = LookupHandle(object);
    // Contexts are refused here; they end through ReleaseDC or DeleteDC, according to how they
    // were made.
    if (!found || std::dynamic_pointer_cast<DeviceContext>(found))
        return FALSE;
    // A context that has the object selected keeps it alive.
    return ReleaseHandle(object) ? TRUE : FALSE;
}

HDC GetDC(HWND window)
{
    std::lock_guard lock(GdiMutex());
    auto context = std::make_shared<DeviceContext>(DeviceContext::Kind::Window);
    // The window is remembered only so that ReleaseDC can check it. DrawArea refuses this kind of
    // context, so FillRect on it succeeds without touching a pixel.
    context->window = window;
    return NewContext(std::move(context));
}

int ReleaseDC(HWND window, HDC dc)
{
    std::lock_guard lock(GdiMutex());
    auto context = Lookup<DeviceContext>(dc);
    // The context has to come from GetDC and be released with the same window; otherwise it stays
    // registered and the answer is 0.
    if (!context || context->kind != DeviceContext::Kind::Window || context->window != window)
        return 0;
    ReleaseHandle(dc);
    return 1;
}

HDC CreateCompatibleDC(HDC /*dc*/)
{
    std::lock_guard lock(GdiMutex());
    return NewContext(std::make_shared<DeviceContext>(DeviceContext::Kind::Memory));
}

HDC CreatePixelDC(const PixelTarget& target)
{
    if (!ValidTarget(target))
        return nullptr;
    std::lock_guard lock(GdiMutex());
    auto context = std::make_shared<DeviceContext>(DeviceContext::Kind::Pixels);
    // Only the description is stored. The pixel memory still belongs to the caller and must
    // outlive every drawing call on this context.
    context->pixels = target;
    return NewContext(std::move(context));
}

BOOL DeleteDC(HDC dc)
{
    std::lock_guard lock(GdiMutex());
    auto context = Lookup<DeviceContext>(dc);
    // Window contexts are turned away, so that GetDC pairs with ReleaseDC and the two creating
    // calls with DeleteDC.
    if (!context || context->kind == DeviceContext::Kind::Window)
        return FALSE;
    return ReleaseHandle(dc) ? TRUE : FALSE;
}

int GetDeviceCaps(HDC dc, int index)
{
    std::lock_guard lock(GdiMutex());
    if (!Lookup<DeviceContext>(dc))
        return 0;
    return index == LOGPIXELSX || index == LOGPIXELSY ? kScreenPixelsPerInch : 0;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    std::lock_guard lock(GdiMutex());
    auto context = Lookup<DeviceContext>(dc);
    if (!context)
        return nullptr;
    HGDIOBJ previous = nullptr;
    // The handle's type picks the slot, tried as font, brush, then bitmap. The replaced handle is
    // returned so that the caller can select it again later; a handle of no such type changes
    // nothing and gives null.
    if (auto font = Lookup<FontObject>(object))
    {
        previous = context->fontHandle;
        context->fontHandle = object;
        context->font = std::move(font);
    }
    else if (auto brush = Lookup<BrushObject>(object))
    {
        previous = context->brushHandle;
        context->brushHandle = object;
        context->brush = std::move(brush);
    }
    else if (auto bitmap = Lookup<BitmapObject>(object))
    {
        // Only memory contexts hold bitmaps.
        if (context->kind != DeviceContext::Kind::Memory)
            return nullptr;
        previous = context->bitmapHandle;
        context->bitmapHandle = object;
        context->bitmap = std::move(bitmap);
        // The clip was set for the previous bitmap, so the new one starts with its full area open.
        context->clipped = false;
    }
    return previous;
}

namespace
{

// Sets one colour of the context and answers the one it replaces.
COLORREF ReplaceColor(HDC dc, COLORREF DeviceContext::*field, COLORREF color)
{
    std::lock_guard lock(GdiMutex());
    auto context = Lookup<DeviceContext>(dc);
    if (!context)
        return CLR_INVALID;
    // The pointer to member lets the text and background setters share one lock, lookup and mask.
    // The top byte of the new colour is dropped, so a stored colour can't be mistaken for
    // CLR_INVALID.
    const COLORREF previous = (*context).*field;
    (*context).*field = color & 0xFFFFFF;
    return previous;
}

} // namespace

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    return ReplaceColor(dc, &DeviceContext::textColor, color);
}

COLORREF SetBkColor(HDC dc, COLORREF color)
{
    return ReplaceColor(dc, &DeviceContext::bkColor, color);
}

int SetBkMode(HDC dc, int mode)
{
    std::lock_guard lock(GdiMutex());
    auto context = Lookup<DeviceContext>(dc);
    // An unknown mode leaves the current one in place; 0 is the failure answer.
    if (!context || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int previous = context->bkMode;
    context->bkMode = mode;
    return previous;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    std::lock_guard lock(GdiMutex());
    auto context = Lookup<DeviceContext>(dc);
    if (!context)
        return ERROR;
    RECT wanted{left, top, right, bottom};
    if (wanted.right < wanted.left)
        wanted.right = wanted.left;
    if (wanted.bottom < wanted.top)
        wanted.bottom = wanted.top;
    // Repeated calls can only narrow the clip: 0 to 100 followed by 50 to 200 leaves 50 to 100.
    // The first call takes the rectangle as given, without cutting it to the surface.
    context->clip = context->clipped ? Intersect(context->clip, wanted) : wanted;
    context->clipped = true;
    return Empty(context->clip) ? NULLREGION : SIMPLEREGION;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brushHandle)
{
    std::lock_guard lock(GdiMutex());
    auto context = Lookup<DeviceContext>(dc);
    auto brush = Lookup<BrushObject>(brushHandle);
    if (!context || !brush || rect == nullptr)
        return 0;
    PixelTarget target;
    RECT area;
    // A null brush or an empty drawing area still counts as success; 0 is kept for a bad context,
    // brush or rectangle.
    if (brush->null || !context->DrawArea(target, area))
        return 1;
    // This cut keeps the loops inside the surface, which Put relies on since it checks no bounds.
    // An empty result simply runs no rounds.
    RECT fill = Intersect(area, *rect);
    PixelAccess pixels(target);
    for (LONG y = fill.top; y < fill.bottom; ++y)
        for (LONG x = fill.left; x < fill.right; ++x)
            pixels.Put(x, y, GetRValue(brush->color), GetGValue(brush->color), GetBValue(brush->color));
    return 1;
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    // The product of two ints always fits in 64 bits, so only the final result needs a range
    // check.
    const long long product = static_cast<long long>(number) * numerator;
    // The denominator is widened before its sign is turned, because the lowest int has no positive
    // counterpart in 32 bits.
    const long long half = (denominator < 0 ? -static_cast<long long>(denominator) : denominator) / 2;
    // Rounded half away from zero.
    const bool negative = (product < 0) != (denominator < 0);
    // Rounding works on magnitudes and the sign is put back afterwards. For -7 * 1 / 2 the
    // magnitude is 7 + 1 = 8, the quotient 4 and the result -4; adding the half to a negative
    // product would round towards zero instead.
    const long long magnitude = (product < 0 ? -product : product) + half;
    const long long quotient =
        magnitude / (denominator < 0 ? -static_cast<long long>(denominator) : denominator);
    const long long result = negative ? -quotient : quotient;
    // A result outside the int range gives -1, as a zero denominator does. A true quotient of -1
    // looks the same to the caller.
    if (result > 0x7FFFFFFF || result < -0x7FFFFFFFLL - 1)
        return -1;
    return static_cast<int>(result);
}

} // namespace Platform

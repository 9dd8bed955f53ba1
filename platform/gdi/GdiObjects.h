// The objects behind the GDI stand-in's handles, shared by its source files. Callers outside the
// stand-in use Gdi.h and PixelContext.h only.
#pragma once

#include "platform/gdi/PixelContext.h"
#include "platform/system/Handles.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Platform::GdiImpl
{

// Every call of the stand-in holds this lock.
std::recursive_mutex& GdiMutex();

// One channel of a pixel layout: where it sits and how many bits it has.
struct Channel
{
    DWORD mask = 0;
    int shift = 0;
    DWORD max = 0;

    explicit Channel(DWORD m);
    BYTE Read(DWORD pixel) const;
    DWORD Write(BYTE value) const;
};

// Reads and writes pixels of a target, in 8-bit channels.
class PixelAccess
{
public:
    explicit PixelAccess(const PixelTarget& target);

    void Get(int x, int y, BYTE& red, BYTE& green, BYTE& blue) const;
    void Put(int x, int y, BYTE red, BYTE green, BYTE blue) const;
    // Moves each channel towards the colour by coverage / 255.
    void Blend(int x, int y, COLORREF color, int coverage) const;

private:
    std::uint8_t* Address(int x, int y) const;

    PixelTarget mTarget;
    int mBytes;
    Channel mRed, mGreen, mBlue;
};

class BrushObject : public HandleObject
{
public:
    explicit BrushObject(COLORREF c, bool isNull = false) : color(c), null(isNull) {}
    COLORREF color;
    bool null;
};

class BitmapObject : public HandleObject
{
public:
    BitmapObject(int w, int h, bool topDown);
    PixelTarget Target();

    int width;
    int height;
    bool rowsFromTop;
    std::vector<std::uint32_t> pixels;
};

class FontObject;

class DeviceContext : public HandleObject
{
public:
    enum class Kind
    {
        Window, // measures only
        Memory, // draws into its selected bitmap
        Pixels, // draws into pixels another stand-in owns
    };

    explicit DeviceContext(Kind k) : kind(k) {}

    // The pixels drawing goes to and the area it may touch (the target and the clip rectangle);
    // false when it draws nowhere.
    bool DrawArea(PixelTarget& target, RECT& area);

    Kind kind;
    HWND window = nullptr;
    HGDIOBJ fontHandle = nullptr;
    std::shared_ptr<FontObject> font;
    HGDIOBJ brushHandle = nullptr;
    std::shared_ptr<BrushObject> brush;
    HGDIOBJ bitmapHandle = nullptr;
    std::shared_ptr<BitmapObject> bitmap;
    PixelTarget pixels; // Kind::Pixels
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    bool clipped = false;
    RECT clip;
};

// A font: the logical font it was made from and the face that stands for it.
class FontObject : public HandleObject
{
public:
    explicit FontObject(const LOGFONTA& logFont);
    ~FontObject() override;
    FontObject(const FontObject&) = delete;
    FontObject& operator=(const FontObject&) = delete;

    // The width of one character (a code point) in whole pixels; 0 without a face.
    int Advance(char32_t c);
    // Draws the text with its cell's top-left corner at (x, y), clipped to the area.
    void Draw(const PixelAccess& pixels, const RECT& area, int x, int y, const std::u32string& text,
              COLORREF color);

    LOGFONTA logFont;
    TEXTMETRICA metrics;
    // Below the baseline, in pixels: the underline's top row and the strike-out's top row above
    // the baseline, and their thickness.
    int underlineOffset = 0;
    int underlineThickness = 1;
    int strikeOffset = 0;
    int strikeThickness = 1;

private:
    // Loads the character's glyph into the face's slot, made bold or slanted when the face
    // lacks what the logical font asks for; false when it cannot be loaded.
    bool LoadGlyph(char32_t c, bool render);

    struct FaceHandle;
    std::unique_ptr<FaceHandle> mFace;
    bool mEmbolden = false;
    bool mOblique = false;
    bool mMonochrome = false;
    std::unordered_map<char32_t, int> mAdvances;
};

// The code points of count code units of the text (-1: up to the terminating zero).
std::u32string CodePoints(const char16_t* text, int count);

// The handle's object when it is of the kind T.
template <class T> std::shared_ptr<T> Lookup(HANDLE handle)
{
    return LookupHandleAs<T>(handle);
}

} // namespace Platform::GdiImpl

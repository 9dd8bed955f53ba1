// Cursors over SDL's cursors.
#include "platform/window/Cursor.h"

#include "platform/system/Handles.h"
#include "platform/window/Window.h"

#include <SDL.h>

#include <map>
#include <memory>

namespace Platform
{

namespace
{

// Keeps Windows-style cursor handles and decides what pointer SDL shows. Loading or creating a
// cursor only records its description in a handle object; the SDL cursor is made when Apply first
// needs it and is then kept. SetCursor, ShowCursor and DestroyCursor change one shared state, the
// current handle and the display count, and call Apply when the pointer may have to change.
constexpr int kBitsPerByte = 8;
// Windows pads mask rows to 16 bits.
constexpr int kWindowsRowBits = 16;

// Comes in two kinds: a system cursor uses only systemId, a created one the hot spot, size and
// planes. The planes are kept because the SDL cursor may be made long after CreateCursor returns.
class CursorObject : public HandleObject
{
public:
    bool system = false;
    SDL_SystemCursor systemId = SDL_SYSTEM_CURSOR_ARROW;
    int hotX = 0;
    int hotY = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> mask;
    SDL_Cursor* sdl = nullptr; // made when first shown
};

struct CursorState
{
    // Keyed by the id asked for, so loading one id twice gives the same handle.
    std::map<std::uintptr_t, HCURSOR> systemCursors;
    HCURSOR current = nullptr;
    // The pointer can show while this is 0 or more.
    int displayCount = 0;
};

CursorState& State()
{
    static CursorState* state = new CursorState;
    return *state;
}

bool SystemCursorFor(std::uintptr_t id, SDL_SystemCursor* cursor)
{
    // Ids not listed are refused. 32512 and 32516 share the arrow shape but still get separate
    // handles, because loaded cursors are kept by id.
    static const std::map<std::uintptr_t, SDL_SystemCursor> kCursors = {
        {32512, SDL_SYSTEM_CURSOR_ARROW},    {32513, SDL_SYSTEM_CURSOR_IBEAM},
        {32514, SDL_SYSTEM_CURSOR_WAIT},     {32515, SDL_SYSTEM_CURSOR_CROSSHAIR},
        {32516, SDL_SYSTEM_CURSOR_ARROW},    {32642, SDL_SYSTEM_CURSOR_SIZENWSE},
        {32643, SDL_SYSTEM_CURSOR_SIZENESW}, {32644, SDL_SYSTEM_CURSOR_SIZEWE},
        {32645, SDL_SYSTEM_CURSOR_SIZENS},   {32646, SDL_SYSTEM_CURSOR_SIZEALL},
        {32648, SDL_SYSTEM_CURSOR_NO},       {32649, SDL_SYSTEM_CURSOR_HAND},
    };
    auto found = kCursors.find(id);
    if (found == kCursors.end())
        return false;
    *cursor = found->second;
    return true;
}

SDL_Cursor* SdlCursor(CursorObject& cursor)
{
    if (cursor.sdl == nullptr)
    {
        if (cursor.system)
            cursor.sdl = SDL_CreateSystemCursor(cursor.systemId);
        else
            cursor.sdl = SDL_CreateCursor(cursor.data.data(), cursor.mask.data(), cursor.width, cursor.height,
                                          cursor.hotX, cursor.hotY);
    }
    return cursor.sdl;
}

// Brings SDL into line with the shared state: the pointer shows only with a live current cursor
// and a display count that is not negative.
void Apply()
{
    // Before SDL's video is up only the state is kept; it reaches SDL at the first Apply after
    // that.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    CursorState& state = State();
    auto cursor = LookupHandleAs<CursorObject>(state.current);
    if (!cursor || state.displayCount < 0)
    {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    // If SDL cannot make the cursor, the earlier shape stays and the pointer is still shown. The
    // null is not remembered as a failure, so the next Apply tries again.
    if (SDL_Cursor* sdl = SdlCursor(*cursor))
        SDL_SetCursor(sdl);
    SDL_ShowCursor(SDL_ENABLE);
}

} // namespace

// Turns the Windows AND and XOR planes into SDL's data and mask. For AND/XOR bits, 0/0 is black
// (data 1, mask 1), 0/1 is white (0, 1), 1/0 is transparent (0, 0) and 1/1 inverts the screen (1,
// 0). Both input planes must hold height rows of the padded Windows length.
void CursorMasksToSdl(const std::uint8_t* andPlane, const std::uint8_t* xorPlane, int width, int height,
                      std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& mask)
{
    // The two row lengths differ: a width of 20 takes 4 bytes in the Windows planes, but 3 in
    // SDL's, which are padded only to whole bytes.
    const int windowsRow = (width + kWindowsRowBits - 1) / kWindowsRowBits * (kWindowsRowBits / kBitsPerByte);
    const int sdlRow = (width + kBitsPerByte - 1) / kBitsPerByte;
    data.assign(static_cast<std::size_t>(sdlRow * height), 0);
    mask.assign(static_cast<std::size_t>(sdlRow * height), 0);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
            const int bit = kBitsPerByte - 1 - x % kBitsPerByte;
            const bool andBit = (andPlane[y * windowsRow + x / kBitsPerByte] >> bit) & 1;
            const bool xorBit = (xorPlane[y * windowsRow + x / kBitsPerByte] >> bit) & 1;
            const std::size_t at = static_cast<std::size_t>(y * sdlRow + x / kBitsPerByte);
            if (andBit == xorBit)
                data[at] |= static_cast<std::uint8_t>(1 << bit);
            if (!andBit)
                mask[at] |= static_cast<std::uint8_t>(1 << bit);
        }
    }
}

HCURSOR LoadCursorW(HINSTANCE instance, const char16_t* name)
{
    // The pointer carries a number and is never read through as text.
    const auto id = reinterpret_cast<std::uintptr_t>(name);
    SDL_SystemCursor systemId;
    if (instance != nullptr || !SystemCursorFor(id, &systemId))
        return nullptr;
    CursorState& state = State();
    auto found = state.systemCursors.find(id);
    // A kept handle stays good, because DestroyCursor does not release system cursors.
    if (found != state.systemCursors.end())
        return found->second;
    auto cursor = std::make_shared<CursorObject>();
    cursor->system = true;
    cursor->systemId = systemId;
    HCURSOR handle = RegisterHandle(cursor);
    state.systemCursors[id] = handle;
    return handle;
}

HCURSOR CreateCursor(HINSTANCE, int hotX, int hotY, int width, int height, const void* andPlane,
                     const void* xorPlane)
{
    if (width <= 0 || height <= 0 || andPlane == nullptr || xorPlane == nullptr)
        return nullptr;
    auto cursor = std::make_shared<CursorObject>();
    cursor->hotX = hotX;
    cursor->hotY = hotY;
    cursor->width = width;
    cursor->height = height;
    // The planes are converted into the object's own storage, so the caller's buffers are not
    // needed after this call.
    CursorMasksToSdl(static_cast<const std::uint8_t*>(andPlane), static_cast<const std::uint8_t*>(xorPlane),
                     width, height, cursor->data, cursor->mask);
    return RegisterHandle(cursor);
}

BOOL DestroyCursor(HCURSOR cursor)
{
    auto object = LookupHandleAs<CursorObject>(cursor);
    if (!object)
        return FALSE;
    // System cursors are shared by everyone who loaded the id, so destroying one reports success
    // and changes nothing.
    if (object->system)
        return TRUE;
    // The current cursor is dropped and the pointer hidden before the SDL cursor is freed below.
    if (State().current == cursor)
    {
        State().current = nullptr;
        Apply();
    }
    if (object->sdl != nullptr)
        SDL_FreeCursor(object->sdl);
    object->sdl = nullptr;
    ReleaseHandle(cursor);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    CursorState& state = State();
    HCURSOR previous = state.current;
    // A handle that is no live cursor counts as null, which hides the pointer.
    state.current = LookupHandleAs<CursorObject>(cursor) ? cursor : nullptr;
    if (state.current != previous)
        Apply();
    return previous;
}

HCURSOR GetCursor()
{
    return State().current;
}

int ShowCursor(BOOL show)
{
    CursorState& state = State();
    // SDL is told only when the count crosses between -1 and 0. From 0, two hides give -1 and -2,
    // and only the first calls Apply; of two shows after that, only the second, back to 0, does.
    const bool wasShown = state.displayCount >= 0;
    state.displayCount += show ? 1 : -1;
    if (wasShown != (state.displayCount >= 0))
        Apply();
    return state.displayCount;
}

} // namespace Platform

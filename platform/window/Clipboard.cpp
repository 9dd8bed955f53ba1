// The clipboard over SDL's clipboard text, and global memory blocks.
#include "platform/window/Clipboard.h"

#include "platform/system/Handles.h"
#include "platform/system/Unicode.h"
#include "platform/window/Window.h"

#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Platform
{

namespace
{

// Moves text between the program and SDL's clipboard in memory blocks, which are registered
// handles over a byte vector. Between OpenClipboard and CloseClipboard one shared state collects
// the blocks put and the blocks handed out; closing passes the text to SDL and frees them all.
// Reads go straight to SDL, so GetClipboardData does not see a text put since the same opening.
class GlobalMemory : public HandleObject
{
public:
    // Not resized after GlobalAlloc, so the address from GlobalLock stays good until the block is
    // freed.
    std::vector<std::uint8_t> bytes;
};

struct ClipboardState
{
    bool open = false;
    // Set by emptying or putting. Without it, closing after a mere read would overwrite SDL's
    // text.
    bool changed = false;
    HANDLE text = nullptr;         // CF_TEXT put since opening
    HANDLE unicodeText = nullptr;  // CF_UNICODETEXT put since opening
    std::vector<HANDLE> handedOut; // data given by GetClipboardData, freed at closing
};

ClipboardState& State()
{
    // Never deleted, so it can still be used while other static objects are being destroyed.
    static ClipboardState* state = new ClipboardState;
    return *state;
}

// Takes the slot by reference so that it is null afterwards and cannot be freed a second time.
void FreeIfSet(HANDLE& memory)
{
    if (memory != nullptr)
        GlobalFree(memory);
    memory = nullptr;
}

// The text of a block up to its terminating zero (or its end).
template <typename Char> std::basic_string<Char> TextOf(HANDLE memory)
{
    auto block = LookupHandleAs<GlobalMemory>(memory);
    if (!block)
        return {};
    // Whole characters only: a block of 7 bytes read as 16-bit text gives 3 units and the last
    // byte is dropped.
    const std::size_t count = block->bytes.size() / sizeof(Char);
    std::basic_string<Char> text(count, Char(0));
    // Copied as bytes, so the vector's storage need not be aligned for, or hold, objects of type
    // Char.
    std::memcpy(text.data(), block->bytes.data(), count * sizeof(Char));
    std::size_t end = text.find(Char(0));
    if (end != std::basic_string<Char>::npos)
        text.resize(end);
    return text;
}

template <typename Char> HANDLE BlockOf(const std::basic_string<Char>& text)
{
    // Room for the terminating zero: "ab" takes 3 bytes as 8-bit text and 6 as 16-bit text.
    const std::size_t bytes = (text.size() + 1) * sizeof(Char);
    HANDLE memory = GlobalAlloc(GHND, bytes);
    if (memory != nullptr)
        std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    return memory;
}

std::string SdlText()
{
    if (!EnsureVideo() || !SDL_HasClipboardText())
        return {};
    char* text = SDL_GetClipboardText();
    // SDL gives the caller a buffer of its own, so the text is copied before the buffer goes back
    // through SDL_free.
    std::string result = text != nullptr ? text : "";
    SDL_free(text);
    return result;
}

} // namespace

HANDLE GlobalAlloc(UINT flags, std::size_t bytes)
{
    auto block = std::make_shared<GlobalMemory>();
    try
    {
        block->bytes.assign(bytes, 0);
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    (void)flags; // every block is zeroed
    return RegisterHandle(block);
}

void* GlobalLock(HANDLE memory)
{
    auto block = LookupHandleAs<GlobalMemory>(memory);
    if (!block)
        return nullptr;
    // A block of size 0 still has an address while it lives.
    return block->bytes.empty() ? static_cast<void*>(block.get()) : block->bytes.data();
}

BOOL GlobalUnlock(HANDLE memory)
{
    // Blocks do not move, so no lock count is kept: the answer only tells whether the handle is a
    // live block.
    return LookupHandleAs<GlobalMemory>(memory) ? TRUE : FALSE;
}

HANDLE GlobalFree(HANDLE memory)
{
    if (!LookupHandleAs<GlobalMemory>(memory))
        return memory;
    ReleaseHandle(memory);
    return nullptr;
}

std::size_t GlobalSize(HANDLE memory)
{
    auto block = LookupHandleAs<GlobalMemory>(memory);
    return block ? block->bytes.size() : 0;
}

BOOL OpenClipboard(HWND)
{
    ClipboardState& state = State();
    if (state.open)
        return FALSE;
    state.open = true;
    state.changed = false;
    return TRUE;
}

BOOL CloseClipboard()
{
    ClipboardState& state = State();
    if (!state.open)
        return FALSE;
    if (state.changed && EnsureVideo())
    {
        // The text must be taken out before the blocks are freed below.
        std::string text = state.unicodeText != nullptr ? Utf16ToUtf8(TextOf<char16_t>(state.unicodeText))
                                                        : TextOf<char>(state.text);
        SDL_SetClipboardText(text.c_str());
    }
    FreeIfSet(state.text);
    FreeIfSet(state.unicodeText);
    // Pointers the program got by locking these blocks end here, so it must copy the text before
    // closing.
    for (HANDLE memory : state.handedOut)
        GlobalFree(memory);
    state.handedOut.clear();
    state.open = false;
    state.changed = false;
    return TRUE;
}

BOOL EmptyClipboard()
{
    ClipboardState& state = State();
    if (!state.open)
        return FALSE;
    FreeIfSet(state.text);
    FreeIfSet(state.unicodeText);
    state.changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory)
{
    ClipboardState& state = State();
    // On a null return the block still belongs to the caller, who must free it; ownership passes
    // only when the handle comes back.
    if (!state.open || !LookupHandleAs<GlobalMemory>(memory) ||
        (format != CF_TEXT && format != CF_UNICODETEXT))
        return nullptr;
    HANDLE& slot = format == CF_TEXT ? state.text : state.unicodeText;
    FreeIfSet(slot);
    slot = memory;
    state.changed = true;
    return memory;
}

HANDLE GetClipboardData(UINT format)
{
    ClipboardState& state = State();
    if (!state.open || (format != CF_TEXT && format != CF_UNICODETEXT))
        return nullptr;
    std::string text = SdlText();
    if (text.empty())
        return nullptr;
    HANDLE memory = format == CF_TEXT ? BlockOf(text) : BlockOf(Utf8ToUtf16(text));
    // Noted so that closing frees it; the caller must not.
    if (memory != nullptr)
        state.handedOut.push_back(memory);
    return memory;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    if (format != CF_TEXT && format != CF_UNICODETEXT)
        return FALSE;
    // Works without opening the clipboard. Both formats get the same answer, since each is made
    // from the same SDL text.
    return SdlText().empty() ? FALSE : TRUE;
}

} // namespace Platform

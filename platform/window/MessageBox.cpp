// Message boxes: SDL's modal box with a display; headless, standard error and scripted answers.
#include "platform/window/MessageBox.h"

#include "platform/system/Unicode.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

namespace Platform
{

namespace
{

// Answers message boxes along two paths that both start in Show. Each request is first recorded
// with its unwrapped text; then, unless the process is headless, ShowWithSdl turns the type bits
// into SDL buttons, icon and default keys and waits for a press. When headless, or when SDL fails,
// the text goes to standard error and the oldest queued answer is used, else the default button.
// The queue, the record and the parent window live in one shared object, whose mutex is not held
// while a box is on the screen.
struct Button
{
    int id;
    const char* label;
};

struct Boxes
{
    std::mutex mutex;
    std::deque<int> answers;
    std::vector<ShownMessageBox> shown;
    SDL_Window* parent = nullptr;
};

// Allocated once and never destroyed, so a box raised from another object's destructor at exit
// still finds its mutex and queues.
Boxes& TheBoxes()
{
    static Boxes* boxes = new Boxes;
    return *boxes;
}

// The order matters: it is the order on the screen, DefaultButton's result indexes it, and
// ClosedAnswer falls back to its last entry. The list is never empty, since an unknown type gets a
// lone OK.
std::vector<Button> ButtonsFor(UINT type)
{
    switch (type & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    case MB_CANCELTRYCONTINUE:
        return {{IDCANCEL, "Cancel"}, {IDTRYAGAIN, "Try Again"}, {IDCONTINUE, "Continue"}};
    default:
        return {{IDOK, "OK"}};
    }
}

// The default-button field counts from zero: MB_DEFBUTTON2 is 0x100, and 0x100 >> 8 gives index 1.
// An index past the end falls back to the first button, so MB_DEFBUTTON3 on a Yes/No box (index 2
// of 2) picks Yes.
std::size_t DefaultButton(UINT type, std::size_t buttons)
{
    constexpr int kDefaultShift = 8;
    std::size_t index = (type & MB_DEFMASK) >> kDefaultShift;
    return index < buttons ? index : 0;
}

// The answer of a box closed without a button: Cancel when it has one, as Windows answers
// Escape; else the last button (OK of a lone OK, No of Yes/No).
int ClosedAnswer(const std::vector<Button>& buttons)
{
    for (const Button& button : buttons)
    {
        if (button.id == IDCANCEL)
            return IDCANCEL;
    }
    return buttons.back().id;
}

// SDL has three icons, so a question mark or no icon at all becomes the information icon.
Uint32 SdlIcon(UINT type)
{
    switch (type & MB_ICONMASK)
    {
    case MB_ICONERROR:
        return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING:
        return SDL_MESSAGEBOX_WARNING;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

bool EnvSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// The characters of a UTF-8 text: every byte but the continuation bytes.
std::size_t CharacterCount(std::string_view text)
{
    // Continuation bytes have the form 10xxxxxx, so the two bytes C3 A9 of one accented letter
    // count once.
    std::size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// A word longer than a line, cut after folder separators into pieces that fit where it can.
std::vector<std::string_view> WordPieces(std::string_view word, std::size_t columns)
{
    std::vector<std::string_view> pieces;
    while (CharacterCount(word) > columns)
    {
        std::size_t cut = std::string_view::npos;
        for (std::size_t at = word.find_first_of("/\\"); at != std::string_view::npos;
             at = word.find_first_of("/\\", at + 1))
        {
            // Keeps the last cut that fits and leaves something after it. With 6 columns,
            // "/home/user" could be cut after 1 or 6 characters; 6 wins, giving "/home/" and
            // "user". A separator that ends the word is no cut, so no empty piece follows.
            if (at + 1 < word.size() && CharacterCount(word.substr(0, at + 1)) <= columns)
                cut = at + 1;
        }
        if (cut == std::string_view::npos)
            break; // nowhere to cut: the word stays whole
        pieces.push_back(word.substr(0, cut));
        word.remove_prefix(cut);
    }
    pieces.push_back(word);
    return pieces;
}

// Shows the box with SDL; false when it could not be shown.
bool ShowWithSdl(const std::string& text, const std::string& caption, UINT type, SDL_Window* parent,
                 int* answer)
{
    std::vector<Button> buttons = ButtonsFor(type);
    std::size_t defaultIndex = DefaultButton(type, buttons.size());
    int closed = ClosedAnswer(buttons);
    std::vector<SDL_MessageBoxButtonData> data;
    for (std::size_t i = 0; i < buttons.size(); ++i)
    {
        Uint32 flags = 0;
        if (i == defaultIndex)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        // One button may carry both flags: a lone OK answers Return and Escape alike.
        if (buttons[i].id == closed)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back({flags, buttons[i].id, buttons[i].label});
    }
    SDL_MessageBoxData box{};
    box.flags = SdlIcon(type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = parent;
    box.title = caption.c_str();
    // SDL is given only a pointer into this string, so it must live until SDL_ShowMessageBox
    // returns.
    const std::string shown = WrapMessageBoxText(text);
    box.message = shown.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    // SDL reports -1 when the box is closed without a button; the ids used here are all positive,
    // so a negative value cannot be a real press.
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        return false;
    *answer = pressed < 0 ? closed : pressed;
    return true;
}

int Show(const std::string& text, const std::string& caption, UINT type)
{
    Boxes& boxes = TheBoxes();
    // The parent is copied under the lock, which is then released: a modal box can stay open for
    // long, and other threads could not queue answers or change the parent meanwhile.
    SDL_Window* parent;
    {
        std::lock_guard lock(boxes.mutex);
        boxes.shown.push_back({caption, text, type});
        parent = boxes.parent;
    }
    int answer;
    if (!IsHeadless() && ShowWithSdl(text, caption, type, parent, &answer))
        return answer;

    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    std::lock_guard lock(boxes.mutex);
    if (!boxes.answers.empty())
    {
        // A queued answer is returned as it is, without checking that this box has such a button.
        answer = boxes.answers.front();
        boxes.answers.pop_front();
        return answer;
    }
    std::vector<Button> buttons = ButtonsFor(type);
    return buttons[DefaultButton(type, buttons.size())].id;
}

} // namespace

int MessageBoxA(HWND, const char* text, const char* caption, UINT type)
{
    return Show(text ? text : "", caption ? caption : "", type);
}

int MessageBoxW(HWND, const char16_t* text, const char16_t* caption, UINT type)
{
    return Show(text ? Utf16ToUtf8(text) : "", caption ? Utf16ToUtf8(caption) : "", type);
}

std::string WrapMessageBoxText(std::string_view text, std::size_t columns)
{
    std::string wrapped;
    std::size_t lineStart = 0;
    // The test is <= so that a text ending in a line break gets one more, empty pass, which ends
    // the loop with the break kept.
    while (lineStart <= text.size())
    {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        std::string line;
        std::size_t lineLength = 0;
        std::size_t wordStart = lineStart;
        while (wordStart < lineEnd)
        {
            // The search may run into a later line, so a space found beyond this line's end is cut
            // back to it.
            std::size_t wordEnd = text.find(' ', wordStart);
            if (wordEnd == std::string_view::npos || wordEnd > lineEnd)
                wordEnd = lineEnd;
            for (std::string_view piece : WordPieces(text.substr(wordStart, wordEnd - wordStart), columns))
            {
                const std::size_t length = CharacterCount(piece);
                // Two spaces in a row give an empty word; skipping it shrinks runs of spaces to
                // one and drops those that start a line.
                if (length == 0)
                    continue;
                // The 1 is the joining space. With 5 columns, "aaa bbb" needs 3 + 1 + 3 = 7, so
                // "bbb" starts a new line. An empty line takes a piece of any length, so an
                // uncuttable word overruns rather than looping.
                if (lineLength > 0 && lineLength + 1 + length > columns)
                {
                    wrapped += line + '\n';
                    line.clear();
                    lineLength = 0;
                }
                // The pieces of one word join without a space.
                const bool joins = !line.empty() && piece.data() != text.data() + wordStart;
                if (lineLength > 0 && !joins)
                {
                    line += ' ';
                    ++lineLength;
                }
                line += piece;
                lineLength += length;
            }
            wordStart = wordEnd + 1;
        }
        wrapped += line;
        if (lineEnd == text.size())
            break;
        wrapped += '\n';
        lineStart = lineEnd + 1;
    }
    return wrapped;
}

// The environment is read anew on each call, so a change to it takes effect with the next box.
bool IsHeadless()
{
    if (EnvSet("HM_HEADLESS"))
        return true;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::strcmp(driver, "dummy") == 0)
        return true;
    return !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY");
}

// The pointer is borrowed, not owned: DestroyWindow clears it before SDL destroys the window.
void SetMessageBoxParentWindow(void* sdlWindow)
{
    Boxes& boxes = TheBoxes();
    std::lock_guard lock(boxes.mutex);
    boxes.parent = static_cast<SDL_Window*>(sdlWindow);
}

void QueueMessageBoxAnswer(int answer)
{
    Boxes& boxes = TheBoxes();
    std::lock_guard lock(boxes.mutex);
    boxes.answers.push_back(answer);
}

// Answers left over would go to later boxes, so a test can start from an empty queue.
void ClearMessageBoxAnswers()
{
    Boxes& boxes = TheBoxes();
    std::lock_guard lock(boxes.mutex);
    boxes.answers.clear();
}

// Returns the live list rather than a copy: the next box shown may move its elements, and clearing
// empties it.
const std::vector<ShownMessageBox>& ShownMessageBoxes()
{
    return TheBoxes().shown;
}

void ClearShownMessageBoxes()
{
    Boxes& boxes = TheBoxes();
    std::lock_guard lock(boxes.mutex);
    boxes.shown.clear();
}

} // namespace Platform

// Message boxes. With a display, a modal SDL message box with the buttons that the type asks
// for; headless (see IsHeadless) the caption and text go to standard error and the answer
// comes from the scripted answers that a test queued, else from the box's default button
// (the first, or the one MB_DEFBUTTON2 / MB_DEFBUTTON3 names). A box that cannot be shown
// answers as a headless one does.
#pragma once

#include "platform/system/WinTypes.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Platform
{

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0x000000F0;
inline constexpr UINT MB_DEFBUTTON1 = 0x00000000;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200;
inline constexpr UINT MB_DEFMASK = 0x00000F00;
inline constexpr UINT MB_APPLMODAL = 0x00000000;
inline constexpr UINT MB_SYSTEMMODAL = 0x00001000;
inline constexpr UINT MB_TASKMODAL = 0x00002000;
inline constexpr UINT MB_TOPMOST = 0x00040000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

// 8-bit texts are UTF-8; 16-bit texts are UTF-16.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type);

// The text as a box shows it: lines of at most `columns` characters, broken at spaces (a word
// longer than a line, such as a path, after one of its folder separators), its own line breaks
// kept. SDL's box does not break lines, so a long message would run off both sides of the screen.
inline constexpr std::size_t kMessageBoxColumns = 72;
std::string WrapMessageBoxText(std::string_view text, std::size_t columns = kMessageBoxColumns);

// True when no window may be shown (tests, CI): HM_HEADLESS is set and not empty, or SDL's
// video driver is "dummy", or there is no display (neither DISPLAY nor WAYLAND_DISPLAY).
bool IsHeadless();

// The window that owns the boxes shown from now on (an SDL_Window*, or null for none); the
// window stand-in sets it, since a box's owner handle means nothing to SDL.
void SetMessageBoxParentWindow(void* sdlWindow);

// Headless answers, taken in order; when none is queued the box's default button answers.
void QueueMessageBoxAnswer(int answer);
void ClearMessageBoxAnswers();
// The boxes shown so far in this process (caption, text, type; texts in UTF-8), for tests.
// Read it while no box is being shown.
struct ShownMessageBox
{
    std::string caption;
    std::string text;
    UINT type = 0;
};
const std::vector<ShownMessageBox>& ShownMessageBoxes();
void ClearShownMessageBoxes();

} // namespace Platform

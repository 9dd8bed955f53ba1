// Message boxes. With a display, a modal SDL message box with the buttons that the type asks
// for; headless (HM_HEADLESS set, or SDL's dummy video driver) the caption and text go to
// standard error and the answer comes from the scripted answers that a test queued (else the
// box's default: the first button).
#pragma once

#include "platform/WinTypes.h"

#include <string>
#include <vector>

namespace Platform
{

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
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

// 8-bit texts are UTF-8; 16-bit texts are UTF-16.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type);

// True when no window may be shown (tests, CI).
bool IsHeadless();

// Headless answers, taken in order; when none is queued the box's default button answers.
void QueueMessageBoxAnswer(int answer);
void ClearMessageBoxAnswers();
// The boxes shown so far in this process (caption, text, type), for tests.
struct ShownMessageBox
{
    std::string caption;
    std::string text;
    UINT type = 0;
};
const std::vector<ShownMessageBox>& ShownMessageBoxes();
void ClearShownMessageBoxes();

} // namespace Platform

// The crash window of the reporter program, "Fatal Error!": a 400 x 300 window in the button-face
// grey with the header "An unexpected error has occured!", the report in a bordered field with a
// vertical scroll bar (its lines wrapped to the field's width), and the "Close Now" button, all
// stock widgets. Without a report server there is no "Send Report" button, so "Close Now" spans
// the whole width. "Close Now" and the window's close box end it.
//
// Headless (tests, CI) the window draws one frame and then takes its scripted answer from
// HM_CRASH_WINDOW_ANSWER: the label of the button to press ("Close Now", the default) or
// "close box"; the header and the report go to standard error, as a headless message box's do.
#pragma once

#include "framework/app/VeskAppBase.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"

#include <memory>
#include <string>
#include <vector>

namespace Vesk
{
class Font;
}

// The window's places, in its client area.
inline constexpr int kCrashWindowWidth = 400;
inline constexpr int kCrashWindowHeight = 300;
inline constexpr int kCrashWindowX = 64;
inline constexpr int kCrashWindowY = 64;
inline constexpr int kCrashMargin = 8;
inline constexpr int kCrashFieldWidth = 384;
inline constexpr int kCrashHeaderHeight = 84;
inline constexpr int kCrashReportY = 92;
inline constexpr int kCrashReportHeight = 168;
inline constexpr int kCrashButtonY = 268;
inline constexpr int kCrashButtonHeight = 24;
inline constexpr int kCrashScrollbarWidth = 16;

inline constexpr const char16_t* kCrashWindowTitle = u"Fatal Error!";
inline constexpr const char16_t* kCrashHeaderText = u"An unexpected error has occured!";
inline constexpr const char16_t* kCloseNowLabel = u"Close Now";

// The width of each of the crash window's buttons: with n buttons side by side 8 pixels apart.
constexpr int CrashButtonWidth(int buttons)
{
    return (kCrashFieldWidth - kCrashMargin * (buttons - 1)) / buttons;
}

class CrashWindowApp : public Vesk::VeskAppBase
{
public:
    explicit CrashWindowApp(const std::string& report);
    ~CrashWindowApp() override;

    // Makes the window and its widgets (after Init).
    void MakeWidgets();
    // Runs the window until it is closed.
    void RunWindow();
    // One draw of the window, for headless runs and tests.
    void DrawOnce();

    void ButtonDepress(int id) override;
    void CloseRequest() override;
    bool ChangeDirHook(const std::string& /*folder*/) override { return true; }

    // The report's lines as the field shows them, wrapped to its width.
    static std::vector<Vesk::WString> WrapLines(Vesk::Font* font, const std::string& report, int width);

    bool done = false;
    std::string report;
    std::unique_ptr<Vesk::Widget> background;
    std::unique_ptr<Vesk::ListWidget> header;
    std::unique_ptr<Vesk::ListWidget> reportField;
    std::unique_ptr<Vesk::ScrollbarWidget> reportScrollbar;
    std::unique_ptr<Vesk::ButtonWidget> closeButton;
    std::unique_ptr<Vesk::Font> headerFont;
    std::unique_ptr<Vesk::Font> reportFont;

private:
    void Finish();
};

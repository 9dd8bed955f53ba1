// The crash windows of the reporter program, as pages of one 400 x 300 window in the
// button-face grey, made of stock widgets:
// - "Fatal Error!": the header "An unexpected error has occured!", the report in a bordered field
//   with a vertical scroll bar, and "Close Now"; with a report server also "Send Report" (greyed
//   without an application), the two buttons side by side.
// - "Error Details": the header asking for a description, a multi-line field for it (its first
//   8191 characters are sent), "Continue" (greyed without an application) and "Abort".
// - "Review Report": every field that would be sent with its value, and the attachment's name and
//   size with a box to tick (off by default); "Send" starts the upload, "Abort" ends.
// - "Submitting Report": "Please Wait" with a dot more each second, and "Abort". A failed upload
//   asks "Failed to connect to server." with Retry and Cancel.
// Nothing is sent before "Send" on the review page. "Close Now", "Abort", the close box, a
// finished upload and Cancel end the window.
//
// Headless (tests, CI) the window takes its scripted answers from HM_CRASH_WINDOW_ANSWER: steps
// separated by "|", each the label of a button to press ("Close Now" when no step is left),
// "close box", "tick" (the attachment's box) or "type:TEXT" (typed into the description). Each
// page's texts go to standard error, as a headless message box's do; the progress page waits for
// the transfer to end.
#pragma once

#include "framework/app/VeskAppBase.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/MultiLineEditWidget.h"
#include "framework/widgets/ScrollbarWidget.h"

#include <deque>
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
// The user's description sends at most this many characters.
inline constexpr int kCrashUserTextLimit = 8191;

inline constexpr const char16_t* kCrashWindowTitle = u"Fatal Error!";
inline constexpr const char16_t* kCrashHeaderText = u"An unexpected error has occured!";
inline constexpr const char16_t* kCloseNowLabel = u"Close Now";
inline constexpr const char16_t* kSendReportLabel = u"Send Report";
inline constexpr const char16_t* kDetailsTitle = u"Error Details";
inline constexpr const char16_t* kDetailsHeaderText =
    u"Please help out by providing as much information as you can about this crash.";
inline constexpr const char16_t* kContinueLabel = u"Continue";
inline constexpr const char16_t* kAbortLabel = u"Abort";
inline constexpr const char16_t* kReviewTitle = u"Review Report";
inline constexpr const char16_t* kSendLabel = u"Send";
inline constexpr const char16_t* kProgressTitle = u"Submitting Report";
inline constexpr const char16_t* kPleaseWaitText = u"Please Wait";
inline constexpr const char16_t* kFailedToConnectText = u"Failed to connect to server.";
inline constexpr const char16_t* kConnectionFailedCaption = u"Connection Failed";

// The width of each of the crash window's buttons: with n buttons side by side 8 pixels apart.
constexpr int CrashButtonWidth(int buttons)
{
    return (kCrashFieldWidth - kCrashMargin * (buttons - 1)) / buttons;
}

class CrashWindowApp : public Vesk::VeskAppBase
{
public:
    enum class Page
    {
        Crash,
        Details,
        Review,
        Progress,
    };

    // canSend: a report server is set (the crash page offers "Send Report"); hasApplication:
    // the crashed program had its application, without which nothing can be sent.
    CrashWindowApp(const std::string& report, bool canSend, bool hasApplication);
    ~CrashWindowApp() override;

    // Makes the window and its widgets (after Init).
    void MakeWidgets();
    // Runs the window until it is closed.
    void RunWindow();
    // One draw of the window, for headless runs and tests.
    void DrawOnce();

    void ButtonDepress(int id) override;
    void CloseRequest() override;
    void Update() override;
    bool ChangeDirHook(const std::string& /*folder*/) override { return true; }

    // The report's lines as the field shows them, wrapped to its width.
    static std::vector<Vesk::WString> WrapLines(Vesk::Font* font, const std::string& report, int width);
    // The review's lines: each field and its value, then the attachment.
    std::vector<Vesk::WString> ReviewLines();
    // The wait field's text after the seconds counted.
    static Vesk::WString PleaseWaitText(int seconds);

    // Going on from the pages (the buttons, and the scripted answers).
    void PressSendReport();
    void PressContinue();
    void ToggleAttachment();
    void PressSend();
    // One poll of the upload: ends the window, or asks about a failure.
    void PollTransfer();
    Page CurrentPage() const { return mPage; }

    bool done = false;
    std::string report;
    bool canSend;
    bool hasApplication;
    int dotSeconds = 0;
    std::unique_ptr<Vesk::Widget> background;
    std::unique_ptr<Vesk::ListWidget> header;
    std::unique_ptr<Vesk::ListWidget> reportField;
    std::unique_ptr<Vesk::ScrollbarWidget> reportScrollbar;
    std::unique_ptr<Vesk::ButtonWidget> sendReportButton;
    std::unique_ptr<Vesk::ButtonWidget> closeButton;
    std::unique_ptr<Vesk::MultiLineEditWidget> descriptionField;
    std::unique_ptr<Vesk::ButtonWidget> continueButton;
    std::unique_ptr<Vesk::ButtonWidget> abortButton;
    std::unique_ptr<Vesk::ButtonWidget> attachButton;
    std::unique_ptr<Vesk::ButtonWidget> sendButton;
    std::unique_ptr<Vesk::ListWidget> waitField;
    std::unique_ptr<Vesk::Font> headerFont;
    std::unique_ptr<Vesk::Font> reportFont;
    std::unique_ptr<Vesk::Font> smallFont;
    std::unique_ptr<Vesk::Font> largeFont;

private:
    void Finish();
    void ShowPage(Page page);
    void SetHeaderText(const Vesk::WString& text);
    void FillReportField(const std::vector<Vesk::WString>& lines);
    Vesk::ButtonWidget* MakeButton(std::unique_ptr<Vesk::ButtonWidget>& button, int id, const char16_t* label,
                                   int x, int width);
    void TellPage();
    void RunScript();

    Page mPage = Page::Crash;
    std::uint32_t mProgressStartTick = 0;
    std::deque<std::string> mScript;
};

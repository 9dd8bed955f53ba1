// The crash window's pages: their widgets at their places and fonts, the going on from one page
// to the next, the upload's polling, and the headless scripted answers.
#include "crashreport/CrashWindow.h"

#include "crashreport/CrashReporter.h"
#include "framework/widgets/ClassicLook.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/draw/Graphics.h"
#include "graphics/fonts/SysFont.h"
#include "platform/system/Clock.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace
{

// Leads the user through a crash report in four pages: the report, a description to type, a review
// of the fields to be sent, and the wait for the upload. MakeWidgets creates the widgets once, and
// ShowPage then shows, places and fills those of the current page, so a page change has to go
// through it. The current page in mPage decides which button presses count. The description and
// the attachment choice are kept in CrashReporter, which also builds the fields and runs the
// transfer that PollTransfer watches. A headless run sends scripted answers through the same
// button and close handlers.
enum ButtonId
{
    kCloseNowId = 1,
    kSendReportId,
    kContinueId,
    kAbortId,
    kAttachId,
    kSendId,
};

constexpr int kHeaderPoints = 9;
constexpr int kReportPoints = 8;
constexpr int kSmallPoints = 8;
constexpr int kLargePoints = 10;
constexpr const char* kHeaderFace = "Arial";
constexpr const char* kReportFace = "Courier New";
constexpr const char* kSmallFace = "Tahoma";
// The list draws its lines inside this margin on each side.
constexpr int kListMargin = 4;
// The environment variable that RunWindow reads for its answers when there is no display, one step
// after another.
constexpr const char* kAnswerVariable = "HM_CRASH_WINDOW_ANSWER";
constexpr char kStepSeparator = '|';
// What follows this prefix in a step is typed into the description field.
constexpr const char* kTypeStep = "type:";
// The left edge of the second button in a row of two: the margin, one half-width button, and the
// margin again as the gap.
constexpr int kHalfButtonX = kCrashMargin + CrashButtonWidth(2) + kCrashMargin;
// The review page: a shorter header, and the attachment's box above the list.
constexpr int kReviewHeaderHeight = 44;
constexpr int kAttachY = 60;
// The progress page's field and button.
constexpr int kWaitX = 24;
constexpr int kWaitY = 10;
constexpr int kWaitWidth = 224;
constexpr int kWaitHeight = 24;
constexpr int kProgressAbortX = 72;
constexpr int kProgressAbortY = 36;
constexpr int kProgressAbortWidth = 96;
constexpr int kProgressAbortHeight = 22;
// The dots of the wait text start over after this many seconds.
constexpr int kDotCycle = 10;
constexpr int kMillisecondsPerSecond = 1000;
// A button's label justification that is neither centred nor right.
constexpr int kLabelAtLeft = -1;

const Vesk::Color kFace = Vesk::ClassicGrey(Vesk::kClassicFaceGrey);
const Vesk::Color kWhite(255, 255, 255);
const Vesk::Color kBlack(0, 0, 0);

// The window's face, under the other widgets.
class FaceWidget : public Vesk::Widget
{
public:
    // Paints the whole window area, which also clears what the widgets of the previous page left
    // behind.
    void Draw(Vesk::Graphics* g) override
    {
        g->SetColor(kFace);
        g->FillRect(0, 0, width, height);
    }
};

// A read-only text field: its lines in one colour, nothing hilited, no pointer change.
void MakeTextField(Vesk::ListWidget& field, const Vesk::Color& background, bool border)
{
    field.SetColor(Vesk::kListColorBackground, background);
    field.SetColor(Vesk::kListColorOutline, kBlack);
    field.SetColor(Vesk::kListColorText, kBlack);
    field.SetColor(Vesk::kListColorTextHilite, kBlack);
    field.drawOutline = border;
    field.doFingerWhenHilited = false;
}

// Turns the window's wide captions and labels into the narrow form that the error output and the
// script's steps use.
std::string Narrow(const char16_t* text)
{
    return Vesk::WStringToString(text);
}

// The description as the upload sends it: its first characters, with the system's line ends.
std::string UserTextOf(const Vesk::WString& typed)
{
    // The limit counts characters as typed. The result can be longer in bytes, since conversion
    // may widen a character and each line end becomes two bytes: "a\nb" is sent as four.
    const Vesk::WString kept = typed.substr(0, static_cast<std::size_t>(kCrashUserTextLimit));
    std::string text;
    for (char c : Vesk::WStringToString(kept))
    {
        if (c == '\n')
            text += "\r\n";
        else
            text += c;
    }
    return text;
}

} // namespace

// With sending false the window has only the crash page and its close button. With application
// false the buttons that lead on to the upload are shown but disabled.
CrashWindowApp::CrashWindowApp(const std::string& reportText, bool sending, bool application)
    : report(reportText), canSend(sending), hasApplication(application)
{
    productName = "Hollowmere Crash Report";
    title = kCrashWindowTitle;
    width = kCrashWindowWidth;
    height = kCrashWindowHeight;
    preferredX = kCrashWindowX;
    preferredY = kCrashWindowY;
    isWindowed = true;
    // The window has nothing to load or play, keeps no settings, and runs beside the game that
    // crashed, whose single-instance lock it must not meet.
    noSound = true;
    singleInstance = false;
    autoStartLoadingThread = false;
}

// The widget manager holds plain pointers to widgets that this class owns, so they have to be
// taken out before the members are destroyed.
CrashWindowApp::~CrashWindowApp()
{
    if (widgetManager == nullptr)
        return;
    for (Vesk::Widget* widget :
         {static_cast<Vesk::Widget*>(waitField.get()), static_cast<Vesk::Widget*>(sendButton.get()),
          static_cast<Vesk::Widget*>(attachButton.get()), static_cast<Vesk::Widget*>(abortButton.get()),
          static_cast<Vesk::Widget*>(continueButton.get()),
          static_cast<Vesk::Widget*>(descriptionField.get()), static_cast<Vesk::Widget*>(closeButton.get()),
          static_cast<Vesk::Widget*>(sendReportButton.get()),
          static_cast<Vesk::Widget*>(reportScrollbar.get()), static_cast<Vesk::Widget*>(reportField.get()),
          static_cast<Vesk::Widget*>(header.get()), background.get()})
    {
        // Widgets that were not created, such as the upload's pages without a report server, are
        // null here.
        if (widget != nullptr)
            widgetManager->RemoveWidget(widget);
    }
}

// Breaks text into lines no wider than wrapWidth in the given font. Line ends of both kinds are
// accepted, an empty line stays as an empty entry, and empty text gives no lines. A null font
// means no wrapping.
std::vector<Vesk::WString> CrashWindowApp::WrapLines(Vesk::Font* font, const std::string& text, int wrapWidth)
{
    std::vector<Vesk::WString> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        Vesk::WString rest = Vesk::StringToWString(line);
        // A line that does not fit breaks after its last blank that does, else where it must.
        while (font != nullptr && rest.size() > 1 && font->StringWidth(rest) > wrapWidth)
        {
            // At least one character is taken each time even if it is too wide, and the size check
            // above stops at a single character, so the loop comes to an end.
            std::size_t fits = 1;
            while (fits < rest.size() && font->StringWidth(rest.substr(0, fits + 1)) <= wrapWidth)
                ++fits;
            // The search includes the character just after the part that fits. If five characters
            // of "alpha beta" fit, the blank at index 5 is found and the cut at 6 gives "alpha "
            // and "beta". A blank at index 0 does not count, as breaking there would leave a line
            // with nothing but the blank.
            const std::size_t blank = rest.rfind(u' ', fits);
            const std::size_t cut = blank != Vesk::WString::npos && blank > 0 ? blank + 1 : fits;
            lines.push_back(rest.substr(0, cut));
            rest = rest.substr(cut);
        }
        lines.push_back(rest);
    }
    return lines;
}

// Creates a button in the bottom row. The unique_ptr owns it and the manager gets only the plain
// pointer, which is also returned so that the caller can go on to set its state. Passing this as
// the listener brings its presses to ButtonDepress under the given id. The header font must exist
// by now.
Vesk::ButtonWidget* CrashWindowApp::MakeButton(std::unique_ptr<Vesk::ButtonWidget>& button, int id,
                                               const char16_t* label, int x, int buttonWidth)
{
    button = std::make_unique<Vesk::ButtonWidget>(id, this);
    button->label = label;
    button->SetFont(headerFont.get());
    button->Resize(x, kCrashButtonY, buttonWidth, kCrashButtonHeight);
    widgetManager->AddWidget(button.get());
    return button.get();
}

void CrashWindowApp::MakeWidgets()
{
    // The fonts come first, since the widgets below are given plain pointers to them and the fonts
    // must stay alive as long as the widgets use them.
    headerFont = std::make_unique<Vesk::SysFont>(kHeaderFace, kHeaderPoints, true);
    reportFont = std::make_unique<Vesk::SysFont>(kReportFace, kReportPoints);
    smallFont = std::make_unique<Vesk::SysFont>(kSmallFace, kSmallPoints);
    largeFont = std::make_unique<Vesk::SysFont>(kSmallFace, kLargePoints, true);

    background = std::make_unique<FaceWidget>();
    background->Resize(0, 0, kCrashWindowWidth, kCrashWindowHeight);
    // Added before the other widgets so that it lies beneath them.
    widgetManager->AddWidget(background.get());

    header = std::make_unique<Vesk::ListWidget>(0, headerFont.get(), nullptr);
    MakeTextField(*header, kFace, false);
    widgetManager->AddWidget(header.get());

    // The list gives up the scrollbar's width, so that both together fill the field's width.
    const int listWidth = kCrashFieldWidth - kCrashScrollbarWidth;
    reportField = std::make_unique<Vesk::ListWidget>(0, reportFont.get(), nullptr);
    MakeTextField(*reportField, kWhite, true);
    // The list and its scrollbar refer to each other: the scrollbar is given the list as its
    // listener, and the list gets the scrollbar's pointer below.
    reportScrollbar = std::make_unique<Vesk::ScrollbarWidget>(0, reportField.get());
    reportScrollbar->ResizeScrollbar(kCrashMargin + listWidth, kCrashReportY, kCrashScrollbarWidth,
                                     kCrashReportHeight);
    reportField->scrollbar = reportScrollbar.get();
    widgetManager->AddWidget(reportField.get());
    widgetManager->AddWidget(reportScrollbar.get());
    reportField->Resize(kCrashMargin, kCrashReportY, listWidth, kCrashReportHeight);

    // With a report server the two buttons share the row; without, "Close Now" spans it.
    if (canSend)
    {
        MakeButton(sendReportButton, kSendReportId, kSendReportLabel, kCrashMargin, CrashButtonWidth(2))
            ->SetDisabled(!hasApplication);
        MakeButton(closeButton, kCloseNowId, kCloseNowLabel, kHalfButtonX, CrashButtonWidth(2));

        // Takes the same place as the report's list and scrollbar. The two are not shown on the
        // same page.
        descriptionField = std::make_unique<Vesk::MultiLineEditWidget>(0, smallFont.get());
        descriptionField->Resize(kCrashMargin, kCrashReportY, kCrashFieldWidth, kCrashReportHeight);
        widgetManager->AddWidget(descriptionField.get());
        MakeButton(continueButton, kContinueId, kContinueLabel, kCrashMargin, CrashButtonWidth(2))
            ->SetDisabled(!hasApplication);
        MakeButton(abortButton, kAbortId, kAbortLabel, kHalfButtonX, CrashButtonWidth(2));
        // Shares its place with the buttons that lead on from the earlier pages, and ShowPage
        // keeps only one of the three visible.
        MakeButton(sendButton, kSendId, kSendLabel, kCrashMargin, CrashButtonWidth(2));

        // Made without MakeButton because its font, its place above the list and its label at the
        // left differ from the bottom row. ShowPage writes the label, which depends on the tick.
        attachButton = std::make_unique<Vesk::ButtonWidget>(kAttachId, this);
        attachButton->SetFont(smallFont.get());
        attachButton->labelJustify = kLabelAtLeft;
        attachButton->Resize(kCrashMargin, kAttachY, kCrashFieldWidth, kCrashButtonHeight);
        widgetManager->AddWidget(attachButton.get());

        waitField = std::make_unique<Vesk::ListWidget>(0, largeFont.get(), nullptr);
        MakeTextField(*waitField, kFace, false);
        waitField->Resize(kWaitX, kWaitY, kWaitWidth, kWaitHeight);
        waitField->AddLine(kPleaseWaitText, false);
        widgetManager->AddWidget(waitField.get());
    }
    else
    {
        // The other buttons, the description and the wait field stay null here, which is why later
        // code checks for them.
        MakeButton(closeButton, kCloseNowId, kCloseNowLabel, kCrashMargin, CrashButtonWidth(1));
    }
    ShowPage(Page::Crash);
}

// Replaces the whole header and wraps it to the width inside the list's margins. The header's size
// is set separately by ShowPage.
void CrashWindowApp::SetHeaderText(const Vesk::WString& text)
{
    header->RemoveAll();
    for (const Vesk::WString& line :
         WrapLines(headerFont.get(), Vesk::WStringToString(text), kCrashFieldWidth - 2 * kListMargin))
        header->AddLine(line, false);
}

// The crash page and the review page share this list, so the previous page's lines are removed
// first.
void CrashWindowApp::FillReportField(const std::vector<Vesk::WString>& lines)
{
    reportField->RemoveAll();
    for (const Vesk::WString& line : lines)
        reportField->AddLine(line, false);
}

// Puts the window into the state of the given page. It may be called again for the page already
// shown, which is how a changed attachment tick gets into the texts.
void CrashWindowApp::ShowPage(Page page)
{
    mPage = page;
    // Passes over widgets that were not created for a window without sending.
    auto show = [](Vesk::Widget* widget, bool on) {
        if (widget != nullptr)
            widget->SetVisible(on);
    };
    const bool crash = page == Page::Crash;
    const bool details = page == Page::Details;
    const bool review = page == Page::Review;
    const bool progress = page == Page::Progress;
    show(header.get(), !progress);
    show(reportField.get(), crash || review);
    show(reportScrollbar.get(), crash || review);
    show(sendReportButton.get(), crash);
    show(closeButton.get(), crash);
    show(descriptionField.get(), details);
    show(continueButton.get(), details);
    show(sendButton.get(), review);
    // The tick box appears only when the attachment's content could be read, so there is nothing
    // to tick otherwise.
    show(attachButton.get(), review && CrashReporter::attachmentRead);
    show(waitField.get(), progress);
    // One abort button serves three pages. The wait page places it under the text in a smaller
    // size and font, and the others put it back in the right half of the bottom row, so both cases
    // have to set place and font.
    if (abortButton != nullptr)
    {
        abortButton->SetVisible(details || review || progress);
        if (progress)
            abortButton->Resize(kProgressAbortX, kProgressAbortY, kProgressAbortWidth, kProgressAbortHeight);
        else
            abortButton->Resize(kHalfButtonX, kCrashButtonY, CrashButtonWidth(2), kCrashButtonHeight);
        abortButton->SetFont(progress ? smallFont.get() : headerFont.get());
    }

    const int listWidth = kCrashFieldWidth - kCrashScrollbarWidth;
    switch (page)
    {
    case Page::Crash:
        title = kCrashWindowTitle;
        header->Resize(kCrashMargin, kCrashMargin, kCrashFieldWidth, kCrashHeaderHeight);
        SetHeaderText(kCrashHeaderText);
        // The report is wrapped in the font it is drawn with, to the list's width without its
        // margins.
        FillReportField(WrapLines(reportFont.get(), report, listWidth - 2 * kListMargin));
        break;
    case Page::Details:
        title = kDetailsTitle;
        header->Resize(kCrashMargin, kCrashMargin, kCrashFieldWidth, kCrashHeaderHeight);
        SetHeaderText(kDetailsHeaderText);
        // Lets the user type at once without clicking into the field first.
        widgetManager->SetFocus(descriptionField.get());
        break;
    case Page::Review:
        title = kReviewTitle;
        header->Resize(kCrashMargin, kCrashMargin, kCrashFieldWidth, kReviewHeaderHeight);
        // The host is taken from the reporter's own server setting, so the user sees where the
        // fields are to go before anything is sent.
        SetHeaderText(Vesk::StringToWString("These fields go to " +
                                            CrashReporter::HostHeader(CrashReporter::ServerHost) +
                                            " when you press Send:"));
        FillReportField(ReviewLines());
        if (attachButton != nullptr)
            attachButton->label =
                Vesk::StringToWString(std::string(CrashReporter::attachFile ? "[x]" : "[ ]") + " Attach " +
                                      CrashReporter::uploadFileName + " (" +
                                      std::to_string(CrashReporter::attachment.size()) + " bytes)");
        break;
    case Page::Progress:
        title = kProgressTitle;
        break;
    }
    // The title has to be passed on to a window that already exists. Before there is one, only the
    // title member is set.
    if (mainWindow != nullptr)
        Platform::SetWindowTextW(mainWindow, title.c_str());
    if (widgetManager != nullptr)
        widgetManager->MarkAllDirty();
}

// Lists what the upload would hold: each field's name and size, then its value indented beneath.
// The list on the review page and the headless output both use it, so they show the same lines.
std::vector<Vesk::WString> CrashWindowApp::ReviewLines()
{
    std::vector<Vesk::WString> lines;
    const int wrapWidth = kCrashFieldWidth - kCrashScrollbarWidth - 2 * kListMargin;
    for (const CrashReporter::UploadField& field : CrashReporter::UploadFields())
    {
        // The size is that of the value itself, without the indents and line breaks added for
        // display.
        lines.push_back(
            Vesk::StringToWString(field.name + " (" + std::to_string(field.value.size()) + " bytes):"));
        for (const Vesk::WString& line : WrapLines(reportFont.get(), field.value, wrapWidth))
            lines.push_back(u"  " + line);
    }
    // There are three cases: content that was read is listed with its tick state, a file that is
    // named but unread is reported as not attached, and without a file name no line is added.
    if (CrashReporter::attachmentRead)
        lines.push_back(Vesk::StringToWString(
            std::string("attachment: ") + CrashReporter::uploadFileName + " (" +
            std::to_string(CrashReporter::attachment.size()) + " bytes), " +
            (CrashReporter::attachFile ? "attached" : "not attached unless ticked above")));
    else if (!CrashReporter::uploadFileName.empty())
        lines.push_back(Vesk::StringToWString("attachment: " + CrashReporter::uploadFileName +
                                              " cannot be read, nothing is attached"));
    return lines;
}

// Adds one dot per second, starting over every ten: 3 seconds give three dots, 10 give none and 12
// give two.
Vesk::WString CrashWindowApp::PleaseWaitText(int seconds)
{
    Vesk::WString text = kPleaseWaitText;
    for (int i = 0; i < seconds % kDotCycle; ++i)
        text += u" .";
    return text;
}

void CrashWindowApp::PressSendReport()
{
    // The checks are made here as well as by disabling the button, because the script calls
    // ButtonDepress directly and could press it in any state.
    if (!canSend || !hasApplication || mPage != Page::Crash)
        return;
    ShowPage(Page::Details);
}

void CrashWindowApp::PressContinue()
{
    if (!hasApplication || mPage != Page::Details)
        return;
    // The description is taken over before the page changes, so that it is in place when the
    // review asks for the upload's fields.
    CrashReporter::userText = UserTextOf(descriptionField->text);
    ShowPage(Page::Review);
}

void CrashWindowApp::ToggleAttachment()
{
    if (mPage != Page::Review || !CrashReporter::attachmentRead)
        return;
    CrashReporter::attachFile = !CrashReporter::attachFile;
    // Showing the same page again rewrites the tick in the button's label and the attachment's
    // line in the list.
    ShowPage(Page::Review);
}

// Starts the upload once: the page changes to Progress first, so a second press fails the page
// check.
void CrashWindowApp::PressSend()
{
    if (mPage != Page::Review)
        return;
    // The clock and the last shown second are reset together, matching the wait text without dots.
    mProgressStartTick = Platform::GetTickCount();
    dotSeconds = 0;
    ShowPage(Page::Progress);
    CrashReporter::SubmitReport();
}

// Moves the wait page on and acts on the transfer's result. Update calls it while the window runs
// and RunScript after waiting for the transfer. On other pages, or once the window is finished, it
// does nothing.
void CrashWindowApp::PollTransfer()
{
    if (mPage != Page::Progress || done)
        return;
    // Whole seconds, rounded down: 2500 milliseconds count as 2.
    const int seconds =
        static_cast<int>((Platform::GetTickCount() - mProgressStartTick) / kMillisecondsPerSecond);
    // The text is set only when the second has changed, not on each call.
    if (seconds != dotSeconds && waitField != nullptr)
    {
        dotSeconds = seconds;
        waitField->SetLine(0, PleaseWaitText(seconds));
    }
    const Vesk::HTTPTransfer::Result result = CrashReporter::Transfer.GetResultCode();
    // Idle and InProgress mean waiting on, Done and Aborted end the window, and the remaining
    // results are failures that lead to the retry question.
    switch (result)
    {
    case Vesk::HTTPTransfer::Idle:
    case Vesk::HTTPTransfer::InProgress:
        return;
    case Vesk::HTTPTransfer::Done:
    case Vesk::HTTPTransfer::Aborted:
        Finish();
        return;
    default:
        break;
    }
    // One box per failure: the transfer is Idle while it is open. A box that cannot be shown
    // answers with its default, Cancel, so that nothing is sent again and again unasked.
    CrashReporter::Transfer.Reset();
    bool retry = false;
    if (Platform::IsHeadless())
    {
        std::fprintf(stderr, "%s\n%s\n", Narrow(kConnectionFailedCaption).c_str(),
                     Narrow(kFailedToConnectText).c_str());
        // An exhausted script cancels, and so does a step other than "Retry", so a headless run
        // tries again only when told to.
        const std::string step = mScript.empty() ? "Cancel" : mScript.front();
        if (!mScript.empty())
            mScript.pop_front();
        std::fprintf(stderr, "(answered: %s)\n", step.c_str());
        retry = step == "Retry";
    }
    else
        retry = MsgBoxW(kFailedToConnectText, kConnectionFailedCaption,
                        Platform::MB_RETRYCANCEL | Platform::MB_DEFBUTTON2) == Platform::IDRETRY;
    // A retry stays on the wait page, and since the start tick is not reset the dots go on
    // counting from the first attempt.
    if (retry)
        CrashReporter::SubmitReport();
    else
        Finish();
}

// The transfer is checked here rather than waited for, so the window goes on drawing and taking
// input during the upload.
void CrashWindowApp::Update()
{
    VeskAppBase::Update();
    PollTransfer();
}

void CrashWindowApp::DrawOnce()
{
    DrawDirty();
}

// Writes the current page to the error output for a headless run: the title, the header's lines,
// and the page's content.
void CrashWindowApp::TellPage()
{
    std::fprintf(stderr, "%s\n", Vesk::WStringToString(title).c_str());
    for (int i = 0; header != nullptr && header->visible && i < header->GetLineCount(); ++i)
        std::fprintf(stderr, "%s\n", Vesk::WStringToString(header->GetStringAt(i)).c_str());
    // The report is written as it came, without the list's wrapping. The review has no such single
    // text, so its display lines are written.
    if (mPage == Page::Crash)
        std::fwrite(report.data(), 1, report.size(), stderr);
    else if (mPage == Page::Review)
    {
        for (const Vesk::WString& line : ReviewLines())
            std::fprintf(stderr, "%s\n", Vesk::WStringToString(line).c_str());
    }
}

// Plays the answers until Finish sets done. Each pass outside the wait page prints the page, takes
// one step and acts on it, so a step applies to the page that the steps before it have led to.
void CrashWindowApp::RunScript()
{
    while (!done)
    {
        DrawOnce();
        if (mPage == Page::Progress)
        {
            // Abort is the one answer taken while the upload runs; else it is waited for.
            if (!mScript.empty() && mScript.front() == Narrow(kAbortLabel))
            {
                mScript.pop_front();
                std::fprintf(stderr, "(answered: Abort)\n");
                ButtonDepress(kAbortId);
            }
            // There is no event loop here to poll from, so this waits for the transfer to end
            // before looking at its result. If a failure is answered with a retry, the page is
            // still Progress and the next pass waits again.
            CrashReporter::Transfer.WaitFor();
            PollTransfer();
            continue;
        }
        TellPage();
        const std::string step = mScript.empty() ? Narrow(kCloseNowLabel) : mScript.front();
        if (!mScript.empty())
            mScript.pop_front();
        std::fprintf(stderr, "(answered: %s)\n", step.c_str());
        // Without a description field a typing step matches none of the branches below and closes
        // the window.
        if (step.rfind(kTypeStep, 0) == 0 && descriptionField != nullptr)
        {
            // The characters go in one by one as key input, so the field treats them like real
            // typing.
            for (char16_t c : Vesk::StringToWString(step.substr(std::strlen(kTypeStep))))
                descriptionField->ProcessKey(0, c);
        }
        else if (step == "tick")
            ButtonDepress(kAttachId);
        else if (step == "close box")
            CloseRequest();
        else if (step == Narrow(kCloseNowLabel))
            ButtonDepress(kCloseNowId);
        else if (step == Narrow(kSendReportLabel))
            ButtonDepress(kSendReportId);
        else if (step == Narrow(kContinueLabel))
            ButtonDepress(kContinueId);
        else if (step == Narrow(kSendLabel))
            ButtonDepress(kSendId);
        else if (step == Narrow(kAbortLabel))
            ButtonDepress(kAbortId);
        else
            CloseRequest();
    }
}

// With a display the framework's own loop runs the window. Without one the steps are read from the
// environment and RunScript takes the loop's place.
void CrashWindowApp::RunWindow()
{
    if (!Platform::IsHeadless())
    {
        Run();
        return;
    }
    mScript.clear();
    if (const char* answer = std::getenv(kAnswerVariable); answer != nullptr)
    {
        std::string steps = answer;
        std::size_t start = 0;
        // Cuts the text at the separators and drops empty pieces: "type:hello||tick|" gives the
        // two steps "type:hello" and "tick". After a trailing separator start equals the size,
        // which substr still accepts.
        while (start <= steps.size() && !steps.empty())
        {
            const std::size_t end = steps.find(kStepSeparator, start);
            const std::string step =
                steps.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!step.empty())
                mScript.push_back(step);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    ShowMainWindow();
    RunScript();
}

// Receives the presses of the real buttons and of the script. An id that does not belong to the
// current page has no effect, as either the case here or the method it calls checks the page.
void CrashWindowApp::ButtonDepress(int id)
{
    switch (id)
    {
    case kCloseNowId:
        if (mPage == Page::Crash)
            Finish();
        break;
    case kSendReportId:
        PressSendReport();
        break;
    case kContinueId:
        PressContinue();
        break;
    case kAttachId:
        ToggleAttachment();
        break;
    case kSendId:
        PressSend();
        break;
    case kAbortId:
        // The upload ends by its abort, and then the window; the other pages end at once.
        if (mPage == Page::Progress)
            CrashReporter::Transfer.Abort();
        else if (mPage == Page::Details || mPage == Page::Review)
            Finish();
        break;
    default:
        break;
    }
}

// During an upload the window stays open after the request. The abort shows up as the transfer's
// result, and PollTransfer then finishes the window.
void CrashWindowApp::CloseRequest()
{
    if (mPage == Page::Progress)
    {
        CrashReporter::Transfer.Abort();
        return;
    }
    Finish();
}

// Setting done ends RunScript's loop and keeps PollTransfer from acting again, and Shutdown then
// closes down the application itself.
void CrashWindowApp::Finish()
{
    done = true;
    Shutdown();
}

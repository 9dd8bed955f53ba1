// The crash window: the reporter program's application, its widgets at their places and fonts,
// and the loop that runs until the window is closed.
#include "crashreport/CrashWindow.h"

#include "framework/widgets/ClassicLook.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/draw/Graphics.h"
#include "graphics/fonts/SysFont.h"
#include "platform/window/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace
{

constexpr int kCloseNowId = 1;
constexpr int kHeaderPoints = 9;
constexpr int kReportPoints = 8;
constexpr const char* kHeaderFace = "Arial";
constexpr const char* kReportFace = "Courier New";
// The list draws its lines inside this margin on each side.
constexpr int kListMargin = 4;
constexpr const char* kAnswerVariable = "HM_CRASH_WINDOW_ANSWER";

const Vesk::Color kFace = Vesk::ClassicGrey(Vesk::kClassicFaceGrey);
const Vesk::Color kWhite(255, 255, 255);
const Vesk::Color kBlack(0, 0, 0);

// The window's face, under the other widgets.
class FaceWidget : public Vesk::Widget
{
public:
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

} // namespace

CrashWindowApp::CrashWindowApp(const std::string& reportText) : report(reportText)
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

CrashWindowApp::~CrashWindowApp()
{
    if (widgetManager != nullptr)
    {
        for (Vesk::Widget* widget : {static_cast<Vesk::Widget*>(closeButton.get()),
                                     static_cast<Vesk::Widget*>(reportScrollbar.get()),
                                     static_cast<Vesk::Widget*>(reportField.get()),
                                     static_cast<Vesk::Widget*>(header.get()), background.get()})
        {
            if (widget != nullptr)
                widgetManager->RemoveWidget(widget);
        }
    }
}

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
            std::size_t fits = 1;
            while (fits < rest.size() && font->StringWidth(rest.substr(0, fits + 1)) <= wrapWidth)
                ++fits;
            const std::size_t blank = rest.rfind(u' ', fits);
            const std::size_t cut = blank != Vesk::WString::npos && blank > 0 ? blank + 1 : fits;
            lines.push_back(rest.substr(0, cut));
            rest = rest.substr(cut);
        }
        lines.push_back(rest);
    }
    return lines;
}

void CrashWindowApp::MakeWidgets()
{
    headerFont = std::make_unique<Vesk::SysFont>(kHeaderFace, kHeaderPoints, true);
    reportFont = std::make_unique<Vesk::SysFont>(kReportFace, kReportPoints);

    background = std::make_unique<FaceWidget>();
    background->Resize(0, 0, kCrashWindowWidth, kCrashWindowHeight);
    widgetManager->AddWidget(background.get());

    header = std::make_unique<Vesk::ListWidget>(0, headerFont.get(), nullptr);
    MakeTextField(*header, kFace, false);
    header->Resize(kCrashMargin, kCrashMargin, kCrashFieldWidth, kCrashHeaderHeight);
    for (const Vesk::WString& line : WrapLines(headerFont.get(), Vesk::WStringToString(kCrashHeaderText),
                                               kCrashFieldWidth - 2 * kListMargin))
        header->AddLine(line, false);
    widgetManager->AddWidget(header.get());

    const int listWidth = kCrashFieldWidth - kCrashScrollbarWidth;
    reportField = std::make_unique<Vesk::ListWidget>(0, reportFont.get(), nullptr);
    MakeTextField(*reportField, kWhite, true);
    reportScrollbar = std::make_unique<Vesk::ScrollbarWidget>(0, reportField.get());
    reportScrollbar->ResizeScrollbar(kCrashMargin + listWidth, kCrashReportY, kCrashScrollbarWidth,
                                     kCrashReportHeight);
    reportField->scrollbar = reportScrollbar.get();
    widgetManager->AddWidget(reportField.get());
    widgetManager->AddWidget(reportScrollbar.get());
    reportField->Resize(kCrashMargin, kCrashReportY, listWidth, kCrashReportHeight);
    for (const Vesk::WString& line : WrapLines(reportFont.get(), report, listWidth - 2 * kListMargin))
        reportField->AddLine(line, false);

    // No report server: "Close Now" is the only button.
    closeButton = std::make_unique<Vesk::ButtonWidget>(kCloseNowId, this);
    closeButton->label = kCloseNowLabel;
    closeButton->SetFont(headerFont.get());
    closeButton->Resize(kCrashMargin, kCrashButtonY, CrashButtonWidth(1), kCrashButtonHeight);
    widgetManager->AddWidget(closeButton.get());
}

void CrashWindowApp::DrawOnce()
{
    DrawDirty();
}

void CrashWindowApp::RunWindow()
{
    if (!Platform::IsHeadless())
    {
        Run();
        return;
    }
    ShowMainWindow();
    DrawOnce();
    std::fprintf(stderr, "%s\n%s\n", Vesk::WStringToString(title).c_str(),
                 Vesk::WStringToString(kCrashHeaderText).c_str());
    std::fwrite(report.data(), 1, report.size(), stderr);
    const char* answer = std::getenv(kAnswerVariable);
    const std::string chosen = answer != nullptr && answer[0] != '\0' ? answer : "Close Now";
    std::fprintf(stderr, "(answered: %s)\n", chosen.c_str());
    if (chosen == Vesk::WStringToString(kCloseNowLabel))
        ButtonDepress(kCloseNowId);
    else
        CloseRequest();
}

void CrashWindowApp::ButtonDepress(int id)
{
    if (id == kCloseNowId)
        Finish();
}

void CrashWindowApp::CloseRequest()
{
    Finish();
}

void CrashWindowApp::Finish()
{
    done = true;
    Shutdown();
}

// The crash reporter's window step.
#include "crashreport/CrashReporter.h"
#include "crashreport/CrashWindow.h"

void CrashReporter::ShowCrashWindow(const std::string& report, const std::string& title)
{
    errorTitle = title;
    errorText = report;
    CrashWindowApp window(report);
    window.Init();
    window.MakeWidgets();
    window.RunWindow();
}

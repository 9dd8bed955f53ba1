// Telling the player about problems with the files: the log, and one box per cause and start.
#include "game/data/FileProblems.h"

#include "framework/app/VeskAppBase.h"
#include "platform/system/Debug.h"
#include "platform/system/WinTypes.h"
#include "platform/window/MessageBox.h"

#include <set>

namespace
{

std::set<std::string>& ToldCauses()
{
    static std::set<std::string> told;
    return told;
}

} // namespace

void LogFileProblem(const std::string& text)
{
    Platform::ReportProblem(text + "\n");
}

bool TellFileProblem(const std::string& cause, const std::string& text)
{
    LogFileProblem(text);
    if (!ToldCauses().insert(cause).second)
        return false;
    // The application's box shows over a full-screen picture and forgets the time it was up;
    // before the application exists (or after it has gone) the plain box does.
    constexpr Platform::UINT kType = Platform::MB_OK | Platform::MB_ICONWARNING;
    if (Vesk::gVeskApp != nullptr)
        Vesk::gVeskApp->MsgBox(text, kFileProblemCaption, kType);
    else
        Platform::MessageBoxA(nullptr, text.c_str(), kFileProblemCaption, kType);
    return true;
}

std::string SaveProblemText(const std::string& reason, const std::string& file)
{
    return "Your progress could not be saved: " + reason + (file.empty() ? "" : " (" + file + ")") + ".";
}

std::string GameFileProblemText(const GameFileProblem& problem)
{
    std::string text =
        "The game's file " + problem.file + " could not be read (" + NarrowString(problem.error);
    if (problem.line > 0)
        text += ", line " + std::to_string(problem.line);
    return text + "); the game cannot start without it.";
}

std::string LastErrorReason()
{
    return Platform::DescribeError(Platform::GetLastError());
}

void ForgetToldFileProblems()
{
    ToldCauses().clear();
}

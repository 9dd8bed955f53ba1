// The command line, the single instance and the second instance's notification.
#include "framework/app/VeskAppBase.h"

namespace Vesk
{

void VeskAppBase::ReadCommandLine()
{
    // The process command line reaches the program through the command-line reader.
    commandLineRead = true;
}

void VeskAppBase::ParseCommandLine(const std::string& /*commandLine*/) {}

void VeskAppBase::HandleCommandLineParam(const std::string& /*param*/, const std::string& /*value*/) {}

void VeskAppBase::HandleNotifyMessage(Platform::WPARAM /*wParam*/, Platform::LPARAM /*lParam*/)
{
    // Brings the main window to the front; there is none without the window layer.
}

void VeskAppBase::HandleSecondInstance()
{
    // Called when the single-instance mutex already exists; the mutex comes with the window layer.
}

} // namespace Vesk

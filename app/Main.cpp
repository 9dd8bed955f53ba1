// The game's entry point: builds the application object, runs it and takes it down.
#include "app/HollowmereApp.h"

#include "platform/system/Clock.h"
#include "platform/system/CommandLine.h"
#include "platform/system/Random.h"

int main(int argc, char** argv)
{
    // The application reads its options from the process command line, as it does on Windows.
    Platform::SetCommandLineArguments(argc, argv);
    Platform::srand(Platform::GetTickCount());
    auto* app = new HollowmereApp();
    app->Run();
    app->Shutdown();
    delete app;
    return 0;
}

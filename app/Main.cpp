// The game's entry point: builds the application object, runs it and takes it down. The exit
// code is 0 for a run that ended normally and non-zero after a fatal stop.
#include "game/app/Game.h"

#include "platform/system/Clock.h"
#include "platform/system/CommandLine.h"
#include "platform/system/LeakCheckerSuppressions.h"
#include "platform/system/Memory.h"
#include "platform/system/Random.h"

int main(int argc, char** argv)
{
    Platform::ShareOneHeapAmongThreads();
    // The application reads its options from the process command line, as it does on Windows.
    Platform::SetCommandLineArguments(argc, argv);
    Platform::srand(Platform::GetTickCount());
    Game* game = new Game();
    game->Run();
    const int exitCode = game->exitCode;
    delete game;
    return exitCode;
}

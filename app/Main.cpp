// The game's entry point: builds the application object, runs it and takes it down.
#include "app/HollowmereApp.h"

#include "platform/system/Clock.h"
#include "platform/system/Random.h"

int main(int, char**)
{
    Platform::srand(Platform::GetTickCount());
    auto* app = new HollowmereApp();
    app->Run();
    app->Shutdown();
    delete app;
    return 0;
}

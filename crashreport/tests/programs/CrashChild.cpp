// The program that the crash tests start: it installs the crash reporter as the game does, makes
// an application when asked ("--app", recording a demo with "--record"), and then faults the way
// its first argument names. Each way faults in a function of its own, on the line marked
// "fault:" and its name, so that the tests can tell that the report names both. The way
// "recorded-key" runs the application's main loop, recording "child.dmo" of the working folder
// (or, with "--play", playing it back): a key pressed at update 30 of the recording faults in the key's handler,
// which says on standard error at which update it faults.
#include "crashreport/CrashReporter.h"
#include "framework/app/VeskAppBase.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/crash/Exceptions.h"
#include "platform/system/CommandLine.h"
#include "platform/window/Window.h"
#include "platform/window/WindowMessages.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace
{

#define HM_FAULTING __attribute__((noinline, no_sanitize("address", "undefined")))

class ChildApp : public Vesk::VeskAppBase
{
public:
    ChildApp()
    {
        productName = "Crash Child";
        productVersion = "7.1";
        isWindowed = false;
    }
    using Vesk::VeskAppBase::ShowMainWindow;
};

HM_FAULTING void WriteThroughNull()
{
    volatile std::uintptr_t zero = 0;
    *reinterpret_cast<volatile int*>(zero) = 7; // fault: null-write
}

HM_FAULTING int DivideByZero()
{
    volatile int zero = 0;
    volatile int one = 1;
    return one / zero; // fault: divide
}

HM_FAULTING void RunIllegalInstruction()
{
    __builtin_trap(); // fault: illegal
}

// Deeper than any stack: the recursion ends only by overflowing.
volatile int gDepthLimit = 1 << 30;

HM_FAULTING int Recurse(int depth)
{
    if (depth > gDepthLimit)
        return 0;
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return Recurse(depth + 1) + frame[0]; // fault: overflow
}

HM_FAULTING void ThrowUncaught()
{
    throw std::runtime_error("nobody catches this"); // fault: uncaught
}

// The key whose handler faults, and the update of the recording at which it is pressed.
constexpr int kFaultKey = 'F';
constexpr int kKeyUpdate = 30;

// Faults in its key handler, saying first at which update.
class FaultingWidget : public Vesk::Widget
{
public:
    explicit FaultingWidget(Vesk::VeskAppBase& app) : mApp(app) {}
    void KeyDown(int key) override
    {
        if (key != kFaultKey)
            return;
        std::fprintf(stderr, "fault at update %d\n", mApp.updateCount);
        std::fflush(stderr);
        WriteThroughNull();
    }

private:
    Vesk::VeskAppBase& mApp;
};

// The application's own loop, recording or playing "child.dmo"; the recording presses the key at
// its update. Either run ends by the fault (or, lost, after ten seconds of updates).
int RunRecordedKey(bool play)
{
    // The demo, and the crash file, in the folder the program was started in.
    const std::string folder = std::filesystem::current_path().string();
    const std::string demo = "-demofile=" + folder + "/child.dmo";
    const std::string changeDir = "-changedir=" + folder;
    const char* argv[] = {"hm-crash-child", play ? "-play" : "-record", demo.c_str(), changeDir.c_str()};
    Platform::SetCommandLineArguments(4, argv);
    ChildApp app;
    app.isWindowed = true;
    app.Init();
    FaultingWidget widget(app);
    widget.Resize(0, 0, app.width, app.height);
    app.widgetManager->AddWidget(&widget);
    app.widgetManager->SetFocus(&widget);
    app.ShowMainWindow();
    bool pressed = false;
    constexpr int kMostUpdates = 1000;
    while (!app.shutdown && app.updateCount < kMostUpdates)
    {
        bool updated = false;
        app.UpdateStep(&updated);
        if (!play && !pressed && app.updateCount >= kKeyUpdate)
        {
            Platform::PostMessageW(app.mainWindow, Platform::WM_KEYDOWN, kFaultKey, 0);
            pressed = true;
        }
    }
    app.widgetManager->RemoveWidget(&widget);
    std::fprintf(stderr, "no fault by update %d\n", app.updateCount);
    return 1;
}

std::atomic<int> gReady{0};

void FaultTogether()
{
    Platform::ThreadFaultGuard guard;
    gReady.fetch_add(1);
    while (gReady.load() < 2)
    {
    }
    WriteThroughNull();
}

} // namespace

int main(int argc, char** argv)
{
    // No core files from the tests' faults.
    rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s WAY [--app] [--record]\n", argv[0]);
        return 2;
    }
    CrashReporter::Install();
    ChildApp* app = nullptr;
    for (int i = 2; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--app") == 0 && app == nullptr)
            app = new ChildApp();
        if (std::strcmp(argv[i], "--record") == 0 && app != nullptr)
        {
            app->recordingDemo = true;
            app->demoFileName = "child.dmo";
            app->demoBuffer.WriteNumBits(0x5, 3);
            app->updateCount = 40;
            app->demoNextRecordTime = 2;
        }
    }

    const std::string way = argv[1];
    if (way == "recorded-key")
    {
        delete app;
        return RunRecordedKey(argc > 2 && std::strcmp(argv[2], "--play") == 0);
    }
    if (way == "null-write")
        WriteThroughNull();
    else if (way == "divide")
        std::printf("%d\n", DivideByZero());
    else if (way == "illegal")
        RunIllegalInstruction();
    else if (way == "abort")
        std::abort(); // fault: abort
    else if (way == "uncaught")
        ThrowUncaught();
    else if (way == "thread-overflow")
    {
        std::thread thread([] {
            Platform::ThreadFaultGuard guard;
            std::printf("%d\n", Recurse(0));
        });
        thread.join();
    }
    else if (way == "two-threads")
    {
        std::thread first(FaultTogether);
        std::thread second(FaultTogether);
        first.join();
        second.join();
    }
    else if (way == "after-app")
    {
        // The application is gone before the fault: the report has no application's lines.
        delete app;
        app = nullptr;
        WriteThroughNull();
    }
    std::fprintf(stderr, "%s: no fault for %s\n", argv[0], way.c_str());
    delete app;
    return 1;
}

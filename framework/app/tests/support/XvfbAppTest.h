// The fixture of the tests that run the application's window on a virtual X display of their
// own (Xvfb) and drive it with xdotool: the server, the started application with its window
// found and focused, pumping (and updating) until the X server has delivered, and xdotool
// commands. A test
// program includes this from its one test file.
#pragma once

#include "platform/system/LeakCheckerSuppressions.h"
#include "testing/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Testing
{

// App is a WindowApp (WindowApp.h) or derived from one.
template <class App> class XvfbAppTest : public ::testing::Test
{
protected:
    static bool XvfbAvailable() { return OnPath("Xvfb") && OnPath("xdotool"); }

    // Starts the application that make gives on a new X server, waits until its window has been
    // presented into and focuses it. Check HasFatalFailure afterwards.
    void StartOnXvfb(const std::string& title, const std::function<std::unique_ptr<App>()>& make)
    {
        mServer = std::make_unique<XServer>();
        ASSERT_FALSE(mServer->Display().empty());
        setenv("DISPLAY", mServer->Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("HM_HEADLESS");
        mApp = make();
        mApp->Start();
        // The first frame may make SDL build the window anew for its renderer: the window is
        // looked for once it has been presented into.
        PumpUntil([this] { return mApp->DrawDirty(); });
        mWindow = Shell("xdotool search --sync --name '" + title + "' | tail -1");
        ASSERT_FALSE(mWindow.empty());
        Xdo("windowfocus --sync " + mWindow);
        PumpUntil([] { return false; }, 20);
    }

    void Xdo(const std::string& arguments) { Shell("xdotool " + arguments); }

    // Pumps until the condition holds, for at most the given number of rounds of about 10 ms
    // (the X server delivers on its own time). Each round ends with an update, as the main loop
    // runs them between its passes of events (a release in the update of its press waits for it).
    bool PumpUntil(const std::function<bool()>& done, int rounds = 300)
    {
        for (int i = 0; i < rounds; ++i)
        {
            mApp->Pump();
            mApp->Update();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    std::unique_ptr<XServer> mServer;
    std::unique_ptr<App> mApp;
    std::string mWindow;
};

} // namespace Testing

// A started application with its window and display (headless or on a real display), and a
// widget that records what the widget manager hands it.
#pragma once

#include "framework/app/VeskAppBase.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/display/DDInterface.h"
#include "graphics/images/DDImage.h"

#include <string>
#include <vector>

namespace Testing
{

// A widget over the whole drawing area that keeps every mouse and key call.
class RecordingWidget : public Vesk::Widget
{
public:
    struct Call
    {
        std::string kind;
        int a = 0;
        int b = 0;
        int code = 0;
    };

    void MouseDown(int x, int y, int clickCode) override { calls.push_back({"down", x, y, clickCode}); }
    void MouseUp(int x, int y, int clickCode) override { calls.push_back({"up", x, y, clickCode}); }
    void MouseWheel(int delta) override { calls.push_back({"wheel", 0, 0, delta}); }
    void KeyDown(int key) override { calls.push_back({"key", key, 0, 0}); }
    void KeyChar(char16_t c) override { calls.push_back({"char", c, 0, 0}); }
    bool WantsFocus() override { return true; }

    std::vector<Call> Of(const std::string& kind) const
    {
        std::vector<Call> found;
        for (const Call& call : calls)
        {
            if (call.kind == kind)
                found.push_back(call);
        }
        return found;
    }

    std::vector<Call> calls;
};

class WindowApp : public Vesk::VeskAppBase
{
public:
    explicit WindowApp(const char16_t* windowTitle = u"Window Test")
    {
        title = windowTitle;
        width = 800;
        height = 600;
    }
    ~WindowApp() override
    {
        if (widgetManager != nullptr)
            widgetManager->RemoveWidget(&widget);
    }

    bool ChangeDirHook(const std::string&) override { return true; }

    // Starts up and shows the window with the recording widget on it, as Run would.
    void Start()
    {
        Init();
        widget.Resize(0, 0, width, height);
        widgetManager->AddWidget(&widget);
        widgetManager->SetFocus(&widget);
        ShowMainWindow();
        running = true;
    }

    // Hands one window message to the window procedure and the event pass, as the pump does.
    void Deliver(Platform::UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam)
    {
        WindowProc(mainWindow, message, wParam, lParam);
        while (ProcessQueuedEvent())
        {
        }
    }

    void Pump()
    {
        DrainMessageQueue();
        while (ProcessQueuedEvent())
        {
        }
    }

    using VeskAppBase::DrainMessageQueue;
    using VeskAppBase::ShowMainWindow;

    RecordingWidget widget;
};

} // namespace Testing

// Test widgets that write what happens to them into a shared log ("A enter", "A down 0 1 at
// 5,5"), count their updates and run a test's code from their update, plus a tree fixture on
// an application's own widget manager.
#pragma once

#include "framework/app/VeskAppBase.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Testing
{

using EventLog = std::vector<std::string>;

class RecordingWidget : public Vesk::Widget
{
public:
    RecordingWidget(std::string widgetName, EventLog* eventLog, int left = 0, int top = 0, int w = 0,
                    int h = 0, int z = 0)
        : name(std::move(widgetName)), log(eventLog)
    {
        x = left;
        y = top;
        width = w;
        height = h;
        zOrder = z;
    }
    ~RecordingWidget() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }

    using Widget::MouseDown;
    using Widget::MouseUp;

    void Update() override
    {
        Widget::Update();
        if (onUpdate)
            onUpdate();
    }
    void MouseEnter() override { Write("enter"); }
    void MouseLeave() override { Write("leave"); }
    void MouseMove(int localX, int localY) override { Write("move " + Point(localX, localY)); }
    void MouseDrag(int localX, int localY) override { Write("drag " + Point(localX, localY)); }
    void MouseDown(int localX, int localY, int button, int clickCount) override
    {
        Write("down " + std::to_string(button) + " " + std::to_string(clickCount) + " at " +
              Point(localX, localY));
    }
    void MouseUp(int localX, int localY, int button, int clickCount) override
    {
        Write("up " + std::to_string(button) + " " + std::to_string(clickCount) + " at " +
              Point(localX, localY) + (isDown ? " still down" : ""));
    }
    void GotFocus() override
    {
        Widget::GotFocus();
        Write("got focus");
    }
    void LostFocus() override
    {
        Widget::LostFocus();
        Write("lost focus");
    }
    void KeyDown(int key) override
    {
        Write("key down " + std::to_string(key));
        Widget::KeyDown(key);
    }
    void KeyUp(int key) override { Write("key up " + std::to_string(key)); }
    void KeyChar(char16_t c) override { Write("char " + std::to_string(static_cast<int>(c))); }

    std::string name;
    EventLog* log;
    std::function<void()> onUpdate;
    bool* deleted = nullptr;

private:
    static std::string Point(int px, int py) { return std::to_string(px) + "," + std::to_string(py); }
    void Write(const std::string& text)
    {
        if (log != nullptr)
            log->push_back(name + " " + text);
    }
};

// An application whose widget manager is the root of the tests' trees; the test's widgets are
// owned by the fixture and live longer than any tree they are put in.
class WidgetTreeTest : public ::testing::Test
{
protected:
    WidgetTreeTest() : manager(*app.widgetManager) { manager.Resize({0, 0, 800, 600}, {0, 0, 800, 600}); }

    RecordingWidget* Make(const std::string& name, int left, int top, int w, int h, int z = 0)
    {
        owned.push_back(std::make_unique<RecordingWidget>(name, &log, left, top, w, h, z));
        return owned.back().get();
    }
    // Made and put on top of its band in the parent.
    RecordingWidget* Add(Vesk::WidgetContainer& parent, const std::string& name, int left, int top, int w,
                         int h, int z = 0)
    {
        RecordingWidget* widget = Make(name, left, top, w, h, z);
        parent.AddWidget(widget);
        return widget;
    }

    // Declared first, destroyed last: the log and the widgets outlive the manager, which takes
    // the widgets out of its tree (and tells them) when it goes.
    EventLog log;
    std::vector<std::unique_ptr<RecordingWidget>> owned;
    Vesk::VeskAppBase app;
    Vesk::WidgetManager& manager;
};

} // namespace Testing

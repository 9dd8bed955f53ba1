// The root of the widget tree, made by the application with its own address: it runs the
// update passes of every fixed and fractional update and maps the drawing area.
#pragma once

#include "framework/widgets/Rect.h"
#include "framework/widgets/WidgetContainer.h"

namespace Vesk
{

class VeskAppBase;

class WidgetManager : public WidgetContainer
{
public:
    explicit WidgetManager(VeskAppBase* application);
    ~WidgetManager() override;

    // One update pass over the tree; answers the root's dirty flag.
    bool UpdateFrame();
    // One fractional update pass; answers the root's dirty flag.
    bool UpdateFrameF(float fraction);
    // The drawing area in application coordinates (destination) and in window-client
    // coordinates (source): the manager's size and the mouse mapping.
    void Resize(const Rect<int>& destination, const Rect<int>& source);

    VeskAppBase* application;
    Rect<int> mouseDestRect;
    Rect<int> mouseSourceRect;
    bool dirty = false;
};

} // namespace Vesk

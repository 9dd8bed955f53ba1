// The node of the widget tree: every widget and the widget manager are containers.
#pragma once

namespace Vesk
{

class WidgetContainer
{
public:
    WidgetContainer() = default;
    virtual ~WidgetContainer() = default;
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;
};

} // namespace Vesk

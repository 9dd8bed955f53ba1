// A widget of the tree. The application deletes widgets through this class (deferred deletion),
// so its destructor is virtual.
#pragma once

#include "framework/widgets/WidgetContainer.h"

namespace Vesk
{

class Widget : public WidgetContainer
{
public:
    Widget() = default;
    ~Widget() override = default;
};

} // namespace Vesk

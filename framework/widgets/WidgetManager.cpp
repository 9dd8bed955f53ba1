// The widget manager: the root of the widget tree.
#include "framework/widgets/WidgetManager.h"

namespace Vesk
{

WidgetManager::WidgetManager(VeskAppBase* app) : application(app) {}

WidgetManager::~WidgetManager() = default;

bool WidgetManager::UpdateFrame()
{
    return dirty;
}

bool WidgetManager::UpdateFrameF(float /*fraction*/)
{
    return dirty;
}

void WidgetManager::Resize(const Rect<int>& destination, const Rect<int>& source)
{
    mouseDestRect = destination;
    mouseSourceRect = source;
}

} // namespace Vesk

// Firing a control's handlers by a snapshot of their ids, so that a handler may change the list.
#include "game/ui/EventList.h"

#include <algorithm>

void EventList::Remove(const void* object)
{
    std::erase_if(mHandlers, [object](const Handler& handler) { return handler.object == object; });
}

void EventList::Clear()
{
    mHandlers.clear();
}

bool EventList::Fire(GUIObject* sender)
{
    std::shared_ptr<bool> alive = mAlive;
    std::vector<int> ids;
    ids.reserve(mHandlers.size());
    for (const Handler& handler : mHandlers)
        ids.push_back(handler.id);

    for (int id : ids)
    {
        auto found = std::find_if(mHandlers.begin(), mHandlers.end(),
                                  [id](const Handler& handler) { return handler.id == id; });
        if (found == mHandlers.end())
            continue;
        // The call is copied: the handler may remove itself, which destroys the stored one.
        std::function<void(GUIObject*)> call = found->call;
        call(sender);
        if (!*alive)
            return false;
    }
    return true;
}

// EventList: the handlers a control reports its clicks and changes to: object and member
// operation pairs, each taking the sender, called in the order in which they were appended.
//
// A handler may add or remove handlers of the list it is called from, and may even destroy the
// control that owns the list: a firing calls the handlers that were there when it started and
// are still there when their turn comes, and stops when the list itself is gone. Handlers added
// meanwhile are first called by the next firing. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

class GUIObject;

class EventList
{
public:
    EventList() = default;
    // A list that goes while it fires tells the firing to stop.
    ~EventList() { *mAlive = false; }
    EventList(const EventList&) = delete;
    EventList& operator=(const EventList&) = delete;

    // Appends the object's operation; the object is not owned and must stay until it is removed.
    template <class T> void Add(T* object, void (T::*operation)(GUIObject* sender))
    {
        mHandlers.push_back(
            {mNextId++, object, [object, operation](GUIObject* sender) { (object->*operation)(sender); }});
    }
    // Removes every handler of the object.
    void Remove(const void* object);
    void Clear();
    int Count() const { return static_cast<int>(mHandlers.size()); }

    // Calls every handler with the sender. False when the list was destroyed by a handler, so
    // that the caller, which owns it, touches nothing of itself any more.
    bool Fire(GUIObject* sender);

private:
    struct Handler
    {
        int id;
        const void* object;
        std::function<void(GUIObject*)> call;
    };

    std::vector<Handler> mHandlers;
    int mNextId = 0;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

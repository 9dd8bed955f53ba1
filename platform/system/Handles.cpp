// The process-wide table of the stand-ins' kernel handles.
#include "platform/system/Handles.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace Platform
{

namespace
{

// Handles are multiples of 4 like Windows', counted up from here and never reused, so a
// handle kept after its close can never reach a newer object.
constexpr std::uintptr_t kFirstHandle = 0x1000;
constexpr std::uintptr_t kHandleStep = 4;

struct HandleTable
{
    std::mutex mutex;
    std::uintptr_t next = kFirstHandle;
    std::unordered_map<std::uintptr_t, std::shared_ptr<HandleObject>> objects;
};

// Never destroyed: handles may be closed by other objects' destructors at exit.
HandleTable& Table()
{
    static HandleTable* table = new HandleTable;
    return *table;
}

} // namespace

HANDLE RegisterHandle(std::shared_ptr<HandleObject> object)
{
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    std::uintptr_t value = table.next;
    table.next += kHandleStep;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<HandleObject> LookupHandle(HANDLE handle)
{
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == table.objects.end() ? nullptr : it->second;
}

bool ReleaseHandle(HANDLE handle)
{
    std::shared_ptr<HandleObject> object;
    {
        HandleTable& table = Table();
        std::lock_guard lock(table.mutex);
        auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == table.objects.end())
            return false;
        object = std::move(it->second);
        table.objects.erase(it);
    }
    // The object may go here, outside the lock: its destructor may close other handles.
    return true;
}

} // namespace Platform

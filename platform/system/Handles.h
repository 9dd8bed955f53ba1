// The kernel handles of the stand-ins (open files, searches, mappings, ...): every kind is an
// object of our own kept in one process-wide table, so a handle is only ever a key and a stale
// or foreign handle is refused instead of dereferenced. CloseHandle (Files.h) drops the entry;
// the object goes when the last user of it lets it go.
#pragma once

#include "platform/system/WinTypes.h"

#include <memory>

namespace Platform
{

// Base of every object a handle can stand for.
class HandleObject
{
public:
    virtual ~HandleObject() = default;
};

// Enters an object in the table and gives its new handle (never null, never
// INVALID_HANDLE_VALUE, never reused in the life of the process).
HANDLE RegisterHandle(std::shared_ptr<HandleObject> object);
// The object of a handle; null for an unknown handle.
std::shared_ptr<HandleObject> LookupHandle(HANDLE handle);
// The object of a handle when it is of the kind T; null otherwise.
template <class T> std::shared_ptr<T> LookupHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}
// Removes a handle from the table; false when it was not there.
bool ReleaseHandle(HANDLE handle);

} // namespace Platform

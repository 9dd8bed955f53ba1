// Temporary stand-in for the file mappings until the platform's own lands; removed then.
#include "platform/Files.h"
#include "platform/Handles.h"
#include "platform/Memory.h"

#include <map>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <vector>

namespace Platform
{
namespace
{
// Backs file mappings in two ways: a mapping of INVALID_HANDLE_VALUE shares a zero-filled byte
// block kept in a table by name, and a mapping of a file keeps its native descriptor until a view
// is asked for, which then comes from mmap. CreateFileMappingA puts either kind behind a handle,
// and MapViewOfFile looks it up again from that handle. Views made by mmap are recorded with their
// length, because UnmapViewOfFile receives only the address and munmap needs both. One mutex
// guards the two tables.
struct TempMapping : HandleObject
{
    int fd = -1;
    std::size_t size = 0;
    std::shared_ptr<std::vector<unsigned char>> block;
};
std::mutex& Lock()
{
    static std::mutex* m = new std::mutex;
    return *m;
}
std::map<std::string, std::shared_ptr<std::vector<unsigned char>>>& Blocks()
{
    static auto* b = new std::map<std::string, std::shared_ptr<std::vector<unsigned char>>>;
    return *b;
}
std::map<const void*, std::size_t>& Views()
{
    static auto* v = new std::map<const void*, std::size_t>;
    return *v;
}
} // namespace

HANDLE CreateFileMappingA(HANDLE file, void*, DWORD, DWORD, DWORD sizeLow, const char* name)
{
    auto mapping = std::make_shared<TempMapping>();
    mapping->size = sizeLow;
    if (file == INVALID_HANDLE_VALUE)
    {
        std::lock_guard lock(Lock());
        auto& block = Blocks()[name ? name : ""];
        if (!block)
            block = std::make_shared<std::vector<unsigned char>>(sizeLow);
        mapping->block = block;
    }
    else
    {
        mapping->fd = NativeFileDescriptor(file);
        if (mapping->fd < 0)
            return nullptr;
    }
    return RegisterHandle(mapping);
}

void* MapViewOfFile(HANDLE handle, DWORD, DWORD, DWORD, std::size_t bytes)
{
    auto mapping = LookupHandleAs<TempMapping>(handle);
    if (!mapping)
        return nullptr;
    if (mapping->block)
        return mapping->block->data();
    std::size_t size = bytes ? bytes : mapping->size;
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, mapping->fd, 0);
    if (view == MAP_FAILED)
        return nullptr;
    std::lock_guard lock(Lock());
    Views()[view] = size;
    return view;
}

BOOL UnmapViewOfFile(const void* view)
{
    std::lock_guard lock(Lock());
    auto it = Views().find(view);
    // A shared block's view is not in this table, so unmapping it releases nothing and the bytes
    // stay for the block's other users.
    if (it != Views().end())
    {
        ::munmap(const_cast<void*>(view), it->second);
        Views().erase(it);
    }
    return TRUE;
}
} // namespace Platform

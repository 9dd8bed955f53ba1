// File mappings over mmap, and named shared memory as a table of memory files inside the process.
#include "platform/system/Memory.h"

#include "platform/files/Files.h"
#include "platform/system/Handles.h"

#include <cerrno>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{

namespace
{

// A mapping keeps a descriptor of its own (of the file, or of a memory file for a block), so
// it outlives the file handle it was made from, as on Windows.
class MappingObject : public HandleObject
{
public:
    // Takes ownership of the descriptor, which the destructor closes; a copy would close it a
    // second time, so copying is deleted.
    MappingObject(int fd, ULONGLONG size, bool writable) : fd(fd), size(size), writable(writable) {}
    ~MappingObject() override { ::close(fd); }
    MappingObject(const MappingObject&) = delete;
    MappingObject& operator=(const MappingObject&) = delete;

    const int fd;
    const ULONGLONG size;
    const bool writable;
};

struct View
{
    // What mmap returned and the whole length mapped, as munmap needs them; the address the caller
    // holds may lie further in.
    void* base = nullptr;
    std::size_t length = 0;
    std::shared_ptr<MappingObject> mapping; // keeps the mapping alive while the view is
};

struct Tables
{
    // Guards both maps below.
    std::mutex mutex;
    // Weak, so that a name alone never keeps a mapping alive.
    std::map<std::string, std::weak_ptr<MappingObject>> names;
    // Keyed by the address handed to the caller, not by the view's base.
    std::map<const void*, View> views;
};

// Never destroyed: views may be unmapped by other objects' destructors at exit.
Tables& TheTables()
{
    static Tables* tables = new Tables;
    return *tables;
}

std::size_t PageSize()
{
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

ULONGLONG RoundUpToPage(ULONGLONG size)
{
    ULONGLONG page = PageSize();
    // With 4096-byte pages, 4 gives 4099 / 4096 = 1 page, and 4096 stays 4096.
    return (size + page - 1) / page * page;
}

HANDLE FailWith(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

// The live mapping of a name; null when none (names of mappings that went are dropped here).
std::shared_ptr<MappingObject> Named(Tables& tables, const std::string& name)
{
    // The caller holds the tables' mutex, since an expired entry is erased here.
    auto it = tables.names.find(name);
    if (it == tables.names.end())
        return nullptr;
    std::shared_ptr<MappingObject> mapping = it->second.lock();
    if (!mapping)
        tables.names.erase(it);
    return mapping;
}

std::shared_ptr<MappingObject> NewBlock(ULONGLONG size)
{
    // The text is only a label: memory files of the same name stay separate, and our own table
    // tells blocks apart.
    int fd = ::memfd_create("hm-shared-block", MFD_CLOEXEC);
    if (fd < 0)
    {
        SetLastErrorFromErrno(errno);
        return nullptr;
    }
    ULONGLONG rounded = RoundUpToPage(size);
    // Growing the empty memory file is what fills the block with zeros.
    if (::ftruncate(fd, static_cast<off_t>(rounded)) != 0)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<MappingObject>(fd, rounded, true);
}

std::shared_ptr<MappingObject> NewFileMapping(HANDLE file, ULONGLONG size, bool writable)
{
    int fileFd = NativeFileDescriptor(file);
    if (fileFd < 0)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    int mode = ::fcntl(fileFd, F_GETFL);
    int accessMode = mode & O_ACCMODE;
    // An O_PATH descriptor cannot be read though its access bits may look like O_RDONLY, which is
    // 0. A failed fcntl gives -1, which has the O_PATH bit set and so is refused here too.
    bool readable = (mode & O_PATH) == 0 && (accessMode == O_RDONLY || accessMode == O_RDWR);
    // A shared mapping needs a descriptor open for reading even when it is to be written, so a
    // write-only file is refused as well.
    if (!readable || (writable && accessMode != O_RDWR))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    struct stat st;
    if (::fstat(fileFd, &st) != 0)
    {
        SetLastErrorFromErrno(errno);
        return nullptr;
    }
    ULONGLONG fileSize = static_cast<ULONGLONG>(st.st_size);
    if (size == 0)
        size = fileSize;
    if (size == 0)
    {
        SetLastError(ERROR_FILE_INVALID);
        return nullptr;
    }
    // Touching whole pages past a file's end raises SIGBUS, so the file must be as long as the
    // mapping: it is grown, or the request refused when read-only.
    if (size > fileSize)
    {
        if (!writable)
        {
            SetLastError(ERROR_FILE_INVALID);
            return nullptr;
        }
        if (::ftruncate(fileFd, static_cast<off_t>(size)) != 0)
        {
            SetLastErrorFromErrno(errno);
            return nullptr;
        }
    }
    // The duplicate belongs to the mapping; the file handle keeps its own descriptor.
    int fd = ::fcntl(fileFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
    {
        SetLastErrorFromErrno(errno);
        return nullptr;
    }
    return std::make_shared<MappingObject>(fd, size, writable);
}

} // namespace

HANDLE CreateFileMappingA(HANDLE file, void*, DWORD protect, DWORD sizeHigh, DWORD sizeLow, const char* name)
{
    constexpr DWORD kPageProtectionMask = 0xFF; // the SEC_ flags above it change nothing here
    DWORD protection = protect & kPageProtectionMask;
    if (protection != PAGE_READONLY && protection != PAGE_READWRITE)
        return FailWith(ERROR_INVALID_PARAMETER);
    bool writable = protection == PAGE_READWRITE;
    ULONGLONG size = (static_cast<ULONGLONG>(sizeHigh) << 32) | sizeLow;
    bool block = file == INVALID_HANDLE_VALUE;
    if (block && size == 0)
        return FailWith(ERROR_INVALID_PARAMETER);

    Tables& tables = TheTables();
    // Held from the lookup until the name is entered, so that two threads creating the same name
    // cannot each make a mapping.
    std::unique_lock lock(tables.mutex);
    std::string key = name ? name : "";
    if (!key.empty())
    {
        // The file, size and protection asked for are not applied to a mapping found by name; it
        // stays as it was first made.
        if (std::shared_ptr<MappingObject> existing = Named(tables, key))
        {
            lock.unlock();
            HANDLE handle = RegisterHandle(existing);
            SetLastError(ERROR_ALREADY_EXISTS);
            return handle;
        }
    }
    std::shared_ptr<MappingObject> mapping = block ? NewBlock(size) : NewFileMapping(file, size, writable);
    // The helper that failed has already set the last error.
    if (!mapping)
        return nullptr;
    if (!key.empty())
        tables.names[key] = mapping;
    lock.unlock();
    HANDLE handle = RegisterHandle(mapping);
    SetLastError(ERROR_SUCCESS);
    return handle;
}

HANDLE OpenFileMappingA(DWORD access, BOOL, const char* name)
{
    if (!name || !*name)
        return FailWith(ERROR_INVALID_PARAMETER);
    Tables& tables = TheTables();
    std::unique_lock lock(tables.mutex);
    std::shared_ptr<MappingObject> mapping = Named(tables, name);
    lock.unlock();
    if (!mapping)
        return FailWith(ERROR_FILE_NOT_FOUND);
    // FILE_MAP_ALL_ACCESS (0x000F001F) contains the write bit 0x0002, so it too is refused on a
    // read-only mapping.
    if ((access & FILE_MAP_WRITE) && !mapping->writable)
        return FailWith(ERROR_ACCESS_DENIED);
    return RegisterHandle(mapping);
}

void* MapViewOfFile(HANDLE handle, DWORD access, DWORD offsetHigh, DWORD offsetLow, std::size_t bytes)
{
    // This reference keeps the descriptor open until the view is entered, even if another thread
    // closes the handle meanwhile.
    std::shared_ptr<MappingObject> mapping = LookupHandleAs<MappingObject>(handle);
    if (!mapping)
        return FailWith(ERROR_INVALID_HANDLE);
    bool write = (access & FILE_MAP_WRITE) != 0;
    if (write && !mapping->writable)
        return FailWith(ERROR_ACCESS_DENIED);
    ULONGLONG offset = (static_cast<ULONGLONG>(offsetHigh) << 32) | offsetLow;
    if (offset >= mapping->size)
        return FailWith(ERROR_INVALID_PARAMETER);
    ULONGLONG length = bytes ? bytes : mapping->size - offset;
    // The offset is below the size by now, so the subtraction cannot wrap; adding offset and
    // length instead could overflow.
    if (length > mapping->size - offset)
        return FailWith(ERROR_INVALID_PARAMETER);

    // The system maps from page boundaries; the view starts inside the first page.
    ULONGLONG start = offset / PageSize() * PageSize();
    // With 4096-byte pages, offset 5000 and 100 bytes give start 4096, lead 904 and 1004 bytes
    // mapped; the caller gets base + 904.
    std::size_t lead = static_cast<std::size_t>(offset - start);
    std::size_t mapped = static_cast<std::size_t>(length) + lead;
    int protection = PROT_READ | (write ? PROT_WRITE : 0);
    void* base = ::mmap(nullptr, mapped, protection, MAP_SHARED, mapping->fd, static_cast<off_t>(start));
    if (base == MAP_FAILED)
        return FailWith(ErrorFromErrno(errno));
    void* view = static_cast<char*>(base) + lead;

    Tables& tables = TheTables();
    std::lock_guard lock(tables.mutex);
    tables.views[view] = View{base, mapped, std::move(mapping)};
    return view;
}

BOOL UnmapViewOfFile(const void* view)
{
    // Declared outside the locked block, so that unmapping and the possible end of the mapping
    // happen after the mutex is released.
    View found;
    {
        Tables& tables = TheTables();
        std::lock_guard lock(tables.mutex);
        auto it = tables.views.find(view);
        if (it == tables.views.end())
        {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        found = std::move(it->second);
        // The entry must go before munmap: once the range is free, another thread's mmap may get
        // the same address and enter its own view under it, which a later erase would remove.
        tables.views.erase(it);
    }
    ::munmap(found.base, found.length);
    return TRUE; // the mapping goes with 'found' when this was its last user
}

// The limit applies to the creation of arenas, hence the call before other threads start; the
// price is that threads may wait for each other at the one arena's lock.
void ShareOneHeapAmongThreads()
{
    ::mallopt(M_ARENA_MAX, 1);
}

// The argument 0 is the padding to leave at the top of the main arena: none beyond what the
// allocator itself needs.
void ReleaseFreeHeapMemory()
{
    // Every free block's whole pages, in every arena, and the main arena's end.
    ::malloc_trim(0);
}

} // namespace Platform

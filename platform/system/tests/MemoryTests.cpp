// File mappings (a view reads and writes the file's bytes) and named blocks inside the process
// (two creates share one block that lives while a handle or view is open).
#include "platform/files/Files.h"
#include "platform/system/Memory.h"
#include "platform/system/Threads.h"

#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using namespace Platform;

// Exercises file mappings, in-process blocks and the release of freed heap memory. The mapping
// tests follow one path: open or name the source, create a mapping, map views, then unmap and
// close, in varied orders to show that handles and views each keep the memory alive. Failures are
// checked by the null or false result together with the last error. The heap test stands apart: it
// frees blocks on a second thread and uses InnerPages to count the pages still in memory before
// and after the release.
HANDLE OpenForMapping(const std::string& path, DWORD access)
{
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST(FileMapping, ViewReadsTheFilesBytes)
{
    Testing::TempFolder temp;
    std::string bytes = "0123456789abcdef";
    temp.Write("archive.pak", bytes);
    // The name differs in case from the file written above, so the open also relies on lookup that
    // ignores case.
    HANDLE file = OpenForMapping(temp.Str() + "Archive.PAK", GENERIC_READ);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD size = GetFileSize(file, nullptr);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, size, nullptr);
    ASSERT_NE(mapping, nullptr);
    // The mapping keeps the file: the handle may go first.
    CloseHandle(file);
    const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(view, size), bytes);
    // Size 0 maps from the offset to the end, here 16 - 10 = 6 bytes. Offset 10 is not on a page
    // boundary, so the service has to accept offsets that mmap itself would refuse.
    const char* tail = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 10, 0));
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(std::string(tail, 6), "abcdef");

    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0), nullptr); // a read-only mapping
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // 10 + 7 = 17, one byte more than the file holds.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 10, 7), nullptr); // past the end
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_TRUE(UnmapViewOfFile(tail));
    // The address stopped being a view with the first unmap, so a second one must be refused.
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
    EXPECT_TRUE(CloseHandle(mapping));
}

TEST(FileMapping, ReadWriteMappingWritesThrough)
{
    Testing::TempFolder temp;
    temp.Write("data.bin", "abcd");
    HANDLE file = OpenForMapping(temp.Str() + "data.bin", GENERIC_READ | GENERIC_WRITE);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 8, nullptr); // grows the file
    ASSERT_NE(mapping, nullptr);
    char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // Bytes 4 to 7 lie past the file's first end, so this write shows both that the file grew and
    // that the view reaches it.
    std::memcpy(view + 4, "WXYZ", 4);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    CloseHandle(file);
    EXPECT_EQ(Testing::TempFolder::Read(temp.Path() / "data.bin"), "abcdWXYZ");
}

TEST(FileMapping, RefusedMappings)
{
    Testing::TempFolder temp;
    temp.Write("empty.bin", "");
    temp.Write("small.bin", "ab");
    HANDLE empty = OpenForMapping(temp.Str() + "empty.bin", GENERIC_READ);
    HANDLE small = OpenForMapping(temp.Str() + "small.bin", GENERIC_READ);
    ASSERT_NE(empty, INVALID_HANDLE_VALUE);
    ASSERT_NE(small, INVALID_HANDLE_VALUE);
    // A valid address that was never given out as a handle.
    int notAHandle = 0;

    struct Case
    {
        // Names the row in a failure message, as the rows share the same two checks.
        const char* what;
        HANDLE file;
        DWORD protect;
        // For a file, 0 stands for the file's own size; a block has no file to take a size from,
        // so 0 is refused there.
        DWORD size;
        DWORD error;
    };
    const Case cases[] = {
        {"an empty file", empty, PAGE_READONLY, 0, ERROR_FILE_INVALID},
        {"read-only, larger than the file", small, PAGE_READONLY, 3, ERROR_FILE_INVALID},
        {"writable view of a read-only handle", small, PAGE_READWRITE, 0, ERROR_ACCESS_DENIED},
        {"not a file handle", &notAHandle, PAGE_READONLY, 0, ERROR_INVALID_HANDLE},
        {"unknown protection", small, 0x40, 0, ERROR_INVALID_PARAMETER},
        {"a block without size", INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CreateFileMappingA(c.file, nullptr, c.protect, 0, c.size, nullptr), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    CloseHandle(empty);
    CloseHandle(small);
}

TEST(NamedBlock, TwoCreatesShareOneZeroFilledBlock)
{
    const std::string name = "gPakInterfaceP_" + std::to_string(GetCurrentProcessId());
    HANDLE first = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, name.c_str());
    ASSERT_NE(first, nullptr);
    // A successful create sets the last error too; that is how a caller tells a new block from a
    // shared one.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // Four bytes are asked for, but the slot holds a pointer, eight bytes on a 64-bit system, so
    // the block must have room beyond the requested size.
    auto* slot = static_cast<void**>(MapViewOfFile(first, FILE_MAP_ALL_ACCESS, 0, 0, 4));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, nullptr); // zero-filled, and wide enough for a pointer
    int published = 0;
    *slot = &published;

    HANDLE second = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, name.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_NE(second, first);
    auto* other = static_cast<void**>(MapViewOfFile(second, FILE_MAP_ALL_ACCESS, 0, 0, 4));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(static_cast<void*>(other), static_cast<void*>(slot)); // a view of its own
    EXPECT_EQ(*other, &published);                                  // of the same bytes

    HANDLE opened = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, (name + "x").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "GPAKINTERFACEP_0"), nullptr); // names are exact

    // Alive while a view is open, even with every handle closed.
    CloseHandle(first);
    CloseHandle(second);
    CloseHandle(opened);
    // Leaves the second view as the only thing that holds the block.
    UnmapViewOfFile(slot);
    // The name must still be found with no handle open. This handle is closed at once, so that the
    // remaining view alone holds the block again.
    HANDLE again = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
    ASSERT_NE(again, nullptr);
    CloseHandle(again);
    EXPECT_EQ(*other, &published);
    UnmapViewOfFile(other);

    // Gone with the last view: a new create makes a fresh block.
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
    // The same name now reports success instead of ERROR_ALREADY_EXISTS, and the pointer stored
    // earlier must not show up in the new block.
    HANDLE fresh = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, name.c_str());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    auto* zero = static_cast<void**>(MapViewOfFile(fresh, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(*zero, nullptr);
    UnmapViewOfFile(zero);
    CloseHandle(fresh);
}

TEST(NamedBlock, UnnamedBlocksAreSeparate)
{
    HANDLE a = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, nullptr);
    HANDLE b = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    auto* viewA = static_cast<std::uint8_t*>(MapViewOfFile(a, FILE_MAP_WRITE, 0, 0, 16));
    auto* viewB = static_cast<std::uint8_t*>(MapViewOfFile(b, FILE_MAP_WRITE, 0, 0, 16));
    ASSERT_NE(viewA, nullptr);
    ASSERT_NE(viewB, nullptr);
    viewA[0] = 7;
    // Had the two blocks shared memory, the 7 written through the first view would show here.
    EXPECT_EQ(viewB[0], 0);
    UnmapViewOfFile(viewA);
    UnmapViewOfFile(viewB);
    CloseHandle(a);
    CloseHandle(b);
    // The handle's old value is used after its close; no handle is created in between that could
    // have taken the same value.
    EXPECT_EQ(MapViewOfFile(a, FILE_MAP_READ, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// The whole pages inside a block, and how many of them are in memory.
struct InnerPages
{
    explicit InnerPages(const char* block, std::size_t size)
    {
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        // Moves to the next page boundary even when the block starts on one, because the edge
        // pages may also hold allocator records or neighbouring blocks.
        first = (at + page) / page * page;
        // The end is likewise pulled in by at least a page. With 4096-byte pages, a 65536-byte
        // block at 0x10010 has inner pages from 0x11000 to 0x1F000, which makes 14. A block too
        // small for an inner page gives 0 instead of a wrapped difference.
        count =
            (at + size - page) / page * page > first ? ((at + size - page) / page * page - first) / page : 0;
    }
    std::size_t Resident() const
    {
        std::vector<unsigned char> in(count);
        // mincore needs a page-aligned start, which first is. It fails when part of the range is
        // no longer mapped, and such a block counts as having left memory.
        if (count == 0 ||
            mincore(reinterpret_cast<void*>(first), count * sysconf(_SC_PAGESIZE), in.data()) != 0)
            return 0;
        std::size_t resident = 0;
        // Only the lowest bit of each entry tells whether the page is resident.
        for (unsigned char flags : in)
            resident += flags & 1;
        return resident;
    }
    std::uintptr_t first = 0;
    std::size_t count = 0;
};

TEST(FreeHeapMemory, BlocksFreedOnAThreadLeaveMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps a heap of its own";
#else
    // Each block below the size malloc maps by itself, and with a small live block after it, so
    // that no freed block joins the free end of the heap, which free() gives back on its own.
    constexpr std::size_t kBlock = 64 * 1024;
    constexpr int kBlocks = 16;
    std::vector<char*> blocks(kBlocks);
    std::vector<char*> fences(kBlocks);
    // With glibc a second thread usually allocates from an arena other than the main one, so the
    // release has to reach beyond the main heap.
    std::thread worker([&] {
        for (int i = 0; i < kBlocks; ++i)
        {
            blocks[i] = static_cast<char*>(std::malloc(kBlock));
            // Touches every page; pages never written might not be in memory and the count before
            // the release would fall short.
            std::memset(blocks[i], 1, kBlock);
            fences[i] = static_cast<char*>(std::malloc(16));
        }
        for (char* block : blocks)
            std::free(block);
    });
    worker.join();
    std::vector<InnerPages> freed;
    std::size_t pages = 0;
    std::size_t before = 0;
    for (char* block : blocks)
    {
        // The blocks are freed already: their addresses serve only as numbers for the page query
        // and are not read through.
        freed.emplace_back(block, kBlock);
        pages += freed.back().count;
        before += freed.back().Resident();
    }
    // With pages as large as a block there would be no inner pages, and the checks below would
    // pass without testing anything.
    ASSERT_GT(pages, 0u);
    // The pages must still be resident here, or finding none after the release would prove nothing
    // about it.
    EXPECT_EQ(before, pages) << "free() kept the freed blocks' pages";

    ReleaseFreeHeapMemory();
    std::size_t after = 0;
    for (const InnerPages& block : freed)
        after += block.Resident();
    EXPECT_EQ(after, 0u) << "of " << pages << " pages";
    // Freed last, so that the fences still separate the freed blocks while the release runs.
    for (char* fence : fences)
        std::free(fence);
#endif
}

} // namespace

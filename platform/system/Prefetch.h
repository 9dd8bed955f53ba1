// A hint that brings memory into the processor's caches ahead of its use, for loops whose next
// addresses the hardware's own prefetch cannot foresee (each row of a rectangle inside a larger
// picture starts a stream of its own). A hint never faults and changes no result.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Platform
{

inline constexpr std::uintptr_t kCacheLineBytes = 64;

// Every cache line that holds a byte of [p, p + size), fetched to be written.
inline void PrefetchForWrite(const void* p, std::size_t size)
{
    std::uintptr_t first = reinterpret_cast<std::uintptr_t>(p) & ~(kCacheLineBytes - 1);
    std::uintptr_t end = reinterpret_cast<std::uintptr_t>(p) + size;
    for (std::uintptr_t line = first; line < end; line += kCacheLineBytes)
        __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
}

} // namespace Platform

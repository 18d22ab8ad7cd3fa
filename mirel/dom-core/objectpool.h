// The memory of the small objects that a page is made of: its nodes, strings, style rules and renderers. A page that
// is left frees hundreds of thousands of them at once; the system's allocator merges each freed block with its
// neighbours and sorts the lot again at the next allocation, which costs more than building the page did. Here the
// objects of a size share blocks of memory: a freed object goes back to its block, and a block that has emptied is
// kept for the next page. The memory stays with the process. Pooled classes need no more than the usual alignment.
#pragma once

#include <cstddef>
#include <new>

// Under a sanitizer the pooled classes take their memory from the system, which then sees each use after a free.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define WAND_POOL_BYPASSED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define WAND_POOL_BYPASSED 1
#endif
#endif

namespace DOM::ObjectPool {

// Whether the pooled classes use the pool.
#ifdef WAND_POOL_BYPASSED
constexpr bool enabled = false;
#else
constexpr bool enabled = true;
#endif
// Blocks of this size or less come from the pool; larger ones from the system.
constexpr std::size_t largestPooled = 512;

void* allocate(std::size_t size);
void release(void* object, std::size_t size) noexcept;

// What the pooled classes call.
inline void* allocateObject(std::size_t size)
{
    return enabled ? allocate(size) : ::operator new(size);
}

inline void releaseObject(void* object, std::size_t size) noexcept
{
    if (enabled)
        release(object, size);
    else
        ::operator delete(object);
}

} // namespace DOM::ObjectPool

// For the class that it appears in and all that derive from it. Their destructors must be virtual, so that a delete
// hands back the size of what is deleted.
#define WAND_POOLED_OBJECT                                                                                             \
    static void* operator new(std::size_t size)                                                                        \
    {                                                                                                                  \
        return DOM::ObjectPool::allocateObject(size);                                                                  \
    }                                                                                                                  \
    static void operator delete(void* object, std::size_t size) noexcept                                               \
    {                                                                                                                  \
        DOM::ObjectPool::releaseObject(object, size);                                                                  \
    }                                                                                                                  \
    static void* operator new(std::size_t, void* place) noexcept                                                       \
    {                                                                                                                  \
        return place;                                                                                                  \
    }                                                                                                                  \
    static void operator delete(void*, void*) noexcept {}

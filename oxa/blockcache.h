// Keeps small blocks of memory for reuse. A sweep frees thousands at once and the script asks for the same sizes
// straight afterwards, which is the general allocator's worst case.
#pragma once

#include <array>
#include <cstddef>
#include <new>

#include <QtGlobal>

namespace Oxa {

class BlockCache {
public:
    static void* allocate(size_t size)
    {
        if (!isCached(size) || !listFor(size))
            return ::operator new(size);
        Block* block = listFor(size);
        listFor(size) = block->next;
        s_bytes -= size;
        return block;
    }

    static void release(void* memory, size_t size)
    {
        if (!isCached(size) || s_bytes + size > maxBytes) {
            ::operator delete(memory);
            return;
        }
        listFor(size) = new (memory) Block { listFor(size) };
        s_bytes += size;
    }

private:
    struct Block {
        Block* next;
    };

#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
    static constexpr size_t maxBytes = 0; // The sanitizer must see every block die.
#else
    static constexpr size_t maxBytes = size_t(8) << 20;
#endif
    static constexpr size_t maxSize = 256;

    static bool isCached(size_t size)
    {
        return size > 0 && size <= maxSize && size % sizeof(Block) == 0;
    }
    static Block*& listFor(size_t size)
    {
        return s_lists[size / sizeof(Block) - 1];
    }

    static inline std::array<Block*, maxSize / sizeof(Block)> s_lists {};
    static inline size_t s_bytes = 0;
};

// For the containers inside collected objects.
template<typename T>
struct CachingAllocator {
    using value_type = T;

    CachingAllocator() = default;
    template<typename U>
    CachingAllocator(const CachingAllocator<U>&)
    {
    }

    T* allocate(size_t count) { return static_cast<T*>(BlockCache::allocate(count * sizeof(T))); }
    void deallocate(T* memory, size_t count) { BlockCache::release(memory, count * sizeof(T)); }
    bool operator==(const CachingAllocator&) const = default;
};

} // namespace Oxa

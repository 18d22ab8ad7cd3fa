#include "mirel/dom-core/objectpool.h"

#include <array>
#include <cstdint>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace DOM::ObjectPool {
namespace {

constexpr std::size_t granule = alignof(std::max_align_t);
constexpr std::size_t classCount = largestPooled / granule;
// Aligned to its size, so that the block of an object is found from its address.
constexpr std::size_t blockSize = 16 * 1024;
// Blocks are cut from regions of this size, mapped whole, in huge pages where the system has them: first touching the
// memory of a page, 4 KB at a go, costs as much as building the objects in it.
constexpr std::size_t regionSize = 2 * 1024 * 1024;

struct FreeObject {
    FreeObject* next;
};

// Objects of one size class. A block that has emptied leaves its class, so that the next page is built from whole
// blocks, in the order of their addresses, rather than from the gaps that the last one left all over its memory.
struct Block {
    char* end() { return reinterpret_cast<char*>(this) + blockSize; }

    Block* previous = nullptr; // in the list of its class's blocks with room, or of the spared ones
    Block* next = nullptr;
    FreeObject* free = nullptr;
    char* unused = nullptr; // from here to the end, never handed out
    uint32_t live = 0;
    uint32_t sizeClass = 0;
    bool listed = false;
};

constexpr std::size_t headerSize = (sizeof(Block) + granule - 1) / granule * granule;

struct SizeClass {
    Block* current = nullptr; // where objects come from
    Block* withRoom = nullptr; // the others that have freed objects
};

// A thread frees only what it has made, as documents and their renderers stay on the GUI thread.
struct Pool {
    std::array<SizeClass, classCount> classes {};
    Block* spared = nullptr;
    char* regionNext = nullptr; // blocks never used yet
    char* regionEnd = nullptr;
};

thread_local Pool pool;

constexpr std::size_t classOf(std::size_t size)
{
    return size == 0 ? 0 : (size - 1) / granule;
}

Block* blockOf(void* object)
{
    return reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(object) & ~std::uintptr_t(blockSize - 1));
}

void addWithRoom(SizeClass& sizeClass, Block* block)
{
    block->previous = nullptr;
    block->next = sizeClass.withRoom;
    if (sizeClass.withRoom)
        sizeClass.withRoom->previous = block;
    sizeClass.withRoom = block;
    block->listed = true;
}

void removeWithRoom(SizeClass& sizeClass, Block* block)
{
    if (!block->listed)
        return;
    (block->previous ? block->previous->next : sizeClass.withRoom) = block->next;
    if (block->next)
        block->next->previous = block->previous;
    block->listed = false;
}

// A region aligned to its size, mapped with room to spare and trimmed. Its blocks are taken in order.
void mapRegion()
{
    const std::size_t length = 2 * regionSize;
    void* mapped = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + regionSize - 1) & ~std::uintptr_t(regionSize - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const std::uintptr_t end = aligned + regionSize; end < start + length)
        ::munmap(reinterpret_cast<void*>(end), start + length - end);
    ::madvise(reinterpret_cast<void*>(aligned), regionSize, MADV_HUGEPAGE);
    pool.regionNext = reinterpret_cast<char*>(aligned);
    pool.regionEnd = pool.regionNext + regionSize;
}

Block* newBlock(std::size_t sizeClass)
{
    void* memory = pool.spared;
    if (memory) {
        pool.spared = pool.spared->next;
    } else {
        if (pool.regionNext == pool.regionEnd)
            mapRegion();
        memory = std::exchange(pool.regionNext, pool.regionNext + blockSize);
    }
    auto* block = new (memory) Block;
    block->sizeClass = static_cast<uint32_t>(sizeClass);
    block->unused = static_cast<char*>(memory) + headerSize;
    return block;
}

// An empty block stays mapped for the next page, which is built in the blocks that the last one left, in order.
void retire(Block* block)
{
    block->next = pool.spared;
    pool.spared = block;
}

} // namespace

void* allocate(std::size_t size)
{
    if (size > largestPooled)
        return ::operator new(size);
    const std::size_t index = classOf(size);
    const std::size_t rounded = (index + 1) * granule;
    SizeClass& sizeClass = pool.classes[index];
    Block* block = sizeClass.current;
    if (!block || (!block->free && static_cast<std::size_t>(block->end() - block->unused) < rounded)) {
        block = sizeClass.withRoom;
        if (block)
            removeWithRoom(sizeClass, block);
        else
            block = newBlock(index);
        sizeClass.current = block;
    }
    void* object;
    if (FreeObject* freed = block->free) {
        block->free = freed->next;
        object = freed;
    } else {
        object = block->unused;
        block->unused += rounded;
    }
    ++block->live;
    return object;
}

void release(void* object, std::size_t size) noexcept
{
    if (!object)
        return;
    if (size > largestPooled)
        return ::operator delete(object);
    Block* block = blockOf(object);
    SizeClass& sizeClass = pool.classes[block->sizeClass];
    auto* freed = static_cast<FreeObject*>(object);
    freed->next = block->free;
    block->free = freed;
    if (--block->live == 0 && block == sizeClass.current) {
        // Handed out again from its start.
        block->free = nullptr;
        block->unused = reinterpret_cast<char*>(block) + headerSize;
        return;
    }
    if (block == sizeClass.current)
        return;
    if (block->live == 0) {
        removeWithRoom(sizeClass, block);
        retire(block);
    } else if (!block->listed) {
        addWithRoom(sizeClass, block);
    }
}

} // namespace DOM::ObjectPool

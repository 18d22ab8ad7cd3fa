#include "mirel/dom-core/objectpool.h"

#include <array>
#include <new>
#include <utility>

namespace DOM::ObjectPool {
namespace {

constexpr std::size_t granule = alignof(std::max_align_t);
constexpr std::size_t classCount = largestPooled / granule;
constexpr std::size_t blockSize = 256 * 1024;

struct FreeObject {
    FreeObject* next;
};

// Blocks are never given back, so an object freed on another thread than the one that made it only moves to that
// thread's list.
struct Pool {
    std::array<FreeObject*, classCount> free {};
    char* next = nullptr;
    char* end = nullptr;
};

thread_local Pool pool;

constexpr std::size_t classOf(std::size_t size)
{
    return size == 0 ? 0 : (size - 1) / granule;
}

} // namespace

void* allocate(std::size_t size)
{
    if (enabled && size <= largestPooled) {
        const std::size_t index = classOf(size);
        if (FreeObject* object = pool.free[index]) {
            pool.free[index] = object->next;
            return object;
        }
        const std::size_t rounded = (index + 1) * granule;
        if (static_cast<std::size_t>(pool.end - pool.next) < rounded) {
            pool.next = static_cast<char*>(::operator new(blockSize));
            pool.end = pool.next + blockSize;
        }
        return std::exchange(pool.next, pool.next + rounded);
    }
    return ::operator new(size);
}

void release(void* object, std::size_t size) noexcept
{
    if (!object)
        return;
    if (enabled && size <= largestPooled) {
        const std::size_t index = classOf(size);
        auto* freed = static_cast<FreeObject*>(object);
        freed->next = pool.free[index];
        pool.free[index] = freed;
        return;
    }
    ::operator delete(object, size);
}

} // namespace DOM::ObjectPool

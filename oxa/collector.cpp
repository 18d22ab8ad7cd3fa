#include "oxa/collector.h"

#include "oxa/blockcache.h"
#include "oxa/context.h"
#include "oxa/heldbytes.h"
#include "oxa/runtime.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QScopedValueRollback>

namespace Oxa {

namespace {

constexpr size_t minGrowth = size_t(1) << 20;
constexpr size_t largeAllocation = size_t(1) << 16;
constexpr size_t bytesPerCell = 128; // A typical object, with its first properties.

struct Heap {
    std::vector<Cell*> cells;
    std::vector<const Cell*> toScan;
    std::vector<void (*)()> rootMarkers;
};

// Never destroyed, so that a handle in a static variable stays valid to the end.
Heap& heap()
{
    static Heap* const instance = new Heap;
    return *instance;
}

size_t s_objectLimit = Collector::maxObjects;
size_t s_byteLimit = Collector::maxBytes;
size_t s_cellBytes = 0;
size_t s_threshold = minGrowth;
size_t s_survivors = 0; // Of the last collection.
bool s_isCollecting = false;
bool s_collectsAtEveryStatement = false;

size_t heapBytes()
{
    return s_cellBytes + UString::bytesInUse() + HeldBytes::total();
}

} // namespace

void* Cell::operator new(size_t size)
{
    s_cellBytes += bytesPerCell;
    return BlockCache::allocate(size);
}

void Cell::operator delete(void* memory, size_t size)
{
    BlockCache::release(memory, size);
}

Cell::Cell()
{
    heap().cells.push_back(this);
}

Cell::~Cell()
{
    // Outside a collection, this is a constructor that has thrown.
    if (!s_isCollecting)
        std::erase(heap().cells, this);
}

void Collector::collect()
{
    // The destructor of a host object can clear an interpreter.
    if (s_isCollecting)
        return;
    const QScopedValueRollback collecting(s_isCollecting, true);

    s_cellBytes = 0;
    markRoots();
    for (std::vector<const Cell*>& toScan = heap().toScan; !toScan.empty();) {
        const Cell* cell = toScan.back();
        toScan.pop_back();
        cell->mark();
    }
    sweep();

    s_survivors = objectCount();
    s_cellBytes += objectCount() * bytesPerCell;
    s_threshold = std::min(heapBytes() + std::max(heapBytes(), minGrowth), s_byteLimit);
}

void Collector::markRoots()
{
    for (const Cell* cell : heap().cells) {
        if (cell->m_pins)
            mark(cell);
    }
    mark(Runtime::exception().value);
    Context::markAll();
    for (const auto marker : heap().rootMarkers)
        marker();
}

void Collector::sweep()
{
    // Destructors run last, when the list is in order again.
    std::vector<Cell*> dead;
    std::erase_if(heap().cells, [&](Cell* cell) {
        if (std::exchange(cell->m_marked, false))
            return false;
        dead.push_back(cell);
        return true;
    });
    for (Cell* cell : dead)
        delete cell;
}

bool Collector::isDue()
{
    // Only a collection tells whether too many objects live. Once one has found too many, the script that it stopped
    // may go on, and free what it holds, until the heap has grown as far again as it may.
    const bool mayBeFull = objectCount() >= s_objectLimit && s_survivors < s_objectLimit;
    return heapBytes() > s_threshold || mayBeFull || s_collectsAtEveryStatement;
}

bool Collector::isExhausted()
{
    return heapBytes() > s_byteLimit;
}

void Collector::collectForScript()
{
    collect();
    if (objectCount() >= s_objectLimit)
        Runtime::raiseOutOfMemory();
}

void Collector::mark(const Cell* cell)
{
    if (cell && !std::exchange(cell->m_marked, true))
        heap().toScan.push_back(cell);
}

void Collector::mark(Value value)
{
    mark(value.cell());
}

void Collector::countLiveBytes(size_t bytes)
{
    s_cellBytes += bytes;
}

bool Collector::hasRoomFor(size_t bytes)
{
    // Small requests pass, not least those for the error itself; the next checkpoint sees their sum.
    if (bytes < largeAllocation)
        return true;
    Runtime::requestCheckpoint();
    if (heapBytes() + bytes <= s_byteLimit)
        return true;
    Runtime::raiseOutOfMemory();
    return false;
}

bool Collector::admit(size_t bytes)
{
    if (!hasRoomFor(bytes))
        return false;
    s_cellBytes += bytes;
    return true;
}

void Collector::addRootMarker(void (*marker)())
{
    heap().rootMarkers.push_back(marker);
}

size_t Collector::objectCount()
{
    return heap().cells.size();
}

void Collector::setCollectsAtEveryStatement(bool enabled)
{
    s_collectsAtEveryStatement = enabled;
    Runtime::requestCheckpoint();
}

void Collector::setLimits(size_t objects, size_t bytes)
{
    s_objectLimit = objects;
    s_byteLimit = bytes;
}

} // namespace Oxa

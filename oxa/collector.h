// The mark-and-sweep collector, and the base of everything that it owns.
//
// A collection happens only between two statements and in OxaScript::clear(). The rules for native code follow:
//  - Outside the heap, hold a value in an OxaO or a List. These pin what they hold.
//  - A bare Value or Imp* is good only until script can run: a call, a conversion of an object, a property access on a
//    host object, an event or a dialog.
//  - Inside a collected object, hold a Value or a pointer, and report it in mark(). A pin there would keep cycles
//  alive.
//  - A destructor must not touch other collected objects through bare fields, nor run script.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QtGlobal>

namespace Oxa {

class Value;

// Made with plain `new`, and deleted only by the collector.
class Cell {
public:
    Q_DISABLE_COPY_MOVE(Cell)

    static void* operator new(size_t size);
    static void operator delete(void* memory, size_t size);

    // Passes everything that this cell refers to to Collector::mark(). An override calls its base.
    virtual void mark() const {}

    void pin() const { ++m_pins; }
    void unpin() const { --m_pins; }

protected:
    Cell();
    virtual ~Cell();

private:
    friend class Collector;

    mutable uint32_t m_pins = 0;
    mutable bool m_marked = false;
};

class Collector {
public:
    static constexpr size_t maxObjects = 500'000;
    static constexpr size_t maxBytes = size_t(2) << 30;

    static void collect();
    static bool isDue();
    static bool isExhausted();
    // Collects, and raises "Out of memory" when too much has survived.
    static void collectForScript();

    static void mark(const Cell* cell);
    static void mark(Value value);
    // For mark(): memory that the cell owns beside itself.
    static void countLiveBytes(size_t bytes);

    // Asked before memory is taken for a script. When it is too much, these raise "Out of memory" and give false.
    static bool hasRoomFor(size_t bytes);
    static bool admit(size_t bytes); // Also counts it towards the next collection.

    // The marker is called in every collection, and passes further roots to mark().
    static void addRootMarker(void (*marker)());

    static size_t objectCount();
    // For tests, which so find missing pins at once.
    static void setCollectsAtEveryStatement(bool enabled);
    // For tests, which so fill the heap quickly.
    static void setLimits(size_t objects, size_t bytes);

private:
    static void markRoots();
    static void sweep();
};

} // namespace Oxa

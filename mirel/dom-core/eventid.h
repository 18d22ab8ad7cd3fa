// The event types that the engine knows by number, and their DOM type names.
#pragma once

#include <cstdint>

// One row for each named type: the enumerator and the type name.
#define MIREL_EVENT_TYPES(ROW)                                                                                         \
    ROW(DOMFocusIn, "DOMFocusIn")                                                                                      \
    ROW(DOMFocusOut, "DOMFocusOut")                                                                                    \
    ROW(DOMActivate, "DOMActivate")                                                                                    \
    ROW(Click, "click")                                                                                                \
    ROW(MouseDown, "mousedown")                                                                                        \
    ROW(MouseUp, "mouseup")                                                                                            \
    ROW(MouseOver, "mouseover")                                                                                        \
    ROW(MouseMove, "mousemove")                                                                                        \
    ROW(MouseOut, "mouseout")                                                                                          \
    ROW(DOMSubtreeModified, "DOMSubtreeModified")                                                                      \
    ROW(DOMNodeInserted, "DOMNodeInserted")                                                                            \
    ROW(DOMNodeRemoved, "DOMNodeRemoved")                                                                              \
    ROW(DOMNodeRemovedFromDocument, "DOMNodeRemovedFromDocument")                                                      \
    ROW(DOMNodeInsertedIntoDocument, "DOMNodeInsertedIntoDocument")                                                    \
    ROW(DOMAttrModified, "DOMAttrModified")                                                                            \
    ROW(DOMCharacterDataModified, "DOMCharacterDataModified")                                                          \
    ROW(Load, "load")                                                                                                  \
    ROW(Unload, "unload")                                                                                              \
    ROW(Abort, "abort")                                                                                                \
    ROW(Error, "error")                                                                                                \
    ROW(Select, "select")                                                                                              \
    ROW(Change, "change")                                                                                              \
    ROW(Submit, "submit")                                                                                              \
    ROW(Reset, "reset")                                                                                                \
    ROW(Focus, "focus")                                                                                                \
    ROW(Blur, "blur")                                                                                                  \
    ROW(Resize, "resize")                                                                                              \
    ROW(Scroll, "scroll")

namespace DOM {

// Numbers the event types in the order of the rows of MIREL_EVENT_TYPES, so that an enumerator and
// its type name are written once, side by side. The name lookup in eventimpl.cpp expands the same
// table, which means that a new named type needs a new row and nothing else to be found both ways.
// The values written out by hand stand before and after the rows and have no name to be found by.
// All of them must fit in one byte, which leaves room for 256.
enum class EventId : uint8_t {
    // Being first it is 0, so a value-initialised EventId is Unknown. The number alone does not
    // tell two such types apart, so an event has to keep the name beside it.
    Unknown, // Any type name outside the table.
// An enumerator needs no string, so the second column is ignored here. The macro is undefined
// right after its one use and does not reach the files that include this header.
#define MIREL_EVENT_ENUMERATOR(id, name) id,
    // The rows take the numbers 1 to 28: DOMFocusIn is 1, Click is 4 and Scroll is 28. A row put
    // in the middle raises the numbers of those after it, so they should not be stored anywhere
    // that outlives a build.
    MIREL_EVENT_TYPES(MIREL_EVENT_ENUMERATOR)
#undef MIREL_EVENT_ENUMERATOR
    // One of these follows every "click". They have no type name; links, ondblclick and onclick listen to them.
    ViewDoubleClick,
    // With 28 rows in the table this is 30, the last value. Without a row it cannot come out of a
    // lookup by name, so initEvent() never sets it; an event is given it through a constructor
    // that takes an id.
    ViewClick,
};

} // namespace DOM

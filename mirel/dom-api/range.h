// The handle of a range (DOM Level 2 Range). On a null handle every operation throws INVALID_STATE_ERR.
#pragma once

#include "mirel/dom-api/document.h"

#include <cstdint>

namespace DOM {

class RangeImpl;

class Range : public Handle<RangeImpl> {
public:
    using Handle::Handle;

    // The first half of a name is the point of the source range, the second half the point of this range.
    enum CompareHow : int32_t { START_TO_START, START_TO_END, END_TO_END, END_TO_START };

    Range() = default;
    // A range collapsed at the start of the document; null for a null document.
    explicit Range(const Document& document);
    // The offsets are clamped to their containers, but the start may lie after the end.
    Range(const Node& startContainer, int32_t startOffset, const Node& endContainer, int32_t endOffset);

    Node startContainer() const;
    int32_t startOffset() const;
    Node endContainer() const;
    int32_t endOffset() const;
    bool collapsed() const;
    Node commonAncestorContainer() const;

    void setStart(const Node& container, int32_t offset) const;
    void setEnd(const Node& container, int32_t offset) const;
    void setStartBefore(const Node& node) const;
    void setStartAfter(const Node& node) const;
    void setEndBefore(const Node& node) const;
    void setEndAfter(const Node& node) const;
    void collapse(bool toStart) const;
    void selectNode(const Node& node) const;
    void selectNodeContents(const Node& node) const;

    // -1, 0 or 1 as the point of this range lies before, at or after that of the source.
    int16_t compareBoundaryPoints(CompareHow how, const Range& source) const;
    bool boundaryPointsValid() const;

    void deleteContents() const;
    DocumentFragment extractContents() const;
    DocumentFragment cloneContents() const;
    void insertNode(const Node& newNode) const;
    void surroundContents(const Node& newParent) const;

    Range cloneRange() const;
    DOMString toString() const;
    DOMString toHTML() const;
    void detach() const;
    bool isDetached() const;

    // Throws the RangeException or DOMException that a non-zero code of the implementation stands for.
    static void throwException(int exceptioncode) { throwRangeException(exceptioncode); }
};

} // namespace DOM

// A DOM Level 2 range: two boundary points in one document and the operations on what lies between them.
#pragma once

#include "mirel/dom-api/range.h"
#include "mirel/dom-core/boundarypoint.h"
#include "mirel/dom-core/rangecontents.h"

#include <cstdint>
#include <optional>

namespace DOM {

class DocumentFragmentImpl;
class DocumentPtr;

// A range does not follow changes of the tree. Operations only ever set `exceptioncode`: the caller clears it.
class RangeImpl : public DomShared {
public:
    using ActionType = RangeContents::Action;

    // Collapsed at the start of the document.
    explicit RangeImpl(DocumentPtr* owner);
    // Clamps the offsets to their containers and checks nothing else.
    RangeImpl(
        DocumentPtr* owner, NodeImpl* startContainer, int32_t startOffset, NodeImpl* endContainer, int32_t endOffset);
    RangeImpl(const RangeImpl&) = default;
    ~RangeImpl() override;

    Ref<RangeImpl> cloneRange(int& exceptioncode) const;
    void detach(int& exceptioncode);
    bool isDetached() const { return !m_start.container; }
    bool readOnly() const { return false; }

    NodeImpl* startContainer(int& exceptioncode) const;
    int32_t startOffset(int& exceptioncode) const;
    NodeImpl* endContainer(int& exceptioncode) const;
    int32_t endOffset(int& exceptioncode) const;
    bool collapsed(int& exceptioncode) const;
    NodeImpl* commonAncestorContainer(int& exceptioncode) const;
    static NodeImpl* commonAncestorContainer(NodeImpl* a, NodeImpl* b) { return commonAncestor(a, b); }

    void setStart(NodeImpl* container, int32_t offset, int& exceptioncode);
    void setEnd(NodeImpl* container, int32_t offset, int& exceptioncode);
    void setStartBefore(NodeImpl* node, int& exceptioncode);
    void setStartAfter(NodeImpl* node, int& exceptioncode);
    void setEndBefore(NodeImpl* node, int& exceptioncode);
    void setEndAfter(NodeImpl* node, int& exceptioncode);
    void collapse(bool toStart, int& exceptioncode);
    void selectNode(NodeImpl* node, int& exceptioncode);
    void selectNodeContents(NodeImpl* node, int& exceptioncode);

    int16_t compareBoundaryPoints(Range::CompareHow how, const RangeImpl* source, int& exceptioncode) const;
    // -1, 0 or 1 as point A lies before, at or after point B; nothing when they lie in different trees.
    static std::optional<int16_t> compareBoundaryPoints(
        NodeImpl* containerA, uint32_t offsetA, NodeImpl* containerB, uint32_t offsetB)
    {
        return DOM::compareBoundaryPoints({ containerA, offsetA }, { containerB, offsetB });
    }
    // False when the start lies after the end or in another tree.
    bool boundaryPointsValid() const;

    void deleteContents(int& exceptioncode);
    Ref<DocumentFragmentImpl> extractContents(int& exceptioncode);
    Ref<DocumentFragmentImpl> cloneContents(int& exceptioncode);
    void insertNode(NodeImpl* newNode, int& exceptioncode);
    void surroundContents(NodeImpl* newParent, int& exceptioncode);

    DOMString toString(int& exceptioncode) const;
    // The markup of a range is not produced: always null.
    DOMString toHTML() const { return {}; }

private:
    // The two points made safe to walk between: offsets clamped, and a reversed range collapsed.
    struct Span {
        BoundaryPoint start;
        BoundaryPoint end;
    };

    // Each sets the code and answers false when the operation must be refused.
    static bool refuse(int code, int& exceptioncode);
    bool checkAttached(int& exceptioncode) const;
    bool checkOwnNode(const NodeImpl* node, int& exceptioncode) const;
    bool checkNodeWOffset(NodeImpl* container, int32_t offset, int& exceptioncode) const;
    bool checkNodeBA(NodeImpl* node, int& exceptioncode) const;
    bool checkWritable(int& exceptioncode) const;
    bool checkDeleteExtract(const Span& span, int& exceptioncode) const;
    bool checkDestination(const NodeImpl& newNode, int& exceptioncode) const;
    bool checkInsertion(const NodeImpl* newNode, int& exceptioncode) const;
    bool checkSurrounding(NodeImpl* newParent, int& exceptioncode) const;

    void select(const BoundaryPoint& start, uint32_t length);
    std::optional<Span> span(int& exceptioncode) const;
    Ref<DocumentFragmentImpl> processContents(ActionType action, int& exceptioncode);

    Ref<DocumentPtr> m_owner;
    BoundaryPoint m_start; // Both containers are null once the range is detached.
    BoundaryPoint m_end;
};

} // namespace DOM

/*
 * Forwards the operations of a range handle to its RangeImpl. Most calls run as a lambda inside
 * checked<throwRangeException>, which supplies the int that the implementation fills in and turns
 * a non-zero code into an exception. Inside the lambda require() comes first, so a null handle
 * throws before any range code runs. Node arguments go on as bare pointers, null included, and
 * judging them is left to the implementation. The methods are const because they change the
 * RangeImpl and not the handle.
 */
#include "mirel/dom-api/range.h"

#include "mirel/dom-core/documentfragmentimpl.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/rangeimpl.h"

namespace DOM {

namespace {

// Runs within the initialiser list of the constructor, so a throw here leaves no Range behind. The
// null test must stay first, because the next test dereferences both nodes.
Ref<RangeImpl> rangeBetween(NodeImpl* start, int32_t startOffset, NodeImpl* end, int32_t endOffset)
{
    if (!start || !end)
        throw DOMException(DOMException::NOT_FOUND_ERR);
    // Testing only the start for a missing document is enough: an end without one then differs
    // from the start's document. Without that test two nodes that both lack a document would
    // compare equal and pass.
    if (!start->document() || start->document() != end->document())
        throw DOMException(DOMException::WRONG_DOCUMENT_ERR);
    // The documents are equal by now, so the start's document pointer serves for both ends.
    return makeRef<RangeImpl>(start->docPtr(), start, startOffset, end, endOffset);
}

} // namespace

Range::Range(const Document& document)
    : Range(document.createRange())
{
}

// Null nodes throw NOT_FOUND_ERR here, whereas the constructor above answers a null document with
// a null range.
Range::Range(const Node& startContainer, int32_t startOffset, const Node& endContainer, int32_t endOffset)
    : Handle(rangeBetween(startContainer.handle(), startOffset, endContainer.handle(), endOffset))
{
}

Node Range::startContainer() const
{
    return checked<throwRangeException>([&](int& code) { return require().startContainer(code); });
}

int32_t Range::startOffset() const
{
    return checked<throwRangeException>([&](int& code) { return require().startOffset(code); });
}

Node Range::endContainer() const
{
    return checked<throwRangeException>([&](int& code) { return require().endContainer(code); });
}

int32_t Range::endOffset() const
{
    return checked<throwRangeException>([&](int& code) { return require().endOffset(code); });
}

bool Range::collapsed() const
{
    return checked<throwRangeException>([&](int& code) { return require().collapsed(code); });
}

Node Range::commonAncestorContainer() const
{
    return checked<throwRangeException>([&](int& code) { return require().commonAncestorContainer(code); });
}

void Range::setStart(const Node& container, int32_t offset) const
{
    checked<throwRangeException>([&](int& code) { require().setStart(container.handle(), offset, code); });
}

void Range::setEnd(const Node& container, int32_t offset) const
{
    checked<throwRangeException>([&](int& code) { require().setEnd(container.handle(), offset, code); });
}

void Range::setStartBefore(const Node& node) const
{
    checked<throwRangeException>([&](int& code) { require().setStartBefore(node.handle(), code); });
}

void Range::setStartAfter(const Node& node) const
{
    checked<throwRangeException>([&](int& code) { require().setStartAfter(node.handle(), code); });
}

void Range::setEndBefore(const Node& node) const
{
    checked<throwRangeException>([&](int& code) { require().setEndBefore(node.handle(), code); });
}

void Range::setEndAfter(const Node& node) const
{
    checked<throwRangeException>([&](int& code) { require().setEndAfter(node.handle(), code); });
}

void Range::collapse(bool toStart) const
{
    checked<throwRangeException>([&](int& code) { require().collapse(toStart, code); });
}

void Range::selectNode(const Node& node) const
{
    checked<throwRangeException>([&](int& code) { require().selectNode(node.handle(), code); });
}

void Range::selectNodeContents(const Node& node) const
{
    checked<throwRangeException>([&](int& code) { require().selectNodeContents(node.handle(), code); });
}

// With START_TO_END, a source that starts at offset 2 of a text and a range that ends at offset 5
// of the same text give 1. Only this handle passes through require(); a null source reaches the
// implementation as a null pointer.
int16_t Range::compareBoundaryPoints(CompareHow how, const Range& source) const
{
    return checked<throwRangeException>(
        [&](int& code) { return require().compareBoundaryPoints(how, source.handle(), code); });
}

bool Range::boundaryPointsValid() const
{
    // The call has no error code to fill, so checked is not needed, but require() still throws on
    // a null handle.
    return require().boundaryPointsValid();
}

void Range::deleteContents() const
{
    checked<throwRangeException>([&](int& code) { require().deleteContents(code); });
}

DocumentFragment Range::extractContents() const
{
    return checked<throwRangeException>([&](int& code) { return require().extractContents(code); });
}

DocumentFragment Range::cloneContents() const
{
    return checked<throwRangeException>([&](int& code) { return require().cloneContents(code); });
}

void Range::insertNode(const Node& newNode) const
{
    checked<throwRangeException>([&](int& code) { require().insertNode(newNode.handle(), code); });
}

void Range::surroundContents(const Node& newParent) const
{
    checked<throwRangeException>([&](int& code) { require().surroundContents(newParent.handle(), code); });
}

// Asks the implementation for a second range, since copying the handle would only give another
// handle on this one.
Range Range::cloneRange() const
{
    return checked<throwRangeException>([&](int& code) { return require().cloneRange(code); });
}

DOMString Range::toString() const
{
    return checked<throwRangeException>([&](int& code) { return require().toString(code); });
}

DOMString Range::toHTML() const
{
    return require().toHTML();
}

// The handle goes on pointing at the detached RangeImpl. isNull() therefore stays false
// afterwards, and isDetached() is the test to use.
void Range::detach() const
{
    checked<throwRangeException>([&](int& code) { require().detach(code); });
}

// A null handle throws here rather than counting as detached, so test isNull() first where the
// range may be null.
bool Range::isDetached() const
{
    return require().isDetached();
}

} // namespace DOM

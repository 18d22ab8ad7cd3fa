// The anonymous blocks of a flow. A flow holds either inline content, which it lays out in lines, or blocks; once it
// has a block, each run of inline content (with the floats that come before its first block) stands in an anonymous
// block of lines between the blocks. These keep that so as children come and go, whatever their order.
#include "mirel/rendering/renderflow.h"

#include "mirel/rendering/rendertableparts.h"
#include "mirel/rendering/rendertext.h"

#include <utility>

namespace mirel {

namespace {

bool isAnonymousBlock(const RenderObject* renderer)
{
    return renderer && renderer->isAnonymousBox() && renderer->style()->display() == EDisplay::Block;
}

// An anonymous block that holds a run of inline content between the blocks of a flow.
bool isBlockOfLines(const RenderObject* renderer)
{
    return isAnonymousBlock(renderer) && renderer->childrenInline();
}

// An inline element taken out of the flow by its position: it stays among the inline content around it, and breaks
// no line.
bool isPositionedInline(const RenderObject* renderer)
{
    return renderer->isPositioned() && renderer->style()->display() == EDisplay::Inline;
}

// What a block of lines takes: inline content, floats, and inline elements that are positioned.
bool goesIntoLines(const RenderObject* renderer)
{
    return renderer->isInline() || renderer->isFloating() || isPositionedInline(renderer);
}

// A float that is no inline box: a flow, or a replaced box displayed as a block. A floated image stays inline.
bool isFloatingBlock(const RenderObject* renderer)
{
    return renderer->isFloating() && !renderer->isInline();
}

RenderText* asText(RenderObject* renderer)
{
    return renderer && renderer->isText() ? static_cast<RenderText*>(renderer) : nullptr;
}

// Moves `child` and the inline content that follows it to the end of `block`; returns the sibling that stays.
RenderObject* moveInlineRun(RenderObject* child, RenderObject* block, bool withFloats = true)
{
    while (child && goesIntoLines(child) && (withFloats || !isFloatingBlock(child))) {
        RenderObject* following = child->nextSibling();
        block->appendChildNode(child->parent()->removeChildNode(child));
        child = following;
    }
    return child;
}

bool isAnonymousTable(const RenderObject* renderer)
{
    return renderer && renderer->isAnonymousBox() && renderer->isTable();
}

// In the time that the smaller count takes.
bool hasFewerChildren(const RenderObject* a, const RenderObject* b)
{
    const RenderObject* childOfA = a->firstChild();
    const RenderObject* childOfB = b->firstChild();
    for (; childOfA && childOfB; childOfB = childOfB->nextSibling())
        childOfA = childOfA->nextSibling();
    return !childOfA;
}

} // namespace

bool RenderFlow::haveAnonymousBox() const
{
    return isAnonymousBlock(lastChild());
}

// A child that the flow stacks between its blocks of lines: a block, or a table part that an anonymous table will hold.
bool RenderFlow::isStackedBlock(const RenderObject* child) const
{
    return !isBlockOfLines(child) && (!goesIntoLines(child) || needsAnonymousTable(child));
}

void RenderFlow::insertChild(RenderObject* newChild, RenderObject* beforeChild)
{
    // What comes before an inline element that holds a block comes before the element's head.
    if (beforeChild && beforeChild->isFlow() && static_cast<RenderFlow*>(beforeChild)->m_head)
        beforeChild = static_cast<RenderFlow*>(beforeChild)->m_head;
    if (isSplitInline())
        return insertIntoParts(newChild, beforeChild);
    insertIntoFlow(newChild, beforeChild);
    if (isSplitInline())
        spreadEnds();
}

// Nothing may come between a text and its first letter, and the new child may take that role over.
void RenderFlow::insertIntoFlow(RenderObject* newChild, RenderObject* beforeChild)
{
    RenderText* followingText = asText(beforeChild);
    if (followingText)
        followingText->dropFirstLetter();

    RenderObject* wrapper = childContaining(beforeChild);
    if (wrapper == beforeChild) {
        insertDirectly(newChild, beforeChild);
    } else if (isBlockOfLines(wrapper) && beforeChild->parent() == wrapper && isStackedBlock(newChild)) {
        const bool leading = wrapper == firstChild();
        RenderObject* rest = splitAnonymousBlock(wrapper, beforeChild);
        insertDirectly(newChild, rest);
        if (leading)
            setFloatsApart(rest);
    } else if (isBlockOfLines(wrapper) && beforeChild->parent() == wrapper && isFloatingBlock(newChild)
        && !leadsTheBlocks(wrapper)) {
        insertDirectly(newChild, splitAnonymousBlock(wrapper, beforeChild));
    } else {
        RenderBox::insertChild(newChild, beforeChild);
    }

    for (RenderText* text : { asText(newChild), followingText }) {
        if (text && text->parent())
            text->updateFirstLetter();
    }
}

// Before the first block, floats are in the lines of the inline content; after it, each flow that floats stands
// between the blocks. That is where they go when the children come in order.
void RenderFlow::insertDirectly(RenderObject* newChild, RenderObject* beforeChild)
{
    const bool intoLines = newChild->isInline() || isPositionedInline(newChild)
        || (newChild->isFloating() && leadsTheBlocks(beforeChild));
    if (!m_childrenInline && intoLines && !needsAnonymousTable(newChild))
        return insertIntoLines(newChild, beforeChild);
    RenderBox::insertChild(newChild, beforeChild);
    if (m_childrenInline && isStackedBlock(newChild))
        makeChildrenNonInline();
}

void RenderFlow::insertIntoLines(RenderObject* newChild, RenderObject* beforeChild)
{
    RenderObject* previous = beforeChild ? beforeChild->previousSibling() : lastChild();
    if (isBlockOfLines(previous))
        return previous->insertChild(newChild, nullptr);
    if (isBlockOfLines(beforeChild))
        return beforeChild->insertChild(newChild, beforeChild->firstChild());

    RenderObject* block = createAnonymous(EDisplay::Block);
    RenderBox::insertChild(block, beforeChild);
    block->insertChild(newChild, nullptr);
}

// Whether the place before `child` (a child, or null for the end) comes before every block of a flow that stacks them.
bool RenderFlow::leadsTheBlocks(const RenderObject* child) const
{
    const RenderObject* previous = child ? child->previousSibling() : lastChild();
    return !previous || (previous == firstChild() && isBlockOfLines(previous));
}

// The flows that float in `block`, which a block now precedes, each stand on their own between the lines that they
// part.
void RenderFlow::setFloatsApart(RenderObject* block)
{
    RenderObject* child = block->firstChild();
    while (child && !isFloatingBlock(child))
        child = child->nextSibling();
    RenderObject* following = block->nextSibling();
    while (child) {
        if (isFloatingBlock(child)) {
            RenderObject* next = child->nextSibling();
            insertChildNode(block->removeChildNode(child), following);
            child = next;
        } else {
            RenderObject* lines = createAnonymous(EDisplay::Block);
            insertChildNode(lines, following);
            child = moveInlineRun(child, lines, false);
        }
    }
    if (!block->firstChild()) {
        removeChildNode(block);
        block->detach();
    }
}

// Returns the anonymous block that begins with `at`.
RenderObject* RenderFlow::splitAnonymousBlock(RenderObject* block, RenderObject* at)
{
    if (!at->previousSibling())
        return block;
    RenderObject* rest = createAnonymous(EDisplay::Block);
    moveInlineRun(at, rest);
    insertChildNode(rest, block->nextSibling());
    return rest;
}

void RenderFlow::makeChildrenNonInline()
{
    // The texts that begin or end an inline flow took room for its edges, and for those of the elements around it,
    // which a block's lines do not give.
    RenderText::spliced(*this, lastChild(), nullptr, firstChild());
    m_childrenInline = false;
    bool afterBlock = false;
    for (RenderObject* child = firstChild(); child;) {
        if (goesIntoLines(child) && !(afterBlock && isFloatingBlock(child))) {
            RenderObject* block = createAnonymous(EDisplay::Block);
            child = moveInlineRun(child, block, !afterBlock);
            insertChildNode(block, child);
        } else {
            afterBlock |= !goesIntoLines(child);
            child = child->nextSibling();
        }
    }
    if (!isInlineContent())
        return;
    setInline(false);
    RenderObject* lines = parent();
    if (lines && lines->isFlow() && static_cast<RenderFlow*>(lines)->m_owner) {
        // A head or a tail holds inline content only: its content comes back to the stack, this block among it.
        RenderFlow* owner = static_cast<RenderFlow*>(lines)->m_owner;
        owner->gatherEnds(owner->m_head == lines, owner->m_tail == lines);
        owner->spreadEnds();
    } else if (isBlockOfLines(lines) && lines->parent() && lines->parent()->isFlow()) {
        static_cast<RenderFlow*>(lines->parent())->takeOutOfLines(this);
    } else if (lines && lines->isFlow()) {
        static_cast<RenderFlow*>(lines)->makeChildrenNonInline();
    }
    // So also for an element around the one that took the block.
    if (isSplitInline())
        spreadEnds();
}

// A child of an anonymous block of lines that has become a block stands between the lines before and after it, as
// it would had it been a block when it came.
void RenderFlow::takeOutOfLines(RenderObject* block)
{
    RenderObject* lines = block->parent();
    RenderObject* following = block->nextSibling();
    // Not RenderFlow's removal, which would take the emptied lines away; a widget mark that only the block gave them
    // goes with it.
    static_cast<RenderContainer*>(lines)->RenderContainer::removeChild(block);
    if (!lines->firstChild()) {
        following = lines->nextSibling();
        removeChildNode(lines);
        lines->detach();
    } else if (!following) {
        following = lines->nextSibling();
    }
    insertChild(block, following);
}

void RenderFlow::removeChild(RenderObject* oldChild)
{
    // Neither kind is anonymous, so neither goes below.
    const bool isPart = m_owner != nullptr;
    const bool split = isSplitInline();
    removeFromFlow(oldChild);
    if (isPart && !firstChild()) {
        m_owner->spreadEnds();
    } else if (isPart && m_owner->tail() == this && isFloatingBlock(firstChild())) {
        // A float left at the start of the tail stands right after the last block, and so stays among the blocks.
        RenderFlow* owner = m_owner;
        owner->gatherEnds(false, true);
        owner->spreadEnds();
    } else if (split)
        spreadEnds();
}

void RenderFlow::removeFromFlow(RenderObject* oldChild)
{
    RenderObject* previous = oldChild->previousSibling();
    RenderObject* next = oldChild->nextSibling();
    const bool firstBlock = isStackedBlock(oldChild) && leadsTheBlocks(oldChild);
    RenderBox::removeChild(oldChild);
    if (isAnonymousBlock(this) && !firstChild() && parent())
        return detach();
    if (m_childrenInline)
        return;
    rejoinLines(previous, next);
    if (firstBlock && !m_childrenInline)
        gatherLeadingLines();
}

// Once the first block has gone, what stands before the next one goes into the lines before it.
void RenderFlow::gatherLeadingLines()
{
    RenderObject* lines = isBlockOfLines(firstChild()) ? firstChild() : nullptr;
    RenderObject* child = lines ? lines->nextSibling() : firstChild();
    while (child && !isStackedBlock(child)) {
        RenderObject* following = child->nextSibling();
        if (!isBlockOfLines(child)) {
            if (!lines) {
                lines = createAnonymous(EDisplay::Block);
                insertChildNode(lines, child);
            }
            lines->appendChildNode(removeChildNode(child));
        } else if (!lines) {
            lines = child;
        } else {
            lines = joinLines(lines, child);
        }
        child = following;
    }
}

// What is left once a child has gone is laid out as it would be had the child never been there: the inline content
// on either side shares one anonymous block, the table parts on either side one anonymous table, and a flow that has no
// block left holds its inline content and floats itself. An inline flow that has become a block on the way stays as it
// is; a floated or positioned one is a block of its own, whatever its display.
void RenderFlow::rejoinLines(RenderObject* previous, RenderObject* next)
{
    if (isAnonymousTable(previous) && isAnonymousTable(next))
        return joinWrappers(*previous, *next);
    if (isBlockOfLines(previous) && isBlockOfLines(next))
        joinLines(previous, next);
    if ((style()->display() == EDisplay::Inline && !isHidden()) || hasStackedBlock())
        return;
    m_childrenInline = true;
    for (RenderObject* child = firstChild(); child;) {
        RenderObject* following = child->nextSibling();
        if (isBlockOfLines(child)) {
            while (RenderObject* grandchild = child->firstChild())
                insertChildNode(child->removeChildNode(grandchild), child);
            removeChildNode(child);
            child->detach();
        }
        child = following;
    }
}

// Of two neighbouring anonymous blocks, the one that is left; the smaller moves, so that removing every other child
// from the end costs no more than from the start.
RenderObject* RenderFlow::joinLines(RenderObject* previous, RenderObject* next)
{
    if (hasFewerChildren(next, previous)) {
        while (RenderObject* child = next->firstChild())
            previous->appendChildNode(next->removeChildNode(child));
        std::swap(previous, next);
    } else {
        while (RenderObject* child = previous->lastChild())
            next->insertChildNode(previous->removeChildNode(child), next->firstChild());
    }
    removeChildNode(previous);
    previous->detach();
    return next;
}

// From both ends, as a block is usually near one of them while the others become inline one by one.
bool RenderFlow::hasStackedBlock() const
{
    for (const RenderObject *first = firstChild(), *last = lastChild(); first; first = first->nextSibling()) {
        if (isStackedBlock(first) || isStackedBlock(last))
            return true;
        if (first == last || first->nextSibling() == last)
            return false;
        last = last->previousSibling();
    }
    return false;
}

} // namespace mirel

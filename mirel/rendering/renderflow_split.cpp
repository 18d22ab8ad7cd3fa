// The parts of an inline element that holds a block (CSS 2.1, 9.2.1.1). The element's renderer becomes a block that
// stacks the blocks, with the inline content between them in anonymous blocks of lines as in any flow;
// the inline content before its first block moves to its head, and that after its last block to its tail: two inline
// renderers of the same element and style, in the lines before and after it. So the text before the element shares
// a line with the element's leading text, and the text after it with its trailing text. An inline element around it
// splits likewise, and holds the heads and tails of those within it in its own. A head or a tail exists only while it
// has content. These keep that so as children come and go, whatever their order, and join the parts again when the
// last block goes.
#include "mirel/rendering/renderflow.h"

#include "mirel/rendering/rendertext.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace mirel {

namespace {

bool isBlockOfLines(const RenderObject* renderer)
{
    return renderer && renderer->isAnonymousBox() && renderer->style()->display() == EDisplay::Block
        && renderer->childrenInline();
}

RenderFlow* flowOf(RenderObject* renderer)
{
    return renderer && renderer->isFlow() ? static_cast<RenderFlow*>(renderer) : nullptr;
}

// Where a renderer that leaves its parent's blocks comes back among the parent's lines: before what follows it, or at
// the start of the parent's tail.
RenderObject* placeAmongLines(const RenderObject& renderer)
{
    RenderObject* next = renderer.nextSibling();
    if (isBlockOfLines(next))
        return next->firstChild();
    const RenderFlow* parent = flowOf(renderer.parent());
    if (!next && parent && parent->tail())
        return parent->tail()->firstChild();
    return next;
}

} // namespace

const char* RenderFlow::renderName() const
{
    if (m_owner)
        return m_owner->m_head == this ? "RenderFlow (head)" : "RenderFlow (tail)";
    return isSplitInline() ? "RenderFlow (blocks)" : "RenderFlow";
}

// A floated or positioned element is a block of its own, and the document's own boxes take no part.
bool RenderFlow::isSplitInline() const
{
    return style() && !isInline() && !isAnonymousBox() && !isHidden() && style()->display() == EDisplay::Inline
        && !isBody() && !isHtml() && !isRoot();
}

// An anonymous block to CSS: the margins, borders, padding and background of the element are those of its parts; a
// relative offset moves the blocks with them. The element's outline goes around the blocks too, where no text of the
// element's draws it.
Ref<RenderStyle> RenderFlow::stackStyle(const RenderStyle* element)
{
    Ref<RenderStyle> stack = RenderStyle::createAnonymous(element, EDisplay::Inline);
    stack->setOutlineWidth(element->outlineWidth());
    stack->setOutlineStyle(element->outlineStyle());
    stack->setOutlineColor(element->outlineColor());
    if (element->position() == EPosition::Relative) {
        stack->setPosition(EPosition::Relative);
        stack->setLeft(element->left());
        stack->setRight(element->right());
        stack->setTop(element->top());
        stack->setBottom(element->bottom());
    }
    return stack;
}

void RenderFlow::beginStack()
{
    if (m_elementStyle)
        return;
    m_elementStyle = style();
    applyStyle(stackStyle(m_elementStyle.get()));
}

void RenderFlow::endStack()
{
    if (!m_elementStyle)
        return;
    const Ref<RenderStyle> element = std::exchange(m_elementStyle, nullptr);
    applyStyle(element.get());
}

void RenderFlow::detach()
{
    if (m_owner) {
        if (m_owner->m_head == this)
            m_owner->m_head = nullptr;
        if (m_owner->m_tail == this)
            m_owner->m_tail = nullptr;
        m_owner = nullptr;
    }
    for (RenderFlow* part : { std::exchange(m_head, nullptr), std::exchange(m_tail, nullptr) }) {
        if (!part)
            continue;
        part->m_owner = nullptr;
        part->setLeavingWithTree(leavingWithTree());
        part->detach();
    }
    RenderBox::detach();
}

bool RenderFlow::holds(RenderObject* descendant) const
{
    return childContaining(descendant) || (m_head && m_head->holds(descendant))
        || (m_tail && m_tail->holds(descendant));
}

// A child that goes among the inline content of the head or the tail goes there; a block that comes among it takes
// that content back first, so that the flow places them as it places any children.
void RenderFlow::insertIntoParts(RenderObject* newChild, RenderObject* beforeChild)
{
    RenderFlow* part = nullptr;
    if (!beforeChild)
        part = m_tail;
    else if (m_head && m_head->childContaining(beforeChild))
        part = m_head;
    else if (m_tail && m_tail->childContaining(beforeChild))
        part = m_tail;
    // A float put at the start of the tail stands right after the last block, and so goes among the blocks.
    const bool floatAfterBlocks = part && part == m_tail && beforeChild == m_tail->firstChild()
        && newChild->isFloating() && !newChild->isInline();
    if (part && !isStackedBlock(newChild) && !floatAfterBlocks)
        return part->insertChild(newChild, beforeChild);
    if (part)
        gatherEnds(part == m_head, part == m_tail);
    insertIntoFlow(newChild, beforeChild);
    spreadEnds();
}

// The content of the head comes back before the first block, and that of the tail after the last one.
void RenderFlow::gatherEnds(bool head, bool tail)
{
    // A text makes its first letter again where it comes, so its old one goes first, from beside it. Moved on its own,
    // a floated letter would stand apart between the blocks, and dropping it there as the text comes in would rework,
    // and free, the lines that the text has just gone into.
    for (RenderFlow* part : { head ? m_head : nullptr, tail ? m_tail : nullptr }) {
        for (RenderObject* child = part ? part->firstChild() : nullptr; child; child = child->nextSibling()) {
            if (child->isText())
                static_cast<RenderText*>(child)->dropFirstLetter();
        }
    }
    if (RenderFlow* part = head ? m_head : nullptr) {
        RenderObject* first = firstChild();
        while (RenderObject* child = part->firstChild())
            insertIntoFlow(part->removeChildNode(child), first);
        dropPart(part);
    }
    if (RenderFlow* part = tail ? m_tail : nullptr) {
        while (RenderObject* child = part->firstChild())
            insertIntoFlow(part->removeChildNode(child), nullptr);
        dropPart(part);
    }
}

// The lines that begin the stack go to the head, those that end it to the tail; a part left empty goes.
void RenderFlow::spreadEnds()
{
    if (!flowOf(parent()))
        return;
    if (!hasStackedBlock())
        return rejoinParts();
    beginStack();
    if (RenderObject* lines = firstChild(); isBlockOfLines(lines)) {
        RenderFlow* head = m_head ? m_head : makePart(true);
        while (RenderObject* child = lines->firstChild())
            head->appendChildNode(lines->removeChildNode(child));
        removeChildNode(lines);
        lines->detach();
    }
    // A float that follows the trailing lines is inline content after them, as it is when it comes after them;
    // only one that stands right after the last block stays in the stack.
    RenderObject* trailing = lastChild();
    while (trailing && !isStackedBlock(trailing))
        trailing = trailing->previousSibling();
    trailing = trailing ? trailing->nextSibling() : firstChild();
    while (trailing && !isBlockOfLines(trailing))
        trailing = trailing->nextSibling();
    if (trailing) {
        RenderFlow* tail = m_tail ? m_tail : makePart(false);
        RenderObject* front = tail->firstChild();
        while (RenderObject* child = trailing) {
            trailing = child->nextSibling();
            if (!isBlockOfLines(child)) {
                tail->insertChildNode(removeChildNode(child), front);
                continue;
            }
            while (RenderObject* grandchild = child->firstChild())
                tail->insertChildNode(child->removeChildNode(grandchild), front);
            removeChildNode(child);
            child->detach();
        }
    }
    if (m_head && !m_head->firstChild())
        dropPart(m_head);
    if (m_tail && !m_tail->firstChild())
        dropPart(m_tail);
}

// Where the element's inline content stands in the lines around the stack: the head right before it, the tail right
// after it, which is the start of the tail of the element around it when the stack ends that one's blocks.
RenderFlow* RenderFlow::makePart(bool head)
{
    auto* part = new RenderFlow;
    part->setStyle(elementStyle());
    part->m_owner = this;
    RenderFlow* container = flowOf(parent());
    if (head)
        container->insertChild(part, this);
    else if (nextSibling())
        container->insertChild(part, nextSibling());
    else if (RenderFlow* outerTail = container->m_tail)
        outerTail->insertChild(part, outerTail->firstChild());
    else
        container->insertChild(part, nullptr);
    part->setParsing(parsing());
    (head ? m_head : m_tail) = part;
    return part;
}

void RenderFlow::dropPart(RenderFlow* part)
{
    if (m_head == part)
        m_head = nullptr;
    if (m_tail == part)
        m_tail = nullptr;
    part->m_owner = nullptr;
    part->detach();
}

// Without a block, the element is one inline renderer again, in the lines where its head or tail stood.
void RenderFlow::rejoinParts()
{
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
    if (RenderFlow* head = m_head) {
        RenderObject* first = firstChild();
        while (RenderObject* child = head->firstChild())
            insertChildNode(head->removeChildNode(child), first);
        dropPart(head);
    }
    if (RenderFlow* tail = m_tail) {
        while (RenderObject* child = tail->firstChild())
            appendChildNode(tail->removeChildNode(child));
        dropPart(tail);
    }

    // Taken away as the block that it was, so that the container's upkeep knows it. An anonymous box that held
    // nothing else, as one that a table makes, ends with that, and so may those around it that held only it; then
    // this goes into the nearest box that is left, where the outermost of those that ended stood.
    struct Place {
        WeakPtr<RenderObject> container;
        WeakPtr<RenderObject> following;
    };
    std::vector<Place> places;
    for (RenderObject* leaving = this; leaving->parent(); leaving = leaving->parent()) {
        places.push_back({ leaving->parent(), placeAmongLines(*leaving) });
        if (!leaving->parent()->isAnonymousBox())
            break;
    }
    parent()->removeChild(this);
    m_childrenInline = true;
    setInline(true);
    endStack();
    setPos(0, 0);
    setSize(0, 0);
    if (const auto kept = std::ranges::find_if(places, [](const Place& place) { return place.container; });
        kept != places.end())
        kept->container->insertChild(this, kept->following);
}

} // namespace mirel

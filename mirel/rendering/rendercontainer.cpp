#include "mirel/rendering/rendercontainer.h"

#include "mirel/dom-core/walkcounter.h"
#include "mirel/rendering/renderroot.h"
#include "mirel/rendering/rendertableparts.h"
#include "mirel/rendering/rendertext.h"

#include <QVarLengthArray>

#include <utility>
#include <vector>

namespace mirel {

namespace {

// Fewer children are quicker to walk than to index.
constexpr size_t minIndexedChildren = 32;

bool holdsWidget(const RenderObject* renderer)
{
    return renderer->isWidget() || renderer->containsWidget();
}

// Whether a renderer from `previous` back or from `next` on holds a widget, looked for nearest first.
bool anyHoldsWidget(const RenderObject* previous, const RenderObject* next)
{
    while (previous || next) {
        DOM::WalkCounter::step();
        if ((previous && holdsWidget(previous)) || (next && holdsWidget(next)))
            return true;
        previous = previous ? previous->previousSibling() : nullptr;
        next = next ? next->nextSibling() : nullptr;
    }
    return false;
}

// Blocks that hold positioned boxes are marked, as far up as their containing blocks go, but the inline content and
// the table rows and sections between them are not: below those, look at what they hold.
bool holdsPositioned(const RenderObject* renderer)
{
    const auto passedOver
        = [](const RenderObject* box) { return box->isInlineContent() || box->isTableSection() || box->isTableRow(); };
    if (renderer->containsPositioned() || !passedOver(renderer))
        return renderer->containsPositioned();
    for (const RenderObject* box = renderer->firstChild(); box;) {
        if (box->containsPositioned())
            return true;
        if (passedOver(box) && box->firstChild()) {
            box = box->firstChild();
            continue;
        }
        while (box != renderer && !box->nextSibling())
            box = box->parent();
        box = box == renderer ? nullptr : box->nextSibling();
    }
    return false;
}

bool isAnonymousTable(const RenderObject* renderer)
{
    return renderer && renderer->isAnonymousBox() && renderer->isTable();
}

bool isFirstLeafOf(const RenderObject* renderer, const RenderObject* ancestor)
{
    while (renderer != ancestor && !renderer->previousSibling())
        renderer = renderer->parent();
    return renderer == ancestor;
}

} // namespace

RenderContainer::~RenderContainer()
{
    clearWeakPointers();
    m_last = nullptr;
    while (RenderObject* child = m_first) {
        m_first = child->nextSibling();
        child->removeFromSpecialObjects();
        child->setParent(nullptr);
        child->setPreviousSibling(nullptr);
        child->setNextSibling(nullptr);
        child->detach();
    }
}

void RenderContainer::insertChild(RenderObject* newChild, RenderObject* beforeChild)
{
    if (parsing())
        newChild->setParsing(true);
    if (beforeChild && beforeChild->parent() != this)
        insertBeforeWrapped(newChild, beforeChild);
    else if (needsAnonymousTable(newChild))
        insertIntoAnonymousTable(newChild, beforeChild);
    else
        insertChildNode(newChild, beforeChild);
}

// The class decides, not the display: an image styled as a cell is an ordinary block.
bool RenderContainer::needsAnonymousTable(const RenderObject* child) const
{
    if (child->isTableCell())
        return !isTableRow();
    if (child->isTableRow())
        return !isTableSection();
    if (child->isTableCol())
        return !isTable() && !isTableCol();
    return (child->isTableSection() || child->isTableCaption()) && !isTable();
}

// Neighbouring table parts share one anonymous table, also when the child comes before one that is no table part.
void RenderContainer::insertIntoAnonymousTable(RenderObject* newChild, RenderObject* beforeChild)
{
    RenderObject* table = beforeChild ? beforeChild : m_last;
    if (!isAnonymousTable(table) && beforeChild && isAnonymousTable(beforeChild->previousSibling()))
        table = beforeChild->previousSibling();
    if (!isAnonymousTable(table)) {
        table = createAnonymous(EDisplay::Table);
        insertChild(table, beforeChild);
    }
    table->insertChild(newChild, nullptr);
}

// What has no use for the wrapper stays outside it: in the middle of an anonymous table it ends the table, as it does
// when it comes in order.
void RenderContainer::insertBeforeWrapped(RenderObject* newChild, RenderObject* beforeChild)
{
    RenderObject* wrapper = childContaining(beforeChild);
    if (isAnonymousTable(wrapper) && !needsAnonymousTable(newChild)) {
        RenderObject* place = isFirstLeafOf(beforeChild, wrapper) ? wrapper : partWrapper(*this, wrapper, beforeChild);
        if (place)
            return insertChild(newChild, place);
    }
    wrapper->insertChild(newChild, beforeChild);
}

// The ancestors that held a widget only through this one lose the mark as well. The search for another widget starts
// beside the child and goes both ways in turns: fields taken out of a long form one after the other find one next to
// them, not after every renderer before them.
void RenderContainer::removeChild(RenderObject* oldChild)
{
    const RenderObject* previous = oldChild->previousSibling();
    const RenderObject* next = oldChild->nextSibling();
    removeChildNode(oldChild);
    if (!holdsWidget(oldChild))
        return;
    for (RenderObject* container = this; container && container->containsWidget() && !container->isWidget();
         container = container->parent()) {
        if (anyHoldsWidget(previous, next))
            return;
        container->setContainsWidget(false);
        previous = container->previousSibling();
        next = container->nextSibling();
    }
}

void RenderContainer::appendChildNode(RenderObject* newChild)
{
    RENDER_CHECK(newChild->parent() == 0);
    link(newChild, m_last, nullptr);
}

void RenderContainer::insertChildNode(RenderObject* child, RenderObject* beforeChild)
{
    if (!beforeChild)
        return appendChildNode(child);
    RENDER_CHECK(!child->parent());
    RENDER_CHECK(beforeChild->parent() == this);
    link(child, beforeChild->previousSibling(), beforeChild);
}

RenderObject* RenderContainer::removeChildNode(RenderObject* oldChild)
{
    RENDER_CHECK(oldChild->parent() == this);
    RenderObject* previous = oldChild->previousSibling();
    RenderObject* next = oldChild->nextSibling();
    join(previous, next);
    oldChild->setPreviousSibling(nullptr);
    oldChild->setNextSibling(nullptr);
    oldChild->setParent(nullptr);
    childListChanged();
    RenderText::spliced(*this, previous, nullptr, next);
    return oldChild;
}

void RenderContainer::unlinkLeavingChild(RenderObject* oldChild)
{
    RENDER_CHECK(oldChild->parent() == this);
    join(oldChild->previousSibling(), oldChild->nextSibling());
    oldChild->setPreviousSibling(nullptr);
    oldChild->setNextSibling(nullptr);
    oldChild->setParent(nullptr);
    m_paintIndex.reset();
}

void RenderContainer::link(RenderObject* child, RenderObject* previous, RenderObject* next)
{
    child->setParent(this);
    join(previous, child);
    join(child, next);

    if (holdsWidget(child)) {
        for (RenderObject* ancestor = this; ancestor; ancestor = ancestor->parent())
            ancestor->setContainsWidget(true);
    }
    // A block that keeps positioned boxes, as one that an anonymous block has come to wrap, is still reached
    // when the blocks around it look for how far they reach.
    if (holdsPositioned(child))
        child->containingBlock()->setContainsPositioned(true);
    if (child->dependsOnViewHeight())
        setDependsOnViewHeight();
    child->setLayouted(false);
    childListChanged();
    RenderText::spliced(*this, previous, child, next);
    RenderRoot::showSelectionOnNewRenderer(child);
}

// Null stands for an end of the list.
void RenderContainer::join(RenderObject* previous, RenderObject* next)
{
    ++s_childListChanges;
    noteShapeChange();
    if (previous)
        previous->setNextSibling(next);
    else
        setFirstChild(next);
    if (next)
        next->setPreviousSibling(previous);
    else
        setLastChild(previous);
}

void RenderContainer::childListChanged()
{
    m_paintIndex.reset();
    updateSize();
}

void RenderContainer::printObject(QPainter* p, int x, int y, int w, int h, int tx, int ty)
{
    printChildren(p, x, y, w, h, tx, ty);
}

void RenderContainer::printChildren(QPainter* p, int x, int y, int w, int h, int tx, int ty)
{
    const Extent band = bandOf(y, h, ty);
    if (m_paintIndex) {
        for (const PaintIndex::Entry& entry : m_paintIndex->candidates(band)) {
            if (entry.extent.meets(band))
                entry.renderer->print(p, x, y, w, h, tx, ty);
        }
        return;
    }
    for (RenderObject* child = m_first; child; child = child->nextSibling()) {
        if (!child->isHidden() && child->paintExtent().meets(band))
            child->print(p, x, y, w, h, tx, ty);
    }
}

// The children are indexed as they are measured: for a long list, a second pass would fetch each of them again.
Extent RenderContainer::measureContents()
{
    Extent extent;
    QVarLengthArray<PaintIndex::Entry, minIndexedChildren> entries;
    size_t childCount = 0;
    for (RenderObject* child = m_first; child; child = child->nextSibling()) {
        ++childCount;
        if (child->isHidden())
            continue;
        child->updatePaintExtent();
        const Extent childExtent = child->paintExtent();
        extent.unite(childExtent);
        if (!childExtent.isEmpty())
            entries.push_back({ child, childExtent });
    }
    if (childCount >= minIndexedChildren)
        m_paintIndex = std::make_unique<PaintIndex>(std::vector(entries.begin(), entries.end()));
    return extent;
}

} // namespace mirel

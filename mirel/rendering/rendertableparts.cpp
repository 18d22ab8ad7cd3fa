#include "mirel/rendering/rendertableparts.h"

#include "mirel/rendering/renderflow.h"
#include "mirel/rendering/rendertable.h"

#include <algorithm>
#include <vector>

namespace mirel {

namespace {

// The child of `parent` that begins with `renderer`; or `renderer` itself, if it lies in the middle of a child.
RenderObject* outermostBeginningWith(RenderObject* renderer, const RenderObject& parent)
{
    RenderObject* outer = renderer;
    while (outer && outer->parent() != &parent) {
        if (outer->previousSibling())
            return renderer;
        outer = outer->parent();
    }
    return outer;
}

// The content of an anonymous wrapper is what the anonymous boxes in it hold, in order.
RenderObject* firstContentOf(RenderObject* box)
{
    while (box->isAnonymousBox() && box->firstChild())
        box = box->firstChild();
    return box;
}

RenderObject* lastContentOf(RenderObject* box)
{
    while (box->isAnonymousBox() && box->lastChild())
        box = box->lastChild();
    return box;
}

RenderObject* nextContent(RenderObject* renderer, const RenderObject* wrapper)
{
    while (renderer != wrapper && !renderer->nextSibling())
        renderer = renderer->parent();
    return renderer == wrapper ? nullptr : firstContentOf(renderer->nextSibling());
}

RenderObject* previousContent(RenderObject* renderer, const RenderObject* wrapper)
{
    while (renderer != wrapper && !renderer->previousSibling())
        renderer = renderer->parent();
    return renderer == wrapper ? nullptr : lastContentOf(renderer->previousSibling());
}

} // namespace

void insertIntoWrapper(RenderContainer& parent, EDisplay display, RenderObject* newChild, RenderObject* beforeChild)
{
    if (beforeChild && beforeChild->parent() != &parent)
        return parent.childContaining(beforeChild)->insertChild(newChild, beforeChild);

    RenderObject* wrapper = beforeChild ? beforeChild->previousSibling() : parent.lastChild();
    if (!wrapper || !wrapper->isAnonymousBox()) {
        wrapper = parent.createAnonymous(display);
        parent.RenderContainer::insertChild(wrapper, beforeChild);
    }
    wrapper->insertChild(newChild, nullptr);
}

// The smaller half, counted in the time that it takes, moves to a new wrapper beside the old one, built as it would be
// had the content come there; so parting a wrapper again and again from one end costs no more than from the other.
RenderObject* partWrapper(RenderContainer& parent, RenderObject* wrapper, RenderObject* at)
{
    if (!wrapper->isAnonymousBox() || at->isAnonymousBox())
        return nullptr;
    RenderObject* before = previousContent(at, wrapper);
    if (!before)
        return nullptr;
    RenderObject* front = before;
    for (RenderObject* back = at; front && back; back = nextContent(back, wrapper))
        front = previousContent(front, wrapper);
    const bool moveFront = !front;

    std::vector<RenderObject*> content;
    RenderObject* renderer = moveFront ? firstContentOf(wrapper) : at;
    for (RenderObject* end = moveFront ? at : nullptr; renderer != end; renderer = nextContent(renderer, wrapper)) {
        if (!renderer->isAnonymousBox())
            content.push_back(renderer);
    }
    RenderObject* half = parent.createAnonymous(wrapper->style()->display());
    parent.RenderContainer::insertChild(half, moveFront ? wrapper : wrapper->nextSibling());
    for (RenderObject* child : content) {
        child->remove();
        half->insertChild(child, nullptr);
    }
    return moveFront ? wrapper : half;
}

// The smaller of the two moves, counted in the time that it takes, so that taking away every other child from either
// end costs no more than from the other.
void joinWrappers(RenderObject& previous, RenderObject& next)
{
    RenderObject* first = firstContentOf(&previous);
    RenderObject* second = firstContentOf(&next);
    while (first && second) {
        first = nextContent(first, &previous);
        second = nextContent(second, &next);
    }
    RenderObject& from = second ? previous : next;
    std::vector<RenderObject*> content;
    for (RenderObject* renderer = firstContentOf(&from); renderer; renderer = nextContent(renderer, &from)) {
        if (!renderer->isAnonymousBox())
            content.push_back(renderer);
    }
    if (&from == &next) {
        for (RenderObject* child : content) {
            child->remove();
            previous.insertChild(child, nullptr);
        }
        return;
    }
    RenderObject* before = firstContentOf(&next);
    for (auto child = content.rbegin(); child != content.rend(); ++child) {
        (*child)->remove();
        next.insertChild(*child, before);
        before = *child;
    }
}

void joinWrappersAround(RenderObject* previous, RenderObject* next)
{
    if (previous && next && previous->isAnonymousBox() && next->isAnonymousBox())
        joinWrappers(*previous, *next);
}

void insertBesideWrappers(RenderContainer& parent, RenderObject* newChild, RenderObject* beforeChild)
{
    // What comes before an inline element that holds a block comes before the element's head.
    if (beforeChild && beforeChild->isFlow()) {
        if (RenderFlow* head = static_cast<RenderFlow*>(beforeChild)->head())
            beforeChild = head;
    }
    RenderObject* place = outermostBeginningWith(beforeChild, parent);
    if (place && place->parent() != &parent) {
        if (RenderObject* rest = partWrapper(parent, parent.childContaining(place), place))
            place = rest;
    }
    parent.RenderContainer::insertChild(newChild, place);
}

void closeWrappers(const RenderContainer& parent)
{
    for (RenderObject* child = parent.firstChild(); child; child = child->nextSibling()) {
        if (child->isAnonymousBox())
            child->close();
    }
}

void dropIfEmptyWrapper(RenderObject* renderer)
{
    if (renderer->isAnonymousBox() && !renderer->firstChild() && renderer->parent())
        renderer->detach();
}

void RenderTablePart::setStyle(RenderStyle* style)
{
    if (style == this->style())
        return;
    RenderContainer::setStyle(style);
    for (RenderObject* child = firstChild(); child; child = child->nextSibling()) {
        if (child->isAnonymousBox())
            child->setStyle(RenderStyle::createAnonymous(style, child->style()->display()));
    }
}

void RenderTablePart::removeChild(RenderObject* oldChild)
{
    RenderObject* previous = oldChild->previousSibling();
    RenderObject* next = oldChild->nextSibling();
    RenderContainer::removeChild(oldChild);
    joinWrappersAround(previous, next);
    dropIfEmptyWrapper(this);
}

void RenderTablePart::close()
{
    closeWrappers(*this);
    RenderContainer::close();
}

// The cells show the part's background.
void RenderTablePart::setPixmap(const QPixmap&, const QRect&, CachedImage*, bool*)
{
    repaint();
}

void RenderTableSection::insertChild(RenderObject* newChild, RenderObject* beforeChild)
{
    if (newChild->isTableRow())
        insertBesideWrappers(*this, newChild, beforeChild);
    else
        insertIntoWrapper(*this, EDisplay::TableRow, newChild, beforeChild);
}

void RenderTableRow::insertChild(RenderObject* newChild, RenderObject* beforeChild)
{
    if (newChild->isTableCell())
        insertBesideWrappers(*this, newChild, beforeChild);
    else
        insertIntoWrapper(*this, EDisplay::TableCell, newChild, beforeChild);
}

void RenderTableCol::insertChild(RenderObject* newChild, RenderObject* beforeChild)
{
    const bool isColumn = newChild->isTableCol() && newChild->style()->display() == EDisplay::TableColumn;
    if (isColumn && style()->display() == EDisplay::TableColumnGroup)
        RenderTablePart::insertChild(newChild, beforeChild);
}

void RenderTableCol::setSpan(int span)
{
    m_span = std::clamp(span, 1, maxTableSpan);
    updateSize();
}

Length RenderTableCol::columnWidth() const
{
    const Length width = style()->width();
    const bool inGroup = parent() && parent()->isTableCol();
    return inGroup && width.type() <= LengthType::Variable ? parent()->style()->width() : width;
}

// A percentage padding of the table is meant for its cells, as a CELLPADDING in percent is: it takes no room from the
// captions.
int RenderTableCaption::availableWidth() const
{
    const RenderObject* table = parent();
    return table && table->isTable() ? static_cast<const RenderTable*>(table)->captionWidth()
                                     : RenderFlow::availableWidth();
}

// The table places its caption whatever the style says.
void RenderTableCaption::setStyle(RenderStyle* style)
{
    RenderFlow::setStyle(style);
    setFloating(false);
    setPositioned(false);
}

} // namespace mirel

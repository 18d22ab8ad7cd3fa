// An element's style and renderer, and finding what lies under the mouse.
#include "mirel/css/cssstyleselector.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/rendering/renderflow.h"
#include "mirel/rendering/renderobject.h"
#include "mirel/rendering/renderstyle.h"

#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QVarLengthArray>

#include <algorithm>
#include <utility>

using mirel::RenderObject;
using mirel::RenderStyle;
using mirel::StyleSelector;

namespace DOM {

namespace {

// Text and inline elements run along the lines of their block; it is their leaves that are hit.
bool boxTakesHits(const RenderObject& renderer)
{
    return !(renderer.isInlineContent() && renderer.firstChild() && !renderer.isFloating())
        && renderer.style()->visiblity() == mirel::EVisiblity::Visible;
}

bool boxContains(const RenderObject& renderer, QPoint position, int x, int y)
{
    return boxTakesHits(renderer) && renderer.containsPoint(x, y, position.x(), position.y());
}

// A renderer that its parent has refused is not on the page.
bool isOnPage(const NodeImpl& node)
{
    return node.renderer() && node.renderer()->parent();
}

// Whether the box may lie elsewhere than its place among the text around it: a float or a positioned box, or a part
// of a table, which puts its head and its top captions above its rows and its foot and bottom captions below them,
// wherever they are written.
bool isPlacedApart(const RenderObject& box)
{
    return box.isFloating() || box.isPositioned() || box.isRelPositioned() || box.isTableSection()
        || box.isTableCaption();
}

// Texts, inline flows and the parts of a table between it and its cells are laid out by the box around them, and may
// change when that box is laid out again. So are the head and the tail of an inline element that holds a block.
bool laysOutItsContent(const RenderObject& renderer)
{
    return !renderer.isInlineContent() && !renderer.isTableSection() && !renderer.isTableRow() && !renderer.isTableCol()
        && !(renderer.isFlow() && static_cast<const mirel::RenderFlow&>(renderer).isSplitInline());
}

// Whether the box is painted where it lies in the flow, up to the nearest positioned box around it. A float is painted
// after the flow that it lies in, by its containing block, which gives it a place among its own positioned boxes only
// when that block is positioned itself.
bool paintedInFlowOrder(const RenderObject& box)
{
    for (const RenderObject* outer = &box; outer; outer = outer->parent()) {
        if (outer->isPositioned())
            return true;
        if (outer->isFloating()) {
            const RenderObject* painter = outer->containingBlock();
            return painter && painter->style()->position() != mirel::EPosition::Static;
        }
    }
    return true;
}

// The place in the painting order of what a positioned box holds, for the time the hit test walks the box. A flow
// paints the positioned boxes whose containing block it is, and its floats, after its own content, by z-index; a box
// that is no containing block paints its floats with its content.
class StackingPlace {
public:
    StackingPlace(const RenderObject& box, NodeImpl::MouseEvent& event)
        : m_event(&event)
    {
        const RenderStyle& style = *box.style();
        const bool block = style.position() != mirel::EPosition::Static;
        // A cell or a caption of position "fixed" stays in its table, painted with it.
        const bool fixed = box.isPositioned() && style.position() == mirel::EPosition::Fixed;
        const RenderObject* painter = box.isPositioned() || box.isFloating() ? box.containingBlock() : nullptr;
        const bool placed = box.isPositioned()
            || (box.isFloating() && painter && painter->style()->position() != mirel::EPosition::Static);
        if (!block && !placed) {
            m_event = nullptr;
            return;
        }
        m_outer = event.currentLevels;
        m_hits = event.hits;
        if (box.isPositioned()) {
            const NodeImpl::MouseEvent::ContainingBlock* holder = fixed ? nullptr : entryOf(painter, event);
            const size_t floats = holder ? std::min(holder->floats, event.floatPainters.size()) : 0;
            m_escaped.assign(event.floatPainters.begin() + ptrdiff_t(floats), event.floatPainters.end());
            event.floatPainters.resize(floats);
        }
        if (fixed) {
            event.currentLevels = { style.zIndex(), sequenceIn(painter, box) };
        } else if (placed) {
            // Of a float and a positioned box of one z-index, the float is painted first.
            event.currentLevels = levelsInside(painter, event);
            event.currentLevels.push_back(int64_t(style.zIndex()) * 2 + (box.isPositioned() ? 1 : 0));
            if (box.isPositioned())
                event.currentLevels.push_back(sequenceIn(painter, box));
        }
        m_block = block;
        m_placed = placed || fixed;
        // A relatively positioned flow is painted in the flow around it, and paints its positioned boxes with it:
        // under all that the boxes around it paint after their flow.
        m_paintsPositioned = block && !m_placed && box.isFlow() && paintedInFlowOrder(box);
        if (m_paintsPositioned)
            event.currentLevels.push_back(NodeImpl::MouseEvent::pageFlow);
        if (block)
            event.containingBlocks.push_back({ &box, event.currentLevels, event.floatPainters.size() });
        m_painters = event.floatPainters.size();
    }
    ~StackingPlace()
    {
        if (!m_event)
            return;
        if (m_block)
            m_event->containingBlocks.pop_back();
        m_event->floatPainters.insert(m_event->floatPainters.end(), m_escaped.begin(), m_escaped.end());
        // What was found inside is painted with the box, unless it is a fixed box, which the page paints last. Of a
        // flow that lies in the flow around it, that is what its positioned boxes hold: its floats that hang out of it
        // are left to its parent, and so are those of the blocks inside it, whose painters are still being walked.
        std::vector<int64_t>& inner = m_event->innerLevels;
        const std::vector<int64_t>& own = m_event->currentLevels;
        const bool paintedOutside = m_event->innerFloatPainters.size() > m_painters;
        if (m_event->hits != m_hits && inner.size() >= own.size()
            && std::equal(own.begin(), own.end(), inner.begin())) {
            if (m_placed && inner.size() > own.size())
                inner.resize(own.size());
            else if (m_paintsPositioned && !paintedOutside
                && (inner.size() == own.size() || inner[own.size()] % 2 != 0))
                inner.resize(m_outer.size());
            else if (m_paintsPositioned && paintedOutside && inner.size() == own.size())
                inner.push_back(0); // over the flows that follow, shifted or not, as a float of this flow would be
        }
        m_event->currentLevels = std::move(m_outer);
    }
    StackingPlace(const StackingPlace&) = delete;
    StackingPlace& operator=(const StackingPlace&) = delete;

private:
    // Boxes of one z-index are painted in the order in which they came to their containing block, which is not
    // always that of the document: a fixed box inside another comes once the outer one is laid out.
    static int64_t sequenceIn(const RenderObject* block, const RenderObject& box)
    {
        return block && block->isFlow() ? static_cast<const mirel::RenderFlow*>(block)->positionedSequence(&box) : 0;
    }

    static const NodeImpl::MouseEvent::ContainingBlock* entryOf(
        const RenderObject* block, const NodeImpl::MouseEvent& event)
    {
        for (auto entry = event.containingBlocks.rbegin(); entry != event.containingBlocks.rend(); ++entry) {
            if (entry->box == block)
                return &*entry;
        }
        return nullptr;
    }

    // Where the content of a containing block is painted; the page's flow for the document's own.
    static std::vector<int64_t> levelsInside(const RenderObject* block, const NodeImpl::MouseEvent& event)
    {
        const NodeImpl::MouseEvent::ContainingBlock* entry = entryOf(block, event);
        return entry ? entry->levels : std::vector<int64_t> { NodeImpl::MouseEvent::pageFlow };
    }

    NodeImpl::MouseEvent* m_event;
    std::vector<int64_t> m_outer;
    // The painters of the floats that the box lies in below its containing block, which paints it instead.
    std::vector<const void*> m_escaped;
    unsigned m_hits = 0;
    // The painters of the floats around the box, which the floats inside it that hang out of it join.
    size_t m_painters = 0;
    bool m_block = false;
    bool m_placed = false;
    bool m_paintsPositioned = false;
};

// A float that no positioned box paints is painted after the content of the flow that paints it, but within that
// flow's own place: over what the flow holds, under what follows it. So is one in a relatively positioned flow.
class FloatPainter {
public:
    FloatPainter(const RenderObject& box, NodeImpl::MouseEvent& event)
    {
        if (!box.isFloating())
            return;
        const RenderObject* painter = box.containingBlock();
        if (!painter || painter->isPositioned())
            return;
        while (painter->parent() && painter->isFlow()
            && static_cast<const mirel::RenderFlow*>(painter)->leavesToParent(&box))
            painter = painter->parent();
        // The walk leaves an anonymous box with the element around it.
        while (painter->parent() && painter->isAnonymousBox())
            painter = painter->parent();
        m_event = &event;
        event.floatPainters.push_back(painter);
    }
    ~FloatPainter()
    {
        if (m_event)
            m_event->floatPainters.pop_back();
    }
    FloatPainter(const FloatPainter&) = delete;
    FloatPainter& operator=(const FloatPainter&) = delete;

private:
    NodeImpl::MouseEvent* m_event = nullptr;
};

} // namespace

void ElementImpl::attach()
{
    if (!renderer() && document()) {
        computeStyle();
        if (parentNode() && parentNode()->renderer() && style()->display() != mirel::EDisplay::None)
            insertRenderer(createRenderer());
    }
    NodeBaseImpl::attach();
    followingTextMayChange();
}

// Whether the white space after an element makes a box depends on the element's box.
void ElementImpl::followingTextMayChange()
{
    NodeImpl* next = nextSibling();
    if (next && next->isTextNode() && next->attached())
        next->recalcStyle();
}

void ElementImpl::detach()
{
    NodeBaseImpl::detach();
    if (!attached() && renderer()) {
        RenderObject* old = std::exchange(m_renderer, nullptr);
        old->setLeavingWithTree(document() && document()->tearingDown());
        old->detach();
    }
}

void ElementImpl::setAttributesChanged()
{
    setChanged(true);
    DocumentImpl* const doc = document();
    if (!attached() || !doc)
        return;
    size_t reach = doc->siblingReach();
    for (NodeImpl* node = nextSibling(); node && reach; node = node->nextSibling()) {
        if (node->isElementNode()) {
            node->setChanged(true);
            --reach;
        }
    }
}

RenderObject* ElementImpl::createRenderer()
{
    return RenderObject::createObject(this);
}

void ElementImpl::computeStyle()
{
    if (!document())
        return;
    // The first style takes in all that has changed so far.
    if (!attached())
        m_changed = false;
    WalkCounter::style();
    const int state = (mouseInside() ? StyleSelector::Hover : 0) | (focused() ? StyleSelector::Focus : 0)
        | (active() ? StyleSelector::Active : 0);
    setStyle(document()->styleSelector()->styleForElement(this, state));
}

void ElementImpl::insertRenderer(RenderObject* newRenderer)
{
    setRenderer(newRenderer);
    if (newRenderer && parentNode() && parentNode()->renderer())
        parentNode()->renderer()->addChild(newRenderer, nextRenderer());
}

void ElementImpl::recalcStyle()
{
    if (!attached() || !style())
        return;
    const Ref self(this);
    const Ref<RenderStyle> oldStyle = style();
    computeStyle();

    if (style()->needsNewRenderer(*oldStyle)) {
        detach();
        if (!attached() && parentNode() && parentNode()->attached())
            attach();
        else
            followingTextMayChange();
        return;
    }
    if (renderer())
        renderer()->setStyle(style());
    forEachChild([](NodeImpl& child) { child.recalcStyle(); });
}

void ElementImpl::setFocus(bool focused)
{
    NodeBaseImpl::setFocus(focused);
    applyChanges(true, false);
}

void ElementImpl::setActive(bool active)
{
    NodeBaseImpl::setActive(active);
    applyChanges(true, false);
}

// A hidden element may hold content that is made visible again, which the user sees and can click.
bool ElementImpl::showsBox() const
{
    if (!isOnPage(*this))
        return false;
    // What has no box holds none either.
    for (const NodeImpl* node = this; node;) {
        if (!node->renderer()) {
            node = node->traverseNextSibling(this);
            continue;
        }
        if (node->renderer()->style()->visiblity() == mirel::EVisiblity::Visible)
            return true;
        node = node->traverseNextNode(this);
    }
    return false;
}

bool ElementImpl::isInline() const
{
    return style() && style()->display() == mirel::EDisplay::Inline;
}

bool ElementImpl::prepareMouseEvent(int x, int y, int tx, int ty, MouseEvent* event)
{
    const size_t mark = event->restyles.size();
    ++event->walkDepth;
    const auto leave = qScopeGuard([event] {
        if (--event->walkDepth == 0) {
            leaveCoveredElements(*event);
            event->restyleFrom(0);
        }
    });
    if (!isOnPage(*this)) {
        // Otherwise an element that its own hover rule hides would never come back.
        if (mouseInside())
            updateMouseState(false, *event, mark);
        return false;
    }

    const QPoint position = positionOf(renderer(), { tx, ty });
    const QScopedValueRollback level(event->currentZIndex);
    if (renderer()->isPositioned())
        event->currentZIndex = renderer()->style()->zIndex();
    const FloatPainter floatPlace(*renderer(), *event);
    const StackingPlace place(*renderer(), *event);

    bool inside = boxContains(*renderer(), position, x, y) && event->acceptHit(this, tx, ty);
    // As forEachChild(), but the children that the index passes over are not even referenced: one list can be long.
    const HitTestIndex* index = document() ? &document()->hitTestIndex() : nullptr;
    const QPoint point = QPoint(x, y) - position; // as the children keep their bounds
    for (NodeImpl* child = index ? index->firstToVisit(*this, point.x(), point.y()) : firstChild(); child;) {
        const Ref<NodeImpl> visited(child);
        WalkCounter::step();
        inside |= visited->prepareMouseEvent(x, y, position.x(), position.y(), event);
        if (visited->parentNode() != this)
            child = nullptr;
        else
            child = index ? index->nextToVisit(*visited, point.x(), point.y()) : visited->nextSibling();
    }
    event->leaveFloatPainter(renderer());
    updateMouseState(inside, *event, mark);
    return inside;
}

QRect ElementImpl::measureHitBounds(int tx, int ty, uint32_t generation)
{
    WalkCounter::step();
    const QPoint parentPosition(tx, ty);
    if (!isOnPage(*this)) {
        m_hitDivided = false;
        m_hitContentKept = false;
        return storeHitBounds({}, parentPosition, generation);
    }
    const RenderObject& box = *renderer();
    const QPoint position = positionOf(&box, parentPosition);
    const bool farOut = !HitTestIndex::farFromTheEdges(position);
    const QRect own = boxTakesHits(box) ? box.containsPointBounds(position.x(), position.y()) : QRect();
    // Measured in this generation, and laid out by none of the layouts since: the children keep their bounds and the
    // runs that they make. The box itself may have moved, widened or grown.
    if (m_hitGeneration == generation && m_hitContentKept && box.hitBoundsKnown() && !farOut) {
        const QRect content = m_hitContentBounds.translated(position);
        if (HitTestIndex::farFromTheEdges(content))
            return storeHitBounds(own | content, parentPosition, generation, m_hitMoves);
    }

    m_hitDivided = false;
    HitTestIndex& index = document()->hitTestIndex();
    const size_t mark = index.childrenMark();
    QRect content;
    bool contentMoves = true;
    for (NodeImpl* child = firstChild(); child;) {
        // Fetching the next sibling while this one is measured: in a long list, each would wait on the memory.
        NodeImpl* next = child->nextSibling();
        if (next)
            __builtin_prefetch(next);
        content |= child->measureHitBounds(position.x(), position.y(), generation);
        contentMoves &= child->m_hitMoves;
        index.measured(*child, mark);
        child = next;
    }
    index.divide(*this, mark);
    // A position cut off anywhere below keeps the content from moving with the box.
    contentMoves &= !farOut;
    m_hitContentKept = contentMoves && laysOutItsContent(box) && HitTestIndex::farFromTheEdges(content);
    m_hitContentBounds = content.translated(-position);
    if (m_hitContentKept)
        box.setHitBoundsKnown();
    return storeHitBounds(own | content, parentPosition, generation, contentMoves && isPlacedFromParent(&box));
}

void ElementImpl::updateMouseState(bool inside, MouseEvent& event, size_t mark)
{
    if (!event.updatesState)
        return;
    const bool wasInside = mouseInside();
    const bool wasActive = active();
    setMouseInside(inside);
    if (inside) {
        // The innermost element comes first, as deep in the walk as the elements around it that follow are many.
        if (event.insideElements.empty())
            event.insideElements.reserve(size_t(std::max(event.walkDepth, 1)));
        event.insideElements.emplace_back(this);
    }
    if (!inside || event.type == MouseEventType::Release)
        m_active = false;
    else if (event.type == MouseEventType::Press)
        m_active = true;
    if ((inside || active()) && document())
        document()->hitTestIndex().remember(*this);

    if (style() && ((inside != wasInside && style()->hasHover()) || (active() != wasActive && style()->hasActive()))) {
        // Its restyle takes in those found inside it.
        event.restyles.resize(mark);
        event.restyles.emplace_back(this);
    }
}

void ElementImpl::leaveCoveredElements(MouseEvent& event)
{
    const std::vector<Ref<NodeImpl>> found = std::exchange(event.insideElements, {});
    // Kept off the heap for the depths of real pages: every move of the pointer comes here.
    QVarLengthArray<const NodeImpl*, 128> pointedAt;
    for (const NodeImpl* inner : { event.innerNode.get(), event.innerPicture.get() }) {
        for (const NodeImpl* node = inner; node; node = node->parentNode())
            pointedAt.push_back(node);
    }
    std::sort(pointedAt.begin(), pointedAt.end());
    const auto restyled = [&event](const NodeImpl* node) {
        for (; node; node = node->parentNode()) {
            if (std::any_of(event.restyles.begin(), event.restyles.end(),
                    [node](const Ref<NodeImpl>& restyle) { return restyle.get() == node; }))
                return true;
        }
        return false;
    };
    for (const Ref<NodeImpl>& node : found) {
        if (!node->mouseInside() || std::binary_search(pointedAt.begin(), pointedAt.end(), node.get()))
            continue;
        auto& element = static_cast<ElementImpl&>(*node);
        const bool wasActive = element.active();
        element.setMouseInside(false);
        element.m_active = false;
        const RenderStyle* style = element.style();
        if (style && (style->hasHover() || (wasActive && style->hasActive())) && !restyled(&element))
            event.restyles.emplace_back(&element);
    }
}

SelectionPoint ElementImpl::findSelectionNode(int x, int y, int tx, int ty, Ref<NodeImpl>& node, int& offset)
{
    if (!isOnPage(*this))
        return SelectionPoint::After;

    const QPoint position = positionOf(renderer(), { tx, ty });
    Ref<NodeImpl> lastNode;
    int lastOffset = 0;
    SelectionPoint result = SelectionPoint::After;
    for (NodeImpl* child = firstChild(); child && result == SelectionPoint::After; child = child->nextSibling()) {
        if (!child->renderer())
            continue;
        Ref<NodeImpl> childNode;
        int childOffset = 0;
        result = child->findSelectionNode(x, y, position.x(), position.y(), childNode, childOffset);
        // A point before a box placed apart may still be after the text that follows it, as on a line beside a float
        // on the right, beside a box moved along its line, or in a table's body below its head.
        if (result == SelectionPoint::Before && isPlacedApart(*child->renderer())) {
            result = SelectionPoint::After;
        } else if (result != SelectionPoint::Before && childNode) {
            lastNode = childNode;
            lastOffset = childOffset;
        }
    }
    if (result == SelectionPoint::Before && !lastNode)
        return result;

    // A point between two children counts as the end of the earlier one.
    node = lastNode;
    offset = lastOffset;
    return result == SelectionPoint::After ? result : SelectionPoint::Inside;
}

} // namespace DOM

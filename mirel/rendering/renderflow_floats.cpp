// A flow's floats and positioned boxes: placing them, the room that they leave, and the order of painting.
#include "mirel/rendering/renderflow.h"

#include "mirel/rendering/renderlistmarker.h"
#include "mirel/rendering/specialobjects.h"

#include <algorithm>
#include <utility>

namespace mirel {

namespace {

bool includes(EClear sides, EClear side)
{
    return sides == side || sides == EClear::Both;
}

std::vector<RenderObject*> positionedInOrder(SpecialObjects& special)
{
    if (!special.positionedOrderKnown) {
        std::vector<std::pair<unsigned, RenderObject*>> entries;
        for (const SpecialObjects::Positioned& entry : std::as_const(special.positioned)) {
            if (entry.renderer)
                entries.emplace_back(entry.sequence, entry.renderer);
        }
        std::ranges::sort(entries);
        special.positionedOrder.assign(entries.size(), {});
        std::ranges::transform(
            entries, special.positionedOrder.begin(), [](const auto& entry) { return entry.second; });
        special.positionedOrderKnown = true;
    }

    std::vector<RenderObject*> boxes;
    boxes.reserve(special.positionedOrder.size());
    for (const WeakPtr<RenderObject>& box : special.positionedOrder) {
        if (box)
            boxes.push_back(box);
    }
    return boxes;
}

} // namespace

SpecialObjects& RenderFlow::specialObjects()
{
    if (!m_special)
        m_special = std::make_unique<SpecialObjects>();
    return *m_special;
}

// A float needs no search: the flow is about to be marked, and its entry is a weak pointer.
void RenderFlow::removeSpecialObject(RenderObject* object)
{
    if (!m_special)
        return;
    if (m_special->positioned.remove(object))
        m_special->positionedOrderKnown = false;
    m_special->paintIndex.reset();
    m_special->hangingFloats.remove(object);
    m_special->hangingIndex.reset();
}

void RenderFlow::insertPositioned(RenderObject* box)
{
    RenderObject* block = box->containingBlock();
    if (block == box)
        return;
    SpecialObjects& special = static_cast<RenderFlow*>(block)->specialObjects();
    SpecialObjects::Positioned& entry = special.positioned[box];
    if (entry.renderer)
        return;
    entry = { box, special.nextSequence++ };
    if (special.positionedOrderKnown)
        special.positionedOrder.emplace_back(box); // the latest comes last
    block->setContainsPositioned(true);
}

void RenderFlow::layoutSpecialObjects()
{
    if (!m_special || m_special->positioned.isEmpty())
        return;
    if (m_special->positioned.removeIf([](auto entry) { return !entry.value().renderer; }) > 0)
        m_special->positionedOrderKnown = false; // made again without them

    // A fixed box inside one of these joins the root's list while that is being worked through.
    unsigned known = 0;
    do {
        known = m_special->nextSequence;
        for (RenderObject* box : positionedInOrder(*m_special))
            box->layout();
    } while (known != m_special->nextSequence);
}

std::vector<RenderObject*> RenderFlow::ownSpecialObjects() const
{
    if (!m_special)
        return {};
    std::vector<RenderObject*> boxes;
    for (RenderObject* box : m_special->floats) {
        if (box && box->isFloating())
            boxes.push_back(box);
    }
    const std::vector<RenderObject*> positioned = positionedInOrder(*m_special);
    boxes.insert(boxes.end(), positioned.begin(), positioned.end());
    // Most often none has a z-index, and a long row of floats must not be sorted at every layout.
    const auto zIndex = [](const RenderObject* box) { return box->style()->zIndex(); };
    if (!std::ranges::is_sorted(boxes, {}, zIndex))
        std::ranges::stable_sort(boxes, {}, zIndex);
    return boxes;
}

Extent RenderFlow::measureSpecialObjects()
{
    if (!m_special)
        return {};
    Extent extent;
    std::vector<PaintIndex::Entry> entries;
    for (RenderObject* box : ownSpecialObjects()) {
        box->updatePaintExtent();
        entries.push_back({ box, box->paintExtent() });
        extent.unite(entries.back().extent);
    }
    m_special->paintIndex.emplace(std::move(entries));

    std::vector<PaintIndex::Entry> hanging;
    for (const RenderObject* key : m_special->hangingOrder) {
        const SpecialObjects::HangingFloat& entry = m_special->hangingFloats.value(key);
        if (!entry.renderer)
            continue;
        entry.renderer->updatePaintExtent();
        hanging.push_back({ entry.renderer, entry.renderer->paintExtent().moved(entry.origin.y()) });
        extent.unite(hanging.back().extent);
    }
    m_special->hangingIndex.emplace(std::move(hanging));
    return extent;
}

// The list markers taken along lie beside floats of this flow as well as beside those of its children: they are
// painted after both. Markers stay here only while no positioned box is inside, which would have to be painted above.
void RenderFlow::printSpecialObjects(QPainter* p, int x, int y, int w, int h, int tx, int ty)
{
    printHangingFloats(p, x, y, w, h, tx, ty, false);
    if (m_special && m_special->paintIndex) {
        const Extent band = bandOf(y, h, ty);
        for (const PaintIndex::Entry& entry : m_special->paintIndex->candidates(band)) {
            if (entry.extent.meets(band) && !m_special->paintedByParent.contains(entry.renderer))
                entry.renderer->print(p, x, y, w, h, tx, ty);
        }
    }
    printHangingFloats(p, x, y, w, h, tx, ty, true);
}

void RenderFlow::printHangingFloats(QPainter* p, int x, int y, int w, int h, int tx, int ty, bool listMarkers)
{
    if (!m_special || !m_special->hangingIndex)
        return;
    const Extent band = bandOf(y, h, ty);
    for (const PaintIndex::Entry& entry : m_special->hangingIndex->candidates(band)) {
        const SpecialObjects::HangingFloat hanging = m_special->hangingFloats.value(entry.renderer);
        if (hanging.renderer && hanging.renderer->isListMarker() == listMarkers && entry.extent.meets(band)
            && !m_special->paintedByParent.contains(entry.renderer))
            hanging.renderer->print(p, x, y, w, h, tx + hanging.origin.x(), ty + hanging.origin.y());
    }
}

bool RenderFlow::leavesToParent(const RenderObject* box) const
{
    return m_special && m_special->paintedByParent.contains(box);
}

unsigned RenderFlow::positionedSequence(const RenderObject* box) const
{
    if (!m_special)
        return 0;
    const auto entry = m_special->positioned.constFind(box);
    return entry == m_special->positioned.cend() ? 0 : entry->sequence;
}

std::vector<RenderObject*> RenderFlow::paintedSpecialObjects() const
{
    std::vector<RenderObject*> boxes;
    if (!m_special)
        return boxes;
    const auto addHanging = [&](bool listMarkers) {
        for (const RenderObject* key : m_special->hangingOrder) {
            RenderObject* box = m_special->hangingFloats.value(key).renderer;
            if (box && box->isListMarker() == listMarkers)
                boxes.push_back(box);
        }
    };
    addHanging(false);
    for (RenderObject* box : ownSpecialObjects()) {
        if (!m_special->paintedByParent.contains(box))
            boxes.push_back(box);
    }
    addHanging(true);
    return boxes;
}

// The parent, if it has floats that reach into this flow and this flow's lines have to make way for them.
const RenderFlow* RenderFlow::flowWithOuterFloats() const
{
    if (!parent() || !parent()->isFlow() || isHidden() || isInline() || isTableCell())
        return nullptr;
    if (flowsAroundFloats() && (style()->htmlHacks() || isTable()))
        return nullptr;
    const auto* flow = static_cast<const RenderFlow*>(parent());
    return flow->floatReach().bottom() > m_y ? flow : nullptr;
}

void RenderFlow::clearFloats(const RenderFlow* outer)
{
    if (!m_special && !outer)
        return;
    SpecialObjects& special = specialObjects();
    special.floats.clear();
    special.placedFloats = 0;
    special.paintIndex.reset();
    special.hangingOrder.clear();
    special.hangingFloats.clear();
    special.hangingIndex.reset();
    special.paintedByParent.clear();
    special.tookPositioned = false;
    special.floatBoxes.reset(outer ? outer->floatReach().moved(-m_y) : FloatReach {});
    special.xBesideOuterFloats = outer ? std::optional(outer->xForChild(this)) : std::nullopt;
}

void RenderFlow::insertFloat(RenderObject* box)
{
    box->setPos(box->xPos(), m_height);
    box->layout();
    specialObjects().floats.emplace_back(box);
}

void RenderFlow::specialHandler(RenderObject* box)
{
    if (box->isFloating())
        insertFloat(box);
    else
        insertPositioned(box);
}

void RenderFlow::positionNewFloats()
{
    while (m_special && m_special->placedFloats < m_special->floats.size())
        placeFloat(m_special->floats[m_special->placedFloats++]);
}

// A float that is wider than the flow is placed as if it just fitted. One met on the first line starts where that
// line's indent ends, as an inside list marker does. One that clears a side goes below the floats there, as a block
// does.
void RenderFlow::placeFloat(RenderObject* box)
{
    const Room content { leftOffset(), rightOffset() };
    const int width = saturate(box->width() + box->marginLeft() + box->marginRight());
    const int height = saturate(box->height() + box->marginTop() + box->marginBottom());
    const int needed = std::min(width, content.right - content.left);

    int y = std::max(m_height, floatReach().lowestTop);
    const EClear clear = box->style()->clear();
    if (includes(clear, EClear::Left))
        y = std::max(y, leftBottom());
    if (includes(clear, EClear::Right))
        y = std::max(y, rightBottom());
    Room room = narrowedByFloats(content, y);
    while (room.right - room.left < needed && room.bottom > y) {
        y = room.bottom;
        room = narrowedByFloats(content, y);
    }

    const EFloat side = box->style()->floating();
    const int left = saturate(side == EFloat::Left ? room.left : room.right - width);
    box->setPos(left + box->marginLeft(), y + box->marginTop());
    m_special->floatBoxes.add({ side, left, saturate(left + width), { y, saturate(y + height) } });
    // What relative positioning moves inside the float can be scrolled to also when the float hangs out of its block.
    noteRelativeReach(box);
}

std::vector<size_t> RenderFlow::outerFloatCounts() const
{
    std::vector<size_t> counts;
    for (const RenderFlow* flow = this; flow->m_special && flow->m_special->xBesideOuterFloats;) {
        if (!flow->parent() || !flow->parent()->isFlow())
            break;
        flow = static_cast<const RenderFlow*>(flow->parent());
        counts.push_back(flow->m_special ? flow->m_special->floatBoxes.size() : 0);
    }
    return counts;
}

// The floats that the flows around have placed since, such as those of the box's own content that reach out of it,
// come after the box. The box leads the first line, after its indent.
int RenderFlow::xForLeadingFloat(const RenderObject* box, int y, const std::vector<size_t>& counts) const
{
    const int indent = textIndent();
    const bool leftToRight = style()->direction() == EDirection::Ltr;
    Room room { saturate(borderLeft() + paddingLeft() + (leftToRight ? indent : 0)),
        saturate(m_width - borderRight() - paddingRight() - (leftToRight ? 0 : indent)) };
    int dx = 0;
    int dy = 0;
    size_t index = 0;
    for (const RenderFlow* flow = this; index < counts.size() && flow->m_special && flow->m_special->xBesideOuterFloats;
         ++index) {
        if (!flow->parent() || !flow->parent()->isFlow())
            break;
        dx = saturate(dx + *flow->m_special->xBesideOuterFloats);
        dy = saturate(dy + flow->m_y);
        flow = static_cast<const RenderFlow*>(flow->parent());
        if (!flow->m_special)
            break;
        const FloatGap gap = flow->m_special->floatBoxes.gapAt(saturate(y + dy), counts[index]);
        if (gap.left)
            room.left = std::max(room.left, saturate(*gap.left - dx));
        if (gap.right)
            room.right = std::min(room.right, saturate(*gap.right - dx));
    }
    const int width = saturate(box->width() + box->marginLeft() + box->marginRight());
    const int left = box->style()->floating() == EFloat::Left ? room.left : saturate(room.right - width);
    return saturate(left + box->marginLeft());
}

void RenderFlow::addOverHangingFloats(RenderFlow* child)
{
    if (!child->m_special)
        return;
    child->m_special->floatBoxes.forEachIn({ child->m_height, maxCoordinate },
        [&](const FloatBox& box) { specialObjects().floatBoxes.add(box.moved(child->m_x, child->m_y)); });
    // A float without height below the child's end narrows nothing, but a later float or a block that clears keeps
    // below it too.
    for (const FloatBox& box : child->m_special->floatBoxes.flatBoxes()) {
        if (box.rows.bottom > child->m_height) {
            specialObjects().floatBoxes.add(
                { box.side, saturate(box.left + child->m_x), saturate(box.right + child->m_x),
                    { saturate(box.rows.top + child->m_y), saturate(box.rows.bottom + child->m_y) } });
        }
    }
    if (!child->isTable())
        takeHangingFloats(*child);
}

// The floats that reach below the child are painted here, after the blocks that they overlap. A relatively positioned
// child takes its floats along when it is shifted, and its positioned boxes, which are painted after them.
void RenderFlow::takeHangingFloats(RenderFlow& child)
{
    SpecialObjects& from = *child.m_special;
    QPoint childOrigin(child.m_x, child.m_y);
    child.relativePositionOffset(childOrigin.rx(), childOrigin.ry());
    const auto take = [&](RenderObject* box, QPoint origin, bool hangsOut) {
        if (!hangsOut) {
            from.paintedByParent.remove(box); // The child may have grown around it without a new layout.
            return false;
        }
        SpecialObjects& special = specialObjects();
        if (!special.hangingFloats.contains(box))
            special.hangingOrder.push_back(box);
        special.hangingFloats.insert(box, { box, childOrigin + origin });
        special.hangingIndex.reset();
        from.paintedByParent.insert(box);
        return true;
    };
    const auto hangsOut = [&](const RenderObject* box, QPoint origin) {
        return int64_t(origin.y()) + box->yPos() + box->height() + box->marginBottom() > child.m_height;
    };
    // An outside marker beside floats that this flow or the flows around it paint after the child would lie under
    // them: it goes along, to be painted after them. So does one that an indent has put inside its item, where the
    // item's later blocks are painted.
    const auto coveredMarker = [&](const RenderObject* box, QPoint origin) {
        if (!box->isListMarker() || (m_special && m_special->tookPositioned))
            return false;
        const auto* marker = static_cast<const RenderListMarker*>(box);
        if (marker->isInside())
            return false;
        const QPoint at = childOrigin + origin + QPoint(box->xPos(), box->yPos());
        const int reach = marker->outsideReach();
        const bool left = box->style()->floating() == EFloat::Left;
        if (isListItem() && box->parent() == &child
            && (left ? at.x() > borderLeft() + paddingLeft()
                     : int64_t(at.x()) + box->width() < m_width - borderRight() - paddingRight()))
            return true;
        return m_special
            && floatsMeet(left ? saturate(at.x() - reach) : saturate(at.x() + box->width()),
                left ? at.x() : saturate(at.x() + box->width() + reach), at.y());
    };

    // Floats are painted below positioned boxes, except those of a negative z-index: once one of them goes, the
    // positioned boxes go along, in the order of their z-indices. So do those of the children that follow, which are
    // painted over them.
    bool takesPositioned = m_special && m_special->tookPositioned;
    std::vector<std::pair<RenderObject*, QPoint>> markers;
    for (RenderObject* box : from.floats) {
        if (box && box->isFloating() && coveredMarker(box, {}))
            markers.emplace_back(box, QPoint());
        else if (box && box->isFloating())
            takesPositioned |= take(box, {}, hangsOut(box, {}));
    }
    const std::vector<const RenderObject*> order = from.hangingOrder;
    for (const RenderObject* key : order) {
        const SpecialObjects::HangingFloat entry = from.hangingFloats.value(key);
        if (entry.renderer && coveredMarker(entry.renderer, entry.origin))
            markers.emplace_back(entry.renderer, entry.origin);
        else if (entry.renderer && !entry.renderer->isPositioned())
            takesPositioned |= take(entry.renderer, entry.origin, hangsOut(entry.renderer, entry.origin));
    }
    for (const auto& [marker, origin] : markers)
        take(marker, origin, true);
    const auto takePositioned = [&](RenderObject* box, QPoint origin) {
        if (take(box, origin, takesPositioned && box->style()->zIndex() >= 0))
            m_special->tookPositioned = true;
    };
    for (const RenderObject* key : order) {
        const SpecialObjects::HangingFloat entry = from.hangingFloats.value(key);
        if (entry.renderer && entry.renderer->isPositioned())
            takePositioned(entry.renderer, entry.origin);
    }
    for (RenderObject* box : child.ownSpecialObjects()) {
        if (box->isPositioned())
            takePositioned(box, {});
    }
}

void RenderFlow::moveBelowFloats(EClear sides)
{
    if (includes(sides, EClear::Left))
        m_height = std::max(m_height, leftBottom());
    if (includes(sides, EClear::Right))
        m_height = std::max(m_height, rightBottom());
}

FloatReach RenderFlow::floatReach() const
{
    return m_special ? m_special->floatBoxes.reach() : FloatReach {};
}

int RenderFlow::floatBottom() const
{
    return std::max(floatReach().bottom(), 0);
}

int RenderFlow::leftBottom() const
{
    return std::max(floatReach().leftBottom, 0);
}

int RenderFlow::rightBottom() const
{
    return std::max(floatReach().rightBottom, 0);
}

RenderFlow::Room RenderFlow::narrowedByFloats(Room room, int y) const
{
    int dx = 0;
    int dy = 0;
    for (const RenderFlow* flow = this; flow->m_special;) {
        const FloatGap gap = flow->m_special->floatBoxes.gapAt(y + dy);
        if (gap.left)
            room.left = std::max(room.left, saturate(*gap.left - dx));
        if (gap.right)
            room.right = std::min(room.right, saturate(*gap.right - dx));
        if (gap.left || gap.right)
            room.bottom = std::min(room.bottom, saturate(gap.bottom - dy));
        if (!flow->m_special->xBesideOuterFloats || !flow->parent() || !flow->parent()->isFlow())
            break;
        dx = saturate(dx + *flow->m_special->xBesideOuterFloats);
        dy = saturate(dy + flow->m_y);
        flow = static_cast<const RenderFlow*>(flow->parent());
    }
    return room;
}

// The positioned boxes inside this flow are painted by its children, before the floats and markers that it took
// along, and have to stay over the markers: those are painted where they were, below the floats. Only once all the
// children are laid out is it known whether there are any.
void RenderFlow::giveBackMarkers()
{
    if (!m_special || !containsPositioned())
        return;
    std::erase_if(m_special->hangingOrder, [&](const RenderObject* key) {
        const SpecialObjects::HangingFloat entry = m_special->hangingFloats.value(key);
        if (!entry.renderer || !entry.renderer->isListMarker())
            return false;
        RenderObject* from = entry.renderer->parent();
        while (from && from->parent() != this)
            from = from->parent();
        if (from && from->isFlow() && static_cast<RenderFlow*>(from)->m_special)
            static_cast<RenderFlow*>(from)->m_special->paintedByParent.remove(key);
        m_special->hangingFloats.remove(key);
        m_special->hangingIndex.reset();
        return true;
    });
}

bool RenderFlow::floatsMeet(int left, int right, int y) const
{
    int dx = 0;
    int dy = 0;
    for (const RenderFlow* flow = this; flow->m_special;) {
        bool meets = false;
        const int row = saturate(y + dy);
        flow->m_special->floatBoxes.forEachIn({ row, saturate(row + 1) }, [&](const FloatBox& box) {
            meets |= box.rows.top <= row && row < box.rows.bottom && box.left < saturate(right + dx)
                && saturate(left + dx) < box.right;
        });
        if (meets)
            return true;
        if (!flow->m_special->xBesideOuterFloats || !flow->parent() || !flow->parent()->isFlow())
            break;
        dx = saturate(dx + *flow->m_special->xBesideOuterFloats);
        dy = saturate(dy + flow->m_y);
        flow = static_cast<const RenderFlow*>(flow->parent());
    }
    return false;
}

int RenderFlow::firstLineIndent() const
{
    return m_firstLine ? textIndent() : 0;
}

int RenderFlow::textIndent() const
{
    const Length indent = style()->textIndent();
    return indent.minWidth(indent.isPercent() ? containingBlock()->contentWidth() : 0);
}

int RenderFlow::leftOffset() const
{
    const int indent = style()->direction() == EDirection::Ltr ? firstLineIndent() : 0;
    return saturate(borderLeft() + paddingLeft() + indent);
}

int RenderFlow::rightOffset() const
{
    const int indent = style()->direction() == EDirection::Rtl ? firstLineIndent() : 0;
    return saturate(m_width - borderRight() - paddingRight() - indent);
}

RenderFlow::Room RenderFlow::lineRoom(int y) const
{
    return narrowedByFloats({ leftOffset(), rightOffset() }, y);
}

int RenderFlow::leftRelOffset(int y, int fixedOffset, int* heightRemaining) const
{
    const Room room = narrowedByFloats({ fixedOffset, m_width }, y);
    if (heightRemaining)
        *heightRemaining = room.heightBelow(y);
    return room.left;
}

int RenderFlow::rightRelOffset(int y, int fixedOffset, int* heightRemaining) const
{
    const Room room = narrowedByFloats({ 0, fixedOffset }, y);
    if (heightRemaining)
        *heightRemaining = room.heightBelow(y);
    return room.right;
}

int RenderFlow::leftOffset(int y) const
{
    return leftRelOffset(y, leftOffset());
}

int RenderFlow::rightOffset(int y) const
{
    return rightRelOffset(y, rightOffset());
}

int RenderFlow::lineWidth(int y) const
{
    const Room room = lineRoom(y);
    return std::max(saturate(room.right - room.left), 0);
}

} // namespace mirel

/*
 * Shares a frameset's area out among rows and columns, places a frame or inner frameset in each
 * cell and lets the mouse move the borders. layout() sizes both axes from the element's lengths;
 * positionFrames() then turns the sizes into cell boxes and locks the borders that must not move.
 * userResize() points each axis at the border under the pointer, keeps the press position in
 * m_dragStart, and on release changes the sizes and positions the cells again.
 */
#include "mirel/rendering/renderframeset.h"

#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/html/htmlframeelements.h"
#include "mirel/mirel_view.h"
#include "mirel/rendering/renderpart.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

using DOM::EventId;

namespace mirel {
namespace {

constexpr int minTrackSize = 14;

// Tracks that are all fixed keep their proportions and fill the room.
void makeProportional(std::vector<Length>& lengths)
{
    int64_t sum = 0;
    for (const Length& length : lengths)
        sum += length.value();
    if (sum == 0 || !std::ranges::all_of(lengths, &Length::isFixed))
        return;
    // Fixed 100 and 200 become 33% and 66%. The percent lost in rounding is handed out by the last
    // step of distribute().
    for (Length& length : lengths)
        length = Length(length.value() * int64_t(100) / sum, LengthType::Percent);
}

std::vector<size_t> tracksOfType(const std::vector<Length>& lengths, std::optional<LengthType> type)
{
    std::vector<size_t> tracks;
    for (size_t track = 0; track < lengths.size(); ++track) {
        if (!type || lengths[track].type() == type)
            tracks.push_back(track);
    }
    return tracks;
}

bool isFixedCell(const RenderBox& cell)
{
    if (cell.isFrameSet())
        return static_cast<const RenderFrameSet&>(cell).frameSetImpl()->noResize();
    const DOM::HTMLFrameElementImpl* frame = static_cast<const RenderFrame&>(cell).frameImpl();
    return frame && frame->noResize();
}

} // namespace

// Afterwards the sizes add up to the room less the borders, or to 0 when the borders alone need
// more. There must be at least one length, as there is one border fewer. All borders become
// movable again, so positionFrames() has to follow to lock some.
void RenderFrameSet::Axis::distribute(std::vector<Length> lengths, int room, int border)
{
    makeProportional(lengths);
    sizes.assign(lengths.size(), 0);
    movable.assign(lengths.size() - 1, true);
    // A drag in progress keeps its border through a layout (the view may be resized while the button is held).
    if (pointedBorder && *pointedBorder >= movable.size())
        pointedBorder.reset();
    const int available = std::max(0, saturate(room - int64_t(border) * std::ssize(movable)));
    int rest = available;
    // Clamping to the rest leaves late tracks what remains: with 100 available, fixed 80 and 50
    // end up as 80 and 20. It adds to the size because the last loop serves tracks a second time.
    const auto give = [&](size_t track, int64_t wanted) {
        const int size = int(std::clamp<int64_t>(wanted, 0, rest));
        sizes[track] += size;
        rest -= size;
    };

    for (const LengthType type : { LengthType::Fixed, LengthType::Percent }) {
        for (const size_t track : tracksOfType(lengths, type))
            give(track, std::max(lengths[track].minWidth(available), minTrackSize));
    }

    const std::vector<size_t> relative = tracksOfType(lengths, LengthType::Relative);
    int64_t shares = 0;
    for (const size_t track : relative)
        shares += lengths[track].value();
    const int equalShare = shares == 0 && !relative.empty() ? rest / int(relative.size()) : 0;
    for (const size_t track : relative) {
        // Both the rest and the shares shrink with each track, so rounding loses nothing: for 1*
        // and 2* in 100 pixels, the first gets 100 / 3 = 33 and the second 2 * 67 / 2 = 67.
        give(track, shares > 0 ? int64_t(lengths[track].value()) * rest / shares : equalShare);
        shares -= lengths[track].value();
    }

    // What is still left goes to the percentage tracks if there are some, and to all tracks
    // otherwise. Dividing by the tracks still to serve spreads the remainder: 5 pixels among three
    // give 1, 2 and 2.
    std::vector<size_t> takers = tracksOfType(lengths, LengthType::Percent);
    if (takers.empty())
        takers = tracksOfType(lengths, std::nullopt);
    for (size_t served = 0; served < takers.size(); ++served)
        give(takers[served], rest / int(takers.size() - served));
}

std::optional<size_t> RenderFrameSet::Axis::borderAt(int position, int border) const
{
    int64_t start = 0;
    for (size_t index = 0; index < movable.size(); ++index, start += border) {
        start += sizes[index];
        // Both ends count, so a border of 0 can still be hit at one position, and one of 4 after a
        // track of 100 is hit from 100 to 104.
        if (position >= start && position <= start + border)
            return index;
    }
    return std::nullopt;
}

void RenderFrameSet::Axis::fixTrack(size_t track)
{
    if (track > 0)
        movable[track - 1] = false;
    if (track < movable.size())
        movable[track] = false;
}

void RenderFrameSet::Axis::pointAt(int position, int border)
{
    pointedBorder = borderAt(position, border);
    if (pointedBorder && !movable[*pointedBorder])
        pointedBorder.reset();
}

void RenderFrameSet::Axis::drag(int distance)
{
    // A layout since the press may have locked the border.
    if (!pointedBorder || !movable[*pointedBorder])
        return;
    int& before = sizes[*pointedBorder];
    int& after = sizes[*pointedBorder + 1];
    // One track gains what the other loses, so the total stays. With 100 before and 50 after, a
    // distance of 80 is cut to 50 and leaves 150 and 0.
    distance = std::clamp(distance, -before, after);
    before += distance;
    after -= distance;
}

RenderFrameSet::RenderFrameSet(DOM::HTMLFrameSetElementImpl* element)
    : m_element(element)
{
}

RenderFrameSet::~RenderFrameSet()
{
    // The override cursor belongs to the whole application and would outlast a frameset destroyed
    // during a drag.
    endDrag();
}

MirelView* RenderFrameSet::view() const
{
    return m_element->document() ? m_element->document()->view() : nullptr;
}

void RenderFrameSet::setStyle(RenderStyle* style)
{
    RenderBox::setStyle(style);
    setInline(false);
}

void RenderFrameSet::calcMinMaxWidth()
{
    m_minWidth = m_maxWidth = 0;
    setMinMaxKnown(true);
}

std::vector<RenderBox*> RenderFrameSet::cells() const
{
    std::vector<RenderBox*> boxes;
    for (RenderObject* child = firstChild(); child; child = child->nextSibling()) {
        if (child->isFrame() || child->isFrameSet())
            boxes.push_back(static_cast<RenderBox*>(child));
    }
    return boxes;
}

void RenderFrameSet::layout()
{
    // Only the outermost frameset measures the view; an inner one gets its size from the outer
    // positionFrames(), which sets it before calling layout().
    if (view() && !parent()->isFrameSet()) {
        setWidth(view()->visibleWidth());
        setHeight(view()->visibleHeight());
    }
    m_element->verifyLayout();
    m_rows.distribute(m_element->rows(), height(), m_element->border());
    m_cols.distribute(m_element->cols(), width(), m_element->border());
    positionFrames();
    setLayouted(true);
}

void RenderFrameSet::positionFrames()
{
    const int border = m_element->border();
    size_t row = 0;
    size_t col = 0;
    QPoint position;
    for (RenderBox* cell : cells()) {
        // Children beyond the grid, such as the fifth in two rows of two, get an empty box but are
        // still laid out.
        const bool surplus = row == m_rows.sizes.size();
        cell->setPos(position.x(), position.y());
        cell->setWidth(surplus ? 0 : m_cols.sizes[col]);
        cell->setHeight(surplus ? 0 : m_rows.sizes[row]);
        cell->layout();
        if (surplus)
            continue;
        if (isFixedCell(*cell)) {
            m_rows.fixTrack(row);
            m_cols.fixTrack(col);
        }
        position.rx() = saturate(position.x() + cell->width() + border);
        if (++col == m_cols.sizes.size()) {
            position = QPoint(0, saturate(position.y() + m_rows.sizes[row++] + border));
            col = 0;
        }
    }
}

// The frames' widgets cover all but the borders. An inner frameset paints its own, which may show where the outer
// one shows none.
void RenderFrameSet::print(QPainter* p, int x, int y, int w, int h, int tx, int ty)
{
    if (!view() || !isVisible())
        return;
    if (m_element->frameBorder())
        p->fillRect(QRect(tx + xPos(), ty + yPos(), width(), height()) & QRect(x, y, w, h), view()->palette().window());
    for (RenderBox* cell : cells()) {
        if (cell->isFrameSet())
            cell->print(p, x, y, w, h, tx + xPos(), ty + yPos());
    }
}

void RenderFrameSet::close()
{
    RenderBox::close();
    // The flag is set before the notification, so another close(), even one from within it, sends
    // nothing.
    if (!std::exchange(m_closed, true))
        Ref(m_element)->notifyIfNested(EventId::Load);
}

bool RenderFrameSet::canResize(const QPoint& point, DOM::NodeImpl::MouseEventType type) const
{
    using enum DOM::NodeImpl::MouseEventType;
    // A drag wants events from outside the frameset too, or it would miss the release.
    if (m_dragStart)
        return true;
    if (m_rows.sizes.empty() || !QRect(0, 0, width(), height()).contains(point))
        return false;
    return type == Press || (type == Move && isOnBorder(point));
}

bool RenderFrameSet::isOnBorder(const QPoint& point) const
{
    return m_cols.borderAt(point.x(), m_element->border()) || m_rows.borderAt(point.y(), m_element->border());
}

bool RenderFrameSet::userResize(const DOM::MouseEventImpl* event)
{
    int left = 0;
    int top = 0;
    if (m_rows.sizes.empty() || !view() || !absolutePosition(left, top))
        return false;
    const QPoint client(event->clientX(), event->clientY());
    const QPoint point(saturate(int64_t(client.x()) - left), saturate(int64_t(client.y()) - top));
    // A right click while another button drags the border, as the menu request of a held left button is, leaves the
    // drag going. The right button's own click ends with its release.
    if (m_dragStart && event->id() != EventId::MouseMove && event->button() == DOM::MouseState::RightButton
        && (QGuiApplication::mouseButtons() & ~Qt::MouseButtons(Qt::RightButton)))
        return false;

    if (event->id() == EventId::MouseUp && m_dragStart) {
        // The distance that the pointer went: a layout while the button was held may have moved this frameset.
        m_cols.drag(saturate(int64_t(client.x()) - m_dragStart->x()));
        m_rows.drag(saturate(int64_t(client.y()) - m_dragStart->y()));
        // Only now, as both distances are measured from m_dragStart. positionFrames() follows
        // instead of layout(), which would distribute the element's lengths again and undo the
        // drag.
        endDrag();
        positionFrames();
        placeWidgetsBelow();
        return false;
    }
    const bool isPress = event->id() == EventId::MouseDown;
    if (!isPress && (event->id() != EventId::MouseMove || m_dragStart))
        return false;

    // Another button pressed during a drag starts over; without this the first override cursor
    // would stay on the application's stack.
    endDrag();
    m_cols.pointAt(point.x(), m_element->border());
    m_rows.pointAt(point.y(), m_element->border());
    // Each move along a border comes here. Setting the cursor that the viewport shows already would still go through
    // the widgets and their window every time.
    if (QWidget* viewport = view()->viewport(); viewport->cursor().shape() != resizeCursor())
        viewport->setCursor(resizeCursor());
    // A listener's dialog may have taken the release: that press has ended and would leave the drag and its cursor
    // on with no release to come.
    if (isPress && QGuiApplication::mouseButtons() != Qt::NoButton) {
        m_dragStart = client;
        QGuiApplication::setOverrideCursor(resizeCursor());
    }
    return isOnBorder(point);
}

void RenderFrameSet::placeWidgetsBelow()
{
    for (RenderObject* box = this; box; box = box->traverseNext(this)) {
        if (box->isFrame())
            static_cast<RenderFrame*>(box)->placeWidget();
    }
}

Qt::CursorShape RenderFrameSet::resizeCursor() const
{
    // Where a row border crosses a column border, both can move at once. Locked borders are not
    // pointed at and leave the arrow.
    if (m_cols.pointedBorder)
        return m_rows.pointedBorder ? Qt::SizeAllCursor : Qt::SplitHCursor;
    return m_rows.pointedBorder ? Qt::SplitVCursor : Qt::ArrowCursor;
}

void RenderFrameSet::endDrag()
{
    // Clearing the start makes repeated calls harmless: each override cursor is restored once.
    if (std::exchange(m_dragStart, std::nullopt))
        QGuiApplication::restoreOverrideCursor();
}

} // namespace mirel

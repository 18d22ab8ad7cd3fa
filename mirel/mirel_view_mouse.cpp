// The mouse: events for the document and the part, the cursor, the wheel and the tool tip.

#include "mirel/mirel_view_p.h"

#include "dropin/gui/vmessagebox.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/html/htmlgenericformelementimpl.h"
#include "mirel/loader/cachedimage.h"
#include "mirel/mirel_events.h"
#include "mirel/mirel_part.h"
#include "mirel/mirel_settings.h"
#include "mirel/rendering/renderstyle.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>

using DOM::EventId;
using mirel::ECursor;
using HitType = DOM::NodeImpl::MouseEventType;

namespace {

constexpr int autoScrollMargin = 5;

// Farther out than any box can be laid out: the hit test there finds nothing.
constexpr QPoint nowhere(-(1 << 30), -(1 << 30));

// The part of a widget that the widgets around it leave in sight, in its own coordinates: a frame inside a page may
// reach past what the page's viewport shows.
QRect shownPartOf(const QWidget& widget)
{
    QRect shown = widget.rect();
    for (const QWidget* outer = widget.isWindow() ? nullptr : widget.parentWidget(); outer;
         outer = outer->isWindow() ? nullptr : outer->parentWidget())
        shown &= QRect(widget.mapFrom(outer, QPoint()), outer->size());
    return shown;
}

// The pages around a frame bring in the part of it that they hide, towards the pointer; never beyond the frame's edge,
// for the frame then scrolls itself. Returns whether one of them moved.
bool scrollPagesAround(const MirelView& frame, const QPoint& global)
{
    const QRect edges = frame.viewport()->rect();
    const QPoint pointer = frame.viewport()->mapFromGlobal(global);
    const QPoint inFrame(
        std::clamp(pointer.x(), edges.left(), edges.right()), std::clamp(pointer.y(), edges.top(), edges.bottom()));
    bool moved = false;
    const MirelView* inner = &frame;
    for (const MirelPart* part = frame.part(); part && part->parentPart(); part = part->parentPart()) {
        MirelView* outer = part->parentPart()->view();
        if (!outer || !outer->viewport()->isAncestorOf(inner->viewport()))
            break;
        if (const QPoint point = frame.viewport()->mapTo(outer->viewport(), inFrame);
            !outer->viewport()->rect().contains(point)) {
            const QPoint shown(outer->contentsX(), outer->contentsY());
            const QPoint target = outer->viewportToContents(point);
            outer->ensureVisible(target.x(), target.y(), 0, autoScrollMargin);
            moved = moved || QPoint(outer->contentsX(), outer->contentsY()) != shown;
        }
        inner = outer;
    }
    return moved;
}

struct CursorShape {
    ECursor value;
    Qt::CursorShape shape;
};

constexpr CursorShape cursorShapes[] = {
    { ECursor::Crosshair, Qt::CrossCursor },
    { ECursor::Move, Qt::SizeAllCursor },
    { ECursor::EResize, Qt::SizeHorCursor },
    { ECursor::WResize, Qt::SizeHorCursor },
    { ECursor::NeResize, Qt::SizeBDiagCursor },
    { ECursor::SwResize, Qt::SizeBDiagCursor },
    { ECursor::NwResize, Qt::SizeFDiagCursor },
    { ECursor::SeResize, Qt::SizeFDiagCursor },
    { ECursor::NResize, Qt::SizeVerCursor },
    { ECursor::SResize, Qt::SizeVerCursor },
    { ECursor::Text, Qt::IBeamCursor },
    { ECursor::Wait, Qt::WaitCursor },
};

// A disabled button takes no presses or clicks, nor does anything inside it, as the widget of a disabled input
// takes none: its handlers are not run.
bool isInDisabledButton(const DOM::NodeImpl* node)
{
    for (; node; node = node->parentNode()) {
        if ((node->hasTag(DOM::TagId::Button) || node->hasTag(DOM::TagId::Input))
            && static_cast<const DOM::HTMLGenericFormElementImpl*>(node)->disabled())
            return true;
    }
    return false;
}

// The picture of a cursor goes to the window system in one request. That of a large picture is longer than the window
// system takes, and it drops the connection; past 16 bits a side, the copy made for it is overrun.
bool isCursorPicture(const QPixmap& picture)
{
    constexpr int maxCursorLength = 1024;
    return !picture.isNull() && picture.width() <= maxCursorLength && picture.height() <= maxCursorLength;
}

// Making the cursor of a picture converts all of it, so the one that the viewport shows already (`shown`) is kept.
QCursor cursorFor(const DOM::NodeImpl::MouseEvent& hit, const MirelPart& part, const QCursor& shown)
{
    const mirel::RenderStyle* style = hit.innerNode ? hit.innerNode->style() : nullptr;
    if (!style)
        return Qt::ArrowCursor;
    const ECursor value = style->cursor();
    if (value == ECursor::Auto && style->cursorImage() && isCursorPicture(style->cursorImage()->pixmap())) {
        const QPixmap& picture = style->cursorImage()->pixmap();
        if (shown.shape() == Qt::BitmapCursor && shown.pixmap().cacheKey() == picture.cacheKey())
            return shown;
        DOM::WalkCounter::cursorPicture();
        return QCursor(picture);
    }
    if (value == ECursor::Pointer || (value == ECursor::Auto && !hit.url.isEmpty() && part.settings()->changeCursor()))
        return part.urlCursor();
    const auto row = std::ranges::find(cursorShapes, value, &CursorShape::value);
    return row != std::end(cursorShapes) ? row->shape : Qt::ArrowCursor;
}

} // namespace

// Takes one Qt event through the hit test, the listeners and the part. Any of them can replace the document or
// destroy the view; the remaining steps then do nothing.
class MirelView::MouseDispatch {
public:
    // Without `pointerInside`, the hit test is made where nothing is, for a pointer that has left the view.
    MouseDispatch(MirelView* view, QMouseEvent* event, HitType type, bool pointerInside = true)
        : m_view(view)
        , m_busy(view->part())
        , m_document(view->document())
        , m_event(event)
        , m_state(DOM::MouseState::fromQt(*event))
        , m_hit(event->buttons(), type)
    {
        m_state.client = view->viewportToContents(event->position().toPoint());
        m_state.metaKey = false;
        const QPoint tested = pointerInside ? position() : nowhere;
        if (m_document)
            m_document->prepareMouseEvent(tested.x(), tested.y(), 0, 0, &m_hit);
    }

    void press();
    void move();
    void release();
    void leave();

private:
    bool isCurrent() const { return m_view && m_document && m_view->document() == m_document; }
    MirelViewPrivate::PageState& page() const { return m_view->d->m_page; }
    QPoint position() const { return m_state.client; }
    bool isNearClick() const;

    void updateHoveredNode();
    void setCursor(const QCursor& cursor);
    bool dispatch(EventId id, int detail);
    void click();
    template<typename PartEvent>
    void sendToPart();

    QPointer<MirelView> m_view;
    MirelPart::BusyScope m_busy;
    DOM::Ref<DOM::DocumentImpl> m_document;
    QMouseEvent* m_event;
    DOM::MouseState m_state;
    DOM::NodeImpl::MouseEvent m_hit;
};

void MirelView::MouseDispatch::press()
{
    if (!isCurrent())
        return;
    const bool doubleClick = m_hit.type == HitType::DoubleClick;
    const int count = position() == page().clickPosition ? page().clickCount + 1 : 1;
    page().doubleClick = doubleClick;
    page().clickCount = count;
    page().clickPosition = position();
    page().clickButton = m_event->button();

    updateHoveredNode();
    const bool held = QGuiApplication::mouseButtons().testFlag(m_event->button());
    dispatch(EventId::MouseDown, count);
    // A dialog of a listener may have taken the release: the press has ended, and would leave the node pressed and
    // the part selecting, with an autoscroll that no release stops. The menu of the right button needs no release.
    const bool released = held && !QGuiApplication::mouseButtons().testFlag(m_event->button());
    if (released && m_event->button() != Qt::RightButton)
        return;
    if (m_hit.innerNode && !released)
        m_hit.innerNode->setPressed(true);
    if (doubleClick)
        return sendToPart<mirel::MouseDoubleClickEvent>();
    sendToPart<mirel::MousePressEvent>();
    if (isCurrent())
        emit m_view->part()->nodeActivated(DOM::Node(m_hit.innerNode));
}

void MirelView::MouseDispatch::move()
{
    updateHoveredNode();
    dispatch(EventId::MouseMove, 0);
    if (!isCurrent())
        return;
    if (!isNearClick())
        page().clickCount = 0;
    m_view->part()->executeScheduledScript();
    if (!isCurrent())
        return;
    // A frameset has chosen the cursor for its border.
    if (!m_hit.innerNode || !m_hit.innerNode->hasTag(DOM::TagId::FrameSet))
        setCursor(cursorFor(m_hit, *m_view->part(), m_view->viewport()->cursor()));
    page().lastMovePosition = position();
    sendToPart<mirel::MouseMoveEvent>();
}

// Each setting of a cursor goes through the widgets and their window, and that of a picture to the window system,
// even when the viewport shows it already.
void MirelView::MouseDispatch::setCursor(const QCursor& cursor)
{
    QWidget* viewport = m_view->viewport();
    if (viewport->cursor() != cursor)
        viewport->setCursor(cursor);
}

void MirelView::MouseDispatch::release()
{
    if (isCurrent())
        dispatch(EventId::MouseUp, page().clickCount);
    // The left button held down for a link's menu comes up after the menu's own right click: that press has ended.
    if (isCurrent() && isNearClick() && m_event->button() == page().clickButton)
        click();
    if (m_hit.innerNode)
        m_hit.innerNode->setPressed(false);
    sendToPart<mirel::MouseReleaseEvent>();
}

// The hovered node gets its "mouseout", the hover styles are gone and the part takes the link off the status bar;
// the next move into the view starts over.
void MirelView::MouseDispatch::leave()
{
    if (!isCurrent())
        return;
    page().lastMovePosition.reset();
    updateHoveredNode();
    sendToPart<mirel::MouseMoveEvent>();
}

bool MirelView::MouseDispatch::isNearClick() const
{
    return page().clickCount > 0
        && (page().clickPosition - position()).manhattanLength() <= QApplication::startDragDistance();
}

void MirelView::MouseDispatch::updateHoveredNode()
{
    if (!isCurrent() || page().lastMovePosition == position())
        return;
    DOM::NodeImpl* entered = m_hit.innerNode;
    DOM::Ref<DOM::NodeImpl> left = page().hoveredNode.get();
    if (left == entered)
        return;
    page().nodeUnderMouse = entered;
    page().hoveredNode = entered;

    if (left && !left->inDocument())
        left = nullptr;
    if (left)
        left->dispatchMouseEvent(EventId::MouseOut, m_state, 0, entered);
    if (entered && isCurrent())
        entered->dispatchMouseEvent(EventId::MouseOver, m_state, 0, left);
}

// False when a listener prevented the default action.
bool MirelView::MouseDispatch::dispatch(EventId id, int detail)
{
    if (!isCurrent())
        return false;
    page().nodeUnderMouse = m_hit.innerNode;
    // The mouse still moves over a disabled button, as it passes over it.
    const bool refused = id != EventId::MouseMove && isInDisabledButton(m_hit.innerNode);
    return !m_hit.innerNode || refused || m_hit.innerNode->dispatchMouseEvent(id, m_state, detail);
}

void MirelView::MouseDispatch::click()
{
    const int count = page().clickCount;
    const bool doubleClick = page().doubleClick;
    updateHoveredNode();
    const bool prevented = !dispatch(EventId::Click, count);
    if (isCurrent() && m_hit.innerNode && !isInDisabledButton(m_hit.innerNode))
        m_hit.innerNode->dispatchViewClick(m_state, count, doubleClick, prevented);
}

template<typename PartEvent>
void MirelView::MouseDispatch::sendToPart()
{
    if (!isCurrent())
        return;
    PartEvent event(m_event, position().x(), position().y(), m_hit.url, DOM::Node(m_hit.innerNode));
    event.setNodePos(m_hit.nodeAbsX, m_hit.nodeAbsY);
    QCoreApplication::sendEvent(m_view->part(), &event);
}

void MirelView::mousePressEvent(QMouseEvent* event)
{
    MouseDispatch(this, event, HitType::Press).press();
}

void MirelView::mouseDoubleClickEvent(QMouseEvent* event)
{
    MouseDispatch(this, event, HitType::DoubleClick).press();
}

void MirelView::mouseMoveEvent(QMouseEvent* event)
{
    takePointer();
    MouseDispatch(this, event, HitType::Move).move();
}

void MirelView::mouseReleaseEvent(QMouseEvent* event)
{
    MouseDispatch(this, event, HitType::Release).release();
}

void MirelView::controlMouseMoved(const QMouseEvent& event, const QPoint& contentsPosition)
{
    QMouseEvent moved(QEvent::MouseMove, contentsToViewport(contentsPosition), event.globalPosition(), Qt::NoButton,
        event.buttons(), event.modifiers());
    takePointer();
    MouseDispatch(this, &moved, HitType::Move).move();
}

void MirelView::disabledControlMouseMoved()
{
    takePointer();
    leavePage();
}

DOM::Node MirelView::nodeUnderMouse() const
{
    return DOM::Node(d->m_page.nodeUnderMouse);
}

void MirelView::wheelEvent(QWheelEvent* event)
{
    // A wheel turned sideways moves the horizontal bar, so that is the one whose mode and presence count.
    const bool sideways = std::abs(event->angleDelta().x()) > std::abs(event->angleDelta().y());
    const Qt::ScrollBarPolicy mode = sideways ? d->m_page.horizontalMode : d->m_page.verticalMode;
    if (mode == Qt::ScrollBarAlwaysOff) {
        event->accept();
        return;
    }
    // Where the page lies on the screen: the wheel moves it by scrolling this view or one around it.
    const auto pageOrigin = [this] { return viewport()->mapToGlobal(QPoint()) - QPoint(contentsX(), contentsY()); };
    const QPoint shown = pageOrigin();
    if ((sideways ? horizontalScrollBar() : verticalScrollBar())->isVisible() || !parentView()) {
        ScrollView::wheelEvent(event);
    } else {
        parentView()->wheelEvent(event);
        event->accept(); // Or Qt would hand it to the enclosing view, once more.
    }
    // With a button held, as in a drag, the selection goes on to what the wheel brought under the pointer.
    if (event->buttons() != Qt::NoButton && pageOrigin() != shown) {
        const QPointF global = event->globalPosition();
        QMouseEvent moved(QEvent::MouseMove, viewport()->mapFromGlobal(global), global, Qt::NoButton, event->buttons(),
            event->modifiers());
        MouseDispatch(this, &moved, HitType::Move).move();
    }
}

void MirelView::doAutoScroll()
{
    const QPoint global = QCursor::pos();
    const QPoint pointer = viewport()->mapFromGlobal(global);
    if (shownPartOf(*viewport()).contains(pointer))
        return;
    bool moved = false;
    if (!viewport()->rect().contains(pointer)) {
        const QPoint target = viewportToContents(pointer);
        const QPoint shown(contentsX(), contentsY());
        ensureVisible(target.x(), target.y(), 0, autoScrollMargin);
        moved = QPoint(contentsX(), contentsY()) != shown;
    }
    // A frame may reach past what the page around it shows.
    moved = scrollPagesAround(*this, global) || moved;
    if (!moved)
        return;
    // The page has moved under the pointer, which is now over other text: the selection goes on to that.
    QMouseEvent event(QEvent::MouseMove, viewport()->mapFromGlobal(global), global, Qt::NoButton,
        QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
    MouseDispatch(this, &event, HitType::Move).move();
}

// Nothing of the page is under the pointer once it is over another frame, a scroll bar or another window. A menu or a
// dialog that takes the pointer for a while leaves the page as it is: the pointer comes back to where it was.
void MirelView::pointerLeft()
{
    if (viewport()->underMouse() || QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return;
    leavePage();
}

// A frame inside a page lies over the page's viewport, which the pointer therefore never leaves for it, and the frame
// hears that it was left only once the event is over, after the page has taken the pointer back. So the view that has
// the pointer now leaves the page of the one in its window that had it before.
void MirelView::takePointer()
{
    static QPointer<MirelView> pointerView;
    const QPointer<MirelView> previous = std::exchange(pointerView, this);
    if (previous && previous != this && previous->window() == window())
        previous->leavePage();
}

void MirelView::leavePage()
{
    if (!document() || !part() || part()->isClosing())
        return;
    const QPoint global = QCursor::pos();
    QMouseEvent event(QEvent::MouseMove, viewport()->mapFromGlobal(global), global, Qt::NoButton,
        QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
    MouseDispatch(this, &event, HitType::Move, false).leave();
}

void MirelView::enterEvent(QEnterEvent* event)
{
    QMetaObject::invokeMethod(this, &MirelView::takePointer, Qt::QueuedConnection);
    ScrollView::enterEvent(event);
}

bool MirelView::viewportEvent(QEvent* event)
{
    // Once the event is over: a view is also left as it is hidden or destroyed, and the page's listeners are not to
    // run in the middle of that.
    if (event->type() == QEvent::Leave)
        QMetaObject::invokeMethod(this, &MirelView::pointerLeft, Qt::QueuedConnection);
    if (event->type() != QEvent::ToolTip)
        return ScrollView::viewportEvent(event);
    // Qt counts a tip that it was told of as shown, and then brings up the next one after the pointer has rested for
    // a moment instead of the usual while: so only a tip that is shown is told of.
    event->setAccepted(maybeTip(static_cast<QHelpEvent*>(event)->globalPos()));
    return true;
}

bool MirelView::maybeTip(const QPoint& globalPosition)
{
    const DOM::NodeImpl* node = d->m_page.nodeUnderMouse;
    while (node && !node->isElementNode())
        node = node->parentNode();
    const auto* element = static_cast<const DOM::ElementImpl*>(node);
    // Qt lays a tip out as it does a box's text, and a page's title can be megabytes long.
    const QString title
        = element ? VMessageBox::shortened(element->getAttribute(DOM::AttrId::Title).string()) : QString();
    if (title.isEmpty()) {
        QToolTip::hideText();
        return false;
    }

    const QString text = Qt::mightBeRichText(title) ? Qt::convertFromPlainText(title, Qt::WhiteSpaceNormal) : title;
    QToolTip::showText(globalPosition, text, viewport(), element->getRect().translated(contentsToViewport({})));
    return true;
}

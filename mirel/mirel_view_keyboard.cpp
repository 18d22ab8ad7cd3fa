// The keyboard: scrolling, the walk through the links, and following the focused one.

#include "mirel/mirel_view_p.h"

#include "mirel/dom-api/node.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/html/htmlanchorelementimpl.h"
#include "mirel/html/htmlimageelementimpl.h"
#include "mirel/html/htmlinputelementimpl.h"
#include "mirel/html/htmlmapelementimpl.h"
#include "mirel/mirel_part.h"
#include "mirel/rendering/renderpart.h"
#include "mirel/rendering/renderstyle.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

constexpr int keyStep = 10;
constexpr int pageOverlap = 30;
constexpr int revealBorder = 30; // Between a rectangle that is brought into view and the view's edge.

bool isReturn(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

bool isImageInput(const DOM::ElementImpl& element)
{
    return element.hasTag(DOM::TagId::Input)
        && static_cast<const DOM::HTMLInputElementImpl&>(element).inputType() == DOM::HTMLInputElementImpl::Type::Image;
}

// The buttons that have no widget of their own to take the keys.
bool isButton(const DOM::ElementImpl* element)
{
    return element && (element->hasTag(DOM::TagId::Button) || isImageInput(*element));
}

// Null for anything but an A or AREA element with an HREF.
const DOM::HTMLAnchorElementImpl* asLink(const DOM::ElementImpl* element)
{
    if (!element->hasTag(DOM::TagId::A) && !element->hasTag(DOM::TagId::Area))
        return nullptr;
    const auto* anchor = static_cast<const DOM::HTMLAnchorElementImpl*>(element);
    return anchor->href().isNull() ? nullptr : anchor;
}

// The view of the page that a FRAME or IFRAME shows, where the walk through the links goes on.
MirelView* frameView(const DOM::ElementImpl& element)
{
    if (!element.hasTag(DOM::TagId::Frame) && !element.hasTag(DOM::TagId::IFrame))
        return nullptr;
    const auto* frame = static_cast<const mirel::RenderPart*>(element.renderer());
    return frame ? frame->childView() : nullptr;
}

// A box of position "fixed", or one inside it, moves along with the view when it scrolls.
bool movesWithTheView(const mirel::RenderObject* renderer)
{
    for (; renderer; renderer = renderer->parent()) {
        if (renderer->isPositioned() && renderer->style()->position() == mirel::EPosition::Fixed)
            return true;
    }
    return false;
}

// An area of an image map has no box of its own and shows through its image. Without a box, a rectangle at the page's
// corner would take the view there: the view stays where it is. So it does for a box that moves with the view, which
// scrolling cannot bring nearer: each Tab to it would move the page by the border for nothing.
QRect placeOf(const MirelView& view, const DOM::ElementImpl& element)
{
    const DOM::ElementImpl* shown = &element;
    if (element.hasTag(DOM::TagId::Area))
        shown = static_cast<const DOM::HTMLAreaElementImpl&>(element).shownImage();
    return shown && shown->renderer() && !movesWithTheView(shown->renderer())
        ? shown->getRect()
        : QRect(view.contentsX() + view.visibleWidth() / 2, view.contentsY() + view.visibleHeight() / 2, 0, 0);
}

// Whether the keys are in another view than this, or in a widget of one: around or beside it, or in a frame inside it.
bool keysInAnotherView(const MirelView& view, const QWidget* keys)
{
    for (const QWidget* widget = keys; widget; widget = widget->parentWidget()) {
        if (widget == &view)
            return false;
        if (qobject_cast<const MirelView*>(widget))
            return true;
    }
    return keys != nullptr;
}

DOM::ElementImpl* frameElementOf(const DOM::DocumentImpl& document, const MirelView& view)
{
    for (DOM::NodeImpl* node = document.firstChild(); node; node = node->traverseNextNode()) {
        if (node->isElementNode() && frameView(*static_cast<DOM::ElementImpl*>(node)) == &view)
            return static_cast<DOM::ElementImpl*>(node);
    }
    return nullptr;
}

// One direction of a view.
struct Axis {
    // A view too low for two whole borders keeps half of itself for them, so that what is brought into view shows.
    int border() const { return std::min(revealBorder, visible / 2); }
    int pageStep() const { return std::max(1, visible - border()); }

    // Of a stretch that does not fit between the borders, the start is shown.
    int wantedStep(int first, int last) const
    {
        last = std::min(last, first + pageStep());
        if (first < position + border())
            return first - border() - position;
        if (last + border() > position + visible)
            return last + border() - visible - position;
        return 0;
    }

    // A view no larger than a border has no page to step by: steps of a few pixels would show nothing of the way, and
    // would keep the walk in a frame of that size for as many presses of Tab. It goes to what it brings into view at
    // once.
    bool stepsByPages() const { return visible > revealBorder; }

    // At most a page, and within the contents.
    int stepFor(int wanted) const
    {
        const int step = stepsByPages() ? std::clamp(wanted, -pageStep(), pageStep()) : wanted;
        return std::clamp(position + step, 0, std::max(0, contents - visible)) - position;
    }

    // Only a step cut down to a page leaves the rest of the way to the next call; one of a page may be all that was
    // wanted. A stretch that never fits between the borders makes the steps go to and fro, in a low view by a page
    // each: counted as cut, they would keep the walk at that stretch for good.
    bool isCutShort(int wanted, int step) const
    {
        return stepsByPages() && std::abs(wanted) > pageStep() && std::abs(step) == pageStep();
    }

    int position;
    int visible;
    int contents;
};

} // namespace

void MirelView::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers().testFlag(Qt::ShiftModifier)) {
        if (event->key() == Qt::Key_Space)
            scrollForKey(Qt::Key_PageUp);
    } else if (isReturn(*event) || (event->key() == Qt::Key_Space && isButton(focusedElement()))) {
        d->m_page.activatedNode = focusedElement();
        toggleActLink(true);
    } else if (!scrollForKey(event->key())) {
        return event->ignore();
    }
    event->accept();
}

// False for a key that is not one for scrolling.
bool MirelView::scrollForKey(int key)
{
    const int page = std::max(0, visibleHeight() - pageOverlap);
    const auto scroll = [this](Qt::ScrollBarPolicy mode, int dx, int dy) {
        if (mode != Qt::ScrollBarAlwaysOff)
            scrollBy(dx, dy);
        return true;
    };
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_PageDown:
        return scroll(d->m_page.verticalMode, 0, page);
    case Qt::Key_PageUp:
        return scroll(d->m_page.verticalMode, 0, -page);
    case Qt::Key_Down:
    case Qt::Key_J:
        return scroll(d->m_page.verticalMode, 0, keyStep);
    case Qt::Key_Up:
    case Qt::Key_K:
        return scroll(d->m_page.verticalMode, 0, -keyStep);
    case Qt::Key_Left:
    case Qt::Key_H:
        return scroll(d->m_page.horizontalMode, -keyStep, 0);
    case Qt::Key_Right:
    case Qt::Key_L:
        return scroll(d->m_page.horizontalMode, keyStep, 0);
    case Qt::Key_Home:
        return scroll(d->m_page.verticalMode, -contentsX(), -contentsY());
    case Qt::Key_End:
        return scroll(d->m_page.verticalMode, -contentsX(), contentsHeight());
    default:
        return false;
    }
}

void MirelView::keyReleaseEvent(QKeyEvent* event)
{
    const bool presses = isReturn(*event) || (event->key() == Qt::Key_Space && isButton(d->m_page.activatedNode.get()));
    if (!presses)
        ScrollView::keyReleaseEvent(event);
    else if (!event->isAutoRepeat())
        toggleActLink(false);
}

DOM::ElementImpl* MirelView::focusedElement() const
{
    return document() ? document()->focusNode() : nullptr;
}

void MirelView::toggleActLink(bool active)
{
    const DOM::Ref element = document() ? document()->focusNode() : nullptr;
    if (!element)
        return;
    const QPointer part(m_part);
    const MirelPart::BusyScope busy(part);
    // A script may have put the focus where the user cannot see, or on a control that is disabled.
    const bool follow
        = !active && element.get() == std::exchange(d->m_page.activatedNode, {}).get() && element->isSelectable();
    element->setActive(active);
    // A link is clicked as a button is, so that its click handlers run and may keep it from being followed.
    if ((asLink(element) || isButton(element)) && follow && part)
        clickFromKeyboard(*element);
}

// As the mouse would click in the middle of the element; an image button is pressed at the corner of its picture,
// since no point in the image was chosen, and so sends the position 0, 0.
void MirelView::clickFromKeyboard(DOM::ElementImpl& element)
{
    const QPointer self(this);
    const QRect box = element.getRect();
    const QSize inset = element.renderer() ? element.renderer()->contentOffset() : QSize();
    const QPoint point = isImageInput(element) ? box.topLeft() + QPoint(inset.width(), inset.height()) : box.center();
    const DOM::MouseState state { .screen = viewport()->mapToGlobal(contentsToViewport(point)), .client = point };
    const bool prevented = !element.dispatchMouseEvent(DOM::EventId::Click, state, 1);
    if (self && element.inDocument())
        element.dispatchViewClick(state, 1, false, prevented);
}

// Tab from outside the page, as from the location bar, goes on to its first link (Backtab to its last) at once: the
// view alone shows no focus, and the user would press Tab once more for nothing.
void MirelView::focusInEvent(QFocusEvent* event)
{
    ScrollView::focusInEvent(event);
    const bool byTab = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    // A frame that was clicked into and holds no focus of its own marks no place either.
    const DOM::ElementImpl* focused = focusedElement();
    const MirelView* frame = focused ? frameView(*focused) : nullptr;
    const QPointer self(this);
    if (byTab && !m_takingFocus && frame && !frame->focusedElement())
        document()->setFocusNode(nullptr);
    if (self && byTab && !m_takingFocus && document() && !focusedElement()) {
        document()->forgetRemovedFocus();
        gotoLink(event->reason() == Qt::TabFocusReason);
    }
    if (self && event->reason() == Qt::MouseFocusReason && !m_takingFocus)
        focusFramesAround();
}

// A click into a frame puts the focus of each page around it on the frame, as the walk does when it enters the frame:
// Tab then goes on from there, also after a script has taken the frame away.
void MirelView::focusFramesAround()
{
    for (QPointer inner(this); inner;) {
        const QPointer outer(inner->parentView());
        const DOM::Ref enclosing = outer ? outer->document() : nullptr;
        DOM::ElementImpl* frame = enclosing ? frameElementOf(*enclosing, *inner) : nullptr;
        if (!frame)
            return;
        enclosing->setFocusNode(frame); // A handler may close the frame, or the page around it.
        inner = outer;
    }
}

// The walk through the links takes the focus for itself and moves it on its own.
void MirelView::takeFocus(bool forward)
{
    const QPointer self(this);
    m_takingFocus = true;
    setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    if (self)
        m_takingFocus = false;
}

bool MirelView::focusNextPrevChild(bool next)
{
    const QPointer self(this);
    const MirelPart::BusyScope busy(m_part);
    const DOM::Ref shown = document();
    const DOM::Ref<DOM::ElementImpl> left = focusedElement();
    const uint32_t change = shown ? shown->focusChangeCount() : 0;
    takeFocus(next);
    // The field that the keys leave may send the focus elsewhere from its "blur" handler, as a page that checks what
    // was typed does: the key has then done its work, and the walk does not step on past where the page put it.
    if (self && shown && shown == document() && shown->focusChangeCount() != change && focusedElement()
        && focusedElement() != left.get())
        return true;
    // So too when it sends the keys to another view, as to a field of the page around a frame or of a frame inside.
    if (self && keysInAnotherView(*this, QApplication::focusWidget()))
        return true;
    if (!self || gotoLink(next) || !self)
        return true;
    if (MirelView* outer = parentView()) {
        // The walk goes on after this frame in the enclosing page, also when the user came into it by a click.
        if (const DOM::Ref enclosing = outer->document()) {
            if (DOM::ElementImpl* frame = frameElementOf(*enclosing, *this)) {
                outer->d->m_page.walkedFramePage = document();
                enclosing->setFocusNode(frame);
            }
        }
        return outer->focusNextPrevChild(next);
    }
    if (m_part)
        m_part->overURL({}, {});
    return ScrollView::focusNextPrevChild(next);
}

bool MirelView::gotoLink(bool forward)
{
    const QPointer self(this);
    const MirelPart::BusyScope busy(m_part);
    runPendingLayout();
    const DOM::Ref shown = self ? document() : nullptr;
    if (!shown)
        return false;

    DOM::ElementImpl* current = shown->focusNode();
    if (DOM::ElementImpl* position = d->m_page.walkPosition.get(); !current && position
        && d->m_page.walkPositionChange == shown->focusChangeCount() && position->inDocument()
        && position->document() == shown.get())
        current = position;
    // The keyboard came back to this page, as from the find bar, while the focus is still on a link in a frame: the
    // walk goes on from that link, and past the frame when it was the frame's last. A frame hidden since is passed
    // over. A frame whose page was replaced since, so that no focus has been in it yet, is walked from its edge, unless
    // it shows nothing now.
    if (MirelView* frame = current ? frameView(*current) : nullptr; frame && current->isSelectable()
        && (frame->focusedElement()
            || (frame->document() != d->m_page.walkedFramePage.get() && frame->visibleWidth() > 0
                && frame->visibleHeight() > 0))) {
        const DOM::Ref held(current);
        const QPointer inner(frame);
        const bool fromEdge = !frame->focusedElement();
        frame->takeFocus(forward);
        if (!self || (inner && (fromEdge ? inner->enterLinkWalk(forward) : inner->gotoLink(forward))) || !self)
            return true;
        takeFocus(forward);
        current = held->inDocument() && held->document() == shown.get() ? held.get() : nullptr;
    }
    // A script took the focused element out of the page: the walk goes on from where it stood.
    DOM::ElementImpl* afterRemoved = nullptr;
    const bool fromRemoved = !current && shown->findLinkAfterRemovedFocus(forward, afterRemoved);
    DOM::Ref next = fromRemoved ? afterRemoved : shown->findNextLink(current, forward);
    if (!current && !fromRemoved && !d->m_page.linkWalkStarted && !startLinkWalk(forward, next))
        return true;
    if (!current && !fromRemoved && d->m_page.linkWalkForward != forward)
        next = nullptr;

    const QRect edge(contentsX() + visibleWidth() / 2, forward ? contentsHeight() : 0, 0, 0);
    for (MirelView* frame; next && (frame = frameView(*next)); next = shown->findNextLink(next, forward)) {
        // A frame is no stop of its own: the walk goes through its links, and past it when it has none, or when it
        // shows nothing, as no step could bring them into view.
        if (frame->visibleWidth() <= 0 || frame->visibleHeight() <= 0)
            continue;
        if (!scrollTo(placeOf(*this, *next)))
            return true;
        const QPointer inner(frame);
        d->m_page.walkedFramePage = frame->document();
        shown->setFocusNode(next); // A handler may close the frame, or this view.
        if (!self || (inner && inner->enterLinkWalk(forward)) || !self)
            return true;
        takeFocus(forward);
    }
    if (!scrollTo(next ? placeOf(*this, *next) : edge))
        return true;
    if (next) {
        focusLink(next, forward);
        if (!self)
            return true;
        // A page that blurs each link as it gets the focus, or a moment later, would otherwise send every Tab back
        // to its first one. Held while the focus is on it, or while its loss is the only change since.
        const DOM::ElementImpl* focused = shown->focusNode();
        d->m_page.walkPosition = {};
        if (next->inDocument() && (!focused || focused == next.get())) {
            d->m_page.walkPosition = next.get();
            d->m_page.walkPositionChange = shown->focusChangeCount() + (focused ? 1 : 0);
        }
    } else {
        d->m_page.linkWalkStarted = false;
        d->m_page.walkPosition = {};
        shown->setFocusNode(nullptr);
    }
    return next != nullptr;
}

// Walks into a frame from the page around it, from its first link forward or its last backward.
bool MirelView::enterLinkWalk(bool forward)
{
    const QPointer self(this);
    if (const DOM::Ref shown = document())
        shown->setFocusNode(nullptr);
    if (!self)
        return false;
    d->m_page.linkWalkStarted = false;
    d->m_page.walkPosition = {};
    // Before the walk, which may go on into a frame of this page.
    takeFocus(forward);
    return self && gotoLink(forward);
}

// Goes to the edge where the walk begins. False when that is a step of its own, as it does not show the first link.
bool MirelView::startLinkWalk(bool forward, const DOM::ElementImpl* first)
{
    d->m_page.linkWalkStarted = true;
    d->m_page.linkWalkForward = forward;
    const int edge = forward ? 0 : std::max(0, contentsHeight() - visibleHeight());
    if (contentsY() == edge)
        return true;
    setContentsPos(contentsX(), edge);
    if (!first)
        return false;
    const QRect rect = placeOf(*this, *first);
    return rect.top() >= contentsY() && rect.bottom() <= contentsY() + visibleHeight();
}

void MirelView::focusLink(DOM::ElementImpl* element, bool forward)
{
    const QPointer self(this);
    const QPointer part(m_part);
    const DOM::HTMLAnchorElementImpl* link = asLink(element);
    part->overURL(link ? link->href().string() : QString(), {});
    m_controlFocusReason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    element->document()->setFocusNode(element);
    if (self)
        m_controlFocusReason = Qt::OtherFocusReason;
    if (part)
        emit part->nodeActivated(DOM::Node(element));
}

bool MirelView::scrollTo(const QRect& rect)
{
    const Axis horizontal { contentsX(), visibleWidth(), contentsWidth() };
    const Axis vertical { contentsY(), visibleHeight(), contentsHeight() };
    const int wantedX = horizontal.wantedStep(rect.left(), rect.right());
    const int wantedY = vertical.wantedStep(rect.top(), rect.bottom());
    const int dx = horizontal.stepFor(wantedX);
    const int dy = vertical.stepFor(wantedY);
    scrollBy(dx, dy);
    return !horizontal.isCutShort(wantedX, dx) && !vertical.isCutShort(wantedY, dy);
}

// What the mouse does apart from the document's own events: hovering, selecting, dragging, pasting and the menu.

#include "mirel/mirel_part_p.h"

#include "dropin/gui/vglobalsettings.h"
#include "mirel/css/csshelper.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/html/htmlimageelementimpl.h"
#include "mirel/mirel_events.h"
#include "mirel/mirel_view.h"
#include "mirel/rendering/renderobject.h"

#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int autoScrollInterval = 100; // Milliseconds.

template<typename Event>
bool deliver(QEvent* event, MirelPart* part, void (MirelPart::*handler)(Event*))
{
    if (!Event::test(event))
        return false;
    (part->*handler)(static_cast<Event*>(event));
    return true;
}

const DOM::HTMLImageElementImpl* asImage(const DOM::Node& node)
{
    const DOM::NodeImpl* impl = node.handle();
    return impl && impl->hasTag(DOM::TagId::Img) ? static_cast<const DOM::HTMLImageElementImpl*>(impl) : nullptr;
}

// "?x,y" over a server-side image map, the point in the picture within the border and padding, as a click there sends
// it; null elsewhere.
QString imageMapQuery(const mirel::MouseEvent& event)
{
    const DOM::HTMLImageElementImpl* image = asImage(event.innerNode());
    int left = 0;
    int top = 0;
    if (!image || !image->isServerMap() || !image->renderer() || !image->renderer()->absolutePosition(left, top))
        return {};
    const QPoint point
        = image->renderer()->nearestContentPixel(int64_t { event.x() } - left, int64_t { event.y() } - top);
    return u"?%1,%2"_s.arg(point.x()).arg(point.y());
}

// There is no command for copying, so the text is offered for both ways of pasting.
void copyToClipboards(QString text)
{
    text.replace(QChar::Nbsp, u' ');
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    if (clipboard->supportsSelection())
        clipboard->setText(text, QClipboard::Selection);
}

} // namespace

void MirelPart::initInteraction()
{
    // The view is the viewport's focus proxy, and so gets its focus events.
    d->m_view->installEventFilter(this);
    connect(&d->m_scrollTimer, &QTimer::timeout, this, &MirelPart::slotAutoScroll);
}

void MirelPart::resetInteraction()
{
    findTextBegin();
    stopAutoScroll();
    d->m_selection = {};
    d->m_mousePressed = false;
    d->m_mousePressNode = DOM::Node();
    d->m_pressedURL.clear();
    d->m_overURL.clear();
    d->m_overLink = {};
    d->m_overQuery.clear();
}

bool MirelPart::event(QEvent* event)
{
    return ReadOnlyPart::event(event) || deliver(event, this, &MirelPart::mirelMousePressEvent)
        || deliver(event, this, &MirelPart::mirelMouseDoubleClickEvent)
        || deliver(event, this, &MirelPart::mirelMouseMoveEvent)
        || deliver(event, this, &MirelPart::mirelMouseReleaseEvent)
        || deliver(event, this, &MirelPart::mirelDrawContentsEvent);
}

bool MirelPart::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && d && watched == d->m_view) {
        stopAutoScroll();
        d->m_mousePressed = false;
    }
    return ReadOnlyPart::eventFilter(watched, event);
}

void MirelPart::mirelMousePressEvent(mirel::MousePressEvent* event)
{
    const Qt::MouseButton button = event->qmouseEvent()->button();
    d->m_mousePressNode = event->innerNode();
    d->m_pressPos = event->qmouseEvent()->position().toPoint();
    d->m_pressedURL = event->url().string();
    if (button == Qt::LeftButton || button == Qt::MiddleButton)
        d->m_mousePressed = true;

    if (button == Qt::LeftButton) {
        const mirel::TextPosition position = event->textPosition();
        d->m_selection = { position, position };
        if (d->m_doc)
            d->m_doc->clearSelection();
        startAutoScroll();
        emitSelectionChanged();
    } else if (button == Qt::RightButton) {
        popupMenu(mirel::splitUrlTarget(std::exchange(d->m_pressedURL, {})));
    }
}

void MirelPart::mirelMouseMoveEvent(mirel::MouseMoveEvent* event)
{
    const QMouseEvent& mouse = *event->qmouseEvent();
    if (!d->m_mousePressed) {
        reportHover(*event);
    } else if (startsDrag(*event)) {
        startDrag();
    } else if (!event->innerNode().isNull() && mouse.buttons() == Qt::LeftButton && !mouse.modifiers()) {
        d->m_selection.end = event->textPosition();
        showSelection();
    }
}

bool MirelPart::startsDrag(const mirel::MouseEvent& event) const
{
    const QPoint way = event.qmouseEvent()->position().toPoint() - d->m_pressPos;
    return d->m_dndEnabled && event.innerNode() == d->m_mousePressNode
        && (!d->m_pressedURL.isEmpty() || asImage(event.innerNode()))
        && way.manhattanLength() > VGlobalSettings::dndEventDelay();
}

// Only pictures can be carried off. Dragging a link just ends the press.
void MirelPart::startDrag()
{
    stopAutoScroll();
    d->m_mousePressed = false;
    if (!std::exchange(d->m_pressedURL, {}).isEmpty() || !d->m_view)
        return;

    auto* data = new QMimeData;
    data->setImageData(asImage(d->m_mousePressNode)->currentImage());
    auto* drag = new QDrag(d->m_view->viewport());
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

void MirelPart::reportHover(const mirel::MouseEvent& event)
{
    // Moving within the same link changes nothing, and its address, which may be megabytes long, is not copied.
    QString query = imageMapQuery(event);
    if (event.url() == d->m_overLink && query == d->m_overQuery)
        return;
    d->m_overLink = event.url();
    d->m_overQuery = query;
    DOM::WalkCounter::hoverLink(event.url().length());
    QString target;
    QString url = mirel::splitUrlTarget(event.url().string(), &target);
    if (url.isEmpty()) {
        if (!std::exchange(d->m_overURL, {}).isEmpty()) {
            emit onURL({});
            emit setStatusBarText(d->m_scriptDefaultStatusBarText);
        }
        return;
    }
    url = DOM::HTMLImageElementImpl::withServerMapPoint(url, query);
    if (std::exchange(d->m_overURL, url) != url)
        overURL(url, target, event.qmouseEvent()->modifiers().testFlag(Qt::ShiftModifier));
}

void MirelPart::mirelMouseReleaseEvent(mirel::MouseReleaseEvent* event)
{
    // Only the left and the middle button press the page. A right click while one of them is held, as the menu request
    // of a held left button is, leaves its selection or drag going on.
    const Qt::MouseButton button = event->qmouseEvent()->button();
    if (button == Qt::RightButton && d->m_mousePressed)
        return;
    d->m_mousePressNode = DOM::Node();
    d->m_mousePressed = false;
    stopAutoScroll();

    // Only the left button selects; the others leave the clipboard as it is.
    if (button == Qt::LeftButton)
        finishSelection();
    else if (button == Qt::MiddleButton && event->url().isEmpty())
        openPastedURL();
}

void MirelPart::finishSelection()
{
    d->m_selection = d->m_selection.normalized();
    QString text;
    if (d->m_selection.start == d->m_selection.end)
        d->m_selection = {};
    // A selection of pictures alone has nothing to paste, and takes nothing the user copied before.
    else if (text = selectedText(); !text.isEmpty())
        copyToClipboards(text);
    emitSelectionChanged(text);
}

void MirelPart::openPastedURL()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // A line copied from a terminal or an editor brings its line feed along, and one copied where it was wrapped
    // brings line breaks inside it too: it loses what a page's own addresses lose.
    const QString text = mirel::trimmedURL(
        clipboard->text(clipboard->supportsSelection() ? QClipboard::Selection : QClipboard::Clipboard).trimmed());
    if (const VURL url(text); !url.isValid() || url.protocol() == u"javascript" || !mirel::scriptOfUrl(text).isNull())
        return;

    // The page has not led there. One that replaces it meanwhile has set its own referrer.
    const QPointer self(this);
    const QString referrer = std::exchange(d->m_referrer, {});
    urlSelected(text, Qt::NoButton, {}, u"_top"_s);
    if (self && d->m_referrer.isEmpty())
        d->m_referrer = referrer;
}

void MirelPart::startAutoScroll()
{
    d->m_scrollTimer.start(autoScrollInterval);
}

void MirelPart::stopAutoScroll()
{
    d->m_scrollTimer.stop();
}

void MirelPart::slotAutoScroll()
{
    if (d->m_view)
        d->m_view->doAutoScroll();
    else
        stopAutoScroll();
}

void MirelPart::setActiveNode(const DOM::Node& node)
{
    const DOM::Ref document = d->m_doc;
    const DOM::Ref active = node.handle();
    // Only an element of the page can hold its focus: one that a script has taken out would keep the next step of the
    // link walk for itself.
    if (!document
        || (active && (!active->isElementNode() || active->document() != document.get() || !active->inDocument())))
        return;
    const BusyScope busy(this);
    document->setFocusNode(static_cast<DOM::ElementImpl*>(active.get()));
    document->updateLayout();
    // An element that the page does not show has no place: scrolling to its empty rectangle would go to the top.
    if (MirelView* shownIn = document->view(); shownIn && active && active->renderer()) {
        const QRect rect = active->getRect();
        shownIn->ensureVisible(rect.right(), rect.bottom());
        shownIn->ensureVisible(rect.left(), rect.top());
    }
}

DOM::Node MirelPart::activeNode() const
{
    return DOM::Node(d->m_doc ? d->m_doc->focusNode() : nullptr);
}

DOM::Node MirelPart::nodeUnderMouse() const
{
    return d->m_view ? d->m_view->nodeUnderMouse() : DOM::Node();
}

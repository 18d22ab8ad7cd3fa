#include "mirel/rendering/renderpart.h"

#include "mirel/html/htmlbodyelementimpl.h"
#include "mirel/html/htmldocumentimpl.h"
#include "mirel/html/htmlframeelements.h"
#include "mirel/mirel_part.h"
#include "mirel/mirel_view.h"

using DOM::TagId;

namespace mirel {
namespace {

constexpr QSize defaultWidgetSize(300, 150);

// The view that shows the frame's page: the part's widget, or the one inside it that a picture's part has.
MirelView* viewOf(QWidget* widget)
{
    auto* view = qobject_cast<MirelView*>(widget);
    return view || !widget ? view : widget->findChild<MirelView*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

RenderPart::RenderPart(MirelView* view, DOM::HTMLElementImpl* element)
    : RenderWidget(view, WidgetOwner::Other)
    , m_element(element)
{
}

MirelView* RenderPart::childView() const
{
    return viewOf(widget());
}

const DOM::HTMLFrameElementImpl* RenderPart::frameImpl() const
{
    return dynamic_cast<const DOM::HTMLFrameElementImpl*>(m_element.get());
}

void RenderPart::setWidget(QWidget* widget)
{
    setQWidget(widget);
    // The page is read, and its scripts run, before the box is laid out again: give it the room that it will have.
    const QSize room = roomForNewWidget();
    if (room.width() > 0 && room.height() > 0)
        fitWidgetTo(room);
    else
        widget->resize(defaultWidgetSize);
    if (const MirelView* childView = viewOf(widget)) {
        connect(childView, &MirelView::cleared, this, &RenderPart::slotViewCleared);
        slotViewCleared();
    }
    updateSize();
}

void RenderPart::slotViewCleared()
{
    MirelView* childView = viewOf(widget());
    if (!childView)
        return;
    const DOM::HTMLFrameElementImpl* frame = frameImpl();
    const Qt::ScrollBarPolicy scrolling = frame ? frame->scrollingMode() : Qt::ScrollBarAsNeeded;
    if (frameStyle() != childView->frameStyle() && (frameStyle() == QFrame::NoFrame || !isFrame()))
        childView->setFrameStyle(frameStyle());
    childView->setVScrollBarMode(scrolling);
    childView->setHScrollBarMode(scrolling);
    const QSize margins(childView->marginWidth(), childView->marginHeight());
    childView->setMarginWidth(frame ? frame->marginWidth() : 0);
    childView->setMarginHeight(frame ? frame->marginHeight() : 0);
    // A frame brought back by the history may have begun its page before this box got it.
    const auto* document
        = childView->part() ? dynamic_cast<const DOM::HTMLDocumentImpl*>(childView->part()->xmlDocImpl()) : nullptr;
    DOM::HTMLElementImpl* body = document ? document->body() : nullptr;
    if (body && body->hasTag(DOM::TagId::Body) && body->attached()
        && margins != QSize(childView->marginWidth(), childView->marginHeight())) {
        static_cast<DOM::HTMLBodyElementImpl*>(body)->applyViewMargins();
        body->setChanged();
    }
}

void RenderFrame::layout()
{
    fitWidgetToContentBox();
    setLayouted(true);
}

int RenderFrame::frameStyle() const
{
    return frameImpl() && frameImpl()->frameBorder() ? QFrame::StyledPanel : QFrame::NoFrame;
}

// Before the widget came the box had no size of its own, so a side that the style leaves to it was empty.
QSize RenderPartObject::roomForNewWidget() const
{
    return { calcReplacedWidth(), calcReplacedHeight() };
}

int RenderPartObject::intrinsicWidth() const
{
    return widget() ? defaultWidgetSize.width() : 0;
}

int RenderPartObject::intrinsicHeight() const
{
    return widget() ? defaultWidgetSize.height() : 0;
}

void RenderPartObject::layout()
{
    calcSize();
    fitWidgetToContentBox();
    setLayouted(!style()->width().isPercent() && !style()->height().isPercent());
}

// The element's children may have changed what it describes.
void RenderPartObject::close()
{
    RenderPart::close();
    updateWidget();
}

int RenderPartObject::frameStyle() const
{
    return frameImpl() && frameImpl()->frameBorder() ? int(QFrame::Box) | QFrame::Plain : QFrame::NoFrame;
}

DOM::EmbedRequest RenderPartObject::currentRequest() const
{
    if (const DOM::HTMLFrameElementImpl* frame = frameImpl())
        return { frame->url(), {}, {}, {} };
    if (ownerElement()->hasTag(TagId::Object))
        return static_cast<DOM::HTMLObjectElementImpl*>(ownerElement())->embedRequest();
    return static_cast<DOM::HTMLEmbedElementImpl*>(ownerElement())->embedRequest();
}

void RenderPartObject::updateWidget(When when)
{
    const QPointer part = view() && ownerElement() ? view()->part() : nullptr;
    if (!part)
        return;
    const DOM::EmbedRequest request = currentRequest();
    if ((std::exchange(m_lastRequest, request) == request && when == IfChanged) || request.url.isEmpty())
        return;

    const Ref self(this);
    const WeakPtr<RenderPart> inUse(this);
    if (const DOM::HTMLFrameElementImpl* frame = frameImpl()) {
        part->requestFrame(this, request.url, frame->frameName(), {}, true);
    } else if (!part->requestObject(this, request.url, request.serviceType, request.params)) {
        // Without a type the part has only begun to find it out.
        if (part && inUse && !request.serviceType.isEmpty() && !request.fallbackType.isEmpty())
            part->requestObject(this, request.url, request.fallbackType, request.params);
    }
}

void RenderPartObject::partLoadingErrorNotify()
{
    const auto* object = dynamic_cast<DOM::HTMLObjectElementImpl*>(ownerElement());
    const auto* embed = object ? object->embedChild() : dynamic_cast<DOM::HTMLEmbedElementImpl*>(ownerElement());
    if (embed && !embed->pluginPage().isEmpty() && view() && view()->part())
        view()->part()->openPluginPage(embed->pluginPage());
}

} // namespace mirel

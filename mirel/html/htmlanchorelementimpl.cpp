#include "mirel/html/htmlanchorelementimpl.h"

#include "mirel/css/csshelper.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/html/htmlbuttonelementimpl.h"
#include "mirel/html/htmlimageelementimpl.h"
#include "mirel/html/htmlinputelementimpl.h"
#include "mirel/mirel_part.h"
#include "mirel/rendering/renderobject.h"

using namespace Qt::StringLiterals;

namespace DOM {

namespace {

// "?x,y" for a click on a server-side image map, and nothing for any other. The point is in the picture, within the
// image's border and padding; one on the border or padding counts as on the picture's edge.
QString serverMapQuery(const MouseEventImpl& click)
{
    const NodeImpl* node = click.target();
    if (!node || !node->hasTag(TagId::Img) || !node->renderer()
        || !static_cast<const HTMLImageElementImpl*>(node)->isServerMap())
        return {};
    int left = 0;
    int top = 0;
    node->renderer()->absolutePosition(left, top);
    const QPoint point
        = node->renderer()->nearestContentPixel(int64_t { click.clientX() } - left, int64_t { click.clientY() } - top);
    return u"?%1,%2"_s.arg(point.x()).arg(point.y());
}

bool isLink(const NodeImpl& node)
{
    return (node.hasTag(TagId::A) || node.hasTag(TagId::Area))
        && !static_cast<const HTMLAnchorElementImpl&>(node).href().isNull();
}

// On an image that shows a client-side map, only the map's areas lead anywhere: a click on it outside them, or on an
// area without a link, is on no link.
bool isOnImageMap(const NodeImpl& node)
{
    return node.hasTag(TagId::Area)
        || (node.hasTag(TagId::Img) && static_cast<const HTMLImageElementImpl&>(node).showsClientMap());
}

// A button that submits or resets its form does so when clicked.
bool isFormButton(const NodeImpl& node)
{
    if (node.hasTag(TagId::Button)) {
        const auto& button = static_cast<const HTMLButtonElementImpl&>(node);
        return button.form() && !button.disabled() && button.action() != HTMLButtonElementImpl::Action::None;
    }
    if (node.hasTag(TagId::Input)) {
        using Type = HTMLInputElementImpl::Type;
        const auto& input = static_cast<const HTMLInputElementImpl&>(node);
        const Type type = input.inputType();
        return input.form() && !input.disabled()
            && (type == Type::Submit || type == Type::Reset || type == Type::Image);
    }
    return false;
}

// The innermost link or map around the node, or form button when it counts, which is what a click on it works.
const NodeImpl* clickTaker(const NodeImpl* node, bool withButtons)
{
    while (node && !isLink(*node) && !isOnImageMap(*node) && !(withButtons && isFormButton(*node)))
        node = node->parentNode();
    return node;
}

// A click also reaches the links around the one that was hit, or around the button that it pressed, and their
// requests would replace its own. Only the left button presses a button.
bool isForInnerLink(const MouseEventImpl& click, const NodeImpl* link)
{
    const NodeImpl* taker = clickTaker(click.target(), click.button() == MouseState::LeftButton);
    return taker && taker != link;
}

Qt::KeyboardModifiers modifiersOf(const MouseEventImpl& click)
{
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ControlModifier, click.ctrlKey());
    modifiers.setFlag(Qt::ShiftModifier, click.shiftKey());
    modifiers.setFlag(Qt::AltModifier, click.altKey());
    return modifiers;
}

} // namespace

HTMLAnchorElementImpl::HTMLAnchorElementImpl(DocumentPtr* document)
    : HTMLAnchorElementImpl(document, TagId::A)
{
}

HTMLAnchorElementImpl::HTMLAnchorElementImpl(DocumentPtr* document, TagId id)
    : HTMLElementImpl(document, id)
{
}

void HTMLAnchorElementImpl::parseAttribute(AttrImpl* attr)
{
    const DOMString& value = attr->value();
    switch (attr->attrId()) {
    case AttrId::Href:
        m_href = mirel::parseURL(value);
        m_recordedLink = {};
        break;
    case AttrId::Target:
        m_target = value;
        m_recordedLink = {};
        break;
    default:
        HTMLElementImpl::parseAttribute(attr);
    }
}

// The children come first, so the innermost link wins.
bool HTMLAnchorElementImpl::prepareMouseEvent(int x, int y, int tx, int ty, MouseEvent* event)
{
    const size_t mark = event->restyles.size();
    const bool inside = HTMLElementImpl::prepareMouseEvent(x, y, tx, ty, event);
    // Whether the link is shown is up to its own hover rules.
    event->restyleFrom(mark);
    if (inside && event->url.isEmpty() && !event->noHref && renderer()
        && renderer()->style()->visiblity() == mirel::EVisiblity::Visible)
        event->url = recordedLink();
    return inside;
}

DOMString HTMLAnchorElementImpl::recordedLink() const
{
    if (m_href.isNull())
        return m_href;
    if (m_recordedLink.isNull())
        m_recordedLink = composeRecordedLink();
    return m_recordedLink;
}

DOMString HTMLAnchorElementImpl::composeRecordedLink() const
{
    WalkCounter::recordLink();
    if (!m_target.isNull()) {
        // A name may hold "/#" itself, which would end it early: splitUrlTarget() undoes these two escapes.
        QString target = m_target.string();
        target.replace(u'%', u"%25"_s).replace(u'#', u"%23"_s);
        return u"target://%1/#%2"_s.arg(target, m_href.view());
    }
    // An address written in that same form gets an empty name, so that it is shown and offered whole.
    if (m_href.view().startsWith(u"target://"))
        return u"target:///#"_s + m_href.string();
    return m_href;
}

void HTMLAnchorElementImpl::defaultEventHandler(EventImpl* event)
{
    if (event->id() != EventId::ViewClick || !event->isMouseEvent() || m_href.isNull())
        return;
    const auto& click = static_cast<const MouseEventImpl&>(*event);
    if (isForInnerLink(click, this))
        return;

    const Ref self(this); // Moving the focus runs handlers.
    if (document())
        document()->setFocusNode(this);
    if (click.button() != MouseState::RightButton && !click.defaultPrevented())
        followLink(click);
}

void HTMLAnchorElementImpl::followLink(const MouseEventImpl& click)
{
    MirelPart* part = document() ? document()->part() : nullptr;
    if (!part || m_href.isNull())
        return;
    const bool middle = click.button() == MouseState::MiddleButton;
    part->urlSelected(HTMLImageElementImpl::withServerMapPoint(m_href.string(), serverMapQuery(click)),
        middle ? Qt::MiddleButton : Qt::LeftButton, modifiersOf(click), middle ? u"_blank"_s : m_target.string());
}

} // namespace DOM

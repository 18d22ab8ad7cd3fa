#include "mirel/html/htmlimageelementimpl.h"

#include "mirel/css/csshelper.h"
#include "mirel/html/htmldocumentimpl.h"
#include "mirel/html/htmlmapelementimpl.h"
#include "mirel/rendering/renderimage.h"
#include "vylcore/vurl.h"

#include <QImage>

namespace DOM {

HTMLImageElementImpl::HTMLImageElementImpl(DocumentPtr* document)
    : HTMLElementImpl(document, TagId::Img)
{
}

HTMLImageElementImpl::~HTMLImageElementImpl()
{
    setMapReference({});
}

void HTMLImageElementImpl::parseAttribute(AttrImpl* attr)
{
    const DOMString& value = attr->value();
    switch (attr->attrId()) {
    case AttrId::Src:
        m_source = mirel::parseURL(value);
        return;
    case AttrId::UseMap:
        return setMapReference(value);
    case AttrId::Alt:
        if (renderer())
            imageRenderer()->setAlt(value);
        return HTMLElementImpl::parseAttribute(attr);
    case AttrId::Align:
        return addHTMLAlignment(value);
    case AttrId::VAlign:
        return addCSSProperty(CSSProperty::VerticalAlign, value);
    case AttrId::Border:
        return setBorder(value);
    case AttrId::Width:
        return addCSSLength(CSSProperty::Width, value);
    case AttrId::Height:
        return addCSSLength(CSSProperty::Height, value);
    case AttrId::HSpace:
        addCSSLength(CSSProperty::MarginLeft, value);
        return addCSSLength(CSSProperty::MarginRight, value);
    case AttrId::VSpace:
        addCSSLength(CSSProperty::MarginTop, value);
        return addCSSLength(CSSProperty::MarginBottom, value);
    default:
        return HTMLElementImpl::parseAttribute(attr);
    }
}

// The width is the number read, so that " 2" or "+2" frames by 2 pixels; a negative one frames nothing rather than
// leave a solid frame of the default width.
void HTMLImageElementImpl::setBorder(const DOMString& width)
{
    const int pixels = width.toInt();
    const bool framed = pixels > 0;
    addCSSLength(CSSProperty::BorderWidth, framed ? DOMString(QString::number(pixels)) : DOMString());
    addCSSProperty(CSSProperty::BorderStyle, framed ? "solid" : DOMString());
}

HTMLDocumentImpl* HTMLImageElementImpl::mapOwner() const
{
    return document() && document()->isHTMLDocument() ? static_cast<HTMLDocumentImpl*>(document()) : nullptr;
}

// Null takes the image out of the document's list of map users.
void HTMLImageElementImpl::setMapReference(const DOMString& value)
{
    HTMLDocumentImpl* owner = mapOwner();
    if (owner && !m_mapReference.isEmpty())
        owner->removeMapUser(HTMLDocumentImpl::mapName(m_mapReference), m_mapUserKey);
    const DOMString reference = mirel::parseURL(value);
    if (reference.isNull() || reference[0] == u'#' || !document())
        m_mapReference = reference;
    else
        m_mapReference = mirel::parseURL(VURL(VURL(document()->baseURL().string()), reference.string()).url());
    if (owner && !m_mapReference.isEmpty())
        m_mapUserKey = owner->addMapUser(HTMLDocumentImpl::mapName(m_mapReference), this);
    // The picture may have marked a focused area of the map it showed before.
    if (renderer())
        imageRenderer()->repaint();
}

mirel::RenderObject* HTMLImageElementImpl::createRenderer()
{
    auto* renderer = new mirel::RenderImage;
    renderer->setStyle(style());
    renderer->setAlt(getAttribute(AttrId::Alt));
    return renderer;
}

mirel::RenderImage* HTMLImageElementImpl::imageRenderer() const
{
    return static_cast<mirel::RenderImage*>(renderer());
}

void HTMLImageElementImpl::attach()
{
    HTMLElementImpl::attach();
    requestPicture();
}

// Taken out of the document, by a script or with the content around it, the picture is no longer waited for. A box
// made anew for another style keeps it.
void HTMLImageElementImpl::detach()
{
    if (renderer() && document() && !inDocument())
        imageRenderer()->releaseImage(document()->docLoader());
    HTMLElementImpl::detach();
}

void HTMLImageElementImpl::applyChanges(bool top, bool force)
{
    const Ref self(this);
    const bool restyle = top || force || changed();
    HTMLElementImpl::applyChanges(restyle, force);
    requestPicture();
}

void HTMLImageElementImpl::requestPicture()
{
    if (renderer() && document())
        imageRenderer()->setImageUrl(m_source, document()->baseURL(), document()->docLoader());
}

QImage HTMLImageElementImpl::currentImage() const
{
    return renderer() ? imageRenderer()->pixmap().toImage() : QImage();
}

bool HTMLImageElementImpl::isServerMap() const
{
    return hasAttribute(AttrId::IsMap) && m_mapReference.isEmpty();
}

QString HTMLImageElementImpl::withServerMapPoint(const QString& url, const QString& point)
{
    const qsizetype fragment = url.indexOf(u'#');
    return fragment < 0 ? url + point : QString(url).insert(fragment, point);
}

HTMLMapElementImpl* HTMLImageElementImpl::clientMap() const
{
    const HTMLDocumentImpl* owner = mapOwner();
    return owner && !m_mapReference.isEmpty() ? owner->getMap(m_mapReference) : nullptr;
}

bool HTMLImageElementImpl::prepareMouseEvent(int x, int y, int tx, int ty, MouseEvent* event)
{
    const size_t mark = event->restyles.size();
    const bool inside = HTMLElementImpl::prepareMouseEvent(x, y, tx, ty, event);
    // Its own hover rules may hide the picture or change its size.
    event->restyleFrom(mark);
    const HTMLMapElementImpl* map = inside && renderer() ? clientMap() : nullptr;
    if (!map)
        return inside;
    // The areas lie on the picture, within the border and the padding.
    const mirel::RenderObject& box = *renderer();
    const QPoint point = QPoint(x, y) - positionOf(&box, { tx, ty })
        - QPoint(box.borderLeft() + box.paddingLeft(), box.borderTop() + box.paddingTop());
    if (!map->mapMouseEvent(point.x(), point.y(), box.contentWidth(), box.contentHeight(), event))
        return false;
    event->innerPicture = this;
    return true;
}

} // namespace DOM

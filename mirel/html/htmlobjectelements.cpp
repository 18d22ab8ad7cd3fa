/*
 * Makes the boxes for plugins and Java applets and gathers what a plugin is to be started with.
 * OBJECT and EMBED each describe their content as an EmbedRequest: an address, a type and
 * parameters written as name="value". An EMBED directly inside an OBJECT gets no plugin box; it
 * supplies the request and lends its style to the OBJECT's box. The widget is updated after
 * attaching, since the box has to exist first, and again in applyChanges when an OBJECT's TYPE,
 * DATA or CLASSID has changed. With plugins off, both elements fall back to the base class's
 * renderer.
 */
#include "mirel/html/htmlobjectelements.h"

#include "mirel/css/csshelper.h"
#include "mirel/dom-core/attrimpl.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/html/htmlformelementimpl.h"
#include "mirel/mirel_part.h"
#include "mirel/rendering/renderapplet.h"
#include "mirel/rendering/renderpart.h"

using namespace Qt::StringLiterals;

namespace DOM {
namespace {

constexpr auto activeXType = "application/x-activex-handler"_L1;

// A row matches when CLASSID contains its ID, so a prefix such as "clsid:" does not matter.
constexpr struct {
    QLatin1StringView classId;
    QLatin1StringView serviceType;
} knownClasses[] = {
    { "D27CDB6E-AE6D-11cf-96B8-444553540000"_L1, "application/x-shockwave-flash"_L1 },
    { "CFCDAA03-8BE4-11cf-B84B-0020AFBBCCFA"_L1, "audio/x-pn-realaudio-plugin"_L1 },
};

QString parameter(const QString& name, const QString& value)
{
    // Both texts go in with one call to arg, so a "%2" inside the name is not taken for a
    // placeholder.
    return u"%1=\"%2\""_s.arg(name, value);
}

// "Audio/MPEG ; rate=8000" gives "audio/mpeg".
QString serviceTypeOf(const ElementImpl& element)
{
    // Blanks around a type are no part of it.
    return element.getAttribute(AttrId::Type).string().section(u';', 0, 0).trimmed().toLower();
}

MirelPart* partOf(const NodeImpl& node)
{
    return node.document() ? node.document()->part() : nullptr;
}

bool embedsPlugins(const NodeImpl& node)
{
    return partOf(node) && partOf(node)->pluginsEnabled();
}

QStringList engineParameters(const NodeImpl& node)
{
    return { parameter(u"__MIREL__PLUGINEMBED"_s, u"YES"_s),
        parameter(u"__MIREL__PLUGINBASEURL"_s, partOf(node) ? partOf(node)->url().url() : QString()) };
}

mirel::RenderPartObject* newPartRenderer(HTMLElementImpl* element)
{
    auto* renderer = new mirel::RenderPartObject(element->document()->view(), element);
    renderer->setStyle(element->style());
    return renderer;
}

mirel::RenderPartObject* partRendererOf(const NodeImpl& node)
{
    return dynamic_cast<mirel::RenderPartObject*>(node.renderer());
}

void updateWidgetOf(const NodeImpl& node)
{
    if (mirel::RenderPartObject* renderer = partRendererOf(node))
        renderer->updateWidget();
}

// False for any attribute but WIDTH and HEIGHT.
bool parseSize(HTMLElementImpl& element, const AttrImpl& attr)
{
    if (attr.attrId() != AttrId::Width && attr.attrId() != AttrId::Height)
        return false;
    element.addCSSLength(attr.attrId() == AttrId::Width ? CSSProperty::Width : CSSProperty::Height, attr.value());
    return true;
}

} // namespace

HTMLObjectElementImpl::HTMLObjectElementImpl(DocumentPtr* document)
    : HTMLElementImpl(document, TagId::Object)
{
}

HTMLFormElementImpl* HTMLObjectElementImpl::form() const
{
    NodeImpl* ancestor = parentNode();
    while (ancestor && !ancestor->hasTag(TagId::Form))
        ancestor = ancestor->parentNode();
    return static_cast<HTMLFormElementImpl*>(ancestor);
}

HTMLEmbedElementImpl* HTMLObjectElementImpl::embedChild() const
{
    // Searched from the end, so the last of several EMBED children counts; deeper ones are not
    // seen.
    NodeImpl* child = lastChild();
    while (child && !child->hasTag(TagId::Embed))
        child = child->previousSibling();
    return static_cast<HTMLEmbedElementImpl*>(child);
}

EmbedRequest HTMLObjectElementImpl::embedRequest() const
{
    const HTMLEmbedElementImpl* embed = embedChild();
    const QString classId = getAttribute(AttrId::ClassId).string();
    const QString codeBase = getAttribute(AttrId::CodeBase).string();
    // An EMBED child's request takes the place of the OBJECT's own, so DATA, TYPE and the PARAMs
    // are then not used. CLASSID and CODEBASE are added in both cases, even when empty.
    EmbedRequest request = embed ? embed->embedRequest() : ownRequest();
    request.params << parameter(u"__MIREL__CLASSID"_s, classId) << parameter(u"__MIREL__CODEBASE"_s, codeBase);
    if (embed && !classId.isEmpty() && !codeBase.isEmpty())
        request.fallbackType = activeXType;
    return request;
}

EmbedRequest HTMLObjectElementImpl::ownRequest() const
{
    EmbedRequest request;
    request.url = mirel::parseURL(getAttribute(AttrId::Data)).string();
    request.serviceType = serviceTypeOf(*this);
    // CLASSID decides the type only when TYPE gives none. The address set here also replaces DATA
    // and keeps the loop below from taking one from a PARAM: with the first ID of the table, the
    // request has the address "dummy" and the type application/x-shockwave-flash, and a PARAM
    // named movie is passed on as a parameter only.
    if (const QString classId = getAttribute(AttrId::ClassId).string();
        request.serviceType.isEmpty() && !classId.isEmpty()) {
        const auto* known
            = std::ranges::find_if(knownClasses, [&](const auto& row) { return classId.contains(row.classId); });
        request.url = u"dummy"_s;
        request.serviceType = known == std::end(knownClasses) ? activeXType : known->serviceType;
    }
    for (const HTMLParamElementImpl* param : HTMLParamElementImpl::childrenOf(*this)) {
        const QString name = param->name().toLower();
        // The first of these PARAMs that yields an address fills in a missing one; it is still
        // handed on as a parameter, under its name as written.
        if (request.url.isEmpty() && (name == u"src" || name == u"movie" || name == u"code"))
            request.url = mirel::parseURL(param->value()).string();
        request.params << parameter(param->name(), param->value());
    }
    request.params << engineParameters(*this);
    return request;
}

void HTMLObjectElementImpl::parseAttribute(AttrImpl* attr)
{
    switch (attr->attrId()) {
    case AttrId::Type:
    case AttrId::Data:
    case AttrId::ClassId:
        m_needsWidgetUpdate = true;
        // Only a change after attaching makes applyChanges update with Always; for attributes
        // parsed earlier, attach has updated the widget, and IfChanged is enough. Both flags last
        // until applyChanges, so several changes lead to one update.
        m_askAgain = m_askAgain || attached();
        return setChanged(true);
    case AttrId::OnLoad:
        return setEventHandler(EventId::Load, attr->value());
    case AttrId::OnUnload:
        return setEventHandler(EventId::Unload, attr->value());
    default:
        if (!parseSize(*this, *attr))
            HTMLElementImpl::parseAttribute(attr);
    }
}

mirel::RenderObject* HTMLObjectElementImpl::createRenderer()
{
    return embedsPlugins(*this) ? newPartRenderer(this) : HTMLElementImpl::createRenderer();
}

void HTMLObjectElementImpl::attach()
{
    const Ref self(this);
    // Read before the base call changes it, so that attaching an element already attached sends no
    // second Load.
    const bool wasAttached = attached();
    HTMLElementImpl::attach();
    updateWidgetOf(*this);
    if (!wasAttached && renderer())
        dispatchHTMLEvent(EventId::Load, false, false);
}

void HTMLObjectElementImpl::detach()
{
    const Ref self(this);
    const bool wasAttached = attached();
    HTMLElementImpl::detach();
    // Unload follows the base detach, and goes only to an element that was attached.
    if (wasAttached)
        dispatchHTMLEvent(EventId::Unload, false, false);
}

void HTMLObjectElementImpl::applyChanges(bool top, bool force)
{
    const Ref self(this);
    const bool askAgain = std::exchange(m_askAgain, false);
    mirel::RenderPartObject* renderer = partRendererOf(*this);
    // Both flags are cleared before the update, so a change made during it stays noted for the
    // next pass. They are cleared without a plugin box too, since the exchange comes before the
    // test of renderer.
    if (std::exchange(m_needsWidgetUpdate, false) && renderer)
        renderer->updateWidget(askAgain ? mirel::RenderPartObject::Always : mirel::RenderPartObject::IfChanged);
    HTMLElementImpl::applyChanges(top, force);
}

HTMLEmbedElementImpl::HTMLEmbedElementImpl(DocumentPtr* document)
    : HTMLElementImpl(document, TagId::Embed)
{
}

EmbedRequest HTMLEmbedElementImpl::embedRequest() const
{
    // The engine's parameters go into a new list, so they do not pile up in m_params from call to
    // call.
    return { m_url, serviceTypeOf(*this), m_params + engineParameters(*this), {} };
}

QString HTMLEmbedElementImpl::pluginPage() const
{
    const DOMString page = getAttribute(AttrId::PluginsPage);
    return mirel::parseURL(page.isEmpty() ? getAttribute(AttrId::PluginPage) : page).string();
}

void HTMLEmbedElementImpl::parseAttribute(AttrImpl* attr)
{
    using enum CSSProperty;
    const DOMString& value = attr->value();
    // Noted ahead of the switch, so the plugin gets every attribute, also those that become style
    // or go to the base class.
    m_params << parameter(attr->name().string(), value.string());
    switch (attr->attrId()) {
    case AttrId::Code:
    case AttrId::Src:
        m_url = mirel::parseURL(value).string();
        break;
    case AttrId::Border:
        addCSSLength(BorderWidth, value);
        // A border width has no effect while the border style is none, its initial value in CSS,
        // so each side gets a solid style, taken back when BORDER goes.
        for (const CSSProperty side : { BorderTopStyle, BorderRightStyle, BorderBottomStyle, BorderLeftStyle })
            value.isNull() ? removeCSSProperty(side) : addCSSProperty(side, CSSKeyword::Solid);
        break;
    case AttrId::HSpace:
        addCSSLength(MarginLeft, value);
        addCSSLength(MarginRight, value);
        break;
    case AttrId::VSpace:
        addCSSLength(MarginTop, value);
        addCSSLength(MarginBottom, value);
        break;
    case AttrId::Align:
        return addHTMLAlignment(value);
    case AttrId::VAlign:
        return addCSSProperty(VerticalAlign, value);
    default:
        if (!parseSize(*this, *attr))
            HTMLElementImpl::parseAttribute(attr);
    }
}

bool HTMLEmbedElementImpl::isInsideObject() const
{
    return parentNode() && parentNode()->hasTag(TagId::Object);
}

mirel::RenderObject* HTMLEmbedElementImpl::createRenderer()
{
    return embedsPlugins(*this) && !isInsideObject() ? newPartRenderer(this) : HTMLElementImpl::createRenderer();
}

void HTMLEmbedElementImpl::attach()
{
    const Ref self(this);
    HTMLElementImpl::attach();
    // Serves an EMBED inside an OBJECT; the widget update after it serves one with a box of its
    // own.
    lendStyleToObject();
    updateWidgetOf(*this);
}

void HTMLEmbedElementImpl::recalcStyle()
{
    const Ref self(this);
    HTMLElementImpl::recalcStyle();
    // Without this, the OBJECT's box would keep the EMBED's former style.
    lendStyleToObject();
}

// The OBJECT's box shows the component, at the EMBED's size; but it cannot become another kind of box.
void HTMLEmbedElementImpl::lendStyleToObject()
{
    mirel::RenderPartObject* box = isInsideObject() && style() ? partRendererOf(*parentNode()) : nullptr;
    if (box && !style()->needsNewRenderer(*box->style()))
        box->setStyle(style());
}

HTMLAppletElementImpl::HTMLAppletElementImpl(DocumentPtr* document)
    : HTMLElementImpl(document, TagId::Applet)
{
}

void HTMLAppletElementImpl::parseAttribute(AttrImpl* attr)
{
    if (attr->attrId() == AttrId::Align)
        addHTMLAlignment(attr->value());
    else if (!parseSize(*this, *attr))
        HTMLElementImpl::parseAttribute(attr);
}

mirel::RenderObject* HTMLAppletElementImpl::createRenderer()
{
    MirelPart* part = partOf(*this);
    // There is no box at all without CODE; an empty CODE still gets one.
    if (!part || !part->view() || getAttribute(AttrId::Code).isNull())
        return nullptr;

    mirel::RenderObject* applet = nullptr;
    if (part->javaEnabled()) {
        const auto text = [this](AttrId id) { return getAttribute(id).string(); };
        const QMap<QString, QString> arguments = { { u"code"_s, text(AttrId::Code) },
            { u"codeBase"_s, text(AttrId::CodeBase) }, { u"name"_s, text(AttrId::Name) },
            { u"archive"_s, text(AttrId::Archive) }, { u"baseURL"_s, part->baseURL().url() } };
        applet = new mirel::RenderApplet(part->view(), arguments, this);
    } else {
        // With Java off, an empty box takes the applet's place and gets the same style below.
        applet = new mirel::RenderEmptyApplet(part->view());
    }
    applet->setStyle(style());
    return applet;
}

HTMLParamElementImpl::HTMLParamElementImpl(DocumentPtr* document)
    : HTMLElementImpl(document, TagId::Param)
{
}

std::vector<const HTMLParamElementImpl*> HTMLParamElementImpl::childrenOf(const NodeImpl& parent)
{
    // Direct children in document order, so a PARAM of a nested OBJECT does not count for the
    // outer one. The pointers hold no references and last only as long as the children.
    std::vector<const HTMLParamElementImpl*> params;
    for (const NodeImpl* child = parent.firstChild(); child; child = child->nextSibling()) {
        if (child->hasTag(TagId::Param))
            params.push_back(static_cast<const HTMLParamElementImpl*>(child));
    }
    return params;
}

} // namespace DOM

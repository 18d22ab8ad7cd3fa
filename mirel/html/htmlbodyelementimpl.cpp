/*
 * Turns the page-wide attributes of BODY into style. Colours, background and margins become
 * declarations on the element itself, while the three link colours, which apply to other elements,
 * become the rules of a small sheet that BODY owns and hands out through sheet(). Whenever that
 * sheet changes on an attached element, the document is told to create its selector again;
 * attaching does the same after taking the margins of the view. BODY also answers for mouse events
 * that hit none of its content. HTML and HEAD add little more than their tag.
 */
#include "mirel/html/htmlbodyelementimpl.h"

#include "mirel/css/csshelper.h"
#include "mirel/css/cssstyledeclarationimpl.h"
#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/mirel_view.h"
#include "mirel/rendering/renderbody.h"
#include "mirel/rendering/renderhtml.h"

using namespace Qt::StringLiterals;

namespace DOM {

namespace {

// Of rules that rank alike the later wins, so the active one comes last.
constexpr struct {
    AttrId attribute;
    QLatin1StringView selector;
} linkColors[] = {
    { AttrId::Link, "a:link"_L1 },
    { AttrId::VLink, "a:visited"_L1 },
    { AttrId::ALink, "a:active"_L1 },
};

// The colour in the engine's own spelling, which is safe to put into CSS text. Empty when the value is no colour.
// Read as the hint that it is, so that the spellings TEXT and BGCOLOR take (a colour without its '#') count here too.
QString canonicalColor(const DOMString& value)
{
    if (value.isEmpty())
        return {};
    // A throwaway declaration serves as both parser and printer: the value goes in as a colour
    // property and is read back as text. A value that is refused leaves the property unset, so the
    // text comes back empty.
    CSSStyleDeclarationImpl declaration;
    const bool important = false;
    const bool nonCSSHint = true;
    declaration.setProperty(CSSProperty::Color, value, important, nonCSSHint);
    return declaration.getPropertyValue(CSSProperty::Color).string();
}

} // namespace

HTMLHtmlElementImpl::HTMLHtmlElementImpl(DocumentPtr* document)
    : HTMLElementImpl(document, TagId::Html)
{
}

mirel::RenderObject* HTMLHtmlElementImpl::createRenderer()
{
    auto* renderer = new mirel::RenderHtml;
    renderer->setStyle(style());
    return renderer;
}

HTMLHeadElementImpl::HTMLHeadElementImpl(DocumentPtr* document)
    : HTMLElementImpl(document, TagId::Head)
{
}

HTMLBodyElementImpl::HTMLBodyElementImpl(DocumentPtr* document)
    : HTMLElementImpl(document, TagId::Body)
{
}

// Defined here because the header only declares CSSStyleSheetImpl, and letting go of the sheet
// needs the full type.
HTMLBodyElementImpl::~HTMLBodyElementImpl() = default;

void HTMLBodyElementImpl::parseAttribute(AttrImpl* attr)
{
    const DOMString& value = attr->value();
    switch (attr->attrId()) {
    case AttrId::Background:
        return addBackgroundImage(mirel::parseURL(value));
    case AttrId::BgColor:
        return addCSSProperty(CSSProperty::BackgroundColor, value);
    case AttrId::BgProperties:
        if (value.equalsIgnoringCase("fixed"_L1))
            return addCSSProperty(CSSProperty::BackgroundAttachment, CSSKeyword::Fixed);
        // Any other value takes the declaration back, so a change away from "fixed" undoes what
        // the earlier value had set.
        return removeCSSProperty(CSSProperty::BackgroundAttachment);
    case AttrId::Text:
        return addCSSProperty(CSSProperty::Color, value);
    case AttrId::Link:
    case AttrId::VLink:
    case AttrId::ALink:
        // The value is not passed on: the rebuild reads all three attributes from the element, so
        // the new value must already be stored there when this runs.
        return rebuildLinkColorSheet();
    case AttrId::MarginWidth:
        return setHorizontalMargins(value);
    case AttrId::MarginHeight:
        return setVerticalMargins(value);
    case AttrId::OnLoad:
        return setEventHandler(EventId::Load, value, false);
    case AttrId::OnUnload:
        return setEventHandler(EventId::Unload, value, false);
    default:
        return HTMLElementImpl::parseAttribute(attr);
    }
}

void HTMLBodyElementImpl::setHorizontalMargins(const DOMString& width)
{
    addCSSLength(CSSProperty::MarginLeft, width);
    addCSSLength(CSSProperty::MarginRight, width);
}

void HTMLBodyElementImpl::setVerticalMargins(const DOMString& height)
{
    addCSSLength(CSSProperty::MarginTop, height);
    addCSSLength(CSSProperty::MarginBottom, height);
}

void HTMLBodyElementImpl::rebuildLinkColorSheet()
{
    // A colour that is missing or invalid adds no rule and leaves that state to the other sheets.
    // With LINK and ALINK set but not VLINK, the text holds an a:link rule followed by an a:active
    // rule.
    QString rules;
    for (const auto& [attribute, selector] : linkColors) {
        if (const QString color = canonicalColor(getAttribute(attribute)); !color.isEmpty())
            rules += u"%1 { color: %2; }"_s.arg(selector, color);
    }

    const bool implicit = true;
    // A new sheet each time means that a colour since removed leaves no rule behind. With no
    // colours at all the sheet is empty, but not null.
    m_linkColorSheet = makeRef<CSSStyleSheetImpl>(this, DOMString(), implicit);
    m_linkColorSheet->parseString(rules);
    m_linkColorSheet->setNonCSSHints();
    // Before the element is attached nothing needs to be done here, as attach() has the selector
    // created anyway.
    if (attached() && document())
        document()->createSelector();
}

StyleSheetImpl* HTMLBodyElementImpl::sheet() const
{
    // Null until a LINK, VLINK or ALINK has been parsed.
    return m_linkColorSheet;
}

// The margins that a frame asks for replace the page's own.
void HTMLBodyElementImpl::applyViewMargins()
{
    if (const MirelView* view = document() ? document()->view() : nullptr) {
        // A margin of -1 means that the view asks for none, while 0 is a real request and removes
        // the margin. Each direction is decided by itself, so a view that gives only a width
        // leaves the top and bottom to the page.
        if (view->marginWidth() != -1)
            setHorizontalMargins(QString::number(view->marginWidth()));
        if (view->marginHeight() != -1)
            setVerticalMargins(QString::number(view->marginHeight()));
    }
}

void HTMLBodyElementImpl::attach()
{
    // Margins and selector come before the base class attaches the element, so that both are in
    // place for the style it is rendered with.
    applyViewMargins();
    if (document())
        document()->createSelector();
    HTMLElementImpl::attach();
}

mirel::RenderObject* HTMLBodyElementImpl::createRenderer()
{
    auto* renderer = new mirel::RenderBody(this);
    renderer->setStyle(style());
    return renderer;
}

bool HTMLBodyElementImpl::prepareMouseEvent(int x, int y, int tx, int ty, MouseEvent* event)
{
    // Keeps the element alive through the base call, because it is still used afterwards.
    const Ref self(this);
    const bool inside = HTMLElementImpl::prepareMouseEvent(x, y, tx, ty, event);
    if (!inside)
        event->innerNode = this;
    return !inside;
}

QRect HTMLBodyElementImpl::measureHitBounds(int tx, int ty, uint32_t generation)
{
    // The base call is made for its side effects and its rectangle is dropped. Since
    // prepareMouseEvent() claims points outside the element's own box, the bounds stored for it
    // must cover everything, or such points would never be offered to it.
    HTMLElementImpl::measureHitBounds(tx, ty, generation);
    return storeHitBounds(HitTestIndex::everywhere, { tx, ty }, generation);
}

} // namespace DOM

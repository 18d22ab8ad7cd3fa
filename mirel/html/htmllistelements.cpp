#include "mirel/html/htmllistelements.h"

#include "mirel/rendering/renderlistitem.h"

#include <utility>

namespace DOM {

namespace {

constexpr struct {
    const char* type;
    CSSKeyword style;
} numberingTypes[] = {
    { "1", CSSKeyword::Decimal },
    { "a", CSSKeyword::LowerAlpha },
    { "A", CSSKeyword::UpperAlpha },
    { "i", CSSKeyword::LowerRoman },
    { "I", CSSKeyword::UpperRoman },
};

std::optional<CSSKeyword> numberingStyle(const DOMString& value)
{
    for (const auto& [type, style] : numberingTypes) {
        if (value == type)
            return style;
    }
    return std::nullopt;
}

} // namespace

void HTMLUListElementImpl::parseAttribute(AttrImpl* attr)
{
    if (attr->attrId() == AttrId::Type)
        addCSSProperty(CSSProperty::ListStyleType, attr->value());
    else
        HTMLElementImpl::parseAttribute(attr);
}

void HTMLOListElementImpl::parseAttribute(AttrImpl* attr)
{
    const DOMString& value = attr->value();
    switch (attr->attrId()) {
    case AttrId::Type:
        if (const std::optional<CSSKeyword> style = numberingStyle(value))
            return addCSSProperty(CSSProperty::ListStyleType, *style);
        return removeCSSProperty(CSSProperty::ListStyleType);
    case AttrId::Start:
        m_start = value.isNull() ? 1 : parseInteger(value).value_or(0);
        return;
    default:
        return HTMLUListElementImpl::parseAttribute(attr);
    }
}

// An item put in before the first one, or the first one taken out, moves START to another item.
void HTMLOListElementImpl::childrenChanged()
{
    HTMLUListElementImpl::childrenChanged();
    NodeImpl* first = firstChild();
    while (first && !first->isElementNode())
        first = first->nextSibling();
    if (first && !(first->isHTMLElement() && first->hasTag(TagId::Li)))
        first = nullptr;
    if (first == m_firstItem)
        return;
    if (NodeImpl* previous = std::exchange(m_firstItem, first))
        static_cast<HTMLLIElementImpl*>(previous)->renumber();
    if (first)
        static_cast<HTMLLIElementImpl*>(first)->renumber();
}

void HTMLOListElementImpl::childWillBeRemoved(NodeImpl* child)
{
    HTMLUListElementImpl::childWillBeRemoved(child);
    if (child == m_firstItem)
        m_firstItem = nullptr;
}

void HTMLLIElementImpl::parseAttribute(AttrImpl* attr)
{
    const DOMString& value = attr->value();
    switch (attr->attrId()) {
    case AttrId::Type:
        if (const std::optional<CSSKeyword> style = numberingStyle(value))
            return addCSSProperty(CSSProperty::ListStyleType, *style);
        return addCSSProperty(CSSProperty::ListStyleType, value);
    case AttrId::Value:
        m_value = value.isNull() ? std::nullopt : std::optional(parseInteger(value).value_or(0));
        return passNumberTo(renderer());
    default:
        return HTMLElementImpl::parseAttribute(attr);
    }
}

mirel::RenderObject* HTMLLIElementImpl::createRenderer()
{
    mirel::RenderObject* renderer = HTMLElementImpl::createRenderer();
    passNumberTo(renderer);
    return renderer;
}

// Nothing for an item that counts on from the one before it. Text before the first item, such as white space, does
// not count.
std::optional<int> HTMLLIElementImpl::givenNumber() const
{
    const NodeImpl* previous = previousSibling();
    while (previous && !previous->isElementNode())
        previous = previous->previousSibling();
    if (!m_value && !previous && parentNode() && parentNode()->hasTag(TagId::Ol))
        return static_cast<const HTMLOListElementImpl*>(parentNode())->start();
    return m_value;
}

void HTMLLIElementImpl::passNumberTo(mirel::RenderObject* renderer) const
{
    using mirel::RenderListItem;
    if (renderer && renderer->isListItem())
        static_cast<RenderListItem*>(renderer)->setValue(givenNumber().value_or(RenderListItem::noValue));
}

} // namespace DOM

/*
 * Turns the attributes of lists and their items into style hints and into the numbers that the
 * items' renderers count from. An item's number is worked out from the tree whenever it is passed
 * on: its own VALUE, else the START of an OL whose first element it is, else nothing. The OL
 * remembers its first element and renumbers just the items that gain or lose that place. For a
 * removal, childWillBeRemoved has to run while the child is still linked to its siblings, and
 * childrenChanged after it.
 */
#include "mirel/html/htmllistelements.h"

#include "mirel/dom-core/walkcounter.h"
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

// The letter types differ by case alone, so the comparison has to respect case: "a" gives
// LowerAlpha and "A" UpperAlpha.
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
        // An unknown type also drops the hint of an earlier one: after "i", setting "x" leaves no
        // hint behind.
        return removeCSSProperty(CSSProperty::ListStyleType);
    case AttrId::Start:
        // A removed START counts from 1 again, but one that is no number counts from 0. The items
        // read it when they next pass their number on.
        m_start = value.isNull() ? 1 : parseInteger(value).value_or(0);
        return;
    default:
        return HTMLUListElementImpl::parseAttribute(attr);
    }
}

namespace {

NodeImpl* elementFrom(NodeImpl* node)
{
    for (; node && !node->isElementNode(); node = node->nextSibling())
        WalkCounter::step();
    return node;
}

NodeImpl* asItem(NodeImpl* node)
{
    return node && node->isHTMLElement() && node->hasTag(TagId::Li) ? node : nullptr;
}

} // namespace

// An item put in before the first one, or the first one taken out, moves START to another item. The first element is
// kept as the children change, so that the parser's appends and a removal after the first element cost no walk over
// the children; only an insertion elsewhere than at the end looks for it again.
void HTMLOListElementImpl::childrenChanged()
{
    HTMLUListElementImpl::childrenChanged();
    const uint32_t count = childNodeCount();
    NodeImpl* last = lastChild();
    if (count > m_childCount) {
        // With [a] as children, appending b finds a just before the new last child, so the first
        // element stays a. Putting c before a leaves the last child as it was, and the search from
        // the front finds c.
        if (last && last != m_lastChild && last->previousSibling() == m_lastChild)
            m_firstElement = m_firstElement ? m_firstElement : elementFrom(last);
        else
            m_firstElement = elementFrom(firstChild());
    }
    m_childCount = count;
    m_lastChild = last;
    NodeImpl* first = asItem(m_firstElement);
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
    if (child == m_firstElement)
        m_firstElement = elementFrom(child->nextSibling());
    if (child == m_lastChild)
        m_lastChild = child->previousSibling();
    // Forgotten here, so that childrenChanged does not renumber an item that has left the list.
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
    if (m_unmarked && renderer && renderer->isListItem())
        static_cast<mirel::RenderListItem*>(renderer)->setUnmarked();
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
    // With START 5, a first item without VALUE gets 5, and the next one gets nothing; VALUE 9
    // gives 9 in either place.
    if (!m_value && !previous && parentNode() && parentNode()->hasTag(TagId::Ol))
        return static_cast<const HTMLOListElementImpl*>(parentNode())->start();
    return m_value;
}

void HTMLLIElementImpl::passNumberTo(mirel::RenderObject* renderer) const
{
    using mirel::RenderListItem;
    if (!renderer || !renderer->isListItem())
        return;
    const std::optional<int> number = givenNumber();
    auto* item = static_cast<RenderListItem*>(renderer);
    const NodeImpl* list = parentNode();
    item->setListStart(list && list->hasTag(TagId::Ol) ? static_cast<const HTMLOListElementImpl*>(list)->start() : 1);
    // noValue replaces a number given earlier, so that an item no longer first does not keep it.
    item->setValue(number ? *number : RenderListItem::noValue);
}

} // namespace DOM

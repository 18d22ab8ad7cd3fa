// The keyboard focus, the order in which the Tab key moves it, and the saved state of form controls.
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/dom-core/eventid.h"

#include <algorithm>

namespace DOM {

namespace {

constexpr int noTabIndex = -1;

// The order is: the elements without a tab index, those with 1 and upwards, those with 0; each group in document
// order. Every search starts after the given element, or at the edge of the document for none.
class TabOrder {
public:
    TabOrder(const DocumentImpl& document, bool forward)
        : m_document(document)
        , m_forward(forward)
    {
    }

    ElementImpl* notabindex(ElementImpl* current) const
    {
        ElementImpl* found = findLink(current, noTabIndex);
        return found || !m_forward ? found : intabindex(nullptr);
    }

    ElementImpl* intabindex(ElementImpl* current) const
    {
        if (!current || current->tabIndex() > 0) {
            if (ElementImpl* found = current ? findLink(current, current->tabIndex()) : nullptr)
                return found;
            if (ElementImpl* found = firstOfNextIndex(current))
                return found;
            current = nullptr;
        }
        return m_forward ? tabindexzero(current) : notabindex(current);
    }

    ElementImpl* tabindexzero(ElementImpl* current) const
    {
        ElementImpl* found = findLink(current, 0);
        return found || m_forward ? found : intabindex(nullptr);
    }

private:
    // The walk does not enter selectable nodes.
    NodeImpl* step(const NodeImpl* node) const
    {
        if (node->hasChildNodes() && !node->isSelectable())
            return m_forward ? node->firstChild() : node->lastChild();
        for (; node; node = node->parentNode()) {
            if (NodeImpl* sibling = m_forward ? node->nextSibling() : node->previousSibling())
                return sibling;
        }
        return nullptr;
    }

    ElementImpl* findSelectableElement(const NodeImpl* start) const
    {
        NodeImpl* node = step(start ? start : &m_document);
        while (node && !(node->isElementNode() && node->isSelectable()))
            node = step(node);
        return static_cast<ElementImpl*>(node);
    }

    ElementImpl* findLink(ElementImpl* start, int tabIndex) const
    {
        ElementImpl* element = findSelectableElement(start);
        while (element && element->tabIndex() != tabIndex)
            element = findSelectableElement(element);
        return element;
    }

    bool indexPrecedes(const ElementImpl* a, const ElementImpl* b) const
    {
        return m_forward ? a->tabIndex() < b->tabIndex() : a->tabIndex() > b->tabIndex();
    }

    ElementImpl* firstOfNextIndex(const ElementImpl* current) const
    {
        ElementImpl* best = nullptr;
        for (ElementImpl* element = findSelectableElement(nullptr); element; element = findSelectableElement(element)) {
            const bool isAhead = element->tabIndex() > 0 && (!current || indexPrecedes(current, element));
            if (isAhead && (!best || indexPrecedes(element, best)))
                best = element;
        }
        return best;
    }

    const DocumentImpl& m_document;
    bool m_forward;
};

} // namespace

void DocumentImpl::setFocusNode(ElementImpl* element)
{
    if (element == m_focusNode)
        return;

    const Ref self(this);
    const Ref<ElementImpl> losing = m_focusNode.get();
    const Ref<ElementImpl> gaining = element;
    const bool wasInDocument = gaining && gaining->inDocument();
    const uint32_t thisChange = ++m_focusChangeCount;

    m_focusNode = nullptr;
    if (losing) {
        if (losing->active())
            losing->setActive(false);
        losing->setFocus(false);
        losing->dispatchUIEvent(EventId::DOMFocusOut);
    }
    // A handler may have put the focus elsewhere, or taken the element out of the tree.
    if (!gaining || m_focusChangeCount != thisChange || gaining->inDocument() != wasInDocument)
        return;

    m_focusNode = element;
    gaining->dispatchUIEvent(EventId::DOMFocusIn);
    if (element == m_focusNode)
        gaining->setFocus(true);
}

void DocumentImpl::dropFocusWithin(const NodeImpl* subtree)
{
    if (!subtree->contains(m_focusNode))
        return;
    m_focusNode->NodeImpl::setFocus(false);
    m_focusNode->NodeImpl::setActive(false);
    m_focusNode = nullptr;
}

ElementImpl* DocumentImpl::findNextLink(ElementImpl* current, bool forward)
{
    const TabOrder order(*this, forward);
    const int tabIndex = current ? current->tabIndex() : forward ? noTabIndex : 0;
    if (tabIndex == noTabIndex)
        return order.notabindex(current);
    return tabIndex == 0 ? order.tabindexzero(current) : order.intabindex(current);
}

QString DocumentImpl::registerElement(ElementImpl* element)
{
    if (element->m_registeredForState)
        return {};
    element->m_registeredForState = true;
    // Sweeping out destroyed elements only when the list is full keeps the cost per element constant.
    if (m_stateElements.size() == m_stateElements.capacity()) {
        std::erase(m_stateElements, nullptr);
        m_stateElements.reserve(2 * m_stateElements.size());
    }
    m_stateElements.emplace_back(element);
    return m_restoreState.isEmpty() ? QString() : m_restoreState.takeFirst();
}

void DocumentImpl::removeElement(ElementImpl* element)
{
    element->m_registeredForState = false;
    std::erase(m_stateElements, element);
}

QStringList DocumentImpl::state() const
{
    QStringList states;
    for (ElementImpl* element : m_stateElements) {
        if (element)
            states.append(element->state());
    }
    return states;
}

} // namespace DOM

// The keyboard focus, the order in which the Tab key moves it, and the saved state of form controls.
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/dom-core/eventid.h"

#include <algorithm>
#include <optional>

namespace DOM {

namespace {

constexpr int noTabIndex = -1;

// The walk does not enter selectable nodes.
NodeImpl* step(const NodeImpl* node, bool forward)
{
    if (node->hasChildNodes() && !node->isSelectable())
        return forward ? node->firstChild() : node->lastChild();
    for (; node; node = node->parentNode()) {
        if (NodeImpl* sibling = forward ? node->nextSibling() : node->previousSibling())
            return sibling;
    }
    return nullptr;
}

// The first element of the positive tab index that follows the given one, or of the first positive one.
ElementImpl* firstOfNextIndex(const DocumentImpl& document, std::optional<int> tabIndex, bool forward)
{
    const auto precedes = [forward](int a, int b) { return forward ? a < b : a > b; };
    ElementImpl* best = nullptr;
    for (ElementImpl* element = nullptr; (element = document.findSelectableElement(element, forward));) {
        const bool isAhead = element->tabIndex() > 0 && (!tabIndex || precedes(*tabIndex, element->tabIndex()));
        if (isAhead && (!best || precedes(element->tabIndex(), best->tabIndex())))
            best = element;
    }
    return best;
}

// Where the walk goes once it has passed every element of the tab index.
ElementImpl* pastTabIndex(const DocumentImpl& document, int tabIndex, bool forward)
{
    if (tabIndex == noTabIndex)
        return forward ? document.intabindex(nullptr, forward) : nullptr;
    if (tabIndex == 0)
        return forward ? nullptr : document.intabindex(nullptr, forward);
    if (ElementImpl* found = tabIndex > 0 ? firstOfNextIndex(document, tabIndex, forward) : nullptr)
        return found;
    return forward ? document.tabindexzero(nullptr, forward) : document.notabindex(nullptr, forward);
}

// The first selectable element outside the subtree in the walk's direction.
ElementImpl* selectableBeside(const NodeImpl& subtree, bool forward)
{
    const NodeImpl* node = &subtree;
    while (node && !(forward ? node->nextSibling() : node->previousSibling()))
        node = node->parentNode();
    if (!node)
        return nullptr;
    NodeImpl* beside = forward ? node->nextSibling() : node->previousSibling();
    if (beside->isElementNode() && beside->isSelectable())
        return static_cast<ElementImpl*>(beside);
    return beside->document()->findSelectableElement(beside, forward);
}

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
    m_removedFocus = { selectableBeside(*subtree, false), selectableBeside(*subtree, true), m_focusNode->tabIndex(),
        m_focusChangeCount };
    m_focusNode->NodeImpl::setFocus(false);
    m_focusNode->NodeImpl::setActive(false);
    m_focusNode = nullptr;
}

bool DocumentImpl::findLinkAfterRemovedFocus(bool forward, ElementImpl*& next) const
{
    if (m_focusNode || m_removedFocus.change != m_focusChangeCount)
        return false;
    ElementImpl* beside = forward ? m_removedFocus.before.get() : m_removedFocus.after.get();
    if (!beside || !beside->inDocument() || beside->document() != this)
        return false;
    // An element of a negative tab index has no place in the order: from it, as from one still there, the walk goes
    // on with those of tab index 0 after it, or those without one before it.
    if (m_removedFocus.tabIndex < noTabIndex) {
        next = findLink(beside, forward, forward ? 0 : noTabIndex);
        return true;
    }
    // The removed element's place in the order is that of its tab index, which need not be its neighbour's.
    next = findLink(beside, forward, m_removedFocus.tabIndex);
    if (!next)
        next = pastTabIndex(*this, m_removedFocus.tabIndex, forward);
    return true;
}

ElementImpl* DocumentImpl::findNextLink(ElementImpl* current, bool forward) const
{
    const int tabIndex = current ? current->tabIndex() : forward ? noTabIndex : 0;
    if (tabIndex == noTabIndex)
        return notabindex(current, forward);
    return tabIndex == 0 ? tabindexzero(current, forward) : intabindex(current, forward);
}

ElementImpl* DocumentImpl::notabindex(ElementImpl* current, bool forward) const
{
    ElementImpl* found = findLink(current, forward, noTabIndex);
    return found || !forward ? found : intabindex(nullptr, forward);
}

ElementImpl* DocumentImpl::intabindex(ElementImpl* current, bool forward) const
{
    if (!current || current->tabIndex() > 0) {
        if (ElementImpl* found = current ? findLink(current, forward, current->tabIndex()) : nullptr)
            return found;
        if (ElementImpl* found
            = firstOfNextIndex(*this, current ? std::optional(current->tabIndex()) : std::nullopt, forward))
            return found;
        current = nullptr;
    }
    return forward ? tabindexzero(current, forward) : notabindex(current, forward);
}

ElementImpl* DocumentImpl::tabindexzero(ElementImpl* current, bool forward) const
{
    ElementImpl* found = findLink(current, forward, 0);
    return found || forward ? found : intabindex(nullptr, forward);
}

ElementImpl* DocumentImpl::findSelectableElement(const NodeImpl* start, bool forward) const
{
    NodeImpl* node = step(start ? start : this, forward);
    while (node && !(node->isElementNode() && node->isSelectable()))
        node = step(node, forward);
    return static_cast<ElementImpl*>(node);
}

ElementImpl* DocumentImpl::findLink(ElementImpl* start, bool forward, int tabIndex) const
{
    ElementImpl* element = findSelectableElement(start, forward);
    while (element && element->tabIndex() != tabIndex)
        element = findSelectableElement(element, forward);
    return element;
}

int DocumentImpl::findHighestTabIndex() const
{
    int highest = noTabIndex;
    for (const NodeImpl* node = this; node; node = step(node, true)) {
        if (node->isElementNode())
            highest = std::max<int>(highest, static_cast<const ElementImpl*>(node)->tabIndex());
    }
    return highest;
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

#include "mirel/html/namedelementindex.h"

#include "mirel/dom-core/attrimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/html/attrid.h"
#include "mirel/html/htmldocumentimpl.h"
#include "mirel/html/tagid.h"

#include <utility>

namespace DOM {

NamedElementIndex::NamedElementIndex(const DocumentImpl& document)
    : m_document(document)
{
}

NamedElementIndex* NamedElementIndex::of(const NodeImpl& node)
{
    DocumentImpl* document = node.document();
    return document && document->isHTMLDocument() ? &static_cast<HTMLDocumentImpl*>(document)->namedElements()
                                                  : nullptr;
}

void NamedElementIndex::noteAttribute(const AttrImpl& attr)
{
    const bool isId = attr.attrId() == AttrId::Id;
    // An attribute that another document made names an element of the document it was added to.
    const NodeImpl* bearer = attr.ownerElement() ? static_cast<const NodeImpl*>(attr.ownerElement()) : &attr;
    NamedElementIndex* index = isId || attr.attrId() == AttrId::Name ? of(*bearer) : nullptr;
    if (!index || attr.value().isEmpty())
        return;
    Entry& entry = index->m_entries[attr.value().string()];
    (isId ? entry.byId : entry.byName).wasEverUsed = true;
}

ElementImpl* NamedElementIndex::find(const QString& name, Scope scope)
{
    const auto found = m_entries.find(name);
    if (found == m_entries.end())
        return nullptr;
    const uint64_t version = m_document.docPtr()->treeVersion();
    if (std::exchange(m_treeVersion, version) != version)
        m_nextNode = m_document.firstChild();
    ElementImpl* byId = search(found->second.byId, scope);
    return byId ? byId : search(found->second.byName, scope);
}

ElementImpl* NamedElementIndex::search(Bearers& bearers, Scope scope)
{
    ElementImpl* const& first = bearers.first(scope, m_treeVersion);
    while (bearers.wasEverUsed && !first && m_nextNode) {
        NodeImpl* node = std::exchange(m_nextNode, m_nextNode->traverseNextNode());
        WalkCounter::step();
        if (node->isElementNode())
            enter(*static_cast<ElementImpl*>(node));
    }
    return first;
}

void NamedElementIndex::enter(ElementImpl& element)
{
    const auto offer = [&](Bearers& bearers, Scope scope) {
        if (ElementImpl*& first = bearers.first(scope, m_treeVersion); !first)
            first = &element;
    };
    for (const AttrId attribute : { AttrId::Id, AttrId::Name }) {
        const AttrImpl* attr = element.getAttributeNode(attribute);
        if (!attr || attr->value().isEmpty())
            continue;
        Entry& entry = m_entries[attr->value().string()];
        Bearers& bearers = attribute == AttrId::Id ? entry.byId : entry.byName;
        offer(bearers, Scope::AllElements);
        if (element.hasTag(TagId::Form) || element.hasTag(TagId::Img))
            offer(bearers, Scope::FormsAndImages);
    }
}

ElementImpl*& NamedElementIndex::Bearers::first(Scope scope, uint64_t currentVersion)
{
    if (std::exchange(treeVersion, currentVersion) != currentVersion)
        firstByScope = {};
    return firstByScope[static_cast<size_t>(scope)];
}

} // namespace DOM

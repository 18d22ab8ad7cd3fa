#include "mirel/dom-core/documentimpl.h"

#include "mirel/css/cssstyleselector.h"
#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/css/stylesheetlistimpl.h"
#include "mirel/dom-api/domexception.h"
#include "mirel/dom-core/boundarypoint.h"
#include "mirel/dom-core/documentfragmentimpl.h"
#include "mirel/dom-core/documenttypeimpl.h"
#include "mirel/dom-core/domimplementationimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/dom-core/entityimpl.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/dom-core/nodefilterimpl.h"
#include "mirel/dom-core/nodeiteratorimpl.h"
#include "mirel/dom-core/nodelistimpl.h"
#include "mirel/dom-core/processinginstructionimpl.h"
#include "mirel/dom-core/rangeimpl.h"
#include "mirel/dom-core/textimpl.h"
#include "mirel/dom-core/treewalkerimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/html/htmlbuttonelementimpl.h"
#include "mirel/html/htmlelementfactory.h"
#include "mirel/html/htmlelementimpl.h"
#include "mirel/html/tokenizer.h"
#include "mirel/loader/docloader.h"
#include "mirel/mirel_part.h"
#include "mirel/mirel_view.h"
#include "vylcore/vurl.h"

#include <limits>
#include <utility>

namespace DOM {

namespace {

constexpr char xhtmlNamespace[] = "http://www.w3.org/1999/xhtml";

constexpr size_t firstForeignId = static_cast<size_t>(TagId::FirstForeign);
// Shared by all the names that come after the identifiers have run out.
constexpr size_t lastForeignId = std::numeric_limits<uint16_t>::max();

} // namespace

DocumentImpl::DocumentImpl(MirelView* view)
    : NodeBaseImpl(new DocumentPtr, NodeType::Document)
    , m_view(view)
    , m_docLoader(std::make_unique<mirel::DocLoader>(part()))
    , m_doctype(makeRef<DocumentTypeImpl>(docPtr()))
    , m_implementation(makeRef<DOMImplementationImpl>())
    , m_defaultView(makeRef<AbstractViewImpl>(docPtr()))
    , m_styleSheets(makeRef<StyleSheetListImpl>(this))
{
    docPtr()->m_document = this;
    if (view)
        setPaintDevice(view);
}

DocumentImpl::~DocumentImpl()
{
    // Without a count, the first Ref that the tear-down takes and drops would delete the document again.
    ref();
    m_beingDestroyed = true;
    discardTokenizer();
    DocumentImpl::detach();
    clearWeakPointers();
    docPtr()->m_document = nullptr;
}

Ref<NodeImpl> DocumentImpl::cloneNode(bool, int& exceptioncode)
{
    exceptioncode = DOMException::NOT_SUPPORTED_ERR;
    return nullptr;
}

// Not the document type node, which has no links for a place in a child list.
bool DocumentImpl::childTypeAllowed(NodeType type) const
{
    return type == NodeType::Element || type == NodeType::ProcessingInstruction || type == NodeType::Comment;
}

ElementImpl* DocumentImpl::documentElement() const
{
    NodeImpl* child = firstChild();
    while (child && !child->isElementNode())
        child = child->nextSibling();
    return static_cast<ElementImpl*>(child);
}

MirelView* DocumentImpl::view() const
{
    return static_cast<MirelView*>(m_view.data());
}

MirelPart* DocumentImpl::part() const
{
    return m_view ? view()->part() : nullptr;
}

DOMString DocumentImpl::baseURL() const
{
    const VURL base = part() ? part()->baseURL() : VURL();
    if (base.isEmpty())
        return m_url;
    // A base can be long, and a page can have thousands of pictures: they share one copy of it.
    if (const QString text = base.url(); m_baseURL != text)
        m_baseURL = text;
    return m_baseURL;
}

Ref<ElementImpl> DocumentImpl::createElement(const DOMString& tagName)
{
    return makeRef<XMLElementImpl>(docPtr(), tagName);
}

Ref<ElementImpl> DocumentImpl::createElementNS(const DOMString& namespaceURI, const DOMString& qualifiedName)
{
    if (namespaceURI == xhtmlNamespace) {
        const int colon = qualifiedName.find(u':');
        const DOMString localName = colon > 0 ? DOMString(qualifiedName.view().sliced(colon + 1)) : qualifiedName;
        if (Ref<ElementImpl> element = createHTMLElement(localName))
            return element;
    }
    return makeRef<XMLElementImpl>(docPtr(), qualifiedName, namespaceURI);
}

Ref<ElementImpl> DocumentImpl::createHTMLElement(const DOMString& tagName)
{
    const TagId tag = mirel::findTag(tagName.view());
    if (!isHTMLTag(tag) || !isCreatableByName(tag))
        return nullptr;
    const Ref element = DOM::createHTMLElement(docPtr(), tag);
    // Only in markup is a BUTTON without a TYPE a submit button.
    if (tag == TagId::Button)
        static_cast<HTMLButtonElementImpl&>(*element).setAction(HTMLButtonElementImpl::Action::None);
    return element;
}

Ref<TextImpl> DocumentImpl::createTextNode(const DOMString& data)
{
    return makeRef<TextImpl>(docPtr(), data);
}

Ref<CommentImpl> DocumentImpl::createComment(const DOMString& data)
{
    return makeRef<CommentImpl>(docPtr(), data);
}

Ref<CDATASectionImpl> DocumentImpl::createCDATASection(const DOMString& data)
{
    return makeRef<CDATASectionImpl>(docPtr(), data);
}

Ref<ProcessingInstructionImpl> DocumentImpl::createProcessingInstruction(const DOMString& target, const DOMString& data)
{
    return makeRef<ProcessingInstructionImpl>(docPtr(), target, data);
}

Ref<AttrImpl> DocumentImpl::createAttribute(const DOMString& name)
{
    return makeRef<AttrImpl>(name, "", docPtr());
}

Ref<AttrImpl> DocumentImpl::createAttributeNS(const DOMString&, const DOMString&)
{
    return nullptr;
}

Ref<EntityReferenceImpl> DocumentImpl::createEntityReference(const DOMString& name)
{
    return makeRef<EntityReferenceImpl>(docPtr(), name);
}

Ref<DocumentFragmentImpl> DocumentImpl::createDocumentFragment()
{
    return makeRef<DocumentFragmentImpl>(docPtr());
}

Ref<RangeImpl> DocumentImpl::createRange()
{
    return makeRef<RangeImpl>(docPtr());
}

Ref<NodeIteratorImpl> DocumentImpl::createNodeIterator(
    NodeImpl* root, uint32_t whatToShow, NodeFilterImpl* filter, bool expandEntityReferences, int& exceptioncode)
{
    if (!root) {
        exceptioncode = DOMException::NOT_SUPPORTED_ERR;
        return nullptr;
    }
    return makeRef<NodeIteratorImpl>(root, whatToShow, filter, expandEntityReferences);
}

Ref<TreeWalkerImpl> DocumentImpl::createTreeWalker(
    NodeImpl* root, uint32_t whatToShow, NodeFilterImpl* filter, bool expandEntityReferences)
{
    const auto walker = makeRef<TreeWalkerImpl>(root, whatToShow, filter);
    walker->setExpandEntityReferences(expandEntityReferences);
    return walker;
}

Ref<EventImpl> DocumentImpl::createEvent(const DOMString& moduleName, int& exceptioncode)
{
    if (moduleName == "UIEvents")
        return makeRef<UIEventImpl>();
    if (moduleName == "MouseEvents")
        return makeRef<MouseEventImpl>();
    if (moduleName == "MutationEvents")
        return makeRef<MutationEventImpl>();
    if (moduleName == "HTMLEvents")
        return makeRef<EventImpl>();
    exceptioncode = DOMException::NOT_SUPPORTED_ERR;
    return nullptr;
}

// The first search after a change is a plain walk, whose answer is kept for the same ID; only a search for another ID
// at the same tree indexes the IDs it passes and goes on from where the last one ended, so a tree that stands still is
// walked twice at most, and a script that changes the tree between lookups of one ID pays no more than the walk.
ElementImpl* DocumentImpl::getElementById(const DOMString& id)
{
    if (m_idIndex.treeVersion != docPtr()->treeVersion()) {
        m_idIndex = { docPtr()->treeVersion(), {}, nullptr, false, id.string(), nullptr };
        for (NodeImpl* node = firstChild(); node; node = node->traverseNextNode()) {
            if (!node->isElementNode())
                continue;
            auto* element = static_cast<ElementImpl*>(node);
            if (const AttrImpl* attr = element->getAttributeNode(AttrId::Id); attr && attr->value() == id)
                return m_idIndex.walkedAnswer = element;
        }
        return nullptr;
    }
    if (!m_idIndex.started) {
        if (id.string() == m_idIndex.walkedId)
            return m_idIndex.walkedAnswer;
        m_idIndex = { docPtr()->treeVersion(), {}, firstChild(), true, {}, nullptr };
    }
    if (ElementImpl* known = m_idIndex.elements.value(id.string()))
        return known;

    while (NodeImpl* node = m_idIndex.nextNode) {
        m_idIndex.nextNode = node->traverseNextNode();
        if (!node->isElementNode())
            continue;
        auto* element = static_cast<ElementImpl*>(node);
        const AttrImpl* attr = element->getAttributeNode(AttrId::Id);
        if (!attr)
            continue;
        if (ElementImpl*& first = m_idIndex.elements[attr->value().string()]; !first) {
            first = element;
            WalkCounter::index();
        }
        if (attr->value() == id)
            return element;
    }
    return nullptr;
}

ElementImpl* DocumentImpl::findElement(TagId tag) const
{
    NodeImpl* node = firstChild();
    while (node && !node->hasTag(tag))
        node = node->traverseNextNode();
    return static_cast<ElementImpl*>(node);
}

ElementImpl* DocumentImpl::titleElement() const
{
    TitleIndex& index = m_titleIndex;
    if (index.structureVersion == docPtr()->structureVersion())
        return index.first;
    index.structureVersion = docPtr()->structureVersion();
    index.first = nullptr;
    for (ElementImpl* title : std::as_const(index.elements)) {
        if (title->rootNode() != this)
            continue;
        if (!index.first || compareBoundaryPoints({ title, 0 }, { index.first, 0 }).value_or(1) < 0)
            index.first = title;
    }
    return index.first;
}

void DocumentImpl::registerTitleElement(ElementImpl* title)
{
    m_titleIndex.elements.insert(title);
    m_titleIndex.structureVersion = 0;
}

void DocumentImpl::unregisterTitleElement(ElementImpl* title)
{
    m_titleIndex.elements.remove(title);
    m_titleIndex.structureVersion = 0;
}

Ref<NodeListImpl> DocumentImpl::getElementsByTagName(const DOMString& name)
{
    return makeRef<TagNodeListImpl>(this, name);
}

TagId DocumentImpl::elementId(const DOMString& name)
{
    if (const TagId tag = mirel::findTag(name.view()); tag != TagId::None && name.implementation()->isLower())
        return tag;

    const QString key = name.string();
    if (const TagId known = m_elementIds.value(key, TagId::None); known != TagId::None)
        return known;
    const size_t id = firstForeignId + m_elementNames.size();
    if (id < lastForeignId) {
        m_elementNames.push_back(name);
        m_elementIds.insert(key, static_cast<TagId>(id));
    }
    return static_cast<TagId>(id);
}

DOMString DocumentImpl::elementName(TagId id) const
{
    if (!isForeignTag(id))
        return QString(tagName(id)).toLower();
    const size_t index = static_cast<size_t>(id) - firstForeignId;
    return index < m_elementNames.size() ? m_elementNames[index] : DOMString();
}

void DocumentImpl::attachNodeIterator(NodeIteratorImpl* iterator)
{
    m_nodeIterators[iterator->referenceNode()].insert(iterator);
}

void DocumentImpl::detachNodeIterator(NodeIteratorImpl* iterator)
{
    const auto listed = m_nodeIterators.find(iterator->referenceNode());
    if (listed != m_nodeIterators.end() && listed->remove(iterator) && listed->isEmpty())
        m_nodeIterators.erase(listed);
}

void DocumentImpl::notifyBeforeNodeRemoval(NodeImpl* node)
{
    // Only the iterators that stand in the subtree have to move, so that a removal does not cost the page every
    // iterator it keeps. The subtree is looked through unless it holds more nodes than iterators stand at, whose
    // places are then tested instead. Held, since an iterator lets go of nodes, and what dies with them may be
    // another iterator.
    std::vector<Ref<NodeIteratorImpl>> moving;
    const auto take = [&](NodeImpl* reference) {
        const auto listed = m_nodeIterators.constFind(reference);
        if (listed == m_nodeIterators.cend())
            return;
        for (NodeIteratorImpl* iterator : *listed)
            moving.emplace_back(iterator);
    };
    NodeImpl* unseen = m_nodeIterators.isEmpty() ? nullptr : node;
    for (qsizetype budget = m_nodeIterators.size(); unseen && budget > 0; --budget) {
        WalkCounter::step();
        take(unseen);
        unseen = unseen->traverseNextNode(node);
    }
    if (unseen) {
        moving.clear();
        for (auto listed = m_nodeIterators.cbegin(); listed != m_nodeIterators.cend(); ++listed) {
            WalkCounter::step();
            if (node->contains(listed.key()))
                take(listed.key());
        }
    }
    for (const Ref<NodeIteratorImpl>& iterator : moving)
        iterator->notifyBeforeNodeRemoval(node);
    dropFocusWithin(node);
    // The renderers that remain would go on showing a selection that has nothing left to copy, and the part that
    // shows this document would go on offering it. A selection that the mouse is still making goes on from where
    // the press was at the next move.
    if (m_selectionStart && (node->contains(m_selectionStart) || node->contains(m_selectionEnd))) {
        if (MirelPart* shown = part(); shown && shown->xmlDocImpl() == this && !shown->isSelectingWithMouse())
            shown->clearSelection();
        clearSelection();
    }
}

} // namespace DOM

/*
 * Holds the parts of an element that concern its attributes, inline style declaration, copying,
 * text merging and the check of new children. The attribute map and the declaration are created on
 * first need, so readers must cope with their absence. Both point back to the element and are
 * reference counted, so the destructor cuts those links in case another holder keeps them. Cloning
 * goes through createEmptyCopy(), which XML elements override to keep their name and namespace,
 * and then copies attributes and, if asked, children.
 */
#include "mirel/dom-core/elementimpl.h"

#include "mirel/css/cssstyledeclarationimpl.h"
#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/dom-api/domexception.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/nodelistimpl.h"
#include "mirel/dom-core/textimpl.h"
#include "mirel/html/htmlelementfactory.h"
#include "mirel/html/htmlelementimpl.h"
#include "mirel/html/markupcharacters.h"

#include <algorithm>
#include <vector>

namespace DOM {

namespace {

// Accepts null, which ends a run of siblings. Text-like nodes of another type do not count and so
// are never merged.
bool isPlainText(const NodeImpl* node)
{
    return node && node->nodeType() == NodeType::Text;
}

// Moves the text of the adjacent text nodes into the first. Listeners see them merge one by one.
void mergeFollowingText(TextImpl* first, int& exceptioncode)
{
    // References are taken before anything changes, as removal may drop the last other one and
    // listeners may rearrange the siblings.
    std::vector<Ref<TextImpl>> following;
    for (NodeImpl* next = first->nextSibling(); isPlainText(next); next = next->nextSibling())
        following.emplace_back(static_cast<TextImpl*>(next));

    // With listeners, each text is appended just before its node goes, so they see every step.
    // Without them, the texts are gathered and appended once: "a", "b", "c" collects "bc" and then
    // extends "a".
    const bool observed = first->document() && first->document()->hasMutationListeners();
    DOMString joined;
    for (const Ref<TextImpl>& text : following) {
        // A listener may have moved or removed nodes since they were collected; merging stops once
        // the next one is no longer adjacent.
        if (first->nextSibling() != text)
            break;
        const Ref<NodeImpl> parent = first->parentNode();
        if (observed)
            first->appendData(text->data());
        else
            joined += text->data();
        if (!parent->removeChild(text, exceptioncode))
            break;
    }
    // Still null if listeners were served one by one or nothing was merged, which spares a
    // needless change.
    if (!joined.isNull())
        first->appendData(joined);
}

} // namespace

ElementImpl::ElementImpl(DocumentPtr* document, TagId id)
    : NodeBaseImpl(document, NodeType::Element, id)
{
}

ElementImpl::~ElementImpl()
{
    clearWeakPointers();
    // By now the subclass part is gone, so the call names this class's own detach().
    if (renderer())
        ElementImpl::detach();
    if (m_attrMap)
        m_attrMap->detachFromElement();
    if (m_styleDecl) {
        m_styleDecl->setNode(nullptr);
        m_styleDecl->setParent(nullptr);
    }
}

DOMString ElementImpl::nodeName() const
{
    return getTagName(id());
}

// Elements outside HTML have no optional tags, so both kinds are required for them.
TagKind ElementImpl::startTag() const
{
    return isHTMLElement() ? startTagKind(id()) : TagKind::Required;
}

TagKind ElementImpl::endTag() const
{
    return isHTMLElement() ? endTagKind(id()) : TagKind::Required;
}

DOMString ElementImpl::getAttribute(AttrId id) const
{
    const AttrImpl* attr = getAttributeNode(id);
    // Defaults apply only to an absent attribute; one that is set to an empty value wins over
    // them. getAttributeNode() does not look at defaults, so hasAttribute() stays false for such a
    // value.
    if (!attr && m_attrMap && defaultMap())
        attr = defaultMap()->getIdItem(id);
    return attr ? attr->value() : DOMString();
}

DOMString ElementImpl::getAttribute(const DOMString& name) const
{
    const AttrImpl* attr = getAttributeNode(name);
    if (!attr && m_attrMap && defaultMap())
        attr = defaultMap()->getNamedItem(name);
    return attr ? attr->value() : DOMString();
}

// An existing attribute node is kept and given the new value, so pointers to it stay good. The
// exception code of an insertion is dropped.
void ElementImpl::setAttribute(AttrId id, const DOMString& value)
{
    int ignored = 0;
    if (value.isNull())
        removeAttribute(id);
    else if (AttrImpl* attr = getAttributeNode(id))
        attr->setValue(value);
    else
        setAttributeNode(makeRef<AttrImpl>(id, value, docPtr()), ignored);
}

void ElementImpl::setAttribute(const DOMString& name, const DOMString& value)
{
    int ignored = 0;
    if (value.isNull())
        removeAttribute(name);
    else if (AttrImpl* attr = getAttributeNode(name))
        attr->setValue(value);
    else
        setAttributeNode(makeRef<AttrImpl>(name, value, docPtr()), ignored);
}

// Does not go through attributes(), which would create a map just to find nothing in it.
void ElementImpl::removeAttribute(AttrId id)
{
    if (m_attrMap)
        m_attrMap->removeIdItem(id);
}

void ElementImpl::removeAttribute(const DOMString& name)
{
    int ignored = 0;
    if (m_attrMap)
        m_attrMap->removeNamedItem(name, ignored);
}

AttrImpl* ElementImpl::getAttributeNode(AttrId id) const
{
    return m_attrMap ? m_attrMap->getIdItem(id) : nullptr;
}

AttrImpl* ElementImpl::getAttributeNode(const DOMString& name) const
{
    return m_attrMap ? m_attrMap->getNamedItem(name) : nullptr;
}

Ref<AttrImpl> ElementImpl::setAttributeNode(AttrImpl* attr, int& exceptioncode)
{
    return attributes()->setIdItem(attr, exceptioncode);
}

Ref<AttrImpl> ElementImpl::removeAttributeNode(AttrImpl* attr, int& exceptioncode)
{
    return attributes()->removeAttr(attr, exceptioncode);
}

uint32_t ElementImpl::getAttributeCount() const
{
    return m_attrMap ? m_attrMap->length() : 0;
}

NamedAttrMapImpl* ElementImpl::attributes()
{
    if (!m_attrMap)
        m_attrMap = makeRef<NamedAttrMapImpl>(this);
    return m_attrMap;
}

void ElementImpl::setAttributeMap(NamedAttrMapImpl* map)
{
    if (m_attrMap && m_attrMap != map) {
        m_attrMap->detachFromElement();
        // The map that goes may have held an ID, NAME or HREF, so live lists must be made to look
        // again.
        docPtr()->raiseTreeVersion();
    }
    // Stored before it is attached, so that code run while attaching already finds the new map on
    // the element. Null leaves the element without attributes.
    m_attrMap = map;
    if (map)
        map->attachToElement(this);
}

Ref<NodeListImpl> ElementImpl::getElementsByTagName(const DOMString& name)
{
    return makeRef<TagNodeListImpl>(this, name);
}

void ElementImpl::normalize(int& exceptioncode)
{
    // The walk only notes where runs start, since merging would remove nodes from under it. A
    // start has no plain text before it and some after it: of "a", "b", an element and "c", only
    // "a" is noted.
    std::vector<Ref<TextImpl>> runStarts;
    for (NodeImpl* node = firstChild(); node;
         node = node->isElementNode() ? node->traverseNextNode(this) : node->traverseNextSibling(this)) {
        if (isPlainText(node) && !isPlainText(node->previousSibling()) && isPlainText(node->nextSibling()))
            runStarts.emplace_back(static_cast<TextImpl*>(node));
    }

    // Cleared because the loop reads it as its stop signal: the first failure leaves the remaining
    // runs unmerged.
    exceptioncode = 0;
    for (auto first = runStarts.begin(); first != runStarts.end() && !exceptioncode; ++first)
        mergeFollowingText(*first, exceptioncode);
}

Ref<NodeImpl> ElementImpl::cloneNode(bool deep, int& exceptioncode)
{
    if (!document()) {
        exceptioncode = DOMException::INVALID_STATE_ERR;
        return nullptr;
    }
    const Ref<ElementImpl> clone = createEmptyCopy();
    // Skipped without a map, so that the clone does not get an empty one either.
    if (m_attrMap)
        *clone->attributes() = *m_attrMap;
    if (deep)
        cloneChildNodes(clone, exceptioncode);
    // The code is not cleared here, so callers must pass it in as 0; any other value makes the
    // result null even if the copy succeeded.
    return exceptioncode ? nullptr : clone.get();
}

Ref<ElementImpl> ElementImpl::createEmptyCopy() const
{
    return createHTMLElement(docPtr(), id());
}

bool ElementImpl::childAllowed(NodeImpl* newChild)
{
    if (!NodeBaseImpl::childAllowed(newChild))
        return false;
    // The HTML content rules know nothing of XML elements or of nodes without a tag ID, so the
    // base class's answer stands for these.
    if (isXMLElementNode() || newChild->isXMLElementNode() || newChild->id() == TagId::None)
        return true;
    if (checkChild(id(), newChild->id()))
        return true;
    // The white space that the page has between the parts of a list or table may be moved like the parts.
    if (!isPlainText(newChild) || !takesSpaceBetweenParts(id()))
        return false;
    const QStringView text = static_cast<TextImpl*>(newChild)->string()->view();
    // The test for emptiness is needed because all_of() is true for an empty range.
    return !text.isEmpty() && std::ranges::all_of(text, [](QChar c) { return mirel::isMarkupSpace(c.unicode()); });
}

CSSStyleDeclarationImpl* ElementImpl::styleRules()
{
    createDecl();
    return m_styleDecl;
}

// Does nothing the second time, so an existing declaration keeps its contents. Without a document
// it gets neither a parent sheet nor a parsing mode.
void ElementImpl::createDecl()
{
    if (m_styleDecl)
        return;
    m_styleDecl = makeRef<CSSStyleDeclarationImpl>();
    m_styleDecl->setNode(this);
    if (DocumentImpl* owner = document()) {
        m_styleDecl->setParent(owner->elementSheet());
        m_styleDecl->setStrictParsing(owner->inStrictMode());
    }
}

// The document turns the name into an ID; without one the ID is None and the element is known by
// its name alone.
XMLElementImpl::XMLElementImpl(DocumentPtr* document, const DOMString& tagName, const DOMString& namespaceURI)
    : ElementImpl(document, document->document() ? document->document()->elementId(tagName) : TagId::None)
    , m_tagName(tagName)
    , m_namespaceURI(namespaceURI)
{
    m_xmlElement = true;
}

Ref<ElementImpl> XMLElementImpl::createEmptyCopy() const
{
    // The base version builds from the ID, which would lose the name and namespace kept here.
    return makeRef<XMLElementImpl>(docPtr(), m_tagName, m_namespaceURI);
}

} // namespace DOM

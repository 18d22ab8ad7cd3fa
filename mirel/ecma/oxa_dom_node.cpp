// The wrapper of every node, and the choice of its class.
#include "mirel/ecma/oxa_dom.h"

#include "mirel/dom-api/element.h"
#include "mirel/dom-core/attrimpl.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/dom-core/nodelistimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/ecma/oxa_events.h"
#include "mirel/ecma/oxa_html.h"
#include "mirel/ecma/oxa_page.h"
#include "mirel/ecma/oxa_text.h"
#include "mirel/limits.h"
#include "mirel/mirel_part.h"
#include "mirel/mirel_view.h"
#include "mirel/rendering/renderobject.h"

#include <QScopedValueRollback>

#include <functional>

namespace Oxa {

namespace {

using DOM::DOMException;
using DOM::DOMString;
using DOM::Node;
using mirel::RenderObject;

constexpr size_t maxRememberedSearches = 8;

DOMNode* makeWrapper(const Node& node)
{
    switch (node.nodeType()) {
    case Node::ELEMENT_NODE:
        return DOM::Element(node).isHTMLElement() ? new HTMLElement(node) : new DOMElement(node);
    case Node::ATTRIBUTE_NODE:
        return new DOMAttr(node);
    case Node::TEXT_NODE:
    case Node::CDATA_SECTION_NODE:
        return new DOMText(node);
    case Node::ENTITY_NODE:
        return new DOMEntity(node);
    case Node::PROCESSING_INSTRUCTION_NODE:
        return new DOMProcessingInstruction(node);
    case Node::COMMENT_NODE:
        return new DOMCharacterData(node);
    case Node::DOCUMENT_NODE:
        return DOM::Document(node).isHTMLDocument() ? new HTMLDocument(node) : new DOMDocument(node);
    case Node::DOCUMENT_TYPE_NODE:
        return new DOMDocumentType(node);
    case Node::NOTATION_NODE:
        return new DOMNotation(node);
    default:
        return new DOMNode(node);
    }
}

// A sheet that arrived or a script's change may have moved the box since the last layout, so this does the pending
// one, as the view does before it paints. With nothing pending it costs a few tests.
const RenderObject* laidOutRenderer(const Node& node)
{
    if (const DOM::Ref document = node.handle()->document()) {
        if (MirelView* view = document->view(); view && view->part()->xmlDocImpl() == document)
            view->layoutForMeasure();
        else
            document->updateLayout();
    }
    return node.handle()->renderer();
}

template<int (RenderObject::*measure)() const>
Value geometry(const Node& node)
{
    const RenderObject* renderer = laidOutRenderer(node);
    return renderer ? Value(Number((renderer->*measure)())) : Undefined();
}

template<auto viewOffset, int (RenderObject::*position)() const>
Value scrollOffset(const Node& node)
{
    const RenderObject* renderer = laidOutRenderer(node);
    const MirelView* view = node.ownerDocument().view();
    if (!renderer || !view)
        return Undefined();
    return Number(double((view->*viewOffset)()) - (renderer->*position)());
}

// A value that a script gives a node counts against its page's allowance.
void setNodeValue(const Node& node, const DOMString& value)
{
    countScriptChange(node.handle(), value.length(), [&] { node.setNodeValue(value); });
}

// What a script puts into a tree of a document counts against its page's allowance, each node once, and what it takes
// out gives back. A node that moves within its document's tree was counted as it came in, or came with the page.
Node changeChildren(const Node& parent, const Node& added, const Node& removed, const std::function<Node()>& change)
{
    DOM::DocumentImpl* document = parent.isNull() ? nullptr : parent.handle()->document();
    if (!document)
        return change();
    DOM::NodeImpl* child = added.handle();
    if (child && child->document() == document && child->inDocument())
        child = nullptr;
    DOM::NodeImpl* old = removed.handle();
    const qsizetype before = document->scriptText();
    const qsizetype weight = scriptWeightOfSubtree(child, false);
    if (!admitScriptText(*document, weight, scriptWeightOfSubtree(old, true)))
        return Node();
    // Listeners run during the change and count their own changes, so what this one counts is settled against the
    // count as they leave it. The old child gives back what is marked in it once it is out, as they may change it.
    const qsizetype givenBack = before + weight - document->scriptText();
    const auto settle = [&](qsizetype delta) {
        document->setScriptText(std::max<qsizetype>(0, document->scriptText() + givenBack + delta));
    };
    const std::vector counted = markScriptCounted(child, true);
    try {
        const Node result = change();
        if (old && !old->parentNode()) {
            settle(-scriptWeightOfSubtree(old, true));
            markScriptCounted(old, false);
        } else {
            settle(0); // It stayed.
        }
        return result;
    } catch (...) {
        for (const DOM::Ref<DOM::NodeImpl>& node : counted)
            node->setScriptCounted(false);
        settle(-weight);
        throw;
    }
}

Node insertBefore(const Node& parent, const Node& newChild, const Node& refChild)
{
    return changeChildren(parent, newChild, Node(), [&] { return parent.insertBefore(newChild, refChild); });
}

Node replaceChild(const Node& parent, const Node& newChild, const Node& oldChild)
{
    return changeChildren(parent, newChild, oldChild, [&] { return parent.replaceChild(newChild, oldChild); });
}

Node removeChild(const Node& parent, const Node& oldChild)
{
    return changeChildren(parent, Node(), oldChild, [&] { return parent.removeChild(oldChild); });
}

Node appendChild(const Node& parent, const Node& newChild)
{
    return changeChildren(parent, newChild, Node(), [&] { return parent.appendChild(newChild); });
}

// Beyond this depth the tree would skip the listeners without a word. Listeners that each send two events would reach
// it 2^maxEventDepth times, so once one has, every nested dispatch fails until the chain has unwound to the outermost
// listener.
OxaO dispatchEvent(const Node& node, const OxaO& event)
{
    constexpr int sentByOutermostListener = 1;
    static int depth = 0;
    static bool runaway = false;
    if (depth <= sentByOutermostListener)
        runaway = false;
    else if (depth >= mirel::maxEventDepth)
        runaway = true;
    if (runaway)
        return Error::create(RangeError, "Maximum call stack size exceeded");
    const QScopedValueRollback nested(depth, depth + 1);
    return Boolean(node.dispatchEvent(toEvent(event)));
}

const Interface nodeConstants("NodePrototype", nullptr,
    {
        constant<Node::ELEMENT_NODE>("ELEMENT_NODE"),
        constant<Node::ATTRIBUTE_NODE>("ATTRIBUTE_NODE"),
        constant<Node::TEXT_NODE>("TEXT_NODE"),
        constant<Node::CDATA_SECTION_NODE>("CDATA_SECTION_NODE"),
        constant<Node::ENTITY_REFERENCE_NODE>("ENTITY_REFERENCE_NODE"),
        constant<Node::ENTITY_NODE>("ENTITY_NODE"),
        constant<Node::PROCESSING_INSTRUCTION_NODE>("PROCESSING_INSTRUCTION_NODE"),
        constant<Node::COMMENT_NODE>("COMMENT_NODE"),
        constant<Node::DOCUMENT_NODE>("DOCUMENT_NODE"),
        constant<Node::DOCUMENT_TYPE_NODE>("DOCUMENT_TYPE_NODE"),
        constant<Node::DOCUMENT_FRAGMENT_NODE>("DOCUMENT_FRAGMENT_NODE"),
        constant<Node::NOTATION_NODE>("NOTATION_NODE"),
    });

const Interface exceptionConstants("DOMExceptionPrototype", nullptr,
    {
        constant<DOMException::INDEX_SIZE_ERR>("INDEX_SIZE_ERR"),
        constant<DOMException::DOMSTRING_SIZE_ERR>("DOMSTRING_SIZE_ERR"),
        constant<DOMException::HIERARCHY_REQUEST_ERR>("HIERARCHY_REQUEST_ERR"),
        constant<DOMException::WRONG_DOCUMENT_ERR>("WRONG_DOCUMENT_ERR"),
        constant<DOMException::INVALID_CHARACTER_ERR>("INVALID_CHARACTER_ERR"),
        constant<DOMException::NO_DATA_ALLOWED_ERR>("NO_DATA_ALLOWED_ERR"),
        constant<DOMException::NO_MODIFICATION_ALLOWED_ERR>("NO_MODIFICATION_ALLOWED_ERR"),
        constant<DOMException::NOT_FOUND_ERR>("NOT_FOUND_ERR"),
        constant<DOMException::NOT_SUPPORTED_ERR>("NOT_SUPPORTED_ERR"),
        constant<DOMException::INUSE_ATTRIBUTE_ERR>("INUSE_ATTRIBUTE_ERR"),
        constant<DOMException::INVALID_STATE_ERR>("INVALID_STATE_ERR"),
        constant<DOMException::SYNTAX_ERR>("SYNTAX_ERR"),
        constant<DOMException::INVALID_MODIFICATION_ERR>("INVALID_MODIFICATION_ERR"),
        constant<DOMException::NAMESPACE_ERR>("NAMESPACE_ERR"),
        constant<DOMException::INVALID_ACCESS_ERR>("INVALID_ACCESS_ERR"),
    });

} // namespace

const Interface DOMNode::members("Node", nullptr,
    {
        property<&Node::nodeName>("nodeName"),
        property<&Node::nodeValue, setNodeValue>("nodeValue"),
        property<&Node::nodeType>("nodeType"),
        property<&Node::parentNode>("parentNode"),
        property<&DOMNode::childNodes>("childNodes"),
        property<&Node::firstChild>("firstChild"),
        property<&Node::lastChild>("lastChild"),
        property<&Node::previousSibling>("previousSibling"),
        property<&Node::nextSibling>("nextSibling"),
        property<&Node::attributes>("attributes"),
        property<&Node::ownerDocument>("ownerDocument"),
        method<insertBefore>("insertBefore"),
        method<replaceChild>("replaceChild"),
        method<removeChild>("removeChild"),
        method<appendChild>("appendChild"),
        method<&Node::hasChildNodes>("hasChildNodes"),
        method<&Node::cloneNode>("cloneNode"),
        property<geometry<&RenderObject::xPos>>("offsetLeft"),
        property<geometry<&RenderObject::yPos>>("offsetTop"),
        property<&Node::parentNode>("offsetParent"),
        property<geometry<&RenderObject::contentWidth>>("clientWidth"),
        property<geometry<&RenderObject::contentHeight>>("clientHeight"),
        property<scrollOffset<&MirelView::contentsX, &RenderObject::xPos>>("scrollLeft"),
        property<scrollOffset<&MirelView::contentsY, &RenderObject::yPos>>("scrollTop"),
        method<&DOMNode::addEventListener>("addEventListener"),
        method<&DOMNode::removeEventListener>("removeEventListener"),
        method<dispatchEvent>("dispatchEvent"),
    });

UString DOMNode::toString() const
{
    const bool isElement = handle().nodeType() == Node::ELEMENT_NODE;
    return "[object " + (isElement ? toUString(handle().nodeName()) : "DOMNode") + "]";
}

OxaO DOMNode::childNodes()
{
    if (m_children.isNull())
        m_children = handle().childNodes();
    return new DOMNodeList(m_children);
}

OxaO DOMNode::getElementsByTagName(const DOMString& name)
{
    for (const Search& search : m_searches) {
        if (search.name == name)
            return new DOMNodeList(search.result);
    }
    const DOM::Element element = handle();
    const DOM::NodeList result
        = element.isNull() ? DOM::Document(handle()).getElementsByTagName(name) : element.getElementsByTagName(name);
    if (m_searches.size() == maxRememberedSearches)
        m_searches.erase(m_searches.begin());
    m_searches.push_back({ name, result });
    return new DOMNodeList(result);
}

namespace {

// An attribute given to an element is the element's to hand out, and so lies in its tree.
const DOM::ElementImpl* ownerOf(const DOM::NodeImpl* node)
{
    return node->isAttributeNode() ? static_cast<const DOM::AttrImpl*>(node)->ownerElement() : nullptr;
}

const DOM::NodeImpl* rootOf(const DOM::NodeImpl* node)
{
    if (const DOM::ElementImpl* owner = ownerOf(node))
        node = owner;
    while (const DOM::NodeImpl* parent = node->parentNode())
        node = parent;
    return node;
}

// Whether something besides the wrapper of the root holds it, and with it the tree.
bool isRootHeld(const DOM::NodeImpl* root)
{
    const DOMObject* wrapper = DOMObject::findCached(root);
    return wrapper ? wrapper->DOMObject::isHeldByTheDom() : root->refCount() > 0;
}

} // namespace

bool DOMNode::isTreeHeld(const DOM::NodeImpl* node)
{
    return isRootHeld(rootOf(node));
}

bool DOMNode::isHeldByTheDom() const
{
    // Whatever holds the node itself, as a range does, can still have it hear events.
    return isTreeHeld(handle().handle()) || (!m_listeners.empty() && DOMObject::isHeldByTheDom());
}

const void* DOMNode::holder() const
{
    return rootOf(handle().handle());
}

void DOMNode::mark() const
{
    Wrapper::mark();
    // Only its wrapper may hold the root of a tree outside a document, and with it the rest of the tree. A document
    // lives by its part, and goes when that moves on, whatever nodes of it scripts kept.
    const auto* root = static_cast<const DOM::NodeImpl*>(holder());
    if (const DOMObject* wrapper = DOMObject::findCached(root); wrapper != this && !root->isDocumentNode())
        Collector::mark(wrapper);
    ScriptPage::markKeptWith(*this);
    for (const Registration& registration : m_listeners)
        registration.listener->mark();
}

void DOMNode::addEventListener(const DOMString& type, const OxaO& function, bool useCapture)
{
    const DOM::Ref<JSEventListener> listener = getJSEventListener(function);
    handle().addEventListener(type, listener, useCapture);
    if (!listener)
        return;
    const auto equal = [&](const Registration& registration) {
        DOM::WalkCounter::compareListener();
        return registration.listener == listener && registration.useCapture == useCapture && registration.type == type;
    };
    const bool counted = !m_registrationsOf.isEmpty();
    if ((counted && !m_registrationsOf.contains(listener.get())) || std::ranges::none_of(m_listeners, equal)) {
        m_listeners.push_back({ type, useCapture, listener });
        if (counted) {
            ++m_registrationsOf[listener.get()];
        } else if (m_listeners.size() > searchedUpTo) {
            for (const Registration& registration : m_listeners)
                ++m_registrationsOf[registration.listener.get()];
        }
    }
    // Kept while the DOM holds the node, which can then still hear events.
    if (ScriptPage* page = ScriptPage::active())
        page->keep(this);
}

void DOMNode::removeEventListener(const DOMString& type, const OxaO& function, bool useCapture)
{
    for (const DOM::Ref<JSEventListener>& listener : findJSEventListeners(function)) {
        handle().removeEventListener(type, listener, useCapture);
        const auto counted = m_registrationsOf.find(listener.get());
        if (!m_registrationsOf.isEmpty() && counted == m_registrationsOf.end())
            continue;
        const auto removed = uint32_t(std::erase_if(m_listeners, [&](const Registration& registration) {
            return registration.listener == listener && registration.useCapture == useCapture
                && registration.type == type;
        }));
        if (counted != m_registrationsOf.end() && !(*counted -= removed))
            m_registrationsOf.erase(counted);
    }
}

uint32_t DOMNode::ownReferences() const
{
    // Each list holds its root, this node; one that is held elsewhere too lets the DOM reach the node.
    const auto heldHereOnly = [](const DOM::NodeList& list) { return !list.isNull() && list.handle()->hasOneRef(); };
    uint32_t references = DOMObject::ownReferences() + (heldHereOnly(m_children) ? 1 : 0);
    // The attributes of its element hold an attribute that has one.
    if (ownerOf(handle().handle()))
        ++references;
    for (const Search& search : m_searches)
        references += heldHereOnly(search.result) ? 1 : 0;
    return references;
}

void DOMNode::tryPut(const Identifier& name, const OxaO& value)
{
    if (putMember(name, value))
        return;
    store(name, value);
    // What another frame's script stores must outlast that frame's page.
    if (MirelPart* part = partShowing(handle()))
        ScriptPage::of(part).keep(this);
}

OxaO getDOMNode(const Node& node)
{
    return cachedWrapper(node, makeWrapper);
}

MirelPart* partShowing(const Node& node)
{
    const DOM::DocumentImpl* document = node.isNull() ? nullptr : node.handle()->document();
    MirelPart* part = document ? document->part() : nullptr;
    return part && part->xmlDocImpl() == document ? part : nullptr;
}

OxaO getNodePrototype()
{
    return constantsObject("[[node.prototype]]", nodeConstants);
}

OxaO getDOMExceptionPrototype()
{
    return constantsObject("[[DOMException.prototype]]", exceptionConstants);
}

} // namespace Oxa

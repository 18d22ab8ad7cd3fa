/*
 * Passes the operations on a document, its type and its DOM implementation to the classes behind
 * the handles, and wraps what comes back in handles again. Null handles are treated in two ways.
 * Most operations test isNull() and answer with null or false, but those from createNodeIterator()
 * to the end of the class go through require(), which throws. Two of these, createNodeIterator()
 * and createEvent(), can also fail in the implementation, whose code checked() turns into an
 * exception.
 */
#include "mirel/dom-api/document.h"

#include "mirel/css/cssstyledeclarationimpl.h"
#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/css/stylesheetlistimpl.h"
#include "mirel/dom-api/abstractview.h"
#include "mirel/dom-api/cssstyledeclaration.h"
#include "mirel/dom-api/element.h"
#include "mirel/dom-api/event.h"
#include "mirel/dom-api/range.h"
#include "mirel/dom-api/stylesheet.h"
#include "mirel/dom-api/text.h"
#include "mirel/dom-api/traversal.h"
#include "mirel/dom-api/xmlnodes.h"
#include "mirel/dom-core/documentfragmentimpl.h"
#include "mirel/dom-core/documentimpl.h"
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

namespace DOM {

bool DOMImplementation::hasFeature(const DOMString& feature, const DOMString& version) const
{
    // A null handle has no feature at all, so the answer is false whatever the name and version.
    return !isNull() && handle()->hasFeature(feature, version);
}

CSSStyleSheet DOMImplementation::createCSSStyleSheet(const DOMString& title, const DOMString& media) const
{
    // The strings are handed over as their implementations, not as DOMString handles;
    // getOverrideStyle() does the same with its pseudo-element.
    return isNull() ? nullptr : handle()->createCSSStyleSheet(title.implementation(), media.implementation());
}

DOMString DocumentType::name() const
{
    return isNull() ? DOMString() : handle()->name();
}

NamedNodeMap DocumentType::entities() const
{
    return isNull() ? nullptr : handle()->entities();
}

NamedNodeMap DocumentType::notations() const
{
    return isNull() ? nullptr : handle()->notations();
}

// A Document declared without arguments is not null: it holds a newly created DocumentImpl. Leave
// the arguments out only where a new document is wanted, not to get an empty handle to be filled
// in later.
Document::Document()
    : TypedHandle(makeRef<DocumentImpl>())
{
}

DocumentType Document::doctype() const
{
    return isNull() ? nullptr : handle()->doctype();
}

DOMImplementation Document::implementation() const
{
    return isNull() ? nullptr : handle()->implementation();
}

Element Document::documentElement() const
{
    return isNull() ? nullptr : handle()->documentElement();
}

NodeList Document::getElementsByTagName(const DOMString& tagName) const
{
    return isNull() ? nullptr : handle()->getElementsByTagName(tagName);
}

bool Document::isHTMLDocument() const
{
    return !isNull() && handle()->isHTMLDocument();
}

MirelView* Document::view() const
{
    // A plain pointer, not a handle, so keeping it does not keep the view alive.
    return isNull() ? nullptr : handle()->view();
}

Element Document::createElement(const DOMString& tagName) const
{
    // Like the create operations down to createTreeWalker(), this answers a null document with a
    // null handle and no exception, so the mistake shows only where the result is used.
    return isNull() ? nullptr : handle()->createElement(tagName);
}

Element Document::createElementNS(const DOMString& namespaceURI, const DOMString& qualifiedName) const
{
    return isNull() ? nullptr : handle()->createElementNS(namespaceURI, qualifiedName);
}

DocumentFragment Document::createDocumentFragment() const
{
    return isNull() ? nullptr : handle()->createDocumentFragment();
}

Text Document::createTextNode(const DOMString& data) const
{
    return isNull() ? nullptr : handle()->createTextNode(data);
}

Comment Document::createComment(const DOMString& data) const
{
    return isNull() ? nullptr : handle()->createComment(data);
}

CDATASection Document::createCDATASection(const DOMString& data) const
{
    return isNull() ? nullptr : handle()->createCDATASection(data);
}

ProcessingInstruction Document::createProcessingInstruction(const DOMString& target, const DOMString& data) const
{
    return isNull() ? nullptr : handle()->createProcessingInstruction(target, data);
}

Attr Document::createAttribute(const DOMString& name) const
{
    return isNull() ? nullptr : handle()->createAttribute(name);
}

Attr Document::createAttributeNS(const DOMString& namespaceURI, const DOMString& qualifiedName) const
{
    return isNull() ? nullptr : handle()->createAttributeNS(namespaceURI, qualifiedName);
}

EntityReference Document::createEntityReference(const DOMString& name) const
{
    return isNull() ? nullptr : handle()->createEntityReference(name);
}

Range Document::createRange() const
{
    return isNull() ? nullptr : handle()->createRange();
}

TreeWalker Document::createTreeWalker(
    const Node& root, uint32_t whatToShow, const NodeFilter& filter, bool expandEntityReferences) const
{
    // Takes the same arguments as createNodeIterator() but passes no code for the implementation
    // to set, and a null document gives a null walker where the iterator throws.
    return isNull() ? nullptr
                    : handle()->createTreeWalker(root.handle(), whatToShow, filter.handle(), expandEntityReferences);
}

NodeIterator Document::createNodeIterator(
    const Node& root, uint32_t whatToShow, const NodeFilter& filter, bool expandEntityReferences) const
{
    // checked() supplies the code and throws if the implementation has set it; otherwise the
    // result of the lambda is returned and becomes the handle. require() is called inside the
    // lambda, so a null document throws before the implementation is reached.
    return checked([&](int& code) {
        return require().createNodeIterator(root.handle(), whatToShow, filter.handle(), expandEntityReferences, code);
    });
}

Event Document::createEvent(const DOMString& moduleName) const
{
    // Throws in two cases: from require() for a null document, and from checked() if the
    // implementation sets the code for this module name.
    return checked([&](int& code) { return require().createEvent(moduleName, code); });
}

AbstractView Document::defaultView() const
{
    // No code is involved here, yet a null document still throws, because require() stands in the
    // place of the isNull() test used further up.
    return require().defaultView();
}

StyleSheetList Document::styleSheets() const
{
    // A null list can come only from the document itself, since a null handle has thrown by then.
    return require().styleSheets();
}

CSSStyleDeclaration Document::getOverrideStyle(const Element& element, const DOMString& pseudoElement) const
{
    // Element and pseudo-element are unwrapped in the same way as in
    // AbstractView::getComputedStyle(), and only the document's own handle is checked here.
    return require().getOverrideStyle(element.handle(), pseudoElement.implementation());
}

} // namespace DOM

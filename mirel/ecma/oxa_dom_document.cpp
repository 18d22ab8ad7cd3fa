// The wrappers of documents, of their implementation object, and of the nodes that only XML has.
#include "mirel/ecma/oxa_dom.h"

#include "mirel/dom-api/element.h"
#include "mirel/dom-api/text.h"
#include "mirel/dom-api/xmlnodes.h"
#include "mirel/dom-core/domimplementationimpl.h"
#include "mirel/ecma/oxa_css.h"
#include "mirel/ecma/oxa_events.h"
#include "mirel/ecma/oxa_range.h"
#include "mirel/ecma/oxa_traversal.h"
#include "mirel/ecma/oxa_views.h"

namespace Oxa {

namespace {

using DOM::Document;
using DOM::DOMString;
using DOM::ProcessingInstruction;

// A document's methods convert their first argument to text even when they take none.
template<auto create>
OxaO createFromNothing(const Document& document, const DOMString&)
{
    // The text argument is dropped; declaring it is what has it converted. The creating method is
    // a template argument, so one body serves both createDocumentFragment and createRange.
    return toScript((document.*create)());
}

// Serves createNodeIterator and createTreeWalker alike, as both take the same four arguments and
// differ only in the method called.
template<auto create>
OxaO createTraversal(
    const Document& document, const DOM::Node& root, double whatToShow, const OxaO& filter, bool expandEntityReferences)
{
    // Scripts have only doubles, so the mask goes through ECMAScript's ToUint32, which wraps
    // modulo 2^32: -1 becomes 4294967295, every bit set, and NaN becomes 0. A plain C++ cast of a
    // negative double to uint32_t would be undefined.
    const uint32_t mask = Number(whatToShow).toUInt32();
    return toScript((document.*create)(root, mask, makeNodeFilter(filter), expandEntityReferences));
}

OxaO getOverrideStyle(const Document& document, const DOM::Element& element, const DOMString& pseudoElement)
{
    // A null element gives undefined, and the document is not asked. Both arms have to be an OxaO
    // for the conditional to compile, hence the explicit wrapping.
    return element.isNull() ? OxaO(Undefined()) : toScript(document.getOverrideStyle(element, pseudoElement));
}

} // namespace

// The node table is named as parent, for what documents share with other nodes. Entries that name
// Document bind its method as it is; the helpers above stand in where a script's arguments differ
// from the C++ ones. getElementsByTagName comes from DOMNode instead, so that a repeated search
// for one name reuses the remembered list.
const Interface DOMDocument::members("Document", &DOMNode::members,
    {
        property<&Document::doctype>("doctype"),
        property<&Document::implementation>("implementation"),
        property<&Document::documentElement>("documentElement"),
        property<&Document::defaultView>("defaultView"),
        property<&Document::styleSheets>("styleSheets"),
        method<&Document::createElement>("createElement"),
        method<createFromNothing<&Document::createDocumentFragment>>("createDocumentFragment"),
        method<&Document::createTextNode>("createTextNode"),
        method<&Document::createComment>("createComment"),
        method<&Document::createCDATASection>("createCDATASection"),
        method<&Document::createProcessingInstruction>("createProcessingInstruction"),
        method<&Document::createAttribute>("createAttribute"),
        method<&Document::createEntityReference>("createEntityReference"),
        method<&DOMNode::getElementsByTagName>("getElementsByTagName"),
        method<&Document::createElementNS>("createElementNS"),
        method<&Document::createAttributeNS>("createAttributeNS"),
        method<createFromNothing<&Document::createRange>>("createRange"),
        method<createTraversal<&Document::createNodeIterator>>("createNodeIterator"),
        method<createTraversal<&Document::createTreeWalker>>("createTreeWalker"),
        method<&Document::createEvent>("createEvent"),
        method<getOverrideStyle>("getOverrideStyle"),
    });

// No parent table, as the implementation object is not a node.
const Interface DOMDOMImplementation::members("DOMImplementation", nullptr,
    {
        method<&DOM::DOMImplementation::hasFeature>("hasFeature"),
        method<&DOM::DOMImplementation::createCSSStyleSheet>("createCSSStyleSheet"),
    });

const Interface DOMDocumentType::members("DocumentType", &DOMNode::members,
    {
        property<&DOM::DocumentType::name>("name"),
        property<&DOM::DocumentType::entities>("entities"),
        property<&DOM::DocumentType::notations>("notations"),
    });

// Only data names a second accessor, its setter; target and sheet are bound for reading alone.
const Interface DOMProcessingInstruction::members("ProcessingInstruction", &DOMNode::members,
    {
        property<&ProcessingInstruction::target>("target"),
        property<&ProcessingInstruction::data, &ProcessingInstruction::setData>("data"),
        property<&ProcessingInstruction::sheet>("sheet"),
    });

const Interface DOMNotation::members("Notation", &DOMNode::members,
    {
        property<&DOM::Notation::publicId>("publicId"),
        property<&DOM::Notation::systemId>("systemId"),
    });

// In the DOM, notationName has a value for unparsed entities only and is null for parsed ones.
const Interface DOMEntity::members("Entity", &DOMNode::members,
    {
        property<&DOM::Entity::publicId>("publicId"),
        property<&DOM::Entity::systemId>("systemId"),
        property<&DOM::Entity::notationName>("notationName"),
    });

OxaO getDOMDOMImplementation(const DOM::DOMImplementation& implementation)
{
    // There is just one class to wrap with, so it is named here, whereas getDOMNode passes a
    // function that picks the class by node type.
    return cachedWrapper<DOMDOMImplementation>(implementation);
}

} // namespace Oxa

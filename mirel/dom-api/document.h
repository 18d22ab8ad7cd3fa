// The handles of a document, its type, its fragments and its implementation object.
#pragma once

#include "mirel/dom-api/node.h"

#include <concepts>
#include <cstdint>

class MirelView;

namespace DOM {

class AbstractView;
class Attr;
class CDATASection;
class Comment;
class CSSStyleDeclaration;
class CSSStyleSheet;
class DocumentFragmentImpl;
class DocumentImpl;
class DocumentTypeImpl;
class DOMImplementationImpl;
class Element;
class EntityReference;
class NodeFilter;
class NodeIterator;
class ProcessingInstruction;
class Range;
class StyleSheetList;
class Text;
class TreeWalker;

class DOMImplementation : public Handle<DOMImplementationImpl> {
public:
    using Handle::Handle;

    bool hasFeature(const DOMString& feature, const DOMString& version) const;
    CSSStyleSheet createCSSStyleSheet(const DOMString& title, const DOMString& media) const;
};

class DocumentFragment : public TypedHandle<DocumentFragment, Node, DocumentFragmentImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const Node& node) { return node.nodeType() == DOCUMENT_FRAGMENT_NODE; }
};

class DocumentType : public TypedHandle<DocumentType, Node, DocumentTypeImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const Node& node) { return node.nodeType() == DOCUMENT_TYPE_NODE; }

    DOMString name() const;
    NamedNodeMap entities() const;
    NamedNodeMap notations() const;
};

class Document : public TypedHandle<Document, Node, DocumentImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const Node& node) { return node.nodeType() == DOCUMENT_NODE; }

    // Creates an empty document without a view. The null handle is Document(false).
    Document();
    // A template, so that no pointer or number converts to the flag.
    explicit Document(std::same_as<bool> auto create)
    {
        if (create)
            *this = Document();
    }

    DocumentType doctype() const;
    DOMImplementation implementation() const;
    Element documentElement() const;
    NodeList getElementsByTagName(const DOMString& tagName) const;
    bool isHTMLDocument() const;
    MirelView* view() const;

    Element createElement(const DOMString& tagName) const;
    Element createElementNS(const DOMString& namespaceURI, const DOMString& qualifiedName) const;
    DocumentFragment createDocumentFragment() const;
    Text createTextNode(const DOMString& data) const;
    Comment createComment(const DOMString& data) const;
    CDATASection createCDATASection(const DOMString& data) const;
    ProcessingInstruction createProcessingInstruction(const DOMString& target, const DOMString& data) const;
    Attr createAttribute(const DOMString& name) const;
    Attr createAttributeNS(const DOMString& namespaceURI, const DOMString& qualifiedName) const;
    EntityReference createEntityReference(const DOMString& name) const;
    Range createRange() const;
    TreeWalker createTreeWalker(
        const Node& root, uint32_t whatToShow, const NodeFilter& filter, bool expandEntityReferences) const;

    // These five throw INVALID_STATE_ERR on a null handle.
    NodeIterator createNodeIterator(
        const Node& root, uint32_t whatToShow, const NodeFilter& filter, bool expandEntityReferences) const;
    Event createEvent(const DOMString& moduleName) const;
    AbstractView defaultView() const;
    StyleSheetList styleSheets() const;
    CSSStyleDeclaration getOverrideStyle(const Element& element, const DOMString& pseudoElement) const;
};

} // namespace DOM

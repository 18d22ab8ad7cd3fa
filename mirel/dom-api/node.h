// The base handle of every node, and the handles of node lists and named node maps.
#pragma once

#include "mirel/dom-api/handle.h"
#include "mirel/dom-core/domstring.h"

#include <QRect>
#include <QString>

#include <cstdint>

namespace DOM {

class Document;
class Event;
class EventListener;
class NamedNodeMap;
class NamedNodeMapImpl;
class NodeImpl;
class NodeList;
class NodeListImpl;

class Node : public Handle<NodeImpl> {
public:
    using Handle::Handle;

    enum NodeTypeCode : uint16_t {
        ELEMENT_NODE = 1,
        ATTRIBUTE_NODE,
        TEXT_NODE,
        CDATA_SECTION_NODE,
        ENTITY_REFERENCE_NODE,
        ENTITY_NODE,
        PROCESSING_INSTRUCTION_NODE,
        COMMENT_NODE,
        DOCUMENT_NODE,
        DOCUMENT_TYPE_NODE,
        DOCUMENT_FRAGMENT_NODE,
        NOTATION_NODE,
    };

    DOMString nodeName() const;
    DOMString nodeValue() const;
    void setNodeValue(const DOMString& value) const;
    uint16_t nodeType() const;

    Node parentNode() const;
    Node firstChild() const;
    Node lastChild() const;
    Node previousSibling() const;
    Node nextSibling() const;
    NodeList childNodes() const;
    bool hasChildNodes() const;
    NamedNodeMap attributes() const;
    // A null handle gives a new, empty document; a node that has outlived its document gives a null one.
    Document ownerDocument() const;

    Node insertBefore(const Node& newChild, const Node& refChild) const;
    Node replaceChild(const Node& newChild, const Node& oldChild) const;
    Node removeChild(const Node& oldChild) const;
    Node appendChild(const Node& newChild) const;
    Node cloneNode(bool deep) const;

    // These three throw INVALID_STATE_ERR on a null handle, dispatchEvent() also for a null event.
    void addEventListener(const DOMString& type, EventListener* listener, bool useCapture) const;
    void removeEventListener(const DOMString& type, EventListener* listener, bool useCapture) const;
    bool dispatchEvent(const Event& event) const;

    uint16_t elementId() const;
    // The position among the parent's children.
    uint32_t index() const;
    // The markup of the children.
    QString toHTML() const;
    void applyChanges() const;
    void getCursor(int offset, int& x, int& y, int& height) const;
    QRect getRect() const;
};

// A live list: it follows later changes of the tree.
class NodeList : public Handle<NodeListImpl> {
public:
    using Handle::Handle;

    Node item(uint32_t index) const;
    uint32_t length() const;
};

class NamedNodeMap : public Handle<NamedNodeMapImpl> {
public:
    using Handle::Handle;

    Node getNamedItem(const DOMString& name) const;
    // Returns the node that was replaced, if any.
    Node setNamedItem(const Node& node) const;
    Node removeNamedItem(const DOMString& name) const;
    Node item(uint32_t index) const;
    uint32_t length() const;
};

} // namespace DOM

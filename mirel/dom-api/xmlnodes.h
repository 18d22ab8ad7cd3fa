// The handles of the node kinds that only XML documents have.
#pragma once

#include "mirel/dom-api/node.h"

namespace DOM {

class EntityImpl;
class EntityReferenceImpl;
class NotationImpl;
class ProcessingInstructionImpl;
// Declared only, although sheet() returns it by value, so code that calls sheet() must include
// stylesheet.h.
class StyleSheet;

// On a null handle the three getters give a null string.
class Entity : public TypedHandle<Entity, Node, EntityImpl> {
public:
    using TypedHandle::TypedHandle;
    // The node type alone decides, which is what lets the handle treat the node as an EntityImpl.
    static bool accepts(const Node& node) { return node.nodeType() == ENTITY_NODE; }

    DOMString publicId() const;
    DOMString systemId() const;
    DOMString notationName() const;
};

// Adds no operations to those of Node; what it contributes is the type test.
class EntityReference : public TypedHandle<EntityReference, Node, EntityReferenceImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const Node& node) { return node.nodeType() == ENTITY_REFERENCE_NODE; }
};

class Notation : public TypedHandle<Notation, Node, NotationImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const Node& node) { return node.nodeType() == NOTATION_NODE; }

    DOMString publicId() const;
    DOMString systemId() const;
};

// Derives from Node and not from CharacterData, so despite data() and setData() it has none of the
// calls that edit by offset.
class ProcessingInstruction : public TypedHandle<ProcessingInstruction, Node, ProcessingInstructionImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const Node& node) { return node.nodeType() == PROCESSING_INSTRUCTION_NODE; }

    DOMString target() const;
    DOMString data() const;
    void setData(const DOMString& data) const;
    // The sheet of an "xml-stylesheet" instruction; null until it has arrived.
    StyleSheet sheet() const;
};

} // namespace DOM

// The nodes that come from an XML document type: entities, references to them, and notations.
#pragma once

#include "mirel/dom-core/nodeimpl.h"

namespace DOM {

// Keeps the names and identifiers that a document type declares, as strings set at construction
// that no method here changes. Entities and entity references may also hold child nodes, and both
// leave it to isContentType() which types they accept. The nodes are tied together by name alone:
// none of the classes stores a pointer to another's node.
class EntityImpl final : public NodeBaseImpl {
public:
    explicit EntityImpl(DocumentPtr* document, const DOMString& name = {});
    EntityImpl(
        DocumentPtr* document, const DOMString& publicId, const DOMString& systemId, const DOMString& notationName);

    DOMString publicId() const { return m_publicId; }
    DOMString systemId() const { return m_systemId; }
    DOMString notationName() const { return m_notationName; }

    DOMString nodeName() const override { return m_name; }
    Ref<NodeImpl> cloneNode(bool deep, int& exceptioncode) override;
    bool childTypeAllowed(NodeType type) const override { return isContentType(type); }

private:
    DOMString m_name;
    DOMString m_publicId;
    DOMString m_systemId;
    DOMString m_notationName;
};

// Knows the entity by its name only, so what it stands for in the tree is whatever children it has
// been given.
class EntityReferenceImpl final : public NodeBaseImpl {
public:
    explicit EntityReferenceImpl(DocumentPtr* document, const DOMString& entityName = {});

    DOMString nodeName() const override { return m_entityName; }
    Ref<NodeImpl> cloneNode(bool deep, int& exceptioncode) override;
    bool childTypeAllowed(NodeType type) const override { return isContentType(type); }

private:
    DOMString m_entityName;
};

// Does not override childTypeAllowed(), so the answer of NodeBaseImpl holds for it.
class NotationImpl final : public NodeBaseImpl {
public:
    NotationImpl(DocumentPtr* document, const DOMString& name, const DOMString& publicId, const DOMString& systemId);

    DOMString publicId() const { return m_publicId; }
    DOMString systemId() const { return m_systemId; }

    DOMString nodeName() const override { return m_name; }
    Ref<NodeImpl> cloneNode(bool deep, int& exceptioncode) override;

private:
    DOMString m_name;
    DOMString m_publicId;
    DOMString m_systemId;
};

} // namespace DOM
